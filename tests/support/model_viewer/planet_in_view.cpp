/*
 * Sets up a viewer and an execution that describe the same planet, both taken from FullViewPlanet,
 * so that a test or benchmark can draw its surface without running a model program. The two
 * functions are independent, but their results belong together.
 */
#include "support/model_viewer/planet_in_view.hpp"

#include "support/model_viewer/front_assets.hpp"
#include "support/terrain/full_view_planet.hpp"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orv_test::model_viewer {

namespace mv = orvane::model_viewer;
namespace ex = orv_core::model_execute;

mv::ModelViewer planet_in_view_viewer() {
    const orv_test::terrain::FullViewPlanet p;
    mv::ModelViewer v = viewer_of(front_assets({planet_model(kPlanetInViewModel, 0)}));
    // The terrain and textures are set on the finished viewer, as the asset list holds just the
    // sine table and the model.
    v.terrain = std::pair{p.tables, p.maps};
    std::vector<std::optional<orvane::textures::Bitmap>> bitmaps(orvane::textures::kBitmapCount);
    // Two slots are filled, with 64 rows and 512 rows of 64 texels of value 1; the others stay
    // empty.
    bitmaps[64] = orvane::textures::Bitmap{std::vector<std::uint8_t>(64 * 64, 1), 64, false};
    bitmaps[94] = orvane::textures::Bitmap{std::vector<std::uint8_t>(64 * 512, 1), 64, false};
    v.textures = orvane::textures::TextureSet(std::move(bitmaps), std::nullopt, std::nullopt);
    return v;
}

ex::Execution planet_in_view_execution() {
    const orv_test::terrain::FullViewPlanet p;
    const orv_core::terrain::Planet planet = p.planet(0);
    ex::SurfaceEmission s;
    s.resolved = true;
    s.anchor = planet.centre;
    s.edges = planet.axes;
    s.record.param = 0x0468;
    auto image = std::make_shared<orv_core::model_image::InstanceImage>();
    // The image needs the planet's own scale exponent, to match the anchor and axes copied above.
    image->set_scale(orv_test::terrain::FullViewPlanet::kScaleExponent);
    s.image = image;
    ex::Execution e;
    e.surfaces = {s};
    return e;
}

}  // namespace orv_test::model_viewer
