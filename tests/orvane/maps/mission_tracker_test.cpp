/*
 * Checks how missions become targets, how a target becomes two HUD lines and how targets become
 * marks on a map, and also the filter that removes ids from a list. Targets are sorted by urgency,
 * and map_marks takes that sorted list with the star tables and a name lookup, keeping its order.
 * The HUD lines need just the texts, jumps and seconds passed in.
 */
#include "orvane/maps/mission_tracker.hpp"

#include "map_fixture.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using orv_core::missions::Kind;
using orv_core::missions::Mission;
using orv_core::missions::Status;
using orvane::mission_tracker::Target;
namespace tracker = orvane::mission_tracker;

// Origin and destination are 100 + id and 200 + id, so the system number in a target shows both
// the mission and which end was chosen: 104 is the origin of mission 4, 202 the destination of
// mission 2.
Mission mission(std::uint32_t id, Kind kind, std::uint32_t deadline, Status status = Status::Active, bool done = false) {
    Mission m;
    m.id = id;
    m.kind = kind;
    m.origin = 100 + id;
    m.origin_name = "Harrow Point";
    m.destination = 200 + id;
    m.destination_name = "Vessil";
    m.deadline_day = deadline;
    m.status = status;
    m.done = done;
    return m;
}

TEST(MissionTracker, Targets) {
    orv_core::missions::State state;
    // Listed out of order on purpose. Targets come back by deadline and then by mission id, so 3
    // precedes 6 on day 9 and 2 precedes 4 on day 20. The completed mission 5 is left out.
    state.missions = {
        mission(7, Kind::Parcel, 12),
        mission(3, Kind::Passenger, 9),
        mission(5, Kind::Passenger, 9, Status::Complete),
        mission(4, Kind::MilitaryStrike, 20, Status::Active, true),   // done: back to the origin
        mission(2, Kind::MilitaryStrike, 20),                         // not done: the target system
        mission(1, Kind::Assassination, 30, Status::Active, true),    // done means nothing here
        mission(6, Kind::Parcel, 9),
    };
    const std::vector<Target> want = {
        {"Vessil", 3, 203, 9},        {"Vessil", 6, 206, 9},         {"Vessil", 7, 207, 12},
        {"Vessil", 2, 202, 20},       {"Harrow Point", 4, 104, 20},  {"Vessil", 1, 201, 30},
    };
    EXPECT_EQ(tracker::targets(state), want);
}

TEST(MissionTracker, HudLines) {
    // The largest count stands for an unreachable system and has to read the same as no count at
    // all.
    constexpr auto kOutOfRange = std::numeric_limits<std::uint64_t>::max();
    struct Case {
        std::string text;
        std::optional<std::uint64_t> jumps;
        double seconds;
        std::string first, second;
    };
    // The first line names the place and then the system, but the system alone when the text is
    // empty or equal to it. Time is rounded down: 90 seconds show as 1 minute, and 93,600 seconds
    // are 86,400 + 7,200, so 1 day and 2 hours. Zero seconds already counts as overdue.
    const Case cases[] = {
        {"Orla Station", 0, 90, "Mission: Orla Station, Vessil", "In system  0h 01m left"},
        {"Vessil", 1, 86'400, "Mission: Vessil", "1 jump  1d 00h left"},
        {"", 2, 93'600, "Mission: Vessil", "2 jumps  1d 02h left"},
        {"Orla Station", std::nullopt, 0, "Mission: Orla Station, Vessil", "Out of range  Overdue"},
        {"Orla Station", kOutOfRange, -5, "Mission: Orla Station, Vessil", "Out of range  Overdue"},
    };
    for (const Case& c : cases) {
        const auto [first, second] = tracker::hud_lines(c.text, "Vessil", c.jumps, c.seconds);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
    EXPECT_EQ(tracker::time_left_text(59), "0h 00m left");
    // One second short of a day stays in hours and minutes; from 86,400 on the text changes to
    // days and hours.
    EXPECT_EQ(tracker::time_left_text(86'399), "23h 59m left");
    // Huge times saturate at the largest 64-bit count of minutes. 18,446,744,073,709,551,615
    // minutes are 12,810,238,940,076,077 days and 735 minutes, and 735 minutes are 12 whole hours.
    EXPECT_EQ(tracker::time_left_text(1e300), "12810238940076077d 12h left");
}

TEST(MissionTracker, SystemPositionsAndMarks) {
    orv_test::maps::Galaxy galaxy;
    // Special sector 0 moved to (1, 2); its first star with bytes 2, 3, 4 = 1, 64, 128.
    galaxy.blob->special_key(0, 1, 2);
    // Offsets at the ends of their range wrap within the sector. For x, -128 * 512 has no low 16
    // bits, so the centre 0x8000 remains: 65,536 + 32,768 = 98,304. For y, 64 * 512 = 0x8000
    // cancels the centre and leaves the sector's edge, 2 * 65,536 = 131,072.
    galaxy.blob->special_star(0, {.attribute = 0, .height = 1, .y_offset = 64, .x_offset = -128, .extra = 0, .type = 0});
    galaxy.blob->special_star(1, {.attribute = 0, .height = -3, .y_offset = 0, .x_offset = 0, .extra = 0, .type = 0});
    const auto& stars = galaxy.stars();
    // A system id without a star index, which means star 0; the index is or-ed in from bit 26.
    const std::uint32_t sector = 2u << 13 | 1u;
    EXPECT_EQ(tracker::system_position(stars, sector), (orv_core::sector::Position{98'304, 131'072, 1}));
    EXPECT_EQ(tracker::system_position(stars, sector | 1u << 26)->z, -1536);
    EXPECT_FALSE(tracker::system_position(stars, sector | 3u << 26).has_value()) << "only three stars there";

    const std::vector<Target> sorted = {{"Orla Station", 1, sector, 3},
                                        {"Bray Dock", 2, sector | 3u << 26, 4},  // no such star: no mark
                                        {"Far Quay", 3, sector, 5},              // the same system: no second mark
                                        {"Kell", 4, sector | 1u << 26, 6}};
    // Knows star 0 of a sector and nothing else, so the mark for star index 1 has to do without a
    // name.
    const auto names = [](std::uint32_t id) -> std::optional<std::string> {
        if (id >> 26 == 0) return "Ostrel";
        return std::nullopt;
    };
    const auto marks = tracker::map_marks(sorted, stars, names);
    // Four targets give two marks: one names a star that doesn't exist and one repeats a system
    // already marked.
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].first, (orv_core::sector::Position{98'304, 131'072, 1}));
    // The mark carries the system's name from the lookup, not the target's own text "Orla
    // Station".
    EXPECT_EQ(marks[0].second, "Mission: Ostrel");
    // A system without a name still gets its mark, with nothing after the colon.
    EXPECT_EQ(marks[1].second, "Mission: ");
}

TEST(MissionFixes, Removed) {
    // The ids of the second list are taken out and the rest keep their order. With the flag set
    // the result is empty, whatever the second list holds.
    EXPECT_EQ(orvane::mission_fixes::removed({3, 5, 8}, {5}, false), (std::vector<std::uint32_t>{3, 8}));
    EXPECT_EQ(orvane::mission_fixes::removed({3, 5, 8}, {5}, true), std::vector<std::uint32_t>{});
    EXPECT_EQ(orvane::mission_fixes::removed({}, {5}, false), std::vector<std::uint32_t>{});
}

}  // namespace
