/*
 * Turns a seed into a name by drawing parts from a table of strings. from_bytes splits the text
 * into 30 header words, 510 strings and a remainder, and keeps views into the caller's buffer, so
 * that buffer must outlive the object. generate scrambles the seed into a local RandomState and
 * steps it for each draw; expand, surname and the letter and digit helpers turn the draws into
 * text. The number and order of pick steps decide the result, so adding, dropping or swapping a
 * draw changes the names that existing seeds give.
 */
#include "orv_core/world/names.hpp"

#include "orv_core/base/little_endian.hpp"
#include "orv_core/fixed/wrapping.hpp"

namespace orv_core::names {

using fixed::rotl32;
using fixed::wrapping_add;
using fixed::wrapping_mul;

namespace {

// 30 header words of four bytes each.
constexpr std::size_t kHeaderSize = 120;
constexpr std::string_view kInsertMark = "\xFF\x30\x16";
constexpr std::string_view kUnknownName = "????";

// String ranges of the generator.
constexpr std::uint32_t kSurnameStems = 79;  // 10 stems, "s" or "son" appended
constexpr std::uint32_t kSurnames = 89;      // 138 surnames
constexpr std::uint32_t kFemaleNames = 224;  // 60 female first names
constexpr std::uint32_t kPrefixes = 394;     // 88 name prefixes

// (d * n) >> 16 in 32-bit arithmetic: a draw below n from a 16-bit output.
constexpr std::uint32_t scale(std::uint32_t d, std::uint32_t n) { return wrapping_mul(d, n) >> 16; }

// A draw of 0x8000 gives 0x8000 * 26 >> 16 = 13, the letter N; the largest 16-bit draw, 0xFFFF,
// gives 25, so the result stays within A..Z.
char letter(std::uint32_t d) { return static_cast<char>('A' + scale(d, 26)); }
char digit(std::uint32_t d) { return static_cast<char>('0' + scale(d, 10)); }

}  // namespace

Result<Names> Names::from_bytes(std::span<const std::uint8_t> text) {
    if (text.size() < kHeaderSize) return Error{"Name text is too short."};
    Names n;
    for (std::size_t k = 0; k < kHeaderWords; ++k) n.header_[k] = le::u32(text, 4 * k);
    n.strings_.reserve(kStrings);
    std::size_t start = kHeaderSize;
    std::size_t i = kHeaderSize;
    // The count is tested after ++i, so once the 510th string is stored, i is already past its
    // terminator, and that is where rest_ begins.
    for (; i < text.size() && n.strings_.size() < kStrings; ++i) {
        if (text[i] != 0) continue;
        n.strings_.emplace_back(reinterpret_cast<const char*>(text.data()) + start, i - start);
        start = i + 1;
    }
    if (n.strings_.size() < kStrings) return Error{"Name text must hold 510 strings."};
    n.rest_ = text.subspan(i);
    return n;
}

std::string_view Names::string(std::uint32_t index) const {
    // Nine bits reach 0..511, two more than there are strings, hence the size check.
    index &= 0x1FF;
    return index < strings_.size() ? strings_[index] : std::string_view{};
}

std::string Names::expand(std::uint32_t index, std::optional<std::string_view> insert) const {
    const std::string_view s = string(index);
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        // Near the end substr returns fewer than three bytes, which cannot match, so a cut-off
        // mark is copied as plain text.
        if (s.substr(i, kInsertMark.size()) != kInsertMark) {
            out.push_back(s[i++]);
            continue;
        }
        i += kInsertMark.size();
        if (!insert) continue;
        // A "[" in the insert is copied and the two bytes after it are skipped.
        for (std::size_t j = 0; j < insert->size(); ++j) {
            out.push_back((*insert)[j]);
            // With the loop's own ++j this moves three bytes on; a "[" near the end of the insert
            // simply ends the loop.
            if ((*insert)[j] == '[') j += 2;
        }
    }
    return out;
}

std::string Names::surname(RandomState& state) const {
    const std::uint32_t old_a = state.a;
    // Computed before pick_step changes the state, because bit 27 is tested further down.
    const std::uint32_t c = wrapping_add(wrapping_add(state.a, state.b), rotl32(state.b, 5));
    const std::uint32_t d = state.pick_step();  // the high half of c
    // Low bytes 25..255 take a whole surname; the other 25 of 256 values, about one in ten, build
    // one from a stem.
    if ((old_a & 0xFF) > 24) return std::string(string(kSurnames + scale(d, 138)));
    std::string name(string(kSurnameStems + scale(d, 10)));
    name += "s";
    if ((c & (1u << 27)) == 0) name += "on";
    return name;
}

std::optional<std::string> Names::generate(std::uint32_t kind, std::uint32_t seed) const {
    if (kind >= kKinds) return std::nullopt;
    RandomState st;
    if (kind <= 5) {
        st = {rotl32(seed, 7), wrapping_add(rotl32(seed, 16), seed)};
    } else {
        st = {wrapping_add(wrapping_add(rotl32(seed, 23), rotl32(seed, 27)), wrapping_add(rotl32(seed, 16), seed)),
              rotl32(seed, 27)};
    }
    auto male = [&](std::uint32_t d) { return std::string(string(scale(d, 105))); };
    auto female = [&](std::uint32_t d) { return std::string(string(kFemaleNames + scale(d, 60))); };
    // Kinds 3 and 5: the first step decides the gender, the second draws the name.
    auto first_name = [&]() {
        const std::uint32_t d1 = st.pick_step();
        const std::uint32_t a1 = st.a;
        // Bit 22 of a1 * 256 - d1, modulo 2^32, decides. Both values belong to the first step, so
        // a1 must be saved before the second.
        const bool is_female = ((wrapping_add(a1 << 8, 0u - d1)) & (1u << 22)) != 0;
        const std::uint32_t d2 = st.pick_step();
        return is_female ? female(d2) : male(d2);
    };

    switch (kind) {
        case 0: case 15: case 21:
            return std::string(kUnknownName);
        case 1: {
            // The first name has a statement of its own because the operands of + have no fixed
            // evaluation order, and it must be drawn before the surname.
            std::string name = male(st.pick_step());
            return name + " " + surname(st);
        }
        case 2: {
            std::string name = female(st.pick_step());
            return name + " " + surname(st);
        }
        case 3: {
            std::string name = first_name();
            return name + " " + surname(st);
        }
        case 4:
            // This draw is discarded but still moves the state on, so the surname comes from the
            // second step.
            st.pick_step();
            return std::string(string(kSurnames + scale(st.pick_step(), 138)));
        case 5:
            return first_name();
        case 16: case 17: {
            const std::string prefix(string(kPrefixes + scale(st.pick_step(), 88)));
            const std::uint32_t d = st.pick_step();
            // Word kind holds the first pattern's index and word kind + 12 the number of patterns:
            // kind 17 uses words 17 and 29, the last in the header.
            return expand(wrapping_add(header_[kind], scale(d, header_[kind + 12])), prefix);
        }
        case 18: {
            std::string code;
            // One statement per draw keeps the draws in order; the result has the form AB-123.
            code += letter(st.pick_step());
            code += letter(st.pick_step());
            code += '-';
            for (int i = 0; i < 3; ++i) code += digit(st.pick_step());
            return code;
        }
        case 19: {
            std::string code = " +";
            for (int i = 0; i < 3; ++i) code += digit(st.pick_step());
            code += letter(st.pick_step());
            return code;
        }
        case 20: {
            std::string code;
            code += letter(st.pick_step());
            code += letter(st.pick_step());
            code += "*  ";
            code += digit(st.pick_step());
            return code;
        }
        default: {  // 6..14
            // The surname takes its step before the pattern is drawn. Kinds 6..14 find their
            // counts in words 18..26.
            const std::string s = surname(st);
            const std::uint32_t d = st.pick_step();
            return expand(wrapping_add(header_[kind], scale(d, header_[kind + 12])), s);
        }
    }
}

}  // namespace orv_core::names
