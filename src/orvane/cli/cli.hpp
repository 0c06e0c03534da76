// The answers the program gives before anything else runs: the help text and the version
// line, and the one-line usage that also ends the "Unknown argument" message.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvane::cli {

// The version of both programs: the game's version line and the launcher, which compares
// releases with it, read it from here.
inline constexpr std::string_view kVersion = "0.9.27";

std::string_view version_line();
std::string_view usage_text();
// Twenty lines joined by line feeds, without a final one.
std::string help_text();

// The text to print for the arguments after the program name: the help text when any
// argument asks for help, else the version line when one asks for the version, else
// nothing. Every argument is looked at, also one that stands where an option's value would.
std::optional<std::string> early_answer(std::span<const std::string> args);

}  // namespace orvane::cli
