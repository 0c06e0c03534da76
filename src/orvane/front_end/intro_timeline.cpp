/*
 * Answers what the intro shows from the intro time alone, keeping no state between calls, so a
 * time can be asked for in any order. The credit lines and the scene are looked up separately but
 * share two limits: kFirstCredit brings the first credit together with the second scene, and past
 * kIntroEnd both fall away, leaving the background.
 */
#include "orvane/front_end/intro_timeline.hpp"

#include "orv_core/fixed/wrapping.hpp"

#include <array>

namespace orvane::front_end {
namespace {

// The DOS game's credit table. Credit 13 stands before credit 12, as in the DOS game, so
// when both are up 13 is drawn first.
constexpr std::array<IntroLine, 18> kLines = {{
    {1'031'482, 0, 37915, 534'382, 15, 90, 15, 0},
    {2'025'682, 1, 37916, 1'578'292, 15, 2, 68, 0},
    {2'423'362, 2, 37917, 2'174'812, 15, 245, 20, 0},
    {2'572'492, 3, 37918, 2'323'942, 15, 10, 115, 0},
    {3'467'272, 4, 37919, 2'970'172, 15, 240, 15, 0},
    {3'616'402, 5, 37920, 3'318'142, 15, 5, 125, 0},
    {4'163'212, 6, 37921, 3'914'662, 15, 245, 15, 0},
    {5'057'992, 7, 37922, 4'759'732, 15, 20, 20, 0},
    {5'207'122, 8, 37923, 4'908'862, 15, 240, 115, 0},
    {5'306'542, 9, 37924, 5'057'992, 15, 20, 20, 0},
    {6'101'902, 10, 37925, 5'803'642, 15, 5, 125, 0},
    {6'201'322, 11, 37926, 5'952'772, 15, 245, 10, 0},
    {6'797'842, 13, 37928, 6'449'872, 15, 20, 100, 0},
    {6'897'262, 12, 37927, 6'648'712, 15, 140, 10, 0},
    {7'394'362, 14, 37929, 7'046'392, 15, 5, 20, 0},
    {7'493'782, 15, 37930, 7'145'813, 15, 220, 20, 0},
    {std::nullopt, 16, 37931, 7'841'752, 15, 5, 10, 310},
    {std::nullopt, 17, 37932, 7'841'752, 15, 5, 68, 310},
}};

constexpr std::uint32_t kSecondSceneOffset = 66'574'482;  // t + this is 2^26 at kFirstCredit
constexpr std::uint32_t kFirstModel = 177;
constexpr std::uint32_t kSecondModel = 176;
constexpr std::uint16_t kDarkBlue = 0x004;

}  // namespace

std::span<const IntroLine> IntroTimeline::lines() { return kLines; }

// Lines may overlap: at 6,700,000 both credit 13 and credit 12 are up, and 13 comes out first. The
// check against kIntroEnd is what ends the two lines that have no end of their own.
std::vector<IntroLine> IntroTimeline::at(std::uint32_t t) {
    std::vector<IntroLine> out;
    if (t < kFirstCredit || t > kIntroEnd) return out;
    for (const IntroLine& line : kLines)
        if (line.start <= t && (!line.end || t < *line.end)) out.push_back(line);
    return out;
}

IntroScene intro_scene(std::uint32_t t) {
    if (t > kIntroEnd) return IntroScene{std::nullopt, 0, kDarkBlue, false, false};
    IntroScene scene;
    // Already true before kFirstCredit, although IntroTimeline::at returns no lines until then.
    scene.credits = true;
    scene.logo = t >= kLogoFrom;
    if (t < kFirstCredit) {
        scene.model = kFirstModel;
        scene.animation = static_cast<std::uint16_t>(t >> 10);
        scene.background = 0x000;
    } else {
        scene.model = kSecondModel;
        // At kFirstCredit the sum is 67,108,864, which shifted by 10 is 65,536 and cut to 16 bits
        // is 0; the word then rises by one for each 1,024 units.
        scene.animation = static_cast<std::uint16_t>(orv_core::fixed::wrapping_add(t, kSecondSceneOffset) >> 10);
        scene.background = kDarkBlue;
    }
    return scene;
}

}  // namespace orvane::front_end
