/*
 * Packs a small cache archive with chosen essential assets left out or emptied, reads it back, and
 * checks whether validate_assets accepts it or which asset its error names. A case's changes go to
 * cache_with, which takes payloads from stand_in, and the result is compared with the text from
 * missing.
 */
#include "orvane/boot/assets.hpp"

#include "support/content/cache_fixture.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace orvane::boot {
namespace {

using orv_content::Asset;
using orv_content::AssetKind;

// The check looks only at an asset's presence and length, so each essential id carries a
// short payload of a kind that takes any text (a one-credit intro table); an empty payload
// is a table of no credits.
Asset stand_in(std::string_view id, bool empty) {
    // "base:terrain/maps" gives "terrain/maps.bin"; an id shorter than five characters would make
    // substr throw.
    const std::string path = std::string(id.substr(5)) + ".bin";  // the id without "base:"
    if (empty) return {std::string(id), path, {}, AssetKind::IntroStrings{0, 0}};
    return {std::string(id), path, content_fixture::bytes_of("x"), AssetKind::IntroStrings{1, 0}};
}

struct Change {
    std::string_view id;
    bool empty;  // present but empty; otherwise left out
};

// Starts from the full kEssentialAssets list, so a change whose id is not in that list has no
// effect.
orv_content::VerifiedCache cache_with(std::initializer_list<Change> changes) {
    std::vector<Asset> assets = {content_fixture::low_palette()};
    for (std::string_view id : kEssentialAssets) {
        std::optional<Change> change;
        // No break here: if an id is listed twice, the later change wins.
        for (const Change& c : changes)
            if (c.id == id) change = c;
        if (!change) assets.push_back(stand_in(id, false));
        else if (change->empty) assets.push_back(stand_in(id, true));
    }
    // Going through build and read means the validator is given a cache the reader has accepted,
    // not a hand-made one.
    auto archive = orv_content::build(content_fixture::provenance(), assets);
    EXPECT_TRUE(archive.ok()) << archive.error().text;
    auto cache = orv_content::read(*archive);
    EXPECT_TRUE(cache.ok()) << cache.error().text;
    return *cache;
}

// The test compares the whole message, so any rewording in validate_assets must be repeated here.
std::string missing(std::string_view id) {
    return "Cannot start the source game: missing or empty essential asset " + std::string(id) + ". Re-import the game files.";
}

TEST(ValidateAssets, FirstMissingOrEmptyEssentialAsset) {
    struct Case {
        const char* label;
        std::initializer_list<Change> changes;
        std::optional<std::string_view> named;
    };
    // In the last case the expected id is listed second and is empty while the others are missing,
    // so the order is the validator's own and both faults count alike.
    const Case kCases[] = {
        {"all present", {}, std::nullopt},
        {"terrain maps empty", {{"base:terrain/maps", true}}, "base:terrain/maps"},
        {"galaxy tables missing", {{"base:world/galaxy-tables", false}}, "base:world/galaxy-tables"},
        {"model records missing", {{"base:model/records", false}}, "base:model/records"},
        {"several: the first in order is named",
         {{"base:world/system-tables", false}, {"base:gameplay/pads", true}, {"base:terrain/tables", false}},
         "base:gameplay/pads"},
    };
    for (const Case& c : kCases) {
        const auto result = validate_assets(cache_with(c.changes));
        if (!c.named) {
            EXPECT_TRUE(result.ok()) << c.label << ": " << result.error().text;
            continue;
        }
        ASSERT_FALSE(result.ok()) << c.label;
        EXPECT_EQ(result.error().text, missing(*c.named)) << c.label;
    }
}

}  // namespace
}  // namespace orvane::boot
