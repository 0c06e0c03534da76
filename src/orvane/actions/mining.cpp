/*
 * Lets the player work mining machines: one action loads a nearby machine's hopper, takes the
 * machine back when the hopper is empty, or deploys a new one when none is in reach. mining_action
 * gathers capacity, tech level and market tables into a context, and mining_action_with decides
 * from that and the record. A deployed machine moves from record.loadout.mining to record.mining,
 * and recovery moves it back. The find drawn at deployment is stored in the machine and later
 * decides both its label and the commodity it yields.
 */
#include "orvane/actions/mining.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/world/market.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/entries.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/station/dockside.hpp"
#include "orvane/trade/trade.hpp"

#include <algorithm>
#include <array>

namespace orvane {

namespace {

// A text's id is this plus its index, so 0xA20D is entry 13. Inserting a text in the middle would
// shift the ids used throughout this code.
constexpr std::uint16_t kFirstText = 0xA200;
constexpr std::array<std::string_view, 30> kTexts = {
    "",
    "In Cargo Bay",
    "Unsuitable",
    "Mined Out",
    "Water Rich",
    "Low in Minerals",
    "Some Minerals",
    "Mineral Rich",
    "Metal Seam",
    "Metal Rich",
    "Precious Metals",
    "Target Set to Mining Machine",
    "Deploying MB4 Mining Machine",
    "Mining Machine Hopper Empty -Loading",
    "MB4 Mining Machine Loaded",
    "Loading %dt of %s",
    "Loading %dt of %s. Hopper not empty - Cargo Bay Full.",
    "MB4 Mining Assessment: Surface (at %d^C) is %s.",
    "too hot for mining with an MB4",
    "too cold for mining with an MB4",
    "high in sulphur and unstable. Drilling would damage the MB4",
    "mainly water ice, suitable for mining water. Starting mining",
    "high in easily obtained liquid water. Starting mining",
    "mined out. No substances worth mining detected",
    "very low in Minerals. Starting mining",
    "rocky but contains some minerals. Starting mining",
    "mineral rich. Starting mining",
    "rocky but there is a small metal seam. Starting mining",
    "Metal Rich. Starting mining",
    "rocky but contains some precious metals. Starting mining",
};

constexpr std::uint16_t kInCargoBay = 0xA201;
// Also the base of the find labels: find 0 is this text and find 8 is 0xA20A, "Precious Metals".
constexpr std::uint16_t kUnsuitable = 0xA202;
constexpr std::uint16_t kTooHot = 0xA212;
constexpr std::uint16_t kTooCold = 0xA213;
constexpr std::uint16_t kWaterIce = 0xA215;

// The survey table by x^2 >> 5.
constexpr std::array<Assessment, 27> kSurvey = {{
    {0xA217, 1, 0},
    {0xA218, 3, 3},  {0xA218, 3, 5},  {0xA218, 3, 7},
    {0xA219, 4, 10}, {0xA219, 4, 12}, {0xA219, 4, 17},
    {0xA21A, 5, 25}, {0xA21A, 5, 30}, {0xA21A, 5, 37},
    {0xA21B, 6, 4},  {0xA21B, 6, 5},  {0xA21B, 6, 6},  {0xA21B, 6, 7},
    {0xA21C, 7, 15}, {0xA21C, 7, 23}, {0xA21C, 7, 35},
    {0xA21D, 8, 1},  {0xA21D, 8, 1},
    {0xA21D, 8, 2},  {0xA21D, 8, 2},  {0xA21D, 8, 2},
    {0xA21D, 8, 3},  {0xA21D, 8, 4},  {0xA21D, 8, 5},  {0xA21D, 8, 6},  {0xA21D, 8, 7},
}};

// Bodies whose model alone decides the survey.
std::optional<Assessment> body_model_assessment(std::uint32_t model) {
    // These models skip the survey draw; any other returns none and lets assess go on.
    switch (model) {
        case 122: return Assessment{0xA214, 0, 0};
        case 125: case 126: case 128: case 129: return Assessment{0xA216, 0, 255};
        case 127: return Assessment{0xA215, 2, 255};
        default: return std::nullopt;
    }
}

// The survey's scale by tech level: the higher the level, the poorer the ground left.
std::uint32_t survey_scale(std::optional<std::uint32_t> tech_level) {
    // An unknown tech level counts as 0 and gets the richest scale. At level 27 and above, with
    // depth 2, x reaches at most 7 and the survey entry at most 1.
    const std::uint32_t level = tech_level.value_or(0);
    if (level == 0) return 10;
    if (level < 3) return 9;
    if (level < 14) return 8;
    if (level < 27) return 6;
    return 4;
}

constexpr std::int64_t kReach = 1000000;  // DOS position units around a machine
constexpr std::uint32_t kRecoverSpace = 30;  // tonnes free to take a machine back on board
// Shared by deployed machines and those on board, not a limit for each.
constexpr std::size_t kMaxRows = 12;

// Falls back to the number as text, so commodity 18 reads "18" when the tables or the name are
// absent.
std::string commodity_name(const orv_core::market::Tables* tables, std::uint16_t commodity) {
    if (tables)
        if (std::optional<std::string_view> name = tables->name(commodity)) return std::string(*name);
    return orv_core::format("{}", commodity);
}

// Loads the hopper of `machine`, or takes it back on board when it is empty.
std::string load_or_recover(flight::Flight& record, std::size_t index, std::int64_t free_tonnes,
                            const orv_core::market::Tables* tables) {
    orv_core::mining::Machine& machine = record.mining[index];
    if (machine.hopper != 0) {
        // An overfull hold makes free_tonnes negative, which counts as 0: nothing is taken and the
        // text reports the full bay. With 40t in the hopper and 25t free, 25t are loaded and 15t
        // stay.
        const auto loadable = static_cast<std::uint32_t>(std::clamp<std::int64_t>(free_tonnes, 0, 65535));
        const auto take = static_cast<std::uint8_t>(std::min<std::uint32_t>(machine.hopper, loadable));
        const bool left_over = take < machine.hopper;
        machine.hopper = static_cast<std::uint8_t>(machine.hopper - take);
        const std::uint16_t commodity = find_commodity(machine.find);
        // Must precede the reference below: the commodity's slot has to exist, and growing the
        // hold afterwards could leave the reference dangling.
        flight::lengthen_hold(record.hold);
        std::uint16_t& slot = record.hold[commodity];
        // The slot stops at 65,535 instead of wrapping to a small amount.
        slot = static_cast<std::uint16_t>(std::min<std::uint32_t>(slot + take, 65535));
        std::string text = orv_core::format("Loading {}t of {}", unsigned{take}, commodity_name(tables, commodity));
        if (left_over) text += ". Hopper not empty - Cargo Bay Full.";
        return text;
    }
    // An empty hopper: the machine comes back on board, and only when a mining slot is
    // free to take it (the DOS engine lost a machine it had no slot for).
    if (free_tonnes < kRecoverSpace || record.loadout.mining_count() >= record.loadout.mining.size())
        return "Your cargo hold is full.";
    // The code is passed on before the erase, because `machine` refers to the element being
    // erased.
    record.loadout.add_mining(machine.code);
    record.mining.erase(record.mining.begin() + static_cast<std::ptrdiff_t>(index));
    return std::string(mining_text(0xA20D));
}

std::vector<std::string> deploy(navigation::Navigator& navigator, const MiningContext& context, flight::Flight& record,
                                const orv_core::physics::Triple64& ship) {
    std::optional<std::size_t> site;
    // The landed index is checked against the bodies before it is used.
    if (navigator.landed && navigator.landed->index < navigator.bodies.size()) {
        site = navigator.landed->index;
        // A port cannot be mined, so the machine goes to the body it belongs to; a port without a
        // valid parent leaves no site.
        if (navigation::is_port(navigator.bodies[*site].kind)) {
            const std::optional<std::size_t> parent = navigator.bodies[*site].parent;
            site = parent && *parent < navigator.bodies.size() ? parent : std::nullopt;
        }
    }
    if (!site) return {"There is nowhere here to mine."};
    if (record.loadout.mining_count() == 0) return {"No mining machine in the cargo bay."};
    // Taken out only once a site is certain, so the refusals above cost the player no machine.
    const std::optional<std::uint8_t> code = record.loadout.remove_mining();
    if (!code) return {};

    const navigation::Body& body = navigator.bodies[*site];
    // Drawn once per deployment; the find and reserve are stored, so returning to the machine does
    // not survey the ground again.
    const Assessment found =
        assess(body.temperature(), body.model(), body.surface_word, context.tech_level, navigator.random);
    const std::uint32_t system = navigator.system_code();
    // Set down whatever the survey says, even on ground too hot or too cold. System, planet name
    // and offset are what mining_action_with later uses to locate the machine; an offset that
    // cannot be found is stored as zero.
    record.mining.push_back(orv_core::mining::Machine{
        .code = *code,
        .system = system,
        .system_name = navigator.system_index < navigator.entries.size() ? navigator.entries[navigator.system_index].name
                                                                         : std::string(),
        .planet = body.name,
        .offset = navigator.planet_offset(*site, ship).value_or(orv_core::physics::Triple64{}),
        .hopper = 0,
        .reserve = found.reserve,
        .find = found.find,
        .day = navigator.today(),
    });
    // The temperature is in kelvin: 300 is reported as 27^C.
    return {std::string(mining_text(0xA20C)),
            orv_core::format("MB4 Mining Assessment: Surface (at {}^C) is {}.", std::int32_t{body.temperature()} - 273,
                             mining_text(found.message))};
}

}  // namespace

std::string_view mining_text(std::uint16_t id) {
    // The lower bound is tested first, as the subtraction would wrap for smaller ids. The last
    // valid id is 0xA21D; others give an empty text.
    if (id < kFirstText || std::size_t{id} - kFirstText >= kTexts.size()) return {};
    return kTexts[std::size_t{id} - kFirstText];
}

// Holds for finds 0 to 8; higher values would run on into the deployment messages.
std::string_view find_label(std::uint8_t find) { return mining_text(static_cast<std::uint16_t>(kUnsuitable + find)); }

// The limits follow the find labels: 3 to 5 are the mineral grades, 6 and 7 the metal ones, 8
// precious metals.
std::uint16_t find_commodity(std::uint8_t find) {
    if (find <= 2) return 0;
    if (find <= 5) return 18;
    if (find <= 7) return 15;
    return 16;
}

Assessment assess(std::int16_t temperature, std::uint32_t body_model, std::uint16_t surface_word,
                  std::optional<std::uint32_t> tech_level, orv_core::RandomState& random) {
    // Drawn before any test, so even a refused site uses up one random word.
    const std::uint32_t w0 = random.xor_step();
    // The temperature limits come before the model: model 127 at 30 kelvin is too cold, not water
    // ice.
    if (temperature > 473) return {kTooHot, 0, 0};
    if (temperature < 50) return {kTooCold, 0, 0};
    if (std::optional<Assessment> by_model = body_model_assessment(body_model)) return *by_model;
    // Ground from 50 to 262 kelvin is water ice when the word's low bit is set; otherwise it is
    // surveyed like warmer ground.
    if (temperature < 263 && (w0 & 1) != 0) return {kWaterIce, 2, 0};
    const std::uint32_t pick = random.pick_step();
    const std::uint32_t depth = surface_word >= 29 ? 3 : 2;
    // With tech level 5 (scale 8), surface word 29 (depth 3) and pick 32,768, x is 12 and the
    // entry 144 >> 5 = 4, "rocky but contains some minerals". Squaring makes the rich entries at
    // the end rarer.
    const std::uint32_t x = (pick * survey_scale(tech_level) * depth) >> 16;
    const std::uint32_t entry = (x * x) >> 5;
    // x is at most (65,535 x 10 x 3) >> 16 = 29, so the entry at most 26.
    return kSurvey[entry];
}

std::vector<std::string> mining_action_with(navigation::Navigator& navigator, const MiningContext& context,
                                            flight::Flight& record, const orv_core::physics::Triple64& ship) {
    // Negative when the hold carries more than the capacity; load_or_recover handles that.
    const std::int64_t free_tonnes = std::int64_t{context.capacity} - std::int64_t{context.in_hold};
    for (std::size_t i = 0; i < record.mining.size(); ++i) {
        const orv_core::mining::Machine& m = record.mining[i];
        const std::optional<orv_core::physics::Triple64> at =
            navigator.machine_position(navigation::Machine{.system = m.system, .body = m.planet, .offset = m.offset});
        // The first machine in reach is served, not the nearest, and a distance of exactly
        // 1,000,000 counts. Returning even when nothing could be loaded keeps a second machine
        // from being deployed beside it.
        if (at && navigation::distance(*at, ship) <= static_cast<double>(kReach))
            return {load_or_recover(record, i, free_tonnes, context.tables)};
    }
    return deploy(navigator, context, record, ship);
}

std::vector<std::string> mining_action(navigation::Navigator& navigator, const orv_content::AssetLookup& cache,
                                       flight::Flight& record, const orv_core::physics::Triple64& ship) {
    const station::NavigatorDockside dockside(navigator);
    const std::int32_t capacity = trade::capacity(dockside, cache, record);
    std::optional<orv_core::market::Tables> tables;
    // Missing or unreadable tables do not stop mining; messages then show commodity numbers.
    if (const auto bytes = cache.payload("base:market/tables"))
        if (auto read = orv_core::market::Tables::from_bytes(*bytes)) tables = std::move(*read);
    // Points at the local `tables`, so the context must not outlive this call.
    const MiningContext context{.capacity = capacity,
                                .in_hold = trade::hold_of(record, capacity).used,
                                .tech_level = navigator.tech_level(cache),
                                .tables = tables ? &*tables : nullptr};
    return mining_action_with(navigator, context, record, ship);
}

std::vector<screen::MiningRow> mining_rows(const flight::Flight& record) {
    std::vector<screen::MiningRow> rows;
    for (const orv_core::mining::Machine& m : record.mining) {
        // Deployed machines come first, so with twelve of them those in the cargo bay are not
        // listed.
        if (rows.size() == kMaxRows) return rows;
        rows.push_back({.status = std::string(find_label(m.find)),
                        .system_name = m.system_name,
                        .planet = m.planet,
                        .hopper = orv_core::format("{}t", unsigned{m.hopper})});
    }
    for (std::uint8_t code : record.loadout.mining) {
        if (rows.size() == kMaxRows) return rows;
        // Code 0 is an empty mining slot and gets no row.
        if (code != 0)
            rows.push_back({.status = std::string(mining_text(kInCargoBay)), .system_name = "-", .planet = "-", .hopper = {}});
    }
    return rows;
}

}  // namespace orvane
