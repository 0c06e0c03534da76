// Bulletin-board adverts: the post records a station's board shows, the world view that
// advert and offer generation read, the expansion of the DOS game's advert texts (0xFF
// control sequences against five advert variables), the built-in texts of the dialogs and
// mission pages, and the generation and daily refresh of a board.
//
// The module is split over files: bulletin.cpp holds the records and their JSON form,
// bulletin_text.cpp the expansion, dates and names, bulletin_embedded.cpp the built-in
// texts, bulletin_adverts.cpp the board generator.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/world/random_state.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orv_core::names {
class Names;
}

namespace orv_core::bulletin {

// A board holds at most this many posts.
inline constexpr std::size_t kMaxPosts = 18;
// The scripts' day number of the calendar's first day, 1 January 3250.
inline constexpr std::uint32_t kFirstDay = 1'187'063;

// One advert variable. Text holds UTF-8: the Latin-1 reading of the bytes it came from,
// so a control byte 0xFF is the character U+00FF.
struct Var {
    enum class Kind : std::uint8_t { Int, Text, System, Seed };

    Kind kind = Kind::Int;
    std::int64_t number = 0;  // Int: the value; System and Seed: the 32-bit word
    std::string text;         // Text only

    static Var integer(std::int64_t v) { return {Kind::Int, v, {}}; }
    static Var text_of(std::string t) { return {Kind::Text, 0, std::move(t)}; }
    static Var system(std::uint32_t code) { return {Kind::System, code, {}}; }
    static Var seed(std::uint32_t s) { return {Kind::Seed, s, {}}; }

    // The 32-bit word of a System or Seed.
    std::uint32_t word() const { return static_cast<std::uint32_t>(number); }

    // {"Int": -25}, {"Text": "..."}, {"System": 7}, {"Seed": 7}.
    void write_json(json::Writer& out) const;
    static Result<Var> read_json(json::Reader& in);

    friend bool operator==(const Var&, const Var&) = default;
};

using Vars = std::array<Var, 5>;

// A nearby system that a station's adverts may send the player to.
struct Destination {
    std::uint32_t code = 0;  // the system
    std::string name;
    std::uint32_t population = 0;  // market input 1, 0..255
    std::uint32_t danger = 0;      // market input 2, 0..255

    void write_json(json::Writer& out) const;
    static Result<Destination> read_json(json::Reader& in);

    friend bool operator==(const Destination&, const Destination&) = default;
};

// One advert as the board shows it.
struct Post {
    std::uint16_t code = 0;  // the advert's message id: its kind and template
    std::uint32_t day = 0;   // the day it was made
    std::uint32_t date = 0;  // the day its business falls due (a removal's target leaves)
    Vars vars{};
    std::string text;  // the template expanded with the variables
    bool fake = false;  // a doubtful goods dealer

    void write_json(json::Writer& out) const;
    static Result<Post> read_json(json::Reader& in);

    friend bool operator==(const Post&, const Post&) = default;
};

// The world view of advert and offer generation at one station.
struct World {
    std::string name;  // the current system's name: the fallback name of any system
    std::string station_name;
    std::vector<Destination> destinations;
    const names::Names* names = nullptr;  // none: every generated name is "???"
    std::uint32_t system = 0;
    std::uint32_t population = 0;
    std::uint32_t danger = 0;
    std::uint16_t side = 0;  // 1 Imperial, 2 Federal, other values neither

    // A destination's name for a code other than 0 that the list holds; else `name`.
    std::string system_name(std::uint32_t code) const;
    // A destination other than the current system of at least that population, picked by
    // one rotate-and-add step; none (and no step) when there is no such destination.
    std::optional<Destination> neighbour(RandomState& state, std::uint32_t min_population) const;
};

// --- text expansion (bulletin_text.cpp) --------------------------------------------------

// A text of control sequences expanded against the variables; nothing is expanded at
// depth 5 or more. The result is UTF-8 (the bytes read as Latin-1).
std::string expand(std::string_view bytes, const World& world, const Vars& vars, std::uint32_t depth);
inline std::string render_bytes(std::string_view bytes, const Vars& vars, const World& world) {
    return expand(bytes, world, vars, 0);
}
std::string var_text(const Var& var, const World& world);
// The generator's name of a mode for a seed, read as Latin-1; "???" when none.
std::string named(const names::Names* names, std::uint8_t mode, std::uint32_t seed);
// Every "???" (what the expansion writes for a name it cannot make) replaced by `name`.
std::string replaced_unknown_names(std::string text, std::string_view name);
std::string name_code(const World& world, std::uint8_t mode, const Vars& vars, std::uint32_t depth);
// Day n after 1 January 3250 in 365-day years: "1-Jan-3250" for 0.
std::string date_day_text(std::uint32_t day);
// "[0x3007]": an unknown code or a missing built-in text.
std::string bracketed(std::uint16_t code);

// --- built-in texts (bulletin_embedded.cpp) -------------------------------------------------

// One row of the built-in table. `known` false: the row's text is not recovered, and the
// id answers nothing, as an id outside the table does.
struct EmbeddedRow {
    std::uint16_t id;
    bool known;
    std::string_view text;  // bytes in the DOS game's character set
};
std::span<const EmbeddedRow> embedded_rows();
std::optional<std::string_view> embedded(std::uint16_t id);
// A built-in text read as Latin-1, or none.
std::optional<std::string> embedded_latin1(std::uint16_t id);

// --- adverts (bulletin_adverts.cpp) ------------------------------------------------------

// The passenger and parcel rows (j = 0..7): the built-in text of the cargo and the reward
// base. Row 7 is always a parcel. The place boards share these tables.
struct PassageRow {
    std::uint16_t cargo;
    std::uint32_t base;
};
inline constexpr PassageRow kPassage[8] = {{39192, 2}, {39193, 3}, {39194, 4}, {39194, 5},
                                           {39195, 6}, {39195, 7}, {39195, 8}, {39196, 1}};
inline constexpr std::uint32_t kRewardExtras[16] = {0, 0, 0, 0, 0, 3, 10, 12, 15, 20, 30, 40, 50, 75, 100, 200};
// The station boards reach the first 16 multipliers; the place boards reach the 17th (500).
inline constexpr std::uint32_t kRewardMultipliers[17] = {25,  40,  45,  50,  50,  55,  60,  75, 100,
                                                         125, 150, 200, 250, 300, 350, 400, 500};

// The advert kind of a rotate-and-add value: entry s >> 27 of the kind table.
std::uint32_t advert_kind(std::uint32_t s);
// The template of codes 38938..38957; none for others.
std::optional<std::string_view> advert_template(std::uint16_t code);

std::vector<Post> generate(RandomState& state, const World& world, std::uint32_t day);
std::optional<Post> generate_one(std::uint32_t kind, RandomState& state, const World& world, std::uint32_t day,
                                 std::span<const Post> made);
void daily(RandomState& state, std::vector<Post>& posts, const World& world, std::uint32_t day);

// The name of commodity 0..32, for goods-wanted entries.
using CommodityName = std::function<std::string(std::uint32_t)>;

}  // namespace orv_core::bulletin

namespace orv_core::bbs {
struct Raw;
}

namespace orv_core::bulletin {
Post post_from_raw(const bbs::Raw& raw, std::uint32_t day, const World& world, const CommodityName& commodity);

// The lists a station's offers record saves.
void write_posts(json::Writer& out, const std::vector<Post>& posts);
Result<std::vector<Post>> read_posts(json::Reader& in);
void write_destinations(json::Writer& out, const std::vector<Destination>& destinations);
Result<std::vector<Destination>> read_destinations(json::Reader& in);

}  // namespace orv_core::bulletin
