#include "orv_tools/installation/game_files.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <unistd.h>

namespace orv_tools {
namespace {

// A file that reads longer than the size taken before the read (a kernel process file,
// size 0, a page of text) is refused with the growth text, not the size-limit one.
TEST(GameFiles, AFileThatGrowsPastTheLimitWhileRead) {
    auto grown = read_bounded("/proc/self/status", 16);
    ASSERT_FALSE(grown.ok());
    EXPECT_EQ(grown.error().text, "/proc/self/status: file grew beyond the inspection limit");
    auto read = read_bounded("/proc/self/status", kFileLimit);
    ASSERT_TRUE(read.ok()) << read.error().text;
    EXPECT_GT(read->size(), 16u);
}

// A folder listed once answers every lookup as a fresh listing does: a match in any case,
// none, two names differing only in case, and a folder that cannot be listed.
TEST(GameFiles, ListedFoldersAnswerAsFreshListings) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "orv-listing-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    for (const char* name : {"Bip.RAW", "boom.raw", "BOOM.RAW"}) std::ofstream(root / name) << "x";

    FolderListings listings;
    for (const fs::path& folder : {root, root / "NOWHERE"}) {
        for (const char* name : {"BIP.RAW", "bip.raw", "BONG.RAW", "BOOM.RAW"}) {
            const auto fresh = find_child(folder, name);
            const auto listed = listings.find_child(folder, name);
            ASSERT_EQ(listed.ok(), fresh.ok()) << folder << " " << name;
            if (fresh.ok()) EXPECT_EQ(*listed, *fresh) << name;
            else EXPECT_EQ(listed.error().text, fresh.error().text) << folder << " " << name;
        }
    }
    EXPECT_EQ(**listings.find_child(root, "bip.raw"), root / "Bip.RAW");
    EXPECT_FALSE(listings.find_child(root, "BOOM.RAW").ok());
    fs::remove_all(root);
}

}  // namespace
}  // namespace orv_tools
