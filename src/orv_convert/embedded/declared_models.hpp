// The declared model table: for each of the 466 model numbers, the length of the model's
// command program and the vertex count, normal count and scale its DOS descriptor must
// show. The executable stores no program lengths, so a program is only cut out where its
// descriptor matches a row declared here.
//
// Only the rows below are known to this build. Every other row is a fact about the DOS
// game's own executable that no file of this project gives; those rows are unknown, and
// the command program of such a model is refused as not matching its declaration (its
// vertex and normal tables still decode). Fill a row in here, and only here, once its
// values are known.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace orv_convert::embedded {

inline constexpr std::uint32_t kModelSlots = 466;
// The model whose table entry is empty in every release.
inline constexpr std::uint32_t kNullModel = 149;

struct DeclaredModel {
    std::uint16_t program_bytes = 0;  // even, at most 1,356
    std::uint8_t vertices = 0;
    std::uint8_t normals = 0;
    std::uint8_t scale = 0;
    bool operator==(const DeclaredModel&) const = default;
};

struct DeclaredRow {
    std::uint16_t model;
    DeclaredModel row;
};

// The known rows, in model order. Models 0 to 2 are the three glyph sets; 74 and 75 the
// two station models, without which no cache is built.
inline constexpr DeclaredRow kKnownDeclaredModels[] = {
    {0, {2, 64, 0, 0}},
    {1, {2, 116, 0, 8}},
    {2, {2, 22, 0, 0}},
    {3, {202, 34, 20, 7}},
    {4, {214, 36, 50, 5}},
    {5, {10, 2, 2, 4}},
    {74, {516, 54, 18, 13}},
    {75, {758, 88, 88, 14}},
    {kNullModel, {0, 0, 0, 0}},
    {150, {54, 22, 2, 19}},
    {465, {194, 42, 36, 7}},
};

// The whole table: a row per model number, none where the row is unknown.
using DeclaredModels = std::array<std::optional<DeclaredModel>, kModelSlots>;
constexpr DeclaredModels declared_models() {
    DeclaredModels out{};
    for (const DeclaredRow& r : kKnownDeclaredModels) out[r.model] = r.row;
    return out;
}
inline constexpr DeclaredModels kDeclaredModels = declared_models();

// The table with `vouched` rows filled in where this build knows none; a known row stays
// as it is. Release tables that know more rows than the build (those of the tests'
// synthetic installation) hand theirs in here.
constexpr DeclaredModels declared_models(std::span<const DeclaredRow> vouched) {
    DeclaredModels out = kDeclaredModels;
    for (const DeclaredRow& r : vouched)
        if (r.model < kModelSlots && !out[r.model]) out[r.model] = r.row;
    return out;
}

// How many rows are unknown (the models whose command programs this build cannot cut out).
inline constexpr std::size_t kUnknownDeclaredModels = kModelSlots - std::size(kKnownDeclaredModels);

}  // namespace orv_convert::embedded
