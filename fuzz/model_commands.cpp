// Fuzzes the model command decoder: the first byte picks the vertex count (2 to 128, even),
// the rest is the stream. An accepted program's commands must tile the stream from 0, the
// dropped tail included; and the prefix rule must agree with its statement: when the whole
// stream does not decode, the longest prefix ending with an end word that decodes on its
// own is taken (checked on streams of up to 2 KiB, where asking every prefix is cheap).
#include "orv_core/render/model_commands.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

using namespace orv_core::model_commands;

// The prefix rule asked of every prefix, longest first.
std::uint64_t dropped_by_every_prefix(std::span<const std::uint8_t> stream, std::uint32_t vertices, bool& found) {
    found = false;
    for (std::size_t e = stream.size() - 2; e >= 2; e -= 2) {
        if ((stream[e - 2] & 0x1F) != 0) continue;
        if (decode_prefix(stream.first(e), vertices)) {
            found = true;
            return stream.size() - e;
        }
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint32_t vertices = 2 + 2 * (data[0] % 64);
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    auto program = decode(stream, vertices);
    if (program) {
        std::uint64_t end = 0;
        for (const Command& c : program->commands) {
            if (c.offset != end || c.length == 0) std::abort();
            end = c.offset + c.length;
        }
        if (end + program->dropped != stream.size() || (program->commands.back().word & 0x1F) != 0) std::abort();
    }
    if (stream.size() >= 4 && stream.size() <= 2048 && stream.size() % 2 == 0 && !decode_prefix(stream, vertices)) {
        bool found = false;
        const std::uint64_t dropped = dropped_by_every_prefix(stream, vertices, found);
        if (found != program.ok() || (found && program->dropped != dropped)) std::abort();
    }
    return 0;
}
