// A list of 68-byte body records written through the star-system generator's typed view,
// ended by a record whose mass word is 0: the input of the placement of bodies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv_test::terrain {

struct BodyFields {
    std::uint32_t mass = 0x00404000;       // soft float: mantissa 0x4000, exponent 64
    std::uint32_t seed = 0;
    std::uint16_t parent = 0;              // 1-based; 0 for none
    std::uint16_t body_type = 1;
    std::uint16_t model = 0;
    std::uint32_t orbit_radius = 0x00204000;
    std::uint16_t orbit_phase = 0;
    std::uint32_t orbit_period = 0x00204000;
    std::uint16_t orbit_longitude = 0;
    std::uint16_t temperature = 0;
    std::string name = {};
    std::uint8_t spin = 0;
    std::uint8_t name_style = 0;
    std::uint16_t tilt = 0;
};

class BodyList {
public:
    BodyList& body(const BodyFields& fields);
    // The records and the terminating one.
    std::vector<std::uint8_t> bytes() const;

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace orv_test::terrain
