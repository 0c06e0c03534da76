// The station model lab, a developer screen for the two station models 74 and 75, whose
// drawing the model front does not fully reproduce yet. It loads each model's vertex
// program, decoded drawing commands and normal table straight from the content cache,
// evaluates the vertices with a chosen test input and shows them as turnable points, as
// outlines of the declared faces (all, one at a time, or those whose normals face the
// viewer). The game is paused while it is open; the screen is `Screen::draw_model_lab`.
#pragma once

#include "orv_content/cache/archive.hpp"
#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/result.hpp"
#include "orv_core/render/model_commands.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace orvane::model_lab {

// One station model as the lab shows it.
struct StationVertices {
    struct Normals {
        std::vector<std::uint8_t> bytes;
        std::uint32_t count = 0;
    };

    std::vector<std::uint8_t> vertices;                          // the vertex program
    std::optional<orv_core::model_commands::Program> commands;   // with its declared faces
    std::optional<Normals> normals;
    double radius = 1;  // largest vertex distance under the test inputs 0 and 0xFFFF, at least 1
    std::uint32_t model = 0;
    std::uint32_t vertex_count = 0;
    std::uint32_t scale = 0;

    // Models 74 and 75 only ("Model lab supports only station vertex programs 74/75."),
    // evaluated under both test inputs; an evaluation's message is returned.
    static orv_core::Result<StationVertices> create(std::uint32_t model, std::uint32_t vertex_count,
                                                    std::uint32_t scale, std::span<const std::uint8_t> vertices);
    // With the decoded drawing commands; with normals present, every face's normal must be
    // in the table ("Face references an out-of-range normal.").
    orv_core::Result<StationVertices> with_commands(std::span<const std::uint8_t> bytes) const;
    // With the normal table, checked against the vertex program, and the same face check.
    orv_core::Result<StationVertices> with_normals(std::span<const std::uint8_t> bytes, std::uint32_t count) const;

    // The declared faces, none without commands.
    std::span<const orv_core::model_commands::Face> faces() const;
};

// A vertex on the lab's screen; computed vertices come from other vertices rather than
// from literal coordinates.
struct LabPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool computed = false;
    bool operator==(const LabPoint&) const = default;
};

enum View : std::uint8_t {
    kPoints = 0,
    kFaces = 1,
    kSingleFace = 2,
    kNormalFaces = 3,
};

class ModelLab {
public:
    // Loads model 74, then model 75. Refused: "Model lab requires cache v3 content (the
    // model records from the game files).", "Invalid model vertex descriptor.", "Missing
    // model payload."; above format version 3 the commands ("Cache v4 is missing station
    // drawing commands; rebuild the generated cache.", "Command/vertex descriptor
    // mismatch.", "Missing command payload."), above 4 the normals ("Cache v5 is missing
    // station normals; rebuild the generated cache.", "Normal/vertex descriptor
    // mismatch.", "Missing normal payload."); and the records' own refusals.
    static orv_core::Result<ModelLab> create(const orv_content::VerifiedCache& cache);
    static orv_core::Result<ModelLab> create(const orv_content::AssetLookup& cache, std::uint32_t format_version);
    // The lab over two loaded models: model 74's first.
    static ModelLab from_models(StationVertices first, StationVertices second);

    // Turns by -1..1 steps of 5 degrees each way ("Model lab turn must be in -1..1.").
    orv_core::Result<void> turn(std::int32_t dx, std::int32_t dy);
    // Shows model 0 or 1 ("Invalid model lab selection."), from its first face.
    orv_core::Result<void> select(std::int32_t index);
    // The next or previous face, round the face list ("Face step must be in -1..1.").
    orv_core::Result<void> step_face(std::int32_t d);
    // Points, then faces by normals (with normals) or all faces, one face, points again.
    void cycle_view();

    // The selected model's vertices projected for the test input.
    orv_core::Result<std::vector<LabPoint>> points() const;
    // Per normal, whether it faces away from the viewer; none without a normal table.
    orv_core::Result<std::optional<std::vector<bool>>> normals() const;

    const StationVertices& shown() const { return models[selected]; }

    std::array<StationVertices, 2> models;
    std::size_t selected = 0;
    std::size_t face = 0;
    std::int32_t yaw = 5;     // steps of 5 degrees, 0..71 after a turn
    std::int32_t pitch = -3;
    std::uint16_t input = 0;  // the vertex program's test input
    std::uint8_t view = kPoints;

private:
    explicit ModelLab(std::array<StationVertices, 2> m) : models(std::move(m)) {}
};

}  // namespace orvane::model_lab
