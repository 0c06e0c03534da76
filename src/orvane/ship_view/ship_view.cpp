/*
 * Builds the four coded text blocks of one hull's page from two cache assets. `page` checks both
 * assets first, cuts the model's block out of the statistics, decodes its little-endian words and
 * gets the ranges from `drive_ranges`. It then joins labels, tabs and value codes into raw strings
 * and runs them through the text expander, which fills the codes from the five words passed with
 * that string. No state is kept between calls.
 */
#include "orvane/ship_view/ship_view.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/world/equipment.hpp"
#include "orv_core/world/names.hpp"
#include "orv_core/world/system_text.hpp"

#include <string_view>

namespace orvane::ship_view {
namespace {

namespace le = orv_core::le;
using orv_core::system_text::Words;

constexpr std::size_t kBlockBytes = 48;
constexpr std::uint32_t kRegistrationKind = 18;
constexpr std::uint32_t kRegistrationFactor = 18'957;
// Passed as a word of the second text and answered by the lookup in `page`, which is how the
// drive's name gets in among numeric words.
constexpr std::uint16_t kDriveNameCode = 0x9000;
// The smallest internal capacity that takes the drive of each class.
constexpr std::array<std::int32_t, kDriveClasses> kDriveSizes = {7, 13, 25, 81, 151, 251, 401};
// In hundredths, so 300 is 3.00; a range of exactly 300 is kept and 299 becomes 0.
constexpr std::int32_t kShortestRange = 300;

// The pieces of the coded texts: a value code, a tab to twice the given x, a line end.
std::string code(std::uint16_t c) {
    // The value goes high byte first: 0x301F becomes the bytes FF 30 1F.
    return {char(0xFF), static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
}
// Callers often write the half x as a character: '{' is 123, so the text goes on at x 246.
std::string tab(std::uint8_t half_x) { return {char(0xFD), static_cast<char>(half_x)}; }
constexpr char kLineEnd = 13;

// A code with no table entry gives an empty view, so such a drive shows a blank name, not "None".
std::string_view equipment_name(orv_core::equipment::Kind kind, std::int32_t c) {
    for (const auto& item : orv_core::equipment::kTable)
        if (item.kind == kind && item.code == c) return item.name;
    return {};
}

// The hull's registration code, empty when the name text or the generator fails.
std::string registration(std::span<const std::uint8_t> names_bytes, std::uint16_t seed) {
    auto names = orv_core::names::Names::from_bytes(names_bytes);
    if (!names) return {};
    // The product is worked in 32 bits and cannot wrap: the largest seed, 65,535, gives
    // 1,242,346,995.
    return names->generate(kRegistrationKind, std::uint32_t{seed} * kRegistrationFactor).value_or(std::string());
}

}  // namespace

std::array<std::int32_t, kDriveClasses> drive_ranges(std::int16_t mass, std::int16_t capacity) {
    // The DOS engine works class 1 in 16-bit arithmetic: 30,000 / d always fits, so one
    // 32-bit form serves every class.
    const std::int32_t d = mass == 0 ? 1 : mass;
    std::array<std::int32_t, kDriveClasses> ranges{};
    for (std::size_t i = 0; i < kDriveClasses; ++i) {
        const auto k = static_cast<std::int32_t>(i + 1);
        if (capacity < kDriveSizes[i]) continue;
        // Whole-number division drops the fraction. A mass of 100 gives 300, 1200 and 2700 for
        // classes 1 to 3, while a mass of 101 gives class 1 only 297, which becomes 0. A negative
        // mass makes the range negative, which also ends as 0.
        const std::int32_t range = 30'000 * k * k / d;
        ranges[i] = range < kShortestRange ? 0 : range;
    }
    return ranges;
}

std::optional<Page> page(const orv_content::AssetLookup& cache, std::uint32_t model, std::uint16_t seed) {
    const auto stats = cache.payload("base:ship/stats");
    // The sum is done in 64 bits so that a huge model number cannot wrap round and pass the bounds
    // test.
    if (!stats || std::uint64_t{model} * kBlockBytes + kBlockBytes > stats->size()) return std::nullopt;
    const auto names = cache.payload("base:text/names");
    if (!names) return std::nullopt;
    const auto block = stats->subspan(std::size_t{model} * kBlockBytes, kBlockBytes);

    const std::int16_t main = le::i16(block, 0), retro = le::i16(block, 2);
    const std::int32_t mountings = le::u8(block, 4) & 0x0F;
    const std::int16_t mass = le::i16(block, 6), capacity = le::i16(block, 8);
    const std::int16_t distance = le::i16(block, 12);
    const std::int32_t crew = le::i16(block, 16), pylons = le::i16(block, 18);
    // Read as a signed byte: 0xFF is -1, and zero or a negative value is shown as "None".
    const auto drive = static_cast<std::int8_t>(le::u8(block, 20));
    const auto ranges = drive_ranges(mass, capacity);

    const std::string drive_name =
        drive > 0 ? std::string(equipment_name(orv_core::equipment::Kind::Drive, drive)) : std::string("None");
    const orv_core::system_text::Lookup lookup = [&](std::uint16_t c) -> std::optional<std::string> {
        if (c == kDriveNameCode) return drive_name;
        return std::nullopt;
    };
    const auto expand = [&](const std::string& text, const Words& words) {
        return orv_core::system_text::expand(text, words, lookup);
    };

    Page out;
    out.model = model;
    out.distance = distance;

    const std::string first = "Mass (fully laden)" + tab('{') + code(0x301F) + kLineEnd +
                              "Internal Capacity (no drive)" + tab('{') + code(0x3020) + kLineEnd + "Gun Mountings" +
                              tab('{') + code(0x3003) + kLineEnd + "Missile Pylons" + tab('{') + code(0x301D) +
                              kLineEnd + "Crew" + tab('{') + code(0x301E);
    out.blocks[0] = {expand(first, {mass, capacity, mountings, pylons, crew}), 135, 25};

    // The last code, after the position bytes, shows the class 7 range: `ranges[6]` travels as
    // this text's third word because the two range texts below hold only classes 1 to 6.
    const std::string second = "Main Thruster Acceleration" + tab('{') + code(0x3004) + " Earth g" + kLineEnd +
                               "Retro Thruster Acceleration" + tab('{') + code(0x3005) + " Earth g" + kLineEnd +
                               "Drive Fitted" + tab('{') + code(0x301B) + kLineEnd + "Registration Code" + tab('{') +
                               registration(*names, seed) + "\xFE\x92\x87" + code(0x3009);
    out.blocks[1] = {expand(second, {main / 54, retro / -54, ranges[6], kDriveNameCode, 0}), 135, 75};

    // "\x01\x03" must stay apart from "Class": a hex escape takes in every hex digit that follows,
    // so in one literal the C would become part of the number.
    const std::string third = std::string("\x01\x02") + "Hyperspace Ranges:" + kLineEnd + "\x01\x03" +
                              "Class 1  Class 2  Class 3  Class 4  Class 5  Class 6  Class 7" + kLineEnd + " " +
                              code(0x3007) + tab('Q') + code(0x3008) + tab('^') + code(0x3009);
    out.blocks[2] = {expand(third, {ranges[0], ranges[1], ranges[2], 0, 0}), 135, 115};

    const std::string fourth = code(0x3007) + tab('x') + code(0x3008) + tab(0x85) + code(0x3009);
    out.blocks[3] = {expand(fourth, {ranges[3], ranges[4], ranges[5], 0, 0}), 215, 135};
    return out;
}

}  // namespace orvane::ship_view
