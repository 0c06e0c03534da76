// The navigation list: its items and pages, the row texts of each view, and the points
// of the small system map beside it.
#include "orv_core/base/format.hpp"
#include "orv_core/npc/laser.hpp"
#include "orv_core/npc/vector_math.hpp"
#include "orvane/navigation/list_position.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/targeter/targeter.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace orvane::navigation {

namespace vm = orv_core::vector_math;

namespace {

constexpr std::size_t kPageRows = 18;

// The list's order of kinds: stars, planets, starports, stations, moons.
std::uint8_t list_order(Kind kind) {
    switch (kind) {
        case Kind::Star: return 0;
        case Kind::Planet: return 1;
        case Kind::Starport: return 2;
        case Kind::Station: return 3;
        case Kind::Moon: return 4;
    }
    return 5;
}

// Every item of the current view, unpaged.
std::vector<std::size_t> items(const Navigator& n) {
    std::vector<std::size_t> out;
    if (n.view == View::Places) {
        for (std::size_t i = 0; i < n.bodies.size(); ++i)
            if (is_port(n.bodies[i].kind)) out.push_back(i);
        return out;
    }
    out.resize(n.bodies.size());
    std::iota(out.begin(), out.end(), std::size_t{0});
    // The sort must be stable: the comparison looks only at the kind, and bodies of one kind have
    // to stay in index order.
    std::ranges::stable_sort(out, [&](std::size_t a, std::size_t b) {
        return list_order(n.bodies[a].kind) < list_order(n.bodies[b].kind);
    });
    return out;
}

// The distance between two points as the range readout shows it: thousandths of an AU
// from the soft-float exponent 30 up, else hundredths of a kilometre.
std::string range_text(const Triple64& from, const Triple64& to) {
    const auto words = orv_core::laser::range_words(from, to);
    const std::int64_t m = words.mantissa;
    const std::int32_t e = words.exponent;
    const bool au = e >= 30;
    const std::int64_t product = m * (au ? 60'244 : 53'712);
    // Both scales are fixed point. Mantissa 32,768 with exponent 10 gives 32,768 x 53,712 >> 19 =
    // 3,357, or 33.57 km; with exponent 30 it gives 32,768 x 60,244 >> 23 = 235, or 0.235 AU. In
    // kilometres the exponent is at most 29, so a negative shift arises only in AU, above exponent
    // 53.
    const std::int32_t shift = au ? 53 - e : 29 - e;
    std::int64_t value = 0;
    // A shift by 64 or more bits is undefined in C++, so very small exponents are answered with 0
    // directly.
    if (shift >= 63) value = 0;
    else if (shift >= 0) value = product >> shift;
    else value = shift <= -32 ? std::numeric_limits<std::int32_t>::max() : product << -shift;
    value = std::clamp<std::int64_t>(value, 0, std::numeric_limits<std::int32_t>::max());
    return targeter::range_spaced(static_cast<std::int32_t>(value), au);
}

// The remainder is padded to two digits: 1,205 gives 12.05 LY.
std::string distance_text(std::int32_t hundredths) {
    return orv_core::format("{}.{:02} LY", hundredths / 100, hundredths % 100);
}

}  // namespace

std::vector<std::size_t> Navigator::listed() const {
    const std::vector<std::size_t> all = items(*this);
    // An empty list is handled apart, because size() - 1 would wrap round to a huge number.
    const std::size_t last = all.empty() ? 0 : (all.size() - 1) / kPageRows;
    // With 40 items and page 5 the last page is 2, so items 36 to 39 are shown while the stored
    // page stays 5.
    const std::size_t shown = std::min<std::size_t>(page, last);
    const std::size_t from = std::min(all.size(), shown * kPageRows);
    const std::size_t to = std::min(all.size(), from + kPageRows);
    return {all.begin() + static_cast<std::ptrdiff_t>(from), all.begin() + static_cast<std::ptrdiff_t>(to)};
}

std::uint32_t Navigator::pages() const {
    const std::size_t n = items(*this).size();
    // Rounds up: 18 items give 1 page, 19 give 2. The result is never 0, which list_position and
    // turn_page rely on when they subtract 1 or take a remainder.
    return n == 0 ? 1 : static_cast<std::uint32_t>((n + kPageRows - 1) / kPageRows);
}

std::pair<std::uint32_t, std::int32_t> list_position(const Navigator& n) {
    const std::uint32_t shown_page = std::min(n.page, n.pages() - 1);
    // Outside the galaxy view at least one row is assumed, so selection 0 stays valid on an empty
    // page.
    const std::size_t rows =
        n.view == View::Galaxy ? n.entries.size() : std::max<std::size_t>(n.listed().size(), 1);
    if (n.selected >= 0 && static_cast<std::size_t>(n.selected) < rows) return {shown_page, n.selected};
    // A selection out of range falls back to the current system in the galaxy view and to the
    // first row elsewhere; the limit keeps the cast from turning negative.
    const std::size_t reset = n.view == View::Galaxy ? n.system_index : 0;
    return {shown_page, static_cast<std::int32_t>(std::min<std::size_t>(reset, 0x7FFFFFFF))};
}

std::uint32_t Navigator::turn_page(std::int32_t step) {
    const std::int64_t count = pages();
    const std::int64_t sum = std::int64_t{page} + step;
    // C++ remainders take the sign of the dividend, so count is added and a second remainder
    // taken. With 3 pages, page 0 and step -1, the sum -1 leaves -1, then 2.
    page = static_cast<std::uint32_t>(((sum % count) + count) % count);
    selected = 0;
    return page;
}

std::vector<std::string> Navigator::lines(const Triple64& reference) const {
    std::vector<std::string> rows;
    switch (view) {
        case View::Closed: break;
        case View::System: {
            const auto shown = listed();
            for (std::size_t k = 0; k < shown.size(); ++k) {
                const Body& b = bodies[shown[k]];
                // The selection is compared with the row on this page, the target with the body
                // index.
                rows.push_back(orv_core::format("{}{} {} ({}) {}", std::int64_t{selected} == std::int64_t(k) ? ">" : " ",
                                                target == shown[k] ? "=>" : "  ", b.name, kind_word(b.kind),
                                                range_text(reference, b.position)));
            }
            break;
        }
        case View::Places:
            for (const std::size_t i : listed()) rows.push_back(bodies[i].name);
            break;
        case View::Galaxy:
            for (std::size_t i = 0; i < entries.size(); ++i) {
                std::string suffix;
                const auto report = i == system_index ? std::nullopt : jump_report(i);
                if (report) {
                    const auto& [distance, plan] = *report;
                    // This test comes first, so that a fuel_need of -1 is never printed as a
                    // tonnage.
                    if (plan.fuel_need == -1)
                        suffix = orv_core::format("  {}  TOO FAR", distance_text(distance));
                    else if (plan.reached == -1)
                        suffix = orv_core::format("  {}  NEEDS {} T", distance_text(distance), plan.fuel_need);
                    else
                        suffix = orv_core::format("  {}  {} T", distance_text(distance), plan.fuel_need);
                }
                rows.push_back(orv_core::format("{}{} {}{}", i == system_index ? "*" : " ",
                                                std::int64_t{selected} == std::int64_t(i) ? ">" : " ", entries[i].name,
                                                suffix));
            }
            break;
    }
    return rows;
}

std::vector<MapPoint> Navigator::points(const Triple64& centre) const {
    // This floor keeps the divisor outer at ln 11, about 2.4, or more, even without bodies.
    double reach = 1e9;
    for (const Body& b : bodies) {
        const double d = vm::distance(b.position, centre);
        if (d > reach) reach = d;  // not-a-number never wins
    }
    const auto shown = listed();
    // The body under the selection, when the selection is on a listed row.
    const std::size_t* under =
        selected >= 0 && static_cast<std::size_t>(selected) < shown.size() ? &shown[static_cast<std::size_t>(selected)]
                                                                           : nullptr;
    const double outer = std::log1p(reach / 1e8);
    std::vector<MapPoint> out;
    out.reserve(bodies.size());
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const auto offset = vm::difference(centre, bodies[i].position);
        const double dx = offset[0];
        const double dz = offset[2];
        // Height is left out of r. The floor of 1 avoids a division by 0 for a body exactly at the
        // centre, which then lands on (0, 0).
        const double r = std::max(std::hypot(dx, dz), 1.0);
        // The logarithmic scale spreads out near bodies: with a reach of 1e9, a body 1e8 away lies
        // at ln 2 / ln 11, about 0.29 of the radius, where a linear scale would give 0.1.
        const double s = std::clamp(std::log1p(r / 1e8) / outer, 0.0, 1.0);
        out.push_back({.x = static_cast<float>(dx / r * s),
                       .y = static_cast<float>(dz / r * s),
                       .kind = bodies[i].kind,
                       .selected = under && *under == i});
    }
    return out;
}

}  // namespace orvane::navigation
