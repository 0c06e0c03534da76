#include "orvane/display/display_settings.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/float_text.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/lines.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace orvane::display {
namespace {

namespace decimal = orv_core::decimal;

template <class T>
struct Word {
    std::string_view word;
    T value;
};

// The words read for each choice; the first row of a value is the word it is written as.
constexpr std::array<Word<Filter>, 5> kFilterWords = {{
    {"nearest", Filter::Nearest},
    {"linear", Filter::Linear},
    {"xbrz-2x", Filter::Xbrz2x},
    {"scale2x", Filter::Scale2x},
    {"xbrz-3x", Filter::Xbrz2x},  // an older choice, read as the 2x filter
}};
constexpr std::array<Word<FitMode>, 2> kFitWords = {{
    {"pixel-perfect", FitMode::PixelPerfect},
    {"fill-window", FitMode::FillWindow},
}};
constexpr std::array<Word<PixelAspect>, 4> kAspectWords = {{
    {"dos-4:3", PixelAspect::Dos4x3},
    {"wide", PixelAspect::Wide},
    {"dos43", PixelAspect::Dos4x3},
    {"square", PixelAspect::Wide},
}};

template <class T, std::size_t N>
std::optional<T> from_word(const std::array<Word<T>, N>& words, std::string_view word) {
    for (const auto& w : words)
        if (w.word == word) return w.value;
    return std::nullopt;
}

template <class T, std::size_t N>
std::string_view to_word(const std::array<Word<T>, N>& words, T value) {
    for (const auto& w : words)
        if (w.value == value) return w.word;
    return words[0].word;
}

// Applies one display key; false when its value is bad. Other keys are not display keys.
bool apply(DisplaySettings& s, std::string_view key, std::string_view value) {
    if (key == "scale") {
        auto n = decimal::parse_unsigned<std::uint32_t>(value);
        if (!n || *n < 1 || *n > 6) return false;
        s.scale = *n;
    } else if (key == "fit") {
        auto v = from_word(kFitWords, value);
        if (!v) return false;
        s.fit = *v;
    } else if (key == "filter") {
        auto v = from_word(kFilterWords, value);
        if (!v) return false;
        s.filter = *v;
    } else if (key == "aspect") {
        auto v = from_word(kAspectWords, value);
        if (!v) return false;
        s.aspect = *v;
    } else if (key == "scanlines") {
        // Only these three words turn scanlines on; any other value, "yes" included, turns
        // them off without refusing the file, as the older files were read.
        s.scanlines = value == "1" || value == "on" || value == "true";
    } else if (key == "scanline-intensity") {
        auto v = decimal::parse_f32(value);
        // Not-a-number is refused: it would survive the clamp, never equal itself, and make
        // the preferences look changed on every frame.
        if (!v || std::isnan(*v)) return false;
        s.scanline_intensity = std::clamp(*v, 0.0f, 1.0f);
    }
    return true;
}

}  // namespace

std::string_view filter_name(Filter filter) { return to_word(kFilterWords, filter); }
std::string_view fit_name(FitMode fit) { return to_word(kFitWords, fit); }
std::string_view aspect_name(PixelAspect aspect) { return to_word(kAspectWords, aspect); }

orv_core::Result<DisplaySettings> DisplaySettings::from_config(std::string_view text) {
    DisplaySettings s;
    for (const orv_core::lines::Line& line : orv_core::lines::settings(text)) {
        const auto kv = orv_core::lines::key_value(line.text);
        if (!kv) return orv_core::Error{orv_core::format("line {}: no equals sign", line.number)};
        if (!apply(s, kv->key, kv->value))
            return orv_core::Error{orv_core::format("line {}: bad value for {}", line.number, kv->key)};
    }
    return s;
}

std::string DisplaySettings::to_config() const {
    std::string out;
    out += "scale=" + std::to_string(std::clamp<std::uint32_t>(scale, 1, 6)) + '\n';
    out += "fit=" + std::string(fit_name(fit)) + '\n';
    out += "filter=" + std::string(filter_name(filter)) + '\n';
    out += "aspect=" + std::string(aspect_name(aspect)) + '\n';
    out += std::string("scanlines=") + (scanlines ? "on" : "off") + '\n';
    // A not-a-number intensity (never read from a file) is written as the default, so that
    // the file stays readable.
    const float intensity = std::isnan(scanline_intensity) ? DisplaySettings{}.scanline_intensity
                                                           : std::clamp(scanline_intensity, 0.0f, 1.0f);
    out += "scanline-intensity=" + orv_core::float_text::fixed(intensity, 2) + '\n';
    return out;
}

}  // namespace orvane::display
