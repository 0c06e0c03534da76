// The release service's texts read: versions, the latest-release answer and the checksum
// list, with the addresses an answer may name and those it may not.
#include "orv_launcher/update/release.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace orv_launcher::update {
namespace {

// Feeds written-out tags, JSON answers and checksum lists to the parsers and compares the values
// or messages they return; no server takes part. For the answers, here() makes an address under
// kDownload, asset() wraps it with a name, and answer() wraps the assets with a tag. parse_release
// reads the result together with kWeb, which decides the addresses it accepts.
constexpr std::string_view kWeb = "https://code.example/ostrelwright/orvane";
// Starts with kWeb, so parse_release accepts addresses below it, and ends in a slash so that
// here() can add a bare file name.
constexpr std::string_view kDownload = "https://code.example/ostrelwright/orvane/releases/download/v2.0/";

struct VersionCase {
    const char* tag;
    // None means the tag is refused.
    std::optional<Version> want;
};

TEST(UpdateRelease, ParseVersion) {
    // Surrounding blanks, leading v's, leading zeros and a "-" or "+" suffix are accepted, but
    // there have to be exactly three numbers without signs. 18446744073709551615 is the largest
    // 64-bit value; one more is refused and does not wrap round to 0.
    const VersionCase cases[] = {
        {"v0.9.27", Version{0, 9, 27}},
        {"0.9.28-rc1", Version{0, 9, 28}},
        {"0.10.0", Version{0, 10, 0}},
        {" V1.2.3 ", Version{1, 2, 3}},
        {"vv1.2.3", Version{1, 2, 3}},
        {"1.2.3+build.7", Version{1, 2, 3}},
        {"01.002.3", Version{1, 2, 3}},
        {"18446744073709551615.0.0", Version{std::numeric_limits<std::uint64_t>::max(), 0, 0}},
        {"1.2", std::nullopt},
        {"1.2.3.4", std::nullopt},
        {"1..3", std::nullopt},
        {"+1.2.3", std::nullopt},
        {"1.+2.3", std::nullopt},
        {"1.2.x", std::nullopt},
        {"18446744073709551616.0.0", std::nullopt},
        {"", std::nullopt},
    };
    for (const VersionCase& c : cases) EXPECT_EQ(parse_version(c.tag), c.want) << c.tag;
}

// What the pages show of an accepted tag, and what launcher.cfg keeps of a skipped one:
// the version part as it is; the rest escaped and cut, never raw.
TEST(UpdateRelease, ShownTagsAndTheirVersionPart) {
    struct Case {
        std::string tag;
        std::string_view version;
        std::string shown;
    };
    // The version part stays whole and the rest is cut to 64 characters: "1.2.3-" with 100 r's
    // keeps "1.2.3", then "-" and 63 r's, then "...". A line break turns into a backslash and an
    // n, so "skip_intro=on" cannot start a line of its own. The bytes C2 85 are one character in
    // UTF-8, U+0085, and are shown as one escape.
    const Case cases[] = {
        {"v0.9.30", "v0.9.30", "v0.9.30"},
        {" V1.2.3-rc1\n", "V1.2.3", "V1.2.3-rc1"},
        {"1.2.3-rc\nskip_intro=on", "1.2.3", "1.2.3-rc\\nskip_intro=on"},
        {"1.2.3+b\xC2\x85\x1B]0;t\x07", "1.2.3", "1.2.3+b\\u{85}\\u{1b}]0;t\\u{7}"},
        {"1.2.3-" + std::string(100, 'r'), "1.2.3", "1.2.3-" + std::string(63, 'r') + "..."},
        // No version: escaped whole.
        {"1.2\n", "1.2", "1.2\\n"},
    };
    for (const Case& c : cases) {
        // A failure prints the escaped form, so no raw control characters reach the terminal.
        EXPECT_EQ(version_part(c.tag), c.version) << c.shown;
        EXPECT_EQ(shown_tag(c.tag), c.shown);
    }
    struct Skip {
        std::string_view tag, skipped;
        bool want;
    };
    // Both sides are cut to their version part before they are compared as text, so
    // "v0.9.30-rc\n1" matches a kept "v0.9.30". An empty kept value skips nothing.
    constexpr Skip kSkips[] = {
        {"v0.9.30", "v0.9.30", true},
        {"v0.9.30-rc\n1", "v0.9.30", true},
        {"v0.9.30", "v0.9.30-rc1", true},  // a whole tag kept by an earlier launcher
        {"v0.9.31", "v0.9.30", false},
        {"0.9.30", "v0.9.30", false},  // the same text, not the same number
        {"v0.9.30", "", false},
    };
    for (const Skip& k : kSkips) EXPECT_EQ(is_skipped(k.tag, k.skipped), k.want) << k.tag << " / " << k.skipped;
}

// The bounds place the version compared against at 0.9.27, so they have to move along with it.
// 0.8.99 is lower because the middle number decides first, and 0.10.0 is higher because 10 and 9
// are compared as numbers, not as text.
TEST(UpdateRelease, OnlyAStrictlyHigherVersionIsNewer) {
    EXPECT_FALSE(is_newer({0, 9, 27}));
    EXPECT_FALSE(is_newer({0, 9, 26}));
    EXPECT_FALSE(is_newer({0, 8, 99}));
    EXPECT_TRUE(is_newer({0, 9, 28}));
    EXPECT_TRUE(is_newer({0, 10, 0}));
    EXPECT_TRUE(is_newer({1, 0, 0}));
}

// The texts are pasted in without JSON escaping, so a quote or backslash in either would break the
// answer.
std::string asset(std::string_view name, std::string_view url) {
    return "{\"name\":\"" + std::string(name) + "\",\"browser_download_url\":\"" + std::string(url) + "\"}";
}
std::string answer(std::string_view tag, const std::string& assets, std::string_view html = "") {
    std::string json = "{\"tag_name\":\"" + std::string(tag) + "\",\"assets\":[" + assets + "]";
    // An empty page leaves the field out altogether, which is how an answer without a page is
    // made.
    if (!html.empty()) json += ",\"html_url\":\"" + std::string(html) + "\"";
    return json + "}";
}
std::string here(std::string_view name) { return std::string(kDownload) + std::string(name); }

struct AssetCase {
    const char* what;
    std::string assets;
    std::optional<std::string> want;
};

TEST(UpdateRelease, ChoosesThisSystemsPackage) {
    // A package named "orvane-..." wins even when listed second; otherwise list order decides, not
    // the alphabet. The "orvane-fork" address begins with all of kWeb's text, so comparing
    // beginnings is not enough: the repository's name has to end there too.
    const AssetCase cases[] = {
        {"any letter case", asset("Orvane-1.0-X86_64.AppImage", here("Orvane-1.0-X86_64.AppImage")),
         here("Orvane-1.0-X86_64.AppImage")},
        {"the orvane- package first",
         asset("tools-x86_64.appimage", here("tools-x86_64.appimage")) + "," +
             asset("orvane-2.0-x86_64.appimage", here("orvane-2.0-x86_64.appimage")),
         here("orvane-2.0-x86_64.appimage")},
        {"else the first package",
         asset("b-x86_64.appimage", here("b-x86_64.appimage")) + "," +
             asset("a-x86_64.appimage", here("a-x86_64.appimage")),
         here("b-x86_64.appimage")},
        {"other systems' packages", asset("orvane-windows-x64.zip", here("orvane-windows-x64.zip")), std::nullopt},
        {"an outside address, even alone",
         asset("orvane-2.0-x86_64.appimage", "https://elsewhere.example/orvane-2.0-x86_64.appimage"), std::nullopt},
        {"another repository's",
         asset("orvane-2.0-x86_64.appimage", "https://code.example/ostrelwright/orvane-fork/releases/download/x"),
         std::nullopt},
        {"no name", "{\"browser_download_url\":\"" + here("orvane-2.0-x86_64.appimage") + "\"}", std::nullopt},
        {"a name of another type", "{\"name\":7,\"browser_download_url\":\"" + here("a-x86_64.appimage") + "\"}",
         std::nullopt},
    };
    for (const AssetCase& c : cases) {
        auto release = parse_release(answer("v2.0.0", c.assets), kWeb);
        // An asset that does not fit is passed over; it never makes the answer itself an error.
        ASSERT_TRUE(release.ok()) << c.what << ": " << release.error().text;
        EXPECT_EQ(release->asset, c.want) << c.what;
    }
}

TEST(UpdateRelease, ReadsTheChecksumListAndThePage) {
    // The bare 7 between the two assets is no object and has to be skipped without losing the
    // entry after it. The list's name matches in any letter case, while its address is kept as
    // given.
    const std::string assets = asset("orvane-2.0-x86_64.appimage", here("orvane-2.0-x86_64.appimage")) + ",7," +
                               asset("Sha256Sums.TXT", here("SHA256SUMS.txt"));
    auto release = parse_release(answer("v2.0.0", assets, "https://code.example/ostrelwright/orvane/releases/tag/v2"),
                                 kWeb);
    ASSERT_TRUE(release.ok()) << release.error().text;
    EXPECT_EQ(release->tag, "v2.0.0");
    EXPECT_EQ(release->version, (Version{2, 0, 0}));
    EXPECT_EQ(release->checksums, here("SHA256SUMS.txt"));
    EXPECT_EQ(release->page, "https://code.example/ostrelwright/orvane/releases/tag/v2");

    // A page outside the repository, or none, gives the releases page.
    for (std::string_view html : {"https://elsewhere.example/x", "https://code.example/ostrelwright/orvane-fork/x",
                                  "https://code.example/ostrelwright/orvane"}) {
        // The third address is the repository itself with nothing below it, and that is not taken
        // as a release's page either.
        auto outside = parse_release(answer("v2.0.0", "", html), kWeb);
        ASSERT_TRUE(outside.ok());
        EXPECT_EQ(outside->page, "https://code.example/ostrelwright/orvane/releases") << html;
        EXPECT_FALSE(outside->asset);
        EXPECT_FALSE(outside->checksums);
    }
    // Assets that are not an array count as none.
    auto odd = parse_release(R"({"tag_name":"1.0.0","assets":{"name":"x"}})", kWeb);
    ASSERT_TRUE(odd.ok());
    EXPECT_FALSE(odd->asset);
}

struct FailureCase {
    std::string json;
    std::string want;  // the message, or its start for the reader's texts
};

TEST(UpdateRelease, AnswersThatAreNoRelease) {
    // JSON escapes are decoded first and the tag is escaped again for the message, so a quote
    // comes back with its backslash. The tag of 200,000 characters is cut to 64 and "...". A tag
    // of another type, or an answer that is no object, reads as having no tag.
    const FailureCase cases[] = {
        {R"({"tag_name":"1.2"})", "Unrecognised release tag \"1.2\"."},
        {R"({"tag_name":"1.2.3.4"})", "Unrecognised release tag \"1.2.3.4\"."},
        {R"({"tag_name":"a\"b\\c\nd"})", "Unrecognised release tag \"a\\\"b\\\\c\\nd\"."},
        // C1 controls escaped too, and a long tag cut.
        {R"({"tag_name":"1.2\u0085\u009b2J\u001b]0;t\u0007"})",
         "Unrecognised release tag \"1.2\\u{85}\\u{9b}2J\\u{1b}]0;t\\u{7}\"."},
        {R"({"tag_name":")" + std::string(200'000, 'x') + R"("})",
         "Unrecognised release tag \"" + std::string(64, 'x') + "...\"."},
        {R"({"name":"v1.0.0"})", "The release has no tag."},
        {R"({"tag_name":10})", "The release has no tag."},
        {R"([1,2])", "The release has no tag."},
        {R"({"tag_name":"1.0.0"} x)", "Bad release data: trailing characters"},
        {R"({"tag_name":"1.0.0")", "Bad release data: EOF while parsing"},
        {"", "Bad release data: EOF while parsing"},
        {"<html>", "Bad release data: "},
    };
    for (const FailureCase& c : cases) {
        auto release = parse_release(c.json, kWeb);
        ASSERT_FALSE(release.ok()) << c.json;
        EXPECT_TRUE(release.error().text.starts_with(c.want)) << c.json << " -> " << release.error().text;
    }
}

TEST(UpdateRelease, ReadsChecksumLists) {
    const std::string upper(64, 'A');
    const std::string lower(64, 'a');
    const std::string digits(64, '7');
    // Covers the forms a line may take: two spaces, a tab or one space after the digest, stars
    // before the name, and blanks or a carriage return at the end. The space inside "two
    // words.txt" belongs to the name and stays.
    auto entries = parse_checksums("\r\n" + upper + "  *orvane-2.0-x86_64.appimage\r\n\n   \n" + digits +
                                   "\tSHA256SUMS.txt\n" + lower + " **two words.txt ");
    ASSERT_TRUE(entries.ok()) << entries.error().text;
    // The digest given as capital A's is expected in small letters, the form sha256_of returns, so
    // the two can be compared as text.
    const std::vector<Checksum> want = {
        {lower, "orvane-2.0-x86_64.appimage"}, {digits, "SHA256SUMS.txt"}, {lower, "two words.txt"}};
    EXPECT_EQ(*entries, want);
    // The result points into the list itself, so the list has to outlive it and stay unchanged
    // while it is used.
    EXPECT_EQ(hash_for(*entries, "orvane-2.0-x86_64.appimage"), &(*entries)[0]);
    // Names match byte for byte.
    EXPECT_EQ(hash_for(*entries, "Orvane-2.0-x86_64.AppImage"), nullptr);
    EXPECT_EQ(hash_for(*entries, "orvane-2.0"), nullptr);

    // A text without entries is no error here; the install is what refuses an empty list.
    EXPECT_TRUE(parse_checksums("").ok());
    EXPECT_TRUE(parse_checksums("\n \r\n")->empty());
}

TEST(UpdateRelease, RefusesBadChecksumLines) {
    const std::string good(64, 'b');
    const struct {
        std::string text;
        std::string want;
    } cases[] = {
        {good + "\n", "Bad checksum line: " + good},
        {"  " + good + "  \n", "Bad checksum line: " + good},
        {good.substr(1) + " a.appimage", "Bad checksum line: " + good.substr(1) + " a.appimage"},
        {good + "b a.appimage", "Bad checksum line: " + good + "b a.appimage"},
        {std::string(63, 'b') + "g a.appimage", "Bad checksum line: " + std::string(63, 'b') + "g a.appimage"},
    };
    for (const auto& c : cases) {
        auto entries = parse_checksums(c.text);
        ASSERT_FALSE(entries.ok()) << c.text;
        EXPECT_EQ(entries.error().text, c.want);
    }
}

// Compares with the well-known digest of "abc". The install tests make both list and check with
// sha256_of, so a wrong digest could go unnoticed there.
TEST(UpdateRelease, Sha256OfIsLowerCaseHex) {
    const std::string abc = "abc";
    EXPECT_EQ(sha256_of({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()}),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

}  // namespace
}  // namespace orv_launcher::update
