/*
 * Turns a SaveGame into checked JSON text and back. One member table per record drives both its
 * writing and its reading, so the two directions share their keys. encode_game validates, writes
 * and then checks the size. decode_game checks the size, gives legacy_refusal the first look, then
 * reads a small header whose format and version choose between the current record and the earlier
 * snapshot. The limits on a save's content sit in validate, which encoding and the decoding of
 * current saves both call.
 */
#include "orvane/saves/save_game.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/base/text.hpp"
#include "orv_core/json/members.hpp"

#include <set>
#include <span>

namespace orvane::saves {
namespace {

using orv_core::Error;
using orv_core::format;
using orv_core::json::member;
using orv_core::json::Unknown;
constexpr auto kRequired = orv_core::json::Presence::Required;
constexpr auto kNone = orv_core::json::Presence::Optional;
constexpr auto kLeftOut = orv_core::json::Presence::Omissible;
constexpr auto kDefault = orv_core::json::Presence::Defaulted;

// The key strings are the file format. Renaming one changes what is written and what is accepted
// together, and since these records are read with Unknown::Refuse, a save that holds the old key
// is then refused.
const auto kMissionMembers = orv_core::json::Members{
    "Mission",
    member("id", &Mission::id, kRequired),
    member("system", &Mission::system, kNone),
    member("completed", &Mission::completed, kDefault),
};

const auto kCommanderMembers = orv_core::json::Members{
    "Commander",
    member("name", &Commander::name, kDefault),
    member("ranks", &Commander::ranks, kDefault),
    member("missions", &Commander::missions, kDefault),
};

const auto kSaveMembers = orv_core::json::Members{
    "SaveGame",
    member("format", &SaveGame::format, kRequired),
    member("version", &SaveGame::version, kRequired),
    member("commander", &SaveGame::commander, kRequired),
    member("state", &SaveGame::state, kRequired),
    member("navigation", &SaveGame::navigation, kLeftOut),
    member("original_flight", &SaveGame::original_flight, kDefault),
    member("acceleration", &SaveGame::acceleration, kDefault),
};

// The first two keys of any save; the reader skips every other key.
struct Header {
    std::string format;
    std::uint32_t version = 0;
};
const auto kHeaderMembers = orv_core::json::Members{
    "Header",
    member("format", &Header::format, kRequired),
    member("version", &Header::version, kRequired),
};

// The earlier snapshot: its flight record alone.
struct SaveV1 {
    std::string format;
    std::uint32_t version = 0;
    flight::Flight state;
};
// format and version are listed again, though the header has given them, because this table is
// read with Unknown::Refuse and would otherwise reject both keys.
const auto kSnapshotMembers = orv_core::json::Members{
    "SaveV1",
    member("format", &SaveV1::format, kRequired),
    member("version", &SaveV1::version, kRequired),
    member("state", &SaveV1::state, kRequired),
};

// One record read from the whole document from its first token: the header and then the
// record it chooses are read from the same tokens, so the text is tokenised once.
template <class T, class M>
orv_core::Result<T> read_whole(orv_core::json::Reader& in, const M& members, Unknown unknown) {
    // An earlier reading has moved the reader on, so each one has to go back to the start before
    // it reads.
    in.rewind({});
    T record{};
    ORV_TRY_VOID(members.read(in, record, unknown));
    ORV_TRY_VOID(in.finish());
    return record;
}

Error unsupported_format(std::string_view found) {
    return Error{format("Unsupported save format {}; expected {}.", orv_core::text::quoted(found), orv_core::text::quoted(kFormat))};
}

}  // namespace

std::string default_commander() { return "Tarquell"; }

void Mission::write_json(orv_core::json::Writer& out) const { kMissionMembers.write(out, *this); }

orv_core::Result<Mission> Mission::read_json(orv_core::json::Reader& in) {
    Mission m;
    // A misspelt key fails the reading instead of being dropped silently, in a nested record as at
    // the top level.
    ORV_TRY_VOID(kMissionMembers.read(in, m, Unknown::Refuse));
    return m;
}

void Commander::write_json(orv_core::json::Writer& out) const { kCommanderMembers.write(out, *this); }

orv_core::Result<Commander> Commander::read_json(orv_core::json::Reader& in) {
    Commander c;  // a missing name is the default commander's
    ORV_TRY_VOID(kCommanderMembers.read(in, c, Unknown::Refuse));
    return c;
}

// Format, version, original_flight and acceleration keep the values of a fresh SaveGame.
// decode_game relies on this when it builds a current save from a snapshot.
SaveGame SaveGame::create(Commander commander, flight::Flight state,
                          std::optional<navigation::NavigatorSave> navigation) {
    SaveGame save;
    save.commander = std::move(commander);
    save.state = std::move(state);
    save.navigation = std::move(navigation);
    return save;
}

void SaveGame::write_json(orv_core::json::Writer& out) const { kSaveMembers.write(out, *this); }

orv_core::Result<SaveGame> SaveGame::read_json(orv_core::json::Reader& in) {
    SaveGame save;
    ORV_TRY_VOID(kSaveMembers.read(in, save, Unknown::Refuse));
    return save;
}

// The first failed check gives the error. encode_game calls this before writing and decode_game
// after reading, so a stricter rule added here also refuses files that were saved before it.
orv_core::Result<void> SaveGame::validate() const {
    if (format != kFormat) return unsupported_format(format);
    // Inside this method `format` is the member string, which hides the function of that name;
    // hence the full orv_core::format in these messages.
    if (version != kVersion)
        return Error{orv_core::format("Unsupported save version {}; this build writes version {}.", version, kVersion)};
    // Measured in bytes, not characters, so a name with multi-byte letters reaches the limit
    // sooner.
    if (commander.name.size() > kMaxNameBytes)
        return Error{orv_core::format("Commander name is longer than {} bytes.", kMaxNameBytes)};
    if (orv_core::text::has_control_character(commander.name)) return Error{"Commander name contains a control character."};
    using orv_core::text::with_detail;
    for (std::uint32_t rank : commander.ranks)
        if (rank > kMaxRank)
            return Error{with_detail("Commander rank is out of range.", orv_core::format("{}, above {}", rank, kMaxRank))};
    // Checked before the loop, so the set of ids cannot outgrow kMaxMissions.
    if (commander.missions.size() > kMaxMissions)
        return Error{with_detail("Save has too many mission records.",
                                 orv_core::format("{}, above {}", commander.missions.size(), kMaxMissions))};
    std::set<std::uint32_t> ids;
    // insert reports false in `second` for an id already in the set. With ids 4, 9, 4 the third
    // record is refused as "id 4". An id above the limit is refused without being inserted.
    for (const Mission& m : commander.missions)
        if (m.id > kMaxMissionId || !ids.insert(m.id).second)
            return Error{with_detail("Save has an invalid or duplicate mission id.", orv_core::format("id {}", m.id))};
    ORV_TRY_VOID(state.validate());
    // A save without navigation is valid; the record is checked only when present.
    if (navigation) ORV_TRY_VOID(navigation->validate());
    if (acceleration > kMaxAcceleration)
        return Error{with_detail("Save has an invalid time-acceleration step.",
                                 orv_core::format("`acceleration` is {}, above {}", acceleration, kMaxAcceleration))};
    return {};
}

orv_core::Result<std::string> encode_game(const SaveGame& save) {
    // Comes first, so an invalid save yields an error and no bytes that a caller could write to a
    // file.
    ORV_TRY_VOID(save.validate());
    orv_core::json::Writer w;
    // A game's save is some hundreds of kilobytes: its room is taken once, up to the limit
    // (pages that are never written are never touched).
    w.reserve(kSaveLimit + 1);
    save.write_json(w);
    auto document = w.take_document();
    if (!document) return Error{format("Cannot encode save: {}", document.error().text)};
    // A document of exactly kSaveLimit bytes passes, here and in decode_game. With one limit on
    // both sides, no save is written that the decoder would refuse for its size.
    if (document->size() > kSaveLimit)
        return Error{format("Save is {} bytes, larger than the {}-byte limit.", document->size(), kSaveLimit)};
    return document;
}

orv_core::Result<SaveGame> decode_game(std::string_view bytes) { return decode_game(bytes, kDosScrambler); }

orv_core::Result<SaveGame> decode_game(std::string_view bytes, const std::optional<LegacyScrambler>& scrambler) {
    if (bytes.size() > kSaveLimit) return Error{format("Save exceeds the {}-byte limit.", kSaveLimit)};
    if (bytes.empty()) return Error{"Save is empty."};
    const std::span<const std::uint8_t> raw(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // Runs before the JSON reading, whose failure would only say that the file is not JSON. No
    // refusal means just that the bytes go on to that reading, not that they hold a save.
    if (auto refusal = legacy_refusal(raw, scrambler)) return std::move(*refusal);

    orv_core::json::Reader tokens(bytes);
    // Other keys are skipped so that a save of a newer version, with keys this build does not
    // know, still gets the message about its version.
    auto header = read_whole<Header>(tokens, kHeaderMembers, Unknown::Skip);
    if (!header) return Error{format("Invalid save (not JSON): {}", header.error().text)};
    // Each format has its own version numbers, so the format is compared before the version means
    // anything.
    if (header->format == kFormat) {
        // Versions below the current one were never written in this format: the newer
        // text would be false for them.
        if (header->version < kVersion)
            return Error{format("Unsupported save version {}; this build writes version {}.", header->version, kVersion)};
        if (header->version > kVersion)
            return Error{format("Save version {} is newer than this build's version {}.", header->version, kVersion)};
        // The version matches by now, so a key outside the table is an error and is no longer
        // skipped.
        auto save = read_whole<SaveGame>(tokens, kSaveMembers, Unknown::Refuse);
        if (!save) return Error{format("Invalid save v{}: {}", kVersion, save.error().text)};
        // The tables settle keys and types; ranges, counts and duplicate ids are left to this
        // call.
        ORV_TRY_VOID(save->validate());
        return save;
    }
    if (header->format == kSnapshotFormat) {
        if (header->version != kSnapshotVersion)
            return Error{format("Unsupported version-1 snapshot version {}; only 1 is known.", header->version)};
        auto snapshot = read_whole<SaveV1>(tokens, kSnapshotMembers, Unknown::Refuse);
        if (!snapshot) return Error{format("Invalid version-1 snapshot: {}", snapshot.error().text)};
        // The flight record must pass its check before it is moved into the new save. The
        // snapshot's table has no commander, so the upgraded save gets the default one.
        ORV_TRY_VOID(snapshot->state.validate());
        // The upgrade is not validated as a whole: its flight record has passed its check.
        return SaveGame::create(Commander::defaults(), std::move(snapshot->state));
    }
    return unsupported_format(header->format);
}

}  // namespace orvane::saves
