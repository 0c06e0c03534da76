/*
 * Turns asset kinds into JSON and back and decides from which cache version each may appear.
 * Writing visits the variant and lets the kind's `params` hand out names and values. Reading takes
 * two passes, because the key "kind" may stand last: the first notes where each value starts, the
 * second makes an empty record of the named kind and rewinds to each noted value to fill it. The
 * version check is separate and works on a finished kind, so reading alone does not refuse a kind
 * that is too new.
 */
#include "orv_content/cache/asset_kind.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"

#include <array>
#include <span>
#include <vector>

namespace orv_content {
namespace {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;
using orv_core::json::Reader;
using orv_core::json::TokenKind;
using orv_core::json::Writer;

// Compares every alternative's kKind with its place in the variant. Casting the variant index to
// Kind is correct only while this holds.
template <std::size_t... I>
constexpr bool kinds_in_order(std::index_sequence<I...>) {
    return ((std::variant_alternative_t<I, AssetKind::Value>::kKind == static_cast<Kind>(I)) && ...);
}
// The count is checked first: the order check walks kKindCount alternatives and would not notice
// extra ones at the end.
static_assert(std::variant_size_v<AssetKind::Value> == kKindCount);
static_assert(kinds_in_order(std::make_index_sequence<kKindCount>{}), "Kind and AssetKind::Value disagree");

// --- the lowest version of each kind ---------------------------------------------------

struct MinimumVersion {
    Kind kind;
    std::uint32_t version;
    // Returned unchanged as the text of the refusal.
    std::string_view message;
};

// Kinds missing here (indexed_bitmap, low_palette_rgb6, texture_block, cabin_png,
// effect_wav) are allowed at every version.
constexpr MinimumVersion kMinimumVersions[] = {
    {Kind::BitmapFont, 2, "bitmap fonts require content cache version 2"},
    {Kind::ModelVertices, 3, "model vertices require content cache version 3"},
    {Kind::ModelCommands, 4, "model commands require content cache version 4"},
    {Kind::ModelNormals, 5, "model normals require content cache version 5"},
    {Kind::SineTable, 6, "Sine tables require cache v6 or later."},
    {Kind::TextureDescriptors, 8, "Texture descriptors and the colour map require cache v8."},
    {Kind::FixedColourMap, 8, "Texture descriptors and the colour map require cache v8."},
    {Kind::DefaultLighting, 9, "Lighting tables require cache v9."},
    {Kind::StarShades, 9, "Lighting tables require cache v9."},
    {Kind::ModelDescriptors, 10, "The model descriptor table requires cache v10."},
    {Kind::ModelNames, 11, "The model name table requires cache v11."},
    {Kind::ShipStats, 12, "The ship statistics table requires cache v12."},
    {Kind::GlyphPrograms, 14, "The glyph programs require cache v14."},
    {Kind::SystemTables, 15, "The system tables require cache v15."},
    {Kind::ModelRecords, 16, "The model records and gameplay tables require cache v16."},
    {Kind::GameplayTables, 16, "The model records and gameplay tables require cache v16."},
    {Kind::TerrainTables, 17, "The terrain tables and collision streams require cache v17."},
    {Kind::TerrainMaps, 17, "The terrain tables and collision streams require cache v17."},
    {Kind::ModelCollision, 17, "The terrain tables and collision streams require cache v17."},
    {Kind::NameText, 19, "The name text requires cache v19."},
    {Kind::MarketTables, 20, "The market tables require cache v20."},
    {Kind::GalaxyTables, 21, "The galaxy tables require cache v21."},
    {Kind::SystemStrings, 22, "The system strings require cache v22."},
    {Kind::StarPointTables, 23, "The star point tables require cache v23."},
    {Kind::DotTables, 25, "The dot tables require cache v25."},
    {Kind::PadTables, 26, "The open-air pad tables require cache v26."},
    {Kind::IntroStrings, 27, "The intro credits and character widths require cache v27."},
    {Kind::CharacterWidths, 27, "The intro credits and character widths require cache v27."},
    {Kind::MusicHmp, 28, "The intro song asset requires cache v28."},
    {Kind::MessageStrings, 30, "The message strings require cache v30."},
    {Kind::Journal, 31, "The journal archive requires cache v31."},
    {Kind::MissionScripts, 32, "The mission scripts require cache v32."},
    {Kind::JournalStories, 33, "The journal stories require cache v33."},
    {Kind::ScriptQueries, 34, "The script query names require cache v34."},
    {Kind::ObjectDotTables, 35, "The object dot tables require cache v35."},
};

// Highest model number and highest song number accepted, both inclusive.
constexpr std::uint32_t kLastModel = 465;
constexpr std::uint32_t kLastSong = 16;

// The model number of the three per-model kinds, else none.
std::optional<std::uint32_t> model_index(const AssetKind& kind) {
    if (auto k = kind.get<AssetKind::ModelVertices>()) return k->index;
    if (auto k = kind.get<AssetKind::ModelCommands>()) return k->index;
    if (auto k = kind.get<AssetKind::ModelNormals>()) return k->index;
    return std::nullopt;
}

// --- the JSON form -------------------------------------------------------------------------

template <class T>
struct is_optional : std::false_type {};
// Lets the check for missing keys tell a parameter that may be absent from one that must be there.
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

void write_param(Writer& w, std::string_view name, const std::string& v) { w.key(name); w.string(v); }
// A bool also satisfies std::integral. This plain overload wins over the template below on an
// equal match, so flags are written as JSON booleans and not as integers.
void write_param(Writer& w, std::string_view name, bool v) { w.key(name); w.boolean(v); }
template <std::integral I>
void write_param(Writer& w, std::string_view name, I v) { w.key(name); w.integer(v); }
// An absent value writes neither key nor null.
void write_param(Writer& w, std::string_view name, const std::optional<std::uint32_t>& v) {
    if (v) write_param(w, name, *v);
}

Result<void> read_param(Reader& r, std::string& v) { ORV_TRY(v, r.read_string()); return {}; }
Result<void> read_param(Reader& r, bool& v) { ORV_TRY(v, r.read_bool()); return {}; }
// The reader is asked for the field's own integer type, so the width declared in the record
// decides which type is parsed.
template <std::integral I>
Result<void> read_param(Reader& r, I& v) { ORV_TRY(v, r.read_integer<I>()); return {}; }
// An explicit null gives the same result as a missing key: an empty optional.
Result<void> read_param(Reader& r, std::optional<std::uint32_t>& v) {
    ORV_TRY(bool null, r.take_null());
    if (null) {
        v.reset();
        return {};
    }
    ORV_TRY(v, r.read_integer<std::uint32_t>());
    return {};
}

// Makes a default record of alternative I. One such function exists per alternative, giving
// `make_kind` something to pick from at run time.
template <std::size_t I>
AssetKind::Value make_alternative() { return std::variant_alternative_t<I, AssetKind::Value>{}; }

template <std::size_t... I>
AssetKind::Value make_kind(std::size_t index, std::index_sequence<I...>) {
    using Factory = AssetKind::Value (*)();
    // A variant's alternative must be named at compile time, so the run-time index goes through a
    // table of functions. The index is not checked here; it comes from the lookup in kKindNames,
    // which has the same length and order.
    static constexpr Factory kMake[] = {&make_alternative<I>...};
    return kMake[index]();
}

// A key of the kind's object other than "kind", with where its value starts.
struct KeyAt {
    std::string_view key;  // the reader's token text
    // Errors about an unknown or repeated key are reported at this position.
    std::size_t key_end = 0;
    Reader::Mark value;
};

// Reads the parameters of `kind` from the noted values and leaves the reader at `end`.
template <class K>
Result<void> read_params(Reader& r, K& kind, const std::vector<KeyAt>& keys, Reader::Mark end) {
    // The parameter names, on the stack: the largest kind has eight.
    constexpr std::size_t kMaxParams = 16;
    std::array<std::string_view, kMaxParams> name_slots{};
    std::size_t count = 0;
    // The first run of `params` only collects names. A name past the sixteenth would be dropped
    // and its key then refused as unknown, so a kind must not grow beyond kMaxParams.
    K::params(kind, [&](std::string_view name, auto&) {
        if (count < kMaxParams) name_slots[count++] = name;
    });
    const std::span<const std::string_view> names(name_slots.data(), count);
    // The kinds without parameters take any keys beside "kind" and ignore them.
    if (names.empty()) {
        r.rewind(end);
        return {};
    }

    std::array<bool, kMaxParams> seen{};
    for (const KeyAt& k : keys) {
        // The length of the list stands for "not found", since valid positions end one below it.
        std::size_t index = names.size();
        for (std::size_t i = 0; i < names.size(); ++i)
            if (names[i] == k.key) index = i;
        if (index == names.size())
            return r.error_at(k.key_end, format("unknown field `{}`, expected {}", orv_core::text::shown(k.key),
                                                orv_core::json::one_of(names)));
        if (seen[index]) return r.error_at(k.key_end, format("duplicate field `{}`", k.key));
        seen[index] = true;
        // The first pass already skipped this value, so the reader goes back to its start.
        r.rewind(k.value);
        Result<void> read;
        std::size_t n = 0;
        // The fields differ in type and cannot be indexed, so `params` runs again and counts. For
        // the key "width" of an indexed bitmap the index is 2, and only the third call reads.
        K::params(kind, [&](std::string_view, auto& field) {
            if (n++ == index) read = read_param(r, field);
        });
        ORV_TRY_VOID(read);
    }
    // The last value read may be any of them, in whatever order the keys stood. Going to the end
    // mark lets the caller continue behind the object.
    r.rewind(end);
    std::string_view missing;
    std::size_t n = 0;
    K::params(kind, [&](std::string_view name, auto& field) {
        // Keeps the first missing name in declaration order. Optional fields are passed over, so
        // an object without `newline_vertex` is complete.
        if (missing.empty() && !seen[n] && !is_optional<std::remove_cvref_t<decltype(field)>>::value) missing = name;
        ++n;
    });
    // A missing parameter is reported where the object ends.
    if (!missing.empty()) return r.error_at(end.last_end, format("missing field `{}`", missing));
    return {};
}

}  // namespace

std::string_view AssetKind::name() const { return kKindNames[value.index()]; }

void write_asset_kind(Writer& w, const AssetKind& kind) {
    w.begin_object();
    w.key("kind");
    w.string(kind.name());
    std::visit(
        [&](const auto& k) {
            // The record is const here, so the visitor receives const fields and overload
            // resolution picks the writer for each type.
            std::remove_cvref_t<decltype(k)>::params(k, [&](std::string_view name, const auto& v) { write_param(w, name, v); });
        },
        kind.value);
    w.end_object();
}

Result<AssetKind> read_asset_kind(Reader& r) {
    const auto& first = r.peek();
    if (first.kind == TokenKind::End || first.kind == TokenKind::Fault) return r.stream_error();
    if (first.kind != TokenKind::BeginObject) return r.invalid_type("an asset kind object");
    r.take();

    // First pass: find "kind" wherever it stands and note where every other value starts.
    std::optional<std::size_t> index;
    std::vector<KeyAt> keys;
    keys.reserve(8);  // the largest kind has eight parameters
    for (;;) {
        const auto& t = r.peek();
        if (t.kind == TokenKind::End || t.kind == TokenKind::Fault) return r.stream_error();
        if (t.kind == TokenKind::EndObject) {
            r.take();
            break;
        }
        auto key = r.take();
        if (key.text() == "kind") {
            // Checked before the value is read, so a second "kind" is refused even when it repeats
            // the same name.
            if (index) return r.error_at(key.end, "duplicate field `kind`");
            if (r.peek().kind != TokenKind::String) return r.invalid_type("the name of an asset kind");
            // Yields the name's position in kKindNames, which is also the variant index.
            // "sine_table" gives 2.
            ORV_TRY(index, r.read_variant(kKindNames));
            continue;
        }
        // The mark must be taken before the value is skipped, or the second pass would start
        // behind it.
        keys.push_back({key.text(), key.end, r.mark()});
        ORV_TRY_VOID(r.skip_value());
    }
    // Taken after the closing brace, so a rewind to it leaves the whole object consumed.
    const Reader::Mark end = r.mark();
    if (!index) return r.error_at(end.last_end, "missing field `kind`");

    // Second pass: the parameters of the kind named.
    AssetKind kind;
    // The variant must hold the right alternative before the visit, since the visit chooses which
    // `params` is matched against the keys.
    kind.value = make_kind(*index, std::make_index_sequence<kKindCount>{});
    ORV_TRY_VOID(std::visit([&](auto& k) { return read_params(r, k, keys, end); }, kind.value));
    return kind;
}

// The tests run from special to general, and the first that fails supplies the text. The model and
// newline rules therefore speak before the table, and the song rule after it.
Result<void> check_kind_version(const AssetKind& kind, std::uint32_t v) {
    if (auto model = model_index(kind)) {
        // Model 74 passes here at version 6 and model 10 does not; at version 7 both pass. An
        // index above 465 is refused at every version.
        if (*model > kLastModel || (v <= 6 && *model != 74 && *model != 75))
            return Error{"model programs outside stations 74/75 require cache v7"};
    }
    // Tests whether the vertex is present, not its value, so a newline vertex of 0 counts too.
    if (auto glyphs = kind.get<AssetKind::GlyphPrograms>(); glyphs && glyphs->newline_vertex && v < 24)
        return Error{"The font newline vertex requires cache v24."};
    // A kind without a row falls through the loop and is accepted.
    for (const MinimumVersion& row : kMinimumVersions)
        if (row.kind == kind.kind() && v < row.version) return Error{std::string(row.message)};
    if (auto song = kind.get<AssetKind::MusicHmp>()) {
        // Versions below 28 were refused by the table, so this leaves version 28 with song 0 alone
        // and later versions with 0 to 16.
        if (v == 28 && song->index != 0) return Error{"The other sixteen songs require cache v29."};
        if (v >= 29 && song->index > kLastSong) return Error{"A music asset index must be in 0..=16."};
    }
    return {};
}

}  // namespace orv_content
