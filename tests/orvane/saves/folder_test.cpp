/*
 * Checks the saves folder against real temporary directories: which names are accepted, how
 * numbered, named, quick and automatic saves are written, and how they are listed, loaded and
 * deleted. A test makes its own folder and mixes files written through the save functions with
 * files placed by hand, so that leftovers, links, directories and broken contents can be set up
 * exactly. Results are compared as bare file names or whole error texts, so a change of wording in
 * a message breaks these tests. The helpers at the top turn paths, listings and raw directory
 * contents into string vectors that can be compared in one step.
 */
#include "orvane/saves/folder.hpp"

#include "support/saves/builders.hpp"
#include "orvane/temp_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace orvane::saves;
using orv_test::saves::sample_save;
using orv_test::saves::set_time;
using orvane::testing_support::TempFolder;

// Keeps the order of the paths, which the listing tests rely on, and drops the folder, whose name
// differs between runs.
std::vector<std::string> names(const std::vector<fs::path>& paths) {
    std::vector<std::string> out;
    for (const auto& p : paths) out.push_back(p.filename().string());
    return out;
}

// A failed listing becomes a vector holding just the error text, so a comparison shows the message
// instead of reading a missing value.
std::vector<std::string> listing(const fs::path& folder) {
    auto saves = all_saves(folder);
    if (!saves) return {saves.error().text};
    return names(*saves);
}

// Shows what is really on disk, hidden temporary files and subfolders included, unlike a listing
// of saves. Directory iteration has no fixed order, hence the sort; expected vectors must be in
// byte order, with names starting with a dot first.
std::vector<std::string> folder_entries(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// The result is unwrapped unchecked, so the sample save must stay one that encodes.
std::string encoded() { return *encode_game(sample_save()); }

// The order of the rules matters when a name breaks two of them. Thirteen plain letters plus
// twelve accented ones are 25 characters, so the length message wins over the one about permitted
// characters. Thirteen accented letters take more than 24 bytes but pass the length rule, as
// characters are counted.
TEST(SaveNames, FirstBrokenRuleGivesTheMessage) {
    struct Case {
        std::string name;
        const char* want;  // empty: valid
    };
    // Reserved names match in any letter case, but only as whole names: Com1 is refused, while COM
    // without a digit and com10 are valid. A name in the form of a numbered save is valid too.
    const Case cases[] = {
        {"", "Type a name for the save."},
        {std::string(25, 'a'), "That name is too long."},
        {std::string(24, 'a'), ""},
        {"ÄÄÄÄÄÄÄÄÄÄÄÄÄ", "Use letters, digits, spaces, - and _ only."},  // 13 characters, 26 bytes
        {std::string(13, 'a') + "ÄÄÄÄÄÄÄÄÄÄÄÄ", "That name is too long."},  // 25 characters
        {"a.b", "Use letters, digits, spaces, - and _ only."},
        {" a", "A name cannot start or end with a space."},
        {"a ", "A name cannot start or end with a space."},
        {"con", "That name is reserved."},
        {"Com1", "That name is reserved."},
        {"lpt9", "That name is reserved."},
        {"autosave", "That name is reserved."},
        {"Quick", "That name is reserved."},
        {"COM", ""},
        {"com10", ""},
        {"commander-00000001", ""},
        {"Long haul_2 - west", ""},
    };
    for (const Case& c : cases) {
        // No error becomes an empty string, the table's mark for a valid name, so one comparison
        // serves both kinds of case.
        EXPECT_EQ(save_name_error(c.name).value_or(""), c.want) << c.name;
        const auto path = named_path("/saves", c.name);
        if (*c.want == '\0')
            EXPECT_EQ(*path, fs::path("/saves") / (c.name + ".json"));
        else
            EXPECT_EQ(path.error().text, c.want);
    }
}

TEST(SavesFolder, NumberedSavesCountUpAndKeepGaps) {
    TempFolder dir;
    EXPECT_EQ(default_save_name(dir.path()), "commander-00000001");
    EXPECT_EQ(save_numbered(dir.path(), sample_save())->filename(), "commander-00000001.json");
    // The content is not a save at all: numbering goes by file names and does not open the files.
    dir.write("commander-00000003.json", "x");
    // Near misses of the pattern: one digit, nine digits, a capital letter, a letter among the
    // digits. Were the capitalised one counted, the next number would be 10 instead of 4.
    for (const char* other : {"commander-1.json", "commander-000000001.json", "Commander-00000009.json", "commander-0000000a.json"})
        dir.write(other, "x");
    // A directory with a fitting name takes its number as well, and appears among the numbered
    // saves.
    fs::create_directory(dir / "commander-00000002.json");
    EXPECT_EQ(names(*numbered_saves(dir.path())),
              (std::vector<std::string>{"commander-00000001.json", "commander-00000002.json", "commander-00000003.json"}));
    EXPECT_EQ(*next_numbered(dir.path()), 4u);
    EXPECT_EQ(default_save_name(dir.path()), "commander-00000004");
    EXPECT_EQ(save_numbered(dir.path(), sample_save())->filename(), "commander-00000004.json");

    // This is the largest number eight digits can hold, so there is no next one and saving fails.
    // The suggested name has no way to report that and falls back to number 1, even though that
    // file exists here; a missing folder gives the same fallback.
    dir.write("commander-99999999.json", "x");
    EXPECT_EQ(save_numbered(dir.path(), sample_save()).error().text, "Numbered save limit reached.");
    EXPECT_EQ(default_save_name(dir.path()), "commander-00000001");
    EXPECT_EQ(default_save_name(dir / "missing"), "commander-00000001");
}

TEST(SavesFolder, NamedSaveNeverReplaces) {
    TempFolder dir;
    const auto path = save_named(dir.path(), "Long haul", sample_save());
    ASSERT_TRUE(path) << path.error().text;
    EXPECT_EQ(*path, dir / "Long haul.json");
    EXPECT_EQ(*load_game(*path), sample_save());
    auto other = sample_save();
    other.acceleration = 0;
    EXPECT_EQ(save_named(dir.path(), "Long haul", other).error().text, "A save named Long haul already exists.");
    EXPECT_EQ(*load_game(*path), sample_save());
    EXPECT_EQ(save_named(dir.path(), "a.b", other).error().text, "Use letters, digits, spaces, - and _ only.");
    // Another writer takes the name between the check and the link.
    dir.write("Taken.json", "theirs");
    // Calling the writer directly passes by the name check of save_named, so the refusal must come
    // from creating the file itself. The folder contents compared below also show that the failed
    // attempt leaves no temporary file.
    const auto raced = write_new_atomic(dir / "Taken.json", encoded());
    EXPECT_EQ(raced.error().text, (dir / "Taken.json").string() + ": cannot create the save: File exists");
    EXPECT_EQ(orvane::testing_support::read_file(dir / "Taken.json"), "theirs");
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{"Long haul.json", "Taken.json"}));
}

TEST(SavesFolder, QuickSaveReplacesAndTakesTheNextTemporaryName) {
    TempFolder dir;
    EXPECT_EQ(*save_quick(dir.path(), sample_save()), dir / "quick.json");
    auto second = sample_save();
    second.acceleration = 0;
    const long pid = static_cast<long>(::getpid());
    // This is the first temporary name a save by this process would use. The process is alive, so
    // the file is not cleared as a leftover, and the save has to succeed under another name and
    // leave this one in place.
    const std::string left = ".quick.json." + std::to_string(pid) + ".tmp";
    dir.write(left, "left by a stopped run");
    ASSERT_TRUE(save_atomic(dir / "quick.json", second, pid));
    EXPECT_EQ(load_quick(dir.path())->second, second);
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{left, "quick.json"}));
    EXPECT_EQ(*save_auto(dir.path(), second), dir / "autosave.json");

    auto bad = sample_save();
    // One step past the checks on encoding: 7 is above the highest step, 4, so the save is refused
    // with the field named.
    bad.acceleration = 7;
    EXPECT_EQ(save_quick(dir.path(), bad).error().text, "Save has an invalid time-acceleration step: `acceleration` is 7, above 4.");
    EXPECT_EQ(save_atomic("quick.json/..", second).error().text, "quick.json/..: invalid save name");
    EXPECT_EQ(save_atomic("", second).error().text, ": save has no parent directory");
    // The parent folder is not created on demand. The error names the temporary file, because
    // creating that is the step that fails.
    EXPECT_EQ(save_atomic(dir / "none" / "quick.json", second).error().text,
              (dir / "none" / (".quick.json." + std::to_string(::getpid()) + ".tmp")).string() +
                  ": cannot create a temporary save: No such file or directory");
}

// Every write into the saves folder, whatever its name, first removes the temporary files
// that killed writers of any save left: a numbered save's leftover goes with the next quick
// save, not only when its number comes again. A live process's files, the preferences'
// (they clear their own), links and what is no save's temporary name stay. No process ever
// has an id beyond the system's largest (at most 2^22): the ids near 2^31 are gone.
TEST(SavesFolder, EveryWriteRemovesTheLeftoversOfEverySavesGoneWriter) {
    // The test's own process id is certain to belong to a running process.
    const std::string live = std::to_string(::getpid());
    struct Entry {
        std::string name;
        bool link;
        bool stays;
    };
    const Entry entries[] = {
        {".quick.json.2147483646.tmp", false, false},
        {".autosave.json.2147483646.2.tmp", false, false},
        {".commander-00000007.json.2147483645.tmp", false, false},
        {".Long haul.json.2147483644.100.tmp", false, false},
        {".commander-00000007.json." + live + ".tmp", false, true},  // a live writer's
        {".config.cfg.2147483646.tmp", false, true},                  // the preferences'
        {".notes.txt.2147483646.tmp", false, true},                   // no save's name
        {".json.2147483646.tmp", false, true},
        {".Long haul.json.2147483643.tmp", true, true},  // never followed
    };
    // The unary plus turns each lambda into a plain function pointer; without it the three would
    // have different types and could not share one braced list.
    for (const auto& placing : {+[](const fs::path& dir) { return save_quick(dir, sample_save()).ok(); },
                                +[](const fs::path& dir) { return save_numbered(dir, sample_save()).ok(); },
                                +[](const fs::path& dir) { return save_named(dir, "Tarn crossing", sample_save()).ok(); }}) {
        TempFolder dir;
        // The target of the link entry. Its text is read again at the end to show that clearing
        // did not write through the link.
        const fs::path outside = dir.write("outside/kept.txt", "kept");
        std::vector<std::string> before;
        for (const Entry& e : entries) {
            if (e.link)
                fs::create_symlink(outside, dir / e.name);
            else
                dir.write(e.name, "left over");
            if (e.stays) before.push_back(e.name);
        }
        // The subfolder holding the link's target is an entry of the folder too, so it belongs in
        // the expected result.
        before.push_back("outside");
        ASSERT_TRUE(placing(dir.path()));
        std::vector<std::string> after = folder_entries(dir.path());
        // Drops the save just written, whose name depends on the writer used, such as quick.json
        // or Tarn crossing.json. What remains must be exactly the entries marked to stay.
        std::erase_if(after, [](const std::string& n) { return n.ends_with(".json") && !n.starts_with("."); });
        std::sort(before.begin(), before.end());
        EXPECT_EQ(after, before);
        EXPECT_EQ(orvane::testing_support::read_file(outside), "kept");
    }
}

TEST(SavesFolder, ListingOrder) {
    TempFolder dir;
    const std::string save = encoded();
    // Five of these must not be listed: notes.txt, x.JSON, the name with an exclamation mark, the
    // bare .json and QUICK.json. All hold a valid save, so only their names can exclude them.
    for (const char* name : {"quick.json", "autosave.json", "commander-00000002.json", "Trip.json", "notes.txt", "x.JSON",
                             "bad name!.json", ".json", "QUICK.json", "Same b.json", "Same a.json"})
        dir.write(name, save);
    set_time(dir / "commander-00000002.json", 1'000, 0);
    set_time(dir / "Trip.json", 2'000, 5);
    set_time(dir / "Same b.json", 1'500, 7);
    // Equal times fall back to order by name, so Same a comes before Same b although it was
    // written later.
    set_time(dir / "Same a.json", 1'500, 7);
    // The quick and automatic saves get the oldest times here, which proves that their place in
    // front does not come from their age.
    set_time(dir / "quick.json", 10);
    set_time(dir / "autosave.json", 20);
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"quick.json", "autosave.json", "Trip.json", "Same a.json",
                                                             "Same b.json", "commander-00000002.json"}));
    // A link is listed by its own time; a link named quick.json to a save is in front.
    fs::remove(dir / "quick.json");
    fs::create_symlink(dir / "Trip.json", dir / "Linked.json");
    // The link's time of 1200 puts it between the Same files at 1500 and the numbered save at
    // 1000. Sorted by its target's time, 2000, it would stand beside Trip.json.
    set_time(dir / "Linked.json", 1'200);
    fs::create_symlink(dir / "Trip.json", dir / "quick.json");
    EXPECT_EQ(listing(dir.path()), (std::vector<std::string>{"quick.json", "autosave.json", "Trip.json", "Same a.json",
                                                             "Same b.json", "Linked.json", "commander-00000002.json"}));
    // Being listed does not mean being loadable: the link appears in the listing, yet loading
    // refuses it.
    EXPECT_EQ(load_game(dir / "Linked.json").error().text,
              "Cannot load " + (dir / "Linked.json").string() + ": a save must be a regular file, not a link or directory.");
    // A folder named quick.json is not a quick save.
    fs::remove(dir / "quick.json");
    fs::create_directory(dir / "quick.json");
    EXPECT_EQ(listing(dir.path()).front(), "autosave.json");
    EXPECT_EQ(listing(dir / "missing"), std::vector<std::string>{(dir / "missing").string() + ": No such file or directory"});
}

TEST(SavesFolder, LoadQuickOrLatest) {
    TempFolder dir;
    EXPECT_EQ(load_quick_or_latest(dir.path()).error().text, "No save in " + dir.path().string() + "; F5 quick-saves.");
    auto first = sample_save();
    first.acceleration = 1;
    ASSERT_TRUE(save_numbered(dir.path(), sample_save()));
    // The second save is both the newest and the highest numbered, and its different acceleration
    // tells the two contents apart.
    ASSERT_TRUE(save_numbered(dir.path(), first));
    auto latest = load_quick_or_latest(dir.path());
    ASSERT_TRUE(latest) << latest.error().text;
    EXPECT_EQ(latest->first, dir / "commander-00000002.json");
    EXPECT_EQ(latest->second, first);
    // A broken quick save is the answer; the numbered saves are not tried.
    dir.write("quick.json", "{");
    const std::string quick = (dir / "quick.json").string();
    // Only the start is compared, since the rest is the JSON parser's own wording.
    EXPECT_TRUE(load_quick_or_latest(dir.path()).error().text.starts_with("Cannot load " + quick + ": Invalid save (not JSON): "));
    // A broken numbered save, named as every load names its file.
    fs::remove(dir / "quick.json");
    // The empty file is now the latest numbered save. Its error is returned, with no step back to
    // the intact number 2.
    dir.write("commander-00000003.json", "");
    EXPECT_EQ(load_quick_or_latest(dir.path()).error().text,
              "Cannot load " + (dir / "commander-00000003.json").string() + ": Save is empty.");
}

TEST(SavesFolder, RefusalsOfLoading) {
    TempFolder dir;
    const fs::path good = dir.write("good.json", encoded());
    fs::create_symlink(good, dir / "link.json");
    fs::create_directory(dir / "folder.json");
    // One byte over the limit of 1048576, the smallest size that must be refused.
    dir.write("large.json", std::string(1'048'577, ' '));
    // Valid JSON with a supported version but no commander. Column 39 in the expected message is
    // the closing brace, where the object ends without the field.
    dir.write("corrupt.json", "{\"format\": \"orvane-save\", \"version\": 2}");
    const auto dos = orv_test::saves::commander_file("Oda Rann", "Pellucid Gate", true);
    dir.write("dos.json", orv_test::saves::as_text(dos));
    struct Case {
        const char* name;
        std::string want;  // after "Cannot load {path}: "
    };
    const Case cases[] = {
        {"missing.json", "No such file or directory"},
        {"link.json", "a save must be a regular file, not a link or directory."},
        {"folder.json", "a save must be a regular file, not a link or directory."},
        {"large.json", "save is 1048577 bytes, larger than the 1048576-byte limit."},
        {"corrupt.json", "Invalid save v2: missing field `commander` at line 1 column 39"},
        {"dos.json",
         "Legacy commander file detected (" + std::to_string(dos.size()) +
             " bytes) but its F170 body is not valid; the file was not modified. Use a native save (version 2)."},
    };
    for (const Case& c : cases) {
        const fs::path path = dir / c.name;
        EXPECT_EQ(load_game(path).error().text, "Cannot load " + path.string() + ": " + c.want) << c.name;
        // load_quick names its file once too.
        fs::remove_all(dir / "quick.json");
        std::error_code ec;
        // The earlier quick.json must be gone first, or the copy would fail and the check be
        // skipped unnoticed. Copying links as links matters as well: following link.json would
        // produce a regular file that loads. The error code keeps the missing source from
        // throwing.
        fs::copy(path, dir / "quick.json", fs::copy_options::copy_symlinks, ec);
        if (ec) continue;  // missing
        if (std::string_view(c.name) != "folder.json") {  // copying a folder copies no content
            EXPECT_EQ(load_quick(dir.path()).error().text, "Cannot load " + (dir / "quick.json").string() + ": " + c.want)
                << c.name;
        }
    }
}

TEST(SavesFolder, Deletion) {
    TempFolder dir;
    const std::string save = encoded();
    for (const char* name : {"quick.json", "autosave.json", "Trip.json", "notes.txt"}) dir.write(name, save);
    const std::string tmp = ".Trip.json.1.tmp";
    dir.write(tmp, save);
    for (const char* name : {"quick.json", "autosave.json", "Trip.json"}) EXPECT_TRUE(delete_save(dir.path(), dir / name)) << name;
    // The same refusal covers a name that is no save's, a temporary file and a save that does not
    // exist.
    for (const std::string& name : {std::string("notes.txt"), tmp, std::string("Other.json")})
        EXPECT_EQ(delete_save(dir.path(), dir / name).error().text, (dir / name).string() + ": not a commander save");
    // The name alone would fit, but the path lies outside the given folder, so it is refused.
    EXPECT_EQ(delete_save(dir.path(), "/elsewhere/Trip.json").error().text, "/elsewhere/Trip.json: not a commander save");
    // The refused files are still there, and the three deletions removed nothing else.
    EXPECT_EQ(folder_entries(dir.path()), (std::vector<std::string>{tmp, "notes.txt"}));
}

}  // namespace
