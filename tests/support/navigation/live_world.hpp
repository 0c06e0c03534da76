// Builders for the live-world tests: generator records and an object list image for the
// body builder, bodies of each kind, and a navigator holding given bodies.
#pragma once

#include "orvane/navigation/navigator.hpp"
#include "support/world/object_bytes.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace orv_test::navigation {

using orvane::navigation::Body;
using orvane::navigation::Kind;
using orvane::navigation::Navigator;
using orvane::navigation::Triple64;

// The 1.31 word of 1 (its largest value) and the identity matrix made of it.
inline constexpr std::int32_t kOne = 0x7FFFFFFF;
orvane::navigation::Matrix identity();

// One generator record: parent (1-based, 0 none), type code, object slot and name.
struct Generated {
    std::uint16_t parent = 0;
    std::uint16_t type = 1;
    std::uint32_t slot = 0;
    std::string name;
};
// The 68-byte records, written through orv_test::terrain::BodyList, each given its slot
// and its name (up to 30 bytes, running over the fields after it); without the list's
// closing record.
std::vector<std::uint8_t> generator_records(std::span<const Generated> records);

// An object list image holding each record at its slot (at 116 + 338 x slot).
orv_core::objects::PhysList object_list(std::span<const std::pair<std::size_t, world::RecordBytes>> records);

// An object record with an orientation, a relative position, the turning-frame byte and
// the radius.
world::RecordBytes object(const orvane::navigation::Matrix& rows, const Triple64& position, bool turning = false,
                          std::int64_t radius = 2'000'000);

// A body as the builder would make it, with identity axes and matrices.
struct BodySpec {
    Kind kind = Kind::Planet;
    Triple64 position{};
    std::int64_t radius = 1'000'000;
    std::string name = "Ebrel";
    std::uint16_t bays = 3;
    std::uint32_t model = 0;
    bool pads = false;  // the surface-port flag
    std::uint32_t slot = 20;
};
Body body(const BodySpec& spec);

// A navigator holding `bodies`, all else as a new navigator.
Navigator navigator_of(std::vector<Body> bodies);

}  // namespace orv_test::navigation
