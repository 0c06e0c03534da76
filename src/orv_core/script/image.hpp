// The mission-script image: the DOS game's mission bytecode and mission records, cut out
// of its executable with every absolute address turned into a relocatable pointer word.
// The content pipeline writes it with `Image::encode` and proves it with `Image::from_bytes`;
// the script engine reads missions, states and conditions through the accessors here and
// steps over code with the walkers of bytecode.cpp. Every read is bounded by the blob.
#pragma once

#include "orv_core/base/result.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace orv_core::script {

// A pointer word of the blob: 0 is Null; bit 30 (with bit 31 clear) marks a blob offset
// in the low 30 bits; bit 31 marks an index into the static words in the low 31 bits.
struct Pointer {
    enum class Kind : std::uint8_t { Null, Blob, Static };
    Kind kind = Kind::Null;
    std::uint32_t n = 0;

    static Pointer null() { return {}; }
    static Pointer blob(std::uint32_t target) { return {Kind::Blob, target}; }
    static Pointer static_word(std::uint32_t index) { return {Kind::Static, index}; }
    bool operator==(const Pointer&) const = default;
};

// "Null", "Blob(12)", "Static(3)": how a pointer is shown inside messages.
std::string debug_text(Pointer p);

// A mission record as read from the blob (the words at +4 and +24 are carried, unused).
struct MissionStruct {
    Pointer params;             // +0: the parameter destinations, Null when there are none
    Pointer static_base;        // +20: a Static pointer to the mission's first static word
    std::uint32_t offset = 0;   // the record's blob offset
    std::int32_t param_count = 0;  // +8
    std::int32_t exit_state = 0;   // +12: negative for none
    std::int32_t local_count = 0;  // +16
    std::int32_t word24 = 0;       // +24
};

// One step of the statement walker: the statement's opcode and the position after it.
struct StatementStep {
    std::uint8_t opcode = 0;
    std::uint32_t next = 0;
};

class Image {
public:
    static constexpr std::uint32_t kMaxMissions = 1024;
    static constexpr std::uint32_t kMaxStaticWords = 1024;
    static constexpr std::uint32_t kMaxRelocations = 65536;

    // Parses a stored image, applies the built-in corrections when it is the one known
    // release's, and checks every pointer word and every mission's table entry.
    static Result<Image> from_bytes(std::span<const std::uint8_t> bytes);

    // The stored form: "ORSC", the mission-table offset, the mission count, the static-word
    // count, the relocation count and offsets (ascending), the blob length and the blob.
    static std::vector<std::uint8_t> encode(std::span<const std::uint8_t> blob, std::uint32_t mission_table,
                                            std::uint32_t mission_count, std::uint32_t static_words,
                                            const std::set<std::uint32_t>& relocations);

    const std::vector<std::uint8_t>& blob() const { return blob_; }
    const std::set<std::uint32_t>& relocations() const { return relocations_; }
    std::uint32_t mission_table() const { return mission_table_; }
    std::uint32_t mission_count() const { return mission_count_; }
    std::uint32_t static_words() const { return static_words_; }

    // Reads at a blob offset; "script read past the region at {:#x}" names the first
    // offset of the value when it does not lie inside the blob.
    Result<std::uint8_t> byte(std::uint64_t offset) const;
    Result<std::uint32_t> raw(std::uint64_t offset) const;
    Result<std::int32_t> dword(std::uint64_t offset) const;
    Result<Pointer> pointer(std::uint64_t offset) const;

    // Missions, states and conditions.
    Result<Pointer> mission(std::uint32_t n) const;
    Result<MissionStruct> mission_struct(std::uint32_t n) const;
    Result<std::uint32_t> state(const MissionStruct& mission, std::int32_t s) const;
    Result<std::optional<std::uint32_t>> entry(std::uint32_t state_record) const;
    Result<std::uint32_t> conditions(std::uint32_t state_record) const;
    Result<std::uint32_t> condition(std::uint32_t state_record, std::uint32_t c) const;

    // Walkers over the bytecode (bytecode.cpp). They step over code without running or
    // validating it; their only refusals are failed reads and the texts they name.
    Result<std::uint32_t> skip_expression(std::uint32_t pos) const;
    Result<StatementStep> skip_statement(std::uint32_t pos) const;
    Result<std::uint32_t> skip_statements(std::uint32_t pos) const;
    Result<std::vector<std::int32_t>> reachable_states(const MissionStruct& mission) const;

private:
    struct Walked {
        StatementStep step;
        std::optional<std::int32_t> word;  // the last word operand of the statement
    };
    Result<Walked> walk_statement(std::uint64_t pos) const;
    Result<std::uint64_t> walk_expression(std::uint64_t pos) const;
    Result<std::uint64_t> walk_destination(std::uint64_t pos) const;

    std::vector<std::uint8_t> blob_;
    std::set<std::uint32_t> relocations_;
    std::uint32_t mission_table_ = 0;
    std::uint32_t mission_count_ = 0;
    std::uint32_t static_words_ = 0;
};

// "script read past the region at {:#x}".
Error read_past(std::uint64_t offset);

}  // namespace orv_core::script
