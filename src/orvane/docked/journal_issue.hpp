// The journal issue page of the docked screens. Opening a journal on the Journal screen
// makes its issue: the articles the mission scripts issue for that journal, laid out as the
// page's text. The issue made last is kept for the whole run and shown again when the same
// journal opens with the same records (no new script run, so no new draws of the
// scripts' generator); another journal, or a journal with another issue published since,
// makes it anew. The page's scroll starts at the top each time. While the issue is open, Up
// and Down scroll it by a line, PageUp and PageDown by a page, a click on the arrows under
// the text by a line, in the page's 0.02 s steps: a press in a frame in which no step falls
// waits for the next step, so none is lost at any frame length. The page the screen draws
// holds the text, the heading beside the arrows, the journal's masthead and the scroll
// offset.
#pragma once

#include "orv_core/missions/journal_library.hpp"
#include "orvane/journal_page/journal_page.hpp"
#include "orvane/screen/screen.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace orvane {
struct RunState;
}
namespace orvane::keys {
struct Context;
struct FrameKeys;
}  // namespace orvane::keys

namespace orvane::docked {

struct Lists;

// The message shown beside the scroll arrows.
inline constexpr std::uint16_t kIssueHeading = 42497;
// The length of one scroll step.
inline constexpr double kScrollStep = 0.02;

// The issue made last: the journal it was made for, the records that journal showed once
// it was made (its article words drawn), and its text.
struct IssueCache {
    std::uint32_t journal = 0;
    std::vector<orv_core::journal_library::Shown> shown;
    std::vector<std::uint8_t> text;
};

struct IssueState {
    // The open entry the page is for; none while no entry is open.
    std::optional<std::size_t> entry;
    // The journal of that entry, none when the entry names no journal; its text.
    std::optional<std::uint32_t> journal;
    bool made = false;
    std::vector<std::uint8_t> text;
    journal_page::Scroll scroll;
    double unstepped = 0;                // frame time not yet taken by a scroll step
    std::optional<std::uint32_t> press;  // a scroll action that waits for the next step
    // Kept over every opening, for the whole run.
    std::optional<IssueCache> cache;
};

// The scroll keys and clicks of a frame on an open issue, and the steps the frame's time
// allows. Nothing while no issue is open.
void issue_keys(RunState& state, const keys::Context& ctx, const keys::FrameKeys& facts);

// The issue page of this frame, when a journal entry is open: the issue made (or kept)
// for the journal of the open entry. The lists name the journals.
std::optional<screen::IssueView> issue_page(RunState& state, const Lists& lists);

}  // namespace orvane::docked
