// Body selection and locks, and the body geometry that turns body-relative points into
// world points: the nearest world, a body's object record with its port words, a mining
// machine's place, a point in a body's frame, and the station view of a ship.
#include "orv_core/base/decimal.hpp"
#include "orv_core/npc/vector_math.hpp"
#include "orvane/navigation/navigator.hpp"

#include <algorithm>
#include <numeric>

namespace orvane::navigation {

namespace vm = orv_core::vector_math;
namespace object_record = orv_core::object_record;

namespace {

// The second remainder brings negative values into 0 to n - 1: for n = 5, -1 gives 4. n must be
// above zero.
std::int64_t wrap_index(std::int64_t value, std::int64_t n) { return ((value % n) + n) % n; }

}  // namespace

// Moves the selection through the list of the open view and wraps at both ends: with 4 rows, a
// step of -1 from row 0 lands on row 3. A closed view or an empty list leaves it unchanged.
std::int32_t Navigator::step_selection(std::int32_t step, std::span<const std::size_t> shown) {
    std::size_t n = 0;
    switch (view) {
        case View::System:
        case View::Places: n = shown.size(); break;
        case View::Galaxy: n = entries.size(); break;
        case View::Closed: return selected;
    }
    if (n == 0) return selected;
    selected = static_cast<std::int32_t>(wrap_index(std::int64_t{selected} + step, static_cast<std::int64_t>(n)));
    return selected;
}

// The selection is a row of shown, not a body index, so pass the same list that step_selection was
// given. A row beyond a list that has shrunk gives none.
std::optional<std::size_t> Navigator::selected_body(std::span<const std::size_t> shown) const {
    if (selected < 0 || static_cast<std::size_t>(selected) >= shown.size()) return std::nullopt;
    return shown[static_cast<std::size_t>(selected)];
}

// Ranks the bodies by distance afresh on each call, then moves the lock by step places in that
// ranking, wrapping at the ends. With 4 bodies, a step of 1 from the farthest locks the nearest.
std::optional<std::size_t> Navigator::cycle_lock(const Triple64& position, std::int32_t step) {
    if (bodies.empty()) return std::nullopt;
    std::vector<std::size_t> order(bodies.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<double> distance(bodies.size());
    for (std::size_t i = 0; i < bodies.size(); ++i) distance[i] = vm::distance(bodies[i].position, position);
    // The stable sort keeps body order for equal distances, so repeated calls from one position
    // rank the bodies alike.
    std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) { return distance[a] < distance[b]; });
    // With no lock, or one that is no longer in the list, the nearest body is taken and step is
    // ignored.
    std::size_t place = 0;
    if (locked) {
        const auto at = std::ranges::find(order, *locked);
        if (at != order.end())
            place = static_cast<std::size_t>(wrap_index(static_cast<std::int64_t>(at - order.begin()) + step,
                                                        static_cast<std::int64_t>(order.size())));
    }
    locked = order[place];
    return locked;
}

std::optional<Triple64> Navigator::nearest_world(const Triple64& position) const {
    const Body* nearest = nullptr;
    double best = 0;
    for (const Body& b : bodies) {
        if (b.kind != Kind::Planet && b.kind != Kind::Moon) continue;
        const double d = vm::distance(b.position, position);
        if (!nearest || d < best) {
            nearest = &b;
            best = d;
        }
    }
    if (!nearest) return std::nullopt;
    return nearest->position;
}

// Reads the body's slot in the object list and, if the body has a traffic record, lays the port
// words over it. This goes through the byte form, because set_starport_bytes writes into raw
// record bytes.
std::optional<object_record::ObjectRecord> Navigator::body_object_record(std::size_t index) const {
    if (index >= bodies.size() || !object_list || bodies[index].slot >= orv_core::objects::kSlots) return std::nullopt;
    auto record = object_list->record(bodies[index].slot);
    const auto port = traffic.find(index);
    if (port == traffic.end()) return record;
    std::array<std::uint8_t, object_record::kRecordSize> bytes{};
    record.write(bytes);
    object_record::set_starport_bytes(bytes, port->second);
    return object_record::ObjectRecord::from_bytes(bytes);
}

// The machine stores its body by name, and its system is compared first because that name is
// looked up among the current system's bodies.
std::optional<Triple64> Navigator::machine_position(const Machine& machine) const {
    if (machine.system != system_code()) return std::nullopt;
    const auto body = std::ranges::find_if(bodies, [&](const Body& b) { return b.name == machine.body; });
    if (body == bodies.end()) return std::nullopt;
    vm::Vector turned{};
    // Adds up the body's axes weighted by the offset, so an offset of (0, 0, 500) is 500 units
    // along the third axis and follows the body as it turns.
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t a = 0; a < 3; ++a) turned[i] += body->axes[a][i] * static_cast<double>(machine.offset[a]);
    return vm::offset_rounded(body->position, turned);
}

// Projects the separation between body and point on the body's three axes; values beyond 64 bits
// are clamped when rounded.
std::optional<Triple64> Navigator::planet_offset(std::size_t index, const Triple64& point) const {
    if (index >= bodies.size()) return std::nullopt;
    const Body& b = bodies[index];
    const vm::Vector d = vm::difference(b.position, point);
    Triple64 out{};
    for (std::size_t a = 0; a < 3; ++a) out[a] = orv_core::decimal::round_saturating<std::int64_t>(vm::dot(b.axes[a], d));
    return out;
}

// Collects what a ship needs to know about its station: the bay held under its key, the clearance,
// and the port's axis and sizes. Without a traffic record the bay and clearance fields keep their
// defaults, but the geometry is still filled in.
std::optional<orv_core::npc::Station> Navigator::station_snapshot(const orv_core::npc::NpcShip& ship) const {
    if (!ship.station || *ship.station >= bodies.size()) return std::nullopt;
    const auto index = static_cast<std::size_t>(*ship.station);
    const Body& body = bodies[index];
    if (!is_port(body.kind)) return std::nullopt;
    const std::uint8_t key = bay_key(ship.id);

    orv_core::npc::Station view{};
    view.index = index;
    view.centre = body.position;
    const auto record = traffic.find(index);
    if (record != traffic.end()) {
        std::optional<orv_core::traffic::Starport> words;
        if (const auto object = body_object_record(index)) {
            std::array<std::uint8_t, object_record::kRecordSize> bytes{};
            object->write(bytes);
            words = object_record::starport_from_bytes(bytes);
        }
        // The port words are read back from the object record when there is one; the live traffic
        // record is the fallback.
        if (!words) words = record->second;
        if (const auto pad = words->bay_of(key)) {
            view.bay = *pad;
            view.pad_point = pad_point(index, *pad);
        }
        view.holds_clearance = words->current == key;
        view.docking_busy = words->mode == 3;
        view.door_clear = words->door == 0;
    }
    if (const auto port = port_for(body)) {
        view.axis = port->offset;
        view.port_radius = port->distance;
        view.radius = port->radius;
    } else {
        // Reached for ports that port_for declines, such as starports. A quarter of the radius
        // stands for the port distance, 250 for a radius of 1000, and an axis too short to
        // normalise becomes (0, 0, 1).
        view.axis = vm::unit_or(body.axes[2], {0, 0, 1}, 1e-12);
        view.port_radius = 0.25 * static_cast<double>(body.radius);
        view.radius = static_cast<double>(body.radius);
    }
    return view;
}

}  // namespace orvane::navigation
