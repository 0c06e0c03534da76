/*
 * Runs original commander files, built in memory, through recognition and import. Most tests hand
 * a whole file either to `decode_game`, which refuses it with a text saying what it found, or to
 * `legacy_import`, which returns the name and location or an error. The helpers flatten either
 * result into one string, so a table row can compare complete messages. The last two tests leave
 * files aside and feed raw bytes to the two lower steps, zero-run expansion and reading a text
 * field.
 */
#include "orvane/saves/legacy.hpp"

#include "orvane/saves/save_game.hpp"
#include "support/saves/builders.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using orvane::saves::legacy_expand;
using orvane::saves::legacy_import;
using orvane::saves::legacy_text_field;
namespace build = orv_test::saves;

// Must match the scrambler the builders apply to their files, or no block in them would be found.
// It is held as an optional because that is what `decode_game` takes.
const std::optional<orvane::saves::LegacyScrambler> kTest = build::test_scrambler();

// An unexpected success becomes "(accepted)", which equals no expected message, so it fails as an
// ordinary mismatch.
std::string decoded(const Bytes& file, const std::optional<orvane::saves::LegacyScrambler>& scrambler = kTest) {
    const auto r = orvane::saves::decode_game(build::as_text(file), scrambler);
    return r ? std::string("(accepted)") : r.error().text;
}

std::string imported(const Bytes& file) {
    const auto r = legacy_import(file, kTest);
    return r ? "name " + r->name + " in " + r->location.value_or("(none)") : r.error().text;
}

// `name` has to arrive already quoted and escaped, exactly as the message prints it; `size` is
// that of the whole file, not of the block.
std::string detected(std::size_t size, std::string_view name, std::string_view where) {
    return "Legacy commander file detected (" + std::to_string(size) + " bytes): commander " + std::string(name) +
           " in " + std::string(where) +
           ". The port imports original files read-only; the file was not modified. Use a native save (version 2).";
}

// Expected when the header gives the file away but no block in it can be read.
std::string not_valid(std::size_t size) {
    return "Legacy commander file detected (" + std::to_string(size) +
           " bytes) but its F170 body is not valid; the file was not modified. Use a native save (version 2).";
}

constexpr std::string_view kNoBlock =
    "No valid F170 data block: the file is not an original commander save (or it is truncated/corrupt).";

// The same name is checked in both forms: the import returns its inner quotes as they are, while
// the refusal text escapes them.
TEST(LegacyCommanderFile, RecognisedWithAndWithoutLocation) {
    const Bytes with = build::commander_file("Oda \"Vex\" Rann", "Pellucid Gate");
    EXPECT_EQ(imported(with), "name Oda \"Vex\" Rann in Pellucid Gate");
    EXPECT_EQ(decoded(with), detected(with.size(), "\"Oda \\\"Vex\\\" Rann\"", "Pellucid Gate"));
    const Bytes without = build::commander_file("Oda Rann", std::nullopt, true);
    EXPECT_EQ(decoded(without), detected(without.size(), "\"Oda Rann\"", "an unknown system"));
}

// Both ends of the size window are tested from each side: 600 and 100,000 bytes are still
// examined, 599 and 100,001 go straight to the JSON reader and get its error. Inside the window
// either the header or a valid block is enough for recognition; with neither, the file is again
// just bad JSON.
TEST(LegacyCommanderFile, SizeWindowAndHeader) {
    const std::vector<Bytes> one = {build::plain_block(build::string_block("Oda Rann", "Pellucid Gate"))};
    const Bytes header = {1, 0, 0, 0};
    // Differs from `header` in its first byte, so a file that starts with it can be recognised by
    // its block alone.
    const Bytes plain = {2, 0, 0, 0};
    struct Case {
        const char* what;
        Bytes file;
        std::string want;
    };
    const Case cases[] = {
        {"100,000 bytes", build::commander_file(plain, one, 100'000), detected(100'000, "\"Oda Rann\"", "Pellucid Gate")},
        {"100,001 bytes", build::commander_file(plain, one, 100'001), "Invalid save (not JSON): ..."},
        {"599 bytes with header 1", build::commander_file(header, {}, 599), "Invalid save (not JSON): ..."},
        {"600 bytes with header 1", build::commander_file(header, {}, 600), not_valid(600)},
        {"no header, no block", build::commander_file(plain, {}, 600), "Invalid save (not JSON): ..."},
    };
    for (const Case& c : cases) {
        ASSERT_GT(c.file.size(), 4u);
        const std::string got = decoded(c.file);
        // A wanted text ending in "..." fixes only the start of the message, because the JSON
        // reader's own detail follows it.
        if (c.want.ends_with("..."))
            EXPECT_TRUE(got.starts_with(c.want.substr(0, c.want.size() - 3))) << c.what << ": " << got;
        else
            EXPECT_EQ(got, c.want) << c.what;
    }
    // A brace first is never tested, even with a valid block behind it.
    const Bytes brace = build::commander_file(Bytes{'{', 0, 0, 0}, one);
    EXPECT_TRUE(decoded(brace).starts_with("Invalid save (not JSON): ")) << decoded(brace);
}

// These files are scrambled with the test scrambler, so under `kDosScrambler` their block does not
// decode. With the header the file is still reported as a commander file with an invalid body;
// without it nothing is left to recognise.
TEST(LegacyCommanderFile, WithoutTheDosScramblerOnlyTheHeaderIsRecognised) {
    const Bytes file = build::commander_file("Oda Rann", "Pellucid Gate", true);
    EXPECT_EQ(decoded(file, orvane::saves::kDosScrambler), not_valid(file.size()));
    const Bytes plain = build::commander_file("Oda Rann", "Pellucid Gate", false);
    EXPECT_TRUE(decoded(plain, orvane::saves::kDosScrambler).starts_with("Invalid save (not JSON): "));
}

TEST(LegacyCommanderFile, ImportRefusals) {
    const Bytes strings = build::string_block("Oda Rann", "Pellucid Gate");
    const Bytes block = build::plain_block(strings);
    const Bytes pad = {2, 0, 0, 0};
    // Sixteen candidate markers before the block; the block's own start is the 17th.
    const std::uint16_t marker = build::test_scrambler().marker();
    Bytes markers = pad;
    // Each round adds four bytes, two of filler and then the marker with its low byte first. With
    // the block's own start, `markers` holds 16 + 1 = 17 candidates and is refused, while
    // `fifteen` holds 16 and is still searched to the end.
    for (int i = 0; i < 16; ++i) markers.insert(markers.end(), {0xAA, 0xAA, std::uint8_t(marker & 0xFF), std::uint8_t(marker >> 8)});
    Bytes fifteen = pad;
    for (int i = 0; i < 15; ++i) fifteen.insert(fifteen.end(), {0xAA, 0xAA, std::uint8_t(marker & 0xFF), std::uint8_t(marker >> 8)});

    Bytes section1_short = {4, 0, 0, 0, 0, 0};  // the tag, then 38,985 zeros and the block's end
    section1_short.resize(4);
    {
        // One byte short of the full section, so expansion reaches the end of the block before
        // section 1 is complete.
        Bytes zeros(orvane::saves::kLegacySection1 - 1, 0);
        const Bytes run = build::zero_run(zeros);
        section1_short = {17, 0, 0, 0};
        section1_short.insert(section1_short.end(), run.begin(), run.end());
    }
    Bytes tampered = build::commander_file(pad, std::vector<Bytes>{block});
    // Flipping one bit is enough: the same file without the change is the "one block" case, which
    // imports.
    tampered[tampered.size() - 1] ^= 0x01;

    struct Case {
        const char* what;
        Bytes file;
        std::string want;
    };
    // The two messages mark two stages. `kNoBlock` means no candidate passed as a block; the
    // missing-name text means a block passed but its name field did not. Hence 80 bytes in section
    // 3 fail the first stage and 81 reach the second. The name field is 20 bytes including its
    // terminating zero, so 19 characters fit and 20 leave no room for it.
    const Case cases[] = {
        {"one block", build::commander_file(pad, std::vector<Bytes>{block}), "name Oda Rann in Pellucid Gate"},
        {"15 markers and the block", build::commander_file(fifteen, std::vector<Bytes>{block}), "name Oda Rann in Pellucid Gate"},
        {"17 candidates", build::commander_file(markers, std::vector<Bytes>{block}),
         "Too many candidate F170 data blocks; the file is not a valid original commander save."},
        {"20-byte unterminated name",
         build::commander_file(pad, std::vector<Bytes>{build::plain_block(build::string_block("ABCDEFGHIJKLMNOPQRST", std::nullopt, 120, false))}),
         "The F170 string block has no commander name."},
        {"19-byte name", build::commander_file(pad, std::vector<Bytes>{build::plain_block(build::string_block("ABCDEFGHIJKLMNOPQRS", std::nullopt))}),
         "name ABCDEFGHIJKLMNOPQRS in (none)"},
        {"section 1 of 38,985", build::commander_file(pad, std::vector<Bytes>{section1_short}), std::string(kNoBlock)},
        {"section 3 full early", build::commander_file(pad, std::vector<Bytes>{build::plain_block(Bytes(1030, 0x41))}),
         std::string(kNoBlock)},
        {"section 3 of 80 bytes", build::commander_file(pad, std::vector<Bytes>{build::plain_block(Bytes(80, 0x41))}),
         std::string(kNoBlock)},
        {"section 3 of 81 bytes", build::commander_file(pad, std::vector<Bytes>{build::plain_block(Bytes(81, 0x41))}),
         "The F170 string block has no commander name."},
        {"check value", tampered, std::string(kNoBlock)},
    };
    for (const Case& c : cases) EXPECT_EQ(imported(c.file), c.want) << c.what;
}

// Two valid blocks: one that starts 4 bytes before the other, with its own tag there.
// Its section 1 reads the inner block's tag and the first run as one byte more, so it
// reaches its size inside the inner block's last run of section 1, and from there on
// both blocks are the same bytes. Only a key that never changes unscrambles both alike.
TEST(LegacyCommanderFile, TwoValidBlocksAreRefused) {
    const Bytes inner = build::plain_block(build::string_block("Oda Rann", "Pellucid Gate"));
    Bytes outer = {17, 0, 0, 0};
    outer.insert(outer.end(), inner.begin(), inner.end());
    Bytes file = {2, 0, 0, 0};
    const Bytes both = build::scrambled(outer, build::still_scrambler());
    // After the four lead bytes the outer block starts at offset 4 and the inner one at offset 8.
    file.insert(file.end(), both.begin(), both.end());
    const auto r = legacy_import(file, build::still_scrambler());
    EXPECT_EQ(r ? r->name : r.error().text, "More than one F170 data block matches; refusing to guess which one is the commander.");
    // The inner block alone is one commander.
    Bytes alone = {2, 0, 0, 0};
    const Bytes one = build::scrambled(inner, build::still_scrambler());
    alone.insert(alone.end(), one.begin(), one.end());
    const auto single = legacy_import(alone, build::still_scrambler());
    EXPECT_EQ(single ? single->name : single.error().text, "Oda Rann");
}

// A zero is followed by a count of further zeros: {5, 0, 2, 7} gives 5, then 1 + 2 zeros, then 7.
// `pos` is moved past what was consumed, count byte included, so a following section can start
// there. With limit 4, {0, 9, 3} stands for ten zeros; four are kept, the other six are dropped
// and `pos` is still 2.
TEST(LegacyCommanderFile, ZeroRunExpansion) {
    struct Case {
        Bytes block;
        std::size_t limit;
        Bytes want;
        std::size_t end;
    };
    const Case cases[] = {
        {{5, 0, 2, 7}, 10, {5, 0, 0, 0, 7}, 4},
        {{5, 0}, 10, {5, 0}, 2},           // a zero that is the block's last byte is one zero
        {{0, 9, 3}, 4, {0, 0, 0, 0}, 2},   // the run is cut at the limit
        {{1, 2, 3}, 2, {1, 2}, 2},
        {{0, 255}, 1000, Bytes(256, 0), 2},
    };
    for (const Case& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(legacy_expand(c.block, pos, c.limit), c.want);
        EXPECT_EQ(pos, c.end);
    }
}

TEST(LegacyCommanderFile, TextField) {
    // From offset 1 a window of 5 reaches the zero at index 3 and gives "Ab"; a window of 2 ends
    // before it and gives nothing. The other refusals are an empty text (3), a 0x7F inside it (4),
    // bytes that run out before a zero (8), and offsets at or past the end of the ten bytes (10
    // and 11).
    const Bytes s = {'x', 'A', 'b', 0, 'C', 0x7F, 0, 0, 'D', 'E'};
    struct Case {
        std::size_t offset, window;
        std::optional<std::string> want;
    };
    const Case cases[] = {
        {1, 5, "Ab"}, {1, 2, std::nullopt}, {3, 4, std::nullopt}, {4, 4, std::nullopt},
        {8, 5, std::nullopt}, {10, 1, std::nullopt}, {11, 1, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(legacy_text_field(s, c.offset, c.window), c.want) << c.offset;
}

}  // namespace
