/*
 * Fills a shipyard's stock with randomly drawn hulls, changes it day by day and prices a hull
 * against the player's ship. stock() and daily() turn the shipyard class into a pair of model
 * lists and append hulls through the two roll functions, all drawing from the caller's
 * RandomState. The number and order of those draws are part of the result, so draws are made even
 * where their outcome cannot matter. row() draws nothing: it combines a model number and the stock
 * word with the fixed model records.
 */
#include "orv_core/world/shipyard.hpp"

#include "orv_core/fixed/wrapping.hpp"

#include <algorithm>
#include <array>

namespace orv_core::shipyard {

namespace {

// Packs two values into one word, low in bits 0-15 and high from bit 16 up. low has to lie in
// 0..65,535, or its bits would run into the high half. row() reads only the low half.
constexpr std::int32_t stat_b(std::int32_t low, std::int32_t high) { return low | (high << 16); }

// Models 14 to 71. Only five records are known from the DOS game's figures: 14, 26, 38,
// 69 and 71 (stand_in false). The other 53 hold stand-in values chosen for this port,
// marked stand_in: a list price by the kind of hull, the trade value the list price /
// 1000, stat A three quarters of the trade value, stat B's low half four fifths of
// stat A with 150 in its high half, stat C 0, and a drive word of 0x100 plus the hull's
// standard hyperdrive class.
//   name                         model     price  trade  statA  statB (low, high) statC drive stand_in
constexpr ModelRecord kModels[] = {
    {"Escape Capsule",            14,     11000,    11,     5, stat_b(    4,  40), 0,   1, false},
    {"Interplanetary Shuttle",    15,     20000,    20,    15, stat_b(   12, 150), 0, 257, true },
    {"DezeDirezo Fighter",        16,     60000,    60,    45, stat_b(   36, 150), 0, 258, true },
    {"Unknown",                   17,     50000,    50,    37, stat_b(   29, 150), 0, 258, true },
    {"Lifter",                    18,     25000,    25,    18, stat_b(   14, 150), 0, 257, true },
    {"Corsair attack fighter",    19,     40000,    40,    30, stat_b(   24, 150), 0, 257, true },
    {"Sabre attack fighter",      20,     45000,    45,    33, stat_b(   26, 150), 0, 257, true },
    {"Javelin airfighter",        21,     30000,    30,    22, stat_b(   17, 150), 0, 257, true },
    {"Dart airfighter",           22,     32000,    32,    24, stat_b(   19, 150), 0, 257, true },
    {"Wasp long range fighter",   23,     50000,    50,    37, stat_b(   29, 150), 0, 258, true },
    {"Wasp Mk2 fighter",          24,     55000,    55,    41, stat_b(   32, 150), 0, 258, true },
    {"Wasp Mk3 fighter",          25,     60000,    60,    45, stat_b(   36, 150), 0, 258, true },
    {"Hornet",                    26,     44000,    44,    33, stat_b(   25, 150), 0, 258, false},
    {"Lancer Assault Craft",      27,     70000,    70,    52, stat_b(   41, 150), 0, 258, true },
    {"Gnat",                      28,     35000,    35,    26, stat_b(   20, 150), 0, 257, true },
    {"Pike",                      29,     48000,    48,    36, stat_b(   28, 150), 0, 258, true },
    {"Ziraz Udivari Duzed",       30,     90000,    90,    67, stat_b(   53, 150), 0, 258, true },
    {"Ziriz III fighter",         31,     52000,    52,    39, stat_b(   31, 150), 0, 258, true },
    {"Corsair X attack fighter",  32,     65000,    65,    48, stat_b(   38, 150), 0, 258, true },
    {"Halberd attack fighter",    33,     75000,    75,    56, stat_b(   44, 150), 0, 258, true },
    {"Rivad Ovuderi ZiDO",        34,    110000,   110,    82, stat_b(   65, 150), 0, 259, true },
    {"Glaive attack fighter",     35,     85000,    85,    63, stat_b(   50, 150), 0, 258, true },
    {"Badger Mk I",               36,    100000,   100,    75, stat_b(   60, 150), 0, 259, true },
    {"Marlin Starboat",           37,    130000,   130,    97, stat_b(   77, 150), 0, 259, true },
    {"Vudod Av IZO",              38,    124000,   124,   100, stat_b(   80, 150), 4, 515, false},
    {"Warden",                    39,    150000,   150,   112, stat_b(   89, 150), 0, 259, true },
    {"Ibex Explorer",             40,    180000,   180,   135, stat_b(  108, 150), 0, 259, true },
    {"Mistral",                   41,    200000,   200,   150, stat_b(  120, 150), 0, 259, true },
    {"Tempest fighter",           42,     95000,    95,    71, stat_b(   56, 150), 0, 258, true },
    {"Rapier attack fighter",     43,     80000,    80,    60, stat_b(   48, 150), 0, 258, true },
    {"Nomad Explorer",            44,    260000,   260,   195, stat_b(  156, 150), 0, 259, true },
    {"Bastion cruiser",           45,    900000,   900,   675, stat_b(  540, 150), 0, 260, true },
    {"Meridian Class",            46,   1200000,  1200,   900, stat_b(  720, 150), 0, 261, true },
    {"Mistral II",                47,    240000,   240,   180, stat_b(  144, 150), 0, 259, true },
    {"Cyclone ",                  48,    120000,   120,    90, stat_b(   72, 150), 0, 259, true },
    {"Unknown",                   49,    500000,   500,   375, stat_b(  300, 150), 0, 260, true },
    {"Unknown",                   50,    500000,   500,   375, stat_b(  300, 150), 0, 260, true },
    {"Unknown",                   51,    500000,   500,   375, stat_b(  300, 150), 0, 260, true },
    {"Unknown",                   52,    500000,   500,   375, stat_b(  300, 150), 0, 260, true },
    {"Transporter",               53,    300000,   300,   225, stat_b(  180, 150), 0, 259, true },
    {"Atlas Transport",           54,    450000,   450,   337, stat_b(  269, 150), 0, 260, true },
    {"Titan Trader",              55,    400000,   400,   300, stat_b(  240, 150), 0, 260, true },
    {"Imperial Carrier",          56,   2500000,  2500,  1875, stat_b( 1500, 150), 0, 261, true },
    {"Mammoth Freighter",         57,    700000,   700,   525, stat_b(  420, 150), 0, 260, true },
    {"Imperial Merchant",         58,    800000,   800,   600, stat_b(  480, 150), 0, 260, true },
    {"Zizuvazu Zedorodir",        59,   1000000,  1000,   750, stat_b(  600, 150), 0, 260, true },
    {"Lynx Clipper",              60,    350000,   350,   262, stat_b(  209, 150), 0, 259, true },
    {"Bison Freighter",           61,   1100000,  1100,   825, stat_b(  660, 150), 0, 261, true },
    {"Jaguar Clipper",            62,    500000,   500,   375, stat_b(  300, 150), 0, 260, true },
    {"Unknown",                   63,    500000,   500,   375, stat_b(  300, 150), 0, 260, true },
    {"Albatross Freighter",       64,    600000,   600,   450, stat_b(  360, 150), 0, 260, true },
    {"Imperial Pathfinder",       65,   1500000,  1500,  1125, stat_b(  900, 150), 0, 261, true },
    {"IMRA Command Ship",         66,   3000000,  3000,  2250, stat_b( 1800, 150), 0, 262, true },
    {"Beetle Transport",          67,    850000,   850,   637, stat_b(  509, 150), 0, 260, true },
    {"Colossus Carrier",          68,   4000000,  4000,  3000, stat_b( 2400, 150), 0, 262, true },
    {"Videveze Transporter",      69,  15001000, 15001, 15000, stat_b(14920, 500), 0,  14, false},
    {"Vuri Zore Vorived",         70,  12000000, 12000,  9000, stat_b( 7200, 150), 0, 263, true },
    {"Long-range Cruiser",        71,  16110000, 16110, 16000, stat_b(15000, 100), 0, 258, false},
};
// model() finds a record by subtracting the first model number from the one asked for, so rows
// have to stay in number order without gaps. This check catches a missing or extra row, but not
// two rows that have changed places.
static_assert(std::size(kModels) == kLastModel - kFirstModel + 1);

// Part-exchange value of the hyperdrive classes 0..14.
constexpr std::uint32_t kDriveValues[] = {0, 5, 8, 15, 30, 60, 120, 240, 480, 950, 25, 50, 100, 250, 0};

// Lists 0 to 9 form pairs, two for each shipyard class. A model that appears more than once is
// drawn more often: in list 2, model 19 holds 2 of the 10 places. Order counts in the second list
// of a pair, because a low quarters value uses only its front part.
constexpr std::uint8_t kList0[] = {26, 27, 28, 29, 30, 36, 34, 42, 40};
constexpr std::uint8_t kList1[] = {28, 29, 30, 34, 36, 37, 38, 39, 40, 44, 53, 41, 47, 57, 59, 61, 65, 68};
constexpr std::uint8_t kList2[] = {25, 19, 30, 19, 34, 32, 32, 34, 56, 56};
constexpr std::uint8_t kList3[] = {23, 25, 56, 56, 58, 58, 65, 65};
constexpr std::uint8_t kList4[] = {23, 24, 31, 20, 33, 21, 22, 43, 30, 34, 35, 39};
constexpr std::uint8_t kList5[] = {29, 30, 34, 36, 38, 40, 39, 55, 53, 60, 45, 54, 67, 44, 62, 68};
constexpr std::uint8_t kList6[] = {31, 26, 29, 20, 29, 30, 20, 23, 24, 31, 43, 34, 35, 42, 34, 36, 35, 42, 48, 48, 40, 41, 41};
constexpr std::uint8_t kList7[] = {29, 31, 36, 31, 42, 44, 42, 38, 39, 40, 44, 41, 47, 64, 47, 41, 45, 57, 45, 59, 67, 61, 65, 67, 68, 65, 68};
constexpr std::uint8_t kList8[] = {49, 49, 50, 50, 51, 51, 63, 63, 63, 63, 63};
constexpr std::uint8_t kList9[] = {69, 49, 49, 50, 50, 51, 51, 63, 63, 63, 63, 63};
constexpr std::uint8_t kList10[] = {28, 43, 34, 29, 36, 38, 37, 42, 48, 40, 41, 47, 39, 56, 65};
constexpr std::uint8_t kList11[] = {19, 20, 31, 33, 32, 21, 22, 23, 24, 25, 33, 27, 43, 30, 26, 34, 35, 35, 42, 42, 28, 29, 36, 48};
constexpr std::uint8_t kList12[] = {32, 29, 35, 36, 42, 38, 37, 39, 39, 40};
constexpr std::uint8_t kList13[] = {15, 18};
constexpr std::uint8_t kList14[] = {30, 30, 34, 34};
constexpr std::uint8_t kList15[] = {70, 70, 71};
constexpr std::uint8_t kList16[] = {55, 64, 44, 47, 53, 60, 54, 62, 57, 45, 59, 61, 67, 62, 67, 56, 65, 58, 65, 68};
constexpr std::uint8_t kList17[] = {69, 49, 49, 50, 50, 51, 51, 63, 63, 63, 63, 63};
constexpr std::uint8_t kList18[] = {17};

// The position here is the list number: class k uses 2k and 2k + 1, so an insertion among the
// first ten would give classes the wrong lists.
constexpr std::array<std::span<const std::uint8_t>, kListCount> kLists = {
    kList0, kList1, kList2, kList3, kList4, kList5, kList6, kList7, kList8, kList9,
    kList10, kList11, kList12, kList13, kList14, kList15, kList16, kList17, kList18,
};

constexpr std::uint32_t kSmallCraft[] = {15, 18};

// Rolls one hull: a model draw, a keep draw that rejects it when the output's bits
// 13-15 are all set or the stock is full, and for a kept hull a draw for its word.
// A full stock still consumes the first two draws.
void roll(Stock& stock, RandomState& state, std::span<const std::uint8_t> list) {
    // The list must not be empty: a pick below 0 gives index 0, which an empty list does not have.
    // Callers therefore skip the roll when the second list's usable length is 0.
    const std::uint32_t model = list[state.pick_below(static_cast<std::uint32_t>(list.size()))];
    const std::uint16_t keep = state.pick_step();
    // Three set top bits reject 8,192 of the 65,536 possible outputs, one in eight. Both draws are
    // made before the size test, so the state moves on by two steps for a refused hull and by
    // three for a kept one.
    if ((keep & 0xE000) == 0xE000 || stock.size() >= kMaxHulls) return;
    stock.push_back({model, state.pick_step()});
}

// The small-craft roll: bit 15 of the model draw picks the lifter over the shuttle.
void roll_small_craft(Stock& stock, RandomState& state) {
    const std::uint16_t d = state.pick_step();
    // The shift leaves 0 or 1, so outputs below 0x8000 give model 15 and the rest model 18.
    const std::uint32_t model = kSmallCraft[d >> 15];
    const std::uint16_t keep = state.pick_step();
    if ((keep & 0xE000) == 0xE000 || stock.size() >= kMaxHulls) return;
    stock.push_back({model, state.pick_step()});
}

// Classes above 4 share the lists of class 4, which keeps 2k + 1 at 9 or less.
std::uint32_t clamp_class(std::uint32_t shipyard_class) { return std::min<std::uint32_t>(shipyard_class, 4); }

// The usable length of the second list: all of it, or (n * quarters) >> 2 for quarters
// of 3 or less.
std::size_t second_list_length(std::uint32_t k, std::uint32_t quarters) {
    // For class 0 the second list has 18 models: quarters 2 gives 36 >> 2 = 9 and quarters 1 gives
    // 4, rounded down. Quarters 0 gives 0, an empty list that callers have to skip.
    const std::uint64_t n = kLists[2 * k + 1].size();
    if (quarters > 3) return n;
    const std::uint64_t product = n * quarters;
    return product > 0xFFFFFFFFu ? 0x3FFFFFFF : static_cast<std::size_t>(product >> 2);
}

// 3 * rounds + 1 rolls when 3 * rounds fits in 32 bits and is not 0xFFFFFFFF; none else.
std::uint64_t rolls_for(std::uint32_t rounds) {
    // The product is taken in 64 bits so that the limit can be tested before anything wraps.
    // Rounds of 0 give 1 roll and 2 give 7; 0x55555555 is the first value that gives none.
    const std::uint64_t triple = 3ull * rounds;
    return triple >= 0xFFFFFFFFull ? 0 : triple + 1;
}

}  // namespace

// The span covers static records, so it stays valid for the whole run, as do the lists from
// model_list().
std::span<const ModelRecord> models() { return kModels; }

std::optional<ModelRecord> model(std::uint32_t number) {
    if (number < kFirstModel || number > kLastModel) return std::nullopt;
    return kModels[number - kFirstModel];
}

std::span<const std::uint8_t> model_list(std::size_t list) {
    if (list >= kListCount) return {};
    return kLists[list];
}

std::uint32_t drive_value(std::uint32_t drive_class) {
    // A class beyond the table is worth 0, so row() can pass on a fitted class without checking
    // its range.
    return drive_class < std::size(kDriveValues) ? kDriveValues[drive_class] : 0;
}

Stock stock(RandomState& state, std::uint32_t shipyard_class, std::uint32_t quarters, std::uint32_t rounds1,
            std::uint32_t rounds2, std::uint32_t craft) {
    const std::uint32_t k = clamp_class(shipyard_class);
    Stock out;
    // One roll for every four craft or part of four, and at least one: craft 0 to 4 gives 1, 5 to
    // 8 gives 2, 9 gives 3. Raising craft to 1 first stops 0 - 1 from wrapping to a huge count.
    const std::uint32_t craft_rolls = ((std::max<std::uint32_t>(craft, 1) - 1) >> 2) + 1;
    for (std::uint32_t i = 0; i < craft_rolls; ++i) roll_small_craft(out, state);
    // The loop runs on after the stock is full, because refused hulls still take draws. Stopping
    // early would leave the caller's state, and so whatever is drawn from it next, different.
    for (std::uint64_t i = rolls_for(rounds1); i > 0; --i) roll(out, state, kLists[2 * k]);
    const std::size_t n = second_list_length(k, quarters);
    // With no usable second list its rolls are left out entirely, so rounds2 then takes no draws
    // from the state.
    if (n != 0) {
        const auto list = kLists[2 * k + 1].first(std::min(n, kLists[2 * k + 1].size()));
        for (std::uint64_t i = rolls_for(rounds2); i > 0; --i) roll(out, state, list);
    }
    return out;
}

void daily(Stock& stock, RandomState& state, std::uint32_t shipyard_class, std::uint32_t quarters,
           std::uint32_t chance1, std::uint32_t chance2, std::uint32_t craft) {
    const std::uint32_t k = clamp_class(shipyard_class);
    // The first hull leaves when the pick is below the stock size: never from an empty stock,
    // about half the time with 7 hulls and every time from 14 up. New hulls join at the back, so
    // the front one has been there longest among those added. Removing before the rolls can free a
    // place for them.
    if (state.pick_below(14) < stock.size()) stock.erase(stock.begin());
    // A chance of 0 never adds a hull and 9 or more always attempts a roll, which may still refuse
    // it. The draw for the chance is made in either case.
    if (state.pick_below(9) < chance1) roll(stock, state, kLists[2 * k]);
    const std::size_t n = second_list_length(k, quarters);
    // The draw stands on the left of the && so that it is made even when the second list is empty.
    // With the operands swapped, the small-craft draw below would come from a different state.
    if (state.pick_below(9) < chance2 && n != 0)
        roll(stock, state, kLists[2 * k + 1].first(std::min(n, kLists[2 * k + 1].size())));
    // The chance is craft in 27, so from 27 up a small-craft roll is made every day.
    if (state.pick_below(27) < craft) roll_small_craft(stock, state);
}

std::optional<Hull> row(std::uint32_t hull_model, std::uint32_t player_model, bool has_drive,
                        std::uint32_t drive_class, std::uint16_t stock_word) {
    const auto hull = model(hull_model);
    // An unknown hull model gives no row at all, while an unknown player model below only leaves
    // the allowance at 0.
    if (!hull) return std::nullopt;
    std::uint32_t allowance = 0;
    if (const auto own = model(player_model)) {
        // The low byte of the drive word is the hull's standard drive class: 258 is 0x102, so
        // class 2.
        const std::uint32_t standard = own->drive_word & 0xFF;
        // Without a drive the standard class stands in for the fitted one, so the two drive values
        // cancel and the trade value alone counts.
        const std::uint32_t fitted = has_drive ? drive_class : standard;
        // For a player's model 26 with a class 3 drive this is 15 + 44 - 8 = 51, an allowance of
        // 48,450. The signed 64-bit sum lets a poor drive take the value below 0, which leaves the
        // allowance at 0.
        const std::int64_t v = std::int64_t{drive_value(fitted)} + own->trade_value - drive_value(standard);
        // 4,521,019 is the smallest value whose product with 950 no longer fits in 32 bits;
        // 4,521,018 still gives 4,294,967,100. From there on the allowance is held at the 32-bit
        // maximum.
        if (v >= 4521019) allowance = 0xFFFFFFFF;
        else if (v > 0) allowance = static_cast<std::uint32_t>(950 * v);
    }
    // The cast reads the low half as a signed 16-bit number, so 0x8000 and above turn negative and
    // are stored as 0 further down.
    const std::int32_t low = static_cast<std::int16_t>(hull->stat_b & 0xFFFF);
    Hull h;
    h.name = std::string(hull->name);
    // The subtraction is done in 64 bits because the allowance can exceed the list price: 20,000
    // less 48,450 gives a price of -28,450.
    h.price = std::int64_t{hull->price} - allowance;
    h.model = hull->model;
    h.list_price = hull->price;
    h.allowance = allowance;
    h.stat_b = static_cast<std::uint16_t>(std::max(low, 0));
    h.stat_a = hull->stat_a;
    h.stat_c = hull->stat_c;
    // The word drawn when the hull was rolled passes through unchanged and has no effect on the
    // price.
    h.word = stock_word;
    h.drive_word = hull->drive_word;
    return h;
}

}  // namespace orv_core::shipyard
