/*
 * Runs the preference pages on one state struct. from_config fills it, rows() and texts() turn the
 * current page's tables into what is drawn, and key() and click() pick a row from that same rows()
 * list and pass its action to apply(). apply() either changes the state, which the next rows() and
 * texts() reflect, or returns an Outcome such as Save for the caller to carry out.
 */
#include "orvane/prefs/prefs.hpp"

#include "orv_core/base/format.hpp"
#include "orvane/prefs/intensity.hpp"
#include "orvane/prefs/music_tracks.hpp"
#include "orvane/prefs/pages.hpp"

namespace orvane::prefs {
namespace {

constexpr std::int32_t kMusicTitleSpacing = 9;

// Track numbers count from 1, so index 0 without a title reads "Track 1: title unknown". The index
// is not checked; texts() keeps it below the table's size.
std::string music_title(std::size_t track) {
    const std::string_view title = kMusicTrackTitles[track];
    if (title.empty()) return orv_core::format("Track {}: title unknown", track + 1);
    return std::string(title);
}

}  // namespace

// The counterpart of config_from_prefs: the fields copied here, except `fullscreen`, are written
// back there. A new preference needs a line in both, or a choice on the page would not reach the
// config.
Prefs Prefs::from_config(const settings::Config& config, bool replaying) {
    Prefs p;
    p.shape_detail = config.shape_detail;
    p.space_colour = config.space_colour;
    p.station_approach = config.station_approach;
    p.starport_approach = config.starport_approach;
    p.display = config.display;
    p.others = config.other;
    p.sound = config.sound;
    p.maps = config.map;
    p.modern = config.modern;
    p.custom = config.custom;
    p.fullscreen = config.fullscreen && !replaying;
    return p;
}

bool Prefs::is_current(RowAction action) const {
    const std::size_t arg = action.arg;
    switch (action.kind) {
        case ActionKind::SetShapeDetail: return shape_detail == arg;
        case ActionKind::SetSpaceColour: return space_colour == arg;
        case ActionKind::ToggleOther: return arg < others.size() && others[arg];
        case ActionKind::ToggleMap: return arg < maps.size() && maps[arg];
        case ActionKind::ToggleSound: return arg < sound.size() && sound[arg];
        // Classic is ticked whenever `modern` is off, Modern only without `custom`. Since apply()
        // sets `custom` only together with `modern`, its scheme choices leave exactly one of the
        // three rows ticked.
        case ActionKind::SetScheme: return arg != 0 ? modern && !custom : !modern;
        case ActionKind::SetSchemeCustom: return custom;
        case ActionKind::SetStationDistance: return station_approach == arg;
        case ActionKind::SetStarportAltitude: return starport_approach == arg;
        case ActionKind::SetScale: return display.scale == arg;
        case ActionKind::SetFit: return static_cast<std::size_t>(display.fit) == arg;
        case ActionKind::SetFilter: return static_cast<std::size_t>(display.filter) == arg;
        case ActionKind::SetAspect: return static_cast<std::size_t>(display.aspect) == arg;
        case ActionKind::ToggleFullscreen: return fullscreen;
        case ActionKind::ToggleScanlines: return display.scanlines;
        default: return false;
    }
}

std::vector<Row> Prefs::rows() const {
    std::vector<Row> out;
    for (const PageRow& entry : page_rows(page)) {
        // Leaving a row out shifts the later indices: on the display page "Main Menu" is row 16
        // with scanlines on and 15 with them off. Selections and clicks must therefore count in
        // this filtered list, not in the table.
        if (entry.scanlines_only && !display.scanlines) continue;
        out.push_back(Row{entry.text, entry.action, entry.x, entry.y, entry.marker,
                          entry.marker != Marker::None && is_current(entry.action), entry.colour, entry.enabled});
    }
    return out;
}

std::vector<Caption> Prefs::texts() const {
    std::vector<Caption> out;
    for (const PageCaption& entry : page_captions(page)) {
        switch (entry.source) {
            case CaptionSource::Fixed:
                out.push_back(Caption{std::string(entry.text), entry.x, entry.y, entry.colour});
                break;
            case CaptionSource::MusicTitles:
                for (std::size_t track = 0; track < kMusicTrackTitles.size(); ++track)
                    out.push_back(Caption{music_title(track), entry.x,
                                          entry.y + static_cast<std::int32_t>(track) * kMusicTitleSpacing, entry.colour});
                break;
            case CaptionSource::Intensity:
                if (display.scanlines)
                    out.push_back(Caption{std::string(intensity_caption(display.scanline_intensity)), entry.x, entry.y,
                                          entry.colour});
                break;
        }
    }
    return out;
}

Outcome Prefs::key(NavKey key) {
    if (!open) return Outcome::None;
    // Handled before the focus is set, so closing leaves `keyboard_focus`, the page and the
    // selection as they were.
    if (key == NavKey::Close) {
        open = false;
        return Outcome::ReturnToGame;
    }
    keyboard_focus = true;
    const std::vector<Row> list = rows();
    switch (key) {
        case NavKey::Down:
        case NavKey::Right:
            // The size is unsigned, so size() - 1 would wrap on an empty list; hence the test
            // first. At the last row the selection stays put, and one past the end is drawn back
            // to it.
            if (!list.empty()) selected = selected < list.size() - 1 ? selected + 1 : list.size() - 1;
            break;
        case NavKey::Up:
        case NavKey::Left:
            if (!list.empty() && selected > 0) --selected;
            break;
        case NavKey::Choose:
            if (selected < list.size()) return apply(list[selected].action);
            break;
        case NavKey::Back:
            // Back leads straight to the main menu; pressed there, it only resets the selection
            // and leaves the pages open.
            page = 0;
            selected = 0;
            break;
        case NavKey::Close:
            break;
    }
    return Outcome::None;
}

Outcome Prefs::click(std::size_t row) {
    const std::vector<Row> list = rows();
    if (row >= list.size()) return Outcome::None;
    // Set before apply(), because GoToPage puts the selection back to 0; the other order would
    // overwrite that with the old page's index.
    selected = row;
    keyboard_focus = false;
    return apply(list[row].action);
}

Outcome Prefs::apply(RowAction action) {
    const std::size_t arg = action.arg;
    switch (action.kind) {
        case ActionKind::GoToPage:
            if (arg < kPageCount) {
                page = arg;
                selected = 0;
            }
            break;
        case ActionKind::SetShapeDetail:
            if (arg < 4) shape_detail = arg;
            break;
        case ActionKind::SetSpaceColour:
            if (arg < 5) space_colour = arg;
            break;
        case ActionKind::SetStationDistance:
            if (arg < 4) station_approach = arg;
            break;
        case ActionKind::SetStarportAltitude:
            if (arg < 5) starport_approach = arg;
            break;
        case ActionKind::ToggleOther:
            // Options 5 to 9 are shown grey and the page leaves them as they are; of them only
            // the two targeting tunnels act in play, set by the launcher or config.cfg.
            if (arg < 5) others[arg] = !others[arg];
            break;
        case ActionKind::ToggleSound:
            if (arg < sound.size()) sound[arg] = !sound[arg];
            break;
        case ActionKind::ToggleMap:
            break;  // the map options are shown grey: nothing in play reads them
        case ActionKind::SetScheme:
            modern = arg != 0;
            // Without this, choosing Modern after Custom would leave Custom ticked, since
            // is_current looks at `custom` for both.
            custom = false;
            break;
        case ActionKind::SetSchemeCustom:
            modern = true;
            custom = true;
            break;
        case ActionKind::SetScale:
            if (arg >= 1 && arg <= 6) display.scale = static_cast<std::uint32_t>(arg);
            break;
        case ActionKind::SetFit:
            // The fit, filter and aspect values are stored without a range test, so the page
            // tables must hold only values of those enums.
            display.fit = static_cast<display::FitMode>(static_cast<std::uint8_t>(arg));
            break;
        case ActionKind::SetFilter:
            display.filter = static_cast<display::Filter>(static_cast<std::uint8_t>(arg));
            break;
        case ActionKind::SetAspect:
            display.aspect = static_cast<display::PixelAspect>(static_cast<std::uint8_t>(arg));
            break;
        case ActionKind::ToggleFullscreen:
            fullscreen = !fullscreen;
            break;
        case ActionKind::ToggleScanlines:
            display.scanlines = !display.scanlines;
            break;
        case ActionKind::CycleIntensity:
            display.scanline_intensity = next_intensity(display.scanline_intensity);
            break;
        case ActionKind::Save: return Outcome::Save;
        case ActionKind::Load: return Outcome::Load;
        case ActionKind::Delete: return Outcome::Delete;
        case ActionKind::NewGame: return Outcome::NewGame;
        case ActionKind::Quit: return Outcome::Quit;
        case ActionKind::ReturnToGame:
            // The pages are shut here as well as the outcome reported, as key() does for Close;
            // the outcomes above leave `open` as it is.
            open = false;
            return Outcome::ReturnToGame;
    }
    return Outcome::None;
}

}  // namespace orvane::prefs
