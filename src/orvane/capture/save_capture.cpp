// --capture-save: a new game's save taken through the file and resumed, pictured before and
// after, and reported. The round trip must give back the navigator's saved state and the
// player's record exactly.
#include "orvane/capture/captures.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/files.hpp"
#include "orv_core/base/format.hpp"
#include "orvane/capture/shots.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/saves/folder.hpp"

#include <string>
#include <system_error>
#include <vector>

namespace orvane {
namespace {

namespace fs = std::filesystem;
using orv_core::Error;
using orv_core::format;
using orv_core::Result;

// A list of numbers as "[a, b, c]".
template <class List>
std::string list_text(const List& values) {
    // A length above 1 means an item already follows the bracket, so the first gets no comma and
    // an empty list gives "[]".
    std::string out = "[";
    for (const auto& v : values) out += (out.size() > 1 ? ", " : "") + format("{}", v);
    return out + "]";
}

// The missions as "[id in system, ...]", "done" after a completed one and "nowhere" for one
// without a system.
std::string missions_text(const std::vector<saves::Mission>& missions) {
    // A completed mission 5 in system 0x1f followed by an open mission 6 without a system gives
    // "[5 in 0x1f done, 6 in nowhere]".
    std::string out = "[";
    for (const saves::Mission& m : missions) {
        if (out.size() > 1) out += ", ";
        out += format("{} in {}", m.id, m.system ? format("{:#x}", *m.system) : std::string("nowhere"));
        if (m.completed) out += " done";
    }
    return out + "]";
}

// The two "round-trip equal" lines are fixed text, not results, so this may be called only after
// compare_round_trip has succeeded. The navigator's system_index must be a valid index into its
// entries.
std::string report(const saves::SaveGame& save, const fs::path& file, std::uintmax_t bytes,
                   const navigation::Navigator& navigator) {
    const navigation::Entry& system = navigator.entries[navigator.system_index];
    const orv_core::npc::Legal& legal = navigator.legal;
    return format("native save format: {} version {}\nfile: {}\nbytes: {}\ncommander: {}\nsystem: {} ({:#x})\n"
                  "flight state: round-trip equal\nnavigator state: round-trip equal\noriginal-flight flag: {}\n"
                  "time acceleration: {}\nlegal: wanted={} alert={} offences={} fines={}\nranks: {}\nmissions: {}\n",
                  save.format, save.version, orv_core::files::path_text(file), bytes, save.commander.name,
                  system.name, system.code, save.original_flight, save.acceleration, legal.wanted, legal.alert,
                  legal.offences, list_text(legal.fines), list_text(save.commander.ranks),
                  missions_text(save.commander.missions));
}

// Also the error for a loaded save that has no navigation part at all.
constexpr std::string_view kNavigatorDiffers = "Save capture: navigator did not resume byte-for-byte.";
constexpr std::string_view kFlightDiffers = "Save capture: flight state did not resume byte-for-byte.";

}  // namespace

// The navigator is compared as the state saved again from the rebuilt one, so the check covers its
// reconstruction as well as the file; the flight record is compared as loaded. When both differ,
// the navigator's text is the one returned. A written save without navigation counts as a
// difference.
Result<void> compare_round_trip(const saves::SaveGame& written, const navigation::NavigatorSave& resumed,
                                const flight::Flight& loaded) {
    if (!written.navigation || !(*written.navigation == resumed)) return Error{std::string(kNavigatorDiffers)};
    if (!(written.state == loaded)) return Error{std::string(kFlightDiffers)};
    return {};
}

Result<void> write_save_capture(const fs::path& folder, const orv_content::VerifiedCache& cache, std::ostream& log) {
    ORV_TRY_VOID(make_capture_folder(folder));
    const orv_content::CacheLookup lookup(cache);
    ORV_TRY(const navigation::Navigator navigator, navigation::Navigator::for_new_game(lookup, kSaveCaptureStart));
    flight::Flight player;
    // The hold is lengthened before its slots are set, because indexing does not grow it and
    // kSaveCaptureHold reaches slot 19.
    flight::lengthen_hold(player.hold);
    for (const auto& [slot, units] : kSaveCaptureHold) player.hold[slot] = units;
    const saves::SaveGame save = saves::SaveGame::create(saves::Commander::defaults(), player, navigator.save_state());

    const fs::path file = folder / kSaveCaptureFile;
    std::error_code ec;
    // Takes away the save of an earlier run, so that the load below reads what this run wrote. A
    // missing file is no error, and other errors are ignored here.
    fs::remove(file, ec);
    ORV_TRY_VOID(saves::save_atomic(file, save));

    ORV_TRY(screen::Screen screen, screen::Screen::create(cache));
    Result<model_viewer::ModelViewer> front = model_viewer::ModelViewer::create(cache);
    // The pointer refers into front, which must therefore live until the last draw. A model front
    // that cannot be made does not end the capture; both pictures are then drawn without one.
    model_viewer::ModelViewer* model_front = front.ok() ? &*front : nullptr;
    CaptureLog shots(log);
    screen.draw(player, screen::ViewRecord{}, model_front);
    shots.note(write_shot(folder, "save-before.ppm", screen.output));

    // From here on the picture and the report use the loaded save and the resumed navigator, so
    // they show what came through the file and not the values still in memory.
    ORV_TRY(const saves::SaveGame loaded, saves::load_game(file));
    // Keeps the dereference in from_save below from reaching an empty optional.
    if (!loaded.navigation) return Error{std::string(kNavigatorDiffers)};
    ORV_TRY(const navigation::Navigator resumed, navigation::Navigator::from_save(lookup, *loaded.navigation));
    // Compared before anything more is written: a mismatch ends the capture with the save file and
    // the first picture attempted, but no second picture or report from this run.
    ORV_TRY_VOID(compare_round_trip(save, resumed.save_state(), loaded.state));
    screen.draw(loaded.state, screen::ViewRecord{}, model_front);
    shots.note(write_shot(folder, "save-after.ppm", screen.output));

    // A successful call clears ec, so an error left by the earlier remove is not mistaken for one
    // here.
    const std::uintmax_t bytes = fs::file_size(file, ec);
    if (ec) return Error{format("Cannot write save evidence: {}", orv_core::files::system_text(ec.value()))};
    const std::string text = report(loaded, file, bytes, resumed);
    // The span views the characters of text without copying them, so text must outlive the call.
    const auto written = write_capture_file(
        folder / "save-roundtrip.txt", std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    // Returns ahead of shots.end(), so when a picture failed too, the report's error is the one
    // given.
    if (!written) return Error{format("Cannot write save evidence: {}", written.error().text)};
    return shots.end();
}

}  // namespace orvane
