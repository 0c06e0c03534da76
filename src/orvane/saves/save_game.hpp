// The save document: one JSON object holding the format name and version, the commander,
// the player's flight record, the navigator's record when there is one, the flight-state
// flag and the time-acceleration step; its check, its writer and its reader. The reader
// upgrades the earlier snapshot format (version 1) and hands a file that looks like a DOS
// game commander file to the recognition of saves/legacy, which refuses it. The codec
// works on bytes in memory; the saves folder (saves/folder) reads and writes the files.
#pragma once

#include "orv_core/base/result.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/navigation/navigator_save.hpp"
#include "orvane/saves/legacy.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orvane::saves {

inline constexpr std::string_view kFormat = "orvane-save";
inline constexpr std::uint32_t kVersion = 2;
inline constexpr std::string_view kSnapshotFormat = "orvane-experimental";
inline constexpr std::uint32_t kSnapshotVersion = 1;
// A whole document, its final line feed included, when writing and when reading.
inline constexpr std::size_t kSaveLimit = 1'048'576;

inline constexpr std::size_t kMaxNameBytes = 32;
inline constexpr std::uint32_t kMaxRank = 1'000'000;
inline constexpr std::size_t kMaxMissions = 256;
inline constexpr std::uint32_t kMaxMissionId = 1'000'000;
inline constexpr std::uint64_t kMaxAcceleration = 4;

// The default commander name, as a new text.
std::string default_commander();

// A mission kept with the commander.
struct Mission {
    std::uint32_t id = 0;
    std::optional<std::uint32_t> system;  // null: none
    bool completed = false;

    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<Mission> read_json(orv_core::json::Reader& in);
    friend bool operator==(const Mission&, const Mission&) = default;
};

struct Commander {
    std::string name = default_commander();
    std::array<std::uint32_t, 2> ranks{0, 0};
    std::vector<Mission> missions;

    // The commander of a new game.
    static Commander defaults() { return Commander{}; }

    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<Commander> read_json(orv_core::json::Reader& in);
    friend bool operator==(const Commander&, const Commander&) = default;
};

struct SaveGame {
    std::string format{kFormat};
    std::uint32_t version = kVersion;
    Commander commander;
    flight::Flight state;
    std::optional<navigation::NavigatorSave> navigation;  // absent: the key is left out
    bool original_flight = false;  // made while the DOS engine's flight state ran
    std::uint64_t acceleration = 0;  // time-acceleration step, 0..4

    // A record of the current format with the navigator's record when one is given,
    // `original_flight` false and `acceleration` 0; the save assembly sets those two
    // afterwards.
    static SaveGame create(Commander commander, flight::Flight state,
                           std::optional<navigation::NavigatorSave> navigation = std::nullopt);

    // Nothing, or the first failure's message.
    orv_core::Result<void> validate() const;

    void write_json(orv_core::json::Writer& out) const;
    static orv_core::Result<SaveGame> read_json(orv_core::json::Reader& in);
    friend bool operator==(const SaveGame&, const SaveGame&) = default;
};

// The document of a valid record: the pretty JSON form and one line feed.
orv_core::Result<std::string> encode_game(const SaveGame& save);

// The record of a whole file's bytes. A DOS-game commander file is recognised with the
// DOS game's scrambler (`kDosScrambler`); tests and fuzzing pass one of their own.
orv_core::Result<SaveGame> decode_game(std::string_view bytes);
orv_core::Result<SaveGame> decode_game(std::string_view bytes, const std::optional<LegacyScrambler>& scrambler);

}  // namespace orvane::saves
