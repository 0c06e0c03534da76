/*
 * Checks how '[' macros in mission text are expanded, using a scripted provider that hands out
 * seeds and words and logs calls made on it. The tests start with the two helpers, picking an
 * index from a seed and splitting an argument list, and then pass whole texts through expand. R
 * variables draw from the provider's seed queue in order, so the expected text depends on the
 * seeds a case lines up. Where the calls matter as much as the text, the log is compared too.
 */
#include "orv_core/script/brackets.hpp"

#include "support/missions/scripted_macros.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv_core::script::brackets {
namespace {

using orv_test::missions::ScriptedMacros;
using namespace std::string_literals;

constexpr std::uint32_t kSeed50M = 50'000'000;

// The result stays below n: with n = 65,536 the highest seed gives 65,535, while seeds 0 and 1
// both give 0. The same seed gives 1 of 3, 0 of 2 and 18 of 48.
TEST(Brackets, SeededChoice) {
    struct Case {
        std::uint32_t seed, n, want;
    };
    constexpr Case kCases[] = {
        {kSeed50M, 3, 1}, {kSeed50M, 2, 0}, {kSeed50M, 48, 18},
        {0, 65536, 0},    {1, 65536, 0},    {0xFFFFFFFF, 65536, 65535},
    };
    for (const auto& c : kCases) EXPECT_EQ(choice(c.seed, c.n), c.want) << c.seed << " of " << c.n;
}

TEST(Brackets, Alternatives) {
    struct Case {
        std::string_view text;
        std::vector<std::string_view> want;
    };
    // Only commas outside quotes and parentheses split, and the quotes stay in the piece. Empty
    // pieces are kept, so an empty text gives one empty alternative, not none.
    const Case kCases[] = {
        {"", {""}},
        {"solo", {"solo"}},
        {"a,b,,c", {"a", "b", "", "c"}},
        {R"("a,b",c(d,e))", {R"("a,b")", "c(d,e)"}},
        // A stray ')' never takes the depth below 0, so the next comma still splits.
        {"x),y", {"x)", "y"}},
    };
    for (const auto& c : kCases) EXPECT_EQ(alternatives(c.text), c.want) << c.text;
}

struct ExpandCase {
    std::string text;
    std::vector<std::uint32_t> random;  // the R seeds, in order
    std::string want;
};

void check(const std::vector<ExpandCase>& cases, ScriptedMacros base = {}) {
    for (const auto& c : cases) {
        // Each case works on its own copy of base, so seeds drawn by one case cannot shift the
        // draws of the next.
        ScriptedMacros macros = base;
        macros.random_seeds.assign(c.random.begin(), c.random.end());
        EXPECT_EQ(expand(c.text, macros), c.want) << c.text;
    }
}

TEST(Brackets, PlainTextPairsAndBytes) {
    // An unknown letter pair is dropped and its '[' stays, so "[Qxabc" becomes "[abc"; letter case
    // counts. The s suffix keeps the text after an embedded NUL, which expand must copy as well.
    check({
        {"", {}, ""},
        {"No macros here.", {}, "No macros here."},
        {"it\xD5s\0kept"s, {}, "it's\0kept"s},
        {"[", {}, "["},
        {"end [Q", {}, "end ["},
        {"[Qxabc", {}, "[abc"},
        {"[pn lower case", {}, "[ lower case"},
    });
}

TEST(Brackets, ValueMacros) {
    ScriptedMacros base;
    base.cash_tenths = 12345;
    base.random_word = 77;
    base.words = {0, 9};
    // G prints random_word (77) and L1 prints words[1] (9). Gr writes byte 2 and then the low byte
    // of its number: 300 - 256 = 44, or 0x2C.
    check({
              {"[Ca", {}, "$1234.5"},
              {"[Pn/[Re/[Rf/[Ri/[Sh", {}, "Tarvel Oronde/Steady/rank0/rank1/Quillon"},
              {"[Si", {}, "name18:4242"},
              {"[FmG3 [FfL1 [CoR [CrQ", {5}, "name1:77 name2:9 name12:5 name12:0"},
              {"[SrR", {kSeed50M}, "model33"},
              {"[Gr-1", {}, "\x02\xFF"},
              {"[Gr", {}, "\x02\x00"s},
              {"[Gr300", {}, "\x02\x2C"},
          },
          base);
    ScriptedMacros debt;
    debt.cash_tenths = -15;
    check({{"[Ca", {}, "$-1.5"}}, debt);
    // The lowest 64-bit value has no positive counterpart in 64 bits, so simply negating it to
    // print the digits would overflow.
    debt.cash_tenths = INT64_MIN;
    check({{"[Ca", {}, "$-922337203685477580.8"}}, debt);
}

TEST(Brackets, NumbersAndDates) {
    ScriptedMacros base;
    base.day = 100;
    // Word 0 makes L0 pick the lower bound, hence -3. Dates are relative to day 100: an offset of
    // 2 gives day102.
    base.words = {0};
    check({
              {"[NuR(5,5)", {0xDEADBEEF}, "5"},
              {"[NuL0(-3,7)", {}, "-3"},
              {"[NuR(0,3)!", {kSeed50M}, "1!"},
              {"[NuR(-,2)", {}, "0"},
              {"[DrR(2,2)", {}, "day102"},
              {"[DrR(-100,-100)", {}, "day0"},
          },
          base);
}

TEST(Brackets, ChoicesExpandOnlyWhatIsChosen) {
    check({
        {"[OoR(first,second,third)", {kSeed50M}, "second"},
        {"[OoL0(first,second,third)", {}, "first"},
        {R"([OoR("a,b",c(d,e)))", {0}, R"("a,b")"},
        {"[OoR(x[Pn,y)", {0}, "xTarvel Oronde"},
        {R"([SlR(x"one"y"two"))", {0}, "one"},
        {R"([SlR(x"one"y"two"))", {0xFFFFFFFF}, "two"},
        {"[SlR(xy)", {0}, ""},
        {R"([SlR("[Pn"))", {0}, "[Pn"},
        // An argument list runs to the end, or to a NUL that is copied afterwards.
        {"[OoR(a,b", {0}, "a"},
        {"[OoR(a,b\0z"s, {0}, "a\0z"s},
    });
    // An R variable inside an alternative that is not chosen draws nothing.
    ScriptedMacros macros;
    // Two seeds are queued but only the choice itself may draw. The 6 must be left over, or later
    // macros in a text would get other seeds.
    macros.random_seeds = {0, 6};
    EXPECT_EQ(expand("[OoR(plain,[FmR)", macros), "plain");
    EXPECT_EQ(macros.calls, std::vector<std::string>{"seed R 0"});
    EXPECT_EQ(macros.random_seeds.size(), 1u);
}

TEST(Brackets, SystemsQueriesAndResets) {
    struct Case {
        std::string text;
        std::string want;
        std::vector<std::string> want_calls;
    };
    // The seed is drawn before the system is selected. A numeric argument is logged as a number
    // with empty text, other text with '-' in the number's place.
    const Case kCases[] = {
        {"[SyR5", "sys8197", {"seed R 0", "select 11 5 ''"}},
        {"[SyR(text)", "sys8197", {"seed R 0", "select 11 - 'text'"}},
        {"[CiR(text)", "object11@8197", {"seed R 0", "select 11 - 'text'"}},
        {"[CiR-2", "place11@8197", {"seed R 0", "select 11 -2 ''"}},
        {"[PlR(text)", "place11@8197", {"seed R 0", "select 11 - 'text'"}},
        {"[ScR(4)", "(-5907,-5411)", {"seed R 0", "select 11 4 ''"}},
        {"[CsR", "Hethra", {"seed R 0"}},
        {"[MiR(news)tail", "<news>tail", {"seed R 0", "query 11 news"}},
        {"[MiR(n\xFFws", "<n\xEF\xBF\xBDws>", {"seed R 0", "query 11 n\xEF\xBF\xBDws"}},
        {"[Zz(1,-2,x)", "", {"reset 1", "reset -2", "reset 0"}},
    };
    for (const auto& c : kCases) {
        ScriptedMacros macros;
        macros.random_seeds = {11};
        macros.selected_system = 8197;  // x 5, y 1
        EXPECT_EQ(expand(c.text, macros), c.want) << c.text;
        EXPECT_EQ(macros.calls, c.want_calls) << c.text;
    }
}

}  // namespace
}  // namespace orv_core::script::brackets
