/*
 * Turns one binding between its text form and an Input value. Parsing tries four prefixes in turn
 * and hands what follows to the key names, the pad names or the decimal parser; writing switches
 * on the kind and puts the same prefixes back. Text that fits no form gives an empty result, so
 * the caller decides what to skip.
 */
#include "orvane/controls/input.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/text.hpp"

namespace orvane::controls {

namespace decimal = orv_core::decimal;

std::optional<Input> Input::parse(std::string_view text) {
    text = orv_core::text::trim(text);
    auto rest_after = [&](std::string_view prefix) -> std::optional<std::string_view> {
        if (!text.starts_with(prefix)) return std::nullopt;
        return text.substr(prefix.size());
    };
    // Once a prefix matches, its branch returns either way, so a bad name is never tried as
    // another form.
    if (auto rest = rest_after("Key:")) {
        if (auto key = input::key_from_name(*rest)) return Input::key(*key);
        return std::nullopt;
    }
    if (auto rest = rest_after("Pad:")) {
        if (auto pad = pad_from_name(*rest)) return Input::pad(*pad);
        return std::nullopt;
    }
    if (auto rest = rest_after("Joy:Button")) {
        if (auto number = decimal::parse_unsigned<std::uint32_t>(*rest)) return Input::joy_button(*number);
        return std::nullopt;
    }
    if (auto rest = rest_after("Joy:Axis")) {
        if (rest->empty()) return std::nullopt;
        // The sign is the last character: "Joy:Axis1-" leaves "1-", which gives axis 1, Negative.
        // The check for an empty rest must come first, because back() needs at least one
        // character.
        const char sign = rest->back();
        if (sign != '+' && sign != '-') return std::nullopt;
        auto number = decimal::parse_unsigned<std::uint32_t>(rest->substr(0, rest->size() - 1));
        if (!number) return std::nullopt;
        return Input::joy_axis(*number, sign == '+' ? AxisDirection::Positive : AxisDirection::Negative);
    }
    return std::nullopt;
}

std::string Input::to_text() const {
    switch (kind_) {
    case Kind::Key:
        return "Key:" + std::string(input::key_name(key_code()));
    case Kind::Pad:
        return "Pad:" + std::string(pad_name(pad_control()));
    case Kind::JoyButton:
        return "Joy:Button" + std::to_string(number_);
    case Kind::JoyAxis:
        return "Joy:Axis" + std::to_string(number_) + (direction_ == AxisDirection::Positive ? "+" : "-");
    }
    return {};
}

}  // namespace orvane::controls
