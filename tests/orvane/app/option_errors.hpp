// Every error of the command line, in one table: the parser's test reads each row through
// the parser, the program's test through the built program, which must end with it as a
// fatal error. The help test pins the usage text that the "Unknown argument" rows end with.
#pragma once

#include "orvane/cli/cli.hpp"

#include <optional>
#include <string>
#include <vector>

namespace orvane::testing_support {

// One command line that must be refused. The arguments start after the program's name, as the
// parser takes them.
struct OptionError {
    std::vector<std::string> args;
    // No value means the variable is not set. It matters for a lone --dev: with "1" here developer
    // mode is already on, so the argument counts as a repeat and is refused.
    std::optional<std::string> orv_dev;  // the value of ORV_DEV, when set
    // Compared in full and not as a part of the message, so a change of wording in the parser
    // needs the same change here.
    std::string text;
};

// The table is built on the first call and lives until the program ends, so callers may keep
// references to its rows. Being inline, the function can be included by several source files that
// then share one table.
inline const std::vector<OptionError>& option_errors() {
    static const std::vector<OptionError> kRows = [] {
        const std::string usage(cli::usage_text());
        // Expected for "SOL" and for "Sol" with ORV_DEV at "01": the word is known in any case,
        // and "01" does not turn developer mode on.
        const std::string sandbox = "The Sol sandbox requires --dev; normal play starts a source commander.";
        // A missing value and a bad one have different texts: --start alone "requires" a value,
        // while --start 6 is told the range. Smoke frames split again: 0 and 301 are numbers
        // outside 1..300, but "x" and the long run of nines do not read as a count at all. In the
        // stray word the byte FF is not valid UTF-8 and comes back as EF BF BD, the encoding of
        // the replacement character U+FFFD.
        return std::vector<OptionError>{
            {{"--game"}, {}, "--game requires a directory"},
            {{"--root"}, {}, "--root requires a directory"},
            {{"--videos"}, {}, "--videos requires a directory"},
            {{"--start"}, {}, "--start requires 0..5 or sol"},
            {{"--load"}, {}, "--load requires a save file"},
            {{"--smoke-frames"}, {}, "--smoke-frames requires 1..300"},
            {{"--capture"}, {}, "--capture requires a directory"},
            {{"--capture-planet"}, {}, "--capture-planet requires a directory"},
            {{"--capture-traffic"}, {}, "--capture-traffic requires a directory"},
            {{"--capture-start"}, {}, "--capture-start requires a directory"},
            {{"--capture-prefs"}, {}, "--capture-prefs requires a directory"},
            {{"--capture-intro"}, {}, "--capture-intro requires a directory"},
            {{"--capture-display"}, {}, "--capture-display requires a directory"},
            {{"--capture-gameover"}, {}, "--capture-gameover requires a directory"},
            {{"--capture-save"}, {}, "--capture-save requires a directory"},
            {{"--record"}, {}, "--record requires a file"},
            {{"--replay"}, {}, "--replay requires a recorded file"},
            {{"--game", "a", "--game", "b"}, {}, "Unknown argument --game. " + usage},
            {{"--skip-intro", "--skip-intro"}, {}, "Unknown argument --skip-intro. " + usage},
            {{"--dev", "--dev"}, {}, "Unknown argument --dev. " + usage},
            {{"--prepare-music", "--prepare-music"}, {}, "Unknown argument --prepare-music. " + usage},
            {{"--dev"}, "1", "Unknown argument --dev. " + usage},
            {{"--start", "SOL"}, {}, sandbox},
            {{"--start", "Sol"}, "01", sandbox},
            {{"--start", "6"}, {}, "start type must be 0..5 or sol"},
            {{"--start", "-1"}, {}, "start type must be 0..5 or sol"},
            {{"--start", "256"}, {}, "start type must be 0..5 or sol"},
            {{"--start", ""}, {}, "start type must be 0..5 or sol"},
            {{"--start", " 1"}, {}, "start type must be 0..5 or sol"},
            {{"--smoke-frames", "0"}, {}, "smoke frames must be in 1..300"},
            {{"--smoke-frames", "301"}, {}, "smoke frames must be in 1..300"},
            {{"--smoke-frames", "x"}, {}, "invalid smoke frame count"},
            {{"--smoke-frames", ""}, {}, "invalid smoke frame count"},
            {{"--smoke-frames", "99999999999999999999999"}, {}, "invalid smoke frame count"},
            {{"--Game", "x"}, {}, "Unknown argument --Game. " + usage},
            {{"--game=x"}, {}, "Unknown argument --game=x. " + usage},
            {{""}, {}, "Unknown argument . " + usage},
            {{"stray\xFFword"}, {}, "Unknown argument stray\xEF\xBF\xBDword. " + usage},
            {{"--root", "/nonexistent-orvane-root"}, {}, "Cannot resolve root: No such file or directory"},
        };
    }();
    return kRows;
}

}  // namespace orvane::testing_support
