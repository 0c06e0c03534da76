// The bodies of a star system at a time: the system generator, the placement of its
// objects in a fresh object list at the placement time (moved on to the current time when
// that differs), and the body builder over the result. The whole pipeline is rebuilt from
// the cached tables on every call; the standing place of a surface site in such a
// system; and the entry of a DOS start location.
#include "orvane/navigation/navigator.hpp"

#include "orv_core/render/model_math.hpp"
#include "orv_core/world/body_record.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/names.hpp"
#include "orv_core/world/sysgen.hpp"
#include "orvane/navigation/entries.hpp"
#include "orvane/navigation/library.hpp"

namespace orvane::navigation {

using orv_core::Error;
using orv_content::need_payload;
using orv_core::Result;

namespace {


// The generated system of `entry` placed in a fresh object list at `placement`, moved on
// to `current` when that differs; `use` gets the placement, the list and the generator
// records while the tables they borrow live.
template <typename T, typename Use>
Result<T> with_placed_system(const orv_content::AssetLookup& cache, const Entry& entry, std::uint64_t placement,
                             std::uint64_t current, Use use) {
    ORV_TRY(const auto system_bytes, need_payload(cache, "base:world/system-tables", "no system tables"));
    ORV_TRY(const auto name_bytes, need_payload(cache, "base:text/names", "no name text"));
    ORV_TRY(const auto names, orv_core::names::Names::from_bytes(name_bytes));
    ORV_TRY(const auto systems, orv_core::galaxy::Tables::from_bytes(system_bytes));

    auto generator = orv_core::sysgen::Generator::create(systems);
    generator.set_names(names);
    ORV_TRY(const std::uint32_t count, generator.generate(entry.params()));

    ORV_TRY(const auto records, need_payload(cache, "base:model/records", "no model records"));
    ORV_TRY(const auto stats, need_payload(cache, "base:ship/stats", "no ship statistics"));
    ORV_TRY(const auto gameplay, need_payload(cache, "base:gameplay/tables", "no gameplay tables"));
    ORV_TRY(const auto sine_bytes, need_payload(cache, "base:math/sine", "no sine table"));
    ORV_TRY(const auto sine, orv_core::model_math::SineTable::from_bytes(sine_bytes));
    ORV_TRY(const auto terrain_tables, need_payload(cache, "base:terrain/tables", "no terrain tables"));
    ORV_TRY(const auto terrain_maps, need_payload(cache, "base:terrain/maps", "no terrain maps"));

    const Library shapes(cache);
    const orv_core::surface::Context context{.shapes = &shapes, .tables = terrain_tables, .maps = terrain_maps};
    const orv_core::objects::Placement place{.galaxy = systems,
                                             .models = {.records = records, .stats = stats, .gameplay = gameplay},
                                             .sine = sine,
                                             .surface_context = &context};
    const auto buffer = generator.buffer();
    std::vector<std::uint8_t> bodies(buffer.begin(),
                                     buffer.begin() + std::min<std::size_t>(buffer.size(), std::size_t{count} * orv_core::body_record::kSize));
    orv_core::objects::PhysList list;
    place.create(list, bodies, placement);
    if (current != placement) place.advance(list, current);
    return use(place, list, std::span<const std::uint8_t>(bodies));
}

}  // namespace

std::uint32_t StartLocation::code() const {
    return ((x >> 16) & 0x1FFF) | ((y >> 16) & 0x1FFF) << 13 | static_cast<std::uint32_t>(star) << 26;
}

Result<BuiltBodies> system_with_list(const orv_content::AssetLookup& cache, const Entry& entry, std::uint64_t placement,
                                     std::uint64_t current) {
    return with_placed_system<BuiltBodies>(cache, entry, placement, current,
                              [](const orv_core::objects::Placement&, orv_core::objects::PhysList& list,
                                 std::span<const std::uint8_t> bodies) -> Result<BuiltBodies> {
                                  return build_bodies(bodies, list);
                              });
}

std::optional<orv_core::objects::Standing> surface_site(const orv_content::AssetLookup& cache, const Entry& entry,
                                                        std::uint64_t placement, std::uint64_t current,
                                                        std::uint8_t parent, const SurfaceSpot& spot) {
    auto site = with_placed_system<std::optional<orv_core::objects::Standing>>(
        cache, entry, placement, current,
        [&](const orv_core::objects::Placement& place, orv_core::objects::PhysList& list,
            std::span<const std::uint8_t>) -> Result<std::optional<orv_core::objects::Standing>> {
            return place.surface_object(list, parent, spot.model, spot.b, spot.c);
        });
    // Every failure (a missing table, a generation error) means no site; nothing is said.
    return site ? *site : std::nullopt;
}

Result<std::vector<Body>> bodies_since(const orv_content::AssetLookup& cache, const Entry& entry,
                                       std::uint64_t placement, std::uint64_t current) {
    ORV_TRY(auto built, system_with_list(cache, entry, placement, current));
    return std::move(built.bodies);
}

Result<Entry> start_entry(const orv_content::AssetLookup& cache, const StartLocation& start) {
    ORV_TRY(const auto galaxy_bytes, need_payload(cache, "base:world/galaxy-tables", "no galaxy tables (cache v21)"));
    ORV_TRY(const auto string_bytes, need_payload(cache, "base:text/system-strings", "no system strings (cache v22)"));
    ORV_TRY(const auto system_bytes, need_payload(cache, "base:world/system-tables", "no system tables"));
    ORV_TRY(const auto sectors, orv_core::sector::Tables::from_bytes(galaxy_bytes));
    ORV_TRY(const auto strings, orv_core::sector::Strings::from_bytes(string_bytes));
    ORV_TRY(const auto systems, orv_core::galaxy::Tables::from_bytes(system_bytes));
    const orv_core::sector::Position position{.x = static_cast<std::int32_t>(start.x),
                                              .y = static_cast<std::int32_t>(start.y),
                                              .z = static_cast<std::int32_t>(start.z)};
    return system_entry(start.code(), position, static_cast<std::uint16_t>(start.value), sectors, systems, strings);
}

}  // namespace orvane::navigation
