#include "orvane/intro_text/intro_text.hpp"

#include "support/content/cache_fixture.hpp"
#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace orvane::intro_text {
namespace {

using orv_content::AssetKind;
using orv_test::Bytes;
using orv_test::screen::AssetTable;

constexpr const char* kCredits = "base:text/intro-credits";

TEST(IntroText, LoadsTheCreditsAndWidths) {
    const AssetTable table({content_fixture::intro_credits(), content_fixture::char_widths()});
    const auto text = IntroText::create(table);
    ASSERT_TRUE(text.ok()) << text.error().text;
    ASSERT_EQ(text->strings().size(), 2u);
    EXPECT_EQ(text->strings()[1], orv_test::bytes_of("TWO"));
    EXPECT_EQ(text->widths()[10], 1);
}

TEST(IntroText, Refusals) {
    struct Case { const char* label; std::function<void(AssetTable&)> change; std::string want; };
    const Case cases[] = {
        {"no credits", [](AssetTable& t) { t.drop_payload(kCredits); },
         "Cache lacks base:text/intro-credits (intro credits, cache v27)."},
        {"no descriptor", [](AssetTable& t) { t.remove(kCredits); t.set_payload(kCredits, Bytes{'A', 0}); },
         "Cache lacks the intro credit descriptor."},
        {"another kind", [](AssetTable& t) { t.record_of(kCredits).asset = AssetKind::CharacterWidths{0}; },
         "Invalid intro credit descriptor."},
        {"empty pieces do not count", [](AssetTable& t) { t.set_payload(kCredits, orv_test::bytes_of(std::string("A\0\0B", 4))); },
         "The intro credits hold 1 non-empty strings, not 2."},
        {"pieces past the count are not read",
         [](AssetTable& t) { t.record_of(kCredits).asset = AssetKind::IntroStrings{1, 0}; },
         ""},
        {"no widths", [](AssetTable& t) { t.remove("base:text/char-widths"); },
         "Cache lacks base:text/char-widths (character widths, cache v27)."},
        {"255 widths", [](AssetTable& t) { t.set_payload("base:text/char-widths", Bytes(255, 1)); },
         "The character-width table is not 256 bytes."},
    };
    for (const Case& c : cases) {
        AssetTable table({content_fixture::intro_credits(), content_fixture::char_widths()});
        c.change(table);
        const auto text = IntroText::create(table);
        if (c.want.empty()) {
            ASSERT_TRUE(text.ok()) << c.label << ": " << text.error().text;
            EXPECT_EQ(text->strings().size(), 1u) << c.label;
            continue;
        }
        ASSERT_FALSE(text.ok()) << c.label;
        EXPECT_EQ(text.error().text, c.want) << c.label;
    }
}

}  // namespace
}  // namespace orvane::intro_text
