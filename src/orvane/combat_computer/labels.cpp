// The combat computer's camera, labels, list, readouts and speed line (declared in
// combat_computer.hpp).
#include "orvane/combat_computer/combat_computer.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/world/names.hpp"
#include "orvane/targeter/targeter.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::combat_computer {

using orv_core::npc::NpcShip;
using orv_core::npc::State;

namespace {

// Positions divide by kRangeUnit to give hundredths of a kilometre, so this is 50'000'000 / 10'000
// = 5'000 hundredths: labels end beyond 50 km.
constexpr double kLabelReach = 50'000'000;
constexpr double kReadoutReach = 8'589'934'592;  // 2^33
constexpr double kRangeUnit = 10'000;            // hundredths of a kilometre
constexpr std::uint32_t kRegistrationKind = 18;
constexpr std::uint32_t kRegistrationFactor = 18957;

// The state is tested before the model: a ship in one of the five listed states is left out
// whatever its model. Otherwise models 15 to 63 count, both ends included. label and readout share
// this test, so a ship without a label for this reason has no readout either.
bool counts(const NpcShip& ship) {
    switch (ship.state) {
    case State::Docked:
    case State::Launch:
    case State::Jump:
    case State::Dead:
    case State::Escaped:
        return false;
    default:
        return ship.model >= 15 && ship.model <= 63;
    }
}

// The difference of two 64-bit coordinates can overflow 64 bits, so it is taken in 128 bits and
// turned into a double before squaring.
double distance(const Triple64& a, const Triple64& b) {
    double sum = 0;
    for (std::size_t i = 0; i < 3; ++i) {
        const auto d = static_cast<double>(static_cast<orv_core::fixed::i128>(a[i]) - b[i]);
        sum += d * d;
    }
    return std::sqrt(sum);
}

Vec3 scaled(const Triple64& p, double scale) {
    return {static_cast<double>(p[0]) / scale, static_cast<double>(p[1]) / scale, static_cast<double>(p[2]) / scale};
}

std::size_t characters(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); i += orv_core::text::character_length(s, i)) ++n;
    return n;
}

// The first `limit` characters of s.
std::string_view first_characters(std::string_view s, std::size_t limit) {
    // The cut falls between characters, not bytes, so a multi-byte character is not split. A
    // string shorter than the limit comes back whole.
    std::size_t i = 0;
    for (std::size_t n = 0; n < limit && i < s.size(); ++n) i += orv_core::text::character_length(s, i);
    return s.substr(0, i);
}

}  // namespace

void CombatCamera::step(bool active, std::int32_t wanted, std::int16_t tilt_input) {
    // Clamps the wanted range to 300..800; an inactive camera heads for 800 whatever was asked.
    std::int32_t r = wanted < 301 ? 300 : wanted >= 800 ? 800 : wanted;
    if (!active) r = 800;
    range = r;
    // Each step covers a quarter of the way to the target: from 800 towards 300 the zoom goes to
    // (2400 + 300) >> 2 = 675, then 581. The shift rounds down, so a fall reaches 300 exactly
    // while a rise from below settles at 797. The 64-bit product keeps 3 * zoom from overflowing.
    zoom = static_cast<std::int32_t>((3 * std::int64_t{zoom} + r) >> 2);
    // Averages the old tilt with half the input: a steady input of 1000 takes a tilt of 0 to 250,
    // 375, 437 and on towards 500.
    tilt = static_cast<std::int32_t>(((std::int64_t{tilt_input} >> 1) + tilt) >> 1);
}

// The name follows from the ship's seed alone, so a ship keeps its registration from frame to
// frame. With no name tables, no generated result or an empty text, it falls back to the id, such
// as "#12".
std::string registration(const orv_core::names::Names* names, const NpcShip& ship) {
    if (names) {
        const std::uint32_t seed = orv_core::fixed::wrapping_mul(static_cast<std::uint32_t>(ship.seed), kRegistrationFactor);
        if (const auto bytes = names->generate(kRegistrationKind, seed)) {
            std::string text = orv_core::text::lossy_utf8(*bytes);
            if (!text.empty()) return text;
        }
    }
    return orv_core::format("#{}", ship.id);
}

std::optional<CombatLabel> label(const NpcShip& ship, const Triple64& player, const orv_core::names::Names* names,
                                 double scale) {
    if (!counts(ship)) return std::nullopt;
    const double d = distance(ship.position, player);
    if (d > kLabelReach) return std::nullopt;
    // Hostility is tested first, so a police ship that is hostile or attacking gets 0, not 1.
    const std::uint8_t stance = ship.hostile || ship.state == State::Attack ? 0
                                : ship.role == orv_core::npc::Role::Police ? 1
                                                                           : 2;
    // The range comes from the unscaled positions, in hundredths of a kilometre: a distance of
    // 12'340'000 gives 1234, which is 12.34 km. Only the stored position is divided by scale.
    return CombatLabel{
        .name = ship.name,
        .registration = registration(names, ship),
        .position = scaled(ship.position, scale),
        .id = ship.id,
        .range = orv_core::decimal::to_i32_saturating(d / kRangeUnit),
        .stance = stance,
    };
}

std::vector<CombatLabel> npc_labels(std::span<const NpcShip> ships, const Triple64& player,
                                    const orv_core::names::Names* names, double scale) {
    std::vector<CombatLabel> out;
    for (const NpcShip& ship : ships)
        if (auto l = label(ship, player, names, scale)) out.push_back(std::move(*l));
    // Nearest first. Ships with the same whole range keep their order from the input, so equal
    // rows do not swap places between frames.
    std::stable_sort(out.begin(), out.end(), [](const CombatLabel& a, const CombatLabel& b) { return a.range < b.range; });
    return out;
}

std::string row_label(const CombatLabel& label, std::size_t row) {
    // Rows 0 to 8 stand in the wide left column of npc_row, later rows in the narrow right one.
    const std::size_t limit = row <= 8 ? 30 : 12;
    // The last digit is cut, not rounded: 1234 gives "(12.3km)".
    const std::string distance_text = orv_core::format("({}.{}km)", label.range / 100, (label.range % 100) / 10);
    const std::string_view name = first_characters(label.name, limit);
    std::string text = orv_core::format("{} {}", name, distance_text);
    // The distance is dropped whole rather than cut. With a limit of 12, "(12.3km)" and its space
    // take 9 characters, so a name of 3 keeps the distance and a name of 4 stands alone.
    if (characters(text) > limit) return std::string(name);
    return text;
}

// Two columns of nine rows, each 15 pixels high from y 5. Row 10 is the second on the right: its
// top is 5 + 15 * 1 = 20, so it takes y 20 to 34. Rows past the eighteenth cannot be hit.
std::optional<std::size_t> npc_row(std::int32_t x, std::int32_t y, std::size_t count) {
    const std::size_t rows = std::min<std::size_t>(count, 18);
    for (std::size_t r = 0; r < rows; ++r) {
        const bool left = r < 9;
        const bool in_column = left ? x >= 10 && x < 225 : x >= 230 && x < 320;
        const auto top = static_cast<std::int32_t>(5 + 15 * (r % 9));
        if (in_column && y >= top && y < top + 15) return r;
    }
    return std::nullopt;
}

// Covers the margins too: at x 227, between the columns, this holds while npc_row finds no row.
bool npc_list_hit(std::int32_t x, std::int32_t y) { return x < 320 && y < 158; }

bool npc_button_hit(std::int32_t x, std::int32_t y) { return x >= 237 && x <= 261 && y >= 174 && y <= 198; }

std::optional<Readout> readout(const NpcShip& ship, const Triple64& player, double scale) {
    if (!counts(ship)) return std::nullopt;
    const double d = distance(ship.position, player);
    if (d > kReadoutReach) return std::nullopt;
    const std::int32_t w = orv_core::decimal::to_i32_saturating(d / kRangeUnit);
    const auto& dmg = ship.damage;
    // A hull of four times the mass reads as 100%: hull 200 with mass 100 gives 200 * 25 / 100 =
    // 50. A mass of 0 counts as 1 to avoid dividing by zero.
    const std::uint32_t hull = std::uint32_t{dmg.hull} * 25 / std::max<std::uint32_t>(dmg.mass, 1);
    // A ship whose shields_max is 0 shows the hull alone, which also keeps the shield division
    // from a zero divisor.
    const std::string condition =
        dmg.shields_max != 0
            ? orv_core::format("{}%,{}%", hull, std::uint32_t{dmg.shields} * 100 / dmg.shields_max)
            : orv_core::format("{}%", hull);
    return Readout{
        .range_text = targeter::range_number(w, false),
        .condition = condition,
        .name = ship.type_name.empty() ? ship.name : ship.type_name,
        .position = scaled(ship.position, scale),
        .range = w,
    };
}

std::optional<std::string> relative_speed_line(bool active, const Vec3& first, const Vec3& second) {
    if (!active) return std::nullopt;
    const double dx = first[0] - second[0], dy = first[1] - second[1], dz = first[2] - second[2];
    // The length of the difference, divided by 1000: vectors that differ by (3000, 4000, 0) give 5
    // m/s.
    const std::int64_t n = orv_core::decimal::round_saturating<std::int64_t>(std::sqrt(dx * dx + dy * dy + dz * dz) / 1000);
    return orv_core::format("Speed: {} m/s", n);
}

}  // namespace orvane::combat_computer
