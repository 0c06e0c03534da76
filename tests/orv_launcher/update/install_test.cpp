// Installing an update over a stand-in AppImage from the stand-in release service: the
// checked install, every way it can fail (each leaving the AppImage as it was, no
// ".update" file and an empty temporary folder), what it never touches, and the leftovers
// removed at start.
#include "orv_launcher/update/install.hpp"
#include "orvane/temp_folder.hpp"
#include "support/net/release_server.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sys/stat.h>
#include <unistd.h>

namespace orv_launcher::update {
namespace {

namespace fs = std::filesystem;
using orv_test::net::ReleaseServer;
using orv_test::net::Reply;
using orvane::testing_support::TempFolder;

// Puts download_and_install, remove_leftovers and relaunch_path to work on real files and compares
// what is left on disk. An Offer holds the state of one install: offer() publishes a checksum list
// and a package, and install() then runs with TMPDIR moved to a private folder, so leftovers there
// can be seen. Routes have to be set before install(), which fetches at once. The failure tests
// build a new Offer per case, so no case sees files or requests of the one before.
constexpr std::string_view kPackageName = "orvane-0.9.28-x86_64.appimage";
const std::string kPackage = "#!/bin/sh\necho new launcher\n";
const std::string kOld = "#!/bin/sh\necho old launcher\n";

// Passes the characters on as bytes without copying them, so the text only has to live for the
// call.
std::string digest_of(std::string_view text) {
    return sha256_of({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Binary mode keeps each byte as stored. A file that cannot be opened reads as an empty string, so
// a lost AppImage shows up as a mismatch with kOld and not as an exception.
std::string read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

// The mask keeps the permission bits alone, set-user-ID and the like included, so a comparison
// with 0755 is exact.
fs::perms mode(const fs::path& p) { return fs::status(p).permissions() & fs::perms::mask; }

Reply ok(std::string body) { return Reply{.status = 200, .headers = {}, .body = std::move(body), .cut_at = std::nullopt}; }

// TMPDIR pointed at a folder of the test's own while it lives.
class TempDirScope {
public:
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    explicit TempDirScope(const fs::path& folder) {
        if (const char* old = std::getenv("TMPDIR")) old_ = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    // Runs on an early return from a failed ASSERT too, so later tests in this process get their
    // TMPDIR back. A variable that was not set is removed again, since an empty one is not the
    // same.
    ~TempDirScope() {
        if (old_)
            ::setenv("TMPDIR", old_->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }

private:
    // None means TMPDIR was not set before.
    std::optional<std::string> old_;
};

// A stand-in AppImage in a folder of its own, a private TMPDIR, and a release whose list
// and package the server offers as the case says.
struct Offer {
    // Members are initialised in the order declared: appimage and tmp are built from folder, and
    // service from server, so folder and server have to stay ahead of them.
    TempFolder folder;
    fs::path appimage = folder / "Orvane.AppImage";
    fs::path tmp = folder / "tmp";
    ReleaseServer server{2};
    // The query is empty because the constructor fills in the release by hand; nothing here asks
    // for the latest one.
    Service service{.query = "", .web = server.base() + "/orvane", .ca_file = server.ca_file(), .loopback_only = true};
    Release release;

    Offer() {
        // The unnamed stream closes at the end of this statement, so the old text is written out
        // before anything reads it.
        std::ofstream(appimage, std::ios::binary) << kOld;
        // Mode 0700 differs on purpose from the 0755 a finished install leaves, so the mode alone
        // tells an untouched AppImage from a replaced one.
        fs::permissions(appimage, fs::perms::owner_read | fs::perms::owner_write | fs::perms::owner_exec);
        fs::create_directories(tmp);
        // Has to agree with the paths offer() registers, or every fetch would miss.
        const std::string downloads = server.base() + "/orvane/releases/download/v0.9.28/";
        release = Release{.tag = "v0.9.28",
                          .page = server.base() + "/orvane/releases",
                          .asset = downloads + std::string(kPackageName),
                          .checksums = downloads + "SHA256SUMS.txt",
                          .version = {0, 9, 28}};
    }
    void offer(const std::string& list, Reply package) {
        server.route("/orvane/releases/download/v0.9.28/SHA256SUMS.txt", ok(list));
        server.route("/orvane/releases/download/v0.9.28/" + std::string(kPackageName), std::move(package));
    }
    // The scope ends only after the result has been made, so the whole install, its clean-up
    // included, sees the private TMPDIR.
    Result<void> install(const InstallSteps& steps = InstallSteps::system()) {
        TempDirScope scope(tmp);
        return download_and_install(service, release, appimage, steps);
    }
    // is_empty throws if the folder itself is gone, so this also demands that an install removes
    // only what it put there.
    bool tmp_empty() const { return fs::is_empty(tmp); }
};

// Built from kPackage, so the package text can change without a digest to edit. It has to stay
// below kPackage: constants like these are initialised in the order they are defined in the file.
const std::string kGoodList = digest_of(kPackage) + "  " + std::string(kPackageName) + "\n";

TEST(UpdateInstall, InstallsTheCheckedPackage) {
    Offer s;
    ASSERT_TRUE(s.server.ok());
    // The wanted entry comes after another file's line with a Windows line end and a blank line,
    // so the list has to be searched and not just read at its top.
    s.offer(digest_of("other") + "  other.zip\r\n\r\n" + kGoodList, ok(kPackage));
    auto installed = s.install();
    ASSERT_TRUE(installed.ok()) << installed.error().text;
    EXPECT_EQ(read(s.appimage), kPackage);
    // The old file was 0700, so 0755 shows that the mode was set by the install and not carried
    // over.
    EXPECT_EQ(mode(s.appimage), static_cast<fs::perms>(0755));
    EXPECT_FALSE(fs::exists(old_name_with(s.appimage, ".update")));
    EXPECT_TRUE(s.tmp_empty());
}

struct FailureCase {
    const char* what;
    std::optional<std::string> list;  // none: the list is not published (404)
    Reply package;
    std::string want;  // the message's start
};

TEST(UpdateInstall, FailuresLeaveTheAppImageAsItWas) {
    const Reply package_404{.status = 404, .headers = {}, .body = "", .cut_at = std::nullopt};
    // The digest is right and only the name's letter case differs, so the refusal can come from
    // nothing but the name.
    const std::string upper_case_name = digest_of(kPackage) + "  Orvane-0.9.28-x86_64.AppImage\n";
    // Each case spoils one thing. "A digest alone" follows a good entry for the package, so one
    // bad line refuses the whole list. The cut-off package fails as a download, before its digest
    // matters, while the damaged one arrives whole with one character too many and fails on the
    // digest.
    const FailureCase cases[] = {
        {"no list", std::nullopt, ok(kPackage), "The download failed: The requested URL returned error: 404"},
        {"an empty list", std::string("\n\r\n"), ok(kPackage), "The package's checksum list is empty."},
        {"unlisted", digest_of(kPackage) + " other.appimage\n", ok(kPackage),
         "SHA256SUMS.txt does not list orvane-0.9.28-x86_64.appimage."},
        {"listed in another letter case", upper_case_name, ok(kPackage),
         "SHA256SUMS.txt does not list orvane-0.9.28-x86_64.appimage."},
        {"a digest alone", kGoodList + digest_of("x") + "\n", ok(kPackage), "Bad checksum line: " + digest_of("x")},
        {"no package", kGoodList, package_404, "The download failed: The requested URL returned error: 404"},
        {"a package cut off", kGoodList, Reply{.status = 200, .headers = {}, .body = kPackage, .cut_at = 9},
         "The download failed: "},
        {"a damaged package", kGoodList, ok(kPackage + "!"), "The download does not match its checksum; it is damaged."},
    };
    for (const FailureCase& c : cases) {
        Offer s;
        ASSERT_TRUE(s.server.ok());
        if (c.list) {
            s.offer(*c.list, c.package);
        } else {
            // The package is still served, so the failure can only come from the list.
            s.server.route("/orvane/releases/download/v0.9.28/" + std::string(kPackageName), c.package);
        }
        auto installed = s.install();
        ASSERT_FALSE(installed.ok()) << c.what;
        EXPECT_TRUE(installed.error().text.starts_with(c.want)) << c.what << ": " << installed.error().text;
        EXPECT_EQ(read(s.appimage), kOld) << c.what;
        EXPECT_EQ(mode(s.appimage), static_cast<fs::perms>(0700)) << c.what;
        EXPECT_FALSE(fs::exists(old_name_with(s.appimage, ".update"))) << c.what;
        EXPECT_TRUE(s.tmp_empty()) << c.what;
    }
}

// Download and checksum succeed here, so the failure falls on the steps after them, when an
// ".update" file may already exist and has to be cleared away.
TEST(UpdateInstall, RefusedLastStepsLeaveTheAppImageAsItWas) {
    const struct {
        const char* what;
        bool chmod_refused;
        std::string want;
    } cases[] = {
        {"chmod", true, "Could not make the update executable: Operation not permitted"},
        {"rename", false, "Could not replace {} (is the folder writable?): Permission denied"},
    };
    for (const auto& c : cases) {
        Offer s;
        ASSERT_TRUE(s.server.ok());
        s.offer(kGoodList, ok(kPackage));
        // Starts from the real steps and swaps out one, so the other still acts on the disk.
        InstallSteps steps = InstallSteps::system();
        if (c.chmod_refused)
            steps.make_executable = [](const fs::path&) -> Result<void> { return Error{"Operation not permitted"}; };
        else
            steps.replace = [](const fs::path&, const fs::path&) -> Result<void> { return Error{"Permission denied"}; };
        auto installed = s.install(steps);
        ASSERT_FALSE(installed.ok()) << c.what;
        std::string want = c.want;
        // The path differs for each Offer, so it is put in for the two characters "{}" only now;
        // the chmod text has none and stays as it is.
        if (auto at = want.find("{}"); at != std::string::npos) want.replace(at, 2, s.appimage.string());
        EXPECT_EQ(installed.error().text, want);
        EXPECT_EQ(read(s.appimage), kOld) << c.what;
        EXPECT_FALSE(fs::exists(old_name_with(s.appimage, ".update"))) << c.what;
        EXPECT_TRUE(s.tmp_empty()) << c.what;
    }
}

TEST(UpdateInstall, RefusedBeforeAnyDownload) {
    Offer s;
    ASSERT_TRUE(s.server.ok());
    // A copy, so s.release keeps its package address for the calls below.
    Release no_package = s.release;
    no_package.asset.reset();
    auto refused = download_and_install(s.service, no_package, s.appimage);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, "This release has no package for this system.");
    refused = download_and_install(s.service, s.release, std::nullopt);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, "This launcher is not running from an AppImage.");
    Release no_list = s.release;
    no_list.checksums.reset();
    {
        TempDirScope scope(s.tmp);
        refused = download_and_install(s.service, no_list, s.appimage);
    }
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, "The release has no SHA256SUMS.txt, so the download cannot be checked.");
    EXPECT_TRUE(s.tmp_empty());
    // A temporary folder that cannot be made: the system's text alone.
    {
        TempDirScope scope(s.folder / "missing");
        refused = download_and_install(s.service, s.release, s.appimage);
    }
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().text, "No such file or directory");
    EXPECT_EQ(read(s.appimage), kOld);
    // No route was set, but a request would still have been recorded; an empty record shows that
    // each refusal came before the network was used.
    EXPECT_TRUE(s.server.requested().empty());
}

TEST(UpdateInstall, PlantedFilesAreNeitherUsedNorFollowed) {
    Offer s;
    ASSERT_TRUE(s.server.ok());
    s.offer(kGoodList, ok(kPackage));
    // The fixed folder name an install once used, planted with a link to a file elsewhere,
    // and a ".update" link planted beside the AppImage.
    const fs::path victim = s.folder / "victim.txt";
    std::ofstream(victim) << "keep";
    // Named after this process's own number, so an install running here would meet this very
    // folder if it still used the fixed name.
    const fs::path planted = s.tmp / ("orvane-update-" + std::to_string(::getpid()));
    fs::create_directories(planted);
    fs::create_symlink(victim, planted / "SHA256SUMS.txt");
    fs::create_symlink(victim, old_name_with(s.appimage, ".update"));
    auto installed = s.install();
    ASSERT_TRUE(installed.ok()) << installed.error().text;
    // Writing through either planted link would have changed this text.
    EXPECT_EQ(read(victim), "keep");
    EXPECT_TRUE(fs::is_symlink(planted / "SHA256SUMS.txt"));
    EXPECT_EQ(read(s.appimage), kPackage);
    // Only the planted folder is left in the temporary folder.
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(s.tmp)) left.push_back(e.path());
    EXPECT_EQ(left, std::vector<fs::path>{planted});
}

TEST(UpdateInstall, RemovesLeftovers) {
    TempFolder t;
    const fs::path exe_dir = t / "Orvane.app/Contents/MacOS";
    fs::create_directories(exe_dir);
    fs::create_directories(t / "Orvane.app.old/Contents");
    // The first two names end in ".exe.old" or ".dll.old" in some letter case and go. "keep.old"
    // lacks the inner ending and "keep.exe" the outer one, so both stay.
    for (const char* name : {"old.EXE.old", "lib.dll.old", "keep.old", "keep.exe"}) std::ofstream(exe_dir / name) << "x";
    const fs::path appimage = t / "Orvane.AppImage";
    std::ofstream(appimage) << "a";
    std::ofstream(old_name_with(appimage, ".update")) << "u";

    remove_leftovers(exe_dir, exe_dir / "orv-launcher", appimage);
    EXPECT_FALSE(fs::exists(t / "Orvane.app.old"));
    EXPECT_FALSE(fs::exists(old_name_with(appimage, ".update")));
    EXPECT_TRUE(fs::exists(appimage));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(exe_dir)) left.push_back(e.path().filename().string());
    // A folder is listed in no fixed order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"keep.exe", "keep.old"}));

    // Outside a bundle and without an AppImage nothing else is touched.
    fs::create_directories(t / "plain.old");
    remove_leftovers(t.path(), t / "orv-launcher", std::nullopt);
    EXPECT_TRUE(fs::exists(t / "plain.old"));
    EXPECT_TRUE(fs::exists(appimage));
}

TEST(UpdateInstall, RelaunchPath) {
    // An AppImage wins over the executable. Without one, the executable's file name is taken into
    // the install folder: "/x/orv-launcher" with "/opt/o" gives "/opt/o/orv-launcher".
    EXPECT_EQ(relaunch_path("/opt/o", fs::path("/x/orv-launcher"), fs::path("/a/O.AppImage")), fs::path("/a/O.AppImage"));
    EXPECT_EQ(relaunch_path("/opt/o", fs::path("/x/orv-launcher"), std::nullopt), fs::path("/opt/o/orv-launcher"));
    EXPECT_EQ(relaunch_path("/opt/o", std::nullopt, std::nullopt), std::nullopt);
    // A path ending in a slash has an empty file name, so there is nothing to start.
    EXPECT_EQ(relaunch_path("/opt/o", fs::path("/x/"), std::nullopt), std::nullopt);
    // The ending is added to the whole name and does not take the place of ".AppImage".
    EXPECT_EQ(old_name_with("/a/O.AppImage", ".update"), fs::path("/a/O.AppImage.update"));
}

}  // namespace
}  // namespace orv_launcher::update
