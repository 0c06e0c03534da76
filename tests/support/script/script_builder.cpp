/*
 * Turns missions described as data into a packed script image: Code collects bytecode, and
 * ScriptBlob collects bytes together with the offsets of its pointer words. build_script writes
 * code, state records, mission records and the mission table in that order, so a pointer's target
 * is already placed when the pointer is written and nothing needs patching. The offsets noted in
 * Layout on the way feed the later passes. load_script then encodes the result and parses it back
 * into an Image.
 */
#include "support/script/script_builder.hpp"

#include "orv_core/script/image.hpp"

#include <gtest/gtest.h>

namespace orv_test::script {

Code& Code::op(std::uint8_t opcode) {
    out_.push_back(opcode);
    return *this;
}
Code& Code::word(std::int32_t w) {
    // Low byte first, and shifted as unsigned so that negative values keep their bit pattern: 258
    // gives 02 01 00 00, -1 gives four FF bytes.
    for (int k = 0; k < 4; ++k) out_.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(w) >> (8 * k)));
    return *this;
}
Code& Code::text(std::string_view s) {
    out_.insert(out_.end(), s.begin(), s.end());
    out_.push_back(0);
    return *this;
}
Code& Code::constant(std::int32_t v) { return op(2).word(v); }
Code& Code::go_to(std::int32_t state) { return op(9).word(state); }
Code& Code::end() { return op(0); }
Code& Code::player(std::int32_t n) { return op(3).word(n); }
Code& Code::global(std::int32_t n) { return op(4).word(n); }
Code& Code::static_word(std::int32_t n) { return op(5).word(n); }
Code& Code::local(std::int32_t n) { return op(6).word(n); }
// The same bytes as player(n): whether they read or store depends on where they stand in the code.
Code& Code::to_player(std::int32_t n) { return op(3).word(n); }
Code& Code::to_global(std::int32_t n) { return op(4).word(n); }
Code& Code::to_static(std::int32_t n) { return op(5).word(n); }
Code& Code::to_local(std::int32_t n) { return op(6).word(n); }
Code& Code::then(const Code& more) {
    out_.insert(out_.end(), more.out_.begin(), more.out_.end());
    return *this;
}

ScriptBlob& ScriptBlob::raw(const Bytes& b) {
    blob.insert(blob.end(), b.begin(), b.end());
    return *this;
}
ScriptBlob& ScriptBlob::word(std::uint32_t w) {
    for (int k = 0; k < 4; ++k) blob.push_back(static_cast<std::uint8_t>(w >> (8 * k)));
    return *this;
}
ScriptBlob& ScriptBlob::blob_pointer(std::uint32_t target) {
    // Noted before the word is written, while here() is still the pointer's own offset.
    relocations.insert(here());
    // Targets must stay below 0x40000000 to leave the top two bits to the tag; target 0x24 is
    // stored as 0x40000024.
    return word(0x40000000u | target);
}
ScriptBlob& ScriptBlob::static_pointer(std::uint32_t index) {
    relocations.insert(here());
    return word(0x80000000u | index);
}
ScriptBlob& ScriptBlob::null_pointer() {
    relocations.insert(here());
    return word(0);
}
ScriptBlob& ScriptBlob::pad_to(std::uint32_t size) {
    // A blob already past size is left as it is, not cut.
    if (blob.size() < size) blob.resize(size, 0);
    return *this;
}

Bytes ScriptBlob::image(std::uint32_t mission_table, std::uint32_t mission_count, std::uint32_t static_words) const {
    return orv_core::script::Image::encode(blob, mission_table, mission_count, static_words, relocations);
}

BuiltScript build_script(const std::vector<Mission>& missions, std::uint32_t static_words, const Placement& placement) {
    BuiltScript out;
    out.mission_count = static_cast<std::uint32_t>(missions.size());
    out.static_words = static_words;
    ScriptBlob& b = out.blob;
    Layout& l = out.layout;
    l.states.resize(missions.size());
    l.entries.resize(missions.size());
    l.conditions.resize(missions.size());

    b.pad_to(placement.start);

    // Code first: parameter destinations, entries and conditions.
    std::vector<std::optional<std::uint32_t>> params(missions.size());
    for (std::size_t m = 0; m < missions.size(); ++m) {
        if (missions[m].params) {
            params[m] = b.here();
            b.raw(missions[m].params->bytes());
        }
        for (const State& s : missions[m].states) {
            std::optional<std::uint32_t> entry;
            if (s.entry) {
                entry = b.here();
                b.raw(s.entry->bytes());
            }
            // Pushed even when there is no entry, so that the index in entries stays the state's
            // number.
            l.entries[m].push_back(entry);
            std::vector<std::uint32_t> conditions;
            for (const Code& c : s.conditions) {
                conditions.push_back(b.here());
                b.raw(c.bytes());
            }
            l.conditions[m].push_back(conditions);
        }
    }
    // State records: entry pointer, condition count, condition pointers.
    for (std::size_t m = 0; m < missions.size(); ++m) {
        for (std::size_t s = 0; s < missions[m].states.size(); ++s) {
            l.states[m].push_back(b.here());
            if (auto e = l.entries[m][s])
                b.blob_pointer(*e);
            else
                b.null_pointer();
            // The count precedes the pointers, so the record of a state with two conditions takes
            // 16 bytes.
            b.word(static_cast<std::uint32_t>(l.conditions[m][s].size()));
            for (std::uint32_t c : l.conditions[m][s]) b.blob_pointer(c);
        }
    }
    // Mission records.
    for (std::size_t m = 0; m < missions.size(); ++m) {
        const Mission& mission = missions[m];
        l.missions.push_back(b.here());
        if (params[m])
            b.blob_pointer(*params[m]);
        else
            b.null_pointer();
        // Seven words come before the state pointers, so the pointer to state s lies 28 + 4s bytes
        // from the record's start.
        b.word(0);
        b.word(static_cast<std::uint32_t>(mission.param_count));
        b.word(static_cast<std::uint32_t>(mission.exit_state));
        b.word(static_cast<std::uint32_t>(mission.local_count));
        // Static word 0 is a real base, stored as 0x80000000 and so distinct from the zero word
        // for none.
        if (mission.static_base)
            b.static_pointer(*mission.static_base);
        else
            b.null_pointer();
        b.word(0);
        for (std::uint32_t s : l.states[m]) b.blob_pointer(s);
    }
    // The mission table closes the region.
    if (placement.mission_table) {
        EXPECT_LE(b.here(), *placement.mission_table) << "the mission records run past the mission table's place";
        b.pad_to(*placement.mission_table);
    }
    l.mission_table = b.here();
    for (std::uint32_t m : l.missions) b.blob_pointer(m);
    return out;
}

LoadedScript load_script(const std::vector<Mission>& missions, std::uint32_t static_words) {
    LoadedScript out{build_script(missions, static_words), {}};
    auto image = orv_core::script::Image::from_bytes(out.built.image());
    EXPECT_TRUE(image.ok()) << image.error().text;
    if (image) out.image = std::move(*image);
    return out;
}

}  // namespace orv_test::script
