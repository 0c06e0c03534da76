// The mission-script runtime that the game owns for the whole game: the script engine
// with the news library beside it. Its entry points are the only way the game drives the
// scripts (a new game, time and days, globals, screens, selections, queries, events,
// damage, docking); each lends the runtime a `Game` for the call's duration, and the
// runtime keeps nothing of the game between calls.
//
// Two adapters stand between the parts: a `Bridge` is the engine's host during an entry
// point (it answers the news-library statements and queries itself and hands everything
// else to the game), and a `Draws` is the news library's context (the engine's globals,
// the game's random numbers).
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/missions/journal_library.hpp"
#include "orv_core/script/engine.hpp"
#include "orv_core/script/image.hpp"
#include "orv_core/script/menu.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orv_core::script::run {

// What the runtime asks of the game: the interpreter's host operations, then what the
// news library and the announcements need.
class Game : public engine::Host {
public:
    // A random number below n (the news library's choice among equal stories).
    virtual std::uint32_t bounded(std::uint32_t n) = 0;
    // A fresh random word (the news library's random words and article words).
    virtual std::uint32_t advance() = 0;
    // Keeps an announcement for the player.
    virtual void post(std::string_view text) = 0;
};

// The news library's context during a call: the engine's globals (read-only; 0 outside
// the list) and the game's random numbers.
class Draws : public journal_library::Context {
public:
    Draws(Game& game, std::span<const std::int32_t> globals) : game_(game), globals_(globals) {}
    std::int32_t global(std::uint32_t number) override;
    std::uint32_t bounded(std::uint32_t n) override;
    std::uint32_t advance() override;

private:
    Game& game_;
    std::span<const std::int32_t> globals_;
};

// The engine's host during an entry point: statements 10 to 18 and queries 32, 45 and 46
// act on the news library; everything else goes to the game.
class Bridge : public engine::Host {
public:
    Bridge(journal_library::Library& library, Game& game, std::uint32_t today)
        : library_(library), game_(game), today_(today) {}

    std::int32_t player(std::int32_t number) override;
    void set_player(std::int32_t number, std::int32_t value) override;
    std::uint32_t random() override;
    std::int32_t query(std::uint8_t opcode, std::span<const std::int32_t> operands) override;
    std::optional<engine::Event> assign(std::uint8_t destination, std::span<const std::int32_t> indexes,
                                        std::int32_t value) override;
    std::int32_t statement(std::uint8_t opcode, std::span<const std::int32_t> values,
                           std::span<const std::uint8_t> text) override;
    std::vector<menu::Entry> native_entries(std::int32_t screen) override;

private:
    journal_library::Library& library_;
    Game& game_;
    std::uint32_t today_;
};

using Stories = journal_library::Stories;

struct Scripts {
    engine::Engine engine;
    journal_library::Library library;

    // A new engine for the image and an empty library.
    static Scripts create(const Image& image);

    // Every entry point below but `docked` takes the image, the game and today's day
    // number first, and answers the first error of the scripts.

    // The new-game reset, then mission 0 started and the first issues published.
    Result<void> new_game(const Image& image, Game& game, std::uint32_t today, Stories stories, bool docked);
    // The day ticks, then the day's issues published and announced.
    Result<void> daily(const Image& image, Game& game, std::uint32_t today, Stories stories, bool docked);
    // The time ticks for a time within today (49,710 per second).
    Result<void> time(const Image& image, Game& game, std::uint32_t today, std::uint32_t time);
    Result<void> set_global(const Image& image, Game& game, std::uint32_t today, std::uint32_t n, std::int32_t value);
    Result<void> pulse(const Image& image, Game& game, std::uint32_t today, std::uint32_t n, std::int32_t value);
    // Sets global n and raises it; true when the scripts left it non-zero (the global is
    // then cleared and raised again).
    Result<bool> permits(const Image& image, Game& game, std::uint32_t today, std::uint32_t n, std::int32_t value);
    // Hands the scripts a hit through globals 13, 14 and 12; the damage they leave in
    // global 12.
    Result<std::int32_t> damage(const Image& image, Game& game, std::uint32_t today, std::int32_t a, std::int32_t b,
                                std::int32_t c);
    Result<void> open_screen(const Image& image, Game& game, std::uint32_t today, std::int32_t screen);
    Result<void> select(const Image& image, Game& game, std::uint32_t today, const menu::Entry& entry);
    Result<std::vector<menu::Entry>> query(const Image& image, Game& game, std::uint32_t today, std::int32_t argument,
                                           std::int32_t id);
    Result<void> raise(const Image& image, Game& game, std::uint32_t today, engine::Event event);
    Result<void> player_changed(const Image& image, Game& game, std::uint32_t today, std::int32_t n);
    // Raises (22, 0, id) with the engine's `removed_object` set to the id meanwhile.
    Result<void> object_removed(const Image& image, Game& game, std::uint32_t today, std::int32_t id);
    // For each publication: raises (7, journal, article), then posts its announcement.
    Result<void> announce(const Image& image, Game& game, std::uint32_t today,
                          std::span<const journal_library::Published> published);
    // The player docked: the delivered records of stocked journals become readable.
    void docked();

    // --- the save form ---
    void write_json(json::Writer& out) const;
    static Result<Scripts> read_json(json::Reader& in);

    friend bool operator==(const Scripts&, const Scripts&) = default;
};

// The runtime as its enclosing saved record holds it: null when there is none.
void write_json(json::Writer& out, const std::optional<Scripts>& scripts);
Result<std::optional<Scripts>> read_optional(json::Reader& in);

}  // namespace orv_core::script::run
