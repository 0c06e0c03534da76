// The effect library: the DOS game's sound effects decoded from their WAV files and kept
// by a normalised name, so that "SFX/ECM.WAV" and "ecm" find the same sample. The mixer
// holds the library through a shared pointer and plays its samples read-only.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_audio::mixer {

// Signed 16-bit mono samples shared read-only between their owner and whatever plays them.
using Samples = std::shared_ptr<const std::vector<std::int16_t>>;

struct EffectSample {
    std::vector<std::int16_t> samples;  // mono
    std::uint32_t rate = 22050;         // never 0
};

// The part after the last "/" or "\", its ASCII letters in lower case, without one final
// ".wav" or ".raw".
std::string normalise_name(std::string_view name);

// A 16-bit mono PCM WAV image. Chunks may come in any order; a later "fmt " or "data"
// chunk replaces an earlier one. The error texts are the ones shown for a bad effect.
orv_core::Result<EffectSample> decode_wav(std::span<const std::uint8_t> image);

class EffectLibrary {
public:
    // Decodes the WAV and stores it under the normalised name, replacing an earlier one.
    orv_core::Result<void> insert_wav(std::string_view name, std::span<const std::uint8_t> wav);
    // The sample stored under the normalised name, or null.
    std::shared_ptr<const EffectSample> get(std::string_view name) const;

private:
    std::map<std::string, std::shared_ptr<const EffectSample>, std::less<>> samples_;
};

}  // namespace orv_audio::mixer
