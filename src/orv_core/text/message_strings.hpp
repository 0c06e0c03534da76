// The DOS game's message tables: up to 64 numbered tables of up to 512 short texts in its
// 8-bit character set with control bytes, looked up by 16-bit message id (bit 15 set, the
// table in bits 9..14, the index in bits 0..8). `Messages` keeps views into the payload
// `base:text/messages` and must not outlive it; `encode` writes that payload.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace orv_core::message_strings {

using View = std::span<const std::uint8_t>;

// One table for the encoder: its id and its strings (bytes without terminator).
struct Table {
    std::uint8_t id = 0;
    std::vector<std::vector<std::uint8_t>> strings;
};

inline constexpr std::uint8_t kTableLimit = 64;
inline constexpr std::size_t kMaxStrings = 512;

class Messages {
public:
    // Reads the packed tables: repeated (id below 64, 16-bit count 1..512, that many
    // zero-terminated strings) to the end of the payload.
    static Result<Messages> from_bytes(View bytes);

    // The stored bytes of a message, control codes kept; nothing for an unknown id.
    std::optional<View> get(std::uint16_t id) const;
    // The message as plain UTF-8 text.
    std::optional<std::string> text(std::uint16_t id) const;

    const std::map<std::uint8_t, std::vector<View>>& tables() const { return tables_; }

private:
    std::map<std::uint8_t, std::vector<View>> tables_;
};

// The plain text of stored message bytes: control codes dropped (0x0D becomes a line
// feed, 0xFF an ellipsis), the upper half read as Latin-1. Never fails.
std::string plain(View bytes);

Result<std::vector<std::uint8_t>> encode(std::span<const Table> tables);

}  // namespace orv_core::message_strings
