// The galaxy map in the manner of the DOS game: a rotatable 3D view of the stars in the
// 3 x 3 sectors round a cursor, drawn by running the DOS game's own galaxy-map model
// programs through the model front, with the star nearest the cursor selected and
// described (name and distance, star kind, description, fuel for the jump). The main loop
// owns the map, moves the cursor and the view, and shows the shapes and texts.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/render/model_lighting.hpp"
#include "orv_core/render/model_math.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/hyperspace.hpp"
#include "orv_core/world/sector.hpp"
#include "orv_core/world/system_text.hpp"
#include "orvane/maps/enhanced_map.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "orvane/model_viewer/shape.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::galaxy_map {

// One model run of the map, as the model front receives it.
struct ModelRun {
    std::uint32_t model = 0;  // DOS-game model index
    orv_core::model_math::Rows rotation{};       // 1.31
    model_viewer::Mat3d rotation_f{};            // the same as floats
    model_viewer::Vec3d light{};                 // unit light direction
    orv_core::model_math::Vec3 place;            // view space
    // 128 bytes of parameter words (the model's globals), the 256-byte local block, the
    // 64-bit random state, a zero 64-bit word and a zero byte.
    std::vector<std::uint8_t> input;
    // The star-field model's stars: byte 6 of each star, the sector's id bits, flags bit 5
    // as a byte, then the first 6 bytes of each star record. Empty for other models.
    std::vector<std::uint8_t> data;
};

// The map's seam to the model front: tables it reads and the runs it draws.
class ModelFront {
public:
    virtual ~ModelFront() = default;
    virtual const orv_core::model_math::SineTable& sine() const = 0;
    virtual model_viewer::Vec3d light() const = 0;  // unit direction
    virtual orv_core::model_lighting::ShadeTable shades() const = 0;
    // The model's radius (descriptor radius shifted by its scale); none when it is not in the cache.
    virtual std::optional<std::uint32_t> model_radius(std::uint32_t model) const = 0;
    virtual std::optional<std::string> system_name(std::uint32_t id) const = 0;
    virtual std::optional<std::string> system_string(std::uint32_t code) const = 0;
    virtual orv_core::Result<std::vector<model_viewer::Shape>> draw(const ModelRun& run) = 0;
};

// The model front of the game: the model viewer.
class ViewerFront final : public ModelFront {
public:
    explicit ViewerFront(model_viewer::ModelViewer& viewer) : viewer_(&viewer) {}
    const orv_core::model_math::SineTable& sine() const override { return viewer_->sine; }
    model_viewer::Vec3d light() const override { return viewer_->lighting.unit_direction(); }
    orv_core::model_lighting::ShadeTable shades() const override { return viewer_->lighting.shades; }
    std::optional<std::uint32_t> model_radius(std::uint32_t model) const override;
    std::optional<std::string> system_name(std::uint32_t id) const override { return viewer_->system_name(id); }
    std::optional<std::string> system_string(std::uint32_t code) const override { return viewer_->system_string(code); }
    orv_core::Result<std::vector<model_viewer::Shape>> draw(const ModelRun& run) override;

private:
    model_viewer::ModelViewer* viewer_;
};

class GalaxyMap {
public:
    static constexpr std::int32_t kInitialDistance = 200'000;
    static constexpr std::uint16_t kInitialFlags = 0x69;

    // Cursor on the current system, view distance 200,000, angles 0, flags 0x69, moved set.
    GalaxyMap(const orv_core::sector::Position& here, std::int32_t range);

    // When the cursor moved: selects the star of the cursor's sector nearest it (offset
    // units, both axes summed, below 32), or none.
    void update_selection(const orv_core::sector::Tables& stars);
    // The shapes of every model run in run order, or the first error.
    orv_core::Result<std::vector<model_viewer::Shape>> render(ModelFront& front,
                                                              const orv_core::sector::Tables& stars) const;
    // "Sector: x,y" counted from the settled centre (5912, 5412).
    std::string sector_text() const;
    // The selected star's name and distance, kind, type and description; none without a
    // selection, a name or one of the texts.
    std::optional<std::string> describe(const ModelFront& front, const orv_core::galaxy::Tables* systems) const;
    // The fuel line for the jump to the selected star, from its jump report.
    std::optional<std::string> fuel_text(const std::optional<orv_core::hyperspace::Plan>& report) const;
    std::optional<std::string> fuel_text_from(const std::optional<orv_core::hyperspace::Plan>& report,
                                              const orv_core::system_text::Lookup& source) const;

    std::optional<enhanced_map::Star> selection;
    std::uint32_t cursor_x = 0;  // sector in the high 16 bits
    std::uint32_t cursor_y = 0;
    std::int32_t view_distance = kInitialDistance;
    std::int16_t angle_a = 0;  // x 128 gives the model angle
    std::int16_t angle_b = 0;
    orv_core::sector::Position here;
    std::int32_t range = 0;
    std::uint16_t flags = kInitialFlags;  // bit 0: background model; bit 5: handed to the star field
    bool moved = true;
};

// The fuel line's texts: 0x84AF "Fuel Required: {fuel}", 0x84B0 "Insufficient Fuel ({fuel}
// required)", 0x84B1 "Out of Range".
orv_core::system_text::Lookup fuel_string();
// A coded text expanded with zero arguments, its bytes taken as characters.
std::string expand_text(std::string_view coded, const orv_core::system_text::Lookup& source);

}  // namespace orvane::galaxy_map
