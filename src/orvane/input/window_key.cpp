/*
 * Converts between key codes and names by using the code as the index into `kKeyNames`, with
 * compile-time checks that enum and table stay in step.
 */
#include "orvane/input/window_key.hpp"

namespace orvane::input {

static_assert(static_cast<std::size_t>(WindowKey::Unknown) == kNamedKeys);
// These two spot-check the order: a name missing before either shifts its index.
static_assert(kKeyNames[static_cast<std::size_t>(WindowKey::Space)] == "Space");
static_assert(kKeyNames[static_cast<std::size_t>(WindowKey::RightSuper)] == "RightSuper");

std::string_view key_name(WindowKey key) {
    const auto code = static_cast<std::size_t>(key);
    return code < kNamedKeys ? kKeyNames[code] : std::string_view("Unknown");
}

std::optional<WindowKey> key_from_name(std::string_view name) {
    for (std::size_t code = 0; code < kNamedKeys; ++code)
        if (kKeyNames[code] == name) return static_cast<WindowKey>(code);
    return std::nullopt;
}

}  // namespace orvane::input
