/*
 * Builds assets by joining a payload and its kind to the id and path of a catalogue row. Three of
 * the makers look the row up by kind alone and differ in how the id and path are completed, while
 * bitmaps need the table as well.
 */
#include "orv_tools/cache/asset_rows.hpp"

#include "orv_content/cache/catalogue.hpp"

#include <cassert>

namespace orv_tools::cache {
namespace {

namespace catalogue = orv_content::catalogue;
using orv_content::Asset;
using orv_content::AssetKind;
using orv_content::Kind;

// The first catalogue row of a kind; every kind the assembly stores has one.
const catalogue::Entry& row(Kind kind) {
    // The first match wins, so a kind with several rows cannot be told apart here; bitmap does its
    // own search for that reason.
    for (const catalogue::Entry& e : catalogue::kEntries)
        if (e.kind == kind) return e;
    assert(false && "a kind without a catalogue row");
    return catalogue::kEntries[0];
}

}  // namespace

Asset single(AssetKind kind, Payload bytes) {
    const catalogue::Entry& e = row(kind.kind());
    return Asset{std::string(e.id), std::string(e.path), std::move(bytes), std::move(kind)};
}

Asset numbered(AssetKind kind, std::uint32_t number, Payload bytes) {
    const catalogue::Entry& e = row(kind.kind());
    return Asset{catalogue::asset_id(e, number), catalogue::asset_path(e, number), std::move(bytes), std::move(kind)};
}

Asset named(AssetKind kind, std::string_view name, Payload bytes) {
    const catalogue::Entry& e = row(kind.kind());
    return Asset{catalogue::asset_id(e, name), catalogue::asset_path(e, name), std::move(bytes), std::move(kind)};
}

Asset bitmap(AssetKind kind, std::string_view table, std::uint32_t index, Payload bytes) {
    // Any table name other than the first one in the catalogue counts as secondary.
    const catalogue::Count count =
        table == catalogue::kBitmapTables[0] ? catalogue::Count::PrimaryBitmaps : catalogue::Count::SecondaryBitmaps;
    // The search is fixed on IndexedBitmap rather than the given kind, so a texture block lands in
    // the row of its table while the asset still keeps its own kind.
    for (const catalogue::Entry& e : catalogue::kEntries)
        if (e.kind == Kind::IndexedBitmap && e.count == count)
            return Asset{catalogue::asset_id(e, index), catalogue::asset_path(e, index), std::move(bytes), std::move(kind)};
    assert(false && "a bitmap table without a catalogue row");
    return Asset{};
}

}  // namespace orv_tools::cache
