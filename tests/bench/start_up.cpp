// The game's start as a player meets it: the test variant `orvane-fixture --root R --start 3
// --skip-intro` started as a process of its own on the floppy synthetic installation (with
// its DATA folder, as `synthetic-game --layout floppy --videos` writes it), timed from the
// exec to the first frame the X server draws into its window, beside the dynamic loader's
// own share of it. Needs an X display (a private Xvfb) with the RECORD extension, through
// which the server tells this program, as it carries them out, of the game's requests:
// the window's MapWindow and the first PutImage or MIT-SHM ShmPutImage, the first present.
// Each of five runs is ended (SIGKILL) once its first frame is drawn; the counters give
// the median:
//   first_frame_ms  exec to the first presented frame
//   window_ms       exec to the window's map request
//   loader_ms       the dynamic loader's own start-up time (LD_DEBUG=statistics, its
//                   timestamp counter ticks turned into time) in a run of `--version`
//   version_ms      exec to the exit of `orvane-fixture --version`, which answers before
//                   the game's own start
//   faults          the minor and major page faults of the process at its first frame
// BM_FirstPresent gives the cost of a first present of the frame the game starts with
// (a fresh presenter into a fresh window) beside a later one: the share of the start that
// the first present takes. Run the release build on one core, its Xvfb beside it:
//   Xvfb -displayfd 3 -screen 0 1920x1440x24 -nolisten tcp 3>display &
//   DISPLAY=:$(cat display) taskset -c 2 build/bench/tests/bench/bench_start_up
// `--music` renders music.bin into the data root first (the start then loads it);
// `--game FILE` starts another build's test variant (a baseline) instead of this build's.
#include "support/build/build_files.hpp"
#include "support/exe/synthetic_exe.hpp"
#include "support/install/game_folder.hpp"

#include "orv_content/cache/archive.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/display/game_window.hpp"
#include "orvane/display/presenter.hpp"
#include "orvane/screen/screen.hpp"
#include "orvane/settings/config.hpp"
#include "support/install/installation_cache.hpp"

#include "baseline.hpp"

#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/extensions/record.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <x86intrin.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr int kShmPutImage = 3;  // the MIT-SHM request that draws a shared image
bool g_music = false;
// The program started: the test variant of this build, or another build's (`--game FILE`)
// for a baseline.
std::string g_game = ORVANE_FIXTURE_BINARY;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// A child process started with posix_spawn: standard input from /dev/null, its standard
// output and error into `out` (a file), the environment this program's with `extra` added.
std::optional<pid_t> spawn(const std::vector<std::string>& args, const std::vector<std::string>& extra, const fs::path& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> env_text = extra;
    for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed) return std::nullopt;
    return pid;
}

// The minor and major page faults of a running process so far.
double page_faults(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    double faults = 0;
    // After the name: state(3) ppid pgrp session tty tpgid flags minflt(10) cminflt majflt(12)
    for (int k = 3; k <= 12 && (fields >> f); ++k)
        if (k == 10 || k == 12) faults += std::strtod(f.c_str(), nullptr);
    return faults;
}

// Timestamp counter ticks per millisecond, measured against the steady clock.
double ticks_per_ms() {
    const auto t0 = Clock::now();
    const unsigned long long c0 = __rdtsc();
    while (Clock::now() - t0 < std::chrono::milliseconds(100)) {
    }
    const unsigned long long c1 = __rdtsc();
    return static_cast<double>(c1 - c0) / ms(Clock::now() - t0);
}

// The requests of new clients of the display that mark the start's milestones, as the
// server carries them out. Two connections: one drives the recording, one controls it.
class RequestWatch {
public:
    RequestWatch() {
        control_ = XOpenDisplay(nullptr);
        data_ = XOpenDisplay(nullptr);
        int major = 0, minor = 0;
        if (!control_ || !data_ || !XRecordQueryVersion(control_, &major, &minor)) {
            error_ = "an X display with the RECORD extension is needed (DISPLAY)";
            return;
        }
        int first_event = 0, first_error = 0;
        if (!XQueryExtension(control_, "MIT-SHM", &shm_opcode_, &first_event, &first_error)) shm_opcode_ = -1;
        // One range from CreateWindow to PutImage (the requests between are passed over),
        // and MIT-SHM's ShmPutImage.
        XRecordRange* core = XRecordAllocRange();
        core->core_requests.first = X_CreateWindow;
        core->core_requests.last = X_PutImage;
        XRecordRange* shm = XRecordAllocRange();
        int count = 1;
        if (shm_opcode_ >= 0) {
            shm->ext_requests.ext_major.first = static_cast<unsigned char>(shm_opcode_);
            shm->ext_requests.ext_major.last = static_cast<unsigned char>(shm_opcode_);
            shm->ext_requests.ext_minor.first = kShmPutImage;
            shm->ext_requests.ext_minor.last = kShmPutImage;
            count = 2;
        }
        XRecordRange* ranges[] = {core, shm};
        XRecordClientSpec clients = XRecordFutureClients;
        context_ = XRecordCreateContext(control_, XRecordFromClientSequence, &clients, 1, ranges, count);
        XFree(core);
        XFree(shm);
        XSync(control_, False);
        if (!context_ || !XRecordEnableContextAsync(data_, context_, &RequestWatch::intercepted, reinterpret_cast<XPointer>(this)))
            error_ = "the X server refused the recording context";
    }
    ~RequestWatch() {
        if (context_) {
            // The data connection stays busy with the recording until its last reply has
            // been taken.
            XRecordDisableContext(control_, context_);
            XSync(control_, False);
            const Clock::time_point give_up = Clock::now() + std::chrono::seconds(2);
            while (!ended_ && Clock::now() < give_up) {
                pollfd p{ConnectionNumber(data_), POLLIN, 0};
                ::poll(&p, 1, 2);
                XRecordProcessReplies(data_);
            }
            XRecordFreeContext(control_, context_);
            XSync(control_, False);
        }
        if (data_ && ended_) XCloseDisplay(data_);
        if (control_) XCloseDisplay(control_);
    }
    RequestWatch(const RequestWatch&) = delete;
    RequestWatch& operator=(const RequestWatch&) = delete;

    const std::string& error() const { return error_; }
    void reset() {
        windows_.clear();
        mapped_.reset();
        presented_.reset();
    }
    // Takes what the server has recorded, waiting at most until `deadline` for the first
    // present.
    bool wait_for_present(Clock::time_point deadline) {
        while (!presented_ && Clock::now() < deadline) {
            pollfd p{ConnectionNumber(data_), POLLIN, 0};
            ::poll(&p, 1, 2);
            XRecordProcessReplies(data_);
        }
        return presented_.has_value();
    }
    std::optional<Clock::time_point> mapped() const { return mapped_; }
    std::optional<Clock::time_point> presented() const { return presented_; }

private:
    static void intercepted(XPointer self_pointer, XRecordInterceptData* data) {
        auto* self = reinterpret_cast<RequestWatch*>(self_pointer);
        const Clock::time_point now = Clock::now();
        // Every request recorded names its window or drawable in its second word: the
        // windows made since the run began are the game's, and an image put into one of
        // them (not into the pixmap of a cursor) is a present.
        if (data->category == XRecordFromClient && data->data_len >= 2) {
            const unsigned char opcode = data->data[0];
            std::uint32_t id = 0;
            std::memcpy(&id, data->data + 4, sizeof id);
            const bool window = std::find(self->windows_.begin(), self->windows_.end(), id) != self->windows_.end();
            const bool shm_put = static_cast<int>(opcode) == self->shm_opcode_ && data->data[1] == kShmPutImage;
            if (opcode == X_CreateWindow) self->windows_.push_back(id);
            if (opcode == X_MapWindow && window && !self->mapped_) self->mapped_ = now;
            if ((opcode == X_PutImage || shm_put) && window && !self->presented_) self->presented_ = now;
        }
        if (data->category == XRecordEndOfData) self->ended_ = true;
        XRecordFreeData(data);
    }

    Display* control_ = nullptr;
    Display* data_ = nullptr;
    XRecordContext context_ = 0;
    int shm_opcode_ = -1;
    bool ended_ = false;
    std::vector<std::uint32_t> windows_;
    std::optional<Clock::time_point> mapped_;
    std::optional<Clock::time_point> presented_;
    std::string error_;
};

// The data root of the runs: the floppy synthetic installation with its DATA folder.
struct DataRoot {
    DataRoot()
        : x(orv_test::exe::synthetic_exe(orv_test::exe::Release::Floppy)),
          folder(x.exe, x.mission_dat, {"VESSAMND.EXE", true}) {}
    const orv_test::exe::SyntheticExe& x;
    orv_test::install::GameFolder folder;
};

// The dynamic loader's start-up time of one `--version` run, from its statistics lines.
std::optional<double> loader_ms(const fs::path& log, double per_ms) {
    std::ifstream in(log);
    std::string line;
    constexpr std::string_view kHead = "total startup time in dynamic loader: ";
    while (std::getline(in, line)) {
        const std::size_t at = line.find(kHead);
        if (at != std::string::npos) return std::strtod(line.c_str() + at + kHead.size(), nullptr) / per_ms;
    }
    return std::nullopt;
}

void BM_StartToFirstFrame(benchmark::State& bench) {
    RequestWatch watch;
    if (!watch.error().empty()) return bench.SkipWithError(watch.error().c_str());
    const DataRoot data;
    const fs::path root = data.folder.root();
    const fs::path log = root / "run.log";
    const std::string& binary = g_game;
    if (g_music) {
        const auto pid = spawn({binary, "--root", root.string(), "--prepare-music"}, {}, log);
        int status = 0;
        if (!pid || ::waitpid(*pid, &status, 0) != *pid || status != 0)
            return bench.SkipWithError("--prepare-music failed");
    }
    const double per_ms = ticks_per_ms();

    std::vector<double> first, window, faults, loader, version;
    for (auto _ : bench) {
        for (int run = 0; run < kRuns; ++run) {
            // The game's own start.
            watch.reset();
            const Clock::time_point exec = Clock::now();
            const auto pid = spawn({binary, "--root", root.string(), "--start", "3", "--skip-intro"}, {}, log);
            if (!pid) return bench.SkipWithError("the game could not be started");
            const bool presented = watch.wait_for_present(exec + std::chrono::seconds(20));
            const double run_faults = page_faults(*pid);
            ::kill(*pid, SIGKILL);
            ::waitpid(*pid, nullptr, 0);
            if (!presented) return bench.SkipWithError(("no frame was presented; see " + log.string()).c_str());
            first.push_back(ms(*watch.presented() - exec));
            window.push_back(watch.mapped() ? ms(*watch.mapped() - exec) : 0);
            faults.push_back(run_faults);

            // The loader alone: a run that ends at `--version`, timed, and once more with
            // the loader's statistics.
            const Clock::time_point begun = Clock::now();
            const auto answer = spawn({binary, "--version"}, {}, log);
            if (!answer) return bench.SkipWithError("the game could not be started");
            ::waitpid(*answer, nullptr, 0);
            version.push_back(ms(Clock::now() - begun));
            const auto counted = spawn({binary, "--version"}, {"LD_DEBUG=statistics"}, log);
            if (!counted) return bench.SkipWithError("the game could not be started");
            ::waitpid(*counted, nullptr, 0);
            if (auto t = loader_ms(log, per_ms)) loader.push_back(*t);
            std::fprintf(stderr, "run %d: first frame %.1f ms, window %.1f ms, loader %.1f ms, --version %.1f ms, %.0f faults\n",
                         run + 1, first.back(), window.back(), loader.empty() ? 0.0 : loader.back(), version.back(),
                         faults.back());
        }
    }
    bench.counters["first_frame_ms"] = median(first);
    bench.counters["window_ms"] = median(window);
    bench.counters["loader_ms"] = median(loader);
    bench.counters["version_ms"] = median(version);
    bench.counters["faults"] = median(faults);
    bench.counters["first_frame_max_ms"] = *std::max_element(first.begin(), first.end());
}
BENCHMARK(BM_StartToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

// The first present of a run against a later one: a fresh presenter puts the frame the
// screen starts with into a fresh window of the default preferences' size (its buffers
// and the window's shared image made on the way), then presents it again.
void BM_FirstPresent(benchmark::State& bench) {
    Display* probe = XOpenDisplay(nullptr);
    if (!probe) return bench.SkipWithError("an X display is needed (DISPLAY)");
    XCloseDisplay(probe);
    const auto& archive = orv_test::install::installation_cache(orv_test::exe::Release::Floppy);
    if (!archive) return bench.SkipWithError(archive.error().text.c_str());
    auto cache = orv_content::read(*archive);
    if (!cache) return bench.SkipWithError(cache.error().text.c_str());
    auto screen = orvane::screen::Screen::create(*cache);
    if (!screen) return bench.SkipWithError(screen.error().text.c_str());
    const orvane::settings::Config config;
    const orvane::display::WindowRequest request = orvane::display::window_request(config.display, false);
    std::vector<double> first, later;
    for (auto _ : bench) {
        auto window = orvane::display::open_window("bench_start_up", request);
        if (!window) return bench.SkipWithError(window.error().text.c_str());
        orvane::display::Presenter presenter;
        const Clock::time_point t0 = Clock::now();
        auto shown = presenter.present(*window, screen->rgb, config.display);
        const Clock::time_point t1 = Clock::now();
        auto again = presenter.present(*window, screen->rgb, config.display);
        const Clock::time_point t2 = Clock::now();
        if (!shown || !again) return bench.SkipWithError("the present failed");
        first.push_back(ms(t1 - t0));
        later.push_back(ms(t2 - t1));
        bench.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    }
    bench.counters["first_ms"] = median(first);
    bench.counters["later_ms"] = median(later);
    bench.counters["window_width"] = static_cast<double>(request.width);
    bench.counters["window_height"] = static_cast<double>(request.height);
}
BENCHMARK(BM_FirstPresent)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRuns);

// Takes this program's own arguments out of argv before the benchmark library reads it.
void take_arguments(int& argc, char** argv) {
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--music") {
            g_music = true;
            continue;
        }
        if (std::string_view(argv[i]) == "--game" && i + 1 < argc) {
            g_game = argv[++i];
            continue;
        }
        argv[kept++] = argv[i];
    }
    argc = kept;
}

}  // namespace

int main(int argc, char** argv) {
    take_arguments(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
