// Model texts: a station's name on its hull, the game-over tombstone, the commander's name
// and date of death. The interpreter records each text command of a run; here each becomes
// glyph runs, one small model program of the 3D font per character, run at a pen that
// moves from character to character. The glyph runs are extra executions that the render
// road draws with the depth key of the text's primitive.
#include "orvane/model_viewer/model_viewer.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/little_endian.hpp"
#include "orv_core/render/model_normals.hpp"
#include "orvane/journal_page/journal_page.hpp"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace orvane::model_viewer {

namespace {

using orv_core::Error;
using orv_core::Result;
namespace ex = orv_core::model_execute;
using orv_core::model_math::Vec3;

constexpr std::uint8_t kCarriageReturn = 13;
// Bytes below this are line breaks in collect_texts, and glyph numbers count from it.
constexpr std::uint8_t kFirstGlyph = 32;
constexpr std::size_t kGlyphNormals = 256;  // the glyph normal table is padded to this many entries
constexpr std::int32_t kFreeTextWidth = 35;
// Keeps the division by the light's length defined when the light is the zero vector.
constexpr double kLightFloor = 1e-9;
constexpr double kUnitLight = 32768.0;

constexpr std::uint16_t kGameOver = 0x9C00;
constexpr std::uint16_t kTombstone = 0x9C01;
constexpr std::uint16_t kCommanderLine = 0x9C02;
constexpr std::uint16_t kDateLine = 0x9C03;
constexpr std::uint16_t kFreeText = 0x3016;
constexpr std::uint16_t kWrappedFreeText = 0x3022;
// Codes from here to kLastModelString pick an entry of the viewer's model names.
constexpr std::uint16_t kFirstModelString = 0x4000;
constexpr std::uint16_t kLastModelString = 0x7FFF;

// Byte by byte: a range insert of a short literal makes the release build's optimiser
// warn of an overflow that cannot happen.
void append(std::vector<std::uint8_t>& out, std::string_view s) {
    for (const char c : s) out.push_back(static_cast<std::uint8_t>(c));
}
void append(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& s) { out.insert(out.end(), s.begin(), s.end()); }
void returns(std::vector<std::uint8_t>& out, std::size_t n) { out.insert(out.end(), n, kCarriageReturn); }

// The text of a text code, or none when the code is unsupported or what it needs is
// missing (an empty game-over text counts as missing).
std::optional<std::vector<std::uint8_t>> text_of(const ModelViewer& viewer, std::uint16_t code) {
    const auto& commander = viewer.game_over_commander;
    const auto& date = viewer.game_over_date;
    std::vector<std::uint8_t> out;
    switch (code) {
        case kGameOver:
            returns(out, 1);
            append(out, "GAME");
            returns(out, 1);
            append(out, "OVER");
            return out;
        case kTombstone:
            // The tombstone needs both texts, while the two single lines below need only their
            // own.
            if (commander.empty() || date.empty()) return std::nullopt;
            returns(out, 7);
            append(out, "  COMMANDER");
            returns(out, 1);
            append(out, "   ");
            append(out, commander);
            returns(out, 1);
            append(out, "     DIED");
            returns(out, 1);
            append(out, "  ");
            append(out, date);
            return out;
        case kCommanderLine:
            if (commander.empty()) return std::nullopt;
            returns(out, 1);
            append(out, "_");
            append(out, commander);
            return out;
        case kDateLine:
            if (date.empty()) return std::nullopt;
            returns(out, 4);
            append(out, "____");
            append(out, date);
            return out;
        case kFreeText:
            // An empty free text is still a text: it yields no glyphs and is not counted as
            // missing.
            return viewer.free_text;
        case kWrappedFreeText:
            if (!viewer.char_widths) return std::nullopt;
            // The wrapping works on a copy, so the viewer's text keeps its own line breaks.
            out = viewer.free_text;
            journal_page::wrap(out, kFreeTextWidth, *viewer.char_widths);
            return out;
        default:
            break;
    }
    if (code < kFirstModelString || code > kLastModelString) return std::nullopt;
    // The low 14 bits are the name's number: 0x4005 gives name 5.
    const std::size_t n = code & 0x3FFFu;
    if (n >= viewer.model_names.size()) return std::nullopt;
    return viewer.model_names[n];
}

std::int32_t clamp_truncate(double v) { return orv_core::decimal::to_i32_saturating(v); }

// The end of the glyph program that starts at `start`: the next larger start, or the end
// of the programs.
std::size_t program_end(const GlyphSet& set, std::uint32_t start) {
    // The starts need not be sorted, so all of them are looked at. With starts 0, 24, 10 and 10,
    // the program at 10 ends at 24 for both entries that share it. A start past the last byte gets
    // an end before itself, which collect_texts refuses.
    std::size_t end = set.programs.size();
    for (std::uint32_t s : set.starts)
        if (s > start) end = std::min<std::size_t>(end, s);
    return end;
}

}  // namespace

// Flattens a text command into a record that collect_texts can use without the execution it came
// from. An emission that was not drawn keeps the default slot and is marked to be skipped.
TextRecord text_record(const ex::TextEmission& emission) {
    TextRecord r;
    const auto& c = emission.record;
    r.skip = !emission.drawn;
    if (emission.drawn) r.slot = emission.number;
    r.offset = c.offset;
    r.code = c.param;
    r.scale = c.low;
    r.glyph_set = c.high;
    // The 32-bit value holds two words: 0x12345678 gives frame word 0x5678 here and colour word
    // 0x1234 below.
    r.frame_word = static_cast<std::uint16_t>(c.value & 0xFFFF);
    r.anchor = c.vertex;
    r.colour_word = static_cast<std::uint16_t>(c.value >> 16);
    // Must come before the tint, frame and basis, which are read from the record's image; without
    // an image of its own, the emission leaves the default one in place.
    if (emission.image) r.image = *emission.image;
    r.tint = r.image.tint();
    r.base = ex::colour_word(emission.lit);
    r.frame = {r.image.frame(), r.image.frame_handedness()};
    r.basis = {r.image.basis(), r.image.basis_handedness()};
    return r;
}

// Turns each drawn record into one execution per character and appends these to extra. Something
// absent, such as a glyph set, a text or a glyph, adds 1 to frame.missing and the work goes on
// with the next record. A failed evaluation ends the whole call with an error, and the runs
// appended before it stay in extra.
Result<void> ModelViewer::collect_texts(std::span<const TextRecord> records,
                                        orv_core::model_instance::Vertices& vertices,
                                        const orv_core::model_image::ModelView& view, const Vec3d& light,
                                        Frame& frame, std::vector<ExtraExecution>& extra) const {
    const double light_length = std::max(std::sqrt(light[0] * light[0] + light[1] * light[1] + light[2] * light[2]),
                                         kLightFloor);
    for (const TextRecord& record : records) {
        if (record.skip) continue;
        // The number is checked against the table first, and a set within the table may still be
        // empty.
        const GlyphSet* set = record.glyph_set < glyph_sets.size() && glyph_sets[record.glyph_set]
                                  ? &*glyph_sets[record.glyph_set]
                                  : nullptr;
        const ViewerModel* glyph_model = find(record.glyph_set);
        // Glyph programs name vertices by number, so the set must fit the model of the same number
        // in vertex count and scale.
        if (set == nullptr || glyph_model == nullptr || set->vertex_count != glyph_model->vertex_count ||
            set->scale != glyph_model->scale) {
            ++frame.missing;
            continue;
        }
        const auto text = text_of(*this, record.code);
        if (!text) {
            ++frame.missing;
            continue;
        }

        // The anchor is a vertex of the model that issued the text, so it is resolved with that
        // model's vertices and the image recorded with the command.
        ORV_TRY(const auto anchor,
                vertices.resolve(record.anchor, record.image, view.origin,
                                 static_cast<std::uint32_t>(view.vertex_scale_shift), true));
        auto rows = orv_core::model_math::text_frame(record.frame, record.basis, record.frame_word);
        if (!rows) return Error{orv_core::format("{} (text at {:#x})", rows.error().text, record.offset)};
        // Each text gets its own glyph vertices, and the generation count below starts again with
        // them.
        ORV_TRY(auto glyph_vertices,
                orv_core::model_instance::Vertices::create(glyph_model->vertices, glyph_model->vertex_count));

        // The base image for all glyphs of this text: the recorded locals and globals, with the
        // text's own frame, scale and tint.
        orv_core::model_image::InstanceImage state;
        for (std::size_t k = 0; k < orv_core::model_image::InstanceImage::kLocals; ++k)
            state.set_local(k, record.image.local(k));
        for (std::size_t k = 0; k < orv_core::model_image::InstanceImage::kGlobals; ++k)
            state.set_global(k, record.image.global(k));
        state.set_frame(rows->rows);
        state.set_basis(rows->rows);
        state.set_scale(record.scale);
        state.set_tint(ex::resolve_colour(record.colour_word, record.tint, record.base));

        // The glyph model's normals, lit in the text's own frame.
        const double t = std::ldexp(1.0, record.scale);
        const Vec3d at{static_cast<double>(anchor.view.x), static_cast<double>(anchor.view.y),
                       static_cast<double>(anchor.view.z)};
        Vec3 eye, text_light;
        std::int32_t* eye_k[3] = {&eye.x, &eye.y, &eye.z};
        std::int32_t* light_k[3] = {&text_light.x, &text_light.y, &text_light.z};
        // Each row's dot product brings a vector into the text's frame. The eye is the negated
        // anchor divided by 2 to the power of the scale: at scale 3, an anchor 800 units along a
        // row gives about -100. The light is brought to length 32768 whatever its own length, and
        // a zero light stays zero.
        for (std::size_t k = 0; k < 3; ++k) {
            // Frame entries are fractions of 2 to the power 31, so 0x40000000 becomes 0.5.
            const Vec3d row{std::ldexp(static_cast<double>(rows->rows[3 * k]), -31),
                            std::ldexp(static_cast<double>(rows->rows[3 * k + 1]), -31),
                            std::ldexp(static_cast<double>(rows->rows[3 * k + 2]), -31)};
            *eye_k[k] = clamp_truncate(-(row[0] * at[0] + row[1] * at[1] + row[2] * at[2]) / t);
            *light_k[k] =
                clamp_truncate((row[0] * light[0] + row[1] * light[1] + row[2] * light[2]) / light_length * kUnitLight);
        }
        const orv_core::model_normals::NormalLight normal_light{lighting.shades, record.scale, record.scale, eye,
                                                                text_light};
        ORV_TRY(auto normals, orv_core::model_normals::evaluate(glyph_model->normals, glyph_model->normal_count,
                                                                glyph_model->vertices, glyph_model->vertex_count,
                                                                normal_light));
        // Only ever lengthens the table; the added entries are default ones, so normal numbers up
        // to 255 can be looked up.
        if (normals.size() < kGlyphNormals) normals.resize(kGlyphNormals);
        const ex::Normals glyph_normals{{normals, 0, 0, 1, 0}, glyph_model->normals};

        // The pen moves with each character, while line keeps the start of the current row for the
        // next line break.
        Vec3 pen = anchor.view, line = anchor.view;
        // A glyph raises this by 1 and a line break by 2. For A, return, B: A runs at 2 and leaves
        // 3, the break resolves its vertex at 4 and leaves 5, and B runs at 5.
        std::uint32_t generation = 2;
        for (std::uint8_t c : *text) {
            // Any byte below 32 breaks the line, not just the carriage return.
            if (c < kFirstGlyph) {
                if (!set->newline_vertex) {
                    ++frame.missing;
                    // Leaves this text only; the glyphs already appended are kept.
                    break;
                }
                // Resolved from the row's start and not from the pen, so the new row begins below
                // the first character however long the old one was.
                ORV_TRY(const auto next, glyph_vertices.resolve(static_cast<std::uint8_t>(*set->newline_vertex), state,
                                                                line, generation + 1, false));
                line = pen = next.view;
                generation += 2;
                continue;
            }
            // The letter A, byte 65, is glyph 33.
            const std::size_t glyph = c - kFirstGlyph;
            if (glyph >= set->starts.size()) {
                ++frame.missing;
                break;
            }
            const std::uint32_t start = set->starts[glyph];
            const std::size_t end = program_end(*set, start);
            // The order of the tests matters: end must not be below start before the two are
            // subtracted, as they are unsigned. Two bytes are the least that can hold the last
            // word read below.
            if (end > set->programs.size() || end < start || end - start < 2) {
                ++frame.missing;
                break;
            }
            const std::span<const std::uint8_t> program(set->programs.data() + start, end - start);
            // Each glyph runs on its own copy, so the next glyph and the pen's steps start from
            // the unchanged base image.
            auto image = state;
            const orv_core::model_image::ModelView glyph_view{pen, static_cast<std::int32_t>(generation), 0,
                                                              static_cast<std::int32_t>(record.scale), 1};
            auto run = ex::execute_live(program, &glyph_vertices, image, glyph_normals, &sine, glyph_view,
                                        ex::kMaxBudget);
            if (!run)
                return Error{orv_core::format("{} (glyph {} of text at {:#x})", run.error().text, c, record.offset)};
            // All glyphs of a text carry the slot of its record.
            extra.push_back({record.slot, std::move(*run)});
            // The advance vertex sits in bits 6 to 13 of the program's last word.
            const auto advance =
                static_cast<std::uint8_t>((orv_core::le::u16(program, program.size() - 2) >> 6) & 0xFF);
            // The advance vertex is placed relative to the current pen, and its position becomes
            // the pen for the next character. A last word of 0x0940 shifted right by 6 names
            // vertex 37.
            ORV_TRY(const auto next, glyph_vertices.resolve(advance, state, pen, generation, false));
            pen = next.view;
            generation += 1;
        }
    }
    return {};
}

// Walks the tree of child runs depth first: a child's own texts are collected before those of its
// children, and all go into the same frame and extra list.
Result<void> ModelViewer::collect_child_texts(std::span<const ex::ChildRun> runs, const Vec3d& light,
                                              const orv_core::model_image::ModelView& view, Frame& frame,
                                              std::vector<ExtraExecution>& extra) const {
    for (const ex::ChildRun& run : runs) {
        const auto* ran = std::get_if<ex::ChildOutcome::Ran>(&run.outcome.value);
        // A child that has no execution is passed over together with everything below it.
        if (ran == nullptr || !ran->execution) continue;
        ORV_TRY(const auto child, ChildTable(*this).model(run.model));
        // The child's placement as the interpreter gave it: its origin (resolved with
        // projection) and the extra vertices.
        orv_core::model_instance::ParentVertices parent;
        parent.vertices[0] = orv_core::model::ParentVertex{
            run.origin, orv_core::model_instance::project(run.origin).value_or(orv_core::model_instance::kNoProjection)};
        // Entry 0 is the origin, so extra vertex i goes to entry i + 1; those that do not fit in
        // the table are left out.
        for (std::size_t i = 0; i < run.extra.size() && i + 1 < parent.vertices.size(); ++i)
            parent.vertices[i + 1] = orv_core::model::ParentVertex{run.extra[i].view, run.extra[i].screen};
        parent.origin = run.origin;
        parent.generation = static_cast<std::uint32_t>(view.vertex_scale_shift);
        ORV_TRY(auto child_vertices,
                orv_core::model_instance::Vertices::child(child.vertices, child.vertex_count, parent));

        const ex::Execution& nested = *ran->execution;
        std::vector<TextRecord> records;
        records.reserve(nested.texts.size());
        for (const ex::TextEmission& t : nested.texts) records.push_back(text_record(t));
        // Counts the drawn texts before they are collected, so one that later turns out to be
        // missing counts here as well.
        frame.texts += static_cast<std::uint64_t>(
            std::count_if(records.begin(), records.end(), [](const TextRecord& r) { return !r.skip; }));
        // Origin and scale are the child's own, depth shift and flag pass down from the parent,
        // and the 2 starts the count afresh for the child's own vertices.
        const orv_core::model_image::ModelView nested_view{run.origin, 2, view.depth_shift, run.scale, view.flag};
        ORV_TRY_VOID(collect_texts(records, child_vertices, nested_view, light, frame, extra));
        // The nested view goes down and not the caller's, since grandchildren are placed from this
        // child.
        ORV_TRY_VOID(collect_child_texts(nested.child_runs, light, nested_view, frame, extra));
    }
    return {};
}

}  // namespace orvane::model_viewer
