/*
 * Turns script entries, journal articles and the macros inside them into finished text. `text_run`
 * gathers the names, tables and hooks for one run, lets its caller build texts while the world is
 * open, then stores the leftovers; `expand_all` and `issue` are its two users. Each entry is first
 * rendered from its message by `entry_text`, then `expand_at` sends the result through the bracket
 * expander, which asks `GameMacros` for values. A query macro leads back into `expand_at` one
 * level deeper. The expander works on Latin-1 bytes, while finished texts are UTF-8.
 */
#include "orvane/scripts/texts.hpp"

#include "orv_content/cache/asset_lookup.hpp"
#include "orv_core/base/format.hpp"
#include "orv_core/base/latin1.hpp"
#include "orv_core/script/queries.hpp"
#include "orv_core/text/journal.hpp"
#include "orv_core/text/message_strings.hpp"
#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/names.hpp"
#include "orv_core/world/sector.hpp"
#include "orv_core/world/status.hpp"
#include "orv_core/world/system_pick.hpp"
#include "orvane/flight/flight.hpp"
#include "orvane/journal_page/journal_page.hpp"
#include "orvane/navigation/navigator.hpp"
#include "orvane/scripts/assets.hpp"
#include "orvane/scripts/entry_points.hpp"
#include "orvane/scripts/hooks.hpp"
#include "orvane/scripts/snapshot.hpp"

#include <algorithm>
#include <iostream>

namespace orvane::scripts {

namespace {

using orv_core::script::menu::Entry;
using orv_core::script::run::Scripts;
using orv_core::text::latin1_to_utf8;
using orv_core::text::utf8_to_latin1;

// Entries at depths 0 to 4 have their macros expanded; at depth 5 the text stays as it is. This
// ends a query whose answer asks the same query again.
constexpr std::uint64_t kDepthLimit = 5;
constexpr std::int32_t kCashVariable = 2;
// Dates count from the DOS game's day 1,187,063, 1 January 3250.
constexpr std::uint32_t kCalendarStart = 1'187'063;
constexpr std::int64_t kOstrelRatings = 39'998;
constexpr std::int64_t kFederalRanks = 40'013;
constexpr std::int64_t kImperialRanks = 40'026;
// Caps the rank so that its message stays within its own table: 40,013 + 12 is 40,025, the last id
// before the imperial ranks begin.
constexpr std::uint32_t kTopRank = 12;
constexpr std::uint32_t kPickNearby = 1;  // the number form searches the stars nearby
constexpr std::int32_t kFirstTextWord = 32'768;
constexpr std::int32_t kLastMessage = 65'535;
constexpr std::int32_t kDeadlineRows[] = {43'063, 43'064};
constexpr std::string_view kDeadline = "before 30 December 3252";
constexpr orv_core::RandomState kTextPair{0x12345678, 0x456789AB};
// The ship seed words of the new-game start types 2 and 3, and of every other start.
constexpr std::uint32_t kStartTwoSeed = 359'367'849;
constexpr std::uint32_t kStartThreeSeed = 718'735'698;
constexpr std::uint32_t kCommonSeed = 1'078'103'547;

std::string hex(std::uint32_t v) {
    constexpr std::string_view digits = "0123456789abcdef";
    std::string out;
    // The body runs at least once, so 0 gives "0" and not an empty text. Digits come lowest first
    // and go in at the front: 26 gives "1a".
    do {
        out.insert(out.begin(), digits[v & 0xF]);
        v >>= 4;
    } while (v != 0);
    return out;
}

// Only a view: the bytes must outlive it.
std::string_view chars(std::span<const std::uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Takes Latin-1 and gives UTF-8, so UTF-8 text has to be converted back before it is passed in;
// otherwise each accented letter would be encoded twice.
std::string expanded(std::string_view bytes, GameMacros& macros) {
    return latin1_to_utf8(orv_core::script::brackets::expand(bytes, macros));
}

// Parses a cached table. A missing payload and one that does not parse both give none, and the
// macros that need the table then fall back to an empty text or the current system.
template <class T>
std::optional<T> table(const orv_content::AssetLookup& cache, std::string_view id) {
    const auto bytes = cache.payload(id);
    if (!bytes) return std::nullopt;
    auto made = T::from_bytes(*bytes);
    if (!made.ok()) return std::nullopt;
    return std::move(*made);
}

// A text run: the context assembled, a snapshot and hooks over the generator set aside
// (the navigator's own pair is a fixed one meanwhile), `make` under the world access, and
// the leftovers stored back. False when the world access failed.
template <class Make>
orv_core::Result<void> text_run(World& run, const TextSources& sources, const Assets& assets,
                                const orv_core::message_strings::Messages* messages, Make&& make) {
    // The record must hold a script runtime, since it is dereferenced further down without a test;
    // both callers check for it first.
    flight::Flight& record = run.record;
    navigation::Navigator& nav = run.navigator;
    TextContext context;
    if (sources.model_name) {
        context.ship_model_name = utf8_to_latin1(sources.model_name(record.ship).value_or(""));
        // The names are stored by offset, so the first named model sits at index 0;
        // `GameMacros::model_name` subtracts the same base. A model without a name gets an empty
        // text.
        for (std::uint32_t m = kFirstNamedModel; m <= kLastNamedModel; ++m)
            context.model_names[m - kFirstNamedModel] = utf8_to_latin1(sources.model_name(m).value_or(""));
    }
    context.assets = &assets;
    context.messages = messages;
    context.commander = utf8_to_latin1(sources.commander);
    context.ship_seed = ship_seed_word(nav);
    context.deadline_note = sources.deadline_note;
    context.errors = &run.errors;
    const auto stars = table<orv_core::sector::Tables>(run.cache, "base:world/galaxy-tables");
    const auto systems = table<orv_core::galaxy::Tables>(run.cache, "base:world/system-tables");
    const auto strings = table<orv_core::sector::Strings>(run.cache, "base:text/system-strings");
    // The context points into the optionals above, which live until this function returns, so
    // neither the context nor its pointers may be kept beyond the run.
    context.stars = stars ? &*stars : nullptr;
    context.systems = systems ? &*systems : nullptr;
    context.strings = strings ? &*strings : nullptr;

    Snapshot snapshot = Snapshot::take(record, nav, run.cache, run.commerce);
    const std::uint32_t day = day_of(snapshot.clock);
    // The real generator state is moved out before the world is opened, so whatever draws from the
    // navigator meanwhile uses the fixed pair and does not disturb the game's sequence.
    orv_core::RandomState kept = std::exchange(nav.random, kTextPair);
    std::vector<std::string> posted;
    Hooks hooks(std::move(snapshot), PlayerRefs::of(record), kept, posted, run.cache.payload("base:world/system-tables"),
                {}, run.commerce);
    auto made = nav.with_world(run.cache, nav.docked, [&](const orv_core::bulletin::World& world) {
        // The world is at hand only inside this callback, so the pointer is set here and `make`
        // has to finish its texts before returning.
        context.world = &world;
        make(*record.scripts, hooks, context, day);
    });
    // The generator is put back and the leftovers are stored even when the world access failed;
    // the failure is only passed on to the caller afterwards.
    nav.random = kept;
    std::move(hooks).finish().store(record, nav);
    return made;
}

}  // namespace

std::uint32_t ship_seed_word(const navigation::Navigator& navigator) {
    if (navigator.new_game && navigator.new_game->start_type == 2) return kStartTwoSeed;
    if (navigator.new_game && navigator.new_game->start_type == 3) return kStartThreeSeed;
    return kCommonSeed;
}

// --- the macros ---

std::uint32_t GameMacros::seed(std::uint8_t letter, std::int32_t number) {
    auto& library = scripts_.library;
    // The letter chooses the source: G asks the library for its random word of this number, R
    // takes a fresh draw, and other letters read a library word. For those, a negative number or
    // one past the end gives 0.
    if (letter == 'G') {
        Draws draws(hooks_, scripts_.engine.globals);
        return library.random_word(static_cast<std::uint32_t>(number), draws);
    }
    if (letter == 'R') return hooks_.random();
    if (number < 0 || static_cast<std::size_t>(number) >= library.words.size()) return 0;
    return static_cast<std::uint32_t>(library.words[static_cast<std::size_t>(number)]);
}

std::string GameMacros::query(std::uint32_t seed, std::string_view name) {
    if (!context_.assets) return {};
    const auto id = orv_core::script::query_id(context_.assets->queries, name);
    // A query name that the assets do not know gives an empty text, not an error.
    if (!id) return {};
    auto entries = scripts_.query(context_.assets->image, hooks_, day_, static_cast<std::int32_t>(seed),
                                  static_cast<std::int32_t>(*id));
    if (!entries.ok()) {
        report(context_.errors ? *context_.errors : std::cerr, entries.error().text);
        return {};
    }
    std::string out;
    // The answers are joined without a separator, in the order the query gave them. They go back
    // to Latin-1 because the expander puts them into a byte text that is converted to UTF-8 as a
    // whole at the end.
    for (const Entry& entry : *entries)
        out += utf8_to_latin1(expand_at(scripts_, hooks_, context_, day_, entry, depth_ + 1));
    return out;
}

std::string GameMacros::commander() { return context_.commander; }

std::int64_t GameMacros::cash() { return hooks_.player(kCashVariable); }

std::string GameMacros::name(std::uint32_t kind, std::uint32_t seed) {
    // The context may lack a world, and a world may lack a name generator; both cases give an
    // empty name.
    if (!context_.world || !context_.world->names) return {};
    return context_.world->names->generate(kind, seed).value_or("");
}

std::string GameMacros::date(std::uint32_t day) {
    // The formatter counts from the start day: day 1,187,073 becomes 10. Earlier days are held at
    // 0, since the unsigned subtraction would wrap.
    return orv_core::bulletin::date_day_text(day >= kCalendarStart ? day - kCalendarStart : 0);
}

std::string GameMacros::message(std::int64_t id) const {
    // The range is checked before the cast to 16 bits, which would otherwise turn id 65,536 into
    // message 0.
    if (!context_.messages || id < 0 || id > kLastMessage) return {};
    return utf8_to_latin1(context_.messages->text(static_cast<std::uint16_t>(id)).value_or(""));
}

std::string GameMacros::ostrel_rating() {
    return message(kOstrelRatings + orv_core::status::ostrel_rating_index(hooks_.career().ostrel));
}

std::string GameMacros::military_rank(std::uint32_t navy) {
    const auto& career = hooks_.career();
    // Navy 0 reads the federal career and any other value the imperial one; the choice of message
    // table below has to make the same split.
    const std::uint32_t rank =
        std::min(orv_core::status::military_rank_index(navy == 0 ? career.federal : career.imperial), kTopRank);
    return message((navy == 0 ? kFederalRanks : kImperialRanks) + rank);
}

std::string GameMacros::ship_model_name() { return context_.ship_model_name; }

std::string GameMacros::model_name(std::uint32_t index) {
    // The lower bound must be tested first, because the subtraction is unsigned and a smaller
    // index would wrap far past the array.
    if (index < kFirstNamedModel || index > kLastNamedModel) return {};
    return context_.model_names[index - kFirstNamedModel];
}

std::string GameMacros::current_system_name() { return context_.world ? context_.world->name : std::string(); }

std::uint32_t GameMacros::select_system(std::uint32_t seed, std::optional<std::int32_t> number,
                                        std::string_view argument) {
    const std::uint32_t current = context_.world ? context_.world->system : 0;
    if (!context_.stars || !context_.systems) return current;
    // The mere presence of a number selects the nearby search, so a number of 0 differs from no
    // number, although both pass 0 as the value.
    return orv_core::system_pick::resolve(*context_.stars, *context_.systems, current, seed,
                                          number ? kPickNearby : 0, static_cast<std::uint32_t>(number.value_or(0)),
                                          argument);
}

std::string GameMacros::system_name(std::uint32_t system) {
    if (!context_.stars || !context_.strings) return {};
    return orv_core::system_pick::system_name(*context_.stars, *context_.strings, system);
}

std::string GameMacros::system_object_name(std::uint32_t seed, std::uint32_t system) {
    // The three tables are required, but the name generator may be passed as null.
    if (!context_.stars || !context_.systems || !context_.strings) return {};
    return orv_core::system_pick::object_name(*context_.stars, *context_.systems, *context_.strings,
                                              context_.world ? context_.world->names : nullptr, seed, system);
}

std::string GameMacros::system_place_name(std::uint32_t seed, std::uint32_t system) {
    if (!context_.stars || !context_.systems || !context_.strings) return {};
    return orv_core::system_pick::place_name(*context_.stars, *context_.systems, *context_.strings,
                                             context_.world ? context_.world->names : nullptr, seed, system);
}

void GameMacros::reset_random_word(std::int32_t index) {
    auto& words = scripts_.library.random_words;
    // An index outside the list is ignored; the sign is tested before the cast, which would turn
    // -1 into a huge index.
    if (index >= 0 && static_cast<std::size_t>(index) < words.size()) words[static_cast<std::size_t>(index)] = 0;
}

// --- entries ---

std::string entry_text(const orv_core::message_strings::Messages* messages, const orv_core::bulletin::World& world,
                       const Entry& entry) {
    const auto bytes = messages && entry.code >= 0 && entry.code <= kLastMessage
                           ? messages->get(static_cast<std::uint16_t>(entry.code))
                           : std::nullopt;
    // Reached for codes outside 0 to 65,535 as well as for ids without a message. Code 70,000
    // shows as [11170], and -1 as [ffffffff].
    if (!bytes) return orv_core::format("[{}]", hex(static_cast<std::uint32_t>(entry.code)));
    // The parameter words first, then the two extra words.
    const std::array<std::int32_t, 5> words = {entry.words[0], entry.words[1], entry.words[2], entry.extra[0],
                                               entry.extra[1]};
    orv_core::bulletin::Vars vars;
    for (std::size_t k = 0; k < words.size(); ++k) {
        const std::int32_t w = words[k];
        // A word from 32,768 to 65,535 is taken as a message id and replaced by that text if there
        // is one; otherwise it stays a number. So 500 is always shown as 500, while 40,013 shows
        // its message when the table has it. `messages` cannot be null here, because the entry's
        // own message was found in it.
        const auto text = w >= kFirstTextWord && w <= kLastMessage ? messages->get(static_cast<std::uint16_t>(w))
                                                                   : std::nullopt;
        vars[k] = text ? orv_core::bulletin::Var::text_of(latin1_to_utf8(chars(*text)))
                       : orv_core::bulletin::Var::integer(w);
    }
    return orv_core::bulletin::render_bytes(chars(*bytes), vars, world);
}

std::string expand_at(Scripts& scripts, Hooks& hooks, const TextContext& context, std::uint32_t day,
                      const Entry& entry, std::uint64_t depth) {
    // An empty world for rendering when the context has none, so that `entry_text` can always take
    // a reference.
    static const orv_core::bulletin::World kNoWorld;
    std::string text = entry_text(context.messages, context.world ? *context.world : kNoWorld, entry);
    // An entry without a message shows its bracketed code as it stands: the expander would
    // read its first two digits as a macro.
    const bool has_message = context.messages && entry.code >= 0 && entry.code <= kLastMessage &&
                             context.messages->get(static_cast<std::uint16_t>(entry.code));
    if (has_message && depth < kDepthLimit && text.find('[') != std::string::npos) {
        auto& slot = scripts.library.words[0];
        // Macros that read library word 0 must see this entry's first word. The library outlives
        // the expansion and nested queries come through here too, so each level puts back the
        // value it found.
        const std::int32_t saved = std::exchange(slot, entry.words[0]);
        GameMacros macros(scripts, hooks, context, depth, day);
        text = expanded(utf8_to_latin1(text), macros);
        scripts.library.words[0] = saved;
    }
    if (context.deadline_note && std::ranges::find(kDeadlineRows, entry.code) != std::end(kDeadlineRows)) {
        // Trailing white space goes first, so that the note follows the last word directly:
        // "Deliver it." with a line break after it becomes "Deliver it. (before 30 December
        // 3252)". A text of nothing but white space is emptied.
        const auto end = text.find_last_not_of(" \t\r\n\f\v");
        text.erase(end == std::string::npos ? 0 : end + 1);
        text += " (";
        text += kDeadline;
        text += ")";
    }
    return text;
}

orv_core::Result<std::vector<std::string>> expand_all(World& world, const TextSources& sources, const Assets& assets,
                                                      const orv_core::message_strings::Messages* messages,
                                                      std::span<const Entry> entries) {
    std::vector<std::string> texts;
    // Without a runtime this is a success with an empty list, so callers cannot count on one text
    // per entry.
    if (!world.record.scripts) return texts;
    ORV_TRY_VOID(text_run(world, sources, assets, messages,
                          [&](Scripts& scripts, Hooks& hooks, const TextContext& context, std::uint32_t day) {
                              // All entries share one run, so they see the same snapshot and take
                              // their random draws one after another; changing their order can
                              // change the texts.
                              for (const Entry& entry : entries)
                                  texts.push_back(expand_at(scripts, hooks, context, day, entry, 0));
                          }));
    return texts;
}

// --- the news ---

std::string story_bytes(std::span<const std::uint8_t> article) {
    // Drops the first line with its line feed, and the last byte whatever it is, before the copy
    // pass. The bytes of "Title", 10, "Text", 0 leave "Text"; an article without a line feed gives
    // an empty story.
    const auto feed = std::ranges::find(article, std::uint8_t{10});
    if (feed == article.end()) return {};
    std::span<const std::uint8_t> after(feed + 1, article.end());
    if (!after.empty()) after = after.first(after.size() - 1);
    const std::vector<std::uint8_t> copied = journal_page::copy_pass(after);
    return {copied.begin(), copied.end()};
}

std::vector<Article> issue(World& world, const TextSources& sources, const Assets& assets,
                           const orv_core::message_strings::Messages* messages, std::uint32_t journal) {
    std::vector<Article> articles;
    if (!world.record.scripts) return articles;
    const auto table = orv_core::journal::Journal::from_bytes(assets.journal);
    // A journal that cannot be parsed gives no articles, just as a missing runtime does, and no
    // run is started.
    if (!table.ok()) return articles;
    const auto made = text_run(
        world, sources, assets, messages,
        [&](Scripts& scripts, Hooks& hooks, const TextContext& context, std::uint32_t day) {
            auto& words = scripts.library.words;
            for (const auto& record : scripts.library.shown_records(journal)) {
                // A negative article number has to be skipped before the cast to an unsigned
                // index. Records whose article is not in the table are passed over too, so there
                // may be fewer articles than shown records.
                if (record.article < 0) continue;
                const auto n = static_cast<std::size_t>(record.article);
                const auto parts = table->article(n);
                const auto whole = table->text(n);
                if (!parts || !whole) continue;
                // The record's slots take the place of the first library words while its article
                // is expanded, so that macros read this record's values. The old words go back
                // afterwards; otherwise they would leak into the next record and into later runs.
                std::array<std::int32_t, orv_core::journal_library::kSlots> saved{};
                std::copy_n(words.begin(), saved.size(), saved.begin());
                std::copy(record.slots.begin(), record.slots.end(), words.begin());
                GameMacros macros(scripts, hooks, context, 0, day);
                Article article;
                // The story and the three parts are expanded separately, so a macro that draws a
                // random number draws again for each. The braced list is evaluated from left to
                // right, which keeps the order of draws fixed: story, head, middle, rest.
                article.story = expanded(story_bytes(*whole), macros);
                article.parts = {expanded(chars(parts->head), macros), expanded(chars(parts->middle), macros),
                                 expanded(chars(parts->rest), macros)};
                std::copy(saved.begin(), saved.end(), words.begin());
                articles.push_back(std::move(article));
            }
        });
    // A failed run gives no articles at all, not a partly filled issue.
    if (!made.ok()) articles.clear();
    return articles;
}

}  // namespace orvane::scripts
