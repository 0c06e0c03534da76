/*
 * Checks the ship page built from one model's 48-byte statistics block and the name text.
 * stats_with writes a Hull into such a block, cache_with puts it in a cache beside the name text,
 * and the page tests read the finished text blocks back. The drive range arithmetic is tested by
 * itself, without a cache. The last test spoils one input at a time and expects no page at all.
 */
#include "orvane/ship_view/ship_view.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/world/names.hpp"
#include "support/navigation/world_cache.hpp"
#include "support/world/names_text.hpp"

#include <gtest/gtest.h>

namespace orvane::ship_view {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The words of one hull's statistics block that the page reads.
struct Hull {
    // Zero defaults let a test name just the fields it cares about; the others reach the block as
    // zeros.
    std::int16_t main = 0, retro = 0;
    std::uint8_t mountings = 0;
    std::int16_t mass = 0, capacity = 0, distance = 0, crew = 0, pylons = 0;
    std::int8_t drive = 0;
};

// A number above 0 puts zeroed blocks in front of the hull's own, so reading the wrong block shows
// up in the page.
constexpr std::uint32_t kModel = 3;

// The table ends exactly with this model's block: model 3 gives 4 * 48 = 192 bytes, with the block
// at 144..191. NoPage depends on that, since model 4 would start at byte 192. Signed fields are
// cast to 16 bits, so -7 is stored as 0xFFF9.
Bytes stats_with(const Hull& h, std::uint32_t model = kModel) {
    Bytes stats((model + 1) * 48, 0);
    const std::span<std::uint8_t> b = std::span(stats).subspan(model * 48, 48);
    orv_core::le::set_u16(b, 0, static_cast<std::uint16_t>(h.main));
    orv_core::le::set_u16(b, 2, static_cast<std::uint16_t>(h.retro));
    b[4] = h.mountings;
    orv_core::le::set_u16(b, 6, static_cast<std::uint16_t>(h.mass));
    orv_core::le::set_u16(b, 8, static_cast<std::uint16_t>(h.capacity));
    orv_core::le::set_u16(b, 12, static_cast<std::uint16_t>(h.distance));
    orv_core::le::set_u16(b, 16, static_cast<std::uint16_t>(h.crew));
    orv_core::le::set_u16(b, 18, static_cast<std::uint16_t>(h.pylons));
    b[20] = static_cast<std::uint8_t>(h.drive);
    return stats;
}

orv_test::navigation::Payloads cache_with(const Hull& h) {
    orv_test::navigation::Payloads cache;
    cache.set("base:ship/stats", stats_with(h)).set("base:text/names", orv_test::world::NamesText().bytes());
    return cache;
}

TEST(ShipView, DriveRanges) {
    struct Case { std::int16_t mass, capacity; std::array<std::int32_t, 7> want; };
    // Ranges are in hundredths: class n gets 30000 * n * n / mass, with the fraction dropped. At
    // mass 101, class 2 gets 120000 / 101 = 1188, while class 1 would get 297 and falls below the
    // limit of 300.
    const Case cases[] = {
        // Classes 5..7 need capacities of 151, 251 and 401.
        {100, 100, {300, 1200, 2700, 4800, 0, 0, 0}},
        {100, 401, {300, 1200, 2700, 4800, 7500, 10800, 14700}},
        // A mass of 0 divides by 1.
        {0, 401, {30000, 120000, 270000, 480000, 750000, 1080000, 1470000}},
        // Below 3.00 a range is 0; too small a hold takes no drive.
        {101, 100, {0, 1188, 2673, 4752, 0, 0, 0}},
        {100, 6, {0, 0, 0, 0, 0, 0, 0}},
        {-5, 500, {0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(drive_ranges(c.mass, c.capacity), c.want) << c.mass << " " << c.capacity;
}

TEST(ShipView, PageTexts) {
    // Some values print differently from how they are stored: 540 as 1.0, -270 as 0.5 without its
    // sign, and 0xF2 as 2 mountings.
    const Hull hull{.main = 540, .retro = -270, .mountings = 0xF2, .mass = 100, .capacity = 100, .distance = -7,
                    .crew = 3, .pylons = 4, .drive = 0};
    const auto page = ship_view::page(cache_with(hull), kModel, 77);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->model, kModel);
    EXPECT_EQ(page->distance, -7);

    const auto names = orv_core::names::Names::from_bytes(orv_test::world::NamesText().bytes());
    ASSERT_TRUE(names);
    // The page's third argument, 77, goes into the generator's second one as 77 * 18957 = 1459689.
    // If generate fails, an empty code is expected.
    const std::string registration = names->generate(18, 77 * 18'957).value_or("");

    // The seven ranges are split over three blocks: three in block 2, three in block 3 and one
    // 0.00 at the end of block 1. Some literals are broken after a hex escape because an escape
    // takes in the hex digits that follow it.
    const TextBlock want[4] = {
        {"Mass (fully laden)\xFD{100t\rInternal Capacity (no drive)\xFD{100t\rGun Mountings\xFD{2\r"
         "Missile Pylons\xFD{4\rCrew\xFD{3",
         135, 25},
        {"Main Thruster Acceleration\xFD{1.0 Earth g\rRetro Thruster Acceleration\xFD{0.5 Earth g\r"
         "Drive Fitted\xFD{None\rRegistration Code\xFD{" + registration + "\xFE\x92\x87" "0.00",
         135, 75},
        {"\x01\x02Hyperspace Ranges:\r\x01\x03"
         "Class 1  Class 2  Class 3  Class 4  Class 5  Class 6  Class 7\r 3.00\xFDQ12.00\xFD^27.00",
         135, 115},
        {"48.00\xFDx0.00\xFD\x85" "0.00", 215, 135},
    };
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(page->blocks[i], want[i]) << i;
}

TEST(ShipView, DriveFitted) {
    struct Case { std::int8_t drive; std::string want; };
    const Case cases[] = {{0, "None"}, {-2, "None"}, {1, "Interplanetary drive"}, {2, "Class 1 Hyperdrive"}, {99, ""}};
    for (const Case& c : cases) {
        const auto page = ship_view::page(cache_with({.drive = c.drive}), kModel, 0);
        ASSERT_TRUE(page);
        // The closing \r pins the end of the value, so drive 99 passes just when nothing stands
        // between the brace and the line end.
        EXPECT_NE(page->blocks[1].bytes.find("Drive Fitted\xFD{" + c.want + "\r"), std::string::npos) << int{c.drive};
    }
}

TEST(ShipView, NoPage) {
    auto cache = cache_with({});
    EXPECT_FALSE(ship_view::page(cache, kModel + 1, 0)) << "a block past the end";
    // The same cache gives a page for kModel, so the failure above comes from the model number
    // alone.
    EXPECT_TRUE(ship_view::page(cache, kModel, 0));
    Bytes short_stats = stats_with({});
    short_stats.pop_back();
    cache.set("base:ship/stats", short_stats);
    EXPECT_FALSE(ship_view::page(cache, kModel, 0)) << "a block cut short";
    // Whole statistics go back in first, so that the missing name text is the sole reason for the
    // failure.
    cache.set("base:ship/stats", stats_with({})).remove("base:text/names");
    EXPECT_FALSE(ship_view::page(cache, kModel, 0)) << "no name text";
    EXPECT_FALSE(ship_view::page(orv_test::navigation::Payloads{}, 0, 0)) << "no statistics";
}

}  // namespace
}  // namespace orvane::ship_view
