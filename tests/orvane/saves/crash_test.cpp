// A process killed while it saves leaves every save whole: the old quick save or the new
// one, numbered and named saves whole or absent, and at most temporary files that are
// never listed.
#include "orvane/saves/folder.hpp"

#include "support/saves/builders.hpp"
#include "orvane/temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace orvane::saves;

TEST(SavesCrash, KilledWritersLeaveOnlyWholeSaves) {
    orvane::testing_support::TempFolder dir;
    SaveGame a = orv_test::saves::sample_save();
    SaveGame b = a;
    b.acceleration = 0;
    b.commander.name = "Second Writer";
    ASSERT_TRUE(save_quick(dir.path(), a));
    std::mt19937 random(4242);
    for (int round = 0; round < 100; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int k = 0;; ++k) {
                (void)save_quick(dir.path(), k % 2 == 0 ? b : a);
                (void)save_numbered(dir.path(), a);
                (void)save_named(dir.path(), "Run " + std::to_string(round) + " " + std::to_string(k), b);
            }
        }
        ::usleep(std::uniform_int_distribution<unsigned>(0, 4000)(random));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        const auto listed = all_saves(dir.path());
        ASSERT_TRUE(listed) << listed.error().text;
        ASSERT_EQ(listed->front(), dir / "quick.json");
        for (const fs::path& path : *listed) {
            const auto save = load_game(path);
            ASSERT_TRUE(save) << "round " << round << ": " << save.error().text;
            EXPECT_TRUE(*save == a || *save == b) << path;
        }
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            if (std::find(listed->begin(), listed->end(), entry.path()) != listed->end()) continue;
            EXPECT_TRUE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
        }
    }
}

}  // namespace
