/*
 * Turns a cache manifest into compact JSON and back, and checks its contents against the cache's
 * rules. Reading and writing share the same field tables, so one order of keys serves both
 * directions. Neither direction applies the content rules: a manifest that parses may still break
 * them, and a caller has to run validate_manifest separately. That check goes from the format and
 * version through the counts to the single records, and stops at the first failure. Path checks
 * and the ordering of ids are shared helpers that other code can call too.
 */
#include "orv_content/cache/manifest.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/sha256.hpp"
#include "orv_core/base/text.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include <algorithm>
#include <set>
#include <vector>

namespace orv_content {
namespace {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;
using orv_core::json::Field;
using orv_core::json::Reader;
using orv_core::json::RecordShape;
using orv_core::json::Writer;

constexpr std::size_t kMaxPathBytes = 200;
constexpr std::size_t kMaxSourceFiles = 128;
constexpr std::size_t kMaxCacheFiles = 2048;
// 64 MiB; a payload of exactly this size is still accepted.
constexpr std::uint64_t kMaxPayloadBytes = 0x4000000;

// Upper-case hexadecimal is refused, so a digest has just one accepted spelling and can be
// compared as plain text.
bool is_digest_text(std::string_view s) {
    if (s.size() != 64) return false;
    for (char c : s)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Source paths are lower-cased before both tests, because safe_path refuses capitals and
// installation files may have them. It also makes paths that differ only in ASCII case duplicates:
// "FX/BIP.RAW" and "fx/bip.raw" cannot both be listed.
Result<void> check_source_files(const Manifest& m) {
    std::set<std::string> seen;
    for (const SourceFile& f : m.source_files) {
        std::string lower = orv_core::text::ascii_lower(f.path);
        // The insertion has to come last: it moves `lower` away, and the path test still needs to
        // read it.
        if (!safe_path(lower) || !is_digest_text(f.sha256) || !seen.insert(std::move(lower)).second)
            return Error{"invalid/duplicate source record"};
    }
    return {};
}

// For each record, whether its id already stood in an earlier record: the ids sorted once
// rather than a tree grown record by record.
std::vector<bool> repeated_ids(const std::vector<CacheFile>& files) {
    const std::vector<std::size_t> order = id_order(files);
    std::vector<bool> repeated(files.size(), false);
    // Sorting puts equal ids side by side, so comparing neighbours is enough. The stable order
    // leaves the earliest record first in its group, unmarked. For ids b, a, b the order is 1, 0,
    // 2, and only position 2 is marked. Starting at 1 also covers an empty list.
    for (std::size_t k = 1; k < order.size(); ++k)
        if (files[order[k]].id == files[order[k - 1]].id) repeated[order[k]] = true;
    return repeated;
}

Result<void> check_cache_files(const Manifest& m) {
    const std::vector<bool> repeated = repeated_ids(m.files);
    // Starts empty, which sorts before any path that safe_path accepts, so the first record passes
    // the order test. Later it views a path inside `m.files`, which stays unchanged during the
    // loop.
    std::string_view previous;
    for (std::size_t i = 0; i < m.files.size(); ++i) {
        const CacheFile& f = m.files[i];
        // A kind that does not suit the manifest's version is reported with its own error, ahead
        // of the general record error below.
        ORV_TRY_VOID(check_kind_version(f.asset, m.format_version));
        // std::string_view compares byte by byte as unsigned characters, a prefix first.
        const bool ok = safe_path(f.path) && f.path != kManifestEntry && std::string_view(f.path) > previous &&
                        is_digest_text(f.sha256) && f.size <= kMaxPayloadBytes && f.id.size() >= 5 &&
                        f.id.starts_with("base:") && safe_path(std::string_view(f.id).substr(5)) &&
                        !repeated[i];
        if (!ok) return Error{format("invalid/duplicate/unsorted cache record: {}", f.path)};
        previous = f.path;
    }
    return {};
}

// --- JSON ---------------------------------------------------------------------------------

constexpr Field kSourceFields[] = {{"path"}, {"size"}, {"sha256"}};
// A field's position here is the index that the switches in read_cache_file and
// write_manifest_json receive. Moving or inserting a name means renumbering the cases in both, or
// values land under the wrong key.
constexpr Field kCacheFields[] = {{"id"}, {"path"}, {"size"}, {"sha256"}, {"asset"}};
constexpr Field kManifestFields[] = {
    {"format"}, {"format_version"}, {"tool_version"}, {"source_profile"},
    {"source_files"}, {"complete_game_assets"}, {"unresolved"}, {"files"},
};

// The callback gets a field's position in kSourceFields, not its position in the text, so keys may
// arrive in any order.
Result<SourceFile> read_source_file(Reader& r) {
    SourceFile f;
    ORV_TRY_VOID(orv_core::json::read_record(r, RecordShape{"SourceFile", kSourceFields, true},
                                             [&](Reader& rd, std::size_t i) -> Result<void> {
                                                 switch (i) {
                                                     case 0: { ORV_TRY(f.path, rd.read_string()); return {}; }
                                                     case 1: { ORV_TRY(f.size, rd.read_integer<std::uint64_t>()); return {}; }
                                                     default: { ORV_TRY(f.sha256, rd.read_string()); return {}; }
                                                 }
                                             }));
    return f;
}

Result<CacheFile> read_cache_file(Reader& r) {
    CacheFile f;
    ORV_TRY_VOID(orv_core::json::read_record(r, RecordShape{"CacheFile", kCacheFields, true},
                                             [&](Reader& rd, std::size_t i) -> Result<void> {
                                                 switch (i) {
                                                     case 0: { ORV_TRY(f.id, rd.read_string()); return {}; }
                                                     case 1: { ORV_TRY(f.path, rd.read_string()); return {}; }
                                                     case 2: { ORV_TRY(f.size, rd.read_integer<std::uint64_t>()); return {}; }
                                                     case 3: { ORV_TRY(f.sha256, rd.read_string()); return {}; }
                                                     default: { ORV_TRY(f.asset, read_asset_kind(rd)); return {}; }
                                                 }
                                             }));
    return f;
}

// Parses only; counts, digests and paths are left to validate_manifest. List elements are appended
// in the order of the text, which matters for `files`, since check_cache_files later requires that
// order to be ascending.
Result<Manifest> read_manifest(Reader& r) {
    Manifest m;
    ORV_TRY_VOID(orv_core::json::read_record(
        r, RecordShape{"Manifest", kManifestFields, true}, [&](Reader& rd, std::size_t i) -> Result<void> {
            switch (i) {
                case 0: { ORV_TRY(m.format, rd.read_string()); return {}; }
                case 1: { ORV_TRY(m.format_version, rd.read_integer<std::uint32_t>()); return {}; }
                case 2: { ORV_TRY(m.tool_version, rd.read_string()); return {}; }
                case 3: { ORV_TRY(m.source_profile, rd.read_string()); return {}; }
                case 4:
                    m.source_files.clear();
                    return rd.read_list([&](Reader& e) -> Result<void> {
                        ORV_TRY(auto f, read_source_file(e));
                        m.source_files.push_back(std::move(f));
                        return {};
                    });
                case 5: { ORV_TRY(m.complete_game_assets, rd.read_bool()); return {}; }
                case 6:
                    m.unresolved.clear();
                    return rd.read_list([&](Reader& e) -> Result<void> {
                        ORV_TRY(auto note, e.read_string());
                        m.unresolved.push_back(std::move(note));
                        return {};
                    });
                default:
                    m.files.clear();
                    return rd.read_list([&](Reader& e) -> Result<void> {
                        ORV_TRY(auto f, read_cache_file(e));
                        m.files.push_back(std::move(f));
                        return {};
                    });
            }
        }));
    return m;
}

}  // namespace

// Sorts positions instead of records, so `files` stays untouched and the result can index it
// directly. An empty list gives an empty order.
std::vector<std::size_t> id_order(const std::vector<CacheFile>& files) {
    std::vector<std::size_t> order(files.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    // Stable, so that the first of equal ids keeps its place.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::string_view(files[a].id) < std::string_view(files[b].id);
    });
    return order;
}

// Works through the path one component at a time. Leading, doubled and trailing slashes all show
// up as an empty component: for "a/", the second round starts at 2, finds no slash, takes the
// empty rest and refuses it. Only a component that is exactly "." or ".." is refused for its dots,
// so "a..b" passes.
bool safe_path(std::string_view path) {
    if (path.empty() || path.size() > kMaxPathBytes) return false;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (char c : part)
            if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_')) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

std::string digest(std::span<const std::uint8_t> bytes) { return orv_core::sha256::hex(bytes); }

// The order of the checks matters. The version is confined to 1 through kCacheFormatVersion before
// check_kind_version sees it, and the counts are bounded before the records are sorted and walked.
// Payload bytes are not looked at here: a recorded digest is checked for its form, not against the
// data.
Result<void> validate_manifest(const Manifest& m) {
    if (m.format != kCacheFormat || m.format_version < 1 || m.format_version > kCacheFormatVersion)
        return Error{"unsupported content cache format/version"};
    // A manifest that claims completeness is refused, and so is one that names nothing as
    // unresolved.
    if (m.complete_game_assets || m.unresolved.empty())
        return Error{"partial cache must declare its incomplete asset scope"};
    if (m.source_profile.empty() || m.tool_version.empty() || m.source_files.empty() ||
        m.source_files.size() > kMaxSourceFiles || m.files.empty() || m.files.size() > kMaxCacheFiles)
        return Error{"invalid cache manifest counts or provenance"};
    ORV_TRY_VOID(check_source_files(m));
    return check_cache_files(m);
}

// Writes whatever it is given without validating it. The case numbers follow the field tables, as
// in the readers, so the two sides have to change together.
Result<std::string> write_manifest_json(const Manifest& m) {
    using orv_core::json::write_record;
    Writer w(Writer::Style::Compact);
    write_record(w, kManifestFields, [&](Writer& out, std::size_t i) {
        switch (i) {
            case 0: out.string(m.format); return;
            case 1: out.integer(m.format_version); return;
            case 2: out.string(m.tool_version); return;
            case 3: out.string(m.source_profile); return;
            case 4:
                out.begin_array();
                for (const SourceFile& f : m.source_files) {
                    write_record(out, kSourceFields, [&](Writer& field, std::size_t k) {
                        switch (k) {
                            case 0: field.string(f.path); return;
                            case 1: field.integer(f.size); return;
                            default: field.string(f.sha256); return;
                        }
                    });
                }
                out.end_array();
                return;
            case 5: out.boolean(m.complete_game_assets); return;
            case 6:
                out.begin_array();
                for (const std::string& note : m.unresolved) out.string(note);
                out.end_array();
                return;
            default:
                out.begin_array();
                // Records are written in their existing order; nothing sorts them here, so the
                // caller must supply `files` already ascending by path for the result to validate.
                for (const CacheFile& f : m.files) {
                    write_record(out, kCacheFields, [&](Writer& field, std::size_t k) {
                        switch (k) {
                            case 0: field.string(f.id); return;
                            case 1: field.string(f.path); return;
                            case 2: field.integer(f.size); return;
                            case 3: field.string(f.sha256); return;
                            default: write_asset_kind(field, f.asset); return;
                        }
                    });
                }
                out.end_array();
                return;
        }
    });
    // JSON carries only UTF-8: the writer refuses any other text.
    auto text = w.text();
    if (!text) return Error{"cache manifest holds a text that is not valid UTF-8"};
    return text;
}

// Success means well-formed JSON of the right shape, not an acceptable manifest; an unsupported
// version, for example, still parses.
Result<Manifest> read_manifest_json(std::string_view text) {
    return orv_core::json::read_document<Manifest>(text, [](Reader& r) { return read_manifest(r); });
}

}  // namespace orv_content
