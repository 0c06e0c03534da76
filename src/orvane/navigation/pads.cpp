// Pads, seats and landing: a pad number turned into a world position, the pad take-off,
// landing on a starport pad, and which body holds a point.
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/npc/vector_math.hpp"
#include "orvane/navigation/navigator.hpp"

namespace orvane::navigation {

namespace fixed = orv_core::fixed;
namespace vm = orv_core::vector_math;

// Keeps the low 26 bits as a signed number and clears its lowest 10, so the result is a multiple
// of 1024 from -33,554,432 to 33,553,408. Clearing bits rounds downwards: 1500 gives 1024, and -1
// gives -1024. Words outside 26 bits wrap round instead of clamping.
std::int64_t coarse_pad_word(std::int64_t word) {
    const auto low = static_cast<std::uint32_t>(static_cast<std::uint64_t>(word) & 0x3FFFFFF);
    return fixed::sign_extend(low, 26) & ~std::int64_t{1023};
}

namespace {

constexpr std::uint8_t kLiftOff = 36;
constexpr std::uint8_t kLifted = 38;
constexpr std::uint8_t kOnPad = 46;
constexpr std::uint8_t kOnSurface = 52;
constexpr std::int32_t kLiftHeight = 200'000;
constexpr std::uint8_t kStillTouching = 32;
constexpr std::uint8_t kResting = 64;

}  // namespace

// Adds a lift along the body's second axis to the table's pad position and gives the sum as an
// offset from the body's centre; callers add the body's position themselves. A failed table
// look-up is passed on as its error.
orv_core::Result<Triple64> Body::pad_offset(const orv_core::pads::Pads& table, std::uint16_t pad, std::int32_t height,
                                            bool coarse) const {
    // A body in a rotating frame is worked out with its local matrix first and turned by
    // frame_matrix at the end. The composed matrix is used directly and gets no second turn.
    const Matrix& axes_words = in_frame ? local_matrix : composed_matrix;
    // The table is keyed by the port model's letter: starport models 81..90 are 'Q'..'Z'.
    auto offset = table.position(static_cast<std::uint8_t>(model()), pad, axes_words, flag_bit);
    if (!offset) return offset.error();
    Triple64 v = *offset;
    if (coarse)
        for (auto& c : v) c = coarse_pad_word(c);
    // The lift comes after the coarse step, so height is not cut to multiples of 1024. Doubling
    // and dropping 32 bits divides by 2^31: an axis word of 2^30 with height 200,000 lifts by
    // 100,000.
    for (std::size_t i = 0; i < 3; ++i) {
        const std::int64_t lift = fixed::wrapping_mul(fixed::mul_wide(axes_words[1][i], height), std::int64_t{2}) >> 32;
        v[i] = fixed::wrapping_add(v[i], lift);
    }
    if (in_frame) v = turn_by(frame_matrix, v);
    return v;
}

// Looks the record up with find, so asking for a seat never creates a traffic record as starport()
// would. There is no seat without a pad table, a record, or a bay held under the player's key.
std::optional<Triple64> Navigator::takeoff_seat(std::size_t index, std::int32_t height) const {
    if (index >= bodies.size() || !pads) return std::nullopt;
    const auto record = traffic.find(index);
    if (record == traffic.end()) return std::nullopt;
    const auto pad = record->second.bay_of(kPlayerBayKey);
    if (!pad) return std::nullopt;
    const auto offset = bodies[index].pad_offset(*pads, *pad, height, false);
    if (!offset) return std::nullopt;
    return plus(bodies[index].position, *offset);
}

std::optional<Triple64> Navigator::parked_pad_seat(std::size_t index, std::int32_t height) const {
    if (index >= bodies.size() || !bodies[index].flag_bit) return std::nullopt;
    return takeoff_seat(index, height);
}

std::optional<Triple64> Navigator::starport_pad_point(std::size_t index, std::uint16_t pad) const {
    return pad_point(index, pad);
}

std::optional<Triple64> Navigator::precise_pad_point(std::size_t index, std::uint16_t pad) const {
    return pad_point(index, pad);
}

// A starport launches from its centre; a station launches 65,536 units from its centre along its
// third axis. Other kinds have no launch seat.
std::optional<Triple64> Navigator::launch_seat(std::size_t index) const {
    if (index >= bodies.size()) return std::nullopt;
    const Body& b = bodies[index];
    if (b.kind == Kind::Starport) return b.position;
    if (b.kind != Kind::Station) return std::nullopt;
    return vm::offset_rounded(b.position, vm::scaled(b.axes[2], 65536.0));
}

// Advances the take-off by one step and reports what changed. State 36 waits for movement and
// state 38 waits for contact to end; with no take-off, or in another state, nothing is changed.
std::uint8_t Navigator::takeoff_step(std::int32_t height, std::int32_t speed, std::uint8_t contact) {
    if (!takeoff) return kNothingToReport;
    if (*takeoff == kLiftOff) {
        // Still waiting at a height of 200,000 or less with zero speed. Either a height of 200,001
        // or a non-zero speed starts the lift.
        if (height < kLiftHeight + 1 && speed == 0) return kNothingToReport;
        takeoff = kLifted;
        return kLiftOffBegun;
    }
    if (*takeoff != kLifted) return kNothingToReport;
    if ((contact & kStillTouching) != 0) {
        // The docked index is checked against the body list before it is used. At a starport,
        // contact 96 (both bits) goes back to state 36, while contact 32 alone just waits.
        const bool on_starport = docked && *docked < bodies.size() && bodies[*docked].kind == Kind::Starport;
        if (on_starport && (contact & kResting) != 0) {
            takeoff = kLiftOff;
            return kBackOnPad;
        }
        return kNothingToReport;
    }
    // The player's bay is released before docked is cleared, because docked is what names the
    // port.
    if (docked) starport(*docked).release(kPlayerBayKey);
    takeoff.reset();
    docked.reset();
    return kTakeoffComplete;
}

// Refuses while the player is landed, taking off or in a sequence, so these states do not overlap.
// No bay is assigned here: takeoff_seat needs one already held under the player's key.
bool Navigator::land_at_starport(std::size_t index) {
    if (landed || takeoff || sequence || index >= bodies.size() || bodies[index].kind != Kind::Starport) return false;
    auto& port = starport(index);
    // station_snapshot reads these words for ships at this port: mode 3 means docking is busy, and
    // current is compared with a ship's key for clearance.
    port.mode = 0;
    port.current = 0;
    port.timeout = 0;
    warned_at.reset();
    target.reset();
    locked.reset();
    ship_target.reset();
    final_leg = false;
    docked = index;
    landed = Landed{.index = index, .state = kOnPad};
    return true;
}

// Unlike a starport landing, this leaves docked unset and instead cancels the clearance and the
// autopilot's progress.
bool Navigator::land_on_surface(std::size_t index) {
    if (landed || takeoff || sequence || index >= bodies.size()) return false;
    if (bodies[index].kind != Kind::Planet && bodies[index].kind != Kind::Moon) return false;
    target.reset();
    locked.reset();
    ship_target.reset();
    final_leg = false;
    cancel_clearance();
    clear_autopilot_progress();
    landed = Landed{.index = index, .state = kOnSurface};
    return true;
}

// A new game that begins docked at a starport counts as landed although landed is empty, until a
// sequence or a take-off starts.
bool Navigator::landed_view() const {
    if (landed) return true;
    if (!new_game || !docked || *docked >= bodies.size() || bodies[*docked].kind != Kind::Starport) return false;
    return !sequence && !takeoff;
}

std::optional<std::size_t> Navigator::pad_body() const {
    if (docked) return docked;
    if (landed) return landed->index;
    return std::nullopt;
}

namespace {

// The smallest clearance <= 0 among `indices` (the first found sets the answer; strictly
// smaller ones lower it), with the last clearance computed when none is.
struct ClassScan {
    bool found = false;
    double best = 0;
    double last = 0;
    std::optional<std::size_t> index;  // the body of `best`
};

// Clearance is the distance to the centre less radius and margin: distance 1100 with radius 1000
// and margin 200 gives -100, which is inside. The strict comparison keeps the earlier body on a
// tie.
void scan(ClassScan& s, const Body& b, std::size_t index, const Triple64& point, std::int64_t margin) {
    const double clearance =
        vm::distance(b.position, point) - (static_cast<double>(margin) + static_cast<double>(b.radius));
    s.last = clearance;
    if (clearance <= 0 && (!s.found || clearance < s.best)) {
        s.found = true;
        s.best = clearance;
        s.index = index;
    }
}

}  // namespace

// Tries starports, then stations, then planets and moons, and stops at the first class with a hit.
// A point inside both a starport's range and a planet's therefore belongs to the starport, even if
// it lies deeper in the planet.
ParentAnswer Navigator::landing_parent(const Triple64& point, std::int64_t margin) const {
    ClassScan s;
    const auto classes = {
        +[](Kind k) { return k == Kind::Starport; },
        +[](Kind k) { return k == Kind::Station; },
        +[](Kind k) { return k == Kind::Planet || k == Kind::Moon; },
    };
    for (const auto in_class : classes) {
        for (std::size_t i = 0; i < bodies.size(); ++i)
            if (in_class(bodies[i].kind)) scan(s, bodies[i], i, point, margin);
        if (s.found) return {.found = true, .clearance = s.best, .index = s.index};
    }
    // Without a hit, the clearance is that of the last body scanned, not of the nearest one, and
    // it is 0 if no body was scanned.
    return {.found = false, .clearance = s.last, .index = std::nullopt};
}

// Puts all bodies except stars in one scan, so the deepest hit wins whatever its kind.
ParentAnswer Navigator::every_body_parent(const Triple64& point, std::int64_t margin) const {
    ClassScan s;
    for (std::size_t i = 0; i < bodies.size(); ++i)
        if (bodies[i].kind != Kind::Star) scan(s, bodies[i], i, point, margin);
    return {.found = s.found, .clearance = s.found ? s.best : s.last, .index = s.index};
}

// Replaces the model's whole entry: passing no depth or no radius drops an earlier value, and
// port_for then uses its fallback.
void Navigator::set_port_geometry(std::uint32_t model, std::optional<double> depth, std::optional<double> radius) {
    port_geometry.insert_or_assign(model, PortGeometry{.depth = depth, .radius = radius});
}

}  // namespace orvane::navigation
