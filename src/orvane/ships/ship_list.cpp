// Model names, the hull list and the spawn descriptions of ships and scripted objects.
#include "orvane/ships/ship_list.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/base/text.hpp"
#include "orv_core/ships/ship_stats.hpp"
#include "orv_core/world/objects.hpp"
#include "orvane/model_viewer/model_viewer.hpp"

#include <algorithm>

namespace orvane::ships {

namespace {

using orv_core::ships::ShipStats;

constexpr std::uint32_t kFirstHull = 14;
constexpr std::uint32_t kLastHull = 71;
constexpr std::uint32_t kNameMask = 0x3FFF;

// Views of the cache's bytes, not copies, so they must not outlive the data they point to.
struct Assets {
    std::span<const std::uint8_t> records;
    std::span<const std::uint8_t> stats;
    std::span<const std::uint8_t> names;  // empty when the cache has none
};

// Records and statistics are required, but missing names are let through, so that `npc_spec` can
// still describe a ship under a made-up name.
std::optional<Assets> assets(const orv_content::AssetLookup& cache) {
    const auto records = cache.payload("base:model/records");
    const auto stats = cache.payload("base:ship/stats");
    if (!records || !stats) return std::nullopt;
    const auto names = cache.payload("base:text/model-names");
    return Assets{.records = *records, .stats = *stats, .names = names ? *names : std::span<const std::uint8_t>()};
}

// A model with statistics: its record and its decoded block.
struct Hull {
    orv_core::objects::ModelInfo info;
    ShipStats stats;
};

// None when the model has no record, when the record has no statistics, or when the block does not
// decode. The statistics are decoded before `info` is moved into the result.
std::optional<Hull> hull_of(const Assets& a, std::uint32_t model) {
    auto info = orv_core::objects::ModelInfo::read(a.records, a.stats, model);
    if (!info || !info->stats) return std::nullopt;
    const auto stats = ShipStats::from_block(*info->stats);
    if (!stats) return std::nullopt;
    return Hull{.info = std::move(*info), .stats = *stats};
}

// The first code point of UTF-8 text (U+FFFD for a broken sequence).
char32_t first_code_point(std::string_view s) {
    const auto b = [&](std::size_t i) { return static_cast<std::uint8_t>(s[i]); };
    const std::size_t n = orv_core::text::character_length(s, 0);
    // A single byte of 0x80 or more is not a whole UTF-8 character, so it counts as broken.
    if (n == 1) return b(0) < 0x80 ? b(0) : U'\uFFFD';
    // The lead byte must agree with the reported length. C3 89 gives 3 << 6 | 9 = 201, which is
    // U+00C9.
    if (n == 2 && (b(0) & 0xE0) == 0xC0) return char32_t{b(0) & 0x1Fu} << 6 | (b(1) & 0x3Fu);
    if (n == 3 && (b(0) & 0xF0) == 0xE0) return char32_t{b(0) & 0x0Fu} << 12 | char32_t{b(1) & 0x3Fu} << 6 | (b(2) & 0x3Fu);
    if (n == 4 && (b(0) & 0xF8) == 0xF0)
        return char32_t{b(0) & 0x07u} << 18 | char32_t{b(1) & 0x3Fu} << 12 | char32_t{b(2) & 0x3Fu} << 6 | (b(3) & 0x3Fu);
    return U'\uFFFD';
}

// Letters beyond ASCII, from U+00AA: the Latin-1 letters, the Latin Extended, Greek and
// Cyrillic blocks. Model names are decoded from the DOS game's bytes, where a broken
// sequence becomes U+FFFD, which is no letter; these blocks cover the letters a name can
// hold.
bool is_letter(char32_t c) {
    if (c < 0x80) return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
    if (c < 0xAA) return false;
    if (c == 0xAA || c == 0xB5 || c == 0xBA) return true;
    if (c < 0xC0) return false;
    // The multiplication and division signs sit among the Latin-1 letters.
    if (c == 0xD7 || c == 0xF7) return false;
    if (c <= 0x24F) return true;                             // Latin-1 letters, Latin Extended A and B
    if (c >= 0x370 && c <= 0x3FF) return c != 0x375 && c != 0x37E && c != 0x384 && c != 0x385 && c != 0x387;  // Greek
    // Leaves out the thousands sign U+0482 and the combining marks after it.
    return c >= 0x400 && c <= 0x52F && !(c >= 0x482 && c <= 0x489);  // Cyrillic
}

// Drops names that start with a digit, a sign or a broken sequence, and the placeholder "Unknown".
// The name must not be empty, which `name_at` ensures.
bool listable(const std::string& name) { return is_letter(first_code_point(name)) && name != "Unknown"; }

orv_core::ships::ShipSpec ship_spec(const Hull& h, std::uint32_t model, std::string name) {
    const auto radii = h.info.radii();
    const std::int16_t main = h.stats.forward_thrust();
    const std::int16_t retro = h.stats.reverse_thrust();
    // The negation is done in int and cut back to 16 bits, so -32768 stays -32768.
    const auto negated = static_cast<std::int16_t>(-retro);
    // The first two axes get limits that mirror each other, the third runs from `main` to `retro`:
    // a main of 900 and a retro of -500 give {500, -500} twice, then {900, -500}. A negative
    // capacity is raised to 0 before the unsigned cast, which would otherwise turn -1 into 65,535.
    // The initialisers must keep the order in which ShipSpec declares its fields.
    return {.name = std::move(name),
            .radius = radii[0],
            .collision_radius = radii[1],
            .model = model,
            .kind = 1,
            .limits = {.axes = {{{negated, retro}, {negated, retro}, {main, retro}}}},
            .mass = static_cast<std::uint16_t>(h.stats.mass),
            .shield = h.stats.view_distance,
            .thrust = main,
            .rating = static_cast<std::int16_t>(h.stats.rating),
            .missile_mountings = h.stats.missile_pylons,
            .capacity = static_cast<std::uint16_t>(std::max<std::int16_t>(h.stats.capacity, 0)),
            .class_flags = h.info.class_byte(),
            .drive = static_cast<std::uint8_t>(h.stats.drive & 0xFF),
            .laser_mount = static_cast<std::int8_t>(h.stats.gun_mountings)};
}

}  // namespace

std::optional<std::string> name_at(std::span<const std::uint8_t> names, std::uint32_t number) {
    std::size_t at = 0;
    // Names have no index, so each step passes one terminator: 0x4002 masks to 2 and selects the
    // third name.
    for (std::uint32_t skip = number & kNameMask; skip > 0; --skip) {
        const auto end = std::find(names.begin() + static_cast<std::ptrdiff_t>(at), names.end(), 0);
        if (end == names.end()) return std::nullopt;
        // This may land exactly at the end of the bytes when the last terminator is also the last
        // byte; the name is then empty and the result none.
        at = static_cast<std::size_t>(end - names.begin()) + 1;
    }
    const auto begin = names.begin() + static_cast<std::ptrdiff_t>(at);
    // A last name without its zero runs to the end of the bytes.
    const auto end = std::find(begin, names.end(), 0);
    const std::string_view raw(reinterpret_cast<const char*>(names.data()) + at, static_cast<std::size_t>(end - begin));
    // Conversion, trimming and the copy stay in one expression so that the converted text is still
    // alive when `name` is built from it.
    std::string name(orv_core::text::trim(orv_core::text::lossy_utf8(raw)));
    if (name.empty()) return std::nullopt;
    return name;
}

// Makes up no name, unlike `npc_spec`: a model whose name is missing or blank gives none.
std::optional<std::string> model_name(const orv_content::AssetLookup& cache, std::uint32_t model) {
    const auto a = assets(cache);
    if (!a) return std::nullopt;
    const auto h = hull_of(*a, model);
    if (!h || a->names.empty()) return std::nullopt;
    return name_at(a->names, h->stats.name_number);
}

ShipList ShipList::from_cache(const orv_content::AssetLookup& cache, const model_viewer::ModelViewer& front) {
    ShipList list;
    const auto a = assets(cache);
    // `assets` accepts a cache without names, so their absence is tested here, and the list stays
    // empty.
    if (!a || !cache.payload("base:text/model-names")) return list;
    // Counting upwards gives the ascending order that `entries_` promises and `step` moves
    // through.
    for (std::uint32_t model = kFirstHull; model <= kLastHull; ++model) {
        const auto h = hull_of(*a, model);
        if (!h) continue;
        auto name = name_at(a->names, h->stats.name_number);
        if (!name || !listable(*name)) continue;
        // The list depends on what the front holds at this moment; a hull it does not know, or
        // whose radius failed, is left out even if it has a good name.
        const auto* prepared = front.find(model);
        if (!prepared || !prepared->radius.ok()) continue;
        list.entries_.emplace_back(model, std::move(*name));
    }
    return list;
}

std::optional<std::string> ShipList::name(std::uint32_t model) const {
    for (const auto& [m, n] : entries_)
        if (m == model) return n;
    return std::nullopt;
}

std::optional<std::uint32_t> ShipList::step(std::uint32_t model, std::int32_t offset) const {
    if (entries_.empty()) return std::nullopt;
    const auto it = std::find_if(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == model; });
    // An unlisted model gives the first entry whatever the offset is.
    if (it == entries_.end()) return entries_.front().first;
    const auto n = static_cast<std::int64_t>(entries_.size());
    // The sum is in 64 bits, so no offset can overflow it. The remainder keeps its sign: from
    // place 0 of 3, an offset of -1 gives -1, and adding 3 makes it place 2.
    std::int64_t at = (static_cast<std::int64_t>(it - entries_.begin()) + offset) % n;
    if (at < 0) at += n;
    return entries_[static_cast<std::size_t>(at)].first;
}

std::optional<orv_core::ships::ShipSpec> npc_spec(const orv_content::AssetLookup& cache, std::uint32_t model) {
    const auto a = assets(cache);
    if (!a) return std::nullopt;
    const auto h = hull_of(*a, model);
    if (!h) return std::nullopt;
    // Without the names asset the span is empty and `name_at` gives none, so model 20 is called
    // "Ship 20".
    auto name = name_at(a->names, h->stats.name_number);
    return ship_spec(*h, model, name ? std::move(*name) : orv_core::format("Ship {}", model));
}

std::optional<orv_core::ships::ShipSpec> object_spec(const orv_content::AssetLookup& cache, std::uint32_t model,
                                                     std::uint16_t mass) {
    // A model with usable statistics is described as a ship, and `mass` is then ignored.
    if (auto spec = npc_spec(cache, model)) return spec;
    const auto a = assets(cache);
    if (!a) return std::nullopt;
    // The record is read again without asking for statistics, since their absence is one reason
    // for getting here.
    const auto info = orv_core::objects::ModelInfo::read(a->records, a->stats, model);
    if (!info) return std::nullopt;
    const auto radii = info->radii();
    orv_core::ships::ShipSpec spec;
    spec.name = orv_core::format("Object {}", model);
    // Both radii are at least 1, so an object whose record gives 0 still has some extent.
    spec.radius = std::max<std::int64_t>(radii[0], 1);
    spec.collision_radius = std::max<std::int64_t>(radii[1], 1);
    spec.model = model;
    // Ships made by `ship_spec` have kind 1. Fields not set here keep the defaults of ShipSpec.
    spec.kind = 0;
    spec.mass = mass;
    spec.class_flags = info->class_byte();
    return spec;
}

}  // namespace orvane::ships
