// Loads laid over the fresh navigators a keeper holds.
#include "orvane/navigation/fresh_starts.hpp"

#include "orvane/navigation/navigator_save.hpp"
#include "support/navigation/start_world.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace orvane::navigation;
using orv_test::navigation::Payloads;
using orv_test::navigation::start_world;

// Records of two new-game starts, an hour and a few credits on, and of the developer start:
// each loaded through one keeper (the first start kept ahead) comes out as the load that
// makes its own fresh navigator, the second time round as well, when earlier loads have
// changed the navigators they were handed.
TEST(FreshStarts, LoadsFromKeptStartsEqualLoadsThatMakeThem) {
    const Payloads cache = start_world().payloads();
    std::vector<std::pair<std::string, NavigatorSave>> records;
    for (const std::uint8_t type : {0, 2}) {
        auto started = Navigator::for_new_game(cache, type);
        ASSERT_TRUE(started.ok()) << started.error().text;
        started->clock += 3'600;
        records.emplace_back("start " + std::to_string(type), started->save_state());
    }
    auto developer = Navigator::create(cache);
    ASSERT_TRUE(developer.ok()) << developer.error().text;
    developer->clock += 3'600;
    records.emplace_back("the developer start", developer->save_state());

    FreshStarts starts;
    starts.keep(cache, FreshStart{0});
    for (int round = 1; round <= 2; ++round)
        for (const auto& [label, record] : records) {
            SCOPED_TRACE(label + ", round " + std::to_string(round));
            ASSERT_EQ(fresh_start_of(record).has_value(), label != "the developer start");
            const auto made = Navigator::from_save(cache, record);
            const auto copied = Navigator::from_save(cache, record, &starts);
            ASSERT_TRUE(made.ok()) << made.error().text;
            ASSERT_TRUE(copied.ok()) << copied.error().text;
            EXPECT_EQ(copied->save_state(), made->save_state());
            EXPECT_EQ(copied->entries, made->entries);
            EXPECT_EQ(copied->bodies, made->bodies);
        }
}

}  // namespace
