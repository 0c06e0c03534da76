/*
 * Tests the docking state of a starport: which ship tag holds which bay, who has the clearance and
 * for how long, how the door moves, and how a list of ports is written to and read from JSON. A
 * request first needs the clearance to be available, then takes a bay, and on success starts the
 * door opening and the timeout running; release or expiry undoes both and starts the door closing.
 * Mode, current, timeout and pads are shared by these calls, so most tests compare the entire port
 * before and after. The JSON tests pin the exact text and the position given in an error.
 */
#include "orv_core/traffic/starport.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orv_core::traffic {
namespace {

using Pads8 = std::array<std::uint8_t, 8>;

// Builds a port in a chosen state for use as input or as expected value. Door, response and heat
// keep what the constructor gave them, so a comparison with such a port also expects those to be
// untouched where equality covers them.
Starport port(std::int16_t bays, Pads8 pads = {}, std::uint8_t mode = kIdle, std::uint8_t current = 0,
              std::uint16_t timeout = 0) {
    Starport p(bays);
    p.pads = pads;
    p.mode = mode;
    p.current = current;
    p.timeout = timeout;
    return p;
}

TEST(Starport, NewPortIsIdle) {
    const Starport p(3);
    EXPECT_EQ(p.mode, 0);
    EXPECT_EQ(p.current, 0);
    EXPECT_EQ(p.timeout, 0);
    EXPECT_EQ(p.bays, 3);
    EXPECT_EQ(p.pads, Pads8{});
    // 0xFFFF is the shut end of the door's travel and 0 the open end, so a new port starts shut.
    EXPECT_EQ(p.door, 0xFFFF);
    EXPECT_EQ(p.response, std::nullopt);
    EXPECT_EQ(p.heat, 0);
}

// The bays value is the highest bay number, not a count: 3 gives the four bays 3 to 0, and 0 gives
// one. It is cut to 7 by the eight pads, so 20 behaves like 7, and a negative value leaves no bay
// at all.
TEST(Starport, BaysAreSearchedFromTheTop) {
    struct Case {
        std::int16_t bays;
        std::vector<std::uint16_t> order;  // the bays given to tags 1, 2, ... until none is left
    };
    const Case kCases[] = {
        {3, {3, 2, 1, 0}},
        {0, {0}},
        {20, {7, 6, 5, 4, 3, 2, 1, 0}},
        {-1, {}},
        {-32768, {}},
    };
    for (const auto& c : kCases) {
        Starport p(c.bays);
        std::vector<std::uint16_t> order;
        // Tags start at 1 because a pad of 0 means a free bay. The loop has no limit of its own
        // and relies on allocate answering kAllocateNone once the bays run out, at tag 9 at the
        // latest.
        for (std::uint8_t tag = 1;; ++tag) {
            BayAnswer a = p.allocate(tag);
            if (a.code == kAllocateNone) {
                EXPECT_EQ(a.bay, kNoBay);
                break;
            }
            EXPECT_EQ(a.code, kGiven);
            // Looking the tag up must agree with the answer just given, and asking again must not
            // use up a second bay; otherwise the recorded order would have gaps.
            EXPECT_EQ(p.bay_of(tag), a.bay);
            EXPECT_EQ(p.allocate(tag), (BayAnswer{a.bay, kHeld}));  // asked again: the same bay
            order.push_back(a.bay);
        }
        EXPECT_EQ(order, c.order) << c.bays;
        EXPECT_EQ(p.mode, kIdle) << "allocation leaves the clearance alone";
    }
    // All pads are 0 here, so a search for tag 0 would match if it looked at even one pad. Finding
    // nothing shows that a negative bays value stops the lookup.
    EXPECT_EQ(Starport(-1).bay_of(0), std::nullopt);
}

// The answer and the port left behind are checked together, since a refusal must not leave a
// half-made booking.
TEST(Starport, DockingRequests) {
    struct Case {
        const char* name;
        Starport before;
        std::uint8_t tag;
        // When false, the range is ignored: 50000 is accepted in the third row. When true, a range
        // of 10000 or more is refused.
        bool check;
        std::uint32_t range;
        BayAnswer answer;
        Starport after;
    };
    // A granted request sets kOpening and a timeout of 28800, also when the holder asks again with
    // only 10 left. The bay search runs downward and stops at the first pad that is free or
    // already has the tag, so with pads {0, 5, 9, 0} tag 5 is given bay 3 and keeps bay 1 as well.
    // A refusal for want of a bay can still change the port: in the last row kClosing becomes
    // idle.
    const Case kCases[] = {
        {"too far at exactly 10,000", port(3), 5, true, 10000, {kNoBay, kTooFar}, port(3)},
        {"9,999 is considered", port(3), 5, true, 9999, {3, kGiven}, port(3, {0, 0, 0, 5}, kOpening, 5, 28800)},
        {"no range check", port(3), 5, false, 50000, {3, kGiven}, port(3, {0, 0, 0, 5}, kOpening, 5, 28800)},
        {"another ship holds the clearance", port(3, {}, kOpen, 7, 100), 5, false, 0, {kNoBay, kBusy},
         port(3, {}, kOpen, 7, 100)},
        {"mode 1 is no clearance", port(3, {}, kClosing, 7, 0), 5, false, 0, {3, kGiven},
         port(3, {0, 0, 0, 5}, kOpening, 5, 28800)},
        {"the holder asks again", port(3, {0, 0, 0, 5}, kOpen, 5, 10), 5, false, 0, {3, kHeld},
         port(3, {0, 0, 0, 5}, kOpening, 5, 28800)},
        {"a free bay above the held one is given", port(3, {0, 5, 9, 0}, kIdle, 0, 0), 5, false, 0, {3, kGiven},
         port(3, {0, 5, 9, 5}, kOpening, 5, 28800)},
        {"every bay held by others", port(1, {8, 9, 0, 0}), 5, false, 0, {kNoBay, kNoFreeBay}, port(1, {8, 9, 0, 0})},
        {"a port without bays", port(-1, {}, kClosing, 0, 0), 5, false, 0, {kNoBay, kNoFreeBay}, port(-1)},
    };
    for (const auto& c : kCases) {
        Starport p = c.before;
        EXPECT_EQ(p.request_docking(c.tag, c.check, c.range), c.answer) << c.name;
        EXPECT_EQ(p, c.after) << c.name;
    }
}

TEST(Starport, ReleaseAndFreeing) {
    // Release ends the clearance whoever held it, and frees the ship's bay if it has one.
    Starport a = port(3, {0, 4, 0, 0}, kOpen, 7, 500);
    // Tag 4 releases while 7 holds the clearance: bay 1 is emptied and the clearance of 7 ends
    // too.
    a.release(4);
    EXPECT_EQ(a, port(3, {}, kClosing, 0, 0));
    Starport b = port(3, {}, kOpen, 7, 500);
    b.release(4);
    EXPECT_EQ(b, port(3, {}, kClosing, 0, 0));

    struct Case {
        const char* name;
        Starport before;
        std::optional<std::uint8_t> freed;
        Pads8 after;
    };
    // The search goes down from the highest bay and returns the tag it removed. In the first row
    // bays is 3, so pad 5 with tag 9 lies outside; pad 3 is empty and pad 2 gives 6. One call
    // frees one bay, so tag 4 stays in pad 0.
    const Case kCases[] = {
        {"highest occupied bay in range", port(3, {4, 0, 6, 0, 0, 9}), 6, {4, 0, 0, 0, 0, 9}},
        {"all free", port(3), std::nullopt, {}},
        // The bays word is taken as unsigned here: a port without bays still has all
        // eight searched.
        {"negative bays word", port(-1, {0, 0, 0, 0, 0, 0, 0, 9}), 9, {}},
    };
    for (const auto& c : kCases) {
        Starport p = c.before;
        EXPECT_EQ(p.free_bay_holder(), c.freed) << c.name;
        EXPECT_EQ(p.pads, c.after) << c.name;
    }
}

TEST(Starport, ClearanceRunsOut) {
    struct Case {
        const char* name;
        Starport before;
        std::uint32_t seconds;
        Expiry result;
        Starport after;
    };
    // Expiry needs the elapsed seconds to reach the timeout: 99 of 100 leaves 1, while 100 ends
    // it. The 0xFFFFFFFF row needs an unsigned comparison, since read as -1 it would not expire.
    // Only the holder's own bay is freed, so tag 6 keeps its bay when 5 runs out. With bays at -1
    // no bay is found and the pad keeps its 5.
    const Case kCases[] = {
        {"no clearance", port(3, {0, 5}, kClosing, 0, 0), 100000, {}, port(3, {0, 5}, kClosing, 0, 0)},
        {"counts down", port(3, {0, 5}, kOpen, 5, 100), 99, {}, port(3, {0, 5}, kOpen, 5, 1)},
        {"expires at exactly the timeout", port(3, {0, 5}, kOpen, 5, 100), 100, {true, 5}, port(3, {}, kClosing, 0, 0)},
        {"expires past it", port(3, {0, 5}, kOpen, 5, 100), 0xFFFFFFFF, {true, 5}, port(3, {}, kClosing, 0, 0)},
        {"holder without a bay", port(3, {0, 6}, kOpen, 5, 1), 1, {true, 5}, port(3, {0, 6}, kClosing, 0, 0)},
        {"port without bays", port(-1, {0, 5}, kOpen, 5, 1), 1, {true, 5}, port(-1, {0, 5}, kClosing, 0, 0)},
    };
    for (const auto& c : kCases) {
        Starport p = c.before;
        EXPECT_EQ(p.elapse(c.seconds), c.result) << c.name;
        EXPECT_EQ(p, c.after) << c.name;
    }
}

TEST(Starport, DoorMovesHalfTheUnits) {
    struct Case {
        const char* name;
        std::uint8_t mode;
        std::uint16_t door;
        std::uint32_t units;
        std::uint8_t want_mode;
        std::uint16_t want_door;
    };
    // The units are halved first and the odd one is dropped: 11 moves the door by 5. The mode
    // changes only when the door would pass its end, not on reaching it: from 100, 200 units give
    // 0 and still kOpening, 202 give kOpen. Passing the shut end clears bit 0 alone, so 0x7F
    // becomes 0x7E. In the last row half the units is 0x7FFFFFFF; cut to 16 bits it would be
    // 0xFFFF, land exactly on 0 and leave the mode at kOpening.
    const Case kCases[] = {
        {"idle: nothing", kIdle, 100, 1000, kIdle, 100},
        {"closing, an odd unit lost", kClosing, 100, 11, kClosing, 105},
        {"closing up to shut", kClosing, 0xFFF0, 30, kClosing, 0xFFFF},
        {"closing past shut: idle", kClosing, 0xFFF0, 40, kIdle, 0xFFFF},
        {"closing mode 3 keeps bits 1..6", 3, 0xFFFF, 2, 2, 0xFFFF},
        {"closing mode 0x7F", 0x7F, 0xFFFF, 2, 0x7E, 0xFFFF},
        {"opening", kOpening, 100, 50, kOpening, 75},
        {"opening to exactly 0", kOpening, 100, 200, kOpening, 0},
        {"opening past 0: fully open", kOpening, 100, 202, kOpen, 0},
        {"mode 0x80 opens", 0x80, 100, 1000, kOpen, 0},
        {"fully open stays", kOpen, 0, 2, kOpen, 0},
        {"a whole opening", kOpening, 0xFFFF, 131070, kOpening, 0},
        {"the largest step", kOpening, 0xFFFF, 0xFFFFFFFF, kOpen, 0},
    };
    for (const auto& c : kCases) {
        Starport p = port(3, {}, c.mode);
        p.door = c.door;
        p.move_door(c.units);
        EXPECT_EQ(p.mode, c.want_mode) << c.name;
        EXPECT_EQ(p.door, c.want_door) << c.name;
    }
}

// The document is dereferenced without a check, so this helper is meant for lists that can be
// written. Its text ends in a newline, which the compact comparison includes.
std::string written(const PortList& list, json::Writer::Style style) {
    json::Writer w(style);
    write_ports(w, list);
    return *w.document();
}

Result<PortList> read(std::string_view text) {
    return json::read_document<PortList>(text, [](json::Reader& r) { return read_ports(r); });
}

// The compact form pins field order, the null for an absent response and the unsigned pad 200.
// Port numbers 2 and 17 are stored with their ports, so gaps between them survive.
TEST(StarportJson, SavedListRoundTrip) {
    Starport a = port(3, {0, 1, 0, 200}, kOpen, 1, 28000);
    a.door = 0;
    a.response = -5;
    a.heat = 9;
    const PortList list = {{2, a}, {17, Starport(-1)}};
    EXPECT_EQ(written(list, json::Writer::Style::Compact),
              R"([[2,{"mode":254,"current":1,"timeout":28000,"bays":3,"pads":[0,1,0,200,0,0,0,0],"door":0,)"
              R"("response":-5,"heat":9}],[17,{"mode":0,"current":0,"timeout":0,"bays":-1,"pads":[0,0,0,0,0,0,0,0],)"
              R"("door":65535,"response":null,"heat":0}]])"
              "\n");
    // Reading back the pretty form rather than the compact one also shows that the added
    // whitespace does not matter.
    auto back = read(written(list, json::Writer::Style::Pretty));
    ASSERT_TRUE(back.ok()) << back.error().text;
    EXPECT_EQ(*back, list);
}

TEST(StarportJson, ReadingForms) {
    // The array form, the missing response and any key order; a key no starport has is
    // refused with its place.
    const auto unknown = read(R"([[2,{"heat":0,"door":1,"pads":[0,0,0,0,0,0,0,0],"bays":7,"timeout":0,"current":0,)"
                              R"("mode":1,"x":[{}]}]])");
    ASSERT_FALSE(unknown.ok());
    // The place `[0][1]` is the second half of the first pair. Column 93 is the closing quote of
    // the key, so the refusal comes before its value is looked at.
    EXPECT_EQ(unknown.error().text, "unknown field `x` in `[0][1]`, expected one of `mode`, `current`, `timeout`, "
                                    "`bays`, `pads`, `door`, `response`, `heat` at line 1 column 93");
    // The array form gives the values in the order of the field list in the error above: mode 255
    // comes first, and response 3 is the seventh. In the object form only response is left out,
    // and it reads as no value.
    auto forms = read(R"([[1,[255,4,100,2,[0,0,4,0,0,0,0,0],7,3,1]],)"
                      R"( [2,{"heat":0,"door":1,"pads":[0,0,0,0,0,0,0,0],"bays":7,"timeout":0,"current":0,"mode":1}]])");
    ASSERT_TRUE(forms.ok()) << forms.error().text;
    ASSERT_EQ(forms->size(), 2u);
    EXPECT_EQ((*forms)[0].second.response, std::optional<std::int16_t>(3));
    EXPECT_EQ((*forms)[0].second.mode, 255);
    EXPECT_EQ((*forms)[1].first, 2u);
    EXPECT_EQ((*forms)[1].second.response, std::nullopt);
    EXPECT_EQ((*forms)[1].second.bays, 7);

    // Holds the required fields except mode, so that a row can supply mode once, twice or with
    // something after the object. Its length of 75 characters enters into the expected columns.
    const std::string body = R"("current":0,"timeout":0,"bays":3,"pads":[0,0,0,0,0,0,0,0],"door":0,"heat":0)";
    struct Case {
        const char* name;
        std::string text;
        const char* want;
    };
    // Columns count from 1 and show when an error is noticed. A missing key is known only at the
    // closing brace, column 17, while a repeated one is refused at the end of its second name,
    // column 20, before its value. In "pair of three" the object starts at column 5 and ends at
    // 90, so the unexpected 2 stands at 92.
    const Case kCases[] = {
        {"missing key", R"([[1,{"current":0}]])", "missing field `mode` at line 1 column 17"},
        {"repeated key", "[[1,{\"mode\":0,\"mode\":1," + body + "}]]", "duplicate field `mode` at line 1 column 20"},
        {"bays out of range", R"([[1,{"mode":0,"bays":40000}]])",
         "invalid value: integer `40000`, expected i16 at line 1 column 26"},
        {"seven pads", R"([[1,[0,0,0,0,[0,0,0,0,0,0,0],0,null,0]]])",
         "invalid length 7, expected an array of length 8 at line 1 column 28"},
        {"pair of one", R"([[1]])", "invalid length 1, expected a tuple of size 2 at line 1 column 4"},
        {"pair of three", "[[1,{\"mode\":0," + body + "},2]]", "trailing characters at line 1 column 92"},
        {"negative port number", "[[-1,{\"mode\":0," + body + "}]]",
         "invalid value: integer `-1`, expected usize at line 1 column 4"},
    };
    for (const auto& c : kCases) {
        auto r = read(c.text);
        ASSERT_FALSE(r.ok()) << c.name;
        EXPECT_EQ(r.error().text, c.want) << c.name;
    }
}

}  // namespace
}  // namespace orv_core::traffic
