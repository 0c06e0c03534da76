// Fuzzes the readers of the player's saved legal record and career: the first byte picks
// the record (even: the legal record, odd: the career), the rest is its JSON text. An
// accepted record must write and read back equal, and its operations must run on it.
#include "orv_core/npc/legal.hpp"
#include "round_trip.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orv_core::npc;
    if (size < 1) return 0;
    const auto text = orv_fuzz::text_of(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        auto legal = orv_fuzz::read_and_write_back<Legal>(text);
        if (!legal) return 0;
        for (std::uint32_t a = 0; a < kAllegiances + 1; ++a) (void)legal->owed(a);
        (void)legal->record(legal->offences % 12, legal->offences % 8);
        (void)legal->record(legal->fines[0] % 12, std::nullopt);
        (void)legal->player_fired(true, legal->offences);
    } else {
        auto career = orv_fuzz::read_and_write_back<Career>(text);
        if (!career) return 0;
        (void)career->federal_rank();
        (void)career->imperial_title();
        (void)career->award_federal(static_cast<std::int32_t>(career->ostrel % 70000) - 35000);
        (void)career->award_imperial(static_cast<std::int32_t>(career->medals % 70000) - 35000);
    }
    return 0;
}
