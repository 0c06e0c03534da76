// Advert text expansion: the 0xFF control sequences of the DOS game's advert, dialog and
// page texts, read against five advert variables and the station's world view.
#include "orv_core/base/format.hpp"
#include "orv_core/base/latin1.hpp"
#include "orv_core/missions/bulletin.hpp"
#include "orv_core/world/names.hpp"

#include <algorithm>
#include <limits>

namespace orv_core::bulletin {
namespace {

// Texts at depth 0 to 4 are expanded. At depth 5 expand returns the bytes unread, which ends a
// text variable or embedded text that refers back to itself.
constexpr std::uint32_t kDepthLimit = 5;
constexpr std::uint32_t kTicksPerSecond = 49'710;  // the scripts' fraction of a day per second
constexpr char kControl = '\xFF';
// A text variable or a name holds a control sequence when it holds U+00FF.
constexpr std::string_view kControlCharacter = "\xC3\xBF";

bool holds_control(std::string_view text) { return text.find(kControlCharacter) != std::string_view::npos; }

// An Int's value clamped to 0..2^32-1: dates and times of a negative value read 0.
std::uint32_t clamped_word(const Var& var) {
    if (var.kind != Var::Kind::Int || var.number < 0) return 0;
    return static_cast<std::uint32_t>(std::min<std::int64_t>(var.number, std::numeric_limits<std::uint32_t>::max()));
}

// An amount in tenths. The magnitude is taken in 64 unsigned bits, so the most negative
// value a save may hold reads as itself instead of overflowing.
std::string amount_text(const Var& var) {
    if (var.kind != Var::Kind::Int) return "0.0";
    const bool negative = var.number < 0;
    const std::uint64_t magnitude =
        negative ? 0ull - static_cast<std::uint64_t>(var.number) : static_cast<std::uint64_t>(var.number);
    // The sign is written apart from the digits because a small value has a whole part of 0: -5
    // gives "-0.5" and -1234 gives "-123.4".
    return orv_core::format("{}{}.{}", negative ? "-" : "", magnitude / 10, magnitude % 10);
}

std::string date_text(const Var& var) {
    std::uint32_t day = clamped_word(var);
    // A day from kFirstDay on is turned into a count from that day; a smaller one is taken as such
    // a count already.
    if (day >= kFirstDay) day -= kFirstDay;
    return date_day_text(day);
}

std::string two_digits(std::uint64_t v) { return orv_core::format("{:02}", v); }

std::string time_text(const Var& var) {
    const std::uint64_t value = var.kind == Var::Kind::Int && var.number > 0 ? static_cast<std::uint64_t>(var.number) : 0;
    // Only whole seconds are kept: 181,988,310 / 49,710 is 3661, shown as "01:01:01". Hours are
    // not reduced to a day, so a large value shows more than 24.
    const std::uint64_t t = value / kTicksPerSecond;
    return two_digits(t / 3600) + ":" + two_digits((t % 3600) / 60) + ":" + two_digits(t % 60);
}

// Variables 1..4 as the "by kind" sequences show them.
std::string by_kind(const Var& var, const World& world, const Vars& vars, std::uint32_t depth) {
    switch (var.kind) {
        case Var::Kind::Text:
            // Variables hold UTF-8 while expand reads single Latin-1 bytes, so the text is
            // converted first. The depth grows by one because the text may name its own variable.
            if (holds_control(var.text)) return expand(text::utf8_to_latin1(var.text), world, vars, depth + 1);
            return var.text;
        case Var::Kind::System: return world.system_name(var.word());
        case Var::Kind::Seed: return named(world.names, 3, var.word());
        case Var::Kind::Int: break;
    }
    // Only an Int leaves the switch by its break, and it prints as a signed decimal.
    return std::to_string(var.number);
}

// The word of an Int, System or Seed: its low 32 bits.
std::uint32_t low_word(const Var& var) { return static_cast<std::uint32_t>(static_cast<std::uint64_t>(var.number)); }

std::string sequence(std::uint16_t code, const World& world, const Vars& vars, std::uint32_t depth) {
    const auto hi = static_cast<std::uint8_t>(code >> 8);
    const auto lo = static_cast<std::uint8_t>(code);
    // The low byte picks both the format and the variable: each case range subtracts its own base
    // to get an index into vars, so 0x3005 shows vars[1] as an amount and 0x3017 shows vars[4] as
    // plain text. An unlisted low byte stays visible in brackets.
    if (hi == 0x30) {
        switch (lo) {
            case 0x01: case 0x02: case 0x03: return var_text(vars[lo - 0x01], world);
            case 0x04: case 0x05: case 0x06: return amount_text(vars[lo - 0x04]);
            case 0x0D: case 0x0E: case 0x0F: return date_text(vars[lo - 0x0D]);
            case 0x10: case 0x11: case 0x12: return time_text(vars[lo - 0x10]);
            case 0x16: case 0x17: return var_text(vars[lo - 0x13], world);
            case 0x19: case 0x1A: case 0x1B: case 0x1C: return by_kind(vars[lo - 0x18], world, vars, depth);
            case 0x1D: return var_text(vars[3], world);
            default: return bracketed(code);
        }
    }
    if (code == 0x85FF) {
        const Var& v = vars[2];
        // A Text or a Seed does not name a system here. It passes 0, for which system_name answers
        // with the world's own name.
        const bool has_word = v.kind == Var::Kind::Int || v.kind == Var::Kind::System;
        return world.system_name(has_word ? low_word(v) : 0);
    }
    // This sequence is consumed and leaves nothing in the output.
    if (code == 0x85FE) return {};
    // This test has to stand before the next one, since 0x92 also has 9 as its high nibble. Only
    // six bits of the low byte are the mode, so 0x9201 and 0x9241 give the same name.
    if (hi == 0x92) return name_code(world, static_cast<std::uint8_t>(lo & 0x3F), vars, depth);
    if ((hi >> 4) == 0x9) {
        if (auto text = embedded(code)) return expand(*text, world, vars, depth + 1);
    }
    // A code that no branch resolved, including a 0x9xxx code without an embedded text, is shown
    // as its number.
    return bracketed(code);
}

constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::uint32_t kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

}  // namespace

std::string World::system_name(std::uint32_t code) const {
    if (code != 0)
        for (const Destination& d : destinations)
            if (d.code == code) return d.name;
    // Code 0 and a code that no destination carries both end here.
    return name;
}

std::optional<Destination> World::neighbour(RandomState& state, std::uint32_t min_population) const {
    std::vector<const Destination*> candidates;
    for (const Destination& d : destinations)
        if (d.code != system && d.population >= min_population) candidates.push_back(&d);
    // With no candidate the function returns before the generator is stepped, so the random state
    // stays as it was.
    if (candidates.empty()) return std::nullopt;
    const std::uint32_t s = state.rotate_add_step();
    // The top 16 bits of the step are scaled to an index: with 5 candidates and 0x8000 on top,
    // 0x8000 * 5 >> 16 is 2. The top half is at most 0xFFFF, so the index stays below the size.
    return *candidates[((s >> 16) * static_cast<std::uint64_t>(candidates.size())) >> 16];
}

std::string bracketed(std::uint16_t code) { return format("[{:#06x}]", code); }

std::string date_day_text(std::uint32_t day) {
    // Each year has 365 days, without leap years. Day 400 is year 1 with 35 left; January takes
    // 31, so 4 are left and the text is "5-Feb-3251". The month loop stays inside its table
    // because the month lengths add up to 365 and rest is at most 364.
    std::uint32_t rest = day % 365;
    std::size_t month = 0;
    while (rest >= kMonthDays[month]) rest -= kMonthDays[month++];
    return std::to_string(rest + 1) + "-" + std::string(kMonths[month]) + "-" + std::to_string(3250ull + day / 365);
}

std::string replaced_unknown_names(std::string text, std::string_view name) {
    for (std::size_t at = text.find("???"); at != std::string::npos; at = text.find("???", at + name.size()))
        text.replace(at, 3, name);
    return text;
}

std::string named(const names::Names* names, std::uint8_t mode, std::uint32_t seed) {
    if (names != nullptr) {
        const auto name = names->generate(mode, seed);
        if (name && !name->empty()) return text::latin1_to_utf8(*name);
    }
    // This is the mark that replaced_unknown_names looks for. It stands for a null table as well
    // as for a missing or empty name.
    return "???";
}

std::string var_text(const Var& var, const World& world) {
    switch (var.kind) {
        case Var::Kind::Text: return var.text;
        case Var::Kind::System: return world.system_name(var.word());
        // A Seed shows its number here, while by_kind turns it into a name. Control sequences in a
        // Text are likewise left unexpanded here.
        case Var::Kind::Seed: return std::to_string(var.word());
        case Var::Kind::Int: break;
    }
    return std::to_string(var.number);
}

std::string name_code(const World& world, std::uint8_t mode, const Vars& vars, std::uint32_t depth) {
    const Var& v = vars[3];
    std::uint32_t seed = 0;
    if (v.kind == Var::Kind::Text) {
        // The text is hashed to a seed with 32-bit wraparound, so equal texts give equal names:
        // "ab" gives 97 * 31 + 98 = 3105.
        for (char c : v.text) seed = seed * 31u + static_cast<unsigned char>(c);
    } else {
        seed = low_word(v);
    }
    std::string name = named(world.names, mode, seed);
    if (holds_control(name)) return expand(text::utf8_to_latin1(name), world, vars, depth + 1);
    return name;
}

std::string expand(std::string_view bytes, const World& world, const Vars& vars, std::uint32_t depth) {
    if (depth >= kDepthLimit) return text::latin1_to_utf8(bytes);
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        // A sequence takes three bytes. A control byte with fewer than two bytes after it is
        // copied as an ordinary character, which also keeps the reads below inside the text.
        if (bytes[i] != kControl || bytes.size() - i < 3) {
            out += text::latin1_to_utf8(bytes.substr(i, 1));
            ++i;
            continue;
        }
        // The high byte comes first: FF 30 01 gives 0x3001. The casts to unsigned char keep bytes
        // from 0x80 on from being sign-extended.
        const auto code = static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[i + 1]) << 8) |
                                                     static_cast<unsigned char>(bytes[i + 2]));
        // The result is appended as finished UTF-8 and is not scanned again at this level; nested
        // sequences were expanded inside the call.
        out += sequence(code, world, vars, depth);
        i += 3;
    }
    return out;
}

}  // namespace orv_core::bulletin
