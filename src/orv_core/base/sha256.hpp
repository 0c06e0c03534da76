// SHA-256 digests through the system's crypto library, as 64 lowercase hex digits.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace orv_core::sha256 {

std::array<std::uint8_t, 32> digest(std::span<const std::uint8_t> bytes);
std::string hex(std::span<const std::uint8_t> bytes);

}  // namespace orv_core::sha256
