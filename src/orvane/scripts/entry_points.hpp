// How the game runs the mission scripts against the live game: every run takes a snapshot
// of the player's record and the navigator, builds the hooks over it, makes its engine
// calls and stores the leftover back, also when a call failed. The four single entries
// (open a script screen, select an entry, raise an event, report a removed object) answer
// their result and the posted texts; the per-frame pass runs the time, the watched player
// values, the crossed days and the docked event in that order, printing its errors and
// going on.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/script/menu.hpp"
#include "orv_core/script/run.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace orv_content {
class AssetLookup;
}
namespace orvane::flight {
struct Flight;
}
namespace orvane::navigation {
struct Navigator;
}

namespace orvane::scripts {

struct Assets;
struct Commerce;
class Hooks;

// What every run works on. Failures are printed on `errors` as "mission scripts: {}\n".
struct World {
    flight::Flight& record;  // holds the script runtime
    navigation::Navigator& navigator;
    const orv_content::AssetLookup& cache;
    const Commerce& commerce;
    std::ostream& errors;
};

// Prints "mission scripts: {text}\n".
void report(std::ostream& errors, std::string_view text);

// One run: the snapshot, the hooks (with `natives` for the screens that list built-in
// offers), `call` with the hooks and the run's day number, then the leftover stored back.
// The texts the run posted.
std::vector<std::string> run_once(World& world, std::vector<orv_core::script::menu::Entry> natives,
                                  const std::function<void(Hooks& hooks, std::uint32_t day)>& call);

// --- the single entries ---
struct OpenScreen {
    std::int32_t screen = 0;
};
struct Select {
    orv_core::script::menu::Entry entry;
};
struct Raise {  // event (23, 0, word)
    std::int32_t word = 0;
};
struct ObjectRemoved {
    std::int32_t id = 0;
};
using SingleEntry = std::variant<OpenScreen, Select, Raise, ObjectRemoved>;

struct Answer {
    orv_core::Result<void> result;
    std::vector<std::string> posted;
};

// Nothing when the record holds no script runtime.
std::optional<Answer> with_hooks(World& world, const Assets& assets, const SingleEntry& entry,
                                 std::vector<orv_core::script::menu::Entry> natives = {});

// --- the per-frame pass ---
struct Pass {
    bool docked = false;
    bool camera_changed = false;   // cleared by the pass
    std::uint32_t time_of_day = 0; // the runtime's time within today, 49,710 a second
    // The watched player values of the last pass (none before the first); updated.
    std::optional<std::array<std::int32_t, 5>> watched;
    std::vector<std::uint32_t> crossed;  // the DOS game's day numbers crossed since the last pass
    std::vector<std::int32_t> pulses;    // the values global 16 is pulsed with after each day
    bool docked_event = false;
};

// Starts a runtime when the record holds none (printing the failure); the posted texts.
std::vector<std::string> with_all(World& world, const Assets& assets, Pass& pass);

// A fresh runtime started for a new game on the run's day.
orv_core::Result<orv_core::script::run::Scripts> new_game(const Assets& assets, Hooks& hooks, bool docked);
// For each crossed day the day's tick, then global 16 pulsed with each value; the first
// failure ends it.
orv_core::Result<void> days(orv_core::script::run::Scripts& scripts, const Assets& assets, Hooks& hooks,
                            std::span<const std::uint32_t> crossed, bool docked, std::span<const std::int32_t> pulses);

}  // namespace orvane::scripts
