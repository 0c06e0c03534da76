/*
 * Looks up records and payloads by asset id in a cache that was built and read back in memory, and
 * checks both against the fixture asset they came from.
 */
#include "orv_content/cache/asset_lookup.hpp"

#include "support/content/cache_fixture.hpp"

#include <gtest/gtest.h>

namespace orv_content {
namespace {

TEST(CacheLookup, RecordsAndPayloadsById) {
    const std::vector<Asset> assets = content_fixture::sample_assets();
    auto archive = build(content_fixture::provenance(), assets);
    ASSERT_TRUE(archive.ok()) << archive.error().text;
    const auto cache = read(*archive);
    ASSERT_TRUE(cache.ok()) << cache.error().text;
    const CacheLookup lookup(*cache);

    const CacheFile* record = lookup.record("base:bitmap/primary/007");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(*record, content_fixture::record_of(content_fixture::bitmap("primary", 7, 3, 2)));
    const auto payload = lookup.payload("base:bitmap/primary/007");
    ASSERT_TRUE(payload.has_value());
    EXPECT_TRUE(std::ranges::equal(*payload, content_fixture::bitmap("primary", 7, 3, 2).bytes));
    // The id next to an existing one must not match; a missing record is a null pointer, a missing
    // payload an empty optional.
    EXPECT_EQ(lookup.record("base:bitmap/primary/008"), nullptr);
    EXPECT_FALSE(lookup.payload("base:bitmap/primary/008").has_value());
}

}  // namespace
}  // namespace orv_content
