/*
 * Turns the tables of the content cache into star-system entries, finds the stars around a point,
 * and formats distances as text. Two paths lead to an entry: galaxy makes the fixed base list
 * itself, while galaxy_around and map_entry pass a star's code, position and star word to
 * system_entry. A system code ties these together: sector x in bits 0 to 12, sector y in bits 13
 * to 25 and the star's index within the sector in bits 26 to 31. No state is kept between calls,
 * so the functions that take the cache parse their tables each time.
 */
#include "orvane/navigation/entries.hpp"

#include "orv_core/base/float_text.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/npc/laser.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/names.hpp"
#include "orvane/targeter/targeter.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace orvane::navigation {

using orv_core::Error;
using orv_content::need_payload;
using orv_core::Result;
namespace fx = orv_core::fixed;
namespace sector = orv_core::sector;

namespace {

// The words of the special-system block that name its hand-made systems, 8 bytes apart.
constexpr std::uint32_t kSpecialWords = 20496;
// An upper limit: the first zero word ends the list earlier.
constexpr std::uint32_t kSpecialCount = 12;

struct TestStar {
    std::uint32_t seed, star_mass, multiplicity;
};
constexpr TestStar kTestStars[] = {
    {0x12345678, 0x4000000, 0},
    {0x2468ace1, 0x6000000, 1},
    {0x0badf00d, 0x3000000, 2},
    {0x7e57ab1e, 0x9000000, 0},
};
constexpr std::uint32_t kTestTech = 30;
constexpr std::int32_t kTestRings = 16;
// The largest value of the 13-bit sector fields in a system code, 0x1FFF.
constexpr std::int32_t kLastSector = 8191;

// Longer names are cut at 20 bytes and shorter ones are padded with zeros. A name of 20 bytes or
// more leaves no terminating zero, so readers must go by the array's size.
std::array<std::uint8_t, 20> raw_of(std::string_view name) {
    std::array<std::uint8_t, 20> raw{};
    std::copy_n(name.begin(), std::min(name.size(), raw.size()), raw.begin());
    return raw;
}

// Sectors that can hold a test system: rings at Chebyshev distance 1..16 around the
// sector of `origin`, each visited by rows, dense enough (a level-0 count of 1,024 or more)
// and free of special stars. Stops once `wanted` are found.
std::vector<std::uint32_t> test_sectors(const sector::Tables& sectors, std::uint32_t origin, std::size_t wanted) {
    // May end up shorter than wanted, even empty, when the rings hold too few suitable sectors;
    // galaxy covers the shortfall.
    std::vector<std::uint32_t> found;
    // Unpacks the sector and ignores the star index in the top bits. Code 409700 is 50 * 8192 +
    // 100, so x is 100 and y is 50.
    const std::int32_t cx = static_cast<std::int32_t>(origin & 0x1FFF);
    const std::int32_t cy = static_cast<std::int32_t>((origin >> 13) & 0x1FFF);
    for (std::int32_t r = 1; r <= kTestRings && found.size() < wanted; ++r) {
        for (std::int32_t dy = -r; dy <= r && found.size() < wanted; ++dy) {
            for (std::int32_t dx = -r; dx <= r && found.size() < wanted; ++dx) {
                // Skips the inside of the square, which smaller rings have already covered, so no
                // sector is tested twice. Ring 1 leaves 8 sectors and ring 2 leaves 16.
                if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
                const std::int32_t x = cx + dx;
                const std::int32_t y = cy + dy;
                // Tested while the numbers are still signed; after the casts below, a negative one
                // would be a huge index.
                if (x < 0 || y < 0 || x > kLastSector || y > kLastSector) continue;
                const auto ux = static_cast<std::uint32_t>(x);
                const auto uy = static_cast<std::uint32_t>(y);
                // The value stored has just the two sector fields set, so it is also the code of
                // star 0 in that sector.
                if (sectors.star_count(ux, uy, 0) >= 1024 && sectors.special_free(ux, uy))
                    found.push_back(ux | uy << 13);
            }
        }
    }
    return found;
}


}  // namespace

Result<std::vector<Entry>> galaxy(const orv_content::AssetLookup& cache) {
    ORV_TRY(const auto system_bytes, need_payload(cache, "base:world/system-tables", "no system tables"));
    ORV_TRY(const auto name_bytes, need_payload(cache, "base:text/names", "no name text"));
    ORV_TRY(const auto names, orv_core::names::Names::from_bytes(name_bytes));
    ORV_TRY(const auto systems, orv_core::galaxy::Tables::from_bytes(system_bytes));

    std::vector<Entry> list;
    for (std::uint32_t k = 0; k < kSpecialCount; ++k) {
        // The words lie at offsets 20496, 20504 and so on up to 20584. One that cannot be read
        // counts as 0 and ends the list, just as a zero word does.
        const std::uint32_t word = systems.dword(kSpecialWords + 8 * k).value_or(0);
        if (word == 0) break;
        // A hand-made system is generated from a star record holding nothing but its
        // identifier (seed 0 selects the hand-made layout, which reads neither the tech
        // level nor the name); the entry keeps that record with its tech level and name.
        auto generator = orv_core::sysgen::Generator::create(systems);
        generator.set_names(names);
        // One system that fails to generate fails the whole list.
        ORV_TRY_VOID(generator.generate({.id = word}));
        const std::string name = generator.name_of(0);
        Entry e;
        // The trimmed name is what searches such as the one for Sol compare with; raw_name below
        // keeps the untrimmed bytes.
        e.name = std::string(orv_core::text::trim(name));
        e.code = word;
        e.tech = systems.tech_level(word);
        e.raw_name = raw_of(name);
        list.push_back(std::move(e));
    }

    // The test sectors are searched around the first hand-made system, or around sector 0,0 when
    // there is none.
    const std::uint32_t origin = list.empty() ? 0 : list.front().code;
    std::vector<std::uint32_t> sectors_found;
    // Galaxy tables are optional for the base list. Without them no sectors are found and the test
    // stars take the code of origin.
    if (const auto galaxy_bytes = cache.payload("base:world/galaxy-tables")) {
        if (auto sectors = sector::Tables::from_bytes(*galaxy_bytes))
            sectors_found = test_sectors(*sectors, origin, std::size(kTestStars));
    }
    for (std::size_t n = 0; n < std::size(kTestStars); ++n) {
        Entry e;
        e.name = orv_core::format("Test-{}", n + 1);
        e.seed = static_cast<std::int32_t>(kTestStars[n].seed);
        e.star_mass = static_cast<std::int32_t>(kTestStars[n].star_mass);
        e.multiplicity = kTestStars[n].multiplicity;
        // Codes in the list can therefore repeat. A search by code from the front meets the
        // hand-made system first, because the test stars come after it.
        e.code = n < sectors_found.size() ? sectors_found[n] : origin;
        e.tech = kTestTech;
        e.raw_name = raw_of(e.name);
        list.push_back(std::move(e));
    }
    return list;
}

Result<std::vector<Entry>> galaxy_around(const orv_content::AssetLookup& cache, std::uint32_t code,
                                         std::int32_t radius) {
    ORV_TRY(auto list, galaxy(cache));
    // Required here, although galaxy has just managed without them: neighbours cannot be found
    // from the system tables alone.
    ORV_TRY(const auto galaxy_bytes, need_payload(cache, "base:world/galaxy-tables", "no galaxy tables (cache v21)"));
    ORV_TRY(const auto sectors, sector::Tables::from_bytes(galaxy_bytes));
    const auto position = sectors.system_position(code);
    if (!position) return list;

    ORV_TRY(const auto system_bytes, need_payload(cache, "base:world/system-tables", "no system tables"));
    ORV_TRY(const auto systems, orv_core::galaxy::Tables::from_bytes(system_bytes));
    const auto string_bytes = cache.payload("base:text/system-strings");
    if (!string_bytes) return list;
    ORV_TRY(const auto strings, sector::Strings::from_bytes(*string_bytes));

    // The codes already listed, found by a search (the neighbours run to thousands).
    std::unordered_set<std::uint32_t> listed;
    for (const Entry& e : list) listed.insert(e.code);
    for (const Neighbour& n : neighbours_within(code, *position, radius, sectors)) {
        // The insert tests and records the code in one step. Test systems count as listed too, so
        // a real star 0 in a test system's sector is left out.
        if (!listed.insert(n.code).second) continue;
        // A neighbour without a name makes this fail, and with it the whole list. The tables are
        // parsed once above and passed in, where map_entry would parse them again for each star.
        ORV_TRY(auto entry, system_entry(n.code, n.position, n.star_word, sectors, systems, strings));
        list.push_back(std::move(entry));
    }
    return list;
}

std::vector<Neighbour> neighbours_within(std::uint32_t code, const sector::Position& position, std::int32_t radius,
                                         const sector::Tables& sectors) {
    std::vector<Neighbour> out;
    if (radius <= 0) return out;
    // Counts 800 units to a sector and adds one so that rounding down does not cut off the outer
    // sectors. A radius of 3000 gives 3 + 1 = 4, a block of 9 by 9 sectors.
    const std::int32_t k = radius / 800 + 1;
    const std::int32_t cx = static_cast<std::int32_t>(code & 0x1FFF);
    const std::int32_t cy = static_cast<std::int32_t>((code >> 13) & 0x1FFF);
    for (std::int32_t dy = -k; dy <= k; ++dy) {
        for (std::int32_t dx = -k; dx <= k; ++dx) {
            const std::int32_t x = cx + dx;
            const std::int32_t y = cy + dy;
            // The DOS engine's unsigned sector numbers: one step below 0 wraps past 8191.
            if (x < 0 || y < 0 || x > kLastSector || y > kLastSector) continue;
            const auto ux = static_cast<std::uint32_t>(x);
            const auto uy = static_cast<std::uint32_t>(y);
            const auto stars = sectors.stars(ux, uy);
            for (std::uint32_t i = 0; i < stars.size(); ++i) {
                // The reverse of the unpacking in generated_entry. Six bits remain for the star
                // index, so it must stay below 64 to fit.
                const std::uint32_t id = ux | uy << 13 | i << 26;
                if (id == code) continue;
                const sector::Position p = sector::galactic_position(ux, uy, stars[i]);
                const std::int32_t d = sector::distance(position, p);
                // The radius is inclusive. The block of sectors is wider than the search, so this
                // test is what sets the real limit.
                if (d <= radius) out.push_back({.code = id, .position = p, .distance = d, .star_word = stars[i].type});
            }
        }
    }
    // Breaking ties by code makes the order independent of the order in which the sectors were
    // scanned.
    std::stable_sort(out.begin(), out.end(), [](const Neighbour& a, const Neighbour& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.code < b.code;
    });
    // Compares adjacent elements, so it depends on the sort above: repeats of a code are dropped
    // when equal distances have put them side by side.
    out.erase(std::unique(out.begin(), out.end(), [](const Neighbour& a, const Neighbour& b) { return a.code == b.code; }),
              out.end());
    return out;
}

Result<Entry> system_entry(std::uint32_t code, const sector::Position& position, std::uint16_t star_word,
                           const sector::Tables& sectors, const orv_core::galaxy::Tables& systems,
                           const sector::Strings& strings) {
    const auto name = sectors.system_name(code, strings);
    if (!name) return Error{orv_core::format("F830 has no name for system {:#x}", code)};
    // Unsigned copies make the shifts in the seed fill with zeros and its arithmetic wrap, even
    // for negative coordinates.
    const auto x = static_cast<std::uint32_t>(position.x);
    const auto y = static_cast<std::uint32_t>(position.y);
    const auto z = static_cast<std::uint32_t>(position.z);
    Entry e;
    e.name = std::string(orv_core::text::trim(*name));
    // Bit 7 of the star word selects seed 0, the hand-made layout. Otherwise the seed is y with
    // its halves swapped, plus x, minus z, modulo 2^32: x 5, y 2, z 3 gives 131072 + 5 + 0 - 3 =
    // 131074.
    e.seed = (star_word & 0x80) != 0
                 ? 0
                 : static_cast<std::int32_t>(fx::wrapping_sub(fx::wrapping_add(fx::wrapping_add(y << 16, x), y >> 16), z));
    // The star word holds several fields. For 0x0213 the low four bits give 3 and the high byte
    // gives 2 for the mass, and the multiplicity below is the low three bits of that same high
    // byte, again 2.
    e.star_mass = static_cast<std::int32_t>(sectors.start_mass(star_word & 15, static_cast<std::uint8_t>(star_word >> 8)));
    e.multiplicity = (star_word >> 8) & 7;
    e.code = code;
    e.tech = systems.tech_level(code);
    e.raw_name = raw_of(*name);
    return e;
}

// For a single star whose position and star word the caller already has. All three tables are
// required, unlike in galaxy_around, which can return a shorter list.
Result<Entry> map_entry(const orv_content::AssetLookup& cache, std::uint32_t code, const sector::Position& position,
                        std::uint16_t star_word) {
    ORV_TRY(const auto galaxy_bytes, need_payload(cache, "base:world/galaxy-tables", "no galaxy tables (cache v21)"));
    ORV_TRY(const auto string_bytes, need_payload(cache, "base:text/system-strings", "no system strings (cache v22)"));
    ORV_TRY(const auto system_bytes, need_payload(cache, "base:world/system-tables", "no system tables"));
    ORV_TRY(const auto sectors, sector::Tables::from_bytes(galaxy_bytes));
    ORV_TRY(const auto strings, sector::Strings::from_bytes(string_bytes));
    ORV_TRY(const auto systems, orv_core::galaxy::Tables::from_bytes(system_bytes));
    return system_entry(code, position, star_word, sectors, systems, strings);
}

// Recovers position and star word from the code's own fields, then continues as map_entry. Code
// 134627428 splits into x 100, y 50 and star 2.
Result<Entry> generated_entry(const orv_content::AssetLookup& cache, std::uint32_t code) {
    ORV_TRY(const auto galaxy_bytes, need_payload(cache, "base:world/galaxy-tables", "no galaxy tables (cache v21)"));
    ORV_TRY(const auto sectors, sector::Tables::from_bytes(galaxy_bytes));
    const std::uint32_t x = code & 0x1FFF;
    const std::uint32_t y = (code >> 13) & 0x1FFF;
    const std::uint32_t star = code >> 26;
    const auto stars = sectors.stars(x, y);
    // The index comes straight from the code's top six bits, so it must be checked before stars is
    // read with it.
    if (star >= stars.size())
        return Error{orv_core::format("Star {} of sector {},{} is not in the galaxy tables", star, x, y)};
    return map_entry(cache, code, sector::galactic_position(x, y, stars[star]), stars[star].type);
}

// The mask keeps ten bits, so the result is 0 to 1023. A class word of 0x85 gives 2.
std::uint32_t allegiance_of(const orv_core::galaxy::Tables& systems, std::uint32_t code) {
    return (systems.details(code).class_word >> 6) & 0x3FF;
}

std::pair<std::uint32_t, std::uint32_t> allegiance_and_tech(const orv_content::AssetLookup& cache, std::uint32_t code) {
    const auto bytes = cache.payload("base:world/system-tables");
    if (!bytes) return {0, 0};
    const auto systems = orv_core::galaxy::Tables::from_bytes(*bytes);
    if (!systems) return {0, 0};
    return {allegiance_of(*systems, code), systems->tech_level(code)};
}

// The first limit is 0.05 of an astronomical unit of 1.495978707e14 mm. Below 1e9 mm the text is
// in km with one decimal, so a value just short of that limit rounds up to "1000.0 km" and not to
// "1 Mm".
std::string describe(double millimetres) {
    if (millimetres >= 7.479893535e12)
        return orv_core::float_text::fixed(millimetres / 1.495978707e14, 2) + " AU";
    if (millimetres >= 1e9) return orv_core::float_text::display(millimetres / 1e9) + " Mm";
    return orv_core::float_text::fixed(millimetres / 1e6, 1) + " km";
}

// The differences become doubles before they are squared, since the squares of large coordinates
// would not fit in 64 bits.
double distance(const Triple64& a, const Triple64& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < 3; ++i) {
        // Differences wrap as the engine's 64-bit words do; only their float matters.
        const double d = static_cast<double>(fx::wrapping_sub(a[i], b[i]));
        sum += d * d;
    }
    return std::sqrt(sum);
}

// Expects zero or more, because the remainder of a negative number is negative too. The padding
// keeps the second digit: 1205 reads 12.05, not 12.5.
std::string light_years(std::int64_t hundredths, std::string_view unit) {
    return orv_core::format("{}.{:02} {}", hundredths / 100, hundredths % 100, unit);
}

std::string range_text(std::int32_t hundredths) { return light_years(hundredths, "LY"); }

// Splits the distance into mantissa and exponent and scales it in one of two ranges. From exponent
// 30 on the far factor applies with a shift of 53 minus the exponent, so 23 at 30; below that the
// near shift is 29 minus the exponent, so 0 at 29. Each step up in the exponent shifts one bit
// less and so doubles the value.
std::string range_label(const Triple64& from, const Triple64& to) {
    const auto words = orv_core::laser::range_words(from, to);
    const std::int32_t m = words.mantissa;
    const bool far = words.exponent >= 30;
    // 32-bit products and shifts, as the engine's HUD code makes them.
    const std::int32_t v = far ? fx::sar32(fx::wrapping_mul(60244, m), static_cast<std::uint32_t>(53 - words.exponent))
                               : fx::sar32(fx::wrapping_mul(53712, m), static_cast<std::uint32_t>(29 - words.exponent));
    // A product that wraps past 31 bits can come out negative and is shown as 0. The far flag goes
    // along because the number alone does not say which scale it is in.
    return targeter::range_spaced(std::max(v, 0), far);
}

}  // namespace orvane::navigation
