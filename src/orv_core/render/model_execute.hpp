// The model interpreter. A model program of the DOS game is a stream of command words that
// this interpreter runs against one instance image and its live vertex set, under a
// command budget, keeping the DOS engine's arithmetic bit for bit. Every executed drawing
// command is recorded as an emission; a run with a live vertex set also files depth-keyed
// primitives into a depth order, which comes back far first in the `Execution`. Child
// model calls run the child's program recursively with its own image and vertex set; a
// child's own failure is kept as its outcome and the parent goes on. A run works on copies
// of the caller's image and vertex set and writes them back only when it succeeds.
//
// Also the colour rule of model colour words, the slot-operand guard, and the per-thread
// height of the 3D view (158 rows, 200 while a full-screen guard lives).
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/render/model_beam.hpp"
#include "orv_core/render/model_commands.hpp"
#include "orv_core/render/model_image.hpp"
#include "orv_core/render/model_instance.hpp"
#include "orv_core/render/model_lighting.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/render/model_normals.hpp"
#include "orv_core/render/model_order.hpp"
#include "orv_core/render/model_polygon.hpp"
#include "orv_core/render/model_thruster.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace orv_core::model_execute {

using model_image::InstanceImage;
using model_image::ModelView;
using model_instance::Vertex;
using model_lighting::Rgb;
using model_math::Vec3;

// A copy of the instance image as it was when a command ran; copies are shared between
// the records of commands that saw the same image.
using ImageCopy = std::shared_ptr<const InstanceImage>;

inline constexpr std::uint32_t kMaxBudget = 4096;
inline constexpr std::uint32_t kArenaBytes = 0x8000;
inline constexpr std::uint32_t kNestingBound = 32;

// ---- colours, operands and the view height -------------------------------------------

// The colour of a colour word: its nibbles (none for a texture word), plus the tint's
// bytes when bit 12 is set, plus the base's unless bit 13 is set or the word names a
// texture; each byte wraps. Colours hold red in bits 0..7, green 8..15, blue 16..23.
std::uint32_t resolve_colour(std::uint16_t word, std::uint32_t tint, std::uint32_t base);

constexpr std::uint32_t colour_word(Rgb c) {
    return std::uint32_t{c.red} | std::uint32_t{c.green} << 8 | std::uint32_t{c.blue} << 16;
}
constexpr Rgb colour_rgb(std::uint32_t c) {
    return {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), static_cast<std::uint8_t>(c >> 16)};
}

// The guard of a slot operand byte (0xC0 or more): slots 18..63 alias other instance
// fields, and a slot marked uninitialised in the mask holds nothing in the DOS engine.
Result<void> selector(std::uint8_t operand, const InstanceImage& image);

// The height of the 3D view on this thread: 158 rows, 200 while a guard lives.
std::int32_t view_height();

// Sets the view height and the textured-span height of this thread to 200 while it
// lives; dropping it sets both to 158, whatever they were before.
class ViewHeightGuard {
public:
    static ViewHeightGuard full_screen();
    ViewHeightGuard(ViewHeightGuard&& other) noexcept : active_(other.active_) { other.active_ = false; }
    ViewHeightGuard(const ViewHeightGuard&) = delete;
    ViewHeightGuard& operator=(const ViewHeightGuard&) = delete;
    ViewHeightGuard& operator=(ViewHeightGuard&&) = delete;
    ~ViewHeightGuard();

private:
    ViewHeightGuard() = default;
    bool active_ = true;
};

// ---- child models ---------------------------------------------------------------------

// What the model front supplies of a child model: its command stream, vertex records and
// normal records (borrowed bytes), their counts, its scale and scale adjustment and its
// radius.
struct ChildModel {
    std::span<const std::uint8_t> program;
    std::span<const std::uint8_t> vertices;
    std::span<const std::uint8_t> normals;
    std::uint32_t vertex_count = 0;
    std::uint32_t normal_count = 0;
    std::int32_t scale = 0;
    std::int32_t scale_adjustment = 0;
    std::int32_t radius = 0;
};

class ChildModels {
public:
    virtual ~ChildModels() = default;
    // The child model with this number, or the text of why there is none.
    virtual Result<ChildModel> model(std::uint16_t number) const = 0;
};

// The scene of a run that may call child models: the provider, the eight shade colours,
// the scene vector (the light in view space) and the child arena already in use.
struct Scene {
    const ChildModels* provider = nullptr;
    std::array<Rgb, 8> shades{};
    Vec3 vector{};
    std::uint32_t arena_use = 0;
};

// ---- emissions ------------------------------------------------------------------------

struct Emission {  // a face
    std::vector<std::uint8_t> vertices;
    std::uint64_t offset = 0;
    std::uint16_t word = 0;
    std::uint16_t normal = 0;
    bool mirrored = false;
    Rgb lit;
    ImageCopy image;
    std::vector<std::array<std::int16_t, 2>> screen;  // (x, y) per vertex, filled when filed
    std::vector<Vec3> positions;
};

struct PointEmission {
    std::uint64_t offset = 0;
    ImageCopy image;
    std::int32_t size = 0;
    std::int32_t size_shift = 0;
    std::uint16_t word = 0;
    std::uint16_t size_word = 0;
    bool flag = false;
    std::uint8_t vertex = 0;
};

struct LineEmission {
    std::uint64_t offset = 0;
    ImageCopy image;
    std::uint16_t word = 0;
    std::uint16_t pair = 0;  // the first vertex in the low byte
};

struct ChainEmission {
    std::vector<std::array<std::uint8_t, 2>> pairs;
    std::uint64_t offset = 0;
    std::uint16_t word = 0;
    std::uint16_t size_word = 0;
    ImageCopy image;
    std::vector<std::array<std::int16_t, 2>> screen;
    std::vector<Vec3> positions;
    std::int32_t size = 0;
    std::uint32_t key = 0;
};

struct TextEmission {
    bool drawn = false;
    std::uint32_t number = 0;  // meaningful when drawn
    model_commands::Text record;
    ImageCopy image;
    std::uint8_t facing = 0;
    Rgb lit;
};

struct SubmodelEmission {
    std::uint64_t offset = 0;
    model_commands::Submodel record;
    ImageCopy image;
};

struct ColourEmission {
    std::vector<std::uint16_t> words;
    std::uint64_t offset = 0;
    bool mode = false;
    std::uint16_t normal = 0;
    std::uint8_t selector = 0;
    std::uint16_t selected = 0;
    std::uint32_t colour = 0;
    bool override_set = false;  // the colour became the lit-colour override
};

struct PolygonEmission {
    model_commands::Polygon record;
    std::uint32_t colour = 0;
    std::vector<model_polygon::Entry> outline;
    std::vector<Vec3> positions;
    ImageCopy image;
    std::uint32_t key = 0;
    bool outlined = false;
};

struct ThrusterEmission {
    std::vector<model_thruster::FlameEntry> entries;
    model_commands::Thruster record;
    ImageCopy image;
    bool tip_resolved = false;
    std::uint32_t tip_screen = 0;
};

struct SurfaceEmission {
    model_commands::Surface record;
    bool resolved = false;
    Vec3 anchor{};
    std::array<Vec3, 3> edges{};
    ImageCopy image;
};

struct SplineEmission {
    bool drawn = false;
    std::uint32_t key = 0;
    model_commands::Spline record;
    std::uint32_t colour = 0;
    std::array<Vertex, 4> points{};  // P0..P3
};

struct SoundEmission {
    std::uint64_t offset = 0;
    std::uint8_t sound = 0;
    std::uint8_t volume = 0;  // 1 to 63, louder when nearer
    bool operator==(const SoundEmission&) const = default;
};

struct LabelEmission {
    bool visible = false;
    std::uint32_t key = 0;
    model_commands::Label record;
    std::uint32_t screen = 0;
};

inline constexpr std::uint16_t kSystemLabelConstant = 0x8400;

struct SystemLabelEmission {  // a light point that passed its distance test
    bool visible = false;
    std::uint32_t key = 0;
    std::uint32_t word = 0;  // the star number in bits 26..31
    std::uint32_t screen = 0;
    std::uint16_t constant = kSystemLabelConstant;
    std::uint8_t vertex = 0;
};

struct BlockEmission {
    bool open = false;
    std::uint32_t key = 0;
    std::uint64_t offset = 0;
    bool operator==(const BlockEmission&) const = default;
};

// One queue operation: kinds 0 (depth group) and 1 (nested block) with their open flag;
// 2 face, 3 polygon, 4 point, 5 line, 6 spline, 7 label or light point, 10 chain, 11 beam,
// and a thruster entry's kind byte XOR 9. Texts write none.
struct QueueEvent {
    std::uint32_t kind = 0;
    bool open = false;
    std::uint32_t key = 0;
    bool operator==(const QueueEvent&) const = default;
};

// ---- primitives -----------------------------------------------------------------------

struct Primitive {
    struct Face {
        std::vector<std::uint8_t> vertices;
        std::uint64_t offset = 0;
        std::uint16_t word = 0;
        std::uint16_t normal = 0;
        bool mirrored = false;
        std::vector<std::array<std::int16_t, 2>> screen;
        std::vector<Vec3> positions;
        ImageCopy image;
        Rgb lit;
    };
    struct Polygon {
        model_commands::Polygon record;  // segments, raw bytes, offset, word, abandon, normal, anchor
        std::uint32_t key = 0;
        std::uint32_t colour = 0;
        std::vector<model_polygon::Entry> outline;
        std::vector<Vec3> positions;
        ImageCopy image;
    };
    struct Point {
        Vec3 view{};
        std::uint64_t offset = 0;
        ImageCopy image;
        std::int32_t size = 0;
        std::int32_t size_shift = 0;
        bool projected = false;
        std::uint32_t screen = 0;
        std::uint16_t word = 0;
        std::uint16_t size_word = 0;
        bool flag = false;
        std::uint8_t vertex = 0;
    };
    struct Line {
        std::uint64_t offset = 0;
        ImageCopy image;
        std::optional<Vertex> second;  // none when the second end failed to resolve
        bool on_screen = false;
        std::array<std::int16_t, 4> segment{};  // x0, y0, x1, y1 when on screen
        std::uint16_t word = 0;
        std::uint16_t pair = 0;
    };
    struct Spline {
        model_commands::Spline record;
        std::uint32_t key = 0;
        std::uint32_t colour = 0;
        std::array<Vertex, 4> points{};
    };
    struct Label {
        model_commands::Label record;
        std::uint32_t screen = 0;
    };
    struct SystemLabel {
        std::uint32_t word = 0;
        std::uint32_t screen = 0;
        std::uint16_t constant = kSystemLabelConstant;
        std::uint8_t vertex = 0;
    };
    struct Thruster {
        model_thruster::FlameEntry entry;
    };
    struct Chain {
        ChainEmission chain;
    };
    struct Text {
        std::uint32_t number = 0;
    };
    struct Beam {
        model_beam::BeamResult beam;
        model_commands::Beam record;
        ImageCopy image;
    };

    std::variant<Face, Polygon, Point, Line, Spline, Label, SystemLabel, Thruster, Chain, Text, Beam> value;
};

// ---- child runs and the execution ---------------------------------------------------------

// What the run drawn for a child is placed with: its scale minus the child's own, its
// origin and frame, the model number and the child's global 1.
struct RenderChild {
    std::int32_t scale_delta = 0;
    Vec3 origin{};
    model_math::Rows frame{};
    std::uint16_t model = 0;
    std::uint16_t global1 = 0;
    bool operator==(const RenderChild&) const = default;
};

struct Execution;

struct ChildOutcome {
    struct Culled {};
    struct ArenaExhausted {};
    struct Ran {
        std::shared_ptr<const Execution> execution;
    };
    struct Failed {
        std::string text;
    };
    std::variant<Culled, ArenaExhausted, Ran, Failed> value;
};

// One per child call that reached the provider.
struct ChildRun {
    ChildOutcome outcome;
    std::uint64_t offset = 0;
    std::uint16_t model = 0;
    Vec3 origin{};
    std::vector<Vertex> extra;
    std::int32_t scale = 0;
    model_math::Rows frame{};
    std::optional<InstanceImage> image;  // the child's image, once built
};

struct Execution {
    std::vector<std::uint64_t> trace;
    std::vector<Emission> faces;
    std::vector<PointEmission> points;
    std::vector<LineEmission> lines;
    std::vector<ChainEmission> chains;
    std::vector<TextEmission> texts;
    std::vector<SubmodelEmission> submodels;
    std::vector<ColourEmission> colours;
    std::vector<PolygonEmission> polygons;
    std::vector<ThrusterEmission> thrusters;
    std::vector<SurfaceEmission> surfaces;
    std::vector<SplineEmission> splines;
    std::vector<SoundEmission> sounds;
    std::vector<LabelEmission> labels;
    std::vector<SystemLabelEmission> light_points;
    std::vector<BlockEmission> blocks;
    std::vector<ChildRun> child_runs;
    std::vector<QueueEvent> events;
    // The filed primitives far first, each with its depth key and its group (0 for the
    // top-level model, n for the model run under render child n).
    std::vector<Primitive> primitives;
    std::vector<std::uint32_t> keys;
    std::vector<std::uint64_t> groups;
    std::vector<RenderChild> render_children;
    std::optional<Rgb> lit_override;
};

// ---- entry points ---------------------------------------------------------------------

// What a run reads of the model's normals: the lit normal table with the four values of
// the visibility branch, and the model's own 6-byte normal records (polygon circles and
// beam axes read their vectors).
struct Normals {
    model_commands::Visibility visibility;
    std::span<const std::uint8_t> records;
};

// Runs a program against an instance image and its live vertex set (none: nothing is
// drawn, only emissions are recorded) under a budget of 1..4,096 commands. On success the
// image and vertex set hold the run's changes; on failure they are unchanged.
Result<Execution> execute_live(std::span<const std::uint8_t> program, model_instance::Vertices* vertices,
                               InstanceImage& image, const Normals& normals, const model_math::SineTable* sine,
                               const ModelView& view, std::uint32_t budget);

// As execute_live, with a scene that supplies child models.
Result<Execution> execute_scene(std::span<const std::uint8_t> program, model_instance::Vertices* vertices,
                                InstanceImage& image, const Normals& normals, const model_math::SineTable* sine,
                                const ModelView& view, std::uint32_t budget, const Scene* scene);

// ---- the machine (used by the entry points and child calls) --------------------------

struct Item {
    Primitive primitive;
    std::uint64_t group = 0;
};

struct RunContext {
    std::span<const std::uint8_t> program;
    std::uint32_t vertex_count = 0;
    const model_math::SineTable* sine = nullptr;
    Normals normals;
    Vec3 scene{};
    ModelView view;
    bool basis_defined = true;
    bool basis_copyable = true;
    bool copyable_for_children = true;
    bool direction_defined = true;
    bool is_child = false;
};

struct RunShared {
    std::optional<model_order::Order<Item>> order;  // none without a live vertex set
    std::vector<QueueEvent> events;
    std::vector<RenderChild> render_children;
    std::uint64_t group = 0;
    std::uint64_t remaining = 0;
    std::uint64_t budget = 0;
    const Scene* scene = nullptr;  // the child provider and shades, when there is one
    std::uint32_t depth = 0;
    std::uint32_t text_counter = 0;
    std::uint32_t arena_use = 0;
};

// Decodes the context's program and runs it from offset 0.
Result<Execution> run(RunContext& context, model_instance::Vertices* vertices, InstanceImage& image,
                      RunShared& shared);

// Runs an already decoded program.
Result<Execution> run_program(RunContext& context, const model_commands::Program& program,
                              model_instance::Vertices* vertices, InstanceImage& image, RunShared& shared);

}  // namespace orv_core::model_execute
