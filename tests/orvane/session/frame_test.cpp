/*
 * Checks the one-line text form of a frame and the key operations that work on it. Text goes
 * through Frame::parse and the resulting fields are compared, or fields are set by hand and
 * compared with what line() prints; some tests do both, so text already in printed form has to
 * come back unchanged. The remap and key query tests stay in memory and touch the key lists alone.
 * The tests share no state, and each builds its own frames.
 */
#include "orvane/session/frame.hpp"

#include "support/text/decimal_comma.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace orvane::session {
namespace {

using enum input::WindowKey;

TEST(FrameLine, WorkedExampleParsesAndPrintsBack) {
    const std::string line = "0.020000|320,200|1|W,Space|Space|Space|160.5,100|L";
    auto frame = Frame::parse(line);
    ASSERT_TRUE(frame.ok()) << frame.error().text;
    // Compared without tolerance: the parsed text has to give the very double that the literal
    // 0.02 gives.
    EXPECT_EQ(frame->dt, 0.02);
    EXPECT_EQ(frame->width, 320u);
    EXPECT_EQ(frame->height, 200u);
    EXPECT_EQ(frame->active, 1);
    EXPECT_EQ(frame->keys_down, (input::KeyList{W, Space}));
    EXPECT_EQ(frame->pressed, (input::KeyList{Space}));
    EXPECT_EQ(frame->pressed_repeat, (input::KeyList{Space}));
    EXPECT_EQ(frame->mouse, (std::pair{160.5f, 100.0f}));
    EXPECT_TRUE(frame->left);
    EXPECT_FALSE(frame->right);
    EXPECT_FALSE(frame->motion.has_value());
    EXPECT_FALSE(frame->wheel.has_value());
    EXPECT_EQ(frame->line(), line);
}

// A recording made under a locale with a decimal comma reads the same everywhere.
TEST(FrameLine, IgnoresTheLocale) {
    // If the comma locale were not in force, the test would pass without proving anything, so the
    // assertion below stops it first.
    orv_test::DecimalCommaLocale german;
    ASSERT_TRUE(german.active()) << "the de_DE.UTF-8 locale that the build makes was not found";
    const std::string line = "0.020000|320,200|1|-|-|-|160.5,100|-";
    auto frame = Frame::parse(line);
    ASSERT_TRUE(frame.ok()) << frame.error().text;
    EXPECT_EQ(frame->dt, 0.02);
    EXPECT_EQ(frame->mouse, (std::pair{160.5f, 100.0f}));
    EXPECT_EQ(frame->line(), line);
}

TEST(FrameLine, Writing) {
    Frame empty;
    empty.dt = 1.0 / 60;
    empty.width = 1280;
    empty.height = 800;
    // 1/60 is 0.01666..., which rounds to 0.016667 at six decimals. Empty lists, no pointer and no
    // buttons each print as a dash, while an absent motion drops its field altogether and leaves
    // eight.
    EXPECT_EQ(empty.line(), "0.016667|1280,800|0|-|-|-|-|-");

    Frame f = empty;
    f.right = true;
    f.left = true;
    f.mouse = std::pair{-3.25f, 1e10f};
    f.motion = std::pair{-5, 7};
    f.wheel = std::pair{0.0f, 1.0f};  // never written
    f.pressed_repeat = {input::WindowKey{200}};
    // A key value without a name prints as Unknown, which parse refuses as a key name. The pointer
    // prints without an exponent even at 1e10, and the buttons come out as LR although right was
    // set first.
    EXPECT_EQ(f.line(), "0.016667|1280,800|0|-|-|Unknown|-3.25,10000000000|LR|-5,7");
}

TEST(FrameLine, NineFieldsSetTheMotionOverride) {
    auto f = Frame::parse("0.1|1,1|0|-|-|-|-|-|3,-4");
    ASSERT_TRUE(f.ok()) << f.error().text;
    EXPECT_EQ(f->motion, (std::pair{3, -4}));
    // Text that was not in printed form is normalised: 0.1 comes back as 0.100000.
    EXPECT_EQ(f->line(), "0.100000|1,1|0|-|-|-|-|-|3,-4");
}

// One input line and the exact error text it has to give.
struct ParseCase {
    const char* line;
    const char* error;  // nullptr: accepted
};

TEST(FrameLine, ParseErrorsInCheckOrder) {
    // The order of the checks decides which error is reported when a line has several. The field
    // count comes first, and an empty line counts as one empty field. A pair is split at its first
    // comma, so 320,200,1 leaves 200,1 as the second number. Empty names inside a key list are
    // refused, and names are case-sensitive. The last case shows that signs, exponents, infinities
    // and NaN are accepted as numbers.
    const ParseCase cases[] = {
        {"0.02|320,200|1|-|-|-|-", "expected 8 or 9 fields, found 7"},
        {"0.02|320,200|1|-|-|-|-|-|1,1|x", "expected 8 or 9 fields, found 10"},
        {"", "expected 8 or 9 fields, found 1"},
        {"abc|320,200|1|-|-|-|-|-", "bad frame time"},
        {"|320,200|1|-|-|-|-|-", "bad frame time"},
        {"0.02|320|1|-|-|-|-|-", "expected x,y"},
        {"abc|320|1|-|-|-|-|-", "expected x,y"},  // the size is checked before the frame time
        {"0.02|32 0,200|1|-|-|-|-|-", "bad number 32 0"},
        {"0.02|320,200,1|1|-|-|-|-|-", "bad number 200,1"},
        {"0.02|,200|1|-|-|-|-|-", "bad number "},
        {"0.02|320,200|1|W,,A|-|-|-|-", "unknown key "},
        {"0.02|320,200|1||-|-|-|-", "unknown key "},
        {"0.02|320,200|1|space|-|-|-|-", "unknown key space"},
        {"0.02|320,200|1|Unknown|-|-|-|-", "unknown key Unknown"},
        {"0.02|320,200|1|-|-|-|160|-", "expected x,y"},
        {"0.02|320,200|1|-|-|-|1,y|-", "bad number y"},
        {"0.02|320,200|1|-|-|W,x|bad|-", "unknown key x"},  // keys before the pointer
        {"0.02|320,200|1|-|-|-|-|-|1", "expected x,y"},
        {"+2e-2|+3.2e2,Inf|yes|-|-|-|NaN,-inf|RL|nan,1e20", nullptr},
    };
    for (const auto& c : cases) {
        auto f = Frame::parse(c.line);
        if (c.error) {
            // Asserted rather than expected, because the next line reads the error, which a
            // successful result does not have.
            ASSERT_FALSE(f.ok()) << c.line;
            EXPECT_EQ(f.error().text, c.error) << c.line;
        } else {
            EXPECT_TRUE(f.ok()) << c.line << ": " << f.error().text;
        }
    }
}

TEST(FrameLine, NumberConversions) {
    // Sizes and motion are read as floating-point numbers and then converted, so each odd value
    // has a defined result. NaN becomes 0, -1e20 stops at the lowest 32-bit value, and -1e300, too
    // large for a float, becomes minus infinity. In the button field an R counts wherever it
    // stands, so xRx sets right.
    auto f = Frame::parse("+2e-2|-1,1e30|2|-|-|-|nan,-1e300|xRx|nan,-1e20");
    ASSERT_TRUE(f.ok()) << f.error().text;
    EXPECT_EQ(f->dt, 0.02);
    EXPECT_EQ(f->width, 0u);                                           // negative becomes 0
    EXPECT_EQ(f->height, std::numeric_limits<std::uint64_t>::max());   // too large saturates
    EXPECT_EQ(f->active, 0);                                           // only exactly "1" is active
    EXPECT_TRUE(std::isnan(f->mouse->first));
    EXPECT_EQ(f->mouse->second, -std::numeric_limits<float>::infinity());
    EXPECT_FALSE(f->left);
    EXPECT_TRUE(f->right);
    EXPECT_EQ(f->motion, (std::pair{0, std::numeric_limits<std::int32_t>::min()}));
    EXPECT_EQ(Frame::parse("0|nan,5|1|-|-|-|-|-")->width, 0u);
}

TEST(FrameRemap, TargetsReplaceTheirSource) {
    Frame f;
    f.keys_down = {B, W};
    f.pressed = {W, B};
    f.pressed_repeat = {B, A};
    // Each pair is target first, source second, so B here yields both A and C. The targets take
    // the place of B in the list, in table order: W, B becomes W, A, C.
    const RemapTable table = {{A, B}, {C, B}};
    Frame g = f;
    g.remap(table);
    EXPECT_EQ(g.keys_down, (input::KeyList{A, C, W}));
    EXPECT_EQ(g.pressed, (input::KeyList{W, A, C}));
    EXPECT_EQ(g.pressed_repeat, (input::KeyList{A, C}));  // A from B, then A itself only once

    g = f;
    g.remap({});
    EXPECT_EQ(g, f);

    // A source stays when some pair targets it.
    g = f;
    // Both keys are held before and after the swap: B yields W and W yields B, and neither appears
    // twice.
    g.remap({{B, W}, {W, B}});
    EXPECT_EQ(g.keys_down, (input::KeyList{W, B}));
}

TEST(FrameKeys, RepeatSelectorPicksTheList) {
    Frame f;
    f.keys_down = {W};
    f.pressed = {Space};
    // Up is in the repeat list but not in the plain one, so the two selectors must give different
    // answers for it.
    f.pressed_repeat = {Space, Up};
    EXPECT_TRUE(f.is_key_down(W));
    EXPECT_FALSE(f.is_key_down(Space));
    EXPECT_TRUE(f.is_key_pressed(Up, KeyRepeat::Yes));
    EXPECT_FALSE(f.is_key_pressed(Up, KeyRepeat::No));
    EXPECT_TRUE(f.is_key_pressed(Space, KeyRepeat::No));
    // The window library's selector numbering: 0 with key repeat, 1 without.
    EXPECT_EQ(f.get_keys_pressed(KeyRepeat{0}), (input::KeyList{Space, Up}));
    EXPECT_EQ(f.get_keys_pressed(KeyRepeat{1}), (input::KeyList{Space}));
    EXPECT_EQ(f.get_keys(), (input::KeyList{W}));
}

}  // namespace
}  // namespace orvane::session
