#include "orv_tools/installation/game_files.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace orv_tools
