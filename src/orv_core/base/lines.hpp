// The one home of line splitting: texts into lines, settings lines into key and value, and
// a line into its fields. Two line formats share it, each with its own rules: the
// preference files (config.cfg, display.cfg, controls.cfg) trim every line and skip blank
// and "#" lines; the input recordings keep their lines as they are, dropping only a
// carriage return before a line feed.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace orv_core::lines {

struct Line {
    std::size_t number = 0;  // counted from 1, every line of the text included
    std::string_view text;   // without its line feed
};

// The lines of a text, split at line feeds. A carriage return just before a line feed is
// dropped, and only there; the empty rest after a final line feed makes no line.
std::vector<Line> split(std::string_view text);

// The lines of a settings file: each trimmed of white space at both ends, empty lines and
// lines whose first character is "#" left out.
std::vector<Line> settings(std::string_view text);

struct KeyValue {
    std::string_view key;
    std::string_view value;
};

// A settings line split at its first equals sign, key and value trimmed (the value may
// hold more equals signs); nothing when the line has none.
std::optional<KeyValue> key_value(std::string_view line);

// The pieces between separators, empty ones included: n separators give n + 1 pieces.
std::vector<std::string_view> fields(std::string_view text, char separator);

}  // namespace orv_core::lines
