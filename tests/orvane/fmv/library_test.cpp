/*
 * Exercises the video library on temporary folders: finding AVI files, choosing the folder that
 * holds them, reading the listing in FMVs/manifest.json and decoding clips. Library::from_dir()
 * and Library::find() give an error, an ok result with no library in it, or a library that maps
 * upper-case clip names to path and size. load() looks a name up in that map and goes back to the
 * file, so it has to notice one that has changed or gone since. locate() chooses between the
 * possible sources.
 */
#include "orvane/fmv/library.hpp"

#include "support/install/installation.hpp"
#include "../temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace orvane::fmv {
namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

constexpr std::string_view kCd = "orv-cd-1.01-en";

// A clip that decodes to three frames, 32 wide. The listings below take its size from here,
// because find() compares the recorded size with the file's.
std::string clip_bytes() {
    const auto avi = orv_test::install::video_avi();
    return std::string(avi.begin(), avi.end());
}

// The names of a folder's entries in listing order.
std::vector<std::string> listing_order(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    return names;
}

TEST(VideoFolders, CountDataAndVideoFolder) {
    TempFolder t;
    t.write("game/a.avi", "x");
    t.write("game/B.AvI", "x");
    t.write("game/.avi", "x");      // no extension: a name that only begins with a dot
    t.write("game/c.avi.txt", "x");
    // A folder with the extension and a link to a clip must both stay out, so a.avi and B.AvI
    // alone make up the 2.
    fs::create_directories(t / "game/X.AVI");
    fs::create_symlink(t / "game/a.avi", t / "game/link.avi");
    EXPECT_EQ(count_avi(t / "game"), 2u);
    EXPECT_EQ(count_avi(t / "nowhere"), 0u);

    EXPECT_EQ(data_folder(t / "game"), std::nullopt);
    fs::create_directories(t / "other");
    fs::create_directory_symlink(t / "other", t / "game/data");  // a link is not followed
    EXPECT_EQ(data_folder(t / "game"), std::nullopt);
    // The data folder is found whatever the case of its name, and the path returned keeps the
    // spelling on disk.
    fs::create_directories(t / "game/DaTa");
    EXPECT_EQ(data_folder(t / "game"), t / "game/DaTa");
    EXPECT_EQ(data_folder(t / "nowhere"), std::nullopt);

    // The folder itself when it holds clips, else its data folder when that does, else
    // the folder itself.
    EXPECT_EQ(video_folder(t / "game"), t / "game");
    t.write("cd/DATA/ISY1.AVI", "x");
    EXPECT_EQ(video_folder(t / "cd"), t / "cd/DATA");
    t.write("empty/DATA/readme.txt", "x");
    EXPECT_EQ(video_folder(t / "empty"), t / "empty");
}

TEST(VideoLibrary, FromAFolder) {
    TempFolder t;
    // An empty folder is no error: the result is ok and holds no library. A folder that does not
    // exist is an error.
    EXPECT_FALSE(Library::from_dir(t.path())->has_value());
    const auto missing = Library::from_dir(t / "nowhere");
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error().text, (t / "nowhere").string() + ": No such file or directory");

    t.write("ISY25.AVI", "12345");
    t.write("isy25.avi", "123");
    t.write("c1.Avi", "1");
    t.write("notes.txt", "1");
    const auto library = Library::from_dir(t.path());
    ASSERT_TRUE(library.ok() && library->has_value());
    const auto& clips = (*library)->clips();
    // Four files give two clips: notes.txt is skipped, and both spellings of ISY25 share one
    // upper-case key. The two can stand side by side only on a case-sensitive file system.
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ((*library)->folder(), t.path());
    EXPECT_EQ(clips.at("C1"), (Clip{t / "c1.Avi", 1}));
    // Of the two names of one clip, the one listed later wins.
    std::string later;
    // Directory order is unspecified, so the winner is worked out from a listing of the same
    // folder. The sizes 5 and 3 tell the two files apart.
    for (const std::string& name : listing_order(t.path()))
        if (name == "ISY25.AVI" || name == "isy25.avi") later = name;
    EXPECT_EQ(clips.at("ISY25").path, t / later);
    EXPECT_EQ(clips.at("ISY25").size, later == "ISY25.AVI" ? 5u : 3u);
}

// The content cache's listing in FMVs/manifest.json.
TEST(VideoLibrary, FromTheListing) {
    struct Case {
        std::string label;
        std::string manifest;                       // empty: no listing
        std::function<void(const TempFolder&)> set;  // more files
        std::string want;                           // error text, "" for clips, "none" for no library
        std::string_view profile = kCd;
    };
    const std::string clip = clip_bytes();
    // A valid listing may hold files that are not AVI and keys such as format; one clip has to
    // come out of it.
    const std::string listed = R"({"files": [{"path": "isy1.avi", "size": )" + std::to_string(clip.size()) +
                               R"(}, {"path": "readme.txt", "size": 5}], "format": 1})";
    const auto put_clip = [clip](const TempFolder& t) { t.write("FMVs/isy1.avi", clip); };
    // {L} stands for the manifest's path and {F} for the FMVs folder, known only once the
    // temporary folder exists. Columns in parse errors count from 1: 31 is the brace that closes
    // the entry without a size, 35 the closing quote of the second "path". An entry must be a bare
    // file name, so any folder part is refused. In messages control characters are escaped and a
    // long name is cut to 64 characters and "...".
    const std::vector<Case> cases = {
        {"the clips of the listing", listed, put_clip, ""},
        {"only the CD release has one", listed, put_clip, "none", "orv-floppy-1.02-en"},
        {"no listing", "", nullptr, "none"},
        {"a listing that is a folder", "", [](const TempFolder& t) { fs::create_directories(t / "FMVs/manifest.json"); },
         "none"},
        {"no AVI entries", R"({"files": [{"path": "a.txt", "size": 1}]})", nullptr, "none"},
        {"a listing too large", "", [](const TempFolder& t) { t.write("FMVs/manifest.json", std::string(1'048'577, ' ')); },
         "{L} is too large"},
        {"missing size", R"({"files": [{"path": "isy1.avi"}]})", nullptr,
         "{L}: missing field `size` at line 1 column 31"},
        {"duplicate path", R"({"files": [{"path": "a.avi", "path": "b.avi", "size": 1}]})", nullptr,
         "{L}: duplicate field `path` at line 1 column 35"},
        {"not JSON", "{", nullptr, "{L}: EOF while parsing an object at line 1 column 1"},
        {"a folder part", R"({"files": [{"path": "sub/isy1.avi", "size": 1}]})", nullptr,
         "{L}: sub/isy1.avi is not a file name"},
        {"a parent folder", R"({"files": [{"path": "../x.avi", "size": 1}]})", nullptr, "{L}: ../x.avi is not a file name"},
        // A listed name is the file's text: escaped, and cut when long.
        {"a name with ESC and a line feed", R"({"files": [{"path": "a\u001b[2J\nb.avi", "size": 1}]})", nullptr,
         "{F}/a\\u{1b}[2J\\nb.avi: No such file or directory"},
        {"a folder part with a C1 control", R"({"files": [{"path": "s/\u009b2J.avi", "size": 1}]})", nullptr,
         "{L}: s/\\u{9b}2J.avi is not a file name"},
        {"a long name", R"({"files": [{"path": ")" + std::string(200'000, 'k') + R"(.avi", "size": 1}]})", nullptr,
         "{F}/" + std::string(64, 'k') + "...: File name too long"},
        {"a listed clip missing", R"({"files": [{"path": "gone.AVI", "size": 1}]})", nullptr,
         "{F}/gone.AVI: No such file or directory"},
        {"another size", R"({"files": [{"path": "isy1.avi", "size": 7}]})", put_clip,
         "{F}/isy1.avi is " + std::to_string(clip.size()) + " bytes, not the 7 the manifest records"},
        {"a listed link", R"({"files": [{"path": "isy1.avi", "size": 1}]})",
         [](const TempFolder& t) {
             // The target is 1 byte long, as listed, so the size cannot be the reason for refusal:
             // it has to be the link itself.
             t.write("elsewhere.avi", "1");
             fs::create_symlink(t / "elsewhere.avi", t / "FMVs/isy1.avi");
         },
         "{F}/isy1.avi: not a regular file"},
    };
    for (const Case& c : cases) {
        TempFolder t;
        // Made for every case, so that "no listing" tests a missing manifest and not a missing
        // folder.
        fs::create_directories(t / "FMVs");
        if (!c.manifest.empty()) t.write("FMVs/manifest.json", c.manifest);
        // Runs after the manifest is written and may put something else in its place. Calling an
        // empty std::function would throw, hence the test.
        if (c.set) c.set(t);
        const auto library = Library::find(t.path(), c.profile);
        if (c.want == "none") {
            // The streamed text is evaluated only when the check fails, so error() is not asked of
            // an ok result.
            ASSERT_TRUE(library.ok()) << c.label << ": " << library.error().text;
            EXPECT_FALSE(library->has_value()) << c.label;
        } else if (c.want.empty()) {
            ASSERT_TRUE(library.ok() && library->has_value()) << c.label;
            EXPECT_EQ((*library)->folder(), t / "FMVs");
            ASSERT_EQ((*library)->clips().size(), 1u);
            EXPECT_EQ((*library)->clips().at("ISY1"), (Clip{t / "FMVs/isy1.avi", clip.size()}));
            // Lookup ignores case: "Isy1" finds the key ISY1.
            EXPECT_EQ((*library)->load("Isy1")->frames.size(), 3u);
        } else {
            std::string want = c.want;
            if (auto at = want.find("{L}"); at != std::string::npos) want.replace(at, 3, (t / "FMVs/manifest.json").string());
            if (auto at = want.find("{F}"); at != std::string::npos) want.replace(at, 3, (t / "FMVs").string());
            ASSERT_FALSE(library.ok()) << c.label;
            EXPECT_EQ(library.error().text, want) << c.label;
        }
    }
}

TEST(VideoLibrary, Load) {
    TempFolder t;
    t.write("v/ISY2.AVI", clip_bytes());
    t.write("v/bad.avi", "RIFF....WAVE");
    t.write("v/grows.avi", clip_bytes());
    // bad.avi is listed too, as from_dir() goes by name and size; its content is first judged by
    // load().
    auto library = Library::from_dir(t / "v");
    ASSERT_TRUE(library.ok() && library->has_value());
    const Library& lib = **library;

    const auto video = lib.load("isy2");
    ASSERT_TRUE(video.ok()) << video.error().text;
    EXPECT_EQ(video->frames.size(), 3u);
    EXPECT_EQ(video->width, 32u);

    EXPECT_EQ(lib.load("isy3").error().text, "no video isy3 in " + (t / "v").string());
    EXPECT_EQ(lib.load("BAD").error().text, (t / "v/bad.avi").string() + ": not a RIFF AVI file");
    // A clip replaced by one of another size after the library was made.
    std::ofstream(t / "v/grows.avi", std::ios::app) << "more";
    EXPECT_EQ(lib.load("grows").error().text, (t / "v/grows.avi").string() + " changed size since it was listed");
    fs::remove(t / "v/ISY2.AVI");
    EXPECT_EQ(lib.load("ISY2").error().text, (t / "v/ISY2.AVI").string() + ": No such file or directory");

    // A listed clip past the decoder's limit is refused before it is read.
    t.write("FMVs/big.avi", "");
    // One byte past the limit. The listing repeats that size as a literal, 33,554,433 = 32 x
    // 1,048,576 + 1, and must change along with kClipLimit, or find() would stop at a size
    // mismatch and load() would never be reached.
    fs::resize_file(t / "FMVs/big.avi", kClipLimit + 1);
    t.write("FMVs/manifest.json", R"({"files": [{"path": "big.avi", "size": 33554433}]})");
    const auto big = Library::find(t.path(), kCd);
    ASSERT_TRUE(big.ok() && big->has_value());
    EXPECT_EQ((*big)->load("big").error().text, (t / "FMVs/big.avi").string() + " is larger than the decoder accepts");
}

TEST(VideoLibrary, Locate) {
    TempFolder t;
    const std::string clip = clip_bytes();
    fs::create_directories(t / "game");
    fs::create_directories(t / "videos/DATA");

    // A --videos folder without clips of its own uses its DATA folder; without any it is an
    // error.
    auto none = locate(t.path(), t / "game", t / "videos", kCd);
    // A folder the caller names is binding: without clips it is an error, with no fallback to the
    // listing or the game's data. The message names the folder given, not its DATA folder.
    ASSERT_FALSE(none.ok());
    EXPECT_EQ(none.error().text, (t / "videos").string() + " has no AVI files");
    t.write("videos/DATA/ISY1.AVI", clip);
    auto given = locate(t.path(), t / "game", t / "videos", kCd);
    ASSERT_TRUE(given.ok() && given->has_value());
    EXPECT_EQ((*given)->folder(), t / "videos/DATA");

    // Without one: nothing, then the listing when the game's data folder holds no clips,
    // then the data folder.
    EXPECT_FALSE(locate(t.path(), t / "game", std::nullopt, kCd)->has_value());
    t.write("FMVs/c2.avi", clip);
    t.write("FMVs/manifest.json", R"({"files": [{"path": "c2.avi", "size": )" + std::to_string(clip.size()) + "}]}");
    // An empty data folder must not hide the listing.
    fs::create_directories(t / "game/data");
    auto listed = locate(t.path(), t / "game", std::nullopt, kCd);
    ASSERT_TRUE(listed.ok() && listed->has_value());
    EXPECT_EQ((*listed)->folder(), t / "FMVs");
    // Now both sources have clips, and the game's own data folder wins over the listing.
    t.write("game/data/c3.avi", clip);
    auto data = locate(t.path(), t / "game", std::nullopt, kCd);
    ASSERT_TRUE(data.ok() && data->has_value());
    EXPECT_EQ((*data)->folder(), t / "game/data");
    EXPECT_EQ((*data)->clips().count("C3"), 1u);
}

}  // namespace
}  // namespace orvane::fmv
