#include "orvane/input/scancode.hpp"

namespace orvane::input {
namespace {

// The table by key code, built once: 0 marks a key without a scan code (no key has code 0).
constexpr std::array<std::uint8_t, 256> by_key() {
    std::array<std::uint8_t, 256> codes{};
    for (const ScanCodeRow& row : kScanCodes) codes[static_cast<std::uint8_t>(row.key)] = row.code;
    return codes;
}
constexpr std::array<std::uint8_t, 256> kByKey = by_key();

}  // namespace

std::optional<std::uint8_t> scancode(WindowKey key) {
    const std::uint8_t code = kByKey[static_cast<std::uint8_t>(key)];
    if (code == 0) return std::nullopt;
    return code;
}

}  // namespace orvane::input
