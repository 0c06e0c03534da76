#include "orvane/docked/journal_issue.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orvane/app/run_state.hpp"
#include "orvane/docked/docked_pages.hpp"
#include "orvane/frame/keys/key_reads.hpp"
#include "orvane/frame/script_commerce.hpp"
#include "orvane/journal_page/issue.hpp"
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "orvane/scripts/texts.hpp"
#include "orvane/ships/ship_list.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace orvane::docked {

namespace {

using input::WindowKey;

// The scroll arrows under the text are 10 pixels square.
constexpr std::int32_t kArrowSize = 10;

struct ScrollKey {
    WindowKey key;
    std::uint32_t action;
};
constexpr ScrollKey kScrollKeys[] = {
    {WindowKey::Up, journal_page::kLineUp},
    {WindowKey::Down, journal_page::kLineDown},
    {WindowKey::PageUp, journal_page::kPageUp},
    {WindowKey::PageDown, journal_page::kPageDown},
};

std::optional<std::size_t> open_entry(const RunState& state) {
    return state.dock.screen == station::Screen::Journal ? state.dock.open_entry : std::nullopt;
}

// Another entry opened, or the entry closed: the page starts over, at the top, with no
// press waiting; the issue made last stays.
IssueState& follow_entry(RunState& state) {
    IssueState& issue = state.docked_stage.issue;
    const std::optional<std::size_t> entry = open_entry(state);
    if (issue.entry != entry) {
        std::optional<IssueCache> cache = std::move(issue.cache);
        issue = IssueState{};
        issue.entry = entry;
        issue.cache = std::move(cache);
    }
    return issue;
}

// The records the journal shows now; none without the player's mission scripts.
std::vector<orv_core::journal_library::Shown> shown_records(const RunState& state, std::uint32_t journal) {
    if (!state.player.scripts) return {};
    return state.player.scripts->library.shown_records(journal);
}

journal_page::Advance advance_of(const screen::Screen& screen) {
    return [&screen](std::uint8_t b) -> std::int32_t { return screen.glyph_advance(b).value_or(0); };
}

// The text of the journal's issue: its articles laid out, empty without the script assets,
// the message tables or a navigator.
std::vector<std::uint8_t> issue_text(RunState& state, std::uint32_t journal) {
    if (!state.scripts || !state.message_table || !state.navigator || !state.cache) return {};
    const orv_content::CacheLookup cache(*state.cache);
    const scripts::Commerce commerce = frame::script_commerce(state);
    scripts::World world{state.player, *state.navigator, cache, commerce, std::cerr};
    const scripts::TextSources sources{
        .commander = state.commander.name,
        .deadline_note = state.config.enhancements.mission_fixes,
        .model_name = [&cache](std::uint32_t model) { return ships::model_name(cache, model); },
    };
    const std::vector<scripts::Article> articles =
        scripts::issue(world, sources, *state.scripts, &*state.message_table, journal);
    return journal_page::issue_text(articles, &*state.message_table, cache, state.screen);
}

}  // namespace

void issue_keys(RunState& state, const keys::Context& ctx, const keys::FrameKeys& facts) {
    IssueState& issue = follow_entry(state);
    if (!issue.entry) return;
    std::optional<std::uint32_t> action;
    for (const ScrollKey& k : kScrollKeys)
        if (!action && keys::pressed(ctx, k.key)) action = k.action;
    if (!action && facts.left_press && facts.point)
        action = journal_page::arrow_action(facts.point->first, facts.point->second, kArrowSize, kArrowSize);

    // A press waits for the step that takes it: a frame shorter than a step may have none.
    if (action) issue.press = action;

    // Each step lays the text out from the offset it starts at, to know whether text is
    // left below the box.
    if (std::isfinite(ctx.step) && ctx.step > 0) issue.unstepped += ctx.step;
    const journal_page::Advance advance = advance_of(state.screen);
    while (issue.unstepped >= kScrollStep - 1e-9) {
        issue.unstepped -= kScrollStep;
        const bool more = journal_page::layout(issue.text, issue.scroll.offset, advance).more;
        (void)issue.scroll.tick(issue.press.has_value(), issue.press.value_or(0), more);
        issue.press.reset();
    }
}

std::optional<screen::IssueView> issue_page(RunState& state, const Lists& lists) {
    IssueState& issue = follow_entry(state);
    if (!issue.entry) return std::nullopt;
    const std::optional<std::uint32_t> journal =
        *issue.entry < lists.journals.size() ? std::optional(lists.journals[*issue.entry].index) : std::nullopt;
    if (!issue.made || issue.journal != journal) {
        issue.journal = journal;
        issue.made = true;
        issue.text.clear();
        if (journal) {
            const bool kept = issue.cache && issue.cache->journal == *journal &&
                              issue.cache->shown == shown_records(state, *journal);
            if (!kept) {
                // The records are read after the run, which draws the words they lacked.
                std::vector<std::uint8_t> text = issue_text(state, *journal);
                issue.cache = IssueCache{
                    .journal = *journal, .shown = shown_records(state, *journal), .text = std::move(text)};
            }
            issue.text = issue.cache->text;
        }
    }

    screen::IssueView view{.text = issue.text, .hint = {}, .masthead = 0, .offset = issue.scroll.offset};
    if (state.message_table) view.hint = state.message_table->text(kIssueHeading).value_or(std::string());
    if (journal && state.player.scripts && *journal < state.player.scripts->library.journals.size())
        view.masthead = static_cast<std::uint32_t>(std::max(state.player.scripts->library.journals[*journal].masthead, 0));
    return view;
}

}  // namespace orvane::docked
