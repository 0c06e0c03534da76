/*
 * Builds live vertex sets and turns vertex bytes into object positions, view positions and packed
 * screen points. A byte with the high bit set goes to the cache's external lookup; other bytes
 * index the set's own entries. Resolving an own entry evaluates it, adds the origin, projects it
 * and stamps it with the generation. Later calls with that stamp ignore the origin, so a changed
 * origin needs a new generation.
 */
#include "orv_core/render/model_instance.hpp"

#include "orv_core/fixed/wrapping.hpp"

namespace orv_core::model_instance {

using namespace orv_core::fixed;
using model_math::Vec3;

namespace {

constexpr std::uint32_t kScreenLimit = 7936;
constexpr std::int32_t kShortDepth = 65536;

Vertex vertex_of(const model::Entry& e) { return {e.position, e.view, e.screen, e.stamp}; }

}  // namespace

Result<Vertices> Vertices::create(std::span<const std::uint8_t> records, std::uint32_t vertex_count) {
    ORV_TRY(model::ObjectCache cache, model::ObjectCache::create(records, vertex_count));
    Vertices set;
    set.cache = std::move(cache);
    return set;
}

Result<Vertices> Vertices::child(std::span<const std::uint8_t> records, std::uint32_t vertex_count,
                                 const ParentVertices& parent) {
    ORV_TRY(Vertices set, create(records, vertex_count));
    set.cache.parent = parent;
    return set;
}

Result<Vec3> Vertices::object(std::uint8_t byte, const model_image::InstanceImage& image) {
    model::ObjectCache copy = cache;
    Vec3 position;
    if (byte & 0x80) {
        ORV_TRY(const model::Entry slot, copy.external(byte));
        position = slot.position;
    } else {
        if (byte >= copy.vertex_count() || image.scale() > 31) return Error{"Invalid live vertex index or scale."};
        ORV_TRY(position, copy.vertex(byte, image, 0));
    }
    cache = std::move(copy);
    return position;
}

Result<Vertex> Vertices::resolve(std::uint8_t byte, const model_image::InstanceImage& image, const Vec3& origin,
                                 std::uint32_t generation, bool project_it) {
    // A vertex already stamped with this generation is returned without copying the cache.
    if (!(byte & 0x80) && generation != 0 && byte < cache.vertex_count() && image.scale() <= 31 &&
        cache.entries[byte].stamp == generation)
        return vertex_of(cache.entries[byte]);
    model::ObjectCache copy = cache;
    // The external entry is returned as looked up: origin and project_it are not applied to it
    // here.
    if (byte & 0x80) {
        if (generation == 0) return Error{"Invalid live vertex generation."};
        ORV_TRY(const model::Entry slot, copy.external(byte));
        cache = std::move(copy);
        return vertex_of(slot);
    }
    if (generation == 0 || byte >= copy.vertex_count() || image.scale() > 31)
        return Error{"Invalid live vertex index, generation or scale."};
    if (copy.entries[byte].stamp == generation) return vertex_of(copy.entries[byte]);
    ORV_TRY_VOID(copy.vertex(byte, image, 0));
    model::Entry& e = copy.entries[byte];
    if (e.screen_space) {
        e.stamp = generation;
    } else {
        e.view = {wrapping_add(e.position.x, origin.x), wrapping_add(e.position.y, origin.y),
                  wrapping_add(e.position.z, origin.z)};
        // Without projection the stamp stays old, so a later projecting call in this generation
        // still does the work; the screen word returned now may be stale.
        if (project_it) {
            // A vertex that is too near is stamped as well, with the marker word as its screen
            // point.
            e.screen = project(e.view).value_or(kNoProjection);
            e.stamp = generation;
        }
    }
    const Vertex out = vertex_of(e);
    cache = std::move(copy);
    return out;
}

std::optional<std::uint32_t> project(const Vec3& view) {
    if (view.z < kNearestDepth) return std::nullopt;
    std::int32_t X, Y;
    // Scales by 256 over depth: x = 1000 at z = 2000 gives 256000 / 2000 = 128, column 288.
    if (view.z <= kShortDepth) {
        X = div_trunc(shl32(view.x, 8), view.z);
        Y = div_trunc(shl32(view.y, 8), view.z);
    } else {
        // Dividing the depth by 256 instead spares x and y the left shift; z is above 65536 here,
        // so d is at least 256.
        const auto d = static_cast<std::int32_t>(static_cast<std::uint32_t>(view.z) >> 8);
        X = div_trunc(view.x, d);
        Y = div_trunc(view.y, d);
    }
    std::int32_t sx = wrapping_add(X, kCentreColumn);
    // Y is subtracted because rows count downward.
    std::int32_t sy = wrapping_sub(kCentreRow, Y);
    // Far-off points are halved, both words together, until they fit the 16-bit screen
    // words; the OR value is halved with them rather than measured again.
    std::uint32_t reach = unsigned_abs(sx) | unsigned_abs(sy);
    // With sx = 10000 and sy = 79, reach is 10079; one pass leaves 5000, 39 and 5039.
    while (reach > kScreenLimit) {
        sx = sar32(sx, 1);
        sy = sar32(sy, 1);
        reach >>= 1;
    }
    // The 16-bit casts keep a negative x from spreading its sign bits into the y half.
    return std::uint32_t{static_cast<std::uint16_t>(sx)} | std::uint32_t{static_cast<std::uint16_t>(sy)} << 16;
}

}  // namespace orv_core::model_instance
