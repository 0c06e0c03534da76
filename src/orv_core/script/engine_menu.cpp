// The script menu's side of the engine: the menu statements, and the operations by which
// the menu talks back to the scripts. Those pulse global 0: the global is set to a code,
// (2, 0, 0) is raised, the global is set back to 0 and (2, 0, 0) is raised again.
#include "orv_core/script/engine.hpp"

#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/script/bytecode.hpp"

#include <array>

namespace orv_core::script::engine {
namespace {

// Codes that global 0 is pulsed with.
constexpr std::int32_t kScreenTwoEntered = 1;
// Pulsed by each run of clear_menu, and also by statements 33 and 34 when they replace or end a
// menu with `timed` set.
constexpr std::int32_t kMenuCleared = 2;
constexpr std::int32_t kScreenSevenEntered = 3;

// The globals a selected entry is handed through, and those of a query.
constexpr std::uint32_t kCodeGlobal = 0;
// These globals keep the last selected entry's words; global 0 alone is set back to 0 afterwards.
constexpr std::uint32_t kWordGlobals[] = {1, 2, 3};
constexpr std::uint32_t kQueryIdGlobal = 6;
// Holds its value after the query, while global 6 is pulsed and so returns to 0.
constexpr std::uint32_t kQueryArgumentGlobal = 7;

// Statement 6 runs enter_screen for these screens; for others it just sets `rebuild` and leaves
// the entries as they are.
bool lays_out_natives(std::int32_t screen) {
    return screen == 2 || screen == 3 || screen == 5 || screen == 6 || screen == 7;
}

}  // namespace

// Changes to `t` outlast the statement: after 27 with a word of 5, a following 23 in the same
// execute call appends an entry whose first word is still 5. Flags carry over in the same way, so
// an entry appended after a line statement has flags -1.
Result<void> Engine::menu_statement(const Image& image, Host& host, std::size_t slot, std::uint32_t& pos,
                                    std::uint8_t op, Template& t) {
    // Every operand of a menu statement is an expression, evaluated before anything changes.
    std::array<std::int32_t, 6> x{};
    // The shape is dereferenced unchecked, so `op` must be an opcode that has one, with at most
    // six operands to fit `x`. Statement 4 uses all six.
    const std::size_t count = statement_shape(op)->size();
    for (std::size_t n = 0; n < count; ++n) { ORV_TRY(x[n], evaluate(image, host, pos, slot)); }

    // An entry or line with code c: the template's words, flags and first extra word.
    auto made = [&t](std::int32_t code) {
        menu::Entry e = t;
        e.code = code;
        e.ship = 0;
        e.extra[1] = 0;
        return e;
    };
    auto line = [&](std::int32_t code, bool is_new) { menu.lines.push_back({made(code), is_new}); };
    auto append = [&](std::int32_t code) {
        if (menu.entries.size() < menu::kMaxEntries) menu.entries.push_back(made(code));
    };
    // The displaced entry goes to the end instead of the rest shifting down: with entries A, B, C
    // and place 1, the result is A, new, C, B. A full list ignores the insertion, and
    // insertion_place is never asked about an empty list.
    auto insert = [&](std::int32_t code) {
        if (menu.entries.size() >= menu::kMaxEntries) return;
        if (menu.entries.empty()) {
            menu.entries.push_back(made(code));
            return;
        }
        const std::size_t place = menu::insertion_place(code, menu.entries.size());
        const menu::Entry moved = menu.entries[place];
        menu.entries.push_back(moved);
        menu.entries[place] = made(code);
    };
    // Answers start from a default entry, not from the template, so words and flags set by earlier
    // statements do not leak into them.
    auto answer = [&](std::int32_t code, std::int32_t w0, std::int32_t w1) {
        menu::Entry e;
        e.code = code;
        e.words = {w0, w1, 0};
        menu.answers.push_back(e);
    };

    switch (op) {
        case 4: {
            // The new screen, title and words are in place before clear_menu pulses global 0, so
            // script code woken by that pulse already runs with them.
            menu.active = true;
            menu.screen = x[0];
            menu.title = x[1];
            menu.words = {x[2], x[3], x[4]};
            if (x[5] != 0) {
                menu::Entry e = made(x[5]);
                // Set on the copy, so the template keeps its flags, unlike the line statements
                // below, which change the template itself.
                e.flags = -1;
                menu.lines.push_back({e, false});
            }
            return clear_menu(image, host);
        }
        case 5: return clear_menu(image, host);
        case 6:
            menu.rebuild = true;
            if (lays_out_natives(menu.screen)) return enter_screen(image, host);
            return {};
        case 22: t.flags = -1; line(x[0], true); return {};
        case 28: t.words[0] = x[1]; t.flags = -1; line(x[0], true); return {};
        case 29: t.flags = -1; line(x[0], false); return {};
        case 30: t.words[0] = x[1]; t.flags = -1; line(x[0], false); return {};
        case 31: t.words[0] = x[1]; t.words[1] = x[2]; t.flags = -1; line(x[0], false); return {};
        case 23: append(x[0]); return {};
        case 27: t.words[0] = x[1]; append(x[0]); return {};
        case 55: t.words[0] = x[1]; t.words[1] = x[2]; append(x[0]); return {};
        case 56: t.words = {x[1], x[2], x[3]}; append(x[0]); return {};
        case 24: insert(x[0]); return {};
        case 44: t.words[0] = x[1]; insert(x[0]); return {};
        case 32: t.flags = -1; menu.header = made(x[0]); return {};
        case 46: t.words[0] = x[1]; t.flags = -1; menu.header = made(x[0]); return {};
        case 25: t.flags = 0; return select(image, host, made(x[0]));
        case 59:
            t.words = {x[1], x[2], x[3]};
            t.flags = 0;
            t.extra[0] = x[4];
            return select(image, host, made(x[0]));
        // Starting a timed menu while another is timed pulses code 2 twice, once here for the old
        // menu and once in clear_menu; otherwise it is pulsed once.
        case 33:
            if (menu.timed) ORV_TRY_VOID(pulse(image, host, kCodeGlobal, kMenuCleared));
            menu.timed = true;
            // Seconds become game-time units: 10 gives 497,100. The product fits a signed word up
            // to 43,200 seconds (2,147,472,000); 43,201 wraps to a negative timer.
            menu.timer = fixed::wrapping_mul(x[1], static_cast<std::int32_t>(kPerSecond));
            menu.screen = x[0];
            menu.title = 0;
            return clear_menu(image, host);
        case 34:
            if (menu.timed) ORV_TRY_VOID(pulse(image, host, kCodeGlobal, kMenuCleared));
            menu.timed = false;
            return {};
        case 35: answer(x[0], 0, 0); return {};
        case 36: answer(x[0], x[1], 0); return {};
        default: answer(x[0], x[1], x[2]); return {};  // 45
    }
}

// The pulse comes first, so the scripts it wakes still see the old entries and header, and
// whatever they add to either is dropped with them. Lines, answers and selected entries stay. If
// the pulse fails, nothing is cleared here.
Result<void> Engine::clear_menu(const Image& image, Host& host) {
    ORV_TRY_VOID(pulse(image, host, kCodeGlobal, kMenuCleared));
    menu.entries.clear();
    menu.header = {};
    return {};
}

Result<void> Engine::enter_screen(const Image& image, Host& host) {
    ORV_TRY_VOID(clear_menu(image, host));
    // The screen is read after the clearing pulse, so a screen number changed by a woken script is
    // the one the host is asked for.
    std::vector<menu::Entry> natives = host.native_entries(menu.screen);
    if (natives.size() > menu::kMaxEntries) natives.resize(menu::kMaxEntries);
    menu.entries = std::move(natives);
    if (menu.screen == 2) {
        // The built-in entries are already listed, so entries that scripts append on this pulse
        // come after them, within the same cap.
        ORV_TRY_VOID(pulse(image, host, kCodeGlobal, kScreenTwoEntered));
        menu.header = {};
        // Chosen after the pulse: a screen with no built-in entries still gets the header for a
        // filled list if a script appended one. It also replaces a header set during the pulse.
        menu.header.code = menu.entries.empty() ? menu::kHeaderWithoutEntries : menu::kHeaderWithEntries;
    } else if (menu.screen == 7) {
        ORV_TRY_VOID(pulse(image, host, kCodeGlobal, kScreenSevenEntered));
    }
    return {};
}

// Built-in codes are queued in `selected` and raise no event. Other codes go to the scripts: words
// {7, 8, 9} set globals 1, 2 and 3 in turn, each raising its event, and the code is pulsed last so
// that its listeners find the three words in place.
Result<void> Engine::select(const Image& image, Host& host, const menu::Entry& entry) {
    if (menu::is_built_in(entry.code)) {
        menu.selected.push_back(entry);
        return {};
    }
    for (std::size_t k = 0; k < 3; ++k) ORV_TRY_VOID(set_global(image, host, kWordGlobals[k], entry.words[k]));
    return pulse(image, host, kCodeGlobal, entry.code);
}

// The scripts answer while the pulse of global 6 runs: their statements 35, 36 and 45 fill
// `menu.answers`, which is collected once the pulse returns. The argument is stored first, because
// listeners to the id need to read it then.
Result<std::vector<menu::Entry>> Engine::query(const Image& image, Host& host, std::int32_t argument, std::int32_t id) {
    menu.answers.clear();
    ORV_TRY_VOID(set_global(image, host, kQueryArgumentGlobal, argument));
    ORV_TRY_VOID(pulse(image, host, kQueryIdGlobal, id));
    std::vector<menu::Entry> answers = std::move(menu.answers);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    menu.answers.clear();
    return answers;
}

}  // namespace orv_core::script::engine
