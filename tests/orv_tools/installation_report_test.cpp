/*
 * Builds small throwaway installations on disk and checks what inspect_game reports about them.
 * Each row of the main table starts from a complete installation, alters it through a Tree and
 * states the findings expected after the leading inspection_only warning; one loop runs the rows
 * and compares the report with them. The fixture files hold short strings, and fixture_tables()
 * takes its sizes and digests from those same strings, so a complete installation is recognised. A
 * row may add a closing check that sees the tree still on disk, and one of these changes it again
 * to test external::recorded_bytes. Two smaller tests cover the default release tables and the
 * accepted executable names.
 */
#include "orv_content/cache/catalogue.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/sha256.hpp"
#include "orv_tools/installation/external.hpp"
#include "orv_tools/installation/report.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace orv_tools {
namespace {

namespace fs = std::filesystem;
using orv_core::format;
using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view s) { return Bytes(s.begin(), s.end()); }
std::string hex(const Bytes& b) { return orv_core::sha256::hex(b); }

// 21 bytes long. The row that tests a recognised size with another digest changes only the last
// letter, so a new text here needs a matching one of equal length there.
const Bytes kExe = bytes_of("MZ fixture executable");
const Bytes kMission = bytes_of("fixture missions");
Bytes cabin(int n) { return bytes_of(format("fixture cockpit {}", n)); }
// Only NOWT may be empty, so it is the one effect written with no bytes; the others get 4 bytes,
// an even number, as 16-bit samples need.
Bytes effect(std::string_view name) { return name == "NOWT" ? Bytes{} : bytes_of("pcm!"); }
// Starts with the 8-byte signature the inspection looks for, and the name after it makes each
// song's digest differ.
Bytes song(std::string_view name) { return bytes_of(format("HMIMIDIP{}", name)); }

// Release tables that recognise the fixture installation as the floppy release.
const ReleaseTables& fixture_tables() {
    // The digests, arrays and tables are all static, so the returned reference, and whatever the
    // tables may refer to, stays valid for the whole run. They are built on the first call, which
    // comes from a test body and so after kExe and kMission exist.
    static const std::string exe = hex(kExe);
    static const std::string mission = hex(kMission);
    static const std::string cabins[6] = {hex(cabin(0)), hex(cabin(1)), hex(cabin(2)), hex(cabin(3)), hex(cabin(4)), hex(cabin(5))};
    // 64 digits, the length of a SHA-256 in hex, for the two releases that the fixture is not.
    static const std::string other(64, '0');
    // The sizes are 21, 23 and 25 bytes, so the fixture executable can match the first row only.
    static const ReleaseRow rows[] = {
        {"orv-floppy-1.02-en", "fixture floppy", kExe.size(), exe},
        {"orv-cd-1.01-en", "fixture CD", kExe.size() + 2, other},
        {"orv-shareware-1.06-en", "fixture shareware", kExe.size() + 4, other},
    };
    // Only the missions and the six cockpit pictures have a digest here. Effects and songs are
    // judged by their form alone, which is why a song cut down to its signature still passes.
    static const ExpectedDigest digests[] = {
        {"MISSION.DAT", mission}, {"CABIN0.BMP", cabins[0]}, {"CABIN1.BMP", cabins[1]}, {"CABIN2.BMP", cabins[2]},
        {"CABIN3.BMP", cabins[3]}, {"CABIN4.BMP", cabins[4]}, {"CABIN5.BMP", cabins[5]},
    };
    static const ReleaseTables tables{rows, digests, {}};
    return tables;
}

// A temporary folder holding the game folder `game` and whatever a case adds beside it.
class Tree {
public:
    // The process id keeps parallel runs apart and the counter keeps the trees of one run apart.
    // Process ids are reused, so a folder left behind by an earlier run is cleared before the new
    // one is made.
    Tree() {
        static int counter = 0;
        root_ = fs::temp_directory_path() / format("orv-inspect-{}-{}", ::getpid(), counter++);
        fs::remove_all(root_);
        fs::create_directories(game());
    }
    ~Tree() { fs::remove_all(root_); }
    // The destructor deletes the folder, so a copy would delete it while the other object still
    // used it.
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    fs::path root() const { return root_; }
    fs::path game() const { return root_ / "game"; }
    // Joins the name exactly as given and does not ignore case. After a rename, later calls must
    // use the new spelling.
    fs::path at(std::string_view rel) const { return game() / rel; }

    // Makes missing parent folders, so writing DATA/INTRO.AVI also creates DATA, and replaces an
    // existing file. The stream is a temporary that closes at the end of the statement, so the
    // content is on disk before the inspection opens the file.
    void write(std::string_view rel, const Bytes& content) const {
        fs::create_directories(at(rel).parent_path());
        std::ofstream(at(rel), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(content.data()), static_cast<std::streamsize>(content.size()));
    }
    // Takes a file or a whole folder, and does nothing if the name is absent.
    void remove(std::string_view rel) const { fs::remove_all(at(rel)); }
    void rename(std::string_view from, std::string_view to) const { fs::rename(at(from), at(to)); }
    // The first argument is the name of the link and the second what it points to, the reverse of
    // create_symlink.
    void link(std::string_view rel, const fs::path& target) const { fs::create_symlink(target, at(rel)); }
    void folder(std::string_view rel) const { fs::create_directories(at(rel)); }
    // Growing an empty file fills it with zero bytes, so a file sized to 8388608 has the same
    // digest as Bytes(8388608, 0), which the expected text relies on.
    void sized(std::string_view rel, std::uintmax_t size) const {
        write(rel, {});
        fs::resize_file(at(rel), size);
    }

    // Every file of a complete installation, named as the inspection names them.
    void complete() const {
        // No DATA folder is made, so even a complete installation draws the no_video_media
        // warning; that is why kNoVideo appears in nearly every row.
        write("VESSAMND.EXE", kExe);
        write("MISSION.DAT", kMission);
        for (int n = 0; n < 6; ++n) write(format("CABIN{}.BMP", n), cabin(n));
        for (std::string_view e : orv_content::catalogue::kEffectNames) write(format("FX/{}.RAW", e), effect(e));
        for (std::string_view s : orv_content::catalogue::kSongNames) write(format("MUSIC/{}.HMP", s), song(s));
    }

private:
    fs::path root_;
};

// Expected texts must spell paths as the error texts do, so both go through path_text.
std::string shown(const fs::path& p) { return orv_core::files::path_text(p); }

// Leaves out the severity, which the loop derives from the code.
struct Finding {
    std::string code;
    std::string path;
    std::string message;
};

const std::string kNoVideoText = "No optional CD media directory; floppy installations normally have no videos.";
// Copies kNoVideoText while the program starts, so it must stay below it: objects in one file are
// built in the order they are defined.
const Finding kNoVideo{"no_video_media", "DATA", kNoVideoText};
const std::string kMissingText = "Required original file is missing; copy a complete installed game into this directory.";
const std::string kPcmText = "Expected non-empty 16-bit PCM (an even number of bytes); only NOWT.RAW may be empty.";
const std::string kHmpText =
    "Expected an original HMP file beginning HMIMIDIP. MIDI replacements are not inspected by this initial tool.";
const std::string kNotDirectoryText = "Expected a directory, not a file or symbolic link.";

// Rebuilds the whole message from the bytes the row put on disk, size and digest included, since
// the loop compares messages in full.
std::string unsupported(const Bytes& exe) {
    return format(
        "Unrecognized executable: {} bytes, SHA-256 {}. Recognized inputs: English floppy 1.02, CD 1.01 and Ostrel "
        "Club shareware 1.06. Patched outputs need separate validation; no offsets will be guessed.",
        exe.size(), hex(exe));
}

// Takes the expected digest as hex but the found content as raw bytes, which it hashes itself.
std::string mismatch(std::string_view expected, const Bytes& found) {
    return format(
        "Original content does not match the verified English releases: expected SHA-256 {}, found {}. Keep "
        "modified art in a separate graphics pack.",
        expected, hex(found));
}

// Rows fill the fields by position, so one that sets a late field must write out those before it:
// a refused row spells out game and a null more first. A row that stops after its findings expects
// the installation to fail.
struct Case {
    const char* label;
    std::function<void(const Tree&)> change;  // applied to a complete installation
    // Every finding but the leading inspection_only warning, in the report's order; the
    // messages are functions of the tree since some name its paths.
    std::function<std::vector<Finding>(const Tree&)> findings;
    bool passed = false;
    const char* game = "game";                   // the folder inspected, below the tree's root
    // Runs after the shared checks, while the tree still exists, so it may change the files again.
    std::function<void(const Tree&, const Inspection&)> more = nullptr;
    bool refused = false;                        // the inspection itself fails: no report
};

const std::string kNotAFolderText =
    ": game directory does not exist or is not a directory; supply an installed/extracted copy, not a disc image or "
    "patch installer";

// For findings that do not depend on the tree's paths. The list is captured by value because the
// returned function outlives the argument.
std::function<std::vector<Finding>(const Tree&)> just(std::vector<Finding> f) {
    return [f](const Tree&) { return f; };
}

// Findings are listed in ascending order of path: CABIN3.BMP comes before DATA, and DATA before
// FX, MISSION.DAT, MUSIC and VESSAMND.EXE. A new row has to keep to that order, as the loop
// compares by position.
TEST(Inspection, EdgeCases) {
    const Case kCases[] = {
        {"complete installation", [](const Tree&) {}, just({kNoVideo}), true, "game",
         [](const Tree&, const Inspection& r) {
             ASSERT_TRUE(r.profile.has_value());
             EXPECT_EQ(r.profile->id, "orv-floppy-1.02-en");
             EXPECT_EQ(r.profile->label, "fixture floppy");
             ASSERT_EQ(r.files.size(), 48u);  // executable, missions, 6 cockpits, 23 effects, 17 songs
             // Files are sorted by path, which fixes the indices: cockpits 0 to 5, effects 6 to
             // 28, missions 29, songs 30 to 46 and the executable 47. Adding a file to the fixture
             // shifts those after it.
             EXPECT_EQ(r.files[0].path, "CABIN0.BMP");
             EXPECT_EQ(r.files[6].path, "FX/AIROPEN.RAW");
             EXPECT_EQ(r.files[29].path, "MISSION.DAT");
             EXPECT_EQ(r.files[30].path, "MUSIC/BABAYAGA.HMP");
             EXPECT_EQ(r.files[47], (FileRecord{"VESSAMND.EXE", hex(kExe), kExe.size()}));
             EXPECT_TRUE(std::is_sorted(r.files.begin(), r.files.end(),
                                        [](const FileRecord& a, const FileRecord& b) { return a.path < b.path; }));
             EXPECT_EQ(r.video_count, 0u);
             EXPECT_EQ(r.bitmap_count, 0u);
         }},
        {"game folder is a file",
         [](const Tree& t) {
             // The folder has to go first, since a file cannot be opened for writing where a
             // folder stands.
             fs::remove_all(t.game());
             std::ofstream(t.game()) << "x";
         },
         just({}), false, "game", nullptr, true},
        {"game folder is missing", [](const Tree& t) { fs::remove_all(t.game()); }, just({}), false, "game", nullptr, true},
        {"game folder through a symbolic link", [](const Tree& t) { fs::create_symlink(t.game(), t.root() / "linked"); },
         just({kNoVideo}), true, "linked"},
        {"only vessamnd.dat",
         [](const Tree& t) {
             t.remove("VESSAMND.EXE");
             t.write("vessamnd.dat", kExe);
         },
         just({kNoVideo}), true, "game",
         [](const Tree&, const Inspection& r) {
             // The record carries the upper-case name although the file on disk is vessamnd.dat.
             EXPECT_EQ(r.files.back(), (FileRecord{"VESSAMND.DAT", hex(kExe), kExe.size()}));
         }},
        {"no executable", [](const Tree& t) { t.remove("VESSAMND.EXE"); },
         just({kNoVideo, {"missing_file", "VESSAMND.EXE", kMissingText}})},
        {"both executables: the .EXE is used", [](const Tree& t) { t.write("VESSAMND.DAT", bytes_of("other")); },
         just({kNoVideo}), true, "game",
         [](const Tree&, const Inspection& r) { EXPECT_EQ(r.files.back().path, "VESSAMND.EXE"); }},
        {"no .EXE and an ambiguous .DAT",
         [](const Tree& t) {
             // With no .EXE, two matching .DAT files count as no executable at all and the finding
             // names VESSAMND.EXE. Two matching .EXE files, in the next row, give a read_error
             // instead. Both rows need a temporary folder on a file system that tells case apart.
             t.remove("VESSAMND.EXE");
             t.write("VESSAMND.DAT", kExe);
             t.write("vessamnd.DAT", kExe);
         },
         just({kNoVideo, {"missing_file", "VESSAMND.EXE", kMissingText}})},
        {"two executables differing in case", [](const Tree& t) { t.write("vessamnd.exe", kExe); },
         [](const Tree& t) {
             return std::vector<Finding>{
                 kNoVideo,
                 {"read_error", "VESSAMND.EXE",
                  shown(t.game()) + ": multiple entries match VESSAMND.EXE ignoring case; remove the ambiguity"}};
         }},
        {"executable is a symbolic link",
         [](const Tree& t) {
             // The target holds the right bytes, so the finding can only come from the link
             // itself. A link to the whole game folder, by contrast, is accepted.
             t.write("real.bin", kExe);
             t.remove("VESSAMND.EXE");
             t.link("VESSAMND.EXE", t.at("real.bin"));
         },
         [](const Tree& t) {
             return std::vector<Finding>{
                 kNoVideo,
                 {"read_error", "VESSAMND.EXE", shown(t.at("VESSAMND.EXE")) + ": expected a regular file, not a link or directory"}};
         }},
        {"executable over 8 MiB", [](const Tree& t) { t.sized("VESSAMND.EXE", 8388609); },
         [](const Tree& t) {
             // 8388608 is 8 x 1024 x 1024, and this file is one byte longer. The next row sits
             // exactly on the limit, so it is read and hashed and fails only as an unknown
             // release.
             return std::vector<Finding>{
                 kNoVideo, {"read_error", "VESSAMND.EXE", shown(t.at("VESSAMND.EXE")) + ": file exceeds 8388608-byte inspection limit"}};
         }},
        {"executable of exactly 8 MiB is read", [](const Tree& t) { t.sized("VESSAMND.EXE", 8388608); },
         just({kNoVideo, {"unsupported_executable", "VESSAMND.EXE", unsupported(Bytes(8388608, 0))}})},
        {"recognised size, other digest",
         [](const Tree& t) { t.write("VESSAMND.EXE", bytes_of("MZ fixture executablf")); },
         just({kNoVideo, {"unsupported_executable", "VESSAMND.EXE", unsupported(bytes_of("MZ fixture executablf"))}})},
        {"modified cockpit picture", [](const Tree& t) { t.write("CABIN3.BMP", bytes_of("retouched")); },
         just({{"content_mismatch", "CABIN3.BMP", mismatch(hex(cabin(3)), bytes_of("retouched"))}, kNoVideo})},
        {"modified missions", [](const Tree& t) { t.write("MISSION.DAT", bytes_of("x")); },
         just({kNoVideo, {"content_mismatch", "MISSION.DAT", mismatch(hex(kMission), bytes_of("x"))}})},
        {"missing cockpit picture", [](const Tree& t) { t.remove("CABIN5.BMP"); },
         just({{"missing_file", "CABIN5.BMP", kMissingText}, kNoVideo})},
        {"empty BIP effect", [](const Tree& t) { t.write("FX/BIP.RAW", {}); },
         just({kNoVideo, {"invalid_pcm", "FX/BIP.RAW", kPcmText}})},
        {"3-byte effect", [](const Tree& t) { t.write("FX/CHIME.RAW", bytes_of("abc")); },
         just({kNoVideo, {"invalid_pcm", "FX/CHIME.RAW", kPcmText}})},
        {"odd NOWT effect", [](const Tree& t) { t.write("FX/NOWT.RAW", bytes_of("a")); },
         just({kNoVideo, {"invalid_pcm", "FX/NOWT.RAW", kPcmText}})},
        {"7-byte song", [](const Tree& t) { t.write("MUSIC/INTRO.HMP", bytes_of("HMIMIDI")); },
         just({kNoVideo, {"invalid_hmp", "MUSIC/INTRO.HMP", kHmpText}})},
        {"song of the signature alone", [](const Tree& t) { t.write("MUSIC/INTRO.HMP", bytes_of("HMIMIDIP")); },
         just({kNoVideo}), true},
        {"song with another signature", [](const Tree& t) { t.write("MUSIC/BAREM.HMP", bytes_of("MThd....data")); },
         just({kNoVideo, {"invalid_hmp", "MUSIC/BAREM.HMP", kHmpText}})},
        {"missing song", [](const Tree& t) { t.remove("MUSIC/QQVOLKEN2.HMP"); },
         just({kNoVideo, {"missing_file", "MUSIC/QQVOLKEN2.HMP", kMissingText}})},
        {"missing FX folder", [](const Tree& t) { t.remove("FX"); },
         just({kNoVideo, {"missing_directory", "FX", "Required asset directory is missing."}})},
        {"FX a symbolic link to a folder",
         [](const Tree& t) {
             // The link leads to a full set of effects and is refused all the same. One finding
             // covers the folder; none follow for the 23 effects in it.
             t.rename("FX", "fx-real");
             t.link("FX", t.at("fx-real"));
         },
         just({kNoVideo, {"invalid_directory", "FX", kNotDirectoryText}})},
        {"FX a file",
         [](const Tree& t) {
             t.remove("FX");
             t.write("FX", bytes_of("x"));
         },
         just({kNoVideo, {"invalid_directory", "FX", kNotDirectoryText}})},
        {"two FX folders differing in case", [](const Tree& t) { t.folder("fx"); },
         [](const Tree& t) {
             // The added fx folder is empty, yet its name alone makes the lookup ambiguous. The
             // message names the folder searched, while the finding's path names the entry wanted.
             return std::vector<Finding>{
                 kNoVideo, {"read_error", "FX", shown(t.game()) + ": multiple entries match FX ignoring case; remove the ambiguity"}};
         }},
        {"missing MUSIC folder", [](const Tree& t) { t.remove("MUSIC"); },
         just({kNoVideo, {"missing_directory", "MUSIC", "Required asset directory is missing."}})},
        {"names in lower case on disk",
         [](const Tree& t) {
             // Each folder is renamed before the file in it, so the file's path already uses the
             // new folder name.
             t.rename("MISSION.DAT", "mission.dat");
             t.rename("CABIN2.BMP", "Cabin2.bmp");
             t.rename("FX", "fx");
             t.rename("fx/BIP.RAW", "fx/bip.raw");
             t.rename("MUSIC", "Music");
             t.rename("Music/INTRO.HMP", "Music/intro.hmp");
         },
         just({kNoVideo}), true, "game",
         [](const Tree& t, const Inspection& r) {
             // Recorded as the inspection names them, and found again that way.
             for (std::string_view p : {"MISSION.DAT", "CABIN2.BMP", "FX/BIP.RAW", "MUSIC/INTRO.HMP"}) {
                 auto record = std::find_if(r.files.begin(), r.files.end(), [&](const FileRecord& f) { return f.path == p; });
                 ASSERT_NE(record, r.files.end()) << p;
                 auto bytes = external::recorded_bytes(t.game(), *record);
                 ASSERT_TRUE(bytes.ok()) << bytes.error().text;
                 EXPECT_EQ(bytes->size(), record->size);
             }
         }},
        {"DATA media counted",
         [](const Tree& t) {
             // Only the first two files count, one as a video and one as a bitmap, which shows
             // that the extension is matched in any case. The rest must be passed over: a name
             // that is nothing but .avi, a folder, a symbolic link, a name whose last extension is
             // .txt, one without an extension and one ending in a dot. With a video found, the
             // no_video_media warning goes away.
             t.write("DATA/INTRO.AVI", bytes_of("v"));
             t.write("DATA/a.Bmp", bytes_of("b"));
             t.write("DATA/.avi", bytes_of("v"));
             t.folder("DATA/X.AVI");
             t.link("DATA/link.avi", t.at("DATA/INTRO.AVI"));
             t.write("DATA/b.bmp.txt", bytes_of("b"));
             t.write("DATA/README", bytes_of("r"));
             t.write("DATA/end.", bytes_of("r"));
         },
         just({}), true, "game",
         [](const Tree&, const Inspection& r) {
             EXPECT_EQ(r.video_count, 1u);
             EXPECT_EQ(r.bitmap_count, 1u);
         }},
        {"DATA a file", [](const Tree& t) { t.write("DATA", bytes_of("x")); },
         just({{"invalid_directory", "DATA", kNotDirectoryText}, kNoVideo})},
        {"re-reading recorded files", [](const Tree&) {}, just({kNoVideo}), true, "game",
         [](const Tree& t, const Inspection& r) {
             // Both records are copies taken before the files change, so they keep the size and
             // digest seen by the inspection. VESSAMND.EXE sorts last, so back() is the
             // executable.
             auto bip = *std::find_if(r.files.begin(), r.files.end(), [](const FileRecord& f) { return f.path == "FX/BIP.RAW"; });
             auto exe = r.files.back();
             auto same = external::recorded_bytes(t.game(), bip);
             ASSERT_TRUE(same.ok()) << same.error().text;
             EXPECT_EQ(*same, effect("BIP"));

             t.write("FX/BIP.RAW", bytes_of("PCM!"));  // same size, other content
             // Both contents are 4 bytes, so comparing sizes could not reveal the change; the
             // digest has to.
             auto changed = external::recorded_bytes(t.game(), bip);
             ASSERT_FALSE(changed.ok());
             EXPECT_EQ(changed.error().text, "FX/BIP.RAW: source changed after inspection; retry with a stable installation");

             t.remove("FX/BIP.RAW");
             auto gone = external::recorded_bytes(t.game(), bip);
             ASSERT_FALSE(gone.ok());
             EXPECT_EQ(gone.error().text, "FX/BIP.RAW: source disappeared after inspection");

             // A missing folder must read the same as a missing file, with the text naming the
             // recorded path in both cases.
             t.remove("FX");
             gone = external::recorded_bytes(t.game(), bip);
             ASSERT_FALSE(gone.ok());
             EXPECT_EQ(gone.error().text, "FX/BIP.RAW: source disappeared after inspection");

             // Re-reads allow 16 MiB, the executable included.
             t.sized("VESSAMND.EXE", 16777217);
             // 16777217 is one byte over 16 x 1024 x 1024. The content has changed too, but the
             // size limit is what gets reported, so it is checked before the digest.
             auto big = external::recorded_bytes(t.game(), exe);
             ASSERT_FALSE(big.ok());
             EXPECT_EQ(big.error().text, shown(t.at("VESSAMND.EXE")) + ": file exceeds 16777216-byte inspection limit");

             // VESSAMND.EXE is still over the limit here, yet the ambiguity is reported: the name
             // is looked up before the size is checked.
             t.write("vessamnd.exe", kExe);
             auto ambiguous = external::recorded_bytes(t.game(), exe);
             ASSERT_FALSE(ambiguous.ok());
             EXPECT_EQ(ambiguous.error().text,
                       shown(t.game()) + ": multiple entries match VESSAMND.EXE ignoring case; remove the ambiguity");
         }},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.label);
        // A new tree for each row keeps changes from leaking into the next. Its destructor removes
        // the folder at the end of each pass, also after continue or a failed ASSERT.
        Tree tree;
        tree.complete();
        c.change(tree);
        // Joined to the root and not to game(), so that a row can inspect a folder beside it, such
        // as the link named linked.
        auto report = inspect_game(tree.root() / c.game, fixture_tables());
        if (c.refused) {
            // A failed ASSERT in this loop ends the whole test and leaves later rows unrun, while
            // a failed EXPECT goes on. ASSERT is therefore kept for what the following lines
            // depend on.
            ASSERT_FALSE(report.ok());
            EXPECT_EQ(report.error().text, shown(tree.root() / c.game) + kNotAFolderText);
            continue;
        }
        ASSERT_TRUE(report.ok()) << report.error().text;
        const Inspection& r = *report;

        ASSERT_FALSE(r.diagnostics.empty());
        EXPECT_EQ(r.diagnostics[0].code, "inspection_only");
        EXPECT_EQ(r.diagnostics[0].path, "");
        EXPECT_EQ(r.diagnostics[0].severity, Severity::Warning);
        // Worked out after the change but before more, which may alter the tree again.
        const std::vector<Finding> want = c.findings(tree);
        // The extra one is the inspection_only warning at index 0, so want[i] pairs with
        // diagnostics[i + 1]. The sizes must agree before the loop below may index both lists.
        ASSERT_EQ(r.diagnostics.size(), want.size() + 1);
        for (std::size_t i = 0; i < want.size(); ++i) {
            const Diagnostic& d = r.diagnostics[i + 1];
            EXPECT_EQ(d.code, want[i].code) << i;
            EXPECT_EQ(d.path, want[i].path) << i;
            EXPECT_EQ(d.message, want[i].message) << i;
            // no_video_media is the only expected finding that is a warning; any other code must
            // be an error.
            EXPECT_EQ(d.severity, d.code == "no_video_media" ? Severity::Warning : Severity::Error) << i;
        }
        // Warnings alone do not fail an installation: rows that expect only kNoVideo pass, and
        // those with an error do not.
        EXPECT_EQ(r.passed, c.passed);
        // The release is recognised unless a finding is about the executable.
        const bool exe_finding = std::any_of(want.begin(), want.end(), [](const Finding& f) { return f.path.starts_with("VESSAMND"); });
        // Recognition is separate from passing: with a song missing, passed is false but the
        // release is still known.
        EXPECT_EQ(r.profile.has_value(), !exe_finding);
        // An ASSERT that fails inside more only leaves that function, and the loop goes on to the
        // next row.
        if (c.more) c.more(tree, r);
    }
}

// The shipped tables hold no real release values: a complete installation is refused with an
// unsupported executable and a content mismatch for each of the seven checked files.
TEST(Inspection, ShippedTablesRecogniseNothing) {
    Tree tree;
    tree.complete();
    // Without a second argument the inspection uses its default tables instead of the fixture's.
    auto report = inspect_game(tree.game());
    ASSERT_TRUE(report.ok());
    EXPECT_FALSE(report->passed);
    EXPECT_FALSE(report->profile.has_value());
    int unsupported_count = 0, mismatches = 0;
    for (const Diagnostic& d : report->diagnostics) {
        if (d.code == "unsupported_executable") ++unsupported_count;
        if (d.code == "content_mismatch") {
            ++mismatches;
            // Where the tables have no digest, the message says so in its place and still gives
            // the digest found.
            EXPECT_TRUE(d.message.find("expected SHA-256 unknown (not in this build), found ") != std::string::npos) << d.message;
        }
    }
    EXPECT_EQ(unsupported_count, 1);
    // The missions and the six cockpit pictures.
    EXPECT_EQ(mismatches, 7);
    // The total of 10 rules out findings of any other kind, so effects and songs must pass even
    // with these tables.
    EXPECT_EQ(report->diagnostics.size(), 1u + 1u + 7u + 1u);  // inspection_only, unsupported, mismatches, no video
    ASSERT_EQ(std::size(kRecognisedReleases), 3u);
    EXPECT_EQ(kRecognisedReleases[0].id, "orv-floppy-1.02-en");
    EXPECT_EQ(kRecognisedReleases[1].id, "orv-cd-1.01-en");
    EXPECT_EQ(kRecognisedReleases[2].id, "orv-shareware-1.06-en");
}

// The match is exact, in upper case and without trimming. It suits the names the inspection
// records, not the spelling found on disk, which may be vessamnd.exe.
TEST(Inspection, IsExecutable) {
    EXPECT_TRUE(is_executable("VESSAMND.EXE"));
    EXPECT_TRUE(is_executable("VESSAMND.DAT"));
    EXPECT_FALSE(is_executable("vessamnd.exe"));
    EXPECT_FALSE(is_executable("VESSAMND.EXE "));
    EXPECT_FALSE(is_executable("MISSION.DAT"));
}

}  // namespace
}  // namespace orv_tools
