// Fuzzes the mission-script image reader and, on every image it accepts, the walk the
// content pipeline makes over each mission's reachable code.
#include "orv_core/script/image.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {

void walk(const orv_core::script::Image& image) {
    for (std::uint32_t n = 0; n < image.mission_count(); ++n) {
        auto mission = image.mission_struct(n);
        if (!mission) continue;
        auto states = image.reachable_states(*mission);
        if (!states) continue;
        for (std::int32_t s : *states) {
            auto record = image.state(*mission, s);
            if (!record) continue;
            if (auto entry = image.entry(*record); entry && *entry) (void)image.skip_statements(**entry);
            auto count = image.conditions(*record);
            if (!count) continue;
            for (std::uint32_t c = 0; c < *count; ++c) {
                auto at = image.condition(*record, c);
                if (!at) break;
                if (auto body = image.skip_expression(*at)) (void)image.skip_statements(*body);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto image = orv_core::script::Image::from_bytes(std::span(data, size));
    if (image) walk(*image);
    return 0;
}
