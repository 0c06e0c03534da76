// A recorded stretch of route planning driven through the key dispatch, with the developer
// trace on: the route map opens over the row of stars of map_rig.hpp, zooms out and pans,
// three stars are clicked (the last one beyond the drive's reach, so a course is plotted
// to it), F7 and F8 open the description and the sky picture, and Backspace clears the
// route. Each frame goes through the recording's text form; after each, the status line,
// the lit map keys, the route and the route map's trace line must equal the table's row.
#include "orvane/frame/keys/dispatch.hpp"

#include "map_rig.hpp"
#include "orv_core/base/format.hpp"
#include "support/session/recording.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using orv_test::app::click_frame;
using orv_test::app::key_frame;
using orv_test::keys::hover_frame;
using orv_test::keys::MapRig;
using orvane::input::WindowKey;
using orvane::session::Frame;
namespace lamp = orvane::keys::lamp;

struct Row {
    std::string label;
    std::function<Frame(MapRig&)> frame;
    std::string status;
    std::uint8_t lamps;
    std::vector<std::uint32_t> route;     // star numbers
    std::string trace;                    // the trace line after "trace map "
};

// The map's trace lines written while the frame ran.
std::vector<std::string> map_traces(const std::string& err) {
    std::vector<std::string> out;
    std::istringstream in(err);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("trace map ")) out.push_back(line.substr(10));
    return out;
}

TEST(MapScenario, PlanARouteThenClearIt) {
    MapRig m(true);
    ASSERT_TRUE(m.ready());
    m.s().trace = true;
    const auto star_at = [](std::uint32_t k, bool click) {
        return [k, click](MapRig& r) {
            const auto [x, y] = r.on_map(k);
            return click ? click_frame(x, y) : hover_frame(x, y);
        };
    };
    const auto keys = [](std::vector<WindowKey> pressed, std::vector<WindowKey> held = {}, double dt = 0.02) {
        return [=](MapRig&) { return key_frame(pressed, held, dt); };
    };
    const std::string s1 = m.name(1), s2 = m.name(2), s3 = m.name(3), s4 = m.name(4);
    const std::string added1 = s1 + " added: route of 1 jump(s). Click it again to remove it; H flies the route.";
    const std::string added2 = s2 + " added: route of 2 jump(s). Click it again to remove it; H flies the route.";
    const std::string plotted =
        "Course to " + s4 + ": 2 jumps via " + s3 + ". H flies it; click " + s4 + " again to clear it.";
    const auto x0 = m.position(0).x, y0 = m.position(0).y;
    const auto centre = [&](std::int32_t dx) { return orv_core::format("centre=[{}, {}]", x0 + dx, y0); };
    const std::uint32_t id1 = MapRig::id(1), id2 = MapRig::id(2), id3 = MapRig::id(3), id4 = MapRig::id(4);
    const std::string empty = "route=[] auto=[]";
    const std::string none = "course=(false, Ok((0, 0.0, 0)))";

    const std::vector<Row> rows = {
        {"G opens the route map", keys({WindowKey::G}), "", 0, {},
         centre(0) + " zoom=0.001953 " + empty + " selected=None " + none},
        // Two seconds of PageDown: the scale / 4, 32 frame pixels a sector.
        {"zoom out", keys({}, {WindowKey::PageDown}, 2.0), "", 0, {},
         centre(0) + " zoom=0.000488 " + empty + " selected=None " + none},
        // 0.02 s of Right: 2.2 frame pixels.
        {"pan right", keys({}, {WindowKey::Right}), "", 0, {},
         centre(4506) + " zoom=0.000488 " + empty + " selected=None " + none},
        {"point at star 1", star_at(1, false), "", 0, {},
         centre(4506) + " zoom=0.000488 " + empty + " selected=None " + none},
        {"click star 1", star_at(1, true), added1, 0, {1},
         centre(4506) + orv_core::format(" zoom=0.000488 route=[{}] auto=[false] selected=Some({}) ", id1, id1) +
             "course=(false, Ok((1, 404199.755859375, 3)))"},
        {"point at star 2", star_at(2, false), added1, 0, {1},
         centre(4506) + orv_core::format(" zoom=0.000488 route=[{}] auto=[false] selected=Some({}) ", id1, id1) +
             "course=(true, Ok((1, 404199.755859375, 3)))"},
        {"click star 2", star_at(2, true), added2, 0, {1, 2},
         centre(4506) +
             orv_core::format(" zoom=0.000488 route=[{}, {}] auto=[false, false] selected=Some({}) ", id1, id2, id2) +
             "course=(true, Ok((2, 808399.51171875, 6)))"},
        {"point at star 4", star_at(4, false), added2, 0, {1, 2},
         centre(4506) +
             orv_core::format(" zoom=0.000488 route=[{}, {}] auto=[false, false] selected=Some({}) ", id1, id2, id2) +
             "course=(true, Ok((2, 808399.51171875, 6)))"},
        {"click star 4, beyond reach", star_at(4, true), plotted, 0, {1, 2, 3, 4},
         centre(4506) +
             orv_core::format(" zoom=0.000488 route=[{}, {}, {}, {}] auto=[false, false, true, false] selected=Some({}) ",
                              id1, id2, id3, id4, id4) +
             "course=(true, Ok((4, 1616799.0234375, 12)))"},
        {"F7 describes the current system", keys({WindowKey::F7}), plotted, lamp::kDetails, {1, 2, 3, 4},
         centre(4506) +
             orv_core::format(" zoom=0.000488 route=[{}, {}, {}, {}] auto=[false, false, true, false] selected=Some({}) ",
                              id1, id2, id3, id4, id4) +
             "course=(true, Ok((4, 1616799.0234375, 12)))"},
        {"F8 shows the sky", keys({WindowKey::F8}), plotted, lamp::kPicture, {1, 2, 3, 4},
         centre(4506) +
             orv_core::format(" zoom=0.000488 route=[{}, {}, {}, {}] auto=[false, false, true, false] selected=Some({}) ",
                              id1, id2, id3, id4, id4) +
             "course=(true, Ok((4, 1616799.0234375, 12)))"},
        {"Backspace clears the route", keys({WindowKey::Backspace}), "Route cleared.", lamp::kPicture, {},
         centre(4506) + " zoom=0.000488 " + empty + orv_core::format(" selected=Some({}) ", id4) +
             "course=(true, Ok((0, 0.0, 0)))"},
    };

    for (const Row& row : rows) {
        orv_test::session::RecordingBuilder recording;
        recording.frame(row.frame(m));
        const std::vector<Frame> frames = recording.replayed();
        ASSERT_EQ(frames.size(), 1u) << row.label;
        testing::internal::CaptureStderr();
        m.run(frames[0]);
        const std::vector<std::string> traces = map_traces(testing::internal::GetCapturedStderr());
        EXPECT_EQ(m.s().status_line, row.status) << row.label;
        EXPECT_EQ(m.maps().lamps, row.lamps) << row.label;
        std::vector<std::uint32_t> route;
        if (m.maps().route)
            for (const auto& w : m.maps().route->route) route.push_back(w.id - MapRig::id(0));
        EXPECT_EQ(route, row.route) << row.label;
        EXPECT_EQ(traces, std::vector<std::string>{row.trace}) << row.label;
    }
    // The hyperspace key flies nothing after the clear: no route, the selected star as
    // the destination.
    EXPECT_EQ(m.nav().destination->code, MapRig::id(4));
}

}  // namespace
