/*
 * Hands out a fresh Screen per call over a verified cache held in a function-local static map
 * keyed by glyph advance, so the first call for an advance builds the cache and later calls reuse
 * it.
 */
#include "support/screen/test_screen.hpp"

#include "support/screen/screen_assets.hpp"

#include <gtest/gtest.h>

#include <map>

namespace orv_test::screen {
namespace {

orvane::screen::Screen made(const orv_content::VerifiedCache& cache) {
    auto screen = orvane::screen::Screen::create(cache);
    EXPECT_TRUE(screen.ok()) << (screen.ok() ? "" : screen.error().text);
    return std::move(*screen);
}

}  // namespace

orvane::screen::Screen coded_screen(std::uint8_t advance) {
    static std::map<std::uint8_t, orv_content::VerifiedCache> caches;
    auto found = caches.find(advance);
    // Map nodes stay in place when another advance is added, so earlier caches keep their address.
    if (found == caches.end()) found = caches.emplace(advance, verified_cache(coded_screen_assets(advance))).first;
    return made(found->second);
}

orvane::screen::Screen solid_screen(std::uint8_t advance) {
    static std::map<std::uint8_t, orv_content::VerifiedCache> caches;
    auto found = caches.find(advance);
    if (found == caches.end()) found = caches.emplace(advance, verified_cache(screen_assets(advance))).first;
    return made(found->second);
}

}  // namespace orv_test::screen
