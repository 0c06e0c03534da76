/*
 * Plans the traffic of a system as a list of entries, without placing any ship. The function run
 * draws how many ships of each sort to try and calls trader, bay_ship and pirates, which choose a
 * model and pass it to outfit; trader also needs a neighbouring system from candidate. They all
 * share the caller's generator, and each draw moves it on for everything that follows. The order
 * of draws, the draws whose value is dropped and the early returns that skip draws are therefore
 * part of the result: changing one changes the ships after it.
 */
#include "orv_core/npc/spawn.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/missions/neighbour.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/hyperspace.hpp"
#include "orv_core/world/sector.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orv_core::spawn {

namespace {

// Kinds past the end of the outfit tables share the last row.
constexpr std::size_t table_index(std::uint32_t kind) { return std::min<std::uint32_t>(kind, kOutfitKinds - 1); }

// An index outside the list, as with an empty list, gives model 0 and not an error.
std::uint32_t entry_of(std::span<const std::uint8_t> list, std::uint32_t index) {
    return index < list.size() ? list[index] : 0;
}

// A system's galactic position from its sector's star list.
std::optional<sector::Position> position_of(const sector::Tables& sectors, std::uint32_t id) {
    return sectors.system_position(id);
}

}  // namespace

// Works through the hull's capacity: c is the room still left, and each item fitted is taken from
// it before the next is considered. The order of the steps thus decides what a small hull goes
// without, and several draws happen only while room remains.
std::optional<Outfit> outfit(std::uint8_t kind, std::uint32_t model, const Context& ctx, RandomState& rng) {
    const std::optional<HullData> hull = ctx.spec(model);
    if (!hull) return std::nullopt;
    const std::size_t k = table_index(kind);
    Outfit out;
    out.model = model;
    out.kind = kind;

    // Both values are drawn for kind 14 too, although it uses neither, so the generator moves on
    // equally for each kind.
    const std::uint32_t x1 = rng.xor_step();
    const std::uint32_t x2 = rng.xor_step();
    out.seed = kind == 14 ? 0 : x1;
    // A 16-bit grade of how well the ship is equipped, used below for load, missiles and extras.
    // For kind 14 it follows the tech level instead of chance: level 5 gives 1280, and only the
    // low 16 bits of the shifted level count.
    const std::uint32_t q =
        kind == 14 ? static_cast<std::uint16_t>(std::uint32_t{ctx.tech_level} << 8) : (x2 & 0xFFFF);
    // Serves two choices. A value above 0xF000 is also above 0xC000, so a ship given flag 0x100
    // here also takes the alternative drive class, if its drive word offers one.
    const std::uint32_t u = rng.xor_step() & 0xFFFF;

    // The capacity is worked as a signed 32-bit number; the DOS code compares it unsigned
    // in two places, where a negative capacity counts as large.
    std::int32_t c = static_cast<std::int32_t>(hull->capacity & 0xFFFF);
    auto take = [&](std::uint32_t tonnes) { c = fixed::wrapping_sub(c, static_cast<std::int32_t>(tonnes)); };
    std::uint32_t flags = 0;
    if (kind != 1 && u > 0xF000) {
        take(1);
        flags |= 0x100;
    }
    std::uint32_t drive_class = 0;
    // With drive word 0x0302 the class is 2 for u up to 0xC000 and 3 above it. With bit 15 set,
    // the whole low byte is taken as the class and no drive mass is charged.
    if ((hull->drive_word & 0x8000) == 0) {
        drive_class = u <= 0xC000 ? (hull->drive_word & 0xF) : ((hull->drive_word >> 8) & 0xF);
        take(kHyperdriveMass[drive_class]);
    } else {
        drive_class = hull->drive_word & 0xFF;
    }
    out.drive = static_cast<std::uint8_t>(drive_class);
    out.drive_word = std::uint32_t{drive_byte(drive_class)} << 24;

    // One of the unsigned comparisons: if the drive has pushed c to -5, it counts as 4,294,967,291
    // and the full fuel load is taken.
    const std::uint32_t load_fuel = std::min<std::uint32_t>(fuel_load(drive_class), static_cast<std::uint32_t>(c));
    take(load_fuel);

    const std::uint32_t d4 = rng.pick_step();
    // The score grows with the room left as well as with the draw. A draw of 32,768 gives 25
    // before the bias of the kind is added.
    const std::uint32_t h = fixed::wrapping_mul(((d4 * 51) >> 16) + kLaserBias[k], static_cast<std::uint32_t>(c));
    const LaserGrade grade = kLaserGrades[laser_grade(h)];
    out.laser = grade.code;
    take(grade.mass);

    const std::uint32_t least = std::min<std::uint32_t>(static_cast<std::uint32_t>(c), 300);
    // The load is drawn in two stages and made even. With 40 tonnes free, q at 65,535 and a kind
    // other than 1, p is 10; two draws of 32,768 then give hi = 5 and a load of 4, stored as 64.
    // Kind 1 starts from a quarter of the room, so p would be 2.
    const std::uint32_t p = ((kind == 1 ? least >> 2 : least) >> 2) * q / 65535;
    const std::uint32_t hi = (std::uint32_t{rng.pick_step()} * p) >> 16;
    const std::uint32_t load = ((std::uint32_t{rng.pick_step()} * hi) >> 15) & ~1u;
    take(load);
    out.load = static_cast<std::uint16_t>(load * 16);

    if (c >= 2) {
        // Both factors are 16-bit, so the product fits in 32 bits. The grade sets what is within
        // reach: q must exceed 0xC000 for flag 0x80 and 0x4000 for flag 0x08, however high the
        // draw.
        const std::uint32_t d7 = std::uint32_t{rng.pick_step()} * q;
        if (d7 > 0xBFFFFFFF) {
            flags |= 0x80;
            take(2);
        } else if (d7 > 0x3FFFFFFF) {
            flags |= 0x08;
            take(2);
        }
    }
    if (c > 0) {
        const std::uint32_t mounts = static_cast<std::uint32_t>(std::max<std::int32_t>(hull->missile_mountings, 0));
        const std::uint32_t n = std::min<std::uint32_t>(rng.pick_below(mounts + 1), 10);
        // Fills from the highest slot down until the room runs out: n = 4 with 2 tonnes left fills
        // slots 4 and 3 and leaves 2 and 1 empty. Slot 0 is never filled. The code depends on q
        // alone, so the ship's missiles are all alike.
        for (std::uint32_t slot = n; slot >= 1 && c != 0; --slot) {
            out.missiles[slot] = missile_code(q >> 12);
            take(1);
        }
        if (c > 0) {
            if (std::uint32_t{rng.pick_step()} * q >= 0x8000000) {
                flags |= 0x04;
                take(1);
            }
            // The draw stands first in the condition so that it is made even for kind 14 or with
            // too little room; moving the other tests ahead of it would shift later draws.
            if (std::uint32_t{rng.pick_step()} * q >= 0xFC000000 && kind != 14 && c >= 4) {
                flags |= 0x400;
                take(4);
            }
        }
    }

    flags |= 0x4000;
    out.equipment = flags << 16;
    // Part of the remaining room goes to extra fuel, at most 175. With a factor of 1 and 200
    // tonnes left, 175 become fuel and 25 stay as free capacity.
    const std::uint32_t extra =
        std::min<std::uint32_t>(175, fixed::wrapping_mul(std::uint32_t{kExtraFuelFactor[k]}, static_cast<std::uint32_t>(c)));
    take(extra);
    out.fuel = static_cast<std::uint8_t>(load_fuel + extra);
    out.free_capacity = static_cast<std::uint16_t>(static_cast<std::uint32_t>(c));
    return out;
}

std::optional<Outfit> create(std::uint32_t kind, const Context& ctx, RandomState& rng) {
    const auto list = model_list(kind);
    const std::uint32_t model = entry_of(list, rng.pick_below(static_cast<std::uint32_t>(list.size())));
    return outfit(static_cast<std::uint8_t>(kind), model, ctx, rng);
}

std::uint32_t trader_model(const Context& ctx, RandomState& rng) {
    // Worked in 64 bits so that a huge size class cannot wrap round to a valid list; it gets the
    // empty list instead. Class 2 reads list 5.
    const std::uint64_t list_number = std::uint64_t{ctx.size_class} * 2 + 1;
    const auto list = list_number < kModelListCount ? model_list(list_number) : std::span<const std::uint8_t>{};
    std::uint32_t range = static_cast<std::uint32_t>(list.size());
    // A low economy sees only the front of the list: economy 3 with ten models draws from the
    // first seven.
    if (ctx.economy < 4) range = (ctx.economy * range) >> 2;
    return entry_of(list, rng.pick_below(range));
}

Candidate candidate(const galaxy::Tables& galaxy, const sector::Tables& sectors, std::span<const std::uint32_t> excluded,
                    std::uint32_t current, RandomState& rng, std::int32_t mass, std::int8_t drive_class,
                    std::uint8_t fuel, std::uint32_t mode) {
    Candidate out;
    const std::uint32_t system = bbs::neighbour(sectors, current, mode, rng);
    // Recorded before the tests below, so a rejected system is still reported to the caller.
    out.probed = system;
    if (system == 0) return out;
    if (std::find(excluded.begin(), excluded.end(), system) != excluded.end()) return out;
    if (galaxy.market(system).population < 4) return out;
    const auto from = position_of(sectors, current);
    const auto to = position_of(sectors, system);
    if (!from || !to) return out;
    const std::int32_t distance = sector::distance(*from, *to);
    std::vector<sector::Drive> drives;
    // Classes without a drive are skipped, so a drive's place in this vector need not equal its
    // class.
    for (std::uint32_t cls = 0; cls < 16; ++cls)
        if (auto d = sectors.drive(cls)) drives.push_back(*d);
    const auto plan = hyperspace::plan(drives, mass, drive_class, distance, fuel, true, false);
    if (!plan || plan->reached < 0) return out;
    out.found = true;
    out.system = system;
    // A plan without a time still counts as found and is given time 0.
    out.time = plan->time.value_or(0);
    out.range = static_cast<std::uint16_t>(static_cast<std::uint32_t>(plan->range));
    out.fuel_left = static_cast<std::uint8_t>(fuel - static_cast<std::uint32_t>(plan->fuel_used));
    return out;
}

Candidate jump_words_attempt(const galaxy::Tables& galaxy, const sector::Tables& sectors,
                             std::span<const std::uint32_t> excluded, std::uint32_t current, RandomState& rng,
                             std::int32_t mass, std::int8_t drive_class, std::uint8_t fuel) {
    std::uint32_t probed = 0;
    for (const std::uint32_t mode : {1u, 1u, 0u, 0u}) {
        Candidate c = candidate(galaxy, sectors, excluded, current, rng, mass, drive_class, fuel, mode);
        // A search that was given no system keeps the earlier value: probes of 12, 0, 31 and 0
        // report 31.
        if (c.probed != 0) probed = c.probed;
        if (c.found) {
            c.probed = probed;
            return c;
        }
    }
    return Candidate{.found = false, .system = 0, .time = 0, .range = 0, .fuel_left = 0, .probed = probed};
}

JumpWords jump_words(const galaxy::Tables& galaxy, const sector::Tables& sectors, std::span<const std::uint32_t> excluded,
                     std::uint32_t current, RandomState& rng, std::int32_t mass, std::int8_t drive_class,
                     std::uint8_t fuel) {
    const Candidate c = jump_words_attempt(galaxy, sectors, excluded, current, rng, mass, drive_class, fuel);
    JumpWords out;
    out.found = c.found;
    out.probed = c.probed;
    // On failure the jump words stay at their defaults, but the last system probed is still passed
    // on.
    if (!c.found) return out;
    out.words = object_record::HyperspaceWords{.destination = c.system, .jump_time = c.time, .max_range = c.range,
                                               .post_mode = 0};
    out.fuel_left = c.fuel_left;
    return out;
}

std::optional<Spawned> trader(const Context& ctx, RandomState& rng) {
    const std::uint32_t model = trader_model(ctx, rng);
    const std::optional<Outfit> fitted = outfit(1, model, ctx, rng);
    if (!fitted) return std::nullopt;
    // The value is dropped, but the draw comes before the station test and is made even in a
    // system without stations.
    rng.xor_step();
    if (ctx.station_count == 0) return std::nullopt;
    const std::uint32_t anchor = rng.pick_below(ctx.station_count);
    rng.xor_step();
    // Each try starts from the full fuel of the same outfit; the fuel is reduced only once a
    // neighbour is accepted. If all four tries fail, the trader is left out of the plan.
    for (const std::uint32_t mode : {1u, 1u, 0u, 0u}) {
        const std::optional<HullData> hull = ctx.spec(model);
        if (!hull) continue;
        const Candidate found = candidate(ctx.galaxy, ctx.sectors, ctx.excluded, ctx.system, rng, hull->mass,
                                          static_cast<std::int8_t>(fitted->drive), fitted->fuel, mode);
        if (!found.found) continue;
        Spawned s{.placed = 1, .anchor = anchor, .has_route = 1, .system = found.system, .outfit = *fitted,
                  .has_bounty_code = 0, .bounty_code = 0, .entry = Entry::Arriving};
        s.outfit.fuel = found.fuel_left;
        return s;
    }
    return std::nullopt;
}

std::optional<Spawned> bay_ship(const Context& ctx, RandomState& rng, const BayCheck& bay_check) {
    const std::uint32_t model = trader_model(ctx, rng);
    const std::optional<Outfit> fitted = outfit(1, model, ctx, rng);
    if (!fitted || ctx.station_count == 0) return std::nullopt;
    const std::uint32_t station = rng.pick_below(ctx.station_count);
    // Asked last, because a yes also counts the ship against the station: from here on nothing can
    // stop the ship from being planned.
    if (!bay_check(station)) return std::nullopt;
    rng.xor_step();
    return Spawned{.placed = 1, .anchor = station, .has_route = 0, .system = 0, .outfit = *fitted,
                   .has_bounty_code = 0, .bounty_code = 0, .entry = Entry::Docked};
}

std::vector<Spawned> pirates(const Context& ctx, RandomState& rng) {
    std::vector<Spawned> out;
    auto pirate = [](const Outfit& fitted, std::uint32_t code, Entry entry) {
        return Spawned{.placed = 0, .anchor = 0, .has_route = 0, .system = 0, .outfit = fitted,
                       .has_bounty_code = 1, .bounty_code = static_cast<std::uint8_t>(code), .entry = entry};
    };
    // The top two bits choose among four equally wide ranges: 0 a lone ship, 1 a group with one
    // shared model, 2 a group with a larger code for its leader, 3 nothing. A draw of 0x9000 gives
    // 2.
    const std::uint32_t g = rng.pick_step() >> 14;
    if (g == 1 || g == 2) {
        const bool large = g == 2;
        const std::uint32_t kind = large ? 10 : 11;
        const auto list = model_list(kind);
        const std::uint32_t leader_model = entry_of(list, rng.pick_below(static_cast<std::uint32_t>(list.size())));
        const std::optional<Outfit> leader = outfit(static_cast<std::uint8_t>(kind), leader_model, ctx, rng);
        if (!leader) return out;
        rng.xor_step();
        const std::uint32_t v = rng.xor_step();
        // The leader's code runs from 2 to 17, or from 4 to 19 when large; a wingman's runs from 0
        // to 15.
        out.push_back(pirate(*leader, (v & 0xF) + 2 + (large ? 2 : 0), Entry::Leader));
        for (int w = 0; w < 3; ++w) {
            std::uint32_t model = leader_model;
            // The bound 24 is written out, as are 15 and 3 for the other fixed lists. A change to
            // a list's length has to be matched here, or entries are missed or model 0 appears.
            if (large) model = entry_of(model_list(11), rng.pick_below(24));
            const std::optional<Outfit> wingman = outfit(11, model, ctx, rng);
            if (!wingman) break;
            out.push_back(pirate(*wingman, rng.xor_step() & 0xF, Entry::Wingman));
            // After the first and second wingman one bit decides whether the group ends, so about
            // half the groups have one wingman, a quarter two and a quarter three. No such draw
            // follows the third.
            if (w < 2 && (rng.xor_step() & 0x4000) != 0) break;
        }
    } else if (g == 0) {
        const std::uint32_t model = entry_of(model_list(10), rng.pick_below(15));
        const std::optional<Outfit> lone = outfit(10, model, ctx, rng);
        if (!lone) return out;
        rng.xor_step();
        const std::uint32_t v = rng.xor_step();
        out.push_back(pirate(*lone, (v & 0xF) + 4, Entry::Leader));
    }
    return out;
}

std::vector<Spawned> run(const Context& ctx, std::uint32_t pirate_level, std::uint32_t trade_level, RandomState& rng,
                         const BayCheck& bay_check) {
    std::vector<Spawned> out;
    // The draw stays below the level, so level 5 means 0 to 4 attempts. An attempt that yields no
    // ship is not repeated.
    const std::uint32_t traders = rng.pick_below(trade_level);
    for (std::uint32_t i = 0; i < traders; ++i)
        if (auto s = trader(ctx, rng)) out.push_back(*s);
    rng.pick_step();
    if (ctx.station_count != 0) {
        // Two stations give 0 to 7 attempts; the cap of 25 starts to matter from seven stations
        // on.
        const std::uint32_t k = rng.pick_below(fixed::wrapping_mul(4u, ctx.station_count));
        for (std::uint32_t i = 0; i < std::min<std::uint32_t>(k, 25); ++i)
            if (auto s = bay_ship(ctx, rng, bay_check)) out.push_back(*s);
    }
    // Drawn before the places are looked at, so a system with nowhere to park uses this draw too.
    const std::uint32_t parked = rng.pick_below(trade_level);
    if (parked > 0 && !ctx.places.empty()) {
        for (std::uint32_t i = 0; i < parked; ++i) {
            const std::uint32_t place = ctx.places[rng.pick_below(static_cast<std::uint32_t>(ctx.places.size()))];
            const std::uint32_t model = entry_of(model_list(15), rng.pick_below(3));
            const std::optional<Outfit> fitted = outfit(15, model, ctx, rng);
            if (!fitted) continue;
            rng.xor_step();
            out.push_back(Spawned{.placed = 1, .anchor = place, .has_route = 0, .system = 0, .outfit = *fitted,
                                  .has_bounty_code = 0, .bounty_code = 0, .entry = Entry::Parked});
        }
    }
    // Level 3 gives 0 to 11 groups, but about a quarter of them come back empty from pirates.
    const std::uint32_t groups = rng.pick_below(fixed::wrapping_mul(4u, pirate_level));
    for (std::uint32_t i = 0; i < groups; ++i) {
        const auto group = pirates(ctx, rng);
        out.insert(out.end(), group.begin(), group.end());
    }
    rng.pick_step();
    return out;
}

double docked_stay(std::uint32_t x) {
    // The cast drops the top four bits, which already count as days, from the second term. For
    // 0x20AAA1A4 that is 2 days plus 178,920,000 / 49,700 = 3,600 seconds, 176,400 in all.
    return static_cast<double>(x >> 28) * 86'400.0 + static_cast<double>(static_cast<std::uint32_t>(x << 4)) / 49'700.0;
}

}  // namespace orv_core::spawn
