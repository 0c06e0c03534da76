// Bracket text macros: the inline "[Xy..." codes of the DOS game's script, news and
// message texts. `expand` turns such a text into plain bytes, asking a `Macros` object for
// every value that depends on the game (names, cash, dates, systems, random words, script
// queries). The expander holds no state; texts and results are bytes in the DOS game's
// 8-bit character set, and control bytes below 32 pass through for the text renderers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::script::brackets {

// What the macros ask of the game, in the order of the DOS engine's table of operations.
// Texts are byte strings that `expand` copies as they stand.
class Macros {
public:
    virtual ~Macros() = default;

    // The seed of a variable: class letter 'G', 'L' or 'R' and its number (0 for 'R').
    virtual std::uint32_t seed(std::uint8_t letter, std::int32_t number) = 0;
    // The text a named script query yields for the seed; empty when none or on failure.
    virtual std::string query(std::uint32_t seed, std::string_view name) = 0;
    virtual std::string commander() = 0;
    virtual std::int64_t cash() = 0;  // in tenths of a credit
    virtual std::uint32_t today() = 0;
    virtual std::string name(std::uint32_t kind, std::uint32_t seed) = 0;
    virtual std::string date(std::uint32_t day) = 0;
    virtual std::string ostrel_rating() = 0;
    virtual std::string military_rank(std::uint32_t navy) = 0;  // 0 or 1
    virtual std::string ship_model_name() = 0;
    virtual std::uint32_t ship_seed() = 0;
    virtual std::string model_name(std::uint32_t index) = 0;
    virtual std::string current_system_name() = 0;
    // The number form passes a number and an empty argument; the argument form no number.
    virtual std::uint32_t select_system(std::uint32_t seed, std::optional<std::int32_t> number,
                                        std::string_view argument) = 0;
    virtual std::string system_name(std::uint32_t system) = 0;
    virtual std::string system_object_name(std::uint32_t seed, std::uint32_t system) = 0;
    virtual std::string system_place_name(std::uint32_t seed, std::uint32_t system) = 0;
    virtual void reset_random_word(std::int32_t index) = 0;
};

// The text with every macro replaced. Never fails: an unknown pair writes "[" alone.
std::string expand(std::string_view text, Macros& macros);

// The pieces of an argument list split at commas outside double quotes and round
// brackets, without the commas. An empty text gives one empty piece.
std::vector<std::string_view> alternatives(std::string_view text);

// The seeded choice below n: ((t >> 16) * n mod 2^32) >> 16 with t = rotl(s, 5) + 2s.
std::uint32_t choice(std::uint32_t seed, std::uint32_t n);

}  // namespace orv_core::script::brackets
