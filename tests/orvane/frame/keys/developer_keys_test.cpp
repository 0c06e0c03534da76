/*
 * Feeds single key frames to the developer key handler and checks what each one leaves in the run
 * state. The fixture owns a rig with developer mode switched on and a player in free flight; its
 * press helper builds a frame and passes it to the handler. State carries over between presses
 * within a test, so the order of presses matters, while a new fixture for each test keeps changes
 * from leaking. Results are read from the tool viewer, the flight model switch, the status line,
 * stderr and the saved image files.
 */
#include "orvane/frame/keys/developer_keys.hpp"

#include "keys_rig.hpp"
#include "orv_core/base/files.hpp"
#include "orvane/capture/shots.hpp"
#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using orv_test::keys::Rig;
using orvane::RunState;
using orvane::input::WindowKey;

// The developer's loop state in free flight.
class DeveloperKeys : public ::testing::Test {
protected:
    // The readiness check must come before the state is touched. A fatal failure here also keeps
    // the test body from running, so the tests can use the state pointer without a null check.
    void SetUp() override {
        ASSERT_TRUE(rig.ready());
        rig.opts.dev = true;
        rig.state().player = orvane::flight::Flight::free_flight();
    }

    // Each call is one frame with the window focused. A failed ASSERT here returns only from this
    // helper, so the calling test carries on to its own checks.
    void press(std::vector<WindowKey> pressed, std::vector<WindowKey> held = {}) {
        const orvane::session::Frame frame = orv_test::app::key_frame(std::move(pressed), std::move(held));
        orvane::keys::FrameKeys facts;
        facts.focused = true;
        const auto done = orvane::keys::developer_keys(*state, rig.context(frame), facts);
        ASSERT_TRUE(done.ok()) << done.error().text;
    }

    Rig rig;
    // Declared after the rig because its initializer reads it; swapping the two would use the rig
    // before it is constructed.
    RunState* state = rig.ready() ? &rig.state() : nullptr;
};

TEST_F(DeveloperKeys, CtrlF12OpensAndClosesTheViewer) {
    rig.opts.dev = false;
    press({WindowKey::F12}, {WindowKey::LeftCtrl});
    EXPECT_FALSE(state->keys.tool_viewer.has_value());

    rig.opts.dev = true;
    press({WindowKey::F12}, {WindowKey::LeftCtrl});
    EXPECT_TRUE(state->keys.tool_viewer.has_value());
    // Both keys of the chord must be listed, not just F12.
    EXPECT_EQ(state->held.disarmed(), (orvane::input::KeyList{WindowKey::F12, WindowKey::LeftCtrl}));
    press({WindowKey::F12}, {WindowKey::RightCtrl});
    EXPECT_FALSE(state->keys.tool_viewer.has_value());
}

TEST_F(DeveloperKeys, OpeningTheLabClosesTheViewer) {
    press({WindowKey::F12}, {WindowKey::LeftCtrl});
    ASSERT_TRUE(state->keys.tool_viewer.has_value());
    // Capture starts after the viewer has opened, so the text compared below comes from the lab
    // chord alone.
    testing::internal::CaptureStderr();
    press({WindowKey::F12}, {WindowKey::LeftCtrl, WindowKey::LeftShift});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(state->keys.tool_viewer.has_value());
    // The lab opens, or says why it cannot.
    if (!state->keys.model_lab) {
        EXPECT_TRUE(state->status_line.starts_with("MODEL LAB ERROR: ")) << state->status_line;
        EXPECT_EQ(err, state->status_line + "\n");
    }
}

TEST_F(DeveloperKeys, ViewerKeysStoreTheFixedView) {
    // The expected values need 64 bits: 2'147'483'649 is above the signed 32-bit maximum.
    struct Case {
        WindowKey key;
        std::int64_t want;
    };
    press({WindowKey::F12}, {WindowKey::LeftCtrl});
    ASSERT_TRUE(state->keys.tool_viewer.has_value());
    const Case cases[] = {
        {WindowKey::Key0, 1},
        {WindowKey::Key5, 2'147'483'649},
        {WindowKey::Key9, -65'535},
        {WindowKey::C, -65'536},  // the low 16 bits cleared: the free view, the angle kept
    };
    // The rows share one viewer and depend on their order. C works on what Key9 left: -65'535 ends
    // in the 16 bits 0x0001, and clearing them gives -65'536.
    for (const Case& c : cases) {
        press({c.key});
        EXPECT_EQ(state->keys.tool_viewer->fixed_view, c.want) << orvane::input::key_name(c.key);
    }
}

TEST_F(DeveloperKeys, ViewerSwitchesCycle) {
    press({WindowKey::F12}, {WindowKey::LeftCtrl});
    ASSERT_TRUE(state->keys.tool_viewer.has_value());
    // This reference is good only while the viewer stays open, so the presses below must not close
    // it.
    const auto& viewer = *state->keys.tool_viewer;
    std::vector<int> gear, rate;
    for (int i = 0; i < 3; ++i) {
        press({WindowKey::G});
        gear.push_back(viewer.gear_motion);
    }
    // The fourth press checks the wrap from 3 back to 0.
    for (int i = 0; i < 4; ++i) {
        press({WindowKey::T});
        rate.push_back(static_cast<int>(viewer.rate));
    }
    EXPECT_EQ(gear, (std::vector<int>{1, -1, 0}));
    EXPECT_EQ(rate, (std::vector<int>{1, 2, 3, 0}));
}

TEST_F(DeveloperKeys, AFailingViewerSaysWhy) {
    // The cache is swapped before the chord because opening the viewer with this one is expected
    // to fail.
    state->cache = std::make_shared<const orv_content::VerifiedCache>(
        orv_test::screen::verified_cache(orv_test::screen::screen_assets()));
    testing::internal::CaptureStderr();
    press({WindowKey::F12}, {WindowKey::LeftCtrl});
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(state->keys.tool_viewer.has_value());
    ASSERT_TRUE(state->status_line.starts_with("MODEL VIEWER ERROR: ")) << state->status_line;
    // The prefix alone is not enough; a reason must follow it.
    EXPECT_GT(state->status_line.size(), std::string("MODEL VIEWER ERROR: ").size());
    EXPECT_EQ(err, state->status_line + "\n");
}

// Ctrl+F11 saves the 640x480 output frame, not the 320x200 picture that is expanded
// into it; F11 alone, with Shift as well or outside developer mode saves nothing.
TEST_F(DeveloperKeys, CtrlF11SavesTheOutputFrame) {
    ASSERT_EQ(state->screen.output.size(), std::size_t{orvane::kShotWidth} * orvane::kShotHeight);
    // One flat colour here and a varied pattern in the output make the two buffers impossible to
    // confuse.
    std::fill(state->screen.rgb.begin(), state->screen.rgb.end(), 0x102030u);
    // The multiplier is odd, so the low 24 bits differ for all 307,200 pixels, and a shifted or
    // swapped pixel would show. Pixel 0 gets 0 and pixel 1 gets 0x3779B1.
    for (std::size_t i = 0; i < state->screen.output.size(); ++i)
        state->screen.output[i] = static_cast<std::uint32_t>(i * 2'654'435'761u) & 0xFFFFFFu;
    const std::filesystem::path shots = rig.root / orvane::kShotsFolder;

    press({WindowKey::F11}, {WindowKey::LeftCtrl});
    EXPECT_EQ(state->status_line, "Saved shots/shot-0001.ppm");
    const auto saved = orv_core::files::read_regular(shots / "shot-0001.ppm", 1 << 21);
    EXPECT_TRUE(saved.bytes == orvane::ppm_bytes(state->screen.output));

    struct Case {
        const char* label;
        std::vector<WindowKey> held;
        bool dev;
    };
    const Case kNoShot[] = {
        {"F11 alone", {}, true},
        {"with Shift", {WindowKey::RightCtrl, WindowKey::LeftShift}, true},
        {"not a developer", {WindowKey::LeftCtrl}, false},
    };
    for (const Case& c : kNoShot) {
        rig.opts.dev = c.dev;
        press({WindowKey::F11}, c.held);
        // The first shot is already on disk, so an unwanted save would take the next number.
        EXPECT_FALSE(std::filesystem::exists(shots / "shot-0002.ppm")) << c.label;
    }
}

TEST_F(DeveloperKeys, OSwitchesTheFlightModelInFlightOnly) {
    // While docked, O must leave both the model and the status line untouched.
    state->player.mode = orvane::flight::Mode::Docked;
    press({WindowKey::O});
    EXPECT_FALSE(state->original.has_value());
    EXPECT_EQ(state->status_line, "");

    state->player.mode = orvane::flight::Mode::Flight;
    press({WindowKey::O});
    EXPECT_TRUE(state->original.has_value());
    EXPECT_EQ(state->status_line, "Original flight model.");
    press({WindowKey::O});
    EXPECT_FALSE(state->original.has_value());
    EXPECT_EQ(state->status_line, "Prototype flight model (developer).");
}

}  // namespace
