/*
 * Builds and reads the cache's ZIP image, with both directions meeting in one private checking
 * routine. A build sorts the assets by path, derives the manifest records from them, writes
 * manifest and payloads in that order, and then runs the check over its own bytes. A read runs the
 * same check with a map to fill, then orders the record positions by id. A lookup goes from id to
 * record by binary search, and from the record's path to the payload. Record i therefore belongs
 * to ZIP entry i + 1 on both sides.
 */
#include "orv_content/cache/archive.hpp"

#include "orv_content/cache/payload_check.hpp"
#include "orv_content/zip/stored_zip.hpp"
#include "orv_core/base/format.hpp"

#include <algorithm>
#include <numeric>

namespace orv_content {
namespace {

using orv_core::Error;
using orv_core::format;
using orv_core::Result;

// Unix file type bits, in octal. A link with mode 0120777 masked with 0170000 gives 0120000 and
// matches; a regular file with mode 0100644 gives 0100000 and does not.
constexpr std::uint32_t kSymlinkMode = 0120000;
constexpr std::uint32_t kFileTypeBits = 0170000;

// Views the text's bytes without a copy, so the string must outlive the span.
std::span<const std::uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

using Payloads = std::map<std::string, std::vector<std::uint8_t>, std::less<>>;
// Declared ahead because `build` calls it before its definition further down.
Result<void> verify(std::span<const std::uint8_t> archive, Manifest& manifest, Payloads* payloads);

}  // namespace

const CacheFile* VerifiedCache::record(std::string_view id) const {
    const auto at = std::lower_bound(by_id_.begin(), by_id_.end(), id, [this](std::size_t k, std::string_view want) {
        return std::string_view(manifest_.files[k].id) < want;
    });
    // The search stops at the first id not less than the wanted one, which may be a greater id, so
    // equality still has to be tested.
    if (at == by_id_.end() || manifest_.files[*at].id != id) return nullptr;
    return &manifest_.files[*at];
}

// The span points into this cache's own map and is valid only while the cache lives and is not
// assigned to.
std::optional<std::span<const std::uint8_t>> VerifiedCache::asset(std::string_view id) const {
    const CacheFile* f = record(id);
    if (!f) return std::nullopt;
    auto found = payloads_.find(f->path);
    if (found == payloads_.end()) return std::nullopt;
    return std::span<const std::uint8_t>(found->second);
}

Result<std::vector<std::uint8_t>> build(Manifest manifest, std::vector<Asset> assets) {
    // The order made here is the order of the records and of the ZIP entries. The reading side
    // pairs them by position, so sorting one without the others would make the proving read fail.
    std::stable_sort(assets.begin(), assets.end(),
                     [](const Asset& a, const Asset& b) { return std::string_view(a.path) < std::string_view(b.path); });
    manifest.files.clear();
    manifest.files.reserve(assets.size());
    // Record i describes assets[i]; the shape check below relies on the two lists staying
    // parallel.
    for (const Asset& a : assets)
        manifest.files.push_back(CacheFile{a.id, a.path, a.bytes.size(), digest(a.bytes), a.kind});
    ORV_TRY_VOID(validate_manifest(manifest));

    std::uint64_t total = 0;
    for (const Asset& a : assets) total += a.bytes.size();
    if (total > kMaxBuildPayloadBytes) return Error{"asset payload exceeds cache build limit"};

    // The records were made from these bytes a moment ago: their sizes and digests hold, so
    // only the shapes are left to check.
    for (std::size_t i = 0; i < assets.size(); ++i)
        ORV_TRY_VOID(validate_payload_shape(manifest.files[i], assets[i].bytes));

    ORV_TRY(std::string json, write_manifest_json(manifest));
    json += '\n';
    if (json.size() > kMaxManifestBytes) return Error{"cache manifest exceeds size limit"};

    stored_zip::Writer zip;
    // A ZIP file holds each name twice, in the entry's local header and in the central directory,
    // hence the factor of two.
    std::uint64_t names_and_data = 2 * kManifestEntry.size() + json.size();
    for (const Asset& a : assets) names_and_data += 2 * a.path.size() + a.bytes.size();
    zip.reserve(assets.size() + 1, names_and_data);
    ORV_TRY_VOID(zip.add(kManifestEntry, bytes_of(json)));
    for (const Asset& a : assets) ORV_TRY_VOID(zip.add(a.path, a.bytes));
    ORV_TRY(std::vector<std::uint8_t> archive, std::move(zip).finish());
    if (archive.size() > kMaxArchiveBytes) return Error{"encoded cache exceeds size limit"};

    Manifest proved;
    // The finished bytes must pass the same checks that `read` makes, so an archive that would be
    // refused later is never returned.
    ORV_TRY_VOID(verify(archive, proved, nullptr));
    return archive;
}

namespace {

// Every check of a verified read, in its order. The manifest read lands in `manifest`;
// a copy of each payload lands in `payloads` when there is one (the build's proving read
// keeps nothing, so it checks the payloads where they lie in the archive).
Result<void> verify(std::span<const std::uint8_t> archive, Manifest& manifest, Payloads* payloads) {
    if (archive.size() > kMaxArchiveBytes) return Error{"cache exceeds size limit"};
    auto opened = stored_zip::Reader::open(archive);
    if (!opened) return Error{"cache ZIP: " + opened.error().text};
    const stored_zip::Reader& zip = *opened;
    if (zip.size() < 1 || zip.size() > kMaxArchiveEntries || !zip.comment().empty())
        return Error{"invalid cache ZIP entry count or comment"};

    ORV_TRY(stored_zip::Entry first, zip.entry(0));
    if (first.name != kManifestEntry || first.method != 0 || first.size > kMaxManifestBytes)
        return Error{"cache must begin with a bounded stored manifest.json"};
    ORV_TRY(const std::span<const std::uint8_t> json, zip.view(0, kMaxManifestBytes + 1));

    auto parsed = read_manifest_json(std::string_view(reinterpret_cast<const char*>(json.data()), json.size()));
    if (!parsed) return Error{"cache manifest: " + parsed.error().text};
    manifest = std::move(*parsed);
    ORV_TRY_VOID(validate_manifest(manifest));
    // One entry is the manifest itself. With equal counts, entry i + 1 exists for every record and
    // no entry is left without a record.
    if (zip.size() != manifest.files.size() + 1) return Error{"cache entries do not match manifest"};

    std::uint64_t total = 0;
    for (std::size_t i = 0; i < manifest.files.size(); ++i) {
        const CacheFile& record = manifest.files[i];
        // The running sum is tested before the entry's payload is viewed or copied.
        total += record.size;
        if (total > kMaxArchiveBytes) return Error{"cache decoded payload exceeds size limit"};
        ORV_TRY(stored_zip::Entry entry, zip.entry(i + 1));
        const auto mode = entry.unix_mode();
        // An entry that carries no Unix mode is not taken for a link.
        const bool link = mode && (*mode & kFileTypeBits) == kSymlinkMode;
        if (entry.name != record.path || entry.size != record.size || entry.method != 0 || link)
            return Error{format("{}: unexpected ZIP entry metadata", record.path)};
        auto payload = zip.view(i + 1, record.size + 1);
        if (!payload) return Error{format("{}: {}", record.path, payload.error().text)};
        ORV_TRY_VOID(validate_payload(record, *payload));
        // The manifest holds the paths in increasing order: each goes in at the end.
        if (payloads)
            payloads->emplace_hint(payloads->end(), record.path,
                                   std::vector<std::uint8_t>(payload->begin(), payload->end()));
    }
    return {};
}

}  // namespace

Result<VerifiedCache> read(std::span<const std::uint8_t> archive) {
    VerifiedCache cache;
    // On failure the partly filled cache is dropped here and only the error goes out.
    ORV_TRY_VOID(verify(archive, cache.manifest_, &cache.payloads_));
    const std::vector<CacheFile>& files = cache.manifest_.files;
    cache.by_id_.resize(files.size());
    std::iota(cache.by_id_.begin(), cache.by_id_.end(), std::size_t{0});
    // Sorts positions, not records, so the manifest keeps its path order. Files with the ids b, a,
    // c give the positions 1, 0, 2.
    std::sort(cache.by_id_.begin(), cache.by_id_.end(),
              [&files](std::size_t a, std::size_t b) { return std::string_view(files[a].id) < std::string_view(files[b].id); });
    return cache;
}

}  // namespace orv_content
