#include "orv_core/base/files.hpp"
#include "orv_core/base/sha256.hpp"
#include "orv_core/base/text.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace orv_core {
namespace {

namespace fs = std::filesystem;

TEST(Text, LossyUtf8ReplacesEachInvalidSequence) {
    EXPECT_EQ(text::lossy_utf8("abc"), "abc");
    EXPECT_EQ(text::lossy_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    // A cut-short three-byte sequence is one replacement.
    EXPECT_EQ(text::lossy_utf8("\xE2\x82"), "\xEF\xBF\xBD");
    EXPECT_EQ(text::lossy_utf8("\xE2\x82\xAC"), "\xE2\x82\xAC");
    // A cut-short four-byte sequence before a letter, and a surrogate: each byte of the
    // surrogate is its own replacement since no sequence starts ED A0.
    EXPECT_EQ(text::lossy_utf8("\xF0\x9F\x98" "a"), "\xEF\xBF\xBD" "a");
    EXPECT_EQ(text::lossy_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    EXPECT_FALSE(text::is_valid_utf8("\xC0\x80"));
    EXPECT_FALSE(text::is_valid_utf8("\xED\xA0\x80"));  // a surrogate
    EXPECT_TRUE(text::is_valid_utf8("\xF0\x9F\x98\x80"));
}

// Outside text as a message shows it: whatever a file holds, nothing a terminal acts on
// and nothing past the bound.
TEST(Text, ShownEscapesAndCutsOutsideText) {
    struct Case {
        std::string bytes;
        std::string want;
    };
    const Case cases[] = {
        {"plain `key` 7", "plain `key` 7"},
        {"caf\xC3\xA9 \xC2\xA0", "caf\xC3\xA9 \xC2\xA0"},  // letters and a no-break space stay
        {"a\\b", "a\\\\b"},
        {"\x1B]0;title\x07\x1B[2J", "\\u{1b}]0;title\\u{7}\\u{1b}[2J"},
        {std::string("nul\0end", 7), "nul\\u{0}end"},
        {"tab\tline\ncr\rdel\x7F", "tab\\tline\\ncr\\rdel\\u{7f}"},
        {"c1 \xC2\x85 \xC2\x9B", "c1 \\u{85} \\u{9b}"},
        // Each byte of an invalid sequence, a cut-short one and a surrogate alike.
        {"bad \xFF \xE2\x82 \xED\xA0\x80", "bad \\xff \\xe2\\x82 \\xed\\xa0\\x80"},
        {std::string(64, 'k'), std::string(64, 'k')},
        {std::string(65, 'k'), std::string(64, 'k') + "..."},
        {std::string(65'536, '\x1B'), [] {
             std::string s;
             for (int i = 0; i < 64; ++i) s += "\\u{1b}";
             return s + "...";
         }()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::shown(c.bytes), c.want) << text::lossy_utf8(c.bytes.substr(0, 40));
        const std::string shown = text::shown(c.bytes);
        EXPECT_TRUE(text::is_valid_utf8(shown));
        EXPECT_LE(shown.size(), 64u * 12 + 3);
    }
    EXPECT_EQ(text::quoted("say \"hi\"\n"), "\"say \\\"hi\\\"\\n\"");
    EXPECT_EQ(text::shown("say \"hi\""), "say \"hi\"");
}

// A path the user gave, shown whole: the same escapes, no cut, and invalid UTF-8 as U+FFFD
// (a path's text form); files::path_text shows every path so.
TEST(Text, ShownWholeEscapesWithoutACut) {
    struct Case {
        std::string bytes;
        std::string want;
    };
    const Case cases[] = {
        {"/games/orb", "/games/orb"},
        {"/g/a\x1B]0;t\x07\x1B[2J", "/g/a\\u{1b}]0;t\\u{7}\\u{1b}[2J"},
        {"/g/line\nfeed\r\xC2\x85", "/g/line\\nfeed\\r\\u{85}"},
        {"/g/back\\slash", "/g/back\\\\slash"},
        {"/g/\xFF\xE2\x82x", "/g/\xEF\xBF\xBD\xEF\xBF\xBDx"},
        {"/" + std::string(300, 'k'), "/" + std::string(300, 'k')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text::shown_whole(c.bytes), c.want) << text::shown(c.bytes);
        EXPECT_EQ(files::path_text(fs::path(c.bytes)), c.want) << text::shown(c.bytes);
        EXPECT_FALSE(text::has_control_character(text::shown_whole(c.bytes))) << text::shown(c.bytes);
    }
}

TEST(Text, ControlCharactersAreC0DeleteAndC1) {
    struct Case {
        std::string bytes;
        bool control;
    };
    const Case cases[] = {
        {"plain caf\xC3\xA9 \xC2\xA0", false},  // a no-break space is no control
        {std::string("nul\0", 4), true},
        {"lf\n", true},
        {"esc\x1B", true},
        {"del\x7F", true},
        {"c1 \xC2\x80", true},
        {"c1 \xC2\x9F", true},
        {"cut \xC2", false},       // an invalid byte, not a control
        {"bad \xFF\x85", false},  // a lone continuation byte is no C1 control
    };
    for (const Case& c : cases) EXPECT_EQ(text::has_control_character(c.bytes), c.control) << text::shown(c.bytes);
}

TEST(Text, AsciiCaseTouchesOnlyTheLetters) {
    EXPECT_EQ(text::ascii_upper("isy25.avi \xC3\xA9z"), "ISY25.AVI \xC3\xA9Z");
    EXPECT_EQ(text::ascii_lower("ISY25.AVI \xC3\x89Z"), "isy25.avi \xC3\x89z");
}

TEST(Sha256, KnownDigests) {
    EXPECT_EQ(sha256::hex({}), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    const std::uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(sha256::hex(abc), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

class ReadRegular : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("orv-files-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path write(const char* name, std::string_view content) {
        std::ofstream(dir_ / name, std::ios::binary) << content;
        return dir_ / name;
    }
    fs::path dir_;
};

TEST_F(ReadRegular, Outcomes) {
    auto f = write("a.txt", "hello");
    fs::create_symlink(f, dir_ / "link");
    fs::create_directory(dir_ / "sub");

    auto ok = files::read_regular(f, 5);
    EXPECT_EQ(ok.fault, files::ReadFault::None);
    EXPECT_EQ(std::string(ok.bytes.begin(), ok.bytes.end()), "hello");
    EXPECT_EQ(files::read_regular(f, 4).fault, files::ReadFault::TooLarge);
    EXPECT_EQ(files::read_regular(dir_ / "link", 100).fault, files::ReadFault::NotRegular);
    EXPECT_EQ(files::read_regular(dir_ / "sub", 100).fault, files::ReadFault::NotRegular);
    EXPECT_EQ(files::read_regular(dir_ / "none", 100).fault, files::ReadFault::Missing);
}

// A file longer when read than when its size was taken. The kernel's process files show
// it without a race: they are regular files of size 0 that read as a page of text, just
// as a file that another program appends to between the size check and the read.
TEST_F(ReadRegular, AFileThatGrowsWhileReadIsMeasuredByWhatWasRead) {
    const fs::path growing = "/proc/self/status";
    struct stat st {};
    ASSERT_EQ(::stat(growing.c_str(), &st), 0);
    ASSERT_TRUE(S_ISREG(st.st_mode));
    ASSERT_EQ(st.st_size, 0);

    auto over = files::read_regular(growing, 16);
    EXPECT_EQ(over.fault, files::ReadFault::TooLarge);
    EXPECT_TRUE(over.grew);
    EXPECT_GT(over.size, 16u);  // the bytes seen, not the size the system reported
    EXPECT_TRUE(over.bytes.empty());

    auto within = files::read_regular(growing, 1 << 20);
    EXPECT_EQ(within.fault, files::ReadFault::None);
    EXPECT_FALSE(within.grew);
    EXPECT_EQ(within.size, within.bytes.size());
    EXPECT_EQ(std::string(within.bytes.begin(), within.bytes.begin() + 5), "Name:");

    // A file that is over the limit from the start is refused before it is read.
    auto f = write("b.txt", "hello!");
    auto large = files::read_regular(f, 5);
    EXPECT_EQ(large.fault, files::ReadFault::TooLarge);
    EXPECT_FALSE(large.grew);
    EXPECT_EQ(large.size, 6u);
}

TEST_F(ReadRegular, TailOutcomes) {
    const auto f = write("log.txt", "first\nlast\n");
    fs::create_symlink(f, dir_ / "link");
    fs::create_directory(dir_ / "sub");
    struct Case {
        fs::path path;
        std::uint64_t count;
        files::ReadFault fault;
        std::string bytes;
    };
    const Case cases[] = {
        {f, 5, files::ReadFault::None, "last\n"},
        {f, 11, files::ReadFault::None, "first\nlast\n"},
        {f, 100, files::ReadFault::None, "first\nlast\n"},
        {f, 0, files::ReadFault::None, ""},
        {dir_ / "link", 100, files::ReadFault::NotRegular, ""},
        {dir_ / "sub", 100, files::ReadFault::NotRegular, ""},
        {dir_ / "none", 100, files::ReadFault::Missing, ""},
    };
    for (const Case& c : cases) {
        const auto read = files::read_tail(c.path, c.count);
        EXPECT_EQ(read.fault, c.fault) << c.path << " " << c.count;
        EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), c.bytes) << c.path << " " << c.count;
        EXPECT_EQ(read.size, c.fault == files::ReadFault::None ? 11u : 0u) << c.path;
    }
}

TEST_F(ReadRegular, WriteWholeCreatesAndTruncates) {
    const std::uint8_t longer[] = {1, 2, 3, 4}, shorter[] = {9};
    ASSERT_TRUE(files::write_whole(dir_ / "w.bin", longer).ok());
    ASSERT_TRUE(files::write_whole(dir_ / "w.bin", shorter).ok());
    EXPECT_EQ(files::read_regular(dir_ / "w.bin", 10).bytes, std::vector<std::uint8_t>{9});
    const auto missing = files::write_whole(dir_ / "none" / "w.bin", shorter);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text, "No such file or directory");
}

}  // namespace
}  // namespace orv_core
