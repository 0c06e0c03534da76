// Bounded reading of outside files: a file is read whole, only as a regular file (a
// symbolic link is never followed), within a size limit; and the plain whole-file write.
// Callers turn the outcome into the texts their own formats use; `path_text` is how a
// path is shown in any message.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace orv_core::files {

enum class ReadFault : std::uint8_t {
    None,
    Missing,     // nothing at the path
    NotRegular,  // a link, a folder, a device
    TooLarge,    // larger than the limit
    Io,          // the system refused to open or read it
};

struct ReadOutcome {
    ReadFault fault = ReadFault::None;
    std::vector<std::uint8_t> bytes;  // the content when fault is None
    std::uint64_t size = 0;           // the size the system reported (also for TooLarge)
    std::string system_text;          // the system's error text for Io
    bool grew = false;                // TooLarge seen while reading: the file grew past the limit
};

// Whether a symbolic link at the path is followed to the file it names.
enum class Links : std::uint8_t {
    Refuse,  // a link counts as NotRegular
    Follow,  // a link to a regular file is read (a dangling one is Missing)
};

// Reads the file at `path` when it is a regular file (not followed through a link unless
// `links` says so) of at most `limit` bytes. The size is checked before and after reading,
// so a file that grows past the limit while it is read is refused too.
ReadOutcome read_regular(const std::filesystem::path& path, std::uint64_t limit, Links links = Links::Refuse);

// Reads the last `count` bytes of the regular file at `path` (a link is not followed), or the
// whole file when it is no longer: for logs, whose end is what matters however long they
// grew. `size` is the whole file's size, so a caller sees whether the bytes were cut from
// a longer file. Never TooLarge.
ReadOutcome read_tail(const std::filesystem::path& path, std::uint64_t count);

// Writes `bytes` to `path`, creating the file or truncating it, in one pass and without a
// temporary file: for pictures, whose half-written copy harms nothing, or for the temporary
// file of a caller that renames it into place. The error is the system's text alone.
Result<void> write_whole(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// The same, the bytes made a part at a time: `next` gives each part in turn (the view need
// only last until the next call) and an empty one at the end.
Result<void> write_whole(const std::filesystem::path& path, const std::function<std::span<const std::uint8_t>()>& next);

// The path as text for messages: its bytes as UTF-8, invalid sequences replaced, and
// escaped as `text::shown_whole` does, so that a name holding ESC or a line feed shows
// as "\u{1b}" or "\n" and never acts on a terminal. Uncut: the user gave the path. A
// path handed to another program or written to a settings file is not escaped.
std::string path_text(const std::filesystem::path& path);

// The system's text for an errno value ("Permission denied").
std::string system_text(int error_number);

}  // namespace orv_core::files
