/*
 * Builds the pages of one star system and of its single bodies from a generated Base. Each builder
 * makes the Base, expands text codes with a block of five words, places the results at fixed
 * positions and copies the system diagram. For an unexplored system, description falls back to the
 * unexplored page, while people, economy and body_info return no page. A required text that cannot
 * be expanded fails the whole page instead of leaving a gap.
 */
#include "orvane/map_pages/builders.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/world/body_record.hpp"
#include "orvane/map_pages/texts.hpp"
#include "orvane/model_viewer/model_viewer.hpp"

#include <span>

namespace orvane::map_pages {

using orv_core::Result;
using Words = orv_core::system_text::Words;
namespace fx = orv_core::fixed;
namespace le = orv_core::le;

namespace {

constexpr std::uint8_t kText = 18;
constexpr std::uint8_t kTitle = 17;
constexpr std::uint8_t kHeading = 15;
constexpr std::int32_t kWrap = 300;

constexpr std::uint32_t kUnexplored = 0x84B3;
constexpr std::uint32_t kDescription = 0x84A0;
constexpr std::uint32_t kPeople = 0x84B5;
constexpr std::uint32_t kPosition = 0x84B6;
constexpr std::uint32_t kEconomyHeadings = 0x84B4;
constexpr std::uint32_t kNaturalBody = 0x84A1;
constexpr std::uint32_t kNoStarports = 0x84A7;
constexpr std::uint32_t kOrbit = 0x84A2;
constexpr std::uint32_t kOrbitOfPair = 0x84A3;
constexpr std::uint32_t kBodyKinds = 0x8476;  // + body type

// The settled centre's sector, from which the people page counts positions.
constexpr std::int32_t kCentreX = 5'912;
constexpr std::int32_t kCentreY = 5'412;

Words zero_block() { return {0, 0, 0, 0, 0}; }

// A record float: a signed 16-bit mantissa (already multiplied as the caller's rounding
// says) and an exponent, less `bias`, turned into an unsigned 32-bit integer.
std::uint32_t float_value(std::int32_t mantissa, std::int32_t exponent, std::int32_t bias) {
    const std::int32_t e = exponent - bias;
    const auto m = static_cast<std::uint32_t>(mantissa);
    if (e < 16) return fx::shr32_sat(m, static_cast<std::uint32_t>(15 - e));
    if (e <= 32) return fx::shl32(m, static_cast<std::uint32_t>(e - 15));
    return 0xFFFF'FFFF;
}

// The low half is read as signed, so 0xC000 gives -16384.
std::int16_t mantissa_of(std::uint32_t f) { return static_cast<std::int16_t>(f & 0xFFFF); }
// The exponent word is read as a signed number.
std::int16_t exponent_of(std::uint32_t f) { return static_cast<std::int16_t>(f >> 16); }

// The system pages' data, or none for an unexplored system.
Result<std::optional<Base>> explored_base(const orv_content::AssetLookup& cache,
                                          const model_viewer::ModelViewer& front, const SystemRef& system) {
    // The system is generated before its explored state is looked at, so an unexplored one can
    // still end in an error instead of no page.
    ORV_TRY(auto base, Base::create(cache, front, system));
    if (!base.explored) return std::optional<Base>{};
    return std::optional<Base>(std::move(base));
}

Result<PageText> text_at(const Base& base, std::uint32_t code, const Words& block, std::int32_t x, std::int32_t y,
                         std::int32_t wrap, std::uint8_t colour) {
    ORV_TRY(auto text, base.expand(code, block));
    return PageText{.text = std::move(text), .x = x, .y = y, .wrap = wrap, .colour = colour};
}

// Keeps the bits, so values from 0x80000000 up become negative words.
std::int32_t word(std::uint32_t value) { return static_cast<std::int32_t>(value); }

}  // namespace

Result<Page> unexplored(const model_viewer::ModelViewer& front, const orv_core::message_strings::Messages* messages) {
    ORV_TRY(auto text, expand_code(front, messages, kUnexplored, zero_block()));
    Page page;
    page.texts.push_back({.text = std::move(text), .x = 10, .y = 95, .wrap = kWrap, .colour = kText});
    return page;
}

Result<Page> description(const orv_content::AssetLookup& cache, const model_viewer::ModelViewer& front,
                         const std::optional<SystemRef>& system) {
    if (!system) {
        // Without a system there is no Base to borrow message tables from, so they are loaded here
        // and live until the page is built.
        const auto messages = load_messages(cache);
        return unexplored(front, messages ? &*messages : nullptr);
    }
    ORV_TRY(const auto base, Base::create(cache, front, *system));
    if (!base.explored) return unexplored(front, base.messages ? &*base.messages : nullptr);

    const Words block = {base.count, 0, 0, 0, 0};
    Page page;
    ORV_TRY(auto first, text_at(base, kDescription, block, 10, 95, 0, kText));
    page.texts.push_back(std::move(first));
    const auto tail = base.systems.details(system->id).tail;
    const std::uint32_t special = le::u32(tail, 4);
    // Most of the page does not depend on this text, so its presence is tested first; expanding a
    // code without stored bytes would fail the whole description.
    if (base.string(special)) {
        ORV_TRY(auto text, text_at(base, special, block, 10, 105, kWrap, kTitle));
        page.texts.push_back(std::move(text));
    }
    page.entries = base.diagram;
    return page;
}

Result<std::optional<Page>> people(const orv_content::AssetLookup& cache, const model_viewer::ModelViewer& front,
                                   const SystemRef& system) {
    ORV_TRY(const auto found, explored_base(cache, front, system));
    if (!found) return std::optional<Page>{};
    const Base& base = *found;

    const std::uint32_t c = base.systems.details(system.id).class_word & 0xFFFF;
    const std::uint32_t b4 = base.systems.market(system.id).population;
    // The first four words are text codes built from base codes, not plain numbers. The low 6 bits
    // of c choose the first two and the bits above them the third: c 67 gives 0x84CE, 0x84BE and
    // 0x84B8.
    const Words a = {word(0x84CB + (c & 63)), word(0x84BB + (c & 63)), word(0x84B7 + (c >> 6)), word(0x84DB + b4), 0};
    const std::uint32_t id = system.id;
    // The id is unpacked into sector x, sector y and star index. The centre is subtracted after
    // the cast to signed, so sector x 5900 gives -12.
    const Words b = {word((id & 0x1FFF)) - kCentreX, word((id >> 13) & 0x1FFF) - kCentreY, word(id >> 26), 0, 0};

    Page page;
    ORV_TRY(auto first, text_at(base, kPeople, a, 40, 99, 0, kText));
    ORV_TRY(auto second, text_at(base, kPosition, b, 40, 139, 0, kText));
    page.texts = {std::move(first), std::move(second)};
    page.entries = base.diagram;
    return std::optional<Page>(std::move(page));
}

Result<std::optional<Page>> economy(const orv_content::AssetLookup& cache, const model_viewer::ModelViewer& front,
                                    const SystemRef& system, const CommodityName& name) {
    ORV_TRY(const auto found, explored_base(cache, front, system));
    if (!found) return std::optional<Page>{};
    const Base& base = *found;

    Page page;
    ORV_TRY(auto headings, text_at(base, kEconomyHeadings, zero_block(), 2, 59, 0, kHeading));
    page.texts.push_back(std::move(headings));
    const auto inputs = base.systems.market(system.id);
    // A view into the market's stock, so inputs must stay alive until the columns are made.
    const auto stock = std::span<const std::uint8_t>(inputs.stock).first<31>();
    for (auto& t : economy_columns(stock, name)) page.texts.push_back(std::move(t));
    page.entries = base.diagram;
    return std::optional<Page>(std::move(page));
}

Result<std::optional<Page>> body_info(const orv_content::AssetLookup& cache, const model_viewer::ModelViewer& front,
                                      const SystemRef& system, std::size_t index) {
    ORV_TRY(const auto found, explored_base(cache, front, system));
    if (!found) return std::optional<Page>{};
    return body_page(*found, index);
}

// Adds the body's own data and starports first, then its period and orbit, and the line with its
// name and kind last. The base is only read, so one base can serve any number of bodies.
Result<std::optional<Page>> body_page(const Base& base, std::size_t index) {
    const std::size_t bodies = base.records.size() / orv_core::body_record::kSize;
    // Past this check record(index) has a value, which is why it is dereferenced untested below.
    if (index >= bodies) return std::optional<Page>{};

    // A record outside the generated list counts as absent: the DOS engine reads the record
    // after the last body and record p - 1 for any parent word p unchecked.
    const auto record = [&](std::size_t i) -> std::optional<orv_core::body_record::View> {
        if (i >= bodies) return std::nullopt;
        return orv_core::body_record::at(base.records, i);
    };
    // A body without a stored name gets an empty one instead of a read past the list.
    const auto name_of = [&](std::size_t i) { return i < base.names.size() ? base.names[i] : std::string(); };
    const auto r = *record(index);
    const std::uint16_t type = r.body_type();
    const std::uint16_t parent = r.parent();
    // Types 1..31 are stars, planets and moons alike: each gets the temperature and mass
    // line and the starports that follow it.
    const bool natural = type >= 1 && type <= 31;

    Page page;
    if (natural) {
        const std::uint32_t mass = r.mass();
        const std::uint32_t w = float_value(mantissa_of(mass), exponent_of(mass), 63);
        // Multiplies w by 43866/65536 in two halves, because the full product would not fit in 32
        // bits, and then divides by 4. For w 65536 the low half adds nothing, the high half gives
        // 43866, and the result is 10966.
        const std::uint32_t scaled =
            fx::wrapping_add(((w & 0xFFFF) * 43'866u) >> 16, fx::wrapping_mul(w >> 16, 43'866u)) >> 2;
        // Subtracting 273 turns kelvins into degrees Celsius, as a signed number: 300 gives 27 and
        // 4 gives -269.
        const Words block = {word(r.temperature()) - 273, word(scaled), 0, 0, 0};
        ORV_TRY(auto text, text_at(base, kNaturalBody, block, 10, 105, 0, kText));
        page.texts.push_back(std::move(text));

        std::string ports;
        // A body's starports are the unbroken run of starport records right after it, so the very
        // next record decides between the list and the text for none.
        const auto next = record(index + 1);
        if (next && next->body_type() == orv_core::body_record::kStarport) {
            // The loop has no bound of its own: record gives none past the last body, and that
            // ends it, as does another body type or an end-of-list record.
            for (std::size_t i = index + 1;; ++i) {
                const auto port = record(i);
                if (!port || port->body_type() != orv_core::body_record::kStarport || port->ends_list()) break;
                if (!ports.empty()) ports += ",";
                ports += name_of(i);
            }
            page.texts.push_back({.text = std::move(ports), .x = 82, .y = 125, .wrap = 0, .colour = kText});
        } else {
            ORV_TRY(auto none, text_at(base, kNoStarports, zero_block(), 82, 125, 0, kText));
            page.texts.push_back(std::move(none));
        }
    }

    const std::uint32_t period = r.orbit_period();
    // A body with period 0 gets neither the period line nor the orbit line.
    if (period != 0) {
        // The period's exponent chooses the unit; each unit has its factor and shift.
        struct Unit {
            std::uint32_t code;
            std::int32_t factor;
            std::int32_t shift;
        };
        const std::int32_t x = exponent_of(period);
        // With exponent 24 and mantissa 0x4000 the middle unit applies: 16384 * 24855 >> 15 is
        // 12427, the exponent drops to 8, and float_value shifts right by 7 to give 97.
        const Unit unit = x < 20 ? Unit{0x84A4, 18'641, -11} : x < 28 ? Unit{0x84A5, 24'855, -16} : Unit{0x84A6, 21'791, -21};
        const std::int32_t product = fx::wrapping_mul(std::int32_t{mantissa_of(period)}, unit.factor);
        // The low 16 bits are the same after an unsigned shift as after a signed one, so the cast
        // back restores a negative mantissa's sign.
        const auto m = static_cast<std::int16_t>(static_cast<std::uint32_t>(product) >> 15);
        const Words block = {0, word(float_value(m, x + unit.shift, 0)), 0, 0, 0};
        ORV_TRY(auto period_text, text_at(base, unit.code, block, 82, 135, 0, kText));
        page.texts.push_back(std::move(period_text));

        const std::uint32_t radius = r.orbit_radius();
        // The product of a 16-bit mantissa and 60212 still fits in a signed 32-bit word. Mantissa
        // 0x4000 becomes 15053, and with exponent 47 the distance is 15053 >> 5, or 470.
        const std::int32_t rm = fx::sar32(std::int32_t{mantissa_of(radius)} * 60'212, 16);
        std::uint32_t distance = float_value(rm, exponent_of(radius), 37);
        std::uint32_t code = kOrbit;
        // Index - 2 < p compares as signed numbers: the first two bodies always pass it.
        const bool after_parent = static_cast<std::int64_t>(index) - 2 < std::int64_t{parent};
        if (parent != 0 && after_parent) {
            // Parent words count from 1, so parent 3 means record 2. The test for 0 comes first
            // because 0 - 1 would wrap to a huge index.
            if (const auto p = record(std::size_t{parent} - 1); p && p->body_type() == orv_core::body_record::kBarycentre) {
                // Round a barycentre the distance is doubled, 470 becoming 940, and the text for a
                // pair is used.
                distance = fx::wrapping_add(distance, distance);
                code = kOrbitOfPair;
            }
        }
        // The longitude is scaled from 65536 steps to 3600 for a full circle, so 0x4000 gives 900.
        const Words orbit = {word(distance), word(r.aux_word()),
                             word((std::uint32_t{r.orbit_longitude()} * 3'600u) >> 16), word(r.seed()), 0};
        ORV_TRY(auto orbit_text, text_at(base, code, orbit, 10, 135, 0, kText));
        page.texts.push_back(std::move(orbit_text));
    }

    // The sum is cut to 16 bits, so a very large type wraps round to another code; type 5 gives
    // 0x847B.
    ORV_TRY(auto kind, base.expand(static_cast<std::uint16_t>(kBodyKinds + type), zero_block()));
    // Types 1 to 31 have their data line at y 105, so the name goes above it at 95. Other bodies
    // have no such lines, and the name takes y 125, just above the orbit line.
    page.texts.push_back(
        {.text = name_of(index) + ": " + kind, .x = 10, .y = natural ? 95 : 125, .wrap = 0, .colour = kText});
    page.entries = base.diagram;
    return std::optional<Page>(std::move(page));
}

}  // namespace orvane::map_pages
