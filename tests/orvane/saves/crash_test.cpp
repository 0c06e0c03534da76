// A process killed while it saves leaves every save whole: the old quick save or the new
// one, numbered and named saves whole or absent, and at most temporary files that are
// never listed. Saves that carry a running game's navigator all resume.
#include "orvane/saves/folder.hpp"

#include "orvane/saving/apply.hpp"
#include "support/saves/builders.hpp"
#include "support/saves/resumable_world.hpp"
#include "orvane/temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <utility>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace orvane::saves;

// Writers of `a` and `b` (quick, numbered and named saves) killed at random moments,
// `rounds` times: every listed save is whole and one of the two, each one seen for the first
// time passes `check`, and anything else in the folder is a temporary file.
void kill_writers(const SaveGame& a, const SaveGame& b, int rounds,
                  const std::function<void(const fs::path&, const SaveGame&)>& check) {
    orvane::testing_support::TempFolder dir;
    ASSERT_TRUE(save_quick(dir.path(), a));
    std::mt19937 random(4242);
    std::set<std::pair<fs::path, bool>> checked;  // each path once with each content
    for (int round = 0; round < rounds; ++round) {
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
            if (checked.insert({path, *save == a}).second) check(path, *save);
        }
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            if (std::find(listed->begin(), listed->end(), entry.path()) != listed->end()) continue;
            EXPECT_TRUE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
        }
    }
}

TEST(SavesCrash, KilledWritersLeaveOnlyWholeSaves) {
    SaveGame a = orv_test::saves::sample_save();
    SaveGame b = a;
    b.acceleration = 0;
    b.commander.name = "Second Writer";
    kill_writers(a, b, 100, [](const fs::path&, const SaveGame&) {});
}

// Saves of a running game, its navigator with them: every one left behind resumes.
TEST(SavesCrash, KilledWritersLeaveSavesThatResume) {
    namespace rw = orv_test::saves;
    const orvane::navigation::Navigator navigator = rw::resumable_navigator();
    Commander first;
    first.name = "Halvard Quine";
    const SaveGame a = orvane::build_save(first, rw::docked_player(), &navigator, true, 1);
    Commander second = first;
    second.name = "Second Writer";
    const SaveGame b = orvane::build_save(second, rw::docked_player(), &navigator, true, 3);
    kill_writers(a, b, 40, [](const fs::path& path, const SaveGame& save) {
        orvane::flight::Flight player;
        std::optional<orvane::navigation::Navigator> running;
        std::optional<orvane::original_flight::OriginalFlight> original;
        orvane::station::DockState dock;
        std::uint64_t acceleration = 0;
        Commander commander;
        std::string status;
        const auto applied = orvane::apply_save(rw::resumable_cache(), save, player, running, original, dock,
                                                acceleration, commander, status);
        ASSERT_TRUE(applied.ok()) << path << ": " << applied.error().text;
        EXPECT_EQ(commander, save.commander) << path;
    });
}

}  // namespace
