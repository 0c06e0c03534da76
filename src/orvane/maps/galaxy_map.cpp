/*
 * Draws the sector holding the cursor and its eight neighbours as models, and words the texts
 * about the selected star. Callers move the cursor, set the moved flag and call update_selection;
 * render and the text methods then read the selection without changing it. A render builds one
 * rotation, places each model with it and passes the run through Renderer to a ModelFront,
 * collecting the shapes in run order. ViewerFront answers those runs with the model viewer,
 * unpacking the byte blocks built here, so the packing and unpacking code must change together.
 */
#include "orvane/maps/galaxy_map.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/latin1.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/render/model_animation.hpp"
#include "orv_core/world/frames.hpp"
#include "orvane/maps/course.hpp"

#include <array>
#include <cmath>
#include <cstdlib>

namespace orvane::galaxy_map {

namespace sector = orv_core::sector;
namespace fx = orv_core::fixed;
namespace le = orv_core::le;
using orv_core::Error;
using orv_core::Result;
using orv_core::physics::Matrix;
using orv_core::physics::Triple32;

namespace {

constexpr std::uint32_t kBackground = 0xA6;
constexpr std::uint32_t kStarField = 0xAB;
constexpr std::uint32_t kHereMarker = 0xAA;
constexpr std::uint32_t kSelectionMarker = 0xA9;
// Written to every input block and set on every viewer instance, so no run inherits random state
// from an earlier one.
constexpr std::uint64_t kRandomState = 0x456789AB12345678;
constexpr std::size_t kParameterBytes = 128;
// An exclusive limit: a score of 31 can still select a star, 32 cannot.
constexpr std::int32_t kSelectScore = 32;
constexpr std::int32_t kSectorStep = 1 << 29;

// The feature model of a special sector, by its special index.
struct SpecialModel {
    std::uint32_t index;
    std::uint32_t model;
};
constexpr SpecialModel kSpecialModels[] = {
    {0, 0xA8},   {1, 0x155},  {5, 0x156},  {6, 0x157},  {7, 0xAD},  {16, 0x158}, {17, 0xAD},
    {24, 0x159}, {33, 0xAD},  {37, 0xAD},  {38, 0xAD},  {46, 0xAD}, {47, 0xAD},  {48, 0xAE},
};

// The sector's 16-bit place from a cursor coordinate, as the DOS map computes it.
std::int32_t sector_base(std::uint32_t c) {
    // Works out 0x8000 minus the low half, scaled by 1 << 14, with the coordinate's lowest bit
    // dropped. A low half of 0 gives 0x20000000, 0x8000 gives 0 and 0xC000 gives -0x10000000. The
    // place falls as the cursor rises, so sectors slide against the cursor's motion.
    const std::int32_t shifted = fx::sar32(fx::shl32(static_cast<std::int32_t>(c), 16), 2);
    return fx::wrapping_add(static_cast<std::int32_t>((static_cast<std::uint32_t>(shifted) & 0xFFFF8000u) ^ 0x1FFF8000u),
                            0x8000);
}

// Sector x fills bits 0 to 12 and y bits 13 to 25, with the bits above left 0. Sector 5912, 5412
// gives 0x2A49718.
std::uint32_t id_bits(std::uint32_t sx, std::uint32_t sy) { return ((sy & 0x1FFF) << 13) | (sx & 0x1FFF); }

Matrix as_matrix(const orv_core::model_math::Rows& r) {
    return {Triple32{r[0], r[1], r[2]}, Triple32{r[3], r[4], r[5]}, Triple32{r[6], r[7], r[8]}};
}

// The parameter words, the local block and the random state of a run.
std::vector<std::uint8_t> input_block(std::uint16_t flags, std::uint32_t id, std::uint16_t value,
                                      const orv_core::model_lighting::ShadeTable& shades) {
    // The parameters sit at fixed byte offsets in the first 128 bytes, and the rest is appended,
    // so the order of the calls is the layout. ViewerFront::draw reads only the parameter part and
    // sets up the locals and random state itself.
    std::vector<std::uint8_t> out(kParameterBytes, 0);
    le::set_u16(out, 2, flags);
    le::set_u32(out, 4, id);
    le::set_u16(out, 8, value);
    const auto locals = orv_core::model_animation::top_level_locals(shades);
    for (std::uint32_t slot : locals.slots) le::put_u32(out, slot);
    le::put_u64(out, kRandomState);
    le::put_u64(out, 0);
    out.push_back(0);
    return out;
}

// What the star-field model reads of a sector's stars.
std::vector<std::uint8_t> star_data(const std::vector<sector::Star>& stars, std::uint32_t id, std::uint16_t flags) {
    // Packs byte 6 of each star, the id, one byte holding bit 5 of the flags, then the first six
    // bytes of each star: 7n + 5 bytes in all. Two stars take 19 bytes, with the id at 2, the flag
    // at 6 and the records from 7. ViewerFront::draw recovers n from the length alone.
    std::vector<std::uint8_t> out;
    for (const sector::Star& s : stars) out.push_back(s.bytes()[6]);
    le::put_u32(out, id);
    out.push_back(static_cast<std::uint8_t>((flags >> 5) & 1));
    for (const sector::Star& s : stars) {
        const auto b = s.bytes();
        out.insert(out.end(), b.begin(), b.begin() + 6);
    }
    return out;
}

// Scales 0 to 3200 onto 16 bits, rounding down: 1600 gives 32767. The limits are tested first, so
// the quotient fits the word.
std::uint16_t range_marker(std::int32_t range) {
    if (range > 3199) return 0xFFFF;
    if (range <= 0) return 0;
    return static_cast<std::uint16_t>(static_cast<std::int64_t>(range) * 65535 / 3200);
}

// Holds the view shared by all runs of one frame and gathers their shapes in the order of the
// calls.
struct Renderer {
    ModelFront& front;
    orv_core::model_math::Rows rows;
    model_viewer::Mat3d rows_f;
    model_viewer::Vec3d light;
    std::vector<model_viewer::Shape> shapes;

    Result<void> run(std::uint32_t model, const orv_core::model_math::Vec3& place, std::vector<std::uint8_t> input,
                     std::vector<std::uint8_t> data) {
        // The radius is fetched before the visibility test, so a missing model is an error even
        // when it would be out of view.
        const auto radius = front.model_radius(model);
        if (!radius) return Error{orv_core::format("Model {:#x} is not in the cache.", model)};
        const std::int64_t r = *radius;
        const std::int64_t z = std::int64_t{place.z} + r;
        // Skips a bounding sphere that lies too near, behind or outside the view, and counts that
        // as success. With radius 100 and depth 300, z becomes 400, so an x of 500 is still drawn
        // and 501 is not. The sums are 64-bit so that extreme places cannot overflow.
        if (!(z > 63 && z >= std::llabs(place.x) - r && z >= std::llabs(place.y) - r)) return {};
        auto drawn = front.draw(ModelRun{model, rows, rows_f, light, place, std::move(input), std::move(data)});
        if (!drawn) return Error{drawn.error().text};
        shapes.insert(shapes.end(), drawn->begin(), drawn->end());
        return {};
    }
};

}  // namespace

// The cursor starts at the given position, held unsigned so that its high half serves directly as
// the sector number.
GalaxyMap::GalaxyMap(const sector::Position& position, std::int32_t reach)
    : cursor_x(static_cast<std::uint32_t>(position.x)),
      cursor_y(static_cast<std::uint32_t>(position.y)),
      here(position),
      range(reach) {}

void GalaxyMap::update_selection(const sector::Tables& stars) {
    // The search runs only after a move. The flag is cleared before the outcome is known, so
    // finding no star is not searched for again each frame; code that changes the cursor has to
    // set it.
    if (!moved) return;
    moved = false;
    const std::uint32_t sx = cursor_x >> 16;
    const std::uint32_t sy = cursor_y >> 16;
    const auto list = stars.stars(sx, sy);
    // The cursor in star-offset units -64..63: the inverse of the star position rule.
    const std::int32_t u = (static_cast<std::int16_t>(cursor_x & 0xFFFF) >> 9) ^ -64;
    const std::int32_t v = (static_cast<std::int16_t>(cursor_y & 0xFFFF) >> 9) ^ -64;
    std::optional<std::uint32_t> best;
    std::int32_t best_score = kSelectScore;
    for (std::uint32_t i = 0; i < list.size(); ++i) {
        const std::int32_t score = std::abs(list[i].x_offset - u) + std::abs(list[i].y_offset - v);
        // The comparison is strict, so of equally near stars the first in the list wins.
        if (score < best_score) {
            best = i;
            best_score = score;
        }
    }
    // With nothing near enough the old selection is dropped, so the marker and texts do not linger
    // on a star the cursor has left.
    if (!best) {
        selection.reset();
        return;
    }
    const course::Stop stop = course::stop_of(sx, sy, *best, list[*best]);
    selection = enhanced_map::Star{stop.position, stop.id, list[*best].type};
}

Result<std::vector<model_viewer::Shape>> GalaxyMap::render(ModelFront& front, const sector::Tables& stars) const {
    const auto rows = orv_core::model_animation::build_yzt(front.sine(), static_cast<std::uint32_t>(angle_a * 128),
                                                           static_cast<std::uint32_t>(angle_b * 128));
    model_viewer::Mat3d rows_f{};
    // The integer rows hold 1.0 as 2 to the 31st, so 0x40000000 becomes 0.5. Both forms describe
    // one rotation and travel together in each run.
    for (std::size_t i = 0; i < 3; ++i)
        for (std::size_t j = 0; j < 3; ++j) rows_f[i][j] = std::ldexp(static_cast<double>(rows[3 * i + j]), -31);
    Renderer renderer{front, rows, rows_f, front.light(), {}};
    const Matrix m = as_matrix(rows);
    const auto shades = front.shades();

    // Vectors are ordered height, y, x, as in the marker code below. Rotating the base and the two
    // sector steps once lets each neighbour's place be found by adding, without another matrix
    // product.
    const Triple32 base = orv_core::frames::vec_mat_mul({0, sector_base(cursor_y), sector_base(cursor_x)}, m);
    const Triple32 ax = orv_core::frames::vec_mat_mul({0, 0, kSectorStep}, m);
    const Triple32 ay = orv_core::frames::vec_mat_mul({0, kSectorStep, 0}, m);
    // The view distance is added after the rotation, so it moves things along the line of sight
    // whatever the angles.
    const auto depth = [&](std::int32_t z) { return fx::wrapping_add(z, view_distance); };

    if (flags & 1) {
        ORV_TRY_VOID(renderer.run(kBackground, {base[0] >> 14, base[1] >> 14, depth(base[2] >> 14)},
                                  input_block(flags, 0, 0, shades), {}));
    }

    // The cursor's own sector comes first and then the ring around it, which also fixes the order
    // of their shapes.
    constexpr std::array<std::array<std::int32_t, 2>, 9> kOffsets = {
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}}};
    for (const auto& offset : kOffsets) {
        const std::int32_t ox = offset[0];
        const std::int32_t oy = offset[1];
        const std::uint32_t sx = fx::wrapping_add(cursor_x >> 16, static_cast<std::uint32_t>(ox));
        const std::uint32_t sy = fx::wrapping_add(cursor_y >> 16, static_cast<std::uint32_t>(oy));
        const auto along = [&](std::size_t k) {
            // The step is half a sector in the base's scale, so it is shifted by one bit less: 1
            // << 29 shifted by 13 and 1 << 30 shifted by 14 are both 65536, the width of a sector.
            return fx::wrapping_add(fx::wrapping_add(base[k] >> 14, fx::wrapping_mul(ox, ax[k] >> 13)),
                                    fx::wrapping_mul(oy, ay[k] >> 13));
        };
        const orv_core::model_math::Vec3 place{along(0), along(1), depth(along(2))};
        const auto list = stars.stars(sx, sy);
        const std::uint32_t id = id_bits(sx, sy);
        const auto count = static_cast<std::uint16_t>(list.size());
        // An empty sector gets no star-field run, but it can still show a special model below.
        if (!list.empty())
            ORV_TRY_VOID(renderer.run(kStarField, place, input_block(flags, id, count, shades), star_data(list, id, flags)));
        if (const auto special = stars.special_index(sx, sy)) {
            for (const SpecialModel& row : kSpecialModels) {
                // An index without a row draws nothing, and several rows with one index would all
                // be drawn.
                if (row.index != *special) continue;
                ORV_TRY_VOID(renderer.run(row.model, place, input_block(flags, id, count, shades), {}));
            }
        }
    }

    // A marker at a star position near enough to the cursor.
    const auto marker = [&](const sector::Position& p, std::uint32_t model, std::uint16_t value) -> Result<void> {
        // Differences are taken in quarter units and wrap, so the limits below admit a marker up
        // to just under two sectors away on each axis. They also keep the left shift by 15 within
        // 32 bits, as 32767 becomes 0x3FFF8000.
        const std::int32_t dx = fx::sar32(fx::wrapping_sub(p.x, static_cast<std::int32_t>(cursor_x)), 2);
        const std::int32_t dy = fx::sar32(fx::wrapping_sub(p.y, static_cast<std::int32_t>(cursor_y)), 2);
        if (dx < -32767 || dx > 32767 || dy < -32767 || dy > 32767) return {};
        // Clearing the two low bits of z and shifting by 13 equals a quarter of z shifted by 15,
        // so height has the same scale as x and y.
        const Triple32 w =
            orv_core::frames::vec_mat_mul({fx::shl32(p.z & ~3, 13), fx::shl32(dy, 15), fx::shl32(dx, 15)}, m);
        return renderer.run(model, {w[0] >> 13, w[1] >> 13, depth(w[2] >> 13)}, input_block(flags, 0, value, shades), {});
    };
    // Markers run last, so their shapes follow those of the sectors.
    ORV_TRY_VOID(marker(here, kHereMarker, range_marker(range)));
    if (selection) ORV_TRY_VOID(marker(selection->position, kSelectionMarker, 0));
    return std::move(renderer.shapes);
}

std::string GalaxyMap::sector_text() const {
    const std::string coded = "Sector: \xFF\x30\x01,\xFF\x30\x02";
    // The signed high half less the offsets gives the shown numbers: a cursor x of 0x17188000
    // reads as 0 and 0x17198000 as 1.
    const orv_core::system_text::Words words = {(static_cast<std::int32_t>(cursor_x) >> 16) - 5912,
                                                (static_cast<std::int32_t>(cursor_y) >> 16) - 5412, 0, 0, 0};
    return orv_core::text::latin1_to_utf8(
        orv_core::system_text::expand(coded, words, [](std::uint16_t) { return std::optional<std::string>{}; }));
}

// Joins name, distance, an optional kind, the type and an optional description. A missing name or
// one of the required strings cancels the whole text, whereas a missing description is simply left
// out.
std::optional<std::string> GalaxyMap::describe(const ModelFront& front, const orv_core::galaxy::Tables* systems) const {
    if (!selection) return std::nullopt;
    const auto name = front.system_name(selection->id);
    if (!name) return std::nullopt;
    const orv_core::system_text::Lookup strings = [&front](std::uint16_t code) { return front.system_string(code); };
    const std::int32_t d = sector::distance(here, selection->position);
    const orv_core::system_text::Words with_distance = {d, 0, 0, 0, 0};
    const auto text_of = [&](std::uint32_t code, const orv_core::system_text::Words& words) -> std::optional<std::string> {
        const auto coded = front.system_string(code);
        if (!coded) return std::nullopt;
        return orv_core::system_text::expand(*coded, words, strings);
    };

    const auto distance = text_of(0x849E, with_distance);
    if (!distance) return std::nullopt;
    std::string out = *name + " " + *distance + "\r";
    const std::uint32_t attribute = selection->attribute;
    if (attribute & 0x700) {
        // The low three bits of 0x8498 are clear, so the or acts as an addition. An attribute of
        // 0x203 picks kind 0x849A and, below, type 0x848B.
        const auto kind = text_of(((attribute >> 8) & 7) | 0x8498, {});
        if (!kind) return std::nullopt;
        out += *kind;
    }
    const auto type = text_of((attribute & 0x1F) + 0x8488, {});
    if (!type) return std::nullopt;
    out += *type;
    if (systems != nullptr) {
        const auto tail = systems->details(selection->id).tail;
        if (const auto description = text_of(static_cast<std::uint32_t>(tail[0] | tail[1] << 8), with_distance))
            out += ": " + *description;
    }
    // The parts are joined in Latin-1 and converted once at the end; converting a part earlier
    // would encode its accented letters twice.
    return orv_core::text::latin1_to_utf8(out);
}

std::optional<std::string> GalaxyMap::fuel_text(const std::optional<orv_core::hyperspace::Plan>& report) const {
    // Uses the built-in wording, so this text needs no model front.
    return fuel_text_from(report, fuel_string());
}

std::optional<std::string> GalaxyMap::fuel_text_from(const std::optional<orv_core::hyperspace::Plan>& report,
                                                     const orv_core::system_text::Lookup& source) const {
    if (!selection || !report || sector::distance(here, selection->position) == 0) return std::nullopt;
    // The out-of-range code stands unless the report improves on it. A reached value of 0 or more
    // picks 0x84AF; reached -1 with a need of 7 picks 0x84B0 and prints the 7; two negative
    // figures leave 0x84B1.
    std::uint16_t code = 0x84B1;
    orv_core::system_text::Words words{};
    if (report->reached >= 0) {
        code = 0x84AF;
        words[0] = report->fuel_need;
    } else if (report->fuel_need >= 0) {
        code = 0x84B0;
        words[0] = report->fuel_need;
    }
    const auto coded = source(code);
    if (!coded) return std::nullopt;
    return orv_core::text::latin1_to_utf8(orv_core::system_text::expand(*coded, words, source));
}

// Answers just the three codes that fuel_text_from asks for. The marker bytes are filled in from
// the words during expansion, so the amount is not part of the strings.
orv_core::system_text::Lookup fuel_string() {
    return [](std::uint16_t code) -> std::optional<std::string> {
        const std::string fuel = "\xFF\x30\x1F";
        switch (code) {
            case 0x84AF: return "Fuel Required: " + fuel;
            case 0x84B0: return "Insufficient Fuel (" + fuel + " required)";
            case 0x84B1: return std::string("Out of Range");
            default: return std::nullopt;
        }
    };
}

std::string expand_text(std::string_view coded, const orv_core::system_text::Lookup& source) {
    return orv_core::text::latin1_to_utf8(orv_core::system_text::expand(coded, {0, 0, 0, 0, 0}, source));
}

// ---- the model viewer as the map's model front ----

std::optional<std::uint32_t> ViewerFront::model_radius(std::uint32_t model) const {
    // A model that is not found gives no radius, which Renderer::run turns into its error.
    if (viewer_->find(model) == nullptr) return std::nullopt;
    return viewer_->model_radius(model);
}

Result<std::vector<model_viewer::Shape>> ViewerFront::draw(const ModelRun& run) {
    const model_viewer::ViewerModel* model = viewer_->find(run.model);
    if (model == nullptr) return Error{orv_core::format("Model {:#x} is not in the cache.", run.model)};
    model_viewer::Instance instance;
    // Copies 16-bit words until the globals are full or the 128 parameter bytes run out, word 63
    // being the last. The input must hold that whole block, as input_block makes it.
    for (std::size_t k = 0; k < instance.globals.size() && 2 * k + 1 < kParameterBytes; ++k)
        instance.globals[k] = le::u16(run.input, 2 * k);
    instance.locals = orv_core::model_animation::top_level_locals(viewer_->lighting.shades);
    instance.random = kRandomState;

    std::optional<model_viewer::StarSet> stars;
    // Runs without star data pass an empty block and get no star set. For 19 bytes n is 2: types
    // at 0 and 1, the word at 2, records from 7; the flag byte at 6 is passed over.
    if (run.data.size() >= 5) {
        // n type bytes, the 4-byte id word, the flag byte, then n 6-byte records.
        const std::size_t n = (run.data.size() - 5) / 7;
        model_viewer::StarSet set;
        set.stars.assign(run.data.begin(), run.data.begin() + static_cast<std::ptrdiff_t>(n));
        set.word = le::u32(run.data, n);
        set.vertices.assign(run.data.begin() + static_cast<std::ptrdiff_t>(n + 5), run.data.end());
        stars = std::move(set);
    }
    // The star set is handed over by pointer and stays alive in this function until the call
    // returns.
    auto frame = viewer_->render_matrix(*model, run.rotation, run.rotation_f, run.place, run.light, instance, 0,
                                        stars ? &*stars : nullptr);
    if (!frame) return Error{frame.error().text};
    return std::move(frame->shapes);
}

}  // namespace orvane::galaxy_map
