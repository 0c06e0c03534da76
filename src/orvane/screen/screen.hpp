// The game's frame owner: the indexed 320x200 frame, the RGB frame and the 640x480 output
// frame, with everything the frame composer draws from: the low palette, the DOS game's
// font, the console panel and the other bitmaps, the cockpit pictures, the console icon
// layout, the message log, and the page, scene and flight-view states that the main loop
// fills before each `draw`. Built once per game from the content cache; nothing in it is
// shared between threads.
//
// The record's fields are public: the main loop sets the per-frame inputs, and the drawers
// of the pages, scenes and the flight view read and write the frames directly. States the
// composer takes (`issue`, `dock`, `ship_view`, `hyperspace`, `transit` and the flight
// view's one-frame requests) are cleared when they are drawn, so the main loop sets them
// again for every frame that is to show them; the others stay until the main loop clears
// them.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/result.hpp"
#include "orv_core/traffic/pads.hpp"
#include "orv_core/world/status.hpp"
#include "orvane/camera/camera.hpp"
#include "orvane/combat_computer/combat_computer.hpp"
#include "orvane/console/console.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/front_end/intro_timeline.hpp"
#include "orvane/indexed/font.hpp"
#include "orvane/indexed/image.hpp"
#include "orvane/intro_text/intro_text.hpp"
#include "orvane/map_pages/page.hpp"
#include "orvane/messages/messages.hpp"
#include "orvane/model_viewer/shape.hpp"
#include "orvane/prefs/prefs.hpp"
#include "orvane/hud/hud.hpp"
#include "orvane/combat/beam.hpp"
#include "orvane/scanner/scanner.hpp"
#include "orvane/screen/map_scenes.hpp"
#include "orvane/screen/projection.hpp"
#include "orvane/screen/status_pages.hpp"
#include "orvane/screen/world_records.hpp"
#include "orvane/targeter/targeter.hpp"
#include "orvane/ship_view/ship_view.hpp"
#include "orvane/station/dock_view.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvane::model_viewer {
class ModelViewer;
struct Frame;
struct Instance;
}
namespace orvane::model_lab {
class ModelLab;
}

namespace orvane::screen {

inline constexpr std::int32_t kWidth = 320;
inline constexpr std::int32_t kHeight = 200;
inline constexpr std::int32_t kViewHeight = 158;  // rows 0..157 are the 3D view, 158..199 the console
// The pages drawn over a cockpit picture (the docked and status pages, the maps and their
// pages) keep their texts off the frame the picture draws round the view, four pixels
// wide, and a blank column or row inside it: a text's ink, its shadow included, lies in
// columns kPageLeft..kPageRight and rows kPageTop..kPageBottom. A shadowed line whose top
// row is at most kPageLastLine keeps its shadow above kPageBottom (the ink on rows 1..7 of
// the glyph cell, the shadow one row lower).
inline constexpr std::int32_t kPageLeft = 5;
inline constexpr std::int32_t kPageRight = 314;
inline constexpr std::int32_t kPageTop = 5;
inline constexpr std::int32_t kPageBottom = 152;
inline constexpr std::int32_t kPageLastLine = 144;
inline constexpr std::size_t kViewWords = 50'560;
inline constexpr std::size_t kFrameWords = 64'000;
inline constexpr std::int32_t kOutputWidth = 640;
inline constexpr std::int32_t kOutputHeight = 480;
inline constexpr std::size_t kOutputWords = 307'200;
inline constexpr std::uint32_t kPanelWidth = 320;
inline constexpr std::uint32_t kPanelHeight = 43;
inline constexpr std::size_t kCabins = 6;
inline constexpr std::size_t kSecondaryEntries = 347;  // numbers 96..346 are secondary assets 000..250
inline constexpr std::size_t kFirstSecondary = 96;
inline constexpr std::size_t kPrimaryEntries = 43;     // primary assets 000..042

// A 320x158 RGB cockpit picture, rows top first, 0x00RRGGBB words.
using Cabin = std::vector<std::uint32_t>;

// The journal issue page as the main loop hands it over: the issue text in the DOS game's
// text codes (journal_page's issue text), the hint shown beside the scroll arrows, the
// masthead's number in the primary bitmap table, and the scroll offset (the y of the
// first text line: 40 at the top, lower as the text scrolls up).
struct IssueView {
    std::vector<std::uint8_t> text;
    std::string hint;
    std::uint32_t masthead = 0;
    std::int32_t offset = 40;
};

// A system on the systems list's plot: x and y within -1..1 of the plot's centre, the
// body kind's number (0 star, 1 planet, 2 moon, 3 station, 4 starport; 5..7 draw nothing)
// and whether it is the highlighted one.
struct PlotPoint {
    float x = 0;
    float y = 0;
    std::uint8_t kind = 0;
    bool highlighted = false;
};

// A row of the navigation list: the body's name, whether the list's cursor is on it and
// whether it is the current target.
struct NavRow {
    std::string text;
    bool cursor = false;
    bool target = false;
};

// The ship information page as the main loop hands it over each frame: the page's coded
// texts, the hull's model and view distance, and two clocks in 1/65,536 s (the model's
// animation clock and the time since the page opened, which turns the model).
struct ShipViewFrame {
    std::array<ship_view::TextBlock, 4> blocks;
    std::uint32_t model = 0;
    std::int16_t distance = 0;
    std::uint32_t clock = 0;
    std::uint32_t elapsed = 0;
};

// One commodity of the market page. Money in tenths of a credit.
struct MarketRow {
    std::string name;
    bool has_average = false;
    std::int32_t average = 0;  // the galactic average price; meaningful only with has_average
    std::int32_t price = 0;    // per tonne
    std::int32_t stock = 0;    // tonnes
    std::uint16_t tonnes = 0;  // held
};

// The market page, held by the screen while the Market screen is open (the composer keeps
// it; the main loop clears it).
struct MarketView {
    std::string title;         // the station's name, or the black-market advertiser's
    std::vector<MarketRow> rows;
    std::size_t scroll = 0;
    std::size_t selected = 0;
    std::int32_t cash = 0;     // tenths
    std::int32_t cargo = 0;    // tonnes used
    std::int32_t capacity = 0; // tonnes
    bool black_market = false;
};

// Where the word-wrapped run drawer lays out page text: wrapped lines start at `x`, and a
// line is `wrap` pixels wide (0 or less: no wrapping). A word whose shadow would pass
// `edge` (a column; none when negative) starts a new line too, unless it starts one.
struct PageTextArea {
    std::int32_t x = 0;
    std::int32_t wrap = 0;
    std::uint8_t colour = 15;
    std::int32_t edge = -1;
};

// The run drawer's pen, which it reads and moves.
struct PagePen {
    std::int32_t x = 0;
    std::int32_t y = 0;
    friend bool operator==(const PagePen&, const PagePen&) = default;
};

// The mission tracker request: two lines and a flag.
struct Tracker {
    std::string first;
    std::string second;
    bool flag = false;
};

// The random word of the world pass, kept per game tick.
struct TickCache {
    std::uint64_t ticks = 0;
    std::uint64_t seed = 0;
};

// The main loop's view record of a frame.
struct ViewRecord {
    console::Controls controls;
    camera::ViewMode view = camera::ViewMode::Front;
    bool labels = false;            // the text-labels switch
    std::uint8_t camera_flag = 0;   // overwritten with Screen::camera_flag before anything reads it
    // The camera's other inputs.
    std::optional<camera::MissileCamera> missile;
    camera::ExternalCamera external;
    std::uint16_t turret_azimuth = 0;
    std::uint16_t turret_elevation = 0;
    std::int32_t combat_zoom = 0;
    std::uint16_t combat_angle = 0;

    // The console's speed readout, set by the world order every frame: the DOS flight
    // state's speed word x 97.0703125 / 1,000 while that state exists
    // (`speed_of_flight_state`), else the prototype's speed x 9.7; rounded and held to the
    // signed 32-bit range.
    std::int32_t speed = 0;
    bool speed_of_flight_state = false;

    // The camera's inputs: the view mode, the missile, external, turret and combat
    // cameras, and `camera_flag` as the external camera's orbit flag.
    camera::ViewInputs camera_inputs() const {
        return {view, missile, external, turret_azimuth, turret_elevation, combat_zoom, combat_angle, camera_flag != 0};
    }
};

// The target tunnel: boxes from the view centre toward the target.
struct Tunnel {
    std::int32_t x = 0;       // the target, in view pixels
    std::int32_t y = 0;
    std::int32_t half_size = 0;
    std::uint8_t colour = 0;  // palette index
};

// Where the selected target stands on the screen in flight: its projected centre and marker
// size in view pixels, and whether it is a ship or a body. Worked out every frame; no
// drawer of the flight view reads it.
struct TargetProjection {
    enum class Kind : std::uint8_t { Ship, Body };
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t size = 0;
    Kind kind = Kind::Ship;
    bool operator==(const TargetProjection&) const = default;
};

// A row of a picker's list page: its text and whether it is the chosen one.
struct ListRow {
    std::string text;
    bool chosen = false;
};

// Rows of a list page: at most eleven are ever hit by the pointer.
inline constexpr std::size_t kListRows = 11;
// Rows a list page has room for beside a note: the note takes the row lines below them.
inline constexpr std::size_t kRowsBesideNote = 4;

// A text as font bytes, one a character: 32..126 keep their code, every other character
// (controls, 127, anything outside ASCII, a byte of invalid UTF-8) becomes "?".
std::vector<std::uint8_t> font_bytes(std::string_view text);

// A 320x158 cockpit picture from its PNG: palette and low-depth pictures expanded, 16-bit
// channels cut to 8, alpha ignored. Refused: "Cabin PNG: {}" (the header), "Expected a
// bounded 320x158 cabin PNG.", "Cabin pixels: {}", "Cabin PNG did not expand to RGB/RGBA.".
orv_core::Result<Cabin> decode_cabin(std::span<const std::uint8_t> png);

// The indexed bitmap `id` when its manifest record is of the indexed-bitmap kind, its
// payload is present and the picture is bounded in the low palette; otherwise nothing.
std::optional<indexed::IndexedImage> indexed_bitmap(const orv_content::AssetLookup& cache, std::string_view id);

// A position worked out in 64 bits, brought back into the drawers' 32-bit range; any
// position clamped this way lies far outside the frame.
constexpr std::int32_t clamp_i32(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max()));
}

// An error or parts message of the model viewer's screen as shown: font bytes, ASCII lower
// case in capitals, at most its first 60 characters.
std::vector<std::uint8_t> viewer_message(std::string_view text);

// When the arrival countdown shows during a hyperspace jump of `total` seconds: half the
// total, at most 2.2 s; 0 for a negative or non-finite total.
double arrival_threshold(double total);

// The countdowns' number: the seconds held to 0..999.999 (0 when not finite), with three
// decimals, zero-padded to seven characters ("012.346").
std::string countdown_number(double seconds);

class Screen {
public:
    // Set-up from the content cache. Refused, in this order: no console panel record ("Cache
    // lacks the original console panel."); a panel record that is not a 320x43 indexed
    // bitmap ("Invalid original console panel descriptor."); a missing panel, cabin 0, font
    // or palette ("The game content lacks {}; check the game files in the launcher."); a
    // panel that is not 13,760 bytes below 128; then the palette's, the font's and cabin
    // 0's own refusals. Everything else that is missing or invalid is left absent.
    static orv_core::Result<Screen> create(const orv_content::VerifiedCache& cache);
    static orv_core::Result<Screen> create(const orv_content::AssetLookup& cache);
    // A Screen from the four assets it cannot do without, every other field at its initial
    // value (one cockpit picture, no bitmaps).
    static orv_core::Result<Screen> from_assets(std::span<const std::uint8_t> cabin0_png,
                                                std::span<const std::uint8_t> font_bytes,
                                                indexed::IndexedImage console_panel,
                                                const std::array<std::uint32_t, 128>& palette);

    // The cockpit picture for a ship model and its statistics value (offset 6 of the hull's
    // statistics block, none without statistics): 5 for model 52, else by the value's
    // bands 32, 75, 300 and 1000; at most the last picture held.
    void select_cabin(std::uint32_t model, std::optional<std::int16_t> value);
    // `output` anew from `rgb`.
    void recompose();
    std::optional<console::Click> console_click(std::uint32_t x, std::uint32_t y) const;
    void tick_messages(std::uint32_t amount);
    bool scroll_messages(bool older);

    // Composes one frame: the console into the indexed frame, the scene of the mode into
    // the RGB frame, the pages and message lines over it, and the output expansion.
    void draw(const flight::Flight& player, ViewRecord view, model_viewer::ModelViewer* model_front);

    // ---- Text and fill primitives: straight into `rgb`, colours through `palette`. ----
    // Font bytes with their top row at y, keeping rows first_row <= row < end_row and
    // columns 0..319. No glyph starts beyond x 315; bytes without a glyph are skipped.
    void text_bytes_rows(std::int32_t x, std::int32_t y, std::span<const std::uint8_t> bytes, std::uint8_t colour,
                         std::int32_t first_row, std::int32_t end_row);
    // A text the primitives drew: where it started, its font bytes and colour, and the frame
    // pixels (row * 320 + column) its glyphs inked.
    struct DrawnText {
        std::int32_t x = 0, y = 0;
        std::vector<std::uint8_t> bytes;
        std::uint8_t colour = 0;
        std::vector<std::uint32_t> ink;
    };
    // While set, every text drawn is added here: the layout checks of the pages read where
    // each text fell. Unset, nothing is kept.
    std::vector<DrawnText>* drawn_texts = nullptr;
    // A text converted to font bytes, drawn over rows 0..199.
    void text_screen(std::int32_t x, std::int32_t y, std::string_view text, std::uint8_t colour);
    // The same as text_screen (the composer's and pages' form).
    void text_clipped(std::int32_t x, std::int32_t y, std::string_view text, std::uint8_t colour);
    // The sum of the advances; 0 when a byte has no glyph.
    std::uint64_t text_width(std::span<const std::uint8_t> bytes) const;
    std::optional<std::uint8_t> glyph_advance(std::uint8_t byte) const;
    // A filled and outlined polygon (even-odd per row) in rows 0..157, in an RGB word.
    static void fill_value(std::span<std::uint32_t> rgb, std::span<const Point> vertices, std::uint32_t value);
    // A circle outline in rows 0..157.
    void circle(std::int32_t cx, std::int32_t cy, std::int32_t diameter, std::uint8_t colour);
    // A line from a to b, both ends included, at most 4,096 points; points outside the 3D
    // view (columns 0..319, rows 0..157) are skipped.
    static void line_value(std::span<std::uint32_t> rgb, Point a, Point b, std::uint32_t value);
    // The filled disc dx² + dy² <= r² + r / 2 around (cx, cy), in the 3D view; nothing
    // for r < 0, one pixel for r = 0.
    static void disc_value(std::span<std::uint32_t> rgb, std::int32_t cx, std::int32_t cy, std::int32_t r,
                           std::uint32_t value);

    // ---- Helpers of the scenes and pages ----
    // The width of a text's own bytes (not of its converted font bytes): 0 when one of them
    // has no glyph, which is every control character and every character outside ASCII.
    std::uint64_t measure(std::string_view text) const;
    // The words of a text (split at every single space; two spaces give an empty word)
    // packed into lines: a word joins the line when the joined text measures at most
    // `limit` pixels, or when the line is empty, so a word wider than the limit stands on a
    // line of its own. The last line is returned even when it is empty.
    std::vector<std::string> wrap_words(std::string_view text, std::uint64_t limit) const;
    // Where the texts of one line start, given left to right as (column x, width in
    // advances). Each stands at its column unless it would come within kLineGap of the next
    // column's x (or end past `end`): then early enough to keep the gap, yet never within
    // the gap of what stands left of it (starting from `floor`, which the first text never
    // goes before). Texts that still run past `end` are then drawn back from it, each
    // keeping the gap to the next, as far as `floor` and the gaps allow; a line longer than
    // the room runs past `end`. A gap of kLineGap columns
    // beyond the advance's own blank parts two texts of a line, shadows included: one
    // column apart, "$1000000" and "$943950" would read as one.
    static constexpr std::int64_t kLineGap = 2;
    static std::vector<std::int64_t> fit_line(std::span<const std::pair<std::int64_t, std::int64_t>> texts,
                                              std::int64_t floor, std::int64_t end);

    // ---- Status pages, each drawn over the ship panel; none changes its record ----
    // The shadowed texts of one line, given left to right as (column x, text), placed by
    // fit_line from `floor` to `end` (the advances' end; a shadowed text whose advances end
    // at kPageRight + 1 has its shadow on kPageRight).
    void shadowed_line(std::int64_t y, std::span<const std::pair<std::int64_t, std::string_view>> texts,
                       std::uint8_t colour, std::int64_t floor = kPageLeft, std::int64_t end = kPageRight + 1);
    void draw_equipment(const EquipmentStatus& page);
    // The commander profile page, with `allegiance` naming the criminal record.
    void draw_profile(const orv_core::status::Profile& profile);
    // The labelled row of the profile page: the label shadowed in colour 15 at (x, y), the
    // value shadowed in colour 15 at `column`, or after the label where that reaches it
    // (shadowed_line).
    void profile_row(std::int32_t x, std::int32_t y, std::string_view label, std::int32_t column,
                     std::string_view value);
    void draw_cargo(std::span<const std::pair<std::string, std::uint16_t>> rows);
    void draw_roster(std::span<const RosterRow> rows);
    void draw_contracts(std::span<const ContractRow> rows);
    void draw_mining(std::span<const MiningRow> rows);

    // ---- The model front's shapes and the developer model viewer ----
    // Paints shapes in their order into `rgb`, later ones over earlier ones; `height` is the
    // row count some shapes may reach (the renderer's view height, 158 or 200). Textured
    // shapes take their textures from the viewer's texture set.
    void draw_shapes_in(const model_viewer::ModelViewer& viewer, std::span<const model_viewer::Shape> shapes,
                        std::int32_t height);
    // One rendered model frame: painted at once over the renderer's view height, or, while
    // `object_queue` is present, appended to it shape by shape with its depth key (a shape
    // past the end of the keys takes the key before it, the first 0xFFFFFFFF). The caller
    // keeps the frame.
    void draw_frame(const model_viewer::ModelViewer& viewer, const model_viewer::Frame& frame);
    // The developer model viewer's screen: the selected model, its summary and messages,
    // the status and key help lines, expanded into `output`.
    void draw_model_viewer(model_viewer::ModelViewer& viewer);

    // ---- The intro (intro.cpp) ----
    // One whole intro frame at intro time t into `rgb` and `output`: the scene of the time
    // on its background, the logo, and the credit lines that are up, with the extra line
    // when `extra_line` is set from kExtraLineFrom on. Without a model front no model is
    // drawn and the background is the low palette's colour 0. Refused: the model front's
    // rendering error, "Cache lacks
    // base:bitmap/primary/066 (R962's bitmap 0x42)." when the logo is due and missing,
    // "Cache lacks the intro credits/widths (cache v27)." when a credit line is due and the
    // credits are missing, and the credit drawer's "Intro credit {} has no string.".
    orv_core::Result<void> draw_intro(model_viewer::ModelViewer* model_front, std::uint32_t t, bool extra_line);

    // ---- The game-over scene (game_over.cpp) ----
    // The whole 320 x 200 frame and the output frame of the game-over scene: model `model`
    // turning and receding with the game-over counter, on black, over the full-screen view
    // height. Refused: the model front's rendering error.
    orv_core::Result<void> draw_game_over(model_viewer::ModelViewer& model_front, std::uint32_t model,
                                          std::int64_t counter);
    // The game-over camera of a counter: its distance in front of the model (the counter
    // from 35,001 on, else 35,000) and the model's turn (half the counter taken unsigned,
    // as a 16-bit angle).
    struct GameOverCamera {
        double distance = 0;
        std::uint16_t angle = 0;
        friend bool operator==(const GameOverCamera&, const GameOverCamera&) = default;
    };
    static GameOverCamera game_over_camera(std::int64_t counter);

    // ---- Preference and picker pages (pref_pages.cpp); each page drawer draws a whole page
    // into `rgb` and `output`. ----
    // The preference page of the state: option boxes, labels (colour 8 when the row is not
    // active), captions, and the keyboard cursor's bullet.
    // A `refusal` (preferences that could not be written) stands in the console's message
    // area, where the message log speaks in play.
    void draw_prefs(const prefs::Prefs& prefs, std::string_view refusal = {});
    // The same from a page's rows and captions, with the bullet beside row `cursor`.
    void draw_pref_rows(std::span<const prefs::Row> rows, std::span<const prefs::Caption> captions,
                        std::optional<std::size_t> cursor);
    // A list page: title at (32, 8), heading at (32, 18), the rows from y 30 ten apart with
    // their first 30 characters, help at (32, 140). A `note` is wrapped at its spaces to
    // lines 256 pixels wide (a word wider than that broken where it reaches the edge) and
    // drawn on the row lines from the larger of kRowsBesideNote and the row count on,
    // through the eleventh (note_lines). A note longer than those lines keeps its first
    // lines and its last ones: the first part ends in "..." and the lines between are left
    // out.
    void draw_pref_list(std::string_view title, std::string_view heading, std::span<const ListRow> rows,
                        std::string_view help, std::string_view note = {});
    // A list page's note as font bytes, wrapped and cut as draw_pref_list draws it on at
    // most `max_lines` lines.
    std::vector<std::vector<std::uint8_t>> note_lines(std::string_view note, std::size_t max_lines) const;
    // The same for lines `width` pixels wide.
    std::vector<std::vector<std::uint8_t>> fitted_lines(std::string_view text, std::uint64_t width,
                                                        std::size_t max_lines) const;
    // A list page without rows whose one-line text box shows `text`, the text cursor when
    // `cursor` is set, and `suffix` after it.
    void draw_pref_textbox(std::string_view title, std::string_view heading, std::string_view text,
                           std::string_view suffix, bool cursor, std::string_view hint);
    // The option box beside a row, chosen or not: the screen's picture for that state, or
    // a drawn 7x7 box.
    void prefs_icon(std::int32_t x, std::int32_t y, bool chosen);
    // The selection bullet: a rounded 4x4 dot in colour 18 over its shadow.
    void prefs_bullet(std::int32_t x, std::int32_t y);
    // The list page's row under a logical point, among the first min(rows, 11); none
    // outside x 20..300 or above y 27.
    static std::optional<std::size_t> pref_list_row(std::int32_t x, std::int32_t y, std::size_t rows);
    // The preference page's row under a logical point: the first row, in list order, whose
    // place holds it. A row's place runs from its box's left edge to the end of its label
    // and over the box's eight rows and the shadowed label's ninth.
    std::optional<std::size_t> pref_row(std::int32_t x, std::int32_t y, std::span<const prefs::Row> rows) const;

    // ---- The flight view's world (world_pass.cpp, world_objects.cpp) ----
    // The 3D world of the frame into the 3D view, far to near: background stars, discs,
    // then in system flight the stations, ships, missiles, beams and effects through the
    // object queue (or the prototype's station), the lift scene and the player's laser.
    // `outside`: no lift, or a lift with `lift_full`; `ship_word`: the player's ship
    // statistics' first word (bytes 24..27), 0 without. Takes `beams`.
    void draw_world_pass(const flight::Flight& flight, camera::ViewMode view, model_viewer::ModelViewer* viewer,
                         const camera::Camera& camera, bool outside, std::uint32_t ship_word);
    // Stations far first with the player's ship among them (before the first station
    // nearer than it, else after the last).
    void queue_system_objects(const flight::Flight& flight, model_viewer::ModelViewer& viewer,
                              const camera::Camera& camera, bool ship_visible);
    // The non-player ships and missiles far first with their flashes, then the beams.
    void draw_system_ships(const flight::Flight& flight, model_viewer::ModelViewer& viewer,
                           const camera::Camera& camera);
    void draw_system_effects(const flight::Flight& flight, model_viewer::ModelViewer& viewer,
                             const camera::Camera& camera);
    // The object queue, taken, painted far first.
    void flush_object_queue(const model_viewer::ModelViewer& viewer);
    void draw_lift(model_viewer::ModelViewer& viewer, const camera::Camera& camera, std::uint32_t ship_word);
    // The stars, planets and moons of `discs`, far first: the DOS engine's dot or model,
    // a scaled model, or a flat shaded disc.
    void draw_discs(const camera::Camera& camera, model_viewer::ModelViewer* viewer);
    // False when the object was drawn as a dot or is not to be drawn; true when the caller
    // must still render the full model.
    bool f1680_draws_model(model_viewer::ModelViewer& viewer, const camera::Camera& camera, const Vec3& position,
                           std::uint32_t model);
    // The beam model 156 rendered for `beam`; none when its render failed. Success takes
    // the frame's random word into `seed`.
    std::optional<model_viewer::Frame> render_beam(model_viewer::ModelViewer& viewer, std::uint32_t time,
                                                   const combat::Beam& beam, const camera::Camera& camera);
    // The player's own ship seen from outside; nothing without model 74.
    void draw_ship(model_viewer::ModelViewer& viewer, const flight::Flight& flight, const camera::Camera& camera);

    // ---- Projection and picking (projection.cpp): the camera built from the player's
    // record, the view record and the model front as the flight view builds it ----
    static camera::Camera view_camera(const flight::Flight& flight, const ViewRecord& view,
                                      const model_viewer::ModelViewer* viewer);
    static Vec3 camera_point(const flight::Flight& flight, const ViewRecord& view,
                             const model_viewer::ModelViewer* viewer, const Vec3& point);
    // The projected centre and marker size (256 r / z held to 10..120); none at a depth
    // of 2.0 or less.
    static std::optional<std::array<double, 3>> body_projection_pixels(const flight::Flight& flight,
                                                                      const ViewRecord& view,
                                                                      const model_viewer::ModelViewer* viewer,
                                                                      const Vec3& point, double radius);
    static std::optional<std::pair<std::int32_t, std::int32_t>> body_projection(
        const flight::Flight& flight, const ViewRecord& view, const model_viewer::ModelViewer* viewer,
        const Vec3& point);
    // As body_projection_pixels, present only with -20 <= x < 340 and -20 <= y < 178.
    static std::optional<std::array<std::int32_t, 3>> body_screen(const flight::Flight& flight, const ViewRecord& view,
                                                                  const model_viewer::ModelViewer* viewer,
                                                                  const Vec3& point, double radius);
    // The entry under a click of the 3D view: the nearest whose marker holds the click,
    // the earliest of equals.
    static std::optional<std::uint64_t> pick(const flight::Flight& flight, const ViewRecord& view,
                                             const model_viewer::ModelViewer* viewer,
                                             std::span<const PickEntry> entries, std::int32_t click_x,
                                             std::int32_t click_y);

    // ---- The flight view's overlays: HUD texts (hud_texts.cpp), sights and markers
    // (sights.cpp), projection (projection.cpp). Each draws into `rgb` from the records the
    // main loop stored; none reports anything. ----
    // The player's own lines: shields, hull, autopilot, speeds and turret angles; nothing
    // in the Missile view.
    void draw_player_hud(camera::ViewMode view);
    // The target's range line (with its corner brackets while the ships-in-range button
    // shows), its status column and its name.
    void draw_target_hud();
    // The labels of the bodies and ships that project into the label area.
    void draw_body_labels(const camera::Camera& camera);
    // The combat computer's three readout lines under each tracked ship.
    void draw_combat_readouts(const camera::Camera& camera);
    // The mission tracker's two lines, centred on x 153 and fitted to 158 pixels.
    void draw_mission_tracker(const std::pair<std::string, std::string>& lines, bool highlight);
    // The gunsight of the view's mount: its bitmap, the box or ring, the blinking ring.
    void draw_gunsight(camera::ViewMode view);
    // Four boxes from the view centre toward the target of `tunnels`.
    void draw_target_tunnels();
    // The velocity marker's bitmap where the ship's velocity projects (the view centre at
    // rest).
    void draw_velocity_marker(const flight::Flight& flight, const camera::Camera& camera);
    // Rings and a cross where the reversed velocity projects; nothing at rest.
    void draw_retrograde_marker(std::span<std::uint32_t> frame, const flight::Flight& flight,
                                const camera::Camera& camera);
    // The arrow toward a target outside the view.
    void draw_edge_indicator();
    // The scanner's contact bars in the console.
    void draw_scanner_contacts();
    // The "ARRIVAL IN" and "CHARGING" countdowns: caption and seconds centred on x 160 in
    // the red glow ink.
    void draw_jump_countdown(std::string_view caption, double seconds);
    // A midpoint circle outline of radius r round (cx, cy) in a 320-wide buffer, limited to
    // the 3D view.
    static void ring_value(std::span<std::uint32_t> pixels, std::int32_t cx, std::int32_t cy, std::int32_t r,
                           std::uint32_t value);

    // ---- The station model lab (model_lab_screen.cpp) ----
    // The lab's whole screen into `rgb` and `output`: the selected model's points or face
    // outlines with their captions and key help. The lab's own errors and "Surface view has
    // no validated program.", "Normal view requires cache v5.", "Face normal outside
    // imported table.", "No selected surface.", "Missing normal evaluation." end the
    // drawing.
    orv_core::Result<void> draw_model_lab(const model_lab::ModelLab& lab);

    // ---- Drawers of the docked pages (dock_page.cpp, ship_view_page.cpp, issue_page.cpp) ----
    // The journal issue: the masthead, the text laid out from the view's offset inside the
    // box (rows 40..139), and the up and down arrows with the hint while the text can move
    // that way.
    void draw_issue(const IssueView& issue);
    // The docked menu page over the 3D view: title, column headers, the rows with their
    // buttons, wrapped texts, value columns and detail lines, the arrows and "Go Back...",
    // and the cargo, cabin and cash figures. No cursor is drawn.
    void draw_dock(const station::DockView& dock);
    // The held `market` as a docked page, with the price marks and the galactic average of
    // the selected commodity where the rows carry averages; nothing without it.
    void draw_market();
    // The ship information page: the hull's model turning on the left (with a model front)
    // and the page's coded texts, shadowed.
    void draw_ship_view(const ShipViewFrame& frame, model_viewer::ModelViewer* model_front);
    // One run of page text (font bytes), word by word at the pen, which it moves: a word
    // runs up to and including its space; it goes to a new line at `area.x`, 10 pixels
    // down, when the pen is right of `area.x` and the word without its space would reach
    // `area.wrap`; words at a negative pen are not drawn but still move it.
    void draw_page_text(const PageTextArea& area, std::span<const std::uint8_t> run, PagePen& pen);
    // A planet information page over what the composer drew (map_page.cpp): the full-view
    // picture, the diagram's body images, then the texts with their pen codes, each run
    // through draw_page_text.
    void draw_map_page(const map_pages::Page& page);
    // The combat computer's ships-in-range list (up to 18 rows in two columns, the
    // highlighted ship's row marked by a filled box) and its console button, normal or
    // pressed, blended into the frame (npc_list.cpp).
    void draw_npc_list();
    void draw_npc_button();

    // ---- The list pages (list_pages.cpp) ----
    // The systems list: the title, eleven rows round the selected one, the plot of nearby
    // systems and the help line (a default one when empty); expanded into `output`.
    void draw_map(std::string_view title, std::span<const std::string> rows, std::size_t selected,
                  std::span<const PlotPoint> points, std::string_view help);
    // The navigation list over the 3D view: nine rows to a column with their marker boxes,
    // a separator and the help line. Not expanded.
    void draw_nav_list(std::span<const NavRow> rows, std::string_view help);
    // The places list over the current frame: the first min(count, 18) names of `names`
    // with their marker boxes; expanded into `output`.
    void draw_places(std::span<const std::string> names, std::size_t count);

    // ---- Hit tests of the list pages (list_pages.cpp) ----
    // The systems list row under a logical point: the rows shown from
    // min(max(scroll - 5, 0), max(count - 11, 0)), eleven at most.
    static std::optional<std::size_t> map_row(std::int64_t scroll, std::size_t count, std::int32_t x, std::int32_t y);
    // The navigation list row under a point, nine to a column; not checked against the row
    // count (the caller does).
    static std::optional<std::size_t> nav_row(std::int32_t x, std::int32_t y);
    // The place whose marker box holds a point (the names are not sensitive).
    static std::optional<std::size_t> place_row(std::int32_t x, std::int32_t y);

    // ---- Frames and drawing resources ----
    std::vector<std::uint8_t> indexed;   // 64,000 low-palette indices, row-major
    std::vector<std::uint32_t> rgb;      // 64,000 words 0x00RRGGBB: the frame the presenter shows
    std::vector<std::uint32_t> output;   // 640x480 words expanded from `rgb`: screenshots and captures
    std::array<std::uint32_t, 128> palette{};
    indexed::BitmapFont font;
    indexed::IndexedImage console_panel;
    std::vector<Cabin> cabins;
    std::size_t cabin = 0;

    // ---- Bitmaps: each absent when its asset is missing or invalid ----
    std::vector<std::optional<indexed::IndexedImage>> secondary;  // by number; 0..95 always absent
    std::vector<std::optional<indexed::IndexedImage>> primary;
    std::array<std::optional<indexed::IndexedImage>, 6> mastheads;
    std::array<std::optional<indexed::IndexedImage>, 3> gauges;       // energy, heat, frame
    std::array<std::optional<indexed::IndexedImage>, 3> list_icons;
    std::optional<indexed::IndexedImage> box_bitmap;
    std::optional<indexed::IndexedImage> check_on;
    std::optional<indexed::IndexedImage> check_off;
    std::optional<indexed::IndexedImage> intro_logo;
    std::optional<intro_text::IntroText> intro_text;
    std::optional<combat_computer::NpcIcon> npc_icon;
    std::optional<combat_computer::NpcIcon> npc_icon_pressed;
    // The docked pages' buttons: the row button (also the back button) and the arrows
    // under the list.
    std::optional<indexed::IndexedImage> row_button;
    std::optional<indexed::IndexedImage> up_arrow;
    std::optional<indexed::IndexedImage> down_arrow;
    std::optional<orv_core::pads::Pads> pads;

    // ---- Console and message log ----
    console::Console console;
    console::Status console_status;
    messages::MessageLog messages;
    std::string stamp;  // the current date line; may be empty

    // ---- Page and scene states ----
    std::optional<IssueView> issue;             // taken
    std::optional<station::DockView> dock;      // taken
    std::optional<ShipViewFrame> ship_view;     // taken
    std::optional<MarketView> market;
    std::optional<SystemMapScene> system_map;   // taken
    std::optional<EnhancedGalaxy> route_map;    // taken
    std::optional<MapScene> map_scene;          // taken
    std::optional<EquipmentStatus> equipment;
    std::optional<orv_core::status::Profile> profile;
    std::uint32_t allegiance = 0;  // the current system's allegiance, for the profile's criminal record
    std::optional<std::vector<std::pair<std::string, std::uint16_t>>> cargo_rows;  // (name, tonnes)
    std::optional<std::vector<RosterRow>> roster_rows;
    std::optional<std::vector<ContractRow>> contract_rows;
    std::optional<std::vector<MiningRow>> mining_rows;
    std::optional<Tracker> tracker;             // taken
    ShipPanel ship_panel;

    // ---- Flight-view inputs ----
    std::optional<std::array<double, 3>> light;
    std::optional<Lift> lift;
    std::optional<scanner::View> scanner;
    std::optional<std::uint32_t> space_colour;  // overrides `background` when set
    std::optional<TickCache> tick_cache;
    std::uint64_t seed = 0x456789ab12345678;
    std::optional<std::vector<std::uint32_t>> saved_view;  // 50,560 words of the last flight view
    // Shapes of the world pass waiting to be painted far first, with their depth keys;
    // while present, draw_frame queues instead of painting.
    std::optional<std::vector<std::pair<std::uint32_t, model_viewer::Shape>>> object_queue;
    bool hyperspace = false;                    // taken
    double hyperspace_elapsed = 0;
    double hyperspace_total = 0;
    std::optional<std::pair<double, double>> arrival;  // taken
    std::optional<double> charging;             // taken
    std::optional<std::uint16_t> transit;       // taken
    std::array<std::uint8_t, 4> lasers{};       // front, rear, top turret, bottom turret
    std::uint32_t energy = 0;
    std::uint16_t heat = 0;
    std::uint8_t drive = 0;
    // The world pass's records (world_records.hpp); `beams` is emptied by each pass.
    std::vector<Disc> discs;
    std::vector<SystemStation> stations;
    std::vector<SystemShip> ships;
    std::vector<SystemMissile> missiles;
    std::vector<ShipBeam> beams;
    std::vector<SystemEffect> effects;
    std::vector<BodyLabel> body_labels;
    std::optional<combat::Beam> player_beam;
    // The HUD's records.
    hud::PlayerHud player_hud;
    std::optional<hud::TargetMarker> target_marker;
    std::optional<hud::TargetStatus> target_status;
    std::optional<std::string> target_name;
    std::optional<TargetProjection> target_projection;
    std::vector<combat_computer::Readout> readouts;
    std::vector<combat_computer::CombatLabel> combat_labels;  // the ships in range, nearest first
    // The ships-in-range list's marked row and the button's state: the row of ship
    // `npc_highlighted` shows a box of `npc_highlight_colour` (0x00RRGGBB) while
    // `npc_highlight` is set; `npc_pressed` shows the pressed button.
    bool npc_highlight = false;
    std::uint32_t npc_highlighted = 0;
    std::uint32_t npc_highlight_colour = 0;
    bool npc_pressed = false;
    std::optional<Tunnel> tunnels;
    std::optional<targeter::EdgeIndicator> edge_indicator;

    // ---- The live world's names, set by the frame's world lists ----
    std::string system_name;   // the current system's; kept without a navigator
    std::string station_name;  // the placement station's, empty when there is none
    std::string location;      // the world docked or landed at, else the nearby body, else the system

    // ---- Flags and small values ----
    std::uint32_t background = 0x0c0c4c;  // the empty 3D view and the streaks
    std::int32_t surface_word = 1;
    std::uint8_t backdrop = 1;
    std::uint8_t world_flag = 1;
    std::uint8_t camera_flag = 1;
    std::uint8_t station_pages = 0;  // in flight: the docked pages over the cockpit; docked: the flight console
    // The places list stands over this frame's flight view: the view's texts (labels, the
    // player's and the target's lines, the mission tracker) are left out under it.
    bool places_list = false;
    std::uint8_t ring = 0;
    std::uint8_t blink = 0;
    std::uint8_t targeter = 0;
    std::uint8_t sight_style = 2;
    std::array<std::uint8_t, 5> map_toggles{};
    std::uint8_t laser_sight = 0;
    std::uint8_t velocity_markers = 0;
    std::uint8_t npc_button = 0;
    std::uint8_t npc_list = 0;
    std::uint8_t mission_fixes = 0;
    std::uint8_t message_lines = 1;
    std::uint8_t intro_flag = 0;
    std::uint8_t page_text_colour = 15;    // the docked pages' text
    std::uint8_t page_header_colour = 16;  // the docked pages' column headers

private:
    Screen(indexed::BitmapFont font, indexed::IndexedImage panel, const std::array<std::uint32_t, 128>& palette,
           Cabin cabin0);

    // The frame composer's steps (composer.cpp).
    void draw_console_icons();
    void draw_gauges();
    void draw_docked_pages(bool with_ship_view, model_viewer::ModelViewer* model_front);
    void draw_message_lines();
    void copy_cabin();

    // Work of the model front, the scenes, the flight view and the status view, which the
    // composer calls at its place in the frame.
    void prepare_model_front(model_viewer::ModelViewer* model_front, std::uint32_t space) const;
    std::optional<std::uint8_t> ship_mountings(const model_viewer::ModelViewer* model_front, std::uint32_t ship) const;
    bool map_scene_open() const;
    bool draw_map_scenes(model_viewer::ModelViewer* model_front);
    void draw_planet_scene(const MapScene& scene, model_viewer::ModelViewer& model_front);
    void draw_planet_body(const MapScene& scene, model_viewer::ModelViewer& model_front);
    void draw_route_map(const EnhancedGalaxy& map);
    void draw_system_map(const SystemMapScene& map, model_viewer::ModelViewer* model_front);
    bool draw_body_dot(const SystemMapBody& body, model_viewer::ModelViewer* model_front);
    void draw_hyperspace_streaks();
    void draw_transit(model_viewer::ModelViewer& model_front, std::uint16_t frame);
    void draw_flight_view(const flight::Flight& player, const ViewRecord& view, model_viewer::ModelViewer* model_front);
    // The light handed to a model: -(M L) of `light` when set, else the model front's
    // lighting direction normalised and turned into the camera.
    Vec3 world_light(const model_viewer::ModelViewer& viewer, const camera::Camera& camera) const;
    // A model run with `seed`: on success `seed` takes the frame's random word and the
    // frame is drawn or queued (true); a failure is dropped (false). With `drop_empty`, a
    // frame without shapes is dropped and `seed` kept.
    bool render_model(model_viewer::ModelViewer& viewer, std::uint32_t model, std::optional<std::uint32_t> scale_key,
                      std::int32_t value, const Axes& rotation, const Vec3& position, const Vec3& light,
                      const model_viewer::Instance& instance, bool drop_empty = false);
    void draw_flat_disc(const Disc& disc, const camera::Camera& camera, double depth);
    bool draw_disc_model(const Disc& disc, const camera::Camera& camera, model_viewer::ModelViewer& viewer);
    bool draw_prototype_station(const flight::Flight& flight, model_viewer::ModelViewer& viewer,
                                const camera::Camera& camera);
    void draw_wireframe_station(const flight::Flight& flight, const camera::Camera& camera);
    void draw_player_laser(const flight::Flight& flight, camera::ViewMode view, model_viewer::ModelViewer* viewer,
                           const camera::Camera& camera);
    void draw_ship_panel(model_viewer::ModelViewer* model_front);
    void draw_panel_model(model_viewer::ModelViewer* model_front);
    void draw_status_pages();

    // The intro's model scene on its background (intro.cpp).
    orv_core::Result<void> draw_intro_scene(model_viewer::ModelViewer* model_front, const front_end::IntroScene& scene,
                                            std::uint32_t t);
    // The pages' common parts (pref_pages.cpp).
    void page_base();
    // A text drawn shadowed: at (x + 1, y + 1) in colour 0, then at (x, y) in `colour`.
    void shadowed_text(std::int64_t x, std::int64_t y, std::span<const std::uint8_t> bytes, std::uint8_t colour);
    void shadowed_text(std::int64_t x, std::int64_t y, std::string_view text, std::uint8_t colour) {
        shadowed_text(x, y, font_bytes(text), colour);
    }
    void fill_rect(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::uint8_t colour);
    // The low palette as the 256-entry table of the RGB blits; entries 128..255 are black.
    std::array<std::uint32_t, 256> blit_table() const;
};

}  // namespace orvane::screen
