/*
 * Turns one frame of input into a line of text and back, and rewrites its keys through a remapping
 * table. The session writes the line of each frame it records and parses a replay's lines into the
 * frames it hands out, so the writer and the parser must agree on field order, separators and the
 * "-" that marks an empty field. Remapping works on the key lists in place, and the key queries
 * read whatever those lists hold at that moment.
 */
#include "orvane/session/frame.hpp"

#include "orv_core/base/decimal.hpp"
#include "orv_core/base/float_text.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/lines.hpp"
#include "orv_core/base/text.hpp"

#include <algorithm>

namespace orvane::session {
namespace {

namespace decimal = orv_core::decimal;

using orv_core::Error;
using orv_core::Result;
using input::WindowKey;

// The names are joined bare, so a key name must hold neither ',' nor '|', or parse_keys and
// Frame::parse would split it.
std::string key_list_text(const input::KeyList& keys) {
    if (keys.empty()) return "-";
    std::string out;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (i > 0) out += ',';
        out += input::key_name(keys[i]);
    }
    return out;
}

// Splits at the first comma only; whatever follows it, further commas included, is taken as the
// second number.
Result<std::pair<double, double>> parse_pair(std::string_view piece) {
    const std::size_t comma = piece.find(',');
    if (comma == std::string_view::npos) return Error{"expected x,y"};
    const std::string_view x_text = piece.substr(0, comma), y_text = piece.substr(comma + 1);
    auto x = decimal::parse_f64(x_text);
    if (!x) return Error{orv_core::format("bad number {}", orv_core::text::shown(x_text))};
    auto y = decimal::parse_f64(y_text);
    if (!y) return Error{orv_core::format("bad number {}", orv_core::text::shown(y_text))};
    return std::pair{*x, *y};
}

Result<input::KeyList> parse_keys(std::string_view piece) {
    input::KeyList keys;
    // The mark for an empty list is tested before the split, or it would be looked up as a key
    // name.
    if (piece == "-") return keys;
    for (std::string_view name : orv_core::lines::fields(piece, ',')) {
        auto key = input::key_from_name(name);
        if (!key) return Error{orv_core::format("unknown key {}", orv_core::text::shown(name))};
        keys.push_back(*key);
    }
    return keys;
}

// Works in one pass from the old list into a new one, so a target is not looked up again as a
// source. With pairs A to B and B to A, a held A becomes B and stays B. With Q to A and Q to B,
// the list Q, A becomes A, B, since the second A is already there.
void rebuild(input::KeyList& keys, const RemapTable& table) {
    input::KeyList out;
    auto add = [&](WindowKey k) {
        if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
    };
    for (WindowKey key : keys) {
        bool is_source = false;
        for (const RemapPair& pair : table) {
            if (pair.source != key) continue;
            is_source = true;
            add(pair.target);
        }
        // A source key gives way to its targets; it stays in the list only if some pair also names
        // it as a target.
        if (!is_source) add(key);
    }
    keys = std::move(out);
}

bool contains(const input::KeyList& keys, WindowKey key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

}  // namespace

// A 640 by 480 active frame of 0.016 s with only the left button down gives
// "0.016000|640,480|1|-|-|-|-|L". The time keeps six decimals, so a replayed frame time can differ
// slightly from the measured one.
std::string Frame::line() const {
    std::string out = orv_core::float_text::fixed(dt, 6);
    out += orv_core::format("|{},{}|{}|", width, height, active);
    out += key_list_text(keys_down) + '|' + key_list_text(pressed) + '|' + key_list_text(pressed_repeat) + '|';
    if (mouse) {
        out += orv_core::float_text::display(mouse->first) + ',' + orv_core::float_text::display(mouse->second);
    } else {
        out += '-';
    }
    out += '|';
    if (!left && !right) out += '-';
    if (left) out += 'L';
    if (right) out += 'R';
    // The ninth field brings its own bar, so a line without motion has exactly eight fields.
    if (motion) out += orv_core::format("|{},{}", motion->first, motion->second);
    return out;
}

Result<Frame> Frame::parse(std::string_view line) {
    const std::vector<std::string_view> pieces = orv_core::lines::fields(line, '|');
    if (pieces.size() != 8 && pieces.size() != 9)
        return Error{orv_core::format("expected 8 or 9 fields, found {}", pieces.size())};

    // The fields are checked in this order, not in line order: the first failure is the one
    // a recording reports.
    Frame frame;
    ORV_TRY(const auto size, parse_pair(pieces[1]));
    frame.width = decimal::to_u64_saturating(size.first);
    frame.height = decimal::to_u64_saturating(size.second);

    auto dt = decimal::parse_f64(pieces[0]);
    // Only the number's form is checked here; the replay reader refuses negative, non-finite and
    // overlong times afterwards.
    if (!dt) return Error{"bad frame time"};
    frame.dt = *dt;

    // Anything but "1" reads as inactive, without an error.
    frame.active = pieces[2] == "1" ? 1 : 0;

    ORV_TRY(frame.keys_down, parse_keys(pieces[3]));
    ORV_TRY(frame.pressed, parse_keys(pieces[4]));
    ORV_TRY(frame.pressed_repeat, parse_keys(pieces[5]));

    if (pieces[6] != "-") {
        ORV_TRY(const auto mouse, parse_pair(pieces[6]));
        frame.mouse = std::pair{decimal::to_f32(mouse.first), decimal::to_f32(mouse.second)};
    }
    if (pieces.size() == 9) {
        ORV_TRY(const auto motion, parse_pair(pieces[8]));
        frame.motion = std::pair{decimal::to_i32_saturating(motion.first), decimal::to_i32_saturating(motion.second)};
    }
    // The letters are searched for, so "-" gives neither button and other characters are ignored.
    frame.left = pieces[7].find('L') != std::string_view::npos;
    frame.right = pieces[7].find('R') != std::string_view::npos;
    return frame;
}

void Frame::remap(const RemapTable& table) {
    if (table.empty()) return;
    rebuild(keys_down, table);
    rebuild(pressed, table);
    rebuild(pressed_repeat, table);
}

bool Frame::is_key_down(WindowKey key) const { return contains(keys_down, key); }

bool Frame::is_key_pressed(WindowKey key, KeyRepeat repeat) const {
    return contains(repeat == KeyRepeat::Yes ? pressed_repeat : pressed, key);
}

input::KeyList Frame::get_keys_pressed(KeyRepeat repeat) const {
    return repeat == KeyRepeat::Yes ? pressed_repeat : pressed;
}

}  // namespace orvane::session
