// Fuzzes the reader of the saved non-player ship list; an accepted list must write and
// read back equal.
#include "orv_core/npc/npc.hpp"
#include "round_trip.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using orv_core::npc::NpcShip;
    auto ships = orv_fuzz::read_and_write_back<std::vector<NpcShip>>(
        orv_fuzz::text_of(data, size), [](orv_core::json::Reader& r) { return orv_core::npc::read_list(r); },
        [](orv_core::json::Writer& w, const std::vector<NpcShip>& v) { orv_core::npc::write_list(w, v); });
    if (ships)
        for (const NpcShip& ship : *ships) (void)ship.hull_per_mille(), (void)ship.shield_percent();
    return 0;
}
