/*
 * Makes save records from one sample commander and builds old-format commander files in stages.
 * string_block lays out the text, plain_block wraps it between zero-run encoded sections,
 * scrambled enciphers the result and appends the final key, and commander_file joins prefix,
 * padding and blocks. The stages share no state beyond the scrambler's seed and step. A size that
 * cannot be met or a failed time change aborts the process instead of returning an error.
 */
#include "support/saves/builders.hpp"

#include "orv_core/base/little_endian.hpp"
#include "support/player/records.hpp"

#include <algorithm>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>

namespace orv_test::saves {

using orvane::saves::SaveGame;
namespace le = orv_core::le;

SaveGame sample_save() {
    orvane::saves::Commander commander;
    commander.name = "Ilsa Marrow";
    commander.ranks = {12, 340};
    // One open mission with a system and one completed without, so the optional field is covered
    // both set and unset.
    commander.missions = {{.id = 7, .system = 0x00420017, .completed = false}, {.id = 9, .system = std::nullopt, .completed = true}};
    SaveGame save = SaveGame::create(std::move(commander), orv_test::player::in_flight());
    save.original_flight = true;
    save.acceleration = 2;
    return save;
}

SaveGame save_of_size(std::size_t size) {
    SaveGame save = sample_save();
    save.state.script_name = std::string();
    // Measured with an empty name, so the shortfall is the padding: a base of 2000 and a size of
    // 2100 give 100 letters. This relies on the encoder spending one byte on each letter.
    const std::size_t base = orvane::saves::encode_game(save)->size();
    // The subtraction below is unsigned and would wrap to a huge length.
    if (size < base) std::abort();
    save.state.script_name = std::string(size - base, 'p');
    return save;
}

namespace {

std::uint32_t test_step(std::uint32_t key, std::int16_t word) {
    // Rotates the key left by 3, then adds with wrap at 32 bits. The word is made unsigned first
    // so that a negative one is not sign-extended: key 1 and word -1 give 8 + 65535 + 12059 =
    // 77602.
    return ((key << 3) | (key >> 29)) + static_cast<std::uint16_t>(word) + 0x2F1Bu;
}

}  // namespace

orvane::saves::LegacyScrambler test_scrambler() { return {.seed = 0x5EED1234u, .step = &test_step}; }

std::vector<std::uint8_t> zero_run(std::span<const std::uint8_t> plain) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < plain.size();) {
        if (plain[i] != 0) {
            out.push_back(plain[i++]);
            continue;
        }
        // The limit of 256 keeps run - 1 within a byte, and what is left starts a new pair: 300
        // zeros become 0, 255, 0, 43. A single zero grows to 0, 0.
        std::size_t run = 0;
        while (i < plain.size() && plain[i] == 0 && run < 256) ++i, ++run;
        out.push_back(0);
        out.push_back(static_cast<std::uint8_t>(run - 1));
    }
    return out;
}

std::vector<std::uint8_t> string_block(std::string_view name, std::optional<std::string_view> location,
                                       std::size_t size, bool terminate) {
    std::vector<std::uint8_t> s(size, 0);
    // The buffer is already zero, so a terminator exists unless 'z' overwrites it. The text and
    // the byte after it must fit in `size`, which is not checked here. A name over 23 characters
    // leaves no room for its zero before offset 53.
    auto put = [&](std::size_t at, std::string_view text) {
        std::copy(text.begin(), text.end(), s.begin() + static_cast<std::ptrdiff_t>(at));
        if (!terminate) s[at + text.size()] = 'z';
    };
    put(29, name);
    if (location) put(53, *location);
    s[5] = 'K';  // something before the fields
    return s;
}

std::vector<std::uint8_t> plain_block(std::span<const std::uint8_t> strings, std::size_t section1, std::size_t section2) {
    std::vector<std::uint8_t> s1(section1, 0), s2(section2, 0);
    // Splits the zeros into two runs, so section 1 begins 0, 2, 0x41 once encoded. The section
    // needs at least 4 bytes.
    s1[3] = 0x41;
    auto build = [&] {
        std::vector<std::uint8_t> b;
        le::put_u32(b, 17);
        const auto e1 = zero_run(s1);
        b.insert(b.end(), e1.begin(), e1.end());
        // Word k repeats the byte k + 1, from 0x01010101 to 0x40404040. The table and the 64 bytes
        // after it go in raw, without zero-run encoding.
        for (std::uint32_t k = 0; k < 64; ++k) le::put_u32(b, 0x01010101u * (k + 1));
        b.insert(b.end(), 64, std::uint8_t{0xC3});
        const auto e2 = zero_run(s2);
        b.insert(b.end(), e2.begin(), e2.end());
        const auto e3 = zero_run(strings);
        b.insert(b.end(), e3.begin(), e3.end());
        return b;
    };
    auto b = build();
    if (b.size() % 2 != 0) {
        // Scrambling works on 16-bit words, hence the even length. A run of zeros always encodes
        // to pairs, so one literal byte flips the parity wherever it splits the run. Section 2
        // must not be empty here.
        s2[section2 / 2] = 0x5A;
        b = build();
    }
    return b;
}

std::vector<std::uint8_t> scrambled(std::span<const std::uint8_t> plain) { return scrambled(plain, test_scrambler()); }

orvane::saves::LegacyScrambler still_scrambler() {
    // With a constant key each word is XORed with 0x5EED, and the check value appended is the seed
    // itself.
    return {.seed = 0x0BAD5EEDu, .step = [](std::uint32_t key, std::int16_t) { return key; }};
}

std::vector<std::uint8_t> scrambled(std::span<const std::uint8_t> plain, const orvane::saves::LegacyScrambler& scrambler) {
    std::vector<std::uint8_t> out(plain.begin(), plain.end());
    std::uint32_t key = scrambler.seed;
    for (std::size_t i = 0; i + 1 < out.size(); i += 2) {
        const std::uint16_t word = le::u16(out, i);
        le::set_u16(out, i, static_cast<std::uint16_t>(word ^ (key & 0xFFFF)));
        // The step takes the plain word, so a reader has to unscramble each word before it can
        // derive the next key.
        key = scrambler.step(key, static_cast<std::int16_t>(word));
    }
    // The key left after the last word serves as the check value and is appended unscrambled.
    le::put_u32(out, key);
    return out;
}

std::vector<std::uint8_t> commander_file(std::span<const std::uint8_t> prefix,
                                         std::span<const std::vector<std::uint8_t>> blocks,
                                         std::optional<std::size_t> size) {
    std::vector<std::uint8_t> out(prefix.begin(), prefix.end());
    for (const auto& block : blocks) {
        const auto s = scrambled(block);
        out.insert(out.end(), s.begin(), s.end());
    }
    // The padding goes between the prefix and the blocks, which keeps the blocks at the very end.
    // With 6 prefix bytes, 100 block bytes and a size of 200, 94 bytes are inserted at offset 6. A
    // smaller size changes nothing.
    if (size && *size > out.size()) out.insert(out.begin() + static_cast<std::ptrdiff_t>(prefix.size()), *size - out.size(), std::uint8_t{0xAA});
    return out;
}

std::vector<std::uint8_t> commander_file(std::string_view name, std::optional<std::string_view> location, bool header) {
    std::vector<std::uint8_t> prefix = {0x02, 0x00, 0x00, 0x00, 0xAA, 0xAA};
    if (header) prefix[0] = 0x01;
    const std::vector<std::vector<std::uint8_t>> blocks = {plain_block(string_block(name, location))};
    return commander_file(prefix, blocks);
}

std::string as_text(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

void set_time(const std::filesystem::path& path, std::int64_t seconds, std::int64_t nanoseconds) {
    // utimensat takes the access time first and the modification time second; both get the same
    // value.
    const timespec times[2] = {{.tv_sec = seconds, .tv_nsec = nanoseconds}, {.tv_sec = seconds, .tv_nsec = nanoseconds}};
    if (::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) std::abort();
}

}  // namespace orv_test::saves
