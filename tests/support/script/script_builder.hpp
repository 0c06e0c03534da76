// Builders of synthetic mission-script images: bytecode assembled opcode by opcode, and
// blobs with missions, states and conditions laid out as the script engine reads them,
// their pointer words relocated, packed with the image encoder.
#pragma once

#include "orv_core/script/image.hpp"

#include "support/bytes/byte_builder.hpp"

#include <cstdint>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

namespace orv_test::script {

// Bytecode: statements and expressions written as their bytes.
class Code {
public:
    Code& op(std::uint8_t opcode);       // a statement, expression or destination byte
    Code& word(std::int32_t w);          // a 32-bit operand
    Code& text(std::string_view s);      // a text operand with its zero byte
    Code& constant(std::int32_t v);      // the expression 02 with its word
    Code& go_to(std::int32_t state);     // statement 9
    // Expression leaves: a player variable (03), a global (04), a static (05), a local (06).
    Code& player(std::int32_t n);
    Code& global(std::int32_t n);
    Code& static_word(std::int32_t n);
    Code& local(std::int32_t n);
    // Destinations: a player variable, a global, a static or a local word.
    Code& to_player(std::int32_t n);
    Code& to_global(std::int32_t n);
    Code& to_static(std::int32_t n);
    Code& to_local(std::int32_t n);
    Code& end();                         // statement 0
    Code& then(const Code& more);
    const Bytes& bytes() const { return out_; }
    std::size_t size() const { return out_.size(); }

private:
    Bytes out_;
};

// A blob under construction: bytes, and pointer words with their relocations.
class ScriptBlob {
public:
    std::uint32_t here() const { return static_cast<std::uint32_t>(blob.size()); }
    ScriptBlob& raw(const Bytes& b);
    ScriptBlob& word(std::uint32_t w);             // a plain word, not relocated
    ScriptBlob& blob_pointer(std::uint32_t target);  // bit 30 and the target, relocated
    ScriptBlob& static_pointer(std::uint32_t index); // bit 31 and the index, relocated
    ScriptBlob& null_pointer();                     // a zero word, relocated
    ScriptBlob& pad_to(std::uint32_t size);         // zero bytes up to `size`
    // The stored image of this blob.
    Bytes image(std::uint32_t mission_table, std::uint32_t mission_count, std::uint32_t static_words) const;

    Bytes blob;
    std::set<std::uint32_t> relocations;
};

struct State {
    std::optional<Code> entry;       // none: a Null entry pointer
    std::vector<Code> conditions;    // each an expression followed by its statements
};

struct Mission {
    std::optional<Code> params;      // the parameter destinations; none: Null
    std::int32_t param_count = 0;
    std::int32_t exit_state = -1;
    std::int32_t local_count = 0;
    std::optional<std::uint32_t> static_base;  // none: Null
    std::vector<State> states;
};

// Where the builder put things, as blob offsets.
struct Layout {
    std::uint32_t mission_table = 0;
    std::vector<std::uint32_t> missions;                                  // record offsets
    std::vector<std::vector<std::uint32_t>> states;                       // [mission][state]
    std::vector<std::vector<std::optional<std::uint32_t>>> entries;       // [mission][state]
    std::vector<std::vector<std::vector<std::uint32_t>>> conditions;      // [mission][state][c]
};

struct BuiltScript {
    ScriptBlob blob;
    Layout layout;
    std::uint32_t mission_count = 0;
    std::uint32_t static_words = 0;
    Bytes image() const { return blob.image(layout.mission_table, mission_count, static_words); }
};

// Where build_script puts its parts: the code begins at `start` (zero bytes before it),
// and the mission table at `mission_table` when given (zero bytes before it), else right
// after the mission records.
struct Placement {
    std::uint32_t start = 0;
    std::optional<std::uint32_t> mission_table;
};

// Lays out code, state records, mission records and the mission table (last, as in the
// DOS game's region), every pointer relocated. A mission table placed before the end of
// the records is a fault of the caller's test (it fails and the table follows the records).
BuiltScript build_script(const std::vector<Mission>& missions, std::uint32_t static_words = 0,
                         const Placement& placement = {});

// build_script's image, loaded; a failure to load fails the calling test.
struct LoadedScript {
    BuiltScript built;
    orv_core::script::Image image;
};
LoadedScript load_script(const std::vector<Mission>& missions, std::uint32_t static_words = 0);

}  // namespace orv_test::script
