// The planet information pages that the galaxy map offers for a chosen star system: the
// description, people and economy pages, the page of one body, the text of an unexplored
// system, and the galaxy picture (star density round a point with region names). Each
// builder reads the content cache and the model front, expands the DOS game's coded system
// texts and returns a `Page` (page.hpp), which the screen's page drawer draws.
//
// Page texts are 16-bit text codes: a code with bits 9..14 equal to 2 names a system string
// of the model front, any other a message of the message tables when they are loaded.
// base.cpp holds the shared `Base` and the text lookup, system_pages.cpp the system's pages
// and picture.cpp the galaxy picture.
#pragma once

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/result.hpp"
#include "orv_core/text/message_strings.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/map_diagram.hpp"
#include "orv_core/world/sector.hpp"
#include "orv_core/world/system_text.hpp"
#include "orvane/map_pages/page.hpp"
#include "orvane/navigation/entry.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::model_viewer {
class ModelViewer;
}

namespace orvane::map_pages {

// What the galaxy map hands over for a chosen system: its galactic position, its system id
// (sector x in bits 0-12, sector y in bits 13-25, star index in bits 26-31) and the star's
// type word, all passed on to the star-map entry.
struct SystemRef {
    orv_core::sector::Position position;
    std::uint32_t id = 0;
    std::uint32_t word = 0;
    friend bool operator==(const SystemRef&, const SystemRef&) = default;
};

// The stored bytes of a text code: a system string of the front, else a message when the
// tables are given; none otherwise.
std::optional<std::string> stored_text(const model_viewer::ModelViewer& front,
                                       const orv_core::message_strings::Messages* messages, std::uint32_t code);

// What every system page is made from: the system generated from its star-map entry.
class Base {
public:
    // Fails with the map entry's error, "The cache lacks the system tables.", "The cache
    // lacks the names.", or the error of the name tables, the special-system tables or the
    // generator. Message tables that are missing or do not load are left out.
    static orv_core::Result<Base> create(const orv_content::AssetLookup& cache, const model_viewer::ModelViewer& front,
                                         const SystemRef& system);

    // The stored bytes of a code (see `stored_text`), with the base's message tables.
    std::optional<std::string> string(std::uint32_t code) const;
    // The expanded text of a code, nested codes looked up with `string`; "The system
    // strings lack {:#x}." when the code has no stored bytes.
    orv_core::Result<std::string> expand(std::uint32_t code, const orv_core::system_text::Words& block) const;

    std::optional<orv_core::message_strings::Messages> messages;  // borrowing the cache's payload
    std::vector<orv_core::map_diagram::Placed> diagram;
    std::vector<std::uint8_t> records;  // the generated bodies, 68 bytes each
    std::vector<std::string> names;     // one per generated body
    const model_viewer::ModelViewer* front = nullptr;
    orv_core::galaxy::Tables systems;
    navigation::Entry entry;
    bool explored = false;
    std::uint8_t count = 0;  // the generator's count that the description text prints

private:
    explicit Base(orv_core::galaxy::Tables tables) : systems(tables) {}
};

// The description page; the unexplored page without a system or for an unexplored one.
orv_core::Result<Page> description(const orv_content::AssetLookup& cache, const model_viewer::ModelViewer& front,
                                   const std::optional<SystemRef>& system);
// The people page; no page for an unexplored system.
orv_core::Result<std::optional<Page>> people(const orv_content::AssetLookup& cache,
                                             const model_viewer::ModelViewer& front, const SystemRef& system);
// The economy page, the commodity names from `name`; no page for an unexplored system.
orv_core::Result<std::optional<Page>> economy(const orv_content::AssetLookup& cache,
                                              const model_viewer::ModelViewer& front, const SystemRef& system,
                                              const CommodityName& name);
// The page of generated body `index`; no page for an unexplored system or an index past
// the bodies.
orv_core::Result<std::optional<Page>> body_info(const orv_content::AssetLookup& cache,
                                                const model_viewer::ModelViewer& front, const SystemRef& system,
                                                std::size_t index);
// The same page from a base already made (explored or not): the texts of the body's
// record and its neighbours in the base's records; none for an index past the bodies.
orv_core::Result<std::optional<Page>> body_page(const Base& base, std::size_t index);
// The single text of an unexplored system; "The system strings lack 0x84b3." without it.
orv_core::Result<Page> unexplored(const model_viewer::ModelViewer& front,
                                  const orv_core::message_strings::Messages* messages);

// A sector's star count at a level, as `sector::Tables::star_count` gives it.
using StarCount = std::function<std::uint32_t(std::uint32_t x, std::uint32_t y, std::uint32_t level)>;
// The galaxy picture round (gx, gy) (sector numbers in the high 16 bits) at `scale`
// sectors per pixel, 0 and 1 both meaning 1: fails with "The cache lacks the galaxy
// tables." or the galaxy tables' error.
orv_core::Result<Page> picture(const orv_content::AssetLookup& cache, const model_viewer::ModelViewer& front,
                               std::int32_t gx, std::int32_t gy, std::uint32_t scale);
// The same picture from any star counts and message tables.
Page picture_with(const StarCount& stars, const model_viewer::ModelViewer& front,
                  const orv_core::message_strings::Messages* messages, std::int32_t gx, std::int32_t gy,
                  std::uint32_t scale);

}  // namespace orvane::map_pages
