// The bulletin board generator: a new board, one advert of a kind, the daily refresh and
// the posts made from the entries of a place's board. Every draw is a rotate-and-add step
// of the board's own random state, in the DOS engine's order.
#include "orv_core/fixed/saturating.hpp"
#include "orv_core/missions/bbs.hpp"
#include "orv_core/missions/bulletin.hpp"

#include <algorithm>

namespace orv_core::bulletin {
namespace {

using fixed::saturating_add;
using fixed::saturating_mul;

// Each name is a three-byte control sequence that render_bytes expands against the post's
// variables. As literals they join the words around them at compile time, and since a hexadecimal
// escape ends with its own literal, a letter that follows can't be taken for another digit.
#define ORV_VAR0 "\xFF\x30\x01"
#define ORV_AMOUNT2 "\xFF\x30\x06"
#define ORV_KIND1 "\xFF\x30\x19"
#define ORV_KIND4 "\xFF\x30\x1C"
#define ORV_SYSTEM "\xFF\x85\xFF"
#define ORV_PERSON "\xFF\x92\x03"
#define ORV_PLACE "\xFF\x92\x0D"

constexpr std::uint16_t kFirstTemplate = 38938;
// The position in this table is the advert code: entry 0 is 38938, entry 19 is 38957. An entry
// inserted in the middle would shift the text of the codes after it away from the constants below.
constexpr std::string_view kTemplates[] = {
    "WANTED: " ORV_KIND1 " to the " ORV_SYSTEM " system. Will pay $" ORV_VAR0 ".",
    "SHIP REQUIRED: Payment of $" ORV_VAR0 " for " ORV_KIND1 " to the " ORV_SYSTEM " system.",
    "ESCORTS REQUIRED: Convoy to " ORV_SYSTEM " system. Will pay $100 per day for well armed ships.",
    "MISSING PERSON: " ORV_PERSON " last seen in the " ORV_SYSTEM " system. $" ORV_VAR0 " paid for useful information.",
    "$" ORV_VAR0 " REWARD: for useful information on " ORV_PERSON " from the " ORV_SYSTEM " system.",
    "REMOVAL REQUIRED: " ORV_KIND4 " is no longer wanted in the " ORV_SYSTEM " system. Will pay $" ORV_VAR0 ".",
    "BIOGRAPHICAL: Some admirers wish " ORV_KIND4 " to have a fitting career end in the " ORV_SYSTEM " system for $" ORV_VAR0
    ".",
    "WANTED: Someone for a removal job. " ORV_KIND4 " needs removing from the " ORV_SYSTEM " system. Payment $" ORV_VAR0 ".",
    "RETIREMENT: For $" ORV_VAR0 " we wish to encourage " ORV_KIND4 " in the " ORV_SYSTEM " system to stop work permanently.",
    "WANTED: Position on a reputable starship.",
    "VACANCY REQUIRED: as a crew member on a starship.",
    "UNEMPLOYED CREW: Need work on a starship. Anything considered.",
    "JOB WANTED: Need job to feed disabled spouse and starving family.",
    "FEDERAL MILITARY: We want YOU for adventures unlimited.",
    "IMPERIAL NAVY: Play your part in the glory of the Empire. Contact us if you dare!",
    "GOODS BOUGHT AND SOLD: At " ORV_PLACE ". Highest prices paid for items interesting or otherwise.",
    "WANTED: " ORV_KIND1 ". Will pay $" ORV_AMOUNT2 " per tonne.",
    "INSURANCE: Could you afford it if your ship was damaged?",
    "DONATIONS: To " ORV_KIND1 ". We need YOUR cash NOW!",
    "FEELING GENEROUS? Then give as much as you can to " ORV_KIND1 ". All gifts gratefully received.",
};

#undef ORV_VAR0
#undef ORV_AMOUNT2
#undef ORV_KIND1
#undef ORV_KIND4
#undef ORV_SYSTEM
#undef ORV_PERSON
#undef ORV_PLACE

// Advert codes.
constexpr std::uint16_t kPassengers = 38938;
constexpr std::uint16_t kShipRequired = 38939;
constexpr std::uint16_t kMissingPerson = 38941;
constexpr std::uint16_t kReward = 38942;
// Removal codes must stay four in a row, because removal() adds a two-bit draw to the first: 38943
// + 3 = 38946.
constexpr std::uint16_t kFirstRemoval = 38943;
constexpr std::uint16_t kLastRemoval = 38946;
constexpr std::uint16_t kFirstCrew = 38947;
constexpr std::uint16_t kFederalMilitary = 38951;
constexpr std::uint16_t kImperialNavy = 38952;
constexpr std::uint16_t kGoods = 38953;
constexpr std::uint16_t kGoodsWanted = 38954;
constexpr std::uint16_t kDonations = 38956;
constexpr std::uint16_t kGenerous = 38957;

// The repeats are the odds: 11 of the 32 entries are kind 4, passengers or parcels, and 6 are
// kinds 2, 3 or 5, which give no advert.
constexpr std::uint8_t kKindTable[32] = {0, 0, 0, 0, 0, 1, 6, 6, 6, 6, 2, 3, 3, 4, 4, 4,
                                         4, 4, 4, 4, 4, 4, 4, 4, 5, 5, 5, 9, 7, 7, 8, 8};

// The bulletin's own removal rewards: its first two differ from the place boards' table.
constexpr std::uint32_t kRemovalRewards[16] = {2955, 2765, 4000, 4500, 5000, 6000, 6500, 7000,
                                               8000, 8500, 9000, 10000, 13000, 15000, 17500, 20000};
constexpr std::uint16_t kFirstRemovalTarget = 39348;
constexpr std::uint16_t kFirstCharity = 39383;
constexpr std::uint32_t kParcelFlag = 0x2000;
constexpr std::uint32_t kMinDestinationPopulation = 3;

// Scales the upper half of s to 0..n-1, or 0 when n is 0. For s = 0x80000000 and n = 3, 0x8000 * 3
// >> 16 is 1. The product is 64 bits wide so that a large n can't overflow it.
std::uint32_t pick(std::uint32_t s, std::uint32_t n) {
    return static_cast<std::uint32_t>(((s >> 16) * static_cast<std::uint64_t>(n)) >> 16);
}

// A built-in text read as Latin-1, or the fallback when the id has none.
std::string builtin_or(std::uint32_t id, std::string_view fallback) {
    // Without this test the cast would wrap a larger id onto an unrelated row: 65536 + 39192 would
    // find 39192.
    if (id <= 0xFFFF)
        if (auto t = embedded_latin1(static_cast<std::uint16_t>(id))) return *t;
    return std::string(fallback);
}

// A removal's target: one of the built-in names, some of which are unknown; such a target
// shows the expansion's mark for a name it cannot make, never a gap in the sentence.
std::string removal_target(std::uint32_t id) { return builtin_or(id, "???"); }

// Ids 39384..39389 are unrecovered rows, so of the eight ids that kind 9 can draw, only the first
// and last give a named charity; the others read "a charity".
std::string charity(std::uint32_t id, const World& world) {
    return replaced_unknown_names(builtin_or(id, "a charity"), world.name);
}

// The due date starts as the day of making; removal() moves it later. A code with no template
// gives a post with empty text.
Post make_post(std::uint16_t code, std::uint32_t day, Vars vars, const World& world) {
    Post post;
    post.code = code;
    post.day = day;
    post.date = day;
    const auto pattern = advert_template(code);
    // The text must be rendered before vars is moved into the post.
    post.text = pattern ? render_bytes(*pattern, vars, world) : std::string();
    post.vars = std::move(vars);
    return post;
}

// The variables of an advert that shows no sum or name: only the system in slot 2 and the seed in
// slot 3 carry data.
Vars plain_vars(std::uint32_t system, std::uint32_t seed) {
    return {Var::integer(0), Var::integer(0), Var::system(system), Var::seed(seed), Var::integer(0)};
}

// With no destination the state isn't stepped at all; otherwise neighbour takes one step and this
// function seven more.
std::optional<Post> passengers_or_parcel(RandomState& state, const World& world, std::uint32_t day) {
    const auto destination = world.neighbour(state, kMinDestinationPopulation);
    if (!destination) return std::nullopt;
    std::uint32_t s[7];
    // The draws are taken in one go, so the number and order of steps don't depend on how the
    // values are used below.
    for (std::uint32_t& v : s) v = state.rotate_add_step();
    const std::uint32_t j = s[0] >> 29;
    // Base times 3..5, plus an extra, times a multiplier. The lowest is 2 * 3 = 6, + 0, * 25 =
    // 150; the highest is 8 * 5 = 40, + 200, * 400 = 96000.
    std::uint32_t reward = saturating_mul(kPassage[j].base, 3 + pick(s[1], 3));
    reward = saturating_add(reward, kRewardExtras[s[2] >> 28]);
    // Danger is capped at 8 and the draw adds 0..7, so the index ends at 15, inside the table of
    // 17.
    reward = saturating_mul(reward, kRewardMultipliers[std::min<std::uint32_t>(world.danger, 8) + (s[3] >> 29)]);
    // Packs the row in bits 0..2, a four-bit draw in bits 9..12 and the parcel flag in bit 13; the
    // fields don't overlap, so adding acts as a bitwise or. Row 7 with a draw of 15 gives 7 +
    // 0x1E00 + 0x2000 = 0x3E07.
    std::uint32_t basic_data = j + ((s[6] >> 28) << 9);
    if (j == 7) basic_data += kParcelFlag;
    const std::uint16_t code = (s[4] & 0x80000000u) != 0 ? kShipRequired : kPassengers;
    return make_post(code, day,
                     {Var::integer(reward), Var::text_of(builtin_or(kPassage[j].cargo, "")),
                      Var::system(destination->code), Var::seed(s[5] >> 16), Var::integer(basic_data)},
                     world);
}

// Takes the destination first, then six draws. The reward is a table entry plus 0, 1000 or 2000,
// so it lies between 2765 and 22000.
std::optional<Post> removal(RandomState& state, const World& world, std::uint32_t day) {
    const auto destination = world.neighbour(state, kMinDestinationPopulation);
    if (!destination) return std::nullopt;
    std::uint32_t s[6];
    for (std::uint32_t& v : s) v = state.rotate_add_step();
    const std::uint32_t reward = saturating_add(kRemovalRewards[s[0] >> 28], 1000 * pick(s[1], 3));
    const std::string target = removal_target(kFirstRemovalTarget + (s[2] >> 28));
    const auto code = static_cast<std::uint16_t>(kFirstRemoval + (s[5] >> 30));
    Post post = make_post(code, day,
                          {Var::integer(reward), Var::seed(s[3] >> 16), Var::system(destination->code),
                           Var::seed(s[4] >> 16), Var::text_of(target)},
                          world);
    // Falls due 7 to 70 days after day. The offset comes from the same draw as the seed in slot 3:
    // a seed of 130 gives 130 & 63 = 2, so day + 9.
    post.date = saturating_add(saturating_add(day, 7), (s[4] >> 16) & 63);
    return post;
}

}  // namespace

std::uint32_t advert_kind(std::uint32_t s) { return kKindTable[s >> 27]; }

std::optional<std::string_view> advert_template(std::uint16_t code) {
    if (code < kFirstTemplate || code >= kFirstTemplate + std::size(kTemplates)) return std::nullopt;
    return kTemplates[code - kFirstTemplate];
}

// Draws one advert of the given kind, or none. How far the state steps depends on the kind and on
// the outcome, so the order of draws within a case is part of the result. The posts in made are
// consulted only for kind 6.
std::optional<Post> generate_one(std::uint32_t kind, RandomState& state, const World& world, std::uint32_t day,
                                 std::span<const Post> made) {
    switch (kind) {
        case 0:
            return make_post(kGoods, day, plain_vars(world.system, state.rotate_add_step() >> 16), world);
        case 1: {
            // Half of the draws end here after one step. The rest become a goods advert with the
            // same code and template as kind 0, told apart only by the fake flag.
            if ((state.rotate_add_step() & 0x80000000u) != 0) return std::nullopt;
            Post post = make_post(kGoods, day, plain_vars(world.system, state.rotate_add_step() >> 16), world);
            post.fake = true;
            return post;
        }
        case 4: return passengers_or_parcel(state, world, day);
        case 6: {
            // A recruiting advert needs a station of one of the two sides and appears once per
            // board; this case takes no step, whatever the outcome.
            const std::uint16_t code = world.side == 1 ? kImperialNavy : world.side == 2 ? kFederalMilitary : 0;
            if (code == 0) return std::nullopt;
            if (std::any_of(made.begin(), made.end(), [&](const Post& p) { return p.code == code; })) return std::nullopt;
            return make_post(code, day, plain_vars(world.system, 0), world);
        }
        case 7: return removal(state, world, day);
        case 8: {
            const auto code = static_cast<std::uint16_t>(kFirstCrew + (state.rotate_add_step() >> 30));
            return make_post(code, day, plain_vars(world.system, 0), world);
        }
        case 9: {
            // The name is drawn before the wording; swapping the two statements would change both
            // for the same state.
            std::string name = charity(kFirstCharity + (state.rotate_add_step() >> 29), world);
            const std::uint16_t code = (state.rotate_add_step() & 0x80000000u) != 0 ? kGenerous : kDonations;
            return make_post(code, day,
                             {Var::integer(0), Var::text_of(std::move(name)), Var::system(world.system), Var::seed(0),
                              Var::integer(0)},
                             world);
        }
        default: return std::nullopt;  // kinds 2, 3 and 5 hold no advert
    }
}

// Makes 4 * population + 1 attempts, so a population of 3 gives 13 and a population of 0 still
// gives one. An attempt that yields no advert isn't repeated, so the board may stay short or
// empty.
std::vector<Post> generate(RandomState& state, const World& world, std::uint32_t day) {
    std::vector<Post> posts;
    const std::uint32_t attempts = saturating_add(saturating_mul(4, world.population), 1);
    for (std::uint32_t k = 0; k < attempts; ++k) {
        const std::uint32_t kind = advert_kind(state.rotate_add_step());
        auto post = generate_one(kind, state, world, day, posts);
        // Past the board's size a post is still drawn, so the state steps as the DOS engine's does.
        if (post && posts.size() < kMaxPosts) posts.push_back(std::move(*post));
    }
    return posts;
}

// Replaces at most one post and never changes the size of the board. An empty board returns before
// any step and so stays empty.
void daily(RandomState& state, std::vector<Post>& posts, const World& world, std::uint32_t day) {
    if (posts.empty()) return;
    // The draw is 0..6: a population of 0 never gets past this line, 3 does so for 0, 1 and 2, and
    // 7 or more always does.
    if (pick(state.rotate_add_step(), 7) >= world.population) return;
    const std::uint32_t index = pick(state.rotate_add_step(), static_cast<std::uint32_t>(posts.size()));
    const std::uint32_t kind = advert_kind(state.rotate_add_step());
    // The post to be replaced is left out, so a recruiting advert may give way to a new one of the
    // same code.
    std::vector<Post> others;
    for (std::size_t k = 0; k < posts.size(); ++k)
        if (k != index) others.push_back(posts[k]);
    // When the kind yields nothing the old post stays, though the state has already moved on.
    if (auto post = generate_one(kind, state, world, day, others)) posts[index] = std::move(*post);
}

// Converts an entry of a place's board without any draw: the arguments are sorted into the five
// slots that the code's template reads, then the text is rendered as for a generated post.
Post post_from_raw(const bbs::Raw& raw, std::uint32_t day, const World& world, const CommodityName& commodity) {
    const auto code = static_cast<std::uint16_t>(raw.code);
    const auto& a = raw.args;
    // A zero system argument means the current system, but only for the branches that use m; the
    // others pass a[1] on unchanged.
    const std::uint32_t m = a[1] != 0 ? a[1] : world.system;
    Vars vars;
    if (code == kPassengers || code == kShipRequired) {
        vars = {Var::integer(a[3]), Var::text_of(builtin_or(a[0], "")), Var::system(a[1]), Var::seed(a[4]),
                Var::integer(a[2])};
    } else if (code == kMissingPerson || code == kReward) {
        vars = {Var::integer(a[3]), Var::integer(a[0]), Var::system(a[1]), Var::seed(a[4]), Var::integer(a[2])};
    } else if (code == kGoodsWanted) {
        // The argument carries the commodity number above 0x8E00, so 0x8E05 asks for commodity 5.
        // Slot 2 is a plain integer here, not a system. The commodity function must be set, as
        // calling an empty std::function throws.
        vars = {Var::integer(0), Var::text_of(commodity(a[0] - 0x8E00u)), Var::integer(a[1]), Var::seed(a[4]),
                Var::integer(0)};
    } else if (code == kDonations) {
        vars = {Var::integer(0), Var::text_of(charity(a[0], world)), Var::system(m), Var::seed(0), Var::integer(0)};
    } else if (code >= kFirstRemoval && code <= kLastRemoval) {
        vars = {Var::integer(a[3]), Var::integer(a[0]), Var::system(a[1]), Var::seed(a[4]),
                Var::text_of(removal_target(a[2]))};
    } else {
        vars = plain_vars(m, a[4]);
    }
    Post post = make_post(code, day, std::move(vars), world);
    // An all-ones first argument marks the doubtful dealer; it isn't kept in the variables, so the
    // flag is its only trace.
    post.fake = code == kGoods && a[0] == 0xFFFFFFFFu;
    return post;
}

}  // namespace orv_core::bulletin
