// The mission scripts' texts with the game's values: script menu entries, contract rows,
// approach messages and news articles are message texts holding bracket macros, and
// `GameMacros` answers every value the macro expander asks for (names, cash, dates,
// systems, ratings, random words, script queries). `expand_all` makes the texts of a list
// of menu entries and `issue` the articles of one news journal; both run like a script
// run (snapshot, hooks, leftovers stored back) with the navigator's generator set aside.
//
// Texts are UTF-8; the expander works on the DOS game's bytes, one per character.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/missions/bulletin.hpp"
#include "orv_core/script/brackets.hpp"
#include "orv_core/script/menu.hpp"
#include "orv_core/script/run.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace orv_core::galaxy {
class Tables;
}
namespace orv_core::message_strings {
class Messages;
}
namespace orv_core::sector {
class Strings;
class Tables;
}  // namespace orv_core::sector
namespace orvane::navigation {
struct Navigator;
}

namespace orvane::scripts {

struct Assets;
class Hooks;
struct World;

// The news library's context: the engine's globals and the run's generator.
using Draws = orv_core::script::run::Draws;

inline constexpr std::uint32_t kFirstNamedModel = 15;
inline constexpr std::uint32_t kLastNamedModel = 62;

// The ship seed word of the macros: by the new-game start type, else the common one.
std::uint32_t ship_seed_word(const navigation::Navigator& navigator);

// What the macros read besides the runtime and the hooks.
struct TextContext {
    std::string ship_model_name;                // the player's hull
    std::array<std::string, kLastNamedModel - kFirstNamedModel + 1> model_names;  // empty: none
    const Assets* assets = nullptr;             // none: every query is empty
    const orv_core::message_strings::Messages* messages = nullptr;
    const orv_core::bulletin::World* world = nullptr;  // the current system and the name tables
    std::string commander;
    const orv_core::sector::Tables* stars = nullptr;    // base:world/galaxy-tables
    const orv_core::galaxy::Tables* systems = nullptr;  // base:world/system-tables
    const orv_core::sector::Strings* strings = nullptr; // base:text/system-strings
    std::uint32_t ship_seed = 0;
    bool deadline_note = false;  // contract rows 43,063 and 43,064 name their deadline
    std::ostream* errors = nullptr;  // query failures; none: standard error
};

// The game's macros for one expansion. Bytes in, bytes out.
class GameMacros final : public orv_core::script::brackets::Macros {
public:
    GameMacros(orv_core::script::run::Scripts& scripts, Hooks& hooks, const TextContext& context, std::uint64_t depth,
               std::uint32_t day)
        : scripts_(scripts), hooks_(hooks), context_(context), depth_(depth), day_(day) {}

    std::uint32_t seed(std::uint8_t letter, std::int32_t number) override;
    std::string query(std::uint32_t seed, std::string_view name) override;
    std::string commander() override;
    std::int64_t cash() override;
    std::uint32_t today() override { return day_; }
    std::string name(std::uint32_t kind, std::uint32_t seed) override;
    std::string date(std::uint32_t day) override;
    std::string ostrel_rating() override;
    std::string military_rank(std::uint32_t navy) override;
    std::string ship_model_name() override;
    std::uint32_t ship_seed() override { return context_.ship_seed; }
    std::string model_name(std::uint32_t index) override;
    std::string current_system_name() override;
    std::uint32_t select_system(std::uint32_t seed, std::optional<std::int32_t> number,
                                std::string_view argument) override;
    std::string system_name(std::uint32_t system) override;
    std::string system_object_name(std::uint32_t seed, std::uint32_t system) override;
    std::string system_place_name(std::uint32_t seed, std::uint32_t system) override;
    void reset_random_word(std::int32_t index) override;

private:
    std::string message(std::int64_t id) const;

    orv_core::script::run::Scripts& scripts_;
    Hooks& hooks_;
    const TextContext& context_;
    std::uint64_t depth_;
    std::uint32_t day_;
};

// The raw text of a menu entry: its message rendered with the entry's words, or its code
// in hexadecimal between brackets when there is no such message.
std::string entry_text(const orv_core::message_strings::Messages* messages, const orv_core::bulletin::World& world,
                       const orv_core::script::menu::Entry& entry);

// An entry's text with its macros expanded (below depth 5), the news library's word slot 0
// holding the entry's first parameter word meanwhile.
std::string expand_at(orv_core::script::run::Scripts& scripts, Hooks& hooks, const TextContext& context,
                      std::uint32_t day, const orv_core::script::menu::Entry& entry, std::uint64_t depth);

// What the caller adds to the context: the commander, the deadline-note switch and the
// model names (the station services' `ships::model_name`).
struct TextSources {
    std::string commander;
    bool deadline_note = false;
    std::function<std::optional<std::string>(std::uint32_t model)> model_name;
};

// The texts of `entries`, in order; empty without a script runtime. Fails when the
// navigator's world access does (no system tables).
orv_core::Result<std::vector<std::string>> expand_all(World& world, const TextSources& sources, const Assets& assets,
                                                      const orv_core::message_strings::Messages* messages,
                                                      std::span<const orv_core::script::menu::Entry> entries);

// One shown news record: its story text, then the three parts of its article.
struct Article {
    std::string story;
    std::array<std::string, 3> parts;
    friend bool operator==(const Article&, const Article&) = default;
};

// The story text of an article: what follows its first line feed, less its last byte, in
// the page's bytes (0x7F dropped, line feeds as 13, 14 as 0x83, '&' as '+', 0xD5 as an
// apostrophe). Empty without a line feed.
std::string story_bytes(std::span<const std::uint8_t> article);

// The articles that journal `journal` shows, newest first; empty without a runtime, with a
// journal table that does not decode, or when the world access fails. Posted texts are
// dropped; the news library's word slots are as they were.
std::vector<Article> issue(World& world, const TextSources& sources, const Assets& assets,
                           const orv_core::message_strings::Messages* messages, std::uint32_t journal);

}  // namespace orvane::scripts
