/*
 * Drives the script engine and the news library together on behalf of the game. Entry points that
 * run scripts build a short-lived Bridge over the library, the game and today's day number, or
 * call another entry point that does, and pass it to the engine, which calls back through it.
 * Where issues are published, the engine runs first, then the library draws through a Draws, and
 * announce feeds the publications back to the scripts. Engine and library are the state that lasts
 * between calls and the two parts that are saved.
 */
#include "orv_core/script/run.hpp"

#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include <algorithm>

namespace orv_core::script::run {
namespace {

// The globals of a hit: the victim, a second value and the amount (which the scripts
// leave as the damage that stands).
constexpr std::uint32_t kDamageVictim = 13;
constexpr std::uint32_t kDamageSecond = 14;
constexpr std::uint32_t kDamageAmount = 12;

// These three query opcodes are answered by the library in Bridge::query; the game's own query
// sees the others.
constexpr std::uint8_t kQueryPublished = 32;
constexpr std::uint8_t kQueryRandomWord = 45;
constexpr std::uint8_t kQueryArticleWord = 46;

constexpr std::int32_t kEventPublished = 7;
constexpr std::int32_t kEventObjectRemoved = 22;

// An operand the host was given, or 0 when the statement or query had fewer.
std::int32_t operand(std::span<const std::int32_t> values, std::size_t k) { return k < values.size() ? values[k] : 0; }
// Negative values wrap to large unsigned ones, so -1 becomes 4,294,967,295, while a missing
// operand becomes 0.
std::uint32_t index(std::span<const std::int32_t> values, std::size_t k) {
    return static_cast<std::uint32_t>(operand(values, k));
}

}  // namespace

// --- Draws -----------------------------------------------------------------------------

std::int32_t Draws::global(std::uint32_t number) { return number < globals_.size() ? globals_[number] : 0; }
std::uint32_t Draws::bounded(std::uint32_t n) { return game_.bounded(n); }
std::uint32_t Draws::advance() { return game_.advance(); }

// --- Bridge ----------------------------------------------------------------------------

std::int32_t Bridge::player(std::int32_t number) { return game_.player(number); }
void Bridge::set_player(std::int32_t number, std::int32_t value) { game_.set_player(number, value); }
std::uint32_t Bridge::random() { return game_.random(); }

std::int32_t Bridge::query(std::uint8_t opcode, std::span<const std::int32_t> operands) {
    switch (opcode) {
        case kQueryPublished: return library_.has_published(index(operands, 0), operand(operands, 1)) ? 1 : 0;
        case kQueryRandomWord: {
            // The globals are an empty span here, so a global the library asks for through this
            // context reads as 0. The random numbers still come from the game.
            Draws draws(game_, {});
            return static_cast<std::int32_t>(library_.random_word(index(operands, 0), draws));
        }
        case kQueryArticleWord: {
            Draws draws(game_, {});
            return static_cast<std::int32_t>(
                library_.article_word(index(operands, 0), index(operands, 1), operand(operands, 2), draws));
        }
        default: return game_.query(opcode, operands);
    }
}

std::optional<engine::Event> Bridge::assign(std::uint8_t destination, std::span<const std::int32_t> indexes,
                                            std::int32_t value) {
    return game_.assign(destination, indexes, value);
}

// Opcode 10 is the one library statement whose result goes back to the engine; 11 to 18 answer 0,
// and other opcodes return what the game answers. Operands that are absent read as 0 instead of
// failing.
std::int32_t Bridge::statement(std::uint8_t opcode, std::span<const std::int32_t> values,
                               std::span<const std::uint8_t> text) {
    // Taken up front for opcodes 11 to 18, whose first value is the journal. Opcode 10 reads that
    // same value as the masthead and leaves this variable alone.
    const std::uint32_t journal = index(values, 0);
    switch (opcode) {
        case 10:  // text; masthead, next issue day, period, retention
            return library_.open_journal(text, operand(values, 0), index(values, 1), index(values, 2),
                                         index(values, 3), today_);
        case 11: library_.set_stocked(journal, true); return 0;
        case 12: library_.set_stocked(journal, false); return 0;
        case 13: library_.close_journal(journal); return 0;
        case 14: library_.add_record(journal, operand(values, 1), operand(values, 2)); return 0;
        case 15: library_.remove(journal, operand(values, 1)); return 0;
        case 16: library_.replace_article(journal, operand(values, 1), operand(values, 2)); return 0;
        case 17: library_.subscribe(journal, index(values, 1), today_); return 0;
        case 18: library_.unsubscribe(journal); return 0;
        default: return game_.statement(opcode, values, text);
    }
}

std::vector<menu::Entry> Bridge::native_entries(std::int32_t screen) { return game_.native_entries(screen); }

// --- Scripts ---------------------------------------------------------------------------

Scripts Scripts::create(const Image& image) { return Scripts{engine::Engine::create(image), {}}; }

// The old state is cleared before mission 0 starts, because the start and the scheduling already
// run with the bridge and may add instances, subscriptions, timers and library changes that must
// survive. An error in either step returns before the library publishes its first issues.
Result<void> Scripts::new_game(const Image& image, Game& game, std::uint32_t today, Stories stories, bool docked) {
    // Generations are kept, so ids from before the new game never match a new instance.
    for (engine::Instance& in : engine.instances) {
        // Slots at or below kFree hold no running instance and keep their status as it is.
        if (in.status <= engine::kFree) continue;
        in.status = engine::kFree;
        in.locals.clear();
    }
    engine.subscriptions.clear();
    library.reset_for_new_game();
    engine.timers = {};

    Bridge bridge(library, game, today);
    std::uint32_t parameters = 0;
    ORV_TRY_VOID(engine.start(image, bridge, 0, 0, 0, parameters));
    ORV_TRY_VOID(engine.schedule(image, bridge));
    // Tested after the engine steps, as they share this library through the bridge. If it already
    // counts as started, no first issues are drawn or announced.
    if (library.started) return {};
    // Draws views the engine's globals without copying them, so the library sees the values the
    // scripts have just left.
    Draws draws(game, engine.globals);
    const std::vector<journal_library::Published> first = library.start(stories, today, docked, draws);
    return announce(image, game, today, first);
}

// The day ticks come first, so what the scripts change today, in globals or journals, already
// counts when the library picks the day's issues. If a tick fails, nothing is published.
Result<void> Scripts::daily(const Image& image, Game& game, std::uint32_t today, Stories stories, bool docked) {
    Bridge bridge(library, game, today);
    ORV_TRY_VOID(engine.day_ticks(image, bridge, today));
    Draws draws(game, engine.globals);
    const std::vector<journal_library::Published> issues = library.daily(stories, today, docked, draws);
    return announce(image, game, today, issues);
}

Result<void> Scripts::time(const Image& image, Game& game, std::uint32_t today, std::uint32_t time) {
    Bridge bridge(library, game, today);
    return engine.time_ticks(image, bridge, today, time);
}

Result<void> Scripts::set_global(const Image& image, Game& game, std::uint32_t today, std::uint32_t n,
                                 std::int32_t value) {
    Bridge bridge(library, game, today);
    return engine.set_global(image, bridge, n, value);
}

Result<void> Scripts::pulse(const Image& image, Game& game, std::uint32_t today, std::uint32_t n, std::int32_t value) {
    Bridge bridge(library, game, today);
    return engine.pulse(image, bridge, n, value);
}

// The value passed in is the default answer: with 1 and no script touching the global the result
// is true, and a script refuses by setting it to 0.
Result<bool> Scripts::permits(const Image& image, Game& game, std::uint32_t today, std::uint32_t n,
                              std::int32_t value) {
    Bridge bridge(library, game, today);
    ORV_TRY_VOID(engine.set_global(image, bridge, n, value));
    // Reads the global back after the scripts have reacted to it. A zero needs no clearing, so the
    // scripts are not raised a second time.
    if (engine.global(n) == 0) return false;
    // Goes through the engine rather than writing the global directly, so the scripts also see it
    // return to 0. An error here replaces the answer.
    ORV_TRY_VOID(engine.set_global(image, bridge, n, 0));
    return true;
}

Result<std::int32_t> Scripts::damage(const Image& image, Game& game, std::uint32_t today, std::int32_t a,
                                     std::int32_t b, std::int32_t c) {
    Bridge bridge(library, game, today);
    ORV_TRY_VOID(engine.set_global(image, bridge, kDamageVictim, a));
    ORV_TRY_VOID(engine.set_global(image, bridge, kDamageSecond, b));
    // The amount is set last because setting a global can run scripts: those that react to it find
    // the victim and the second value of this same hit in place. If c is 100 and a script lowers
    // global 12 to 40, the result is 40; untouched, it stays 100.
    ORV_TRY_VOID(engine.set_global(image, bridge, kDamageAmount, c));
    return engine.global(kDamageAmount);
}

Result<void> Scripts::open_screen(const Image& image, Game& game, std::uint32_t today, std::int32_t screen) {
    Bridge bridge(library, game, today);
    // enter_screen takes no screen number, so the menu must hold it before the call. The new
    // number stays there even if entering fails.
    engine.menu.screen = screen;
    return engine.enter_screen(image, bridge);
}

Result<void> Scripts::select(const Image& image, Game& game, std::uint32_t today, const menu::Entry& entry) {
    Bridge bridge(library, game, today);
    return engine.select(image, bridge, entry);
}

Result<std::vector<menu::Entry>> Scripts::query(const Image& image, Game& game, std::uint32_t today,
                                                std::int32_t argument, std::int32_t id) {
    Bridge bridge(library, game, today);
    return engine.query(image, bridge, argument, id);
}

Result<void> Scripts::raise(const Image& image, Game& game, std::uint32_t today, engine::Event event) {
    Bridge bridge(library, game, today);
    return engine.raise(image, bridge, event);
}

Result<void> Scripts::player_changed(const Image& image, Game& game, std::uint32_t today, std::int32_t n) {
    return raise(image, game, today, {1, 0, n});
}

Result<void> Scripts::object_removed(const Image& image, Game& game, std::uint32_t today, std::int32_t id) {
    Bridge bridge(library, game, today);
    // Kept so that calls can nest: if a script's reaction removes another object, the inner call
    // puts this id back before the outer event goes on.
    const std::int32_t outer = engine.removed_object;
    engine.removed_object = id;
    // The result is held instead of returned at once, so that removed_object is restored on an
    // error too.
    auto done = engine.raise(image, bridge, {kEventObjectRemoved, 0, id});
    engine.removed_object = outer;
    return done;
}

// Works in the order of the publications, and for each one the scripts react before the player
// gets the text. The first error stops the loop: earlier announcements stay posted, while the
// failing publication and those after it post nothing. An empty list succeeds without raising
// anything.
Result<void> Scripts::announce(const Image& image, Game& game, std::uint32_t today,
                               std::span<const journal_library::Published> published) {
    Bridge bridge(library, game, today);
    for (const journal_library::Published& p : published) {
        ORV_TRY_VOID(engine.raise(image, bridge, {kEventPublished, static_cast<std::int32_t>(p.journal), p.article}));
        // A publication without an announcement still raises its event.
        if (p.announcement) game.post(*p.announcement);
    }
    return {};
}

// Runs no script, so it needs neither image nor game and cannot fail.
void Scripts::docked() { library.docked(); }

// --- the save form ---------------------------------------------------------------------

namespace {
constexpr json::Field kScriptsFields[] = {{"engine"}, {"library"}};
}  // namespace

void Scripts::write_json(json::Writer& out) const {
    json::write_record(out, kScriptsFields, [&](json::Writer& w, std::size_t field) {
        if (field == 0)
            engine.write_json(w);
        else
            library.write_json(w);
    });
}

// Both parts are read into a fresh value, so a failure in either returns the error and no
// half-filled runtime.
Result<Scripts> Scripts::read_json(json::Reader& in) {
    Scripts s;
    const json::RecordShape shape{"Scripts", kScriptsFields};
    ORV_TRY_VOID(json::read_record(in, shape, [&](json::Reader& r, std::size_t field) -> Result<void> {
        if (field == 0) {
            ORV_TRY(s.engine, engine::Engine::read_json(r));
        } else {
            ORV_TRY(s.library, journal_library::Library::read_json(r));
        }
        return {};
    }));
    return s;
}

void write_json(json::Writer& out, const std::optional<Scripts>& scripts) {
    if (scripts)
        scripts->write_json(out);
    else
        out.null();
}

// Keeps three outcomes apart: a null gives an empty optional, a record gives the runtime, and
// malformed input gives an error. The null has to be tried first, since Scripts::read_json expects
// a record.
Result<std::optional<Scripts>> read_optional(json::Reader& in) {
    ORV_TRY(bool null, in.take_null());
    if (null) return std::optional<Scripts>{};
    ORV_TRY(Scripts s, Scripts::read_json(in));
    return std::optional<Scripts>{std::move(s)};
}

}  // namespace orv_core::script::run
