/*
 * Runs script events against a working copy of the game state and writes the outcome back. Both
 * with_hooks, for one event, and with_all, for a whole pass, go through run_once, which takes a
 * snapshot, hands the hooks to a callable and stores what they finish with. The script runtime
 * itself stays in the player's record and is used there directly. with_all also starts that
 * runtime when there is none, and keeps the watched values in the pass for comparison by the next
 * one.
 */
#include "orvane/scripts/entry_points.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/commerce.hpp"
#include "orvane/scripts/hooks.hpp"
#include "orvane/scripts/snapshot.hpp"

#include <ostream>

namespace orvane::scripts {

namespace {

using orv_core::Result;
using orv_core::script::run::Scripts;

constexpr std::uint32_t kPulseGlobal = 16;
// The player-changed events of the five watched values, in their order.
constexpr std::array<std::int32_t, 5> kWatchedVariables = {4, 13, 14, 15, 16};
constexpr std::int32_t kRaiseType = 23;

// Prints a failed step's text; true when it succeeded.
bool reported(std::ostream& errors, const Result<void>& result) {
    if (!result.ok()) report(errors, result.error().text);
    return result.ok();
}

}  // namespace

void report(std::ostream& errors, std::string_view text) { errors << "mission scripts: " << text << '\n'; }

std::vector<std::string> run_once(World& world, std::vector<orv_core::script::menu::Entry> natives,
                                  const std::function<void(Hooks&, std::uint32_t)>& call) {
    std::vector<std::string> posted;
    Snapshot snapshot = Snapshot::take(world.record, world.navigator, world.cache, world.commerce);
    // The day is read here because the next statement moves the snapshot away.
    const std::uint32_t day = day_of(snapshot.clock);
    Hooks hooks(std::move(snapshot), PlayerRefs::of(world.record), world.navigator.random, posted,
                world.cache.payload("base:world/system-tables"), std::move(natives), world.commerce);
    call(hooks, day);
    // The callable returns nothing, so this store happens even when a script step failed: changes
    // made before the failure are kept.
    std::move(hooks).finish().store(world.record, world.navigator);
    return posted;
}

std::optional<Answer> with_hooks(World& world, const Assets& assets, const SingleEntry& entry,
                                 std::vector<orv_core::script::menu::Entry> natives) {
    // Checked before run_once, so without a runtime no snapshot is taken and nothing is stored.
    if (!world.record.scripts) return std::nullopt;
    Result<void> result;
    auto posted = run_once(world, std::move(natives), [&](Hooks& hooks, std::uint32_t day) {
        Scripts& scripts = *world.record.scripts;
        const auto& image = assets.image;
        result = std::visit(
            [&](const auto& e) -> Result<void> {
                using E = std::decay_t<decltype(e)>;
                // The last branch takes whatever the others do not name, so a new alternative that
                // has an id would compile and be handled as a removal.
                if constexpr (std::is_same_v<E, OpenScreen>)
                    return scripts.open_screen(image, hooks, day, e.screen);
                else if constexpr (std::is_same_v<E, Select>)
                    return scripts.select(image, hooks, day, e.entry);
                else if constexpr (std::is_same_v<E, Raise>)
                    return scripts.raise(image, hooks, day, {.type = kRaiseType, .first = 0, .second = e.word});
                else
                    return scripts.object_removed(image, hooks, day, e.id);
            },
            entry);
    });
    return Answer{.result = std::move(result), .posted = std::move(posted)};
}

Result<Scripts> new_game(const Assets& assets, Hooks& hooks, bool docked) {
    Scripts scripts = Scripts::create(assets.image);
    ORV_TRY_VOID(scripts.new_game(assets.image, hooks, hooks.day(), assets.stories, docked));
    return scripts;
}

Result<void> days(Scripts& scripts, const Assets& assets, Hooks& hooks, std::span<const std::uint32_t> crossed,
                  bool docked, std::span<const std::int32_t> pulses) {
    // Each day's pulses follow its daily run and precede the next day: two days and three pulses
    // give two daily runs and six pulses. With no day crossed, no pulse is sent. The first failure
    // drops all that remains.
    for (const std::uint32_t day : crossed) {
        ORV_TRY_VOID(scripts.daily(assets.image, hooks, day, assets.stories, docked));
        for (const std::int32_t value : pulses)
            ORV_TRY_VOID(scripts.pulse(assets.image, hooks, day, kPulseGlobal, value));
    }
    return {};
}

std::vector<std::string> with_all(World& world, const Assets& assets, Pass& pass) {
    return run_once(world, {}, [&](Hooks& hooks, std::uint32_t day) {
        auto& runtime = world.record.scripts;
        // A failed start leaves the runtime empty, so a later pass tries again.
        if (!runtime) {
            auto started = new_game(assets, hooks, pass.docked);
            if (started.ok())
                runtime = std::move(*started);
            else
                report(world.errors, started.error().text);
        }
        if (!runtime) return;
        const auto& image = assets.image;
        if (!pass.docked) runtime->engine.menu.active = false;
        if (pass.camera_changed) {
            // Cleared before the call, so a failure is not repeated next pass.
            pass.camera_changed = false;
            reported(world.errors, runtime->engine.camera_changed(image, hooks));
        }
        reported(world.errors, runtime->time(image, hooks, day, pass.time_of_day));
        // Read after the time step, so that its changes count in this pass.
        const auto watched = hooks.watched();
        if (pass.watched) {
            for (std::size_t k = 0; k < watched.size(); ++k) {
                if (watched[k] == (*pass.watched)[k]) continue;
                if (!reported(world.errors, runtime->player_changed(image, hooks, day, kWatchedVariables[k]))) break;
            }
        }
        // Stored even after a failed event, so the skipped ones are not raised later. A first pass
        // only sets this baseline.
        pass.watched = watched;
        reported(world.errors, days(*runtime, assets, hooks, pass.crossed, pass.docked, pass.pulses));
        if (pass.docked_event) runtime->docked();
    });
}

}  // namespace orvane::scripts
