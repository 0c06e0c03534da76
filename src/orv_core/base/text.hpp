// Small text helpers: UTF-8 checks and the lossy conversion used wherever outside bytes
// (file names, command-line arguments) are shown in a message.
#pragma once

#include <string>
#include <string_view>

namespace orv_core::text {

bool is_valid_utf8(std::string_view bytes);

// The bytes as UTF-8, each invalid sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// How many characters of an outside text a message shows before it cuts the rest off.
inline constexpr std::size_t kShownCharacters = 64;

// Outside text (a file's bytes, a recording's field) as a message shows it, so that
// nothing in it acts on a terminal and no value swamps a log: a backslash doubled; line
// feed, carriage return and tab as \n, \r and \t; every other control character
// (U+0000..U+001F, U+007F..U+009F) as \u{1b}; every byte of an invalid UTF-8 sequence as
// \xff; `quote`, when given, with a backslash before it. After kShownCharacters
// characters the rest is left out and "..." marks the cut.
std::string shown(std::string_view bytes, char quote = '\0');

// The same in double quotes, a double quote inside escaped: "\"a\\\"b\"".
std::string quoted(std::string_view bytes);

// The escapes of `shown` without the cut, and each invalid UTF-8 sequence as U+FFFD as
// `lossy_utf8` writes it: for a text the user gave whole, such as a path, which a message
// shows whole ("dir/a\u{1b}[2J" for the name that holds ESC [ 2 J).
std::string shown_whole(std::string_view bytes);

// Whether the text holds a control character (U+0000..U+001F, U+007F..U+009F), which
// `shown` would escape.
bool has_control_character(std::string_view bytes);

// The bytes of the character that starts at s[i] (i < s.size()): its valid UTF-8
// sequence, or the invalid run that `lossy_utf8` replaces by one character.
std::size_t character_length(std::string_view s, std::size_t i);

// White space at both ends removed (space, tab, line feed, carriage return, vertical tab,
// form feed).
std::string_view trim(std::string_view s);

// The letters A-Z turned to a-z; every other byte unchanged.
std::string ascii_lower(std::string_view s);
// The letters a-z turned to A-Z; every other byte unchanged.
std::string ascii_upper(std::string_view s);

// Equal in length and equal once A-Z are folded to a-z; no other folding.
bool equals_ignoring_ascii_case(std::string_view a, std::string_view b);

// A refusal's sentence with what was found after a colon: "Save has a bad clock." and
// "`clock` is -1.0" give "Save has a bad clock: `clock` is -1.0."; a sentence without a
// full stop gains none ("bad state" gives "bad state: `clock` is -1.0").
std::string with_detail(std::string_view sentence, std::string_view detail);

}  // namespace orv_core::text
