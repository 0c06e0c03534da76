/*
 * Turns world positions into scanner marks. View::marks walks the contacts; View::mark drops those
 * that accepts refuses, takes the offset from the player and hands it to project, which turns it
 * onto the player's axes and fits it into the ellipse. The colour from the mass replaces project's
 * default last.
 */
#include "orvane/scanner/scanner.hpp"

#include "orv_core/base/debug_text.hpp"
#include "orv_core/base/decimal.hpp"
#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane::scanner {

namespace {

constexpr std::uint8_t kMassColours[19] = {67, 17, 115, 115, 16, 16, 95, 95, 95, 18, 18, 18, 8, 9, 10, 11, 12, 13, 14};
constexpr std::uint8_t kPlainColour = 15;
constexpr double kRange = 327'680;  // 0x50000
constexpr double kFar = 65'536, kNear = 13'107;
constexpr std::int32_t kCentreX = 147, kCentreY = 187;
constexpr std::uint32_t kPrescaleBits = 29;

// Negating after the cast to unsigned keeps the smallest int64 defined: it gives 2^63.
std::uint64_t magnitude(std::int64_t v) { return v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v); }

double dot(const std::array<double, 3>& a, const std::array<double, 3>& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

}  // namespace

std::uint32_t heading_word(double yaw) {
    constexpr double kTurn = 2 * std::numbers::pi;
    if (!std::isfinite(yaw)) return 0;
    // fmod keeps the sign of yaw, so a negative remainder needs a turn added: -pi/2 becomes 3 pi/2
    // and gives 49,152.
    double turned = std::fmod(yaw, kTurn);
    if (turned < 0) turned += kTurn;
    return static_cast<std::uint32_t>(std::round(turned / kTurn * 65'536.0));
}

std::uint8_t mass_colour(std::optional<std::uint16_t> mass) {
    if (!mass || *mass >= 300) return kPlainColour;
    // The highest mass that gets here, 299, gives index 18, the table's last entry.
    return kMassColours[*mass / 16];
}

std::optional<Mark> project(const std::array<std::int64_t, 3>& relative, const Axes& axes) {
    // Pre-scaled so that the largest component needs at most 29 bits.
    const std::uint64_t largest = std::max({magnitude(relative[0]), magnitude(relative[1]), magnitude(relative[2])});
    const std::uint32_t top = orv_core::fixed::highest_bit(largest);
    // A shifted offset cannot slip into range with unit axes: 2^28 / 305 is about 880,000, well
    // past kRange.
    const std::uint32_t shift = largest != 0 && top >= kPrescaleBits ? top - (kPrescaleBits - 1) : 0;
    std::array<double, 3> v{};
    for (std::size_t i = 0; i < 3; ++i) v[i] = static_cast<double>(relative[i] >> shift) / 305;
    const double right = dot(axes[0], v), up = dot(axes[1], v), forward = dot(axes[2], v);

    const double d = std::sqrt(right * right + up * up + forward * forward);
    if (d > kRange) return std::nullopt;
    // Beyond kFar a contact is pulled in to 45 pixels from the centre, and within kNear it is
    // pushed out to about 9. At distance 0 the scale stays 1, which avoids a division by zero.
    double s = 1;
    if (d > kFar) s = kFar / d;
    else if (d > 0 && d < kNear) s = kNear / d;
    const auto scaled = [s](double c) { return orv_core::decimal::to_i32_saturating(c * s * 45 / 65536); };
    const std::int32_t a = scaled(right), b = scaled(up), c = scaled(forward);
    // A contact 45 ahead moves up only 10 rows, to y 177, which flattens the circle into the
    // ellipse.
    return Mark{kCentreX + a, kCentreY - c * 10 / 45, b >> 1, kPlainColour};
}

bool View::accepts(const Contact& contact) const {
    if (contact.starport) return false;
    if (!frame) return !contact.frame;
    // The second test admits the body whose frame the player is in, even when that body itself
    // moves in another frame.
    return contact.frame == frame || contact.body == frame;
}

std::optional<Mark> View::mark(const Contact& contact) const {
    if (!accepts(contact)) return std::nullopt;
    using orv_core::fixed::wrapping_sub;
    // The subtraction wraps, so positions at opposite ends of the int64 range give a short offset
    // instead of an overflow.
    const std::array<std::int64_t, 3> relative = {wrapping_sub(contact.position[0], position[0]),
                                                  wrapping_sub(contact.position[1], position[1]),
                                                  wrapping_sub(contact.position[2], position[2])};
    std::optional<Mark> m = project(relative, axes);
    if (m) m->colour = mass_colour(contact.mass);
    return m;
}

std::vector<Mark> View::marks() const {
    std::vector<Mark> out;
    for (const Contact& c : contacts)
        if (auto m = mark(c)) out.push_back(*m);
    return out;
}

std::string debug_text(const Contact& c) {
    return orv_core::debug::Record("Contact")
        .field("position", c.position)
        .field("frame", c.frame)
        .field("body", c.body)
        .field("starport", c.starport)
        .field("mass", c.mass)
        .str();
}

std::string debug_text(const Mark& m) {
    return orv_core::debug::Record("Mark")
        .field("x", m.x)
        .field("y", m.y)
        .field("stalk", m.stalk)
        .field("colour", m.colour)
        .str();
}

}  // namespace orvane::scanner
