/*
 * Loads two station models from the content cache and turns them into screen points and facing
 * flags for a lab picture. Each model is built in steps: create takes the vertex bytes,
 * with_commands and with_normals each return a new copy with one more table, so a refused step
 * never leaves a half-built model. ModelLab keeps both models beside one shared state of
 * selection, face, yaw, pitch, test input and view. turn, select, step_face and cycle_view change
 * that state, while points and normals only read it and compute their results afresh at each call.
 */
#include "orvane/model_lab/model_lab.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model.hpp"
#include "orv_core/render/model_normals.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane::model_lab {

using orv_core::Error;
using orv_core::Result;

namespace {

// The order is fixed: ModelLab::create loads these in turn, so selection 0 is model 74 and
// selection 1 is model 75.
constexpr std::uint32_t kStations[2] = {74, 75};
constexpr std::int32_t kTurnSteps = 72;  // 5 degrees a step
constexpr double kStep = 5 * std::numbers::pi / 180;
// The two ends of the 16-bit range; StationVertices::create measures the radius at both.
constexpr std::uint16_t kTestInputs[2] = {0, 0xFFFF};

// The vertex program's vertices with every local variable set to `value`.
Result<std::vector<orv_core::model_math::Vec3>> evaluate(const StationVertices& m, std::uint16_t value) {
    // A new image is built for each call, so no local from an earlier input carries over.
    orv_core::model_image::InstanceImage image = orv_core::model::neutral_image(m.scale);
    for (std::size_t k = 0; k < orv_core::model_image::InstanceImage::kLocals; ++k) image.set_local(k, value);
    return orv_core::model::evaluate(m.vertices, m.vertex_count, image);
}

// The components become doubles before they are squared, because the square of a large 32-bit
// coordinate would overflow an integer.
double distance(const orv_core::model_math::Vec3& v) {
    const double x = v.x, y = v.y, z = v.z;
    return std::sqrt(x * x + y * y + z * z);
}

Result<void> check_face_normals(const StationVertices& m) {
    // Passes while either table is absent. Both with_commands and with_normals call this, so
    // whichever comes second does the real check and the two may be applied in either order.
    if (!m.commands || !m.normals) return {};
    for (const auto& face : m.commands->faces)
        if (face.normal >= m.normals->count) return Error{"Face references an out-of-range normal."};
    return {};
}

// The remainder in C++ keeps the sign of its left side, so the turn is added once more: -1 gives
// -1, then 71, and 72 gives 0.
std::int32_t modulo_turn(std::int32_t v) { return ((v % kTurnSteps) + kTurnSteps) % kTurnSteps; }

// The number is padded to three digits: "model-vertices" and 74 give base:model-vertices/074.
std::string asset_id(std::string_view group, std::uint32_t model) {
    return orv_core::format("base:{}/{:03}", group, model);
}

// One station model from the cache.
Result<StationVertices> load(const orv_content::AssetLookup& cache, std::uint32_t format_version, std::uint32_t m) {
    const std::string vertex_id = asset_id("model-vertices", m);
    const orv_content::CacheFile* record = cache.record(vertex_id);
    if (record == nullptr) return Error{"Model lab requires cache v3 content (the model records from the game files)."};
    const auto* vertices = record->asset.get<orv_content::AssetKind::ModelVertices>();
    // The descriptor's own index must agree with the number in the id it was found under.
    if (vertices == nullptr || vertices->index != m) return Error{"Invalid model vertex descriptor."};
    const auto vertex_bytes = cache.payload(vertex_id);
    if (!vertex_bytes) return Error{"Missing model payload."};
    ORV_TRY(StationVertices out, StationVertices::create(m, vertices->vertex_count, vertices->scale, *vertex_bytes));

    // The two "rebuild the generated cache" errors keep their old words: the content cache
    // is made in memory at every start, and no kept cache is there to rebuild.
    if (format_version > 3) {
        const std::string id = asset_id("model-commands", m);
        const orv_content::CacheFile* r = cache.record(id);
        if (r == nullptr) return Error{"Cache v4 is missing station drawing commands; rebuild the generated cache."};
        const auto* k = r->asset.get<orv_content::AssetKind::ModelCommands>();
        // The commands must describe the same model as the vertex program, since decode below is
        // given the vertex count taken from the vertex descriptor.
        if (k == nullptr || k->index != vertices->index || k->vertex_count != vertices->vertex_count ||
            k->descriptor_offset != vertices->descriptor_offset)
            return Error{"Command/vertex descriptor mismatch."};
        const auto bytes = cache.payload(id);
        if (!bytes) return Error{"Missing command payload."};
        ORV_TRY(out, out.with_commands(*bytes));
    }
    // The versions build on each other: 3 loads vertices only, 4 adds the commands, 5 and later
    // add the normals as well.
    if (format_version > 4) {
        const std::string id = asset_id("model-normals", m);
        const orv_content::CacheFile* r = cache.record(id);
        if (r == nullptr) return Error{"Cache v5 is missing station normals; rebuild the generated cache."};
        const auto* k = r->asset.get<orv_content::AssetKind::ModelNormals>();
        if (k == nullptr || k->index != vertices->index || k->vertex_count != vertices->vertex_count ||
            k->descriptor_offset != vertices->descriptor_offset)
            return Error{"Normal/vertex descriptor mismatch."};
        const auto bytes = cache.payload(id);
        if (!bytes) return Error{"Missing normal payload."};
        ORV_TRY(out, out.with_normals(*bytes, k->normal_count));
    }
    return out;
}

}  // namespace

Result<StationVertices> StationVertices::create(std::uint32_t model, std::uint32_t vertex_count, std::uint32_t scale,
                                                std::span<const std::uint8_t> bytes) {
    if (model != kStations[0] && model != kStations[1])
        return Error{"Model lab supports only station vertex programs 74/75."};
    StationVertices out;
    out.vertices.assign(bytes.begin(), bytes.end());
    out.model = model;
    out.vertex_count = vertex_count;
    out.scale = scale;
    // The vertex bytes, count and scale must be set before this loop, because evaluate reads them
    // from out. The radius starts at 1, so a model with all its points at the origin still gives
    // points() a divisor above zero.
    for (const std::uint16_t input : kTestInputs) {
        ORV_TRY(const auto points, evaluate(out, input));
        for (const auto& p : points) out.radius = std::max(out.radius, distance(p));
    }
    return out;
}

Result<StationVertices> StationVertices::with_commands(std::span<const std::uint8_t> bytes) const {
    StationVertices out = *this;
    ORV_TRY(out.commands, orv_core::model_commands::decode(bytes, vertex_count));
    ORV_TRY_VOID(check_face_normals(out));
    return out;
}

Result<StationVertices> StationVertices::with_normals(std::span<const std::uint8_t> bytes, std::uint32_t count) const {
    // The table is checked against this model's vertex program before anything is copied.
    ORV_TRY_VOID(orv_core::model_normals::validate(bytes, count, vertices, vertex_count));
    StationVertices out = *this;
    out.normals = Normals{{bytes.begin(), bytes.end()}, count};
    ORV_TRY_VOID(check_face_normals(out));
    return out;
}

// The span looks into this object's own commands, so it must not outlive the object or a change of
// them.
std::span<const orv_core::model_commands::Face> StationVertices::faces() const {
    if (!commands) return {};
    return commands->faces;
}

Result<ModelLab> ModelLab::create(const orv_content::VerifiedCache& cache) {
    return create(orv_content::CacheLookup(cache), cache.manifest().format_version);
}

Result<ModelLab> ModelLab::create(const orv_content::AssetLookup& cache, std::uint32_t format_version) {
    // Each model goes straight from its result into the lab, not through a local of its own.
    auto first = load(cache, format_version, kStations[0]);
    if (!first) return std::move(first).error();
    auto second = load(cache, format_version, kStations[1]);
    if (!second) return std::move(second).error();
    return from_models(std::move(*first), std::move(*second));
}

ModelLab ModelLab::from_models(StationVertices first, StationVertices second) {
    ModelLab lab({std::move(first), std::move(second)});
    // Only the first model decides the opening view, because the selection starts at 0.
    lab.view = lab.models[0].faces().empty() ? kPoints : kFaces;
    return lab;
}

Result<void> ModelLab::turn(std::int32_t dx, std::int32_t dy) {
    // Both steps are checked before either angle changes, so a refused turn leaves the view as it
    // was.
    if (dx < -1 || dx > 1 || dy < -1 || dy > 1) return Error{"Model lab turn must be in -1..1."};
    yaw = modulo_turn(orv_core::fixed::wrapping_add(yaw, dx));
    // The starting pitch of -3 becomes 69 at the first turn, even one by 0, which is the same
    // angle.
    pitch = modulo_turn(orv_core::fixed::wrapping_add(pitch, dy));
    return {};
}

Result<void> ModelLab::select(std::int32_t index) {
    if (index != 0 && index != 1) return Error{"Invalid model lab selection."};
    selected = static_cast<std::size_t>(index);
    // The two models may have different face counts, so an old face number could lie past the new
    // list.
    face = 0;
    // The fallbacks run in this order: without normals the view drops to all faces, and without
    // faces it then drops to points.
    if (view == kNormalFaces && !shown().normals) view = kFaces;
    if (shown().faces().empty()) view = kPoints;
    return {};
}

Result<void> ModelLab::step_face(std::int32_t d) {
    if (d < -1 || d > 1) return Error{"Face step must be in -1..1."};
    const std::size_t n = shown().faces().size();
    // The count is added before 1 is taken away, since the numbers are unsigned: with 5 faces,
    // stepping back from 0 gives (0 + 5 - 1) % 5 = 4.
    if (n > 0) face = d < 0 ? (face % n + n - 1) % n : (face + static_cast<std::size_t>(d)) % n;
    return {};
}

void ModelLab::cycle_view() {
    if (shown().faces().empty()) return;
    switch (view) {
        // Without a normal table the normal view is passed over.
        case kPoints: view = shown().normals ? kNormalFaces : kFaces; break;
        case kNormalFaces: view = kFaces; break;
        case kFaces: view = kSingleFace; break;
        default: view = kPoints; break;
    }
}

Result<std::vector<LabPoint>> ModelLab::points() const {
    const StationVertices& m = shown();
    ORV_TRY(const auto vertices, evaluate(m, input));
    double s = m.radius;
    // An input between the two test values can push vertices beyond the stored radius, so the
    // current points count too and no scaled vertex lies further than 1 from the origin.
    for (const auto& v : vertices) s = std::max(s, distance(v));
    const double q = kStep * yaw, p = kStep * pitch;
    const double cq = std::cos(q), sq = std::sin(q), cp = std::cos(p), sp = std::sin(p);
    std::vector<LabPoint> out;
    out.reserve(vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const double nx = vertices[i].x / s, ny = vertices[i].y / s, nz = vertices[i].z / s;
        // Yaw turns x and z, then pitch turns the result with y. As scaled vertices stay within 1,
        // x lands within 52 of column 160 and y within 35 of row 74.
        const std::int32_t x = orv_core::decimal::to_i32_saturating(52 * (nx * cq - nz * sq));
        const std::int32_t y = orv_core::decimal::to_i32_saturating(35 * (ny * cp - (nz * cq + nx * sq) * sp));
        // The type byte of the vertex's pair of records.
        const std::size_t at = (i / 2) * orv_core::model::kRecordBytes;
        // Two vertices share one record, so vertices 6 and 7 both read record 3; a record past the
        // end of the program counts as type 0.
        const std::uint8_t type = at < m.vertices.size() ? m.vertices[at] : 0;
        // Screen rows grow downwards, so y is subtracted.
        out.push_back({orv_core::fixed::wrapping_add(160, x), orv_core::fixed::wrapping_sub(74, y),
                       type >= 3 && type != 9 && type != 10});
    }
    return out;
}

Result<std::optional<std::vector<bool>>> ModelLab::normals() const {
    const StationVertices& m = shown();
    // A missing table is an empty success, not an error.
    if (!m.normals) return std::optional<std::vector<bool>>{};
    const double q = kStep * yaw, p = kStep * pitch;
    orv_core::model_normals::NormalLight light;
    // This is the depth axis of the projection in points(), turned back into model space and made
    // 1024 long; at yaw 0 and pitch 0 it is {0, 0, -1024}. The signs here and there must change
    // together, or the flags would no longer fit the picture.
    light.eye = {orv_core::decimal::to_i32_saturating(-1024 * std::sin(q) * std::cos(p)),
                 orv_core::decimal::to_i32_saturating(-1024 * std::sin(p)),
                 orv_core::decimal::to_i32_saturating(-1024 * std::cos(q) * std::cos(p))};
    ORV_TRY(const auto lit, orv_core::model_normals::evaluate(m.normals->bytes, m.normals->count, m.vertices,
                                                               m.vertex_count, light));
    std::vector<bool> away;
    away.reserve(lit.size());
    // Only the lowest bit of facing is used; the flags keep the order of the normal table.
    for (const auto& n : lit) away.push_back((n.facing & 1) != 0);
    return std::optional<std::vector<bool>>{std::move(away)};
}

}  // namespace orvane::model_lab
