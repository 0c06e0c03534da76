// The models that the synthetic installation makes for flight (support/exe/ship_models)
// through the model front of its own cache: each is there, and each draws, seen from
// ahead and to one side as the flight view places a model, with the globals the flight
// hands it (a laser's code and a beam's length, an effect's timer and size, the thrust).
#include "orv_content/cache/archive.hpp"
#include "orv_core/render/model_animation.hpp"
#include "orvane/model_viewer/model_viewer.hpp"
#include "support/exe/ship_models.hpp"
#include "support/install/installation_cache.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace orvane::model_viewer {
namespace {

// A turn of 30 degrees about the view's up and 20 about its right: the model's side, top
// and front in sight.
Mat3d three_quarters() {
    const double a = 30 * M_PI / 180, b = 20 * M_PI / 180;
    return {{{std::cos(a), -std::sin(a) * std::sin(b), std::sin(a) * std::cos(b)},
             {0, std::cos(b), std::sin(b)},
             {-std::sin(a), -std::cos(a) * std::sin(b), std::cos(a) * std::cos(b)}}};
}

TEST(SyntheticModels, EveryModelOfFlightDraws) {
    const auto& archive = orv_test::install::installation_cache(orv_test::exe::Release::Floppy);
    ASSERT_TRUE(archive.ok()) << archive.error().text;
    const auto cache = orv_content::read(*archive);
    ASSERT_TRUE(cache.ok()) << cache.error().text;
    auto made = ModelViewer::create(*cache);
    ASSERT_TRUE(made.ok()) << made.error().text;
    ModelViewer& front = *made;

    std::size_t drawn = 0;
    for (std::uint32_t m = 0; m < 466; ++m) {
        if (!orv_test::exe::drawn_model(m)) continue;
        ++drawn;
        const ViewerModel* model = front.find(m);
        ASSERT_NE(model, nullptr) << "model " << m << " is not in the cache";
        // Four of its descriptor's radii ahead, and no nearer than 100 m.
        const double distance = std::max(4.0 * front.model_radius(m).value_or(0), 100'000.0);
        Instance instance;
        instance.globals[1] = 0x8000;   // a cloud's size, a door half open
        instance.globals[4] = 0xC000;   // an explosion's timer; the laser of type 0
        instance.globals[15] = 2'000;   // the thrust word
        instance.globals[37] = 0xFFFF;  // a beam that hit nothing
        instance.locals = orv_core::model_animation::top_level_locals(front.lighting.shades);
        instance.random = orv_core::model::kJitterSeed;
        const auto frame = front.render_scene_with_scale_key(m, std::nullopt, 0, three_quarters(), {0, 0, distance},
                                                             {0.3, -0.8, 0.5}, instance);
        ASSERT_TRUE(frame.ok()) << "model " << m << ": " << frame.error().text;
        EXPECT_FALSE(frame->error.has_value()) << "model " << m << ": " << *frame->error;
        EXPECT_FALSE(frame->shapes.empty()) << "model " << m << " draws nothing";
    }
    // The hulls 14..71, the missiles 6..13, the mines 4 and 5, ten effects and scenes and
    // the station lift's three models.
    EXPECT_EQ(drawn, 58u + 8 + 2 + 10 + 3);
    EXPECT_TRUE(front.missing_renders.empty());
}

}  // namespace
}  // namespace orvane::model_viewer
