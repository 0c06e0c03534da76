// Fitting and removing equipment: prices, the checks in their order, the gun mountings.
#include "orvane/outfitting/outfitting.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/fixed/saturating.hpp"

#include <algorithm>

namespace orvane::outfitting {

namespace {

using orv_core::equipment::Item;
using orv_core::equipment::Kind;
using orv_core::equipment::kItems;
using orv_core::equipment::kTable;
using orv_core::fixed::saturating_mul;

// The position in this list is the mounting number, the same number that indexes the laser mounts.
constexpr std::string_view kMountNames[kMountings] = {"Front Gun", "Rear Gun", "Top Turret", "Bottom Turret"};
// This and the next constant are positions in kTable, compared with index in fit; kFuelScoopCode
// is an item code and goes through general_bit instead.
constexpr std::size_t kFuelScoop = 29;
constexpr std::size_t kCargoScoopConversion = 30;
constexpr std::uint8_t kFuelScoopCode = 4;
constexpr std::uint64_t kCreditsCap = 1'000'000'000;
constexpr std::uint32_t kMiningSlots = 10;

// Saturation holds a huge product at the top of the 32-bit range, where wrapping would make it
// cheap. A price of 50 with factor 12 gives 50 * 12 * 10 = 6,000.
std::uint32_t tenths(std::uint32_t price, std::uint32_t factor) { return saturating_mul(saturating_mul(price, factor), 10); }

std::size_t gun_limit(const FitContext& context) { return std::min(context.gun_mounts, kMountings); }

std::string not_fitted(const Item& item) { return orv_core::format("You have no {} to remove.", item.name); }

// The combat record carries copies of the loadout's drive and missiles.
void mirror(const orv_core::equipment::Loadout& loadout, combat::Combat& combat) {
    combat.drive = loadout.drive;
    combat.missiles = loadout.missiles;
}

}  // namespace

std::string_view mount_name(std::size_t mount) { return mount < kMountings ? kMountNames[mount] : std::string_view(); }

std::uint32_t price_factor(std::size_t index, std::uint16_t tech_level, const FitContext& context) {
    // The optional is tested for presence, so a factor of 0 still counts as given. The index test
    // has to come before the table read.
    if (context.upgrade_factor && index < kItems && kTable[index].combat)
        return static_cast<std::uint32_t>(*context.upgrade_factor);
    return orv_core::equipment::tech_price_factor(tech_level);
}

std::vector<std::size_t> laser_mounts(const orv_core::equipment::Mounts& lasers, std::size_t limit, std::uint8_t code) {
    std::vector<std::size_t> out;
    // The second bound stops a limit above four from reading past the mountings. The ascending
    // order matters, because pick_mount takes the first result as its default.
    for (std::size_t m = 0; m < std::min(limit, kMountings); ++m)
        if (lasers[m] == code) out.push_back(m);
    return out;
}

// Candidates are the empty mountings when fitting and those holding the code when removing. A
// picked mounting wins if it is a candidate; when fitting, an occupied one within the limit is
// refused, and one past the limit falls back to the lowest candidate. With two gun mounts and only
// mounting 0 occupied, picking 0 is refused, while picking 3 gives 1.
std::variant<std::size_t, std::string> pick_mount(std::uint8_t code, const orv_core::equipment::Mounts& lasers,
                                                  const FitContext& context, bool remove) {
    const std::size_t limit = gun_limit(context);
    const auto candidates = laser_mounts(lasers, limit, remove ? code : 0);
    if (context.mount) {
        const std::size_t m = *context.mount;
        if (std::find(candidates.begin(), candidates.end(), m) != candidates.end()) return m;
        if (m < limit && !remove)
            return orv_core::format("You already have a weapon on your {} mounting.", mount_name(m));
    }
    if (candidates.empty()) return std::string("Your ship does not have a gun mounting.");
    return candidates.front();
}

std::optional<std::vector<std::size_t>> mount_choice(std::size_t index, const orv_core::equipment::Mounts& lasers,
                                                     const FitContext& context, bool remove) {
    if (index >= kItems || kTable[index].kind != Kind::Laser || context.mount) return std::nullopt;
    const Item& item = kTable[index];
    // Removal looks at all four mountings whatever the hull has, as remove does; fitting stays
    // within the hull's own.
    auto candidates = remove ? laser_mounts(lasers, kMountings, item.code) : laser_mounts(lasers, gun_limit(context), 0);
    // A single candidate is what pick_mount takes by default, and with none the operation itself
    // gives the refusal.
    if (candidates.size() < 2) return std::nullopt;
    return candidates;
}

// The changes are made on copies of the loadout and the laser mounts and written back only after
// the switch, so each refusal can return at once with the caller's state untouched. The order of
// the checks decides which message is shown when several would apply: money, then space, then the
// item's own rule.
std::string fit(std::size_t index, std::uint16_t tech_level, orv_core::equipment::Loadout& loadout,
                combat::Combat& combat, std::uint32_t& credits, const FitContext& context) {
    if (index >= kItems) return "No such equipment.";
    const Item& item = kTable[index];
    const std::uint32_t cost = tenths(item.price, price_factor(index, tech_level, context));
    if (credits < cost) return orv_core::format("You cannot afford {}.", item.name);
    if (item.mass > 0 && std::int64_t{item.mass} > context.free_capacity)
        return orv_core::format("You do not have enough space in your ship for a {}.", item.name);

    auto next = loadout;
    auto lasers = combat.lasers;
    switch (item.kind) {
        case Kind::General: {
            const std::uint32_t bit = 1u << orv_core::equipment::general_bit(item.code);
            if (next.general & bit) return orv_core::format("{} already fitted.", item.name);
            if (index == kFuelScoop && !context.scoop_mounting) return "Your ship does not have a fuel scoop mounting.";
            // The shift binds tighter than the &, so this moves the scoop's bit down to position 0
            // and tests it there.
            if (index == kCargoScoopConversion &&
                !(next.general >> orv_core::equipment::general_bit(kFuelScoopCode) & 1))
                return "You need a fuel scoop to be fitted.";
            next.general |= bit;
            break;
        }
        case Kind::Cabin:
            // At 65,535 the count stays put, since one more would wrap it to 0.
            if (next.cabins < 0xFFFF) ++next.cabins;
            break;
        case Kind::Laser: {
            const auto mount = pick_mount(item.code, lasers, context, false);
            if (const auto* refusal = std::get_if<std::string>(&mount)) return *refusal;
            lasers[std::get<std::size_t>(mount)] = item.code;
            break;
        }
        case Kind::Drive:
            if (next.drive != 0) return "You may have only one drive system.";
            next.drive = item.code;
            break;
        case Kind::ShieldGenerator:
            if (next.shield_generators < 0xFF) ++next.shield_generators;
            break;
        case Kind::Missile: {
            // The highest empty pylon the hull has.
            const std::size_t pylons = std::min(context.missile_pylons, kPylons);
            // slot is one above the pylon being looked at, so 0 can mean that none was found. With
            // four pylons and the upper two loaded, it stops at 2 and the missile goes to index 1.
            std::size_t slot = pylons;
            while (slot > 0 && next.missiles[slot - 1] != 0) --slot;
            if (slot == 0) return "You have no empty missile positions.";
            next.missiles[slot - 1] = item.code;
            break;
        }
        // The count is tested first, so add_mining is not called on a full list; it changes only
        // the copy.
        case Kind::MiningMachine:
            // Kept without a full stop, as the DOS game writes it.
            if (next.mining_count() >= kMiningSlots || !next.add_mining(item.code)) return "Mining Machine list full";
            break;
    }
    // Nothing below can refuse. The loadout must be stored before mirror reads it, and the
    // subtraction cannot wrap because cost was checked against credits above.
    loadout = next;
    combat.lasers = lasers;
    mirror(loadout, combat);
    credits -= cost;
    return orv_core::format("Fitting {}.", item.name);
}

// Works on copies like fit, with refusals returning before anything is stored. The refund uses the
// resale value with the same price factor as a purchase.
std::string remove(std::size_t index, std::uint16_t tech_level, orv_core::equipment::Loadout& loadout,
                   combat::Combat& combat, std::uint32_t& credits, const FitContext& context) {
    if (index >= kItems) return "No such equipment.";
    const Item& item = kTable[index];
    auto next = loadout;
    auto lasers = combat.lasers;
    bool drive_removed = false;
    switch (item.kind) {
        case Kind::General: {
            const std::uint32_t bit = 1u << orv_core::equipment::general_bit(item.code);
            if (!(next.general & bit)) return not_fitted(item);
            next.general &= ~bit;
            break;
        }
        case Kind::Cabin:
            if (next.cabins == 0) return not_fitted(item);
            // One cabin must be free: with 3 cabins and 2 occupied the removal goes ahead, with 3
            // occupied it is refused.
            if (next.occupied_cabins >= next.cabins) return "You cannot remove an occupied cabin.";
            --next.cabins;
            break;
        case Kind::Laser: {
            // Tested before pick_mount so that a missing laser is answered as not fitted and not
            // with the text about gun mountings.
            if (laser_mounts(lasers, kMountings, item.code).empty()) return not_fitted(item);
            FitContext every_mount = context;
            // Widened to all four so that a laser on a mounting beyond the hull's count can still
            // be found and taken off.
            every_mount.gun_mounts = kMountings;
            const auto mount = pick_mount(item.code, lasers, every_mount, true);
            if (const auto* refusal = std::get_if<std::string>(&mount)) return *refusal;
            lasers[std::get<std::size_t>(mount)] = 0;
            break;
        }
        case Kind::Drive:
            if (next.drive != item.code) return not_fitted(item);
            if (!context.drive_removable) return "The drive is an integral part of your ship.";
            next.drive = 0;
            // Only noted here; the energy is cleared together with the other stored changes.
            drive_removed = true;
            break;
        case Kind::ShieldGenerator:
            if (next.shield_generators == 0) return not_fitted(item);
            --next.shield_generators;
            break;
        case Kind::Missile: {
            // Starts from all ten pylons, not the hull's number, and takes the highest one holding
            // this code.
            std::size_t slot = kPylons;
            while (slot > 0 && next.missiles[slot - 1] != item.code) --slot;
            if (slot == 0) return not_fitted(item);
            next.missiles[slot - 1] = 0;
            break;
        }
        case Kind::MiningMachine:
            if (!next.remove_mining()) return not_fitted(item);
            break;
    }
    loadout = next;
    combat.lasers = lasers;
    if (drive_removed) combat.energy = 0;
    mirror(loadout, combat);
    const std::uint32_t refund = tenths(item.resale, price_factor(index, tech_level, context));
    // The sum is made in 64 bits because two 32-bit values can overflow before the cap applies.
    // Credits of 999,999,000 and a refund of 5,000 end at 1,000,000,000.
    credits = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{credits} + refund, kCreditsCap));
    return orv_core::format("Removing {}.", item.name);
}

}  // namespace orvane::outfitting
