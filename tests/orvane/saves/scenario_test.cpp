// One record through the saves folder as the game uses it: saved four ways, listed,
// loaded back equal and written again byte for byte; an old snapshot upgraded and saved;
// a DOS-game commander file refused; the saves deleted.
#include "orvane/saves/folder.hpp"

#include "support/player/records.hpp"
#include "support/saves/builders.hpp"
#include "orvane/temp_folder.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace orvane::saves;
using orvane::testing_support::read_file;
using orvane::testing_support::TempFolder;

TEST(SavesScenario, SaveListLoadRewriteUpgradeRefuseDelete) {
    TempFolder dir;
    // The flight record's random words are not saved: a record whose words were never
    // stepped is the one that loads back equal.
    const SaveGame save = orv_test::saves::sample_save();
    const fs::path quick = *save_quick(dir.path(), save);
    const fs::path autosave = *save_auto(dir.path(), save);
    const fs::path numbered = *save_numbered(dir.path(), save);
    const fs::path named = *save_named(dir.path(), "Outer run", save);
    orv_test::saves::set_time(numbered, 100);
    orv_test::saves::set_time(named, 200);

    const auto listed = all_saves(dir.path());
    ASSERT_TRUE(listed) << listed.error().text;
    EXPECT_EQ(*listed, (std::vector<fs::path>{quick, autosave, named, numbered}));
    const std::string written = *encode_game(save);
    for (const fs::path& path : *listed) {
        const auto loaded = load_game(path);
        ASSERT_TRUE(loaded) << loaded.error().text;
        EXPECT_EQ(*loaded, save) << path;
        EXPECT_EQ(read_file(path), written) << path;
        ASSERT_TRUE(save_atomic(path, *loaded));
        EXPECT_EQ(read_file(path), written) << path;
    }
    EXPECT_EQ(load_quick_or_latest(dir.path())->first, quick);

    const fs::path old = dir.write("Old run.json", "{\"format\": \"orvane-experimental\", \"version\": 1, \"state\": " +
                                                       orv_test::player::json_text(orv_test::player::in_flight()) + "}");
    const auto upgraded = load_game(old);
    ASSERT_TRUE(upgraded) << upgraded.error().text;
    EXPECT_EQ(upgraded->commander.name, "Tarquell");
    const fs::path resaved = *save_numbered(dir.path(), *upgraded);
    EXPECT_EQ(resaved.filename(), "commander-00000002.json");
    EXPECT_EQ(*load_game(resaved), *upgraded);

    const auto dos = orv_test::saves::commander_file("Oda Rann", "Pellucid Gate", true);
    const fs::path dos_path = dir.write("COMMANDR.json", orv_test::saves::as_text(dos));
    EXPECT_TRUE(load_game(dos_path).error().text.starts_with("Cannot load " + dos_path.string() +
                                                             ": Legacy commander file detected ("));

    const auto remaining = all_saves(dir.path());
    ASSERT_TRUE(remaining);
    for (const fs::path& path : *remaining) ASSERT_TRUE(delete_save(dir.path(), path)) << path;
    EXPECT_TRUE(all_saves(dir.path())->empty());
    EXPECT_EQ(load_quick_or_latest(dir.path()).error().text, "No save in " + dir.path().string() + "; F5 quick-saves.");
}

}  // namespace
