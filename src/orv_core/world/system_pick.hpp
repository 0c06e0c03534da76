// The mission scripts' requests for systems and places: a random star near a system, a
// random system of a category or from a fixed list, a system's name, and the name of a
// random station or starport of a system (or of the world it belongs to). Every random
// choice is the first pick step from a state whose two words are both the seed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orv_core::galaxy {
class Tables;
}
namespace orv_core::names {
class Names;
}
namespace orv_core::sector {
class Strings;
class Tables;
}  // namespace orv_core::sector

namespace orv_core::system_pick {

// Kind 1: a star near `id` found by the sector search (`mode` and `seed` are its inputs;
// the keyword is not read). Any other kind: an element of the keyword's list of systems,
// or of the special systems of the keyword's category; `id` itself when the keyword names
// neither or the category has no system.
std::uint32_t resolve(const sector::Tables& sectors, const galaxy::Tables& systems, std::uint32_t id,
                      std::uint32_t seed, std::uint32_t kind, std::uint32_t mode, std::string_view keyword);

// The system's name, or an empty text.
std::string system_name(const sector::Tables& sectors, const sector::Strings& strings, std::uint32_t id);

// The name of a station or starport of system `id` chosen by the seed (object_name), or of
// the body it belongs to (place_name); an empty text when the system has none or cannot
// be generated.
std::string picked_name(const sector::Tables& sectors, const galaxy::Tables& systems, const sector::Strings& strings,
                        const names::Names* names, std::uint32_t seed, std::uint32_t id, bool place);
std::string place_name(const sector::Tables& sectors, const galaxy::Tables& systems, const sector::Strings& strings,
                       const names::Names* names, std::uint32_t seed, std::uint32_t id);
std::string object_name(const sector::Tables& sectors, const galaxy::Tables& systems, const sector::Strings& strings,
                        const names::Names* names, std::uint32_t seed, std::uint32_t id);

}  // namespace orv_core::system_pick
