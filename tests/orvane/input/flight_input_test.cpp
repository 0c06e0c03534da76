/*
 * Tests how held keys and pointer motion become ship controls in two key schemes, classic and
 * modern. original_keys turns them into a packed state of scan code bits, thrust flags, control
 * bits and mouse words, while flight_controls turns them into speed, yaw, pitch and a brake flag.
 * Both are driven by tables of named cases, and the name is printed when a case fails. The two
 * functions do not treat the views alike, so a rule read from one table must not be carried over
 * to the other.
 */
#include "orvane/input/flight_input.hpp"

#include <gtest/gtest.h>

namespace orvane::input {
namespace {

using enum WindowKey;

constexpr bool kClassic = true;
constexpr bool kModern = false;
constexpr SteerMode kForward = SteerMode::Forward;
constexpr SteerMode kTurret = SteerMode::Turret;
constexpr SteerMode kExternal = SteerMode::External;
// The first flag reverses left-right and the second up-down.
constexpr ReverseOptions kPlain{false, false};
constexpr ReverseOptions kReverseLR{true, false};
constexpr ReverseOptions kReverseUD{false, true};
constexpr ReverseOptions kReverseBoth{true, true};

std::array<std::uint64_t, 4> bitmap(std::initializer_list<int> codes) {
    std::array<std::uint64_t, 4> words{};
    // A code must lie in 0..255: code / 64 picks the word and code % 64 the bit, so 0x9D = 157 is
    // bit 29 of word 2. The one has to be 64 bits wide, since shifting a plain int by 32 or more
    // is undefined.
    for (int code : codes) words[code / 64] |= std::uint64_t{1} << (code % 64);
    return words;
}

// One row of the table: the arguments of original_keys in call order, then the state it has to
// return. Rows are filled by position, so a new field in the middle shifts the meaning of all
// values after it.
struct KeyStateCase {
    const char* name;
    bool classic;
    SteerMode steer;
    KeyList held;
    std::int32_t pointer_x;
    std::int16_t pointer_y;
    bool steering;
    ReverseOptions reverse;
    // expected
    std::initializer_list<int> scan_codes;
    bool thrust_up, thrust_down;
    // Reversing an axis swaps the two bits of its pair. Classic Z gives kFirstPitch normally and
    // kSecondPitch with up-down reversed; its scan code bit stays the same.
    std::uint8_t control;
    // The low half is the low 16 bits of x and the high half is y. For x = 0x12345 and y = -2 this
    // gives 0x2345 and 0xFFFE, together 0xFFFE2345; a negative x must not spill its sign into the
    // upper half.
    std::uint32_t mouse_position;
    // The low byte is 1 while left-right is not reversed, and the high byte is 1 while up-down is
    // reversed. Unreversed is thus 0x0001, both reversed 0x0100, and left-right alone 0x0000.
    std::uint16_t mouse_options;
    bool mouse_steering;
};

TEST(OriginalKeys, BothSchemesAndSteerModes) {
    // Scan codes are recorded for held keys in either scheme, even where the key steers nothing.
    // Thrust and control bits follow only the keys of the active scheme. The external view clears
    // the control bits in the modern scheme but not in the classic one, and it leaves thrust
    // alone.
    const KeyStateCase cases[] = {
        // classic: the mouse option low byte is 1 while left-right is not reversed
        {"classic, nothing held", kClassic, kForward, {}, 0, 0, false, kPlain, {}, false, false, 0, 0, 0x0001, false},
        {"classic thrust", kClassic, kForward, {Enter, RightShift}, 0, 0, false, kPlain, {0x1C, 0x36}, true, true, 0, 0, 0x0001, false},
        {"classic W is only a scan code", kClassic, kForward, {W, S}, 0, 0, false, kPlain, {0x11, 0x1F}, false, false, 0, 0, 0x0001, false},
        {"classic Z", kClassic, kForward, {Z}, 0, 0, false, kPlain, {0x2C}, false, false, kFirstPitch, 0, 0x0001, false},
        {"classic A", kClassic, kForward, {A}, 0, 0, false, kPlain, {0x1E}, false, false, kSecondPitch, 0, 0x0001, false},
        {"classic Comma", kClassic, kForward, {Comma}, 0, 0, false, kPlain, {0x33}, false, false, kFirstYaw, 0, 0x0001, false},
        {"classic Period", kClassic, kForward, {Period}, 0, 0, false, kPlain, {0x34}, false, false, kSecondYaw, 0, 0x0001, false},
        {"classic roll keys", kClassic, kForward, {LeftBracket, RightBracket}, 0, 0, false, kPlain, {0x1A, 0x1B}, false, false,
         kFirstRoll | kSecondRoll, 0, 0x0001, false},
        {"classic modern steering keys", kClassic, kForward, {Up, Left, Q}, 0, 0, false, kPlain, {0xC8, 0xCB, 0x10}, false, false,
         0, 0, 0x0001, false},
        {"classic reverse up-down swaps the pitch pair", kClassic, kForward, {Z}, 0, 0, false, kReverseUD, {0x2C}, false, false,
         kSecondPitch, 0, 0x0101, false},
        {"classic reverse left-right swaps the yaw pair", kClassic, kForward, {Comma}, 0, 0, false, kReverseLR, {0x33}, false, false,
         kSecondYaw, 0, 0x0000, false},
        {"classic both reversed", kClassic, kForward, {A, Period}, 0, 0, false, kReverseBoth, {0x1E, 0x34}, false, false,
         kFirstPitch | kFirstYaw, 0, 0x0100, false},
        {"classic pointer words", kClassic, kForward, {}, 0x12345, -2, true, kPlain, {}, false, false, 0, 0xFFFE2345, 0x0001, true},
        {"classic negative x keeps its low half", kClassic, kForward, {}, -1, 3, false, kPlain, {}, false, false, 0, 0x0003FFFF,
         0x0001, false},
        {"classic external view still steers", kClassic, kExternal, {Z, Enter}, 0, 0, false, kPlain, {0x2C, 0x1C}, true, false,
         kFirstPitch, 0, 0x0001, false},
        {"classic turret view steers too", kClassic, kTurret, {Period}, 0, 0, false, kPlain, {0x34}, false, false, kSecondYaw, 0,
         0x0001, false},
        // modern: no pointer words and no mouse options whatever is passed
        {"modern thrust", kModern, kForward, {W, S}, 0, 0, false, kPlain, {0x11, 0x1F}, true, true, 0, 0, 0, false},
        {"modern Enter is only a scan code", kModern, kForward, {Enter}, 0, 0, false, kPlain, {0x1C}, false, false, 0, 0, 0, false},
        {"modern Up sets the bit of classic Z", kModern, kForward, {Up}, 0, 0, false, kPlain, {0xC8}, false, false, kFirstPitch, 0,
         0, false},
        {"modern Down", kModern, kForward, {Down}, 0, 0, false, kPlain, {0xD0}, false, false, kSecondPitch, 0, 0, false},
        {"modern Left", kModern, kForward, {Left}, 0, 0, false, kPlain, {0xCB}, false, false, kFirstYaw, 0, 0, false},
        {"modern Right", kModern, kForward, {Right}, 0, 0, false, kPlain, {0xCD}, false, false, kSecondYaw, 0, 0, false},
        {"modern roll keys", kModern, kForward, {Q, E}, 0, 0, false, kPlain, {0x10, 0x12}, false, false, kFirstRoll | kSecondRoll,
         0, 0, false},
        {"modern reverse up-down", kModern, kForward, {Up}, 0, 0, false, kReverseUD, {0xC8}, false, false, kSecondPitch, 0, 0, false},
        {"modern reverse left-right", kModern, kForward, {Left}, 0, 0, false, kReverseLR, {0xCB}, false, false, kSecondYaw, 0, 0,
         false},
        {"modern pointer ignored", kModern, kForward, {}, 0x12345, -2, true, kReverseBoth, {}, false, false, 0, 0, 0, false},
        {"modern external view clears the control bits only", kModern, kExternal, {W, Up, Left, Q, E}, 0, 0, false, kPlain,
         {0x11, 0xC8, 0xCB, 0x10, 0x12}, true, false, 0, 0, 0, false},
        {"modern turret view keeps them", kModern, kTurret, {Up}, 0, 0, false, kPlain, {0xC8}, false, false, kFirstPitch, 0, 0,
         false},
        {"keys without a scan code set no bit", kModern, kForward, {Pause, F13, RightCtrl}, 0, 0, false, kPlain, {0x9D}, false,
         false, 0, 0, 0, false},
    };
    for (const KeyStateCase& c : cases) {
        const OriginalKeyState s =
            original_keys(c.classic, c.steer, c.held, c.pointer_x, c.pointer_y, c.steering, c.reverse);
        // The whole bitmap is compared, so a bit set for a key that should have none fails as well
        // as a missing one.
        EXPECT_EQ(s.scan_codes, bitmap(c.scan_codes)) << c.name;
        EXPECT_EQ(s.thrust_up, c.thrust_up) << c.name;
        EXPECT_EQ(s.thrust_down, c.thrust_down) << c.name;
        EXPECT_EQ(s.control, c.control) << c.name;
        EXPECT_EQ(s.mouse_position, c.mouse_position) << c.name;
        EXPECT_EQ(s.mouse_options, c.mouse_options) << c.name;
        EXPECT_EQ(s.mouse_steering, c.mouse_steering) << c.name;
    }
}

TEST(OriginalKeys, ScanCodeBitsAcrossTheFourWords) {
    // The codes are 0x01, 0x9D and 0xDC, which fall in words 0, 2 and 3. Word 1, for codes 64 to
    // 127, has to stay empty.
    const OriginalKeyState s = original_keys(kModern, kForward, KeyList{Escape, RightCtrl, RightSuper}, 0, 0, false, kPlain);
    EXPECT_EQ(s.scan_codes[0], std::uint64_t{1} << 1);
    EXPECT_EQ(s.scan_codes[1], 0u);
    EXPECT_EQ(s.scan_codes[2], std::uint64_t{1} << (0x9D - 128));
    EXPECT_EQ(s.scan_codes[3], std::uint64_t{1} << (0xDC - 192));
    EXPECT_TRUE(s.has_scan_code(0x9D));
    // 0x1D is 0x9D without its top bit, so a lookup that dropped that bit would find the key here.
    EXPECT_FALSE(s.has_scan_code(0x1D));
}

// One row of the table for flight_controls. The expected values are in the order speed, yaw,
// pitch, brake.
struct DemandCase {
    const char* name;
    bool classic;
    SteerMode steer;
    KeyList held;
    PointerMotion pointer;
    ReverseOptions reverse;
    FlightDemand want;
};

constexpr PointerMotion kNoPointer{};
// The flag set here is what lets the pointer steer: in the classic scheme a motion of (300, 300)
// without it gives no yaw and no pitch.
PointerMotion steer_by(std::int32_t x, std::int32_t y) { return {x, y, true}; }

TEST(FlightControls, BothSchemesAndSteerModes) {
    // The pointer counts as its distance over 200, limited to -1..1 before the keys are added and
    // again afterwards. With 300 to the right, 1.5 becomes 1 and Comma brings it to 0; without the
    // first limit the result would be 0.5. The turret view drops yaw and pitch in both schemes but
    // keeps thrust and brake, and the external view steers in both.
    const DemandCase cases[] = {
        {"classic Enter", kClassic, kForward, {Enter}, kNoPointer, kPlain, {1, 0, 0, false}},
        {"classic RightShift", kClassic, kForward, {RightShift}, kNoPointer, kPlain, {-1, 0, 0, false}},
        {"classic both thrust keys", kClassic, kForward, {Enter, RightShift}, kNoPointer, kPlain, {0, 0, 0, false}},
        {"classic W does not thrust", kClassic, kForward, {W}, kNoPointer, kPlain, {0, 0, 0, false}},
        {"classic Period", kClassic, kForward, {Period}, kNoPointer, kPlain, {0, 1, 0, false}},
        {"classic Comma", kClassic, kForward, {Comma}, kNoPointer, kPlain, {0, -1, 0, false}},
        {"classic A", kClassic, kForward, {A}, kNoPointer, kPlain, {0, 0, 1, false}},
        {"classic Z", kClassic, kForward, {Z}, kNoPointer, kPlain, {0, 0, -1, false}},
        {"classic pointer alone", kClassic, kForward, {}, steer_by(100, -50), kPlain, {0, 0.5, -0.25, false}},
        {"classic pointer clamped first: right with Comma", kClassic, kForward, {Comma}, steer_by(300, 0), kPlain,
         {0, 0, 0, false}},
        {"classic pointer 300 right alone", kClassic, kForward, {}, steer_by(300, 0), kPlain, {0, 1, 0, false}},
        {"classic pointer and key clamped again", kClassic, kForward, {Period, A}, steer_by(100, 100), kPlain,
         {0, 1, 1, false}},
        {"classic pointer down with Z", kClassic, kForward, {Z}, steer_by(0, 100), kPlain, {0, 0, -0.5, false}},
        {"classic pointer without the steering flag", kClassic, kForward, {}, PointerMotion{300, 300, false}, kPlain,
         {0, 0, 0, false}},
        {"classic reverse left-right", kClassic, kForward, {}, steer_by(100, 0), kReverseLR, {0, -0.5, 0, false}},
        {"classic reverse up-down", kClassic, kForward, {A}, kNoPointer, kReverseUD, {0, 0, -1, false}},
        {"classic turret: no steering", kClassic, kTurret, {Enter, Period, A}, steer_by(300, 300), kPlain, {1, 0, 0, false}},
        {"classic external steers", kClassic, kExternal, {Period}, kNoPointer, kPlain, {0, 1, 0, false}},
        {"modern W", kModern, kForward, {W}, kNoPointer, kPlain, {1, 0, 0, false}},
        {"modern S", kModern, kForward, {S}, kNoPointer, kPlain, {-1, 0, 0, false}},
        {"modern Enter does not thrust", kModern, kForward, {Enter}, kNoPointer, kPlain, {0, 0, 0, false}},
        {"modern Right and Up", kModern, kForward, {Right, Up}, kNoPointer, kPlain, {0, 1, 1, false}},
        {"modern Left and Down", kModern, kForward, {Left, Down}, kNoPointer, kPlain, {0, -1, -1, false}},
        {"modern reverse up-down", kModern, kForward, {Up}, kNoPointer, kReverseUD, {0, 0, -1, false}},
        {"modern reverse left-right", kModern, kForward, {Right}, kNoPointer, kReverseLR, {0, -1, 0, false}},
        {"modern ignores the pointer", kModern, kForward, {}, steer_by(300, 300), kPlain, {0, 0, 0, false}},
        {"modern turret: no steering", kModern, kTurret, {W, Right, Up}, kNoPointer, kPlain, {1, 0, 0, false}},
        {"modern external steers here", kModern, kExternal, {Up}, kNoPointer, kPlain, {0, 0, 1, false}},
        {"brake in the classic scheme", kClassic, kTurret, {B}, kNoPointer, kPlain, {0, 0, 0, true}},
        {"brake in the modern scheme", kModern, kForward, {B, S}, kNoPointer, kPlain, {-1, 0, 0, true}},
    };
    for (const DemandCase& c : cases) {
        // Signs here cannot be read off the control bits of original_keys: modern Up and classic Z
        // share kFirstPitch there, yet Up gives a pitch of 1 here and Z gives -1. Opposite thrust
        // keys cancel to 0, whereas original_keys reports both flags.
        const FlightDemand d = flight_controls(c.classic, c.steer, c.held, c.pointer, c.reverse);
        // Exact comparison works because the expected values, such as 0.5 and -0.25, are exact in
        // binary. A reversed axis at rest may come out as -0, which still equals 0.
        EXPECT_EQ(d.speed, c.want.speed) << c.name;
        EXPECT_EQ(d.yaw, c.want.yaw) << c.name;
        EXPECT_EQ(d.pitch, c.want.pitch) << c.name;
        EXPECT_EQ(d.brake, c.want.brake) << c.name;
    }
}

}  // namespace
}  // namespace orvane::input
