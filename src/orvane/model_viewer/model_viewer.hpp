// The model front: the one object through which the game draws the DOS game's 3D models.
// It holds every model of the content cache prepared for drawing, every table the model
// renderer needs (sine table, lighting, star, dot and object-dot tables, textures with the
// runtime palette, model descriptors and records, ship statistics, model names, the three
// glyph sets of the 3D font, galaxy tables and system strings, terrain tables and maps),
// the per-frame palette-registration state, the game-over texts and the state of the
// developer model viewer.
//
// One model is drawn through the render road: its program runs in the model interpreter
// with this front as the provider of child models, its colours are registered in the
// runtime palette, its 3D texts become glyph runs, its planet surfaces become terrain
// shapes, and all of it ends up as depth-keyed 2D shapes in a `Frame`, which the screen
// paints far first. The main loop makes one front at start-up and keeps it for the run;
// the developer model viewer makes its own. Main thread only; the runtime palette lives in
// the texture set behind its borrow flag, and a nested borrow stops the program.
//
// The record's fields are public: the world pass, the composer, the page drawers and the
// main loop read them, and set the few that steer the drawing (surface words, the colour
// of the view's background, the developer viewer's controls).
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/result.hpp"
#include "orv_core/render/model_animation.hpp"
#include "orv_core/render/model_dot.hpp"
#include "orv_core/render/model_execute.hpp"
#include "orv_core/render/model_instance.hpp"
#include "orv_core/render/model_lighting.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/render/model_pixels.hpp"
#include "orv_core/render/star_points.hpp"
#include "orv_core/ships/ship_stats.hpp"
#include "orvane/model_viewer/shape.hpp"
#include "orvane/textures/texture_set.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv_core::terrain {
class Terrain;
}  // namespace orv_core::terrain

namespace orvane::model_viewer {

using Vec3d = std::array<double, 3>;
using Mat3d = std::array<Vec3d, 3>;  // row-major

// One model command program of the cache, prepared for drawing.
struct ViewerModel {
    std::optional<double> deepest;  // largest z of the evaluated vertices; none when evaluation failed or gave none
    std::vector<std::uint8_t> vertices;
    std::vector<std::uint8_t> commands;
    std::vector<std::uint8_t> normals;
    orv_core::Result<double> radius = 0.0;  // largest distance of a vertex from the origin, or the evaluation's message
    std::uint32_t index = 0;
    std::uint32_t vertex_count = 0;
    std::uint32_t scale = 0;
    std::uint32_t normal_count = 0;

    // Copies the payloads and evaluates the vertices once (zero locals and globals, the
    // identity frame and the model's scale) into `deepest` and `radius`. Never fails.
    static ViewerModel create(std::uint32_t index, std::uint32_t vertex_count, std::uint32_t scale,
                              std::span<const std::uint8_t> vertices, std::span<const std::uint8_t> commands,
                              std::span<const std::uint8_t> normals, std::uint32_t normal_count);
    ViewerModel with_scale(std::uint32_t new_scale) const;
};

// One glyph set of the 3D font: program starts for the characters from code 32 up (byte
// offsets into `programs`), the glyph programs, the vertex whose position starts the next
// line, and the vertex count and scale that must match the model with the set's number.
struct GlyphSet {
    std::vector<std::uint32_t> starts;
    std::vector<std::uint8_t> programs;
    std::optional<std::uint32_t> newline_vertex;
    std::uint32_t vertex_count = 0;
    std::uint32_t scale = 0;
};

// What drawing one model yields: shapes with one depth key each (larger is farther), an
// error that did not stop the frame, the count of parts not drawn (texts, glyphs, model
// strings, system names, surfaces), the count of model texts met, and the run's random
// state after the run.
struct Frame {
    std::vector<Shape> shapes;
    std::vector<std::uint32_t> keys;
    std::optional<std::string> error;
    std::uint64_t missing = 0;
    std::uint64_t texts = 0;
    std::uint64_t random = 0;
};

// The lighting of every model run: a shade table and a light direction of length about
// 32,768.
struct Lighting {
    orv_core::model_lighting::ShadeTable shades{};
    orv_core::model_math::Vec3 direction{};

    // The light vector of a scene: the direction divided by its length, a length below 1
    // taken as 1.
    std::array<double, 3> unit_direction() const;
};

// One 8-byte model descriptor: the distance base and the radius.
struct Descriptor {
    std::int32_t distance_base = 0;
    std::int32_t radius = 0;
    bool operator==(const Descriptor&) const = default;
};

// What the world pass needs to draw a distant object as a dot.
struct ObjectDescriptor {
    std::uint32_t scale = 0;
    Descriptor descriptor;
    std::uint8_t first = 0;   // byte 0 of the object-dot entry (not 0)
    std::uint8_t second = 0;  // byte 1
    bool operator==(const ObjectDescriptor&) const = default;
};

// An object-dot entry as the world pass unpacks it.
struct DotEntry {
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    orv_core::model_lighting::Rgb colour;  // three 4-bit components
    bool unlit = false;
};

// The instance of one model run.
struct Instance {
    std::array<std::uint16_t, orv_core::model_image::InstanceImage::kGlobals> globals{};  // global 0: the time word
    orv_core::model_animation::Locals locals;  // the 64 local slots and their uninitialised mask
    std::uint64_t random = orv_core::model::kJitterSeed;
    std::optional<std::array<std::uint32_t, 2>> surface_value;
};

// The stars that the galaxy map draws as light points of a model: one type byte per star,
// the word the star list carries, and the vertex records that replace the model's.
struct StarSet {
    std::vector<std::uint8_t> stars;
    std::uint32_t word = 0;
    std::vector<std::uint8_t> vertices;
};

// A model text command of a run, as the text collection reads it.
struct TextRecord {
    std::optional<std::size_t> slot;  // the glyph runs' slot: the number of the text's primitive
    std::uint64_t offset = 0;
    std::uint16_t colour_word = 0;
    std::uint32_t tint = 0;  // colours as red | green << 8 | blue << 16
    std::uint32_t base = 0;
    std::uint16_t code = 0;
    orv_core::model_math::Framed frame;
    orv_core::model_math::Framed basis;
    std::uint16_t frame_word = 0;
    std::uint8_t scale = 0;      // the glyphs are drawn at 2 to this power
    std::uint8_t glyph_set = 0;  // 0..2 name a glyph set
    std::uint8_t anchor = 0;     // the vertex the text starts at
    bool skip = false;
    orv_core::model_image::InstanceImage image;  // locals and globals as the command saw them
};

// The text record of an interpreter's text emission. The command's fields give: its word
// at +2 the text code; the low and high nibbles of byte +5 the scale and the glyph set;
// the word at +6 the frame word (its low byte is the anchor vertex, its high byte picks
// the rows as a child call's rows word does); the word at +8 the colour word, with the
// image's tint and the lit colour of the text's normal. A text that was not drawn (its
// normal faced away) is skipped.
TextRecord text_record(const orv_core::model_execute::TextEmission& emission);

// A glyph run (or any extra execution) and the slot of the primitive that draws it.
struct ExtraExecution {
    std::optional<std::size_t> slot;
    orv_core::model_execute::Execution execution;
};

// Child executions per call slot, for `draw_primitives`.
using SlotRuns = std::vector<std::vector<const orv_core::model_execute::Execution*>>;

// The terrain emitter's output for one surface: the queue words and the record headers
// (depth key, index of the record's key word), far first.
struct SurfaceBatch {
    std::vector<std::uint32_t> words;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> headers;
};

// One textured terrain record, decoded.
struct TerrainTexture {
    std::vector<Point> points;                                 // 3 or 4
    std::vector<std::pair<std::uint32_t, std::uint16_t>> palette;  // (palette index, 12-bit colour)
    std::optional<std::vector<Uv>> uv;
    std::uint32_t key = 0;
    std::uint32_t code = 0;
};

// The planet surfaces of one render.
struct Surfaces {
    std::vector<SurfaceBatch> batches;
    std::uint64_t not_drawn = 0;
    std::uint16_t background_flag = 0;  // 1 when a surface asked for a background colour
    std::uint16_t background = 0;       // that colour as 12 bits
};

// A surface record of an execution tree and the key it was gathered with.
using SurfaceRef = std::pair<std::uint32_t, const orv_core::model_execute::SurfaceEmission*>;

// Appends the surfaces of an execution (with `key`), then, depth first, those of every
// child run that ran (with the child's model number as key).
void all_surfaces(const orv_core::model_execute::Execution& execution, std::uint32_t key,
                  std::vector<SurfaceRef>& out);

// The first failed child run below these runs as a message: a failed run's text as it
// stands (the interpreter already names the child), and a failure inside a child that ran
// wrapped in "Child model {} at {:#x}: " of that child; none when every run is sound.
std::optional<std::string> child_error(std::span<const orv_core::model_execute::ChildRun> runs);

class ModelViewer;

// The interpreter's provider of child models: a borrowed model front.
class ChildTable final : public orv_core::model_execute::ChildModels {
public:
    explicit ChildTable(const ModelViewer& viewer) : viewer_(&viewer) {}
    // The first model with this number with its descriptor: "Child model {} has no
    // descriptor." beyond the descriptor table, "Child model {} is not in the cache."
    // when no model has the number.
    orv_core::Result<orv_core::model_execute::ChildModel> model(std::uint16_t number) const override;

private:
    const ModelViewer* viewer_;
};

class ModelViewer {
public:
    // From the content cache. Refused: "The model viewer needs cache v6 or later (sine
    // table).", the sine table's own message, "Missing command payload." and "The game
    // content holds no models."; every optional table that is missing or rejected is left
    // at its initial value.
    static orv_core::Result<ModelViewer> create(const orv_content::AssetLookup& cache);
    static orv_core::Result<ModelViewer> create(const orv_content::VerifiedCache& cache);
    // The models sorted by index (stable) and every other field at its initial value;
    // "The game content holds no models." without a model.
    static orv_core::Result<ModelViewer> from_models(std::vector<ViewerModel> models,
                                                     orv_core::model_math::SineTable sine);

    // ---- tables and small services (model_viewer.cpp) ----
    const ViewerModel* find(std::uint32_t index) const;
    // The runtime palette's colour for a 12-bit colour; none without a runtime palette.
    std::optional<Rgb> palette_rgb(std::uint16_t colour) const;
    // Clears the registration flags (when there is a runtime palette); collecting starts.
    void begin_registration();
    // Rebuilds the runtime palette from the registered colours; the palette is built.
    void finish_registration();
    // The same rebuild, leaving the registration state alone.
    void prepare_palette();
    // System string (code & 0x1FF) - 1; none for a code whose low nine bits are 0.
    std::optional<std::string> system_string(std::uint32_t code) const;
    std::optional<std::string> system_name(std::uint32_t id) const;
    // The descriptor radius shifted left by the model's scale (modulo 32).
    std::optional<std::uint32_t> model_radius(std::uint32_t index) const;
    // The same shifted by the scale plus 8: the nearest camera distance.
    std::optional<std::uint32_t> camera_minimum(std::uint32_t index) const;
    // The distance base plus the scale plus 10.
    std::optional<std::int32_t> model_distance_exponent(std::uint32_t index) const;
    std::optional<ObjectDescriptor> object_descriptor(std::uint32_t index) const;
    // A distant object as dots, from its camera-space values a (the packed screen point),
    // b (the radius) and c (the depth); none when it is not visible.
    orv_core::Result<std::optional<Frame>> object_dot_frame(const DotEntry& entry, std::int32_t a, std::int32_t b,
                                                            std::int32_t c) const;
    void set_game_over_text(std::string_view commander, std::string_view date);

    // ---- the render road (render_road.cpp) ----
    orv_core::Result<Frame> render_scene_with_scale_key(std::uint32_t index, std::optional<std::uint32_t> scale_key,
                                                        std::int32_t value, const Mat3d& rotation,
                                                        const Vec3d& position, const Vec3d& light,
                                                        const Instance& instance);
    orv_core::Result<Frame> render_scene_with_instance(std::uint32_t index, const Mat3d& rotation,
                                                       const Vec3d& position, const Vec3d& light,
                                                       const Instance& instance, std::int32_t value);
    orv_core::Result<Frame> render_scene_with_instance_scale(std::uint32_t index, std::uint32_t scale,
                                                             std::int32_t value, const Mat3d& rotation,
                                                             const Vec3d& position, const Vec3d& light,
                                                             const Instance& instance);
    orv_core::Result<Frame> render_matrix(const ViewerModel& model, const orv_core::model_math::Rows& rotation,
                                          const Mat3d& rotation_f, const orv_core::model_math::Vec3& position,
                                          const Vec3d& light, const Instance& instance, std::int32_t value,
                                          const StarSet* stars);

    // ---- model texts (model_texts.cpp) ----
    // Glyph runs of the texts of one run, appended to `extra`; unsupported or incomplete
    // texts only count as missing.
    orv_core::Result<void> collect_texts(std::span<const TextRecord> records,
                                         orv_core::model_instance::Vertices& vertices,
                                         const orv_core::model_image::ModelView& view, const Vec3d& light,
                                         Frame& frame, std::vector<ExtraExecution>& extra) const;
    // The same for the texts of every child run that ran, depth first; `view` is the view
    // of the run that made the child runs.
    orv_core::Result<void> collect_child_texts(std::span<const orv_core::model_execute::ChildRun> runs,
                                               const Vec3d& light, const orv_core::model_image::ModelView& view,
                                               Frame& frame, std::vector<ExtraExecution>& extra) const;

    // ---- primitives to shapes (primitives.cpp) ----
    // Appends the shapes of the execution's primitives, each with its primitive's key (0
    // when keys run out). A child-call primitive draws the executions of its slot in
    // `children`, whose own child calls draw nothing.
    orv_core::Result<void> draw_primitives(const orv_core::model_execute::Execution& execution, Frame& frame,
                                           std::span<const std::vector<const orv_core::model_execute::Execution*>>
                                               children) const;

    // ---- planet surfaces (surfaces.cpp) ----
    Surfaces collect_surfaces(const orv_core::model_execute::Execution& execution,
                              const orv_core::model_math::Vec3& light, std::uint32_t model);
    std::optional<TerrainTexture> terrain_texture(std::span<const std::uint32_t> words, std::size_t index,
                                                  std::uint32_t key, std::uint32_t points, std::uint32_t coordinates) const;
    Shape texture_shape(const TerrainTexture& texture) const;
    static std::vector<std::uint16_t> surface_fallback_colours(std::span<const std::uint32_t> words,
                                                               std::size_t index, std::uint32_t kind);
    std::vector<std::pair<std::uint32_t, Shape>> surface_shapes(std::span<const SurfaceBatch> batches) const;
    static void merge_surface_shapes(Frame& frame, std::vector<std::pair<std::uint32_t, Shape>> surface);
    double probe_surface_extent(std::uint32_t model);

    // ---- the developer model viewer (viewer_controls.cpp) ----
    void step(std::int32_t delta);
    void turn(std::int32_t yaw_step, std::int32_t pitch_step);
    void zoom(std::int32_t step);
    void cycle_thrust();
    void advance(std::uint32_t milliseconds);
    orv_core::Result<Frame> render();
    orv_core::Result<Frame> render_at(double distance);

    // ---- textured faces (rasterise.cpp) ----
    // Draws a textured triangle or quad through `writer` (the texture coordinates when
    // given, else the default corners); false, drawing nothing, when the texture is
    // missing or the face has neither 3 nor 4 points.
    bool rasterise_with(const Textured& face, std::optional<std::span<const Uv>> uv,
                        const orv_core::model_pixels::TexelWriter& writer) const;

    // ---- fields ----
    std::vector<ViewerModel> models;  // sorted by index; never empty
    orv_core::model_math::SineTable sine;
    textures::TextureSet textures;
    std::vector<orv_core::model_lighting::ShadeTable> star_shades;
    std::optional<std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>> terrain;  // tables, maps
    // The planet surfaces' terrain mesh, kept from frame to frame so that a frame does not
    // allocate and clear a new one for each surface; made again when `terrain` has moved,
    // so a copy of the viewer makes its own at its first surface.
    std::shared_ptr<orv_core::terrain::Terrain> terrain_mesh;
    // The emitter's output of the latest surfaces with what each was made from: a frame's
    // drawing pass takes what its colour registration pass made of the same surface
    // instead of walking the terrain again.
    std::shared_ptr<struct SurfaceMemo> surface_memo;
    std::vector<double> record_scales;
    std::vector<Descriptor> descriptors;
    std::vector<std::optional<orv_core::ships::ShipStats>> ship_stats;
    std::vector<std::vector<std::uint8_t>> model_names;
    std::array<std::optional<GlyphSet>, 3> glyph_sets;
    std::vector<std::uint8_t> free_text;  // nothing fills it in: the text codes 0x3016 and 0x3022 draw it empty
    std::vector<std::uint8_t> game_over_commander;
    std::vector<std::uint8_t> game_over_date;
    std::optional<orv_core::model_dot::ObjectDotTables> object_dots;
    std::optional<std::pair<std::vector<std::uint8_t>, std::vector<std::uint8_t>>> galaxy;  // tables, strings
    std::size_t selected = 0;  // kept inside `models`; read modulo its length
    std::size_t rate = 0;  // 0..3: clock rates 1, 10, 100, 1000
    orv_core::model_lighting::ShadeTable default_shades = kDefaultShades;
    double probe_extent = 0.0;
    std::uint64_t random_now = orv_core::model::kJitterSeed;
    std::uint64_t random_next = orv_core::model::kJitterSeed;
    std::optional<orv_core::star_points::StarTables> star_tables;
    std::optional<std::uint16_t> uniform_value;
    std::optional<std::uint16_t> thrust;
    std::int32_t yaw = 30;    // degrees
    std::int32_t pitch = -20;
    std::int32_t zoom_step = 0;  // -8..12
    std::uint32_t clock = 0x80000000;
    Lighting lighting{kDefaultShades, {13107, -16384, 24576}};
    std::uint32_t surface_seed = 0;
    std::uint32_t surface_word = 1;
    std::optional<Rgb> background;
    std::uint32_t palette_generation = 0;
    std::uint16_t gear_position = 0;  // 0 in, 0xFFFF out
    std::uint16_t always_colour = 0;  // 12-bit colour of the 3D view's background
    std::optional<std::array<std::uint8_t, 256>> char_widths;
    std::optional<orv_core::model_dot::DotTables> dot_tables;
    std::int8_t gear_motion = 0;  // 0 still, positive opening, negative closing
    // The developer viewer's fixed view: its low 16 bits switch it on, the next 16 bits are
    // the view angle; the keys 0, 5 and 9 store it whole, C clears the low 16 bits.
    std::int64_t fixed_view = 0;
    std::array<orv_core::model_lighting::Rgb, 2> planet_colours{};  // the planet colour and the dot light colour
    std::uint8_t registration = 0;  // 0 off, 1 collecting, 2 built, 3 probing
    // The models that renders asked for and this front does not hold, each with how many
    // renders asked: such a render fails with "Model {} is not in the cache.", which the
    // flight view drops without a word. Nothing reads it but the tests, which count them.
    std::map<std::uint32_t, std::uint64_t> missing_renders;

    static constexpr orv_core::model_lighting::ShadeTable kDefaultShades = {
        {{7, 7, 7}, {6, 6, 6}, {5, 5, 5}, {4, 4, 4}, {3, 3, 3}, {2, 2, 2}, {1, 1, 1}, {0, 0, 0}}};

private:
    ModelViewer(std::vector<ViewerModel> models, orv_core::model_math::SineTable sine);

    // Sets the registration flag of a 12-bit colour that the fixed palette lacks.
    void register_colour(std::uint16_t colour);
    void clear_registration();
    void register_primitive_colours(const orv_core::model_execute::Execution& execution);
    void register_surface_colours(std::span<const SurfaceBatch> batches);
};

}  // namespace orvane::model_viewer
