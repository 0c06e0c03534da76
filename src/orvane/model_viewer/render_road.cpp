// The render road: one model from floats in camera space to a frame of depth-keyed shapes.
// The position and rotation become the DOS engine's 32-bit fixed point, the normals are
// lit, the program runs in the interpreter with this front as the provider of child
// models, the frame's colours are registered in the runtime palette, the model's texts
// become glyph runs and its planet surfaces terrain batches, and everything is turned into
// shapes. Nothing of a run is kept between frames.
#include "orvane/model_viewer/model_viewer.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/render/model_normals.hpp"

#include <algorithm>
#include <cmath>

namespace orvane::model_viewer {

namespace {

using orv_core::Error;
using orv_core::Result;
namespace ex = orv_core::model_execute;
using orv_core::model_math::Rows;
using orv_core::model_math::Vec3;

// Kept below the signed 32-bit limit of about 2.147e9, so a distant position is refused with an
// error before truncation could clamp it.
constexpr double kMaxViewComponent = 1.5e9;
constexpr std::int32_t kGeneration = 2;  // the vertex cache's generation of a run
constexpr std::int32_t kViewFlag = 1;    // textured faces allowed
// Length of a unit vector in the engine's fixed point: 1.0 becomes 32768.
constexpr double kUnitLight = 32768.0;
// Lower bound of the light's length for planet surfaces, so that a zero light is divided by 1e-9
// and gives 0 instead of NaN.
constexpr double kSurfaceLightFloor = 1e-9;
// Bytes per vertex record, used to check that a star set has a record for each of its stars.
constexpr std::size_t kVertexRecordBytes = 6;

double dot(const Vec3d& a, const Vec3d& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Clamp-truncate: to the signed 32-bit range, toward zero, NaN giving 0.
std::int32_t clamp_truncate(double v) { return orv_core::decimal::to_i32_saturating(v); }

// Stored row by row, so m[1][2] lands at index 5. The factor is 2^31 - 1, which makes 1.0 exactly
// 2147483647, the largest value that fits.
Rows fixed_rows(const Mat3d& m) {
    Rows out{};
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j)
            out[3 * i + j] = orv_core::decimal::round_saturating<std::int32_t>(m[i][j] * 2147483647.0);
    return out;
}

// Each row of the rotation dotted with the vector, scaled to unit length 32,768 by
// `length` (a zero length gives NaN, which truncates to 0).
Vec3 unit_vector(const Mat3d& rows, const Vec3d& v, double length) {
    // With identity rows, the vector (0, 0, 2) and length 2, the result is (0, 0, 32768).
    return {clamp_truncate(dot(rows[0], v) / length * kUnitLight), clamp_truncate(dot(rows[1], v) / length * kUnitLight),
            clamp_truncate(dot(rows[2], v) / length * kUnitLight)};
}

Result<Frame> not_in_cache(std::uint32_t index) { return Error{orv_core::format("Model {} is not in the cache.", index)}; }

// The limit applies to each component by itself, not to the distance. A NaN passes the comparison
// and is truncated to 0.
Result<Vec3> view_position(const Vec3d& position) {
    for (double p : position) {
        if (std::abs(p) > kMaxViewComponent) return Error{"Model too far for the 32-bit view space."};
    }
    return Vec3{clamp_truncate(position[0]), clamp_truncate(position[1]), clamp_truncate(position[2])};
}

}  // namespace

// ---- child models ---------------------------------------------------------------------

Result<ex::ChildModel> ChildTable::model(std::uint16_t number) const {
    // The lookup result is tested only after the descriptor range, so a number without a
    // descriptor is reported as such even if the model is also absent. The descriptor supplies the
    // distance base and radius, the cached model the rest.
    const ViewerModel* m = viewer_->find(number);
    if (number >= viewer_->descriptors.size())
        return Error{orv_core::format("Child model {} has no descriptor.", number)};
    if (m == nullptr) return Error{orv_core::format("Child model {} is not in the cache.", number)};
    const Descriptor& d = viewer_->descriptors[number];
    return ex::ChildModel{m->commands,
                          m->vertices,
                          m->normals,
                          m->vertex_count,
                          m->normal_count,
                          static_cast<std::int32_t>(m->scale),
                          d.distance_base,
                          d.radius};
}

// Searches depth first and returns the first failure in run order, or nothing if no child failed.
// A failure at the top level is returned as its bare text; each level above a nested one puts its
// model number and offset in front, so the message reads from the outer call inward.
std::optional<std::string> child_error(std::span<const ex::ChildRun> runs) {
    for (const ex::ChildRun& run : runs) {
        if (const auto* failed = std::get_if<ex::ChildOutcome::Failed>(&run.outcome.value)) return failed->text;
        if (const auto* ran = std::get_if<ex::ChildOutcome::Ran>(&run.outcome.value); ran && ran->execution) {
            if (auto inner = child_error(ran->execution->child_runs))
                return orv_core::format("Child model {} at {:#x}: {}", run.model, run.offset, *inner);
        }
    }
    return std::nullopt;
}

// ---- the scene entries ------------------------------------------------------------------

Result<Frame> ModelViewer::render_scene_with_scale_key(std::uint32_t index, std::optional<std::uint32_t> scale_key,
                                                       std::int32_t value, const Mat3d& rotation,
                                                       const Vec3d& position, const Vec3d& light,
                                                       const Instance& instance) {
    // The common way in for the scene calls: finds the model, checks the position and hands over
    // the rotation twice, in fixed point for the interpreter and in floats for the eye and light.
    // No star set is passed on this road.
    const ViewerModel* model = find(index);
    if (model == nullptr) {
        // Absent models are counted per index, apart from the error that is returned.
        ++missing_renders[index];
        return not_in_cache(index);
    }
    ORV_TRY(const Vec3 at, view_position(position));
    // The replaced scale applies to this render only; the cached model keeps its own.
    if (scale_key) return render_matrix(model->with_scale(*scale_key), fixed_rows(rotation), rotation, at, light,
                                        instance, value, nullptr);
    return render_matrix(*model, fixed_rows(rotation), rotation, at, light, instance, value, nullptr);
}

Result<Frame> ModelViewer::render_scene_with_instance(std::uint32_t index, const Mat3d& rotation,
                                                      const Vec3d& position, const Vec3d& light,
                                                      const Instance& instance, std::int32_t value) {
    return render_scene_with_scale_key(index, std::nullopt, value, rotation, position, light, instance);
}

Result<Frame> ModelViewer::render_scene_with_instance_scale(std::uint32_t index, std::uint32_t scale,
                                                            std::int32_t value, const Mat3d& rotation,
                                                            const Vec3d& position, const Vec3d& light,
                                                            const Instance& instance) {
    // The model is looked up here because its scale is needed for the comparison. Returning at
    // once when it is absent also keeps the miss from being counted twice.
    const ViewerModel* model = find(index);
    if (model == nullptr) {
        ++missing_renders[index];
        return not_in_cache(index);
    }
    // The model's own scale needs no override, so this case takes the same way as a render without
    // a scale key.
    if (model->scale == scale) return render_scene_with_scale_key(index, std::nullopt, value, rotation, position, light,
                                                                  instance);
    return render_scene_with_scale_key(index, scale, value, rotation, position, light, instance);
}

// ---- the common worker ------------------------------------------------------------------

Result<Frame> ModelViewer::render_matrix(const ViewerModel& model, const Rows& rotation, const Mat3d& rotation_f,
                                         const Vec3& position, const Vec3d& light, const Instance& instance,
                                         std::int32_t value, const StarSet* stars) {
    // The scale is a power of two: 3 means 8 view units to one model unit. The cap keeps the cast
    // to int in range; at 1024 the result is infinity and the eye below becomes 0.
    const double s = std::ldexp(1.0, static_cast<int>(std::min<std::uint32_t>(model.scale, 1024)));
    const double light_length = std::sqrt(dot(light, light));
    // The eye is derived from the truncated position, the same one the interpreter gets. With
    // identity rotation, position (0, 0, 800) and scale 3, its last component is -800 / 8 = -100.
    const Vec3d at{static_cast<double>(position.x), static_cast<double>(position.y), static_cast<double>(position.z)};

    // The eye in model units and the light in model space.
    const Vec3 eye{clamp_truncate(-dot(rotation_f[0], at) / s), clamp_truncate(-dot(rotation_f[1], at) / s),
                   clamp_truncate(-dot(rotation_f[2], at) / s)};
    const Vec3 model_light = unit_vector(rotation_f, light, light_length);
    const orv_core::model_normals::NormalLight normal_light{lighting.shades, model.scale, model.scale, eye, model_light};
    ORV_TRY(const auto normals, orv_core::model_normals::evaluate(model.normals, model.normal_count, model.vertices,
                                                                  model.vertex_count, normal_light));

    std::optional<orv_core::model_instance::Vertices> made;
    if (stars == nullptr) {
        ORV_TRY(made, orv_core::model_instance::Vertices::create(model.vertices, model.vertex_count));
    } else {
        if (!star_tables) return Error{"The star tables need cache v23."};
        // Two conditions: a vertex record per star, so 60 bytes allow at most 10 stars, and no
        // more record bytes than the model has. The second makes the resize below only ever
        // lengthen the copy.
        if (stars->stars.size() > stars->vertices.size() / kVertexRecordBytes ||
            stars->vertices.size() > model.vertices.size())
            return Error{"The star records do not match the model."};
        std::vector<std::uint8_t> records = stars->vertices;
        // Padding with zeros to the model's own size lets the model's vertex count hold for the
        // star records too.
        records.resize(model.vertices.size(), 0);
        ORV_TRY(made, orv_core::model_instance::Vertices::create(records, model.vertex_count));
        made->star_tables = *star_tables;
        made->star_types = stars->stars;
        made->star_word = stars->word;
    }
    orv_core::model_instance::Vertices& vertices = *made;
    // The 64-bit random state goes in as two halves and is put together again after the run for
    // frame.random.
    vertices.cache.lo = static_cast<std::uint32_t>(instance.random);
    vertices.cache.hi = static_cast<std::uint32_t>(instance.random >> 32);

    orv_core::model_image::InstanceImage image;
    for (std::size_t k = 0; k < orv_core::model_image::InstanceImage::kLocals; ++k)
        image.set_local(k, instance.locals.slots[k]);
    image.set_mask(instance.locals.mask);
    for (std::size_t k = 0; k < instance.globals.size(); ++k) image.set_global(k, instance.globals[k]);
    // Has to follow the loop over the globals, which would otherwise overwrite the thrust in slot
    // 15.
    if (thrust) image.set_global(15, *thrust);
    // Frame and basis both start as the model's rotation.
    image.set_frame(rotation);
    image.set_basis(rotation);
    image.set_scale(model.scale);
    image.set_direction(model_light);

    const orv_core::model_image::ModelView view{position, kGeneration, value, static_cast<std::int32_t>(model.scale),
                                                kViewFlag};
    orv_core::model_commands::Visibility visibility{normals, 0, 0, 1, 0};
    // Without a surface value the words keep the defaults given above; with one, the last two come
    // from the view depth and the scale.
    if (instance.surface_value) {
        visibility.w0 = static_cast<std::int32_t>((*instance.surface_value)[0]);
        visibility.w1 = static_cast<std::int32_t>((*instance.surface_value)[1]);
        visibility.w2 = position.z;
        visibility.w3 = static_cast<std::int32_t>(model.scale);
    }
    const ex::Normals normals_block{visibility, model.normals};

    // The scene run with child models when there are descriptors; a failed scene run is
    // kept as the frame's error and the model is drawn by a live run instead.
    std::optional<std::string> scene_error;
    std::optional<ex::Execution> run;
    if (!descriptors.empty()) {
        // The scene holds a pointer to this table, so the table has to live until the scene run
        // has returned.
        const ChildTable table(*this);
        // The light is only scaled here, not rotated: the identity rows leave it in camera space,
        // while the image above got it in model space.
        const ex::Scene scene{&table, lighting.shades, unit_vector({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, light, light_length),
                              0};
        auto scene_run =
            ex::execute_scene(model.commands, &vertices, image, normals_block, &sine, view, ex::kMaxBudget, &scene);
        if (scene_run) {
            run = std::move(*scene_run);
        } else {
            scene_error = std::move(scene_run).error().text;
        }
    }
    // Reached without descriptors or after a failed scene run. There is no further fallback: if
    // this run fails too, the render returns its error.
    if (!run) {
        ORV_TRY(run, ex::execute_live(model.commands, &vertices, image, normals_block, &sine, view, ex::kMaxBudget));
    }
    const ex::Execution& execution = *run;

    // Mode 0 starts a fresh registration and draws, mode 1 adds to the existing one and returns
    // without shapes, mode 3 registers nothing and returns without shapes, and other values draw
    // with the palette as it stands.
    if (registration == 0 || registration == 1) {
        if (registration == 0) clear_registration();
        register_primitive_colours(execution);
    }

    Frame frame;
    // A failed scene run takes precedence; only when it succeeded or was not tried are the child
    // runs searched for a failure.
    frame.error = scene_error ? scene_error : child_error(execution.child_runs);
    std::vector<TextRecord> records;
    records.reserve(execution.texts.size());
    for (const ex::TextEmission& t : execution.texts) records.push_back(text_record(t));
    frame.texts = static_cast<std::uint64_t>(
        std::count_if(records.begin(), records.end(), [](const TextRecord& r) { return !r.skip; }));
    // Taken after the model's run and before its texts are collected.
    frame.random = std::uint64_t{vertices.cache.hi} << 32 | vertices.cache.lo;

    std::vector<ExtraExecution> extra;
    ORV_TRY_VOID(collect_texts(records, vertices, view, light, frame, extra));
    ORV_TRY_VOID(collect_child_texts(execution.child_runs, light, view, frame, extra));

    // Surfaces get the light in camera space, with the floored length so that a zero light stays
    // defined.
    const Surfaces surfaces =
        collect_surfaces(execution, unit_vector({{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}, light,
                                                std::max(light_length, kSurfaceLightFloor)),
                         model.index);
    frame.missing += surfaces.not_drawn;
    if (registration == 0 || registration == 1) register_surface_colours(surfaces.batches);

    // By now the frame has its error, text count, random state and missing count, but no shapes.
    if (registration == 1 || registration == 3) return frame;
    // Belongs between the last registration above and the first colour lookup below.
    if (registration == 0) prepare_palette();
    // With the flag at 0 the member is left alone, so an earlier background colour stays in force.
    if (surfaces.background_flag != 0) background = textures.rgb(surfaces.background);

    // The lists hold pointers into `extra`, which must not grow from here until the drawing is
    // done.
    SlotRuns slots;
    std::vector<const ex::Execution*> top_level;
    for (const ExtraExecution& e : extra) {
        if (!e.slot) {
            top_level.push_back(&e.execution);
            continue;
        }
        // Slots can arrive in any order, so the list grows on demand: slot 4 in a list of 2 makes
        // it 5 long, and the gaps stay empty and draw nothing.
        if (slots.size() <= *e.slot) slots.resize(*e.slot + 1);
        slots[*e.slot].push_back(&e.execution);
    }
    // The model goes first and draws the slotted runs where its child calls stand. Runs without a
    // slot follow with their own keys, and the surface shapes are merged last, when the other
    // shapes are in the frame.
    ORV_TRY_VOID(draw_primitives(execution, frame, slots));
    for (const ex::Execution* e : top_level) ORV_TRY_VOID(draw_primitives(*e, frame, {}));

    merge_surface_shapes(frame, surface_shapes(surfaces.batches));
    return frame;
}

}  // namespace orvane::model_viewer
