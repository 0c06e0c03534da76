// The missiles and decoys of the system around the missile field: the frame's tick and
// its world changes, ECM pulses, and the missiles' object records.
#include "orvane/navigation/navigator.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane::navigation {

namespace effects = orv_core::effects;
namespace object_record = orv_core::object_record;
using orv_core::npc::NpcShip;
using orv_core::npc::State;

namespace {

constexpr std::uint32_t kFlashModel = 155;

bool flying(const orv_core::missile::Missile& m) { return m.state == orv_core::missile::State::Flying; }

// The flash a vanished missile leaves, turned about its forward axis by one draw.
effects::Effect missile_flash(const Triple64& position, orv_core::RandomState& random) {
    // The draw's remainder by 65,536 becomes a fraction of a full turn, so the angle stays below 2
    // pi. A draw of 81,920 leaves 16,384, a quarter turn, and up becomes about (-1, 0, 0).
    const std::uint32_t word = random.xor_step();
    const double a = static_cast<double>(word % 65'536) / 65'536.0 * 2.0 * std::numbers::pi;
    effects::Effect flash{};
    flash.kind = effects::Kind::Explosion;
    flash.model = kFlashModel;
    flash.position = position;
    flash.velocity = {0, 0, 0};
    flash.forward = {0, 0, 1};
    // Up has length 1 and lies square to forward at each angle, so the two stay a valid pair of
    // axes.
    flash.up = {-std::sin(a), std::cos(a), 0};
    flash.timer = 65'535;
    flash.size = 65'535;
    flash.alive = true;
    return flash;
}

// Each kind of event must have a missile field, or this generic visit does not compile.
std::uint32_t missile_of(const missile::MissileEvent& event) {
    return std::visit([](const auto& e) { return e.missile; }, event);
}

// Ships evading missile `id` give up evading: an evading ship attacks again.
void end_evasion(std::vector<NpcShip>& ships, std::uint32_t id) {
    for (NpcShip& ship : ships) {
        // An empty missile_target is unequal to every id, so ships that evade nothing are passed
        // over.
        if (ship.missile_target != id) continue;
        ship.missile_target.reset();
        ship.ecm_attempted = false;
        // Other states stay as they are: a dead or escaped ship must not be set back to attacking.
        if (ship.state == State::Evade) ship.state = State::Attack;
    }
}

}  // namespace

std::vector<missile::MissileEvent> Navigator::tick_missiles_at_with(const Triple64& player,
                                                                    const orv_core::npc::Vector& velocity,
                                                                    std::int64_t radius, bool missile_launch, double dt,
                                                                    bool missile_swept) {
    const missile::Target target{.position = player, .velocity = velocity, .radius = radius,
                                 .id = orv_core::missile::kPlayerId};
    return tick_missiles_inner(target, missile_launch, missile_swept, dt);
}

std::vector<missile::MissileEvent> Navigator::tick_missiles_inner(const std::optional<missile::Target>& player,
                                                                  bool missile_launch, bool missile_swept, double dt) {
    // A lock is dropped when its ship is gone from the list, dead or escaped. The check runs
    // before the missile tick and is not repeated after it, so it sees the ships as they stood
    // before this frame's missile hits.
    if (missile_lock && std::ranges::none_of(ships, [&](const NpcShip& s) {
            return s.id == *missile_lock && s.state != State::Dead && s.state != State::Escaped;
        }))
        missile_lock.reset();

    struct Seen {
        Triple64 position;
        std::uint32_t id;
    };
    // Taken before the tick, which can move missiles or drop them from the list; afterwards a
    // vanished missile's position could no longer be read.
    std::vector<Seen> before;
    before.reserve(missiles.missiles.size());
    for (const auto& m : missiles.missiles) before.push_back({m.position, m.id});

    auto events = missiles.tick_with_options(ships, player, decoys, dt, missile_launch, missile_swept);

    for (const auto& event : events) {
        const auto* hit = std::get_if<missile::ShipHit>(&event);
        // Outcome 2 is a destroyed ship; shield and hull hits need nothing more here.
        if (!hit || hit->outcome != 2) continue;
        const NpcShip* ship = find_ship(hit->target);
        if (!ship) continue;
        const NpcShip copy = *ship;  // the burst may not outlive a reallocation of `ships`
        release_bay_of(copy);
        explode(copy.position, copy.velocity, copy.cargo, copy.axes(), copy.damage.mass);
    }

    // A missile that is gone or no longer flying leaves a flash where it stood before the tick.
    // Each flash takes one draw from the navigator's generator, in list order, so reordering this
    // loop changes later random results.
    for (const Seen& seen : before) {
        const auto now = std::ranges::find(missiles.missiles, seen.id, &orv_core::missile::Missile::id);
        if (now == missiles.missiles.end() || !flying(*now)) effects.push(missile_flash(seen.position, random));
    }

    sync_object_slots();
    // Every event, whatever its kind, frees the ships that evade its missile; a second event for
    // the same missile finds none left to free.
    for (const auto& event : events) end_evasion(ships, missile_of(event));

    if (missile_view && std::ranges::none_of(missiles.missiles, [&](const auto& m) {
            return m.id == *missile_view && flying(m);
        }))
        missile_view.reset();
    return events;
}

std::vector<missile::EcmLoss> Navigator::ecm_with(bool naval, bool nn500) {
    auto losses = missiles.ecm_with(naval, nn500);
    sync_object_slots();
    // The losses carry their own positions, so no copy of the list is needed beforehand as in the
    // missile tick.
    for (const auto& loss : losses) effects.push(missile_flash(loss.position, random));
    if (missile_view && std::ranges::any_of(losses, [&](const auto& l) { return l.id == *missile_view; }))
        missile_view.reset();
    for (const auto& loss : losses) end_evasion(ships, loss.id);
    return losses;
}

std::optional<object_record::ObjectRecord> Navigator::missile_object_record(std::uint32_t id) const {
    const auto m = std::ranges::find_if(missiles.missiles, [&](const auto& x) { return x.id == id && flying(x); });
    if (m == missiles.missiles.end()) return std::nullopt;
    // Owners and targets are slot keys: the player's 0xFFFFFFFF, a ship's serial, a
    // decoy's id with its top bit set; each found by its key exactly.
    const auto slot_of = [&](std::uint32_t key) { return slots.slot_of_decoy(key).value_or(0); };
    // A key without a slot is written as slot 0, and so is a missing target.
    return object_record::missile_record(*m, slots.slot_of_missile(m->id).value_or(0),
                                         m->target ? slot_of(*m->target) : std::uint8_t{0}, slot_of(m->owner));
}

std::vector<std::pair<std::uint8_t, object_record::ObjectRecord>> Navigator::missile_object_records() const {
    std::vector<std::pair<std::uint8_t, object_record::ObjectRecord>> out;
    for (const auto& m : missiles.missiles) {
        if (!flying(m)) continue;
        // The slot in the pair and the one given to the record come from the same lookup with the
        // same fallback, so they agree.
        if (auto record = missile_object_record(m.id))
            out.emplace_back(slots.slot_of_missile(m.id).value_or(0), std::move(*record));
    }
    return out;
}

}  // namespace orvane::navigation
