// The eight preference pages as data: each page's rows in navigation order and its captions,
// at their places on the 320x200 screen. Only the checked flags, the "Intensity" row and the
// generated captions depend on the state; Prefs::rows and Prefs::texts add those.
#pragma once

#include "orvane/prefs/prefs.hpp"

#include <span>

namespace orvane::prefs {

struct PageRow {
    std::string_view text;
    RowAction action;
    std::int32_t x, y;
    Marker marker = Marker::None;
    std::uint8_t colour = kColourLabel;
    bool enabled = true;
    bool scanlines_only = false;  // listed only while scanlines are on
};

// Captions whose text the state or another table gives.
enum class CaptionSource : std::uint8_t {
    Fixed,
    MusicTitles,  // one caption per music track, nine pixels apart downwards
    Intensity,    // the scanline intensity, only while scanlines are on
};

struct PageCaption {
    std::string_view text;
    std::int32_t x, y;
    std::uint8_t colour;
    CaptionSource source = CaptionSource::Fixed;
};

// Empty spans for a page above 7.
std::span<const PageRow> page_rows(std::size_t page);
std::span<const PageCaption> page_captions(std::size_t page);

}  // namespace orvane::prefs
