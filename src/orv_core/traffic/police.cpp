/*
 * Decides which police ships a station launches and where each one appears. `day` spends the
 * port's `response` count one per ship. An alert call launches at most one ship, while a routine
 * call first closes a port in use and launches only once it is idle. A non-zero `done` or a
 * cleared `active` makes later calls return nothing.
 */
#include "orv_core/traffic/police.hpp"

#include "orv_core/base/decimal.hpp"

namespace orv_core::police {

namespace {

struct Point {
    double x;
    double y;
    double z;
};

// Launch points in the station model's units, by variant.
constexpr Point kOrbital[4] = {{-40, 9, 40}, {40, 9, 40}, {-40, 9, -40}, {40, 9, -40}};
// Surface starports by kind 0..3, then variant.
constexpr Point kSurface[4][4] = {
    {{1660, 60, -1220}, {1660, 60, -1220}, {1740, 60, -1220}, {1740, 60, -1220}},
    {{-24, 30, 95}, {-220, 30, 95}, {-24, 60, 95}, {-220, 60, 95}},
    {{970, 50, -1470}, {-1030, 50, -1470}, {1030, 50, -1470}, {-970, 50, -1470}},
    {{810, 50, -1270}, {-870, 50, -1270}, {870, 50, -1270}, {-810, 50, -1270}},
};

// Keeps the low 16 bits as a signed word: 40000 becomes -25536.
constexpr std::int16_t narrow(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

}  // namespace

std::vector<Launch> day(traffic::Starport& port, bool alert, std::uint8_t& done, bool& active,
                        std::uint8_t player_tag, RandomState& rng) {
    std::vector<Launch> out;
    if (!active || done != 0) return out;
    // Until a count is stored, it is derived from the bays word: 3 gives 32, and -1 gives 0.
    const std::int32_t r = port.response ? std::int32_t{*port.response} : std::int32_t{port.bays} * 8 + 8;
    if (alert) {
        if (port.heat == 0) {
            done = 1;
            return out;
        }
        // Goes on only when the top two bits of the draw are both clear, one pattern in four.
        if ((rng.xor_step() & 0xC000) != 0) return out;
        port.response = narrow(r - 1);
        // A count of 1 still launches and leaves 0; the next draw that passes finds 0 and ends the
        // police's activity.
        if (r - 1 < 0) {
            done = 0xFF;
            active = false;
            port.response = 0;
            return out;
        }
        out.push_back(Launch{.variant = static_cast<std::uint8_t>(rng.pick_step() >> 14), .order = Launch::kAnswer});
        return out;
    }
    if (r <= 0) {
        port.mode = traffic::kClosing;
        active = false;
        port.response = 0;
        return out;
    }
    if (port.mode != traffic::kIdle) {
        // A clearance held by another ship is left to run; the launch waits for a later call.
        if (port.current == 0 || port.current == player_tag) {
            port.mode = traffic::kClosing;
            port.current = 0;
            port.timeout = 0;
        }
        return out;
    }
    out.push_back(Launch{.variant = 1, .order = Launch::kRoutine});
    port.response = narrow(r - 1);
    // A count of 1 sends only variant 1; a count of 5 sends both and stores 3.
    if (r > 1) {
        out.push_back(Launch{.variant = 0, .order = Launch::kRoutine});
        port.response = narrow(r - 2);
    }
    port.mode = traffic::kOpening;
    done = 1;
    port.heat = 0;
    return out;
}

std::array<std::int64_t, 3> launch_offset(bool surface, std::uint16_t kind, std::uint32_t variant,
                                          const std::array<std::array<double, 3>, 3>& orientation) {
    const std::uint32_t v = variant & 3;
    const Point p = surface ? kSurface[kind < 4 ? kind : 2][v] : kOrbital[v];
    std::array<std::int64_t, 3> out{};
    for (std::size_t j = 0; j < 3; ++j) {
        // With an identity orientation, orbital variant 0 ends up at (-40960, 9216, 40960).
        const double c = p.x * orientation[0][j] + p.y * orientation[1][j] + p.z * orientation[2][j];
        out[j] = decimal::round_saturating<std::int64_t>(c * 1024.0);
    }
    return out;
}

}  // namespace orv_core::police
