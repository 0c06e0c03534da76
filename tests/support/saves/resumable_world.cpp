#include "support/saves/resumable_world.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "support/navigation/verified_world.hpp"

#include <gtest/gtest.h>

namespace orv_test::saves {
namespace {

constexpr std::size_t kSystemTextSize = 7706;

}  // namespace

navigation::WorldCache resumable_world() {
    navigation::WorldCache w;
    w.systems.dos_u32(20496, kResumeSystem);
    w.galaxy.fill_density(255);
    // The name text at the size the content cache holds it, so that the payloads and the
    // verified cache are the same bytes.
    w.names.rest.assign(kSystemTextSize, '\0');
    w.models.model(kResumeShip, {.scale_a = 3, .radius_a = 100, .radius_b = 80, .has_stats = 1})
        .stats(kResumeShip, {.s0 = 12000, .s2 = static_cast<std::uint16_t>(-2725), .s6 = 100, .capacity = 20});
    return w;
}

const orv_content::VerifiedCache& resumable_cache() {
    static const orv_content::VerifiedCache cache = navigation::verified_world(resumable_world());
    return cache;
}

orvane::navigation::Navigator resumable_navigator() {
    auto made = orvane::navigation::Navigator::create(orv_content::CacheLookup(resumable_cache()));
    EXPECT_TRUE(made.ok()) << (made.ok() ? "" : made.error().text);
    if (!made.ok()) return orvane::navigation::Navigator{};
    // The station's traffic record, as docking there made it.
    (void)made->starport(kResumeStation);
    return std::move(*made);
}

orvane::flight::Flight docked_player() {
    orvane::flight::Flight p = orvane::flight::Flight::free_flight();
    p.ship = kResumeShip;
    p.mode = orvane::flight::Mode::Docked;
    p.system_flight = true;
    return p;
}

}  // namespace orv_test::saves
