/*
 * Builds the console's slots by copying a fixed template and then showing, hiding and lighting
 * slots for the current mode. apply_station and apply_flight both start from that copy, so nothing
 * carries over from the frame before; apply_map adds to what apply_flight left. Lighting works by
 * radio group, which makes the order of calls matter: a later slot lit in a group puts out an
 * earlier one. The click boxes are tables of their own and ignore the slots, so a hidden icon can
 * still be hit, and moving an icon means moving its box as well.
 */
#include "orvane/console/console.hpp"

#include <algorithm>

namespace orvane::console {
namespace {

// One template slot: position, the bitmaps of states 0 and 1, group and state.
struct Row {
    std::int32_t x, y;
    std::uint16_t off, on;
    std::uint16_t group;
    std::uint8_t state;
};

// The missile pylons (slots 59..68) show ten bitmaps, one per state.
constexpr std::array<std::uint16_t, 10> kPylonBitmaps = {282, 282, 346, 278, 279, 276, 277, 344, 343, 345};
constexpr std::size_t kFirstPylon = 59;

// Slots 0..81. The main icon row (positions x 296..125) holds four alternative sets: 0..10,
// 15..25, 26..36 and 44..54; 11..14 are the page icons, 37..43 the time-acceleration column,
// 55..57 the buttons at the bottom left, 58..81 the systems and missile icons.
constexpr Row kTemplate[kSlots] = {
    {296, 178, 102, 179, 1, 0}, {274, 178, 103, 180, 1, 0}, {261, 177, 104, 181, 1, 0},
    {237, 174, 105, 182, 1, 0}, {224, 169, 106, 183, 1, 0}, {211, 168, 107, 184, 1, 0},
    {198, 165, 108, 185, 1, 0}, {181, 163, 109, 186, 1, 0}, {162, 163, 110, 187, 1, 0},
    {142, 163, 111, 188, 1, 0}, {125, 163, 112, 189, 1, 0},
    {107, 164, 127, 164, 2, 0}, {91, 165, 128, 165, 2, 0}, {70, 166, 129, 166, 2, 0}, {60, 172, 130, 167, 2, 1},
    {296, 178, 153, 168, 7, 0}, {274, 178, 154, 169, 6, 0}, {261, 177, 155, 170, 5, 0},
    {237, 174, 156, 171, 1, 0}, {224, 169, 157, 172, 1, 0}, {211, 168, 158, 173, 1, 0},
    {198, 165, 159, 174, 1, 0}, {181, 163, 160, 175, 1, 0}, {162, 163, 161, 176, 1, 0},
    {142, 163, 162, 177, 1, 0}, {125, 163, 163, 178, 1, 0},
    {296, 178, 190, 201, 1, 0}, {274, 178, 191, 202, 1, 0}, {261, 177, 192, 203, 1, 0},
    {237, 174, 193, 204, 1, 0}, {224, 169, 194, 205, 1, 0}, {211, 168, 195, 206, 10, 0},
    {198, 165, 196, 207, 10, 0}, {181, 163, 197, 208, 1, 0}, {162, 163, 198, 209, 1, 0},
    {142, 163, 199, 210, 1, 0}, {125, 163, 200, 211, 1, 0},
    {40, 192, 253, 253, 3, 0}, {40, 192, 243, 252, 3, 0}, {41, 187, 242, 251, 3, 0}, {43, 180, 241, 250, 3, 0},
    {44, 173, 240, 249, 3, 0}, {45, 165, 239, 248, 3, 0}, {48, 158, 238, 247, 3, 0},
    {296, 178, 131, 142, 7, 0}, {274, 178, 132, 143, 6, 0}, {261, 177, 133, 144, 5, 0},
    {237, 174, 134, 145, 1, 0}, {224, 169, 135, 146, 1, 0}, {211, 168, 136, 147, 1, 0},
    {198, 165, 137, 148, 1, 0}, {181, 163, 138, 149, 1, 0}, {162, 163, 139, 150, 1, 0},
    {142, 163, 140, 151, 1, 0}, {125, 163, 141, 152, 1, 0},
    {52, 185, 212, 213, 35, 0}, {71, 189, 214, 215, 36, 1}, {87, 188, 216, 217, 37, 0},
    {0, 157, 268, 0, 23, 0},
    {14, 165, 0, 0, 13, 0}, {33, 164, 0, 0, 14, 0}, {9, 167, 0, 0, 15, 0}, {38, 166, 0, 0, 16, 0},
    {1, 168, 0, 0, 17, 0}, {43, 169, 0, 0, 18, 0}, {1, 180, 0, 0, 19, 0}, {36, 179, 0, 0, 20, 0},
    {8, 177, 0, 0, 21, 0}, {29, 176, 0, 0, 22, 0},
    {17, 174, 267, 0, 23, 0}, {3, 170, 265, 266, 24, 0}, {5, 175, 262, 0, 25, 0}, {0, 186, 264, 263, 26, 0},
    {24, 158, 287, 280, 27, 0}, {12, 190, 284, 272, 28, 0}, {44, 156, 269, 0, 29, 0}, {18, 169, 283, 0, 30, 0},
    {0, 157, 285, 0, 31, 0}, {0, 157, 286, 0, 32, 0}, {24, 158, 288, 0, 33, 0}, {268, 158, 281, 0, 34, 0},
    {17, 179, 271, 0, 35, 0},
};

// Fills in the bitmaps of states 0 and 1 and leaves the other eight at 0. Visibility is not set,
// so each slot starts hidden and the apply methods must show what they need.
constexpr std::array<Slot, kSlots> template_slots() {
    std::array<Slot, kSlots> slots{};
    for (std::size_t s = 0; s < kSlots; ++s) {
        const Row& r = kTemplate[s];
        slots[s].x = r.x;
        slots[s].y = r.y;
        slots[s].bitmaps[0] = r.off;
        slots[s].bitmaps[1] = r.on;
        slots[s].group = r.group;
        slots[s].state = r.state;
        // Pylon slots replace the whole bitmap array, since their state runs past 1; the zeros in
        // their template rows are not used.
        if (s >= kFirstPylon && s < kFirstPylon + kPylonBitmaps.size()) slots[s].bitmaps = kPylonBitmaps;
    }
    return slots;
}

// Built at compile time, so a reset is a plain array copy.
constexpr std::array<Slot, kSlots> kTemplateSlots = template_slots();

constexpr bool bit(std::uint32_t word, unsigned n) { return ((word >> n) & 1) != 0; }

// A click box, both ends included.
struct Box {
    // Coordinates are unsigned: a negative one converted on the way in becomes huge and misses the
    // boxes.
    std::uint32_t x0, x1, y0, y1;
    bool holds(std::uint32_t x, std::uint32_t y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

struct ClickRow {
    Box box;
    Click click;
};

using K = Click::Kind;
// Order matters, because neighbouring boxes overlap and the first match wins. At (242, 180) both
// Capsule and Combat hold, and Capsule comes first; at (280, 180) Labels wins over Navigation. The
// extra numbers are the level for Acceleration and, in third place, the page for Screen.
constexpr ClickRow kClicks[] = {
    {{24, 41, 158, 166}, {K::Target}},
    {{300, 315, 178, 197}, {K::Hyperspace}},
    {{280, 295, 178, 197}, {K::Labels}},
    {{265, 280, 177, 196}, {K::Navigation}},
    {{241, 256, 174, 193}, {K::Capsule}},
    {{228, 243, 169, 188}, {K::Combat}},
    {{215, 230, 168, 187}, {K::Missile}},
    {{202, 217, 165, 184}, {K::External}},
    {{185, 200, 163, 182}, {K::Turret}},
    {{166, 181, 163, 182}, {K::Rear}},
    {{146, 161, 163, 182}, {K::Front}},
    {{129, 144, 163, 182}, {K::Screen, 0, 5}},
    {{111, 126, 163, 182}, {K::Screen, 0, 4}},
    {{95, 110, 165, 184}, {K::Screen, 0, 3}},
    {{74, 89, 166, 185}, {K::Screen, 0, 2}},
    {{64, 79, 172, 191}, {K::CycleView}},
    {{45, 57, 158, 166}, {K::Acceleration, 4}},
    {{44, 56, 166, 174}, {K::Acceleration, 3}},
    {{43, 55, 174, 182}, {K::Acceleration, 2}},
    {{41, 53, 182, 188}, {K::Acceleration, 1}},
    {{40, 52, 188, 194}, {K::Acceleration, 0}},
    {{40, 52, 194, 200}, {K::Pause}},
};

struct SystemsRow {
    Box box;
    std::uint8_t code;
};

// Here too the first match wins: (17, 180) lies in a box of code 3 and in the box of code 2, and
// gives 3. At y 166 the code 1 row comes before the 255 row below it in the table, so (30, 166)
// gives 1.
constexpr SystemsRow kSystems[] = {
    {{33, 43, 170, 184}, 3}, {{0, 18, 170, 184}, 3}, {{17, 30, 174, 188}, 2}, {{24, 41, 166, 174}, 1},
    {{24, 41, 158, 166}, 255}, {{28, 40, 186, 196}, 0}, {{0, 13, 186, 196}, 0},
};

}  // namespace

Console::Console() : slots_(kTemplateSlots) {}

// Hidden slots of the group are put out as well, so afterwards s is the one slot of its group with
// a state other than 0.
void Console::light(std::size_t s) {
    for (Slot& other : slots_)
        if (other.group == slots_[s].group) other.state = 0;
    slots_[s].state = 1;
}

// A slot already in state 1 leaves its group untouched; any other state, 2 included, goes through
// light and becomes 1.
void Console::light_unless_lit(std::size_t s) {
    if (slots_[s].state != 1) light(s);
}

// An unchanged state returns before the group is touched. Setting 0 does not light another slot,
// so a group may end with none lit.
void Console::set(std::size_t s, std::uint8_t v) {
    if (v == slots_[s].state) return;
    if (v != 0)
        for (Slot& other : slots_)
            if (other.group == slots_[s].group) other.state = 0;
    slots_[s].state = v;
}

void Console::light_acceleration(const Controls& controls) {
    // Slot 38 is pause and 39 to 43 are levels 0 to 4. The level is capped before it is added, so
    // level 7 gives 39 + 4 = 43 and stays inside the column.
    const std::size_t slot = controls.paused ? 38 : 39 + static_cast<std::size_t>(std::min<std::uint64_t>(controls.acceleration, 4));
    light_unless_lit(slot);
}

void Console::apply_station(const Controls& controls) {
    slots_ = kTemplateSlots;
    for (std::size_t s = 11; s <= 14; ++s) show(s);
    // The template has slot 14 lit; group 2 is cleared so that slot 11 can be the lit page icon.
    slots_[14].state = 0;
    for (Slot& slot : slots_)
        if (slot.group == 2) slot.state = 0;
    slots_[11].state = 1;
    for (std::size_t s = 38; s <= 43; ++s) {
        show(s);
        slots_[s].state = 0;
    }
    // Must follow the loop above, which sets the whole column to state 0.
    light_acceleration(controls);
}

void Console::apply_flight(camera::ViewMode view, const Controls& controls, const Status& status) {
    slots_ = kTemplateSlots;
    for (std::size_t s = 11; s <= 14; ++s) show(s);
    for (std::size_t s = 38; s <= 43; ++s) show(s);
    light_acceleration(controls);
    set(16, controls.toggle_a);
    set(17, controls.toggle_b);
    // The view row comes before the pages because the engines-off page lights slot 25, which
    // shares group 1 with the view slots.
    apply_view_row(view, status, controls);
    if (controls.engines_off)
        apply_engines_off_page(status);
    else
        apply_normal_page(status);

    // Runs last, since it hides the view row that was just shown and puts slots 3 to 10 in its
    // place. Slots 8 to 10 show regardless; 3 to 7 follow row_visible.
    if (controls.row_choice) {
        for (std::size_t s = 16; s <= 25; ++s) show(s, false);
        show(8);
        show(9);
        show(10);
        constexpr std::size_t kRowSlots[5] = {7, 5, 6, 4, 3};
        for (std::size_t i = 0; i < 5; ++i) show(kRowSlots[i], controls.row_visible[i] != 0);
        slots_[14].state = 0;
        light_unless_lit(13);
        constexpr std::size_t kChoiceSlots[7] = {9, 8, 7, 5, 6, 4, 3};
        // The choice is an index into kChoiceSlots, so choice 3 lights slot 5. From index 2 on the
        // order matches kRowSlots: row_visible[i] belongs to choice i + 2. A choice of 7 or more
        // lights nothing here.
        if (*controls.row_choice < 7) light_unless_lit(kChoiceSlots[*controls.row_choice]);
    }
}

void Console::apply_view_row(camera::ViewMode view, const Status& status, const Controls& controls) {
    for (std::size_t s : {16, 21, 23, 24, 25}) show(s);
    const std::uint32_t e = status.equipment;
    show(17, bit(e, 5));
    show(18, bit(e, 3) || bit(e, 27));
    show(19, bit(e, 6));
    show(20, bit(e, 9) && status.missile_view != 0);
    show(22, status.mounts >= 3);
    // Clears the view slots first, so that a view whose slot is hidden leaves none of them lit.
    for (std::size_t s = 19; s <= 24; ++s) slots_[s].state = 0;
    constexpr std::size_t kViewSlots[7] = {24, 23, 22, 22, 21, 20, 19};
    const auto mode = static_cast<std::size_t>(view);
    // Modes 2 and 3 share slot 22. A hidden slot is not lit: mode 5 lights slot 20 only if the
    // test above showed it. Slot 25, set next, is in group 1 too, so with the engines off it puts
    // the view slot out again.
    if (mode < 7) {
        const std::size_t s = kViewSlots[mode];
        if (slots_[s].visible != 0) light_unless_lit(s);
    }
    set(25, controls.engines_off ? 1 : 0);
}

void Console::apply_normal_page(const Status& status) {
    show(55);
    show(56);
    show(57);
    set(55, status.button_state);
    show(71, status.phase >= 46);
    // All four conditions must hold: the gate, a phase below 7, and both jump bits.
    show(69, status.jump_gate != 0 && status.phase < 7 && bit(status.jump_bits, 6) && bit(status.jump_bits, 8));
    show(70);
    if (bit(status.switches, 1)) {
        slots_[56].state = 0;
        slots_[70].state = 0;
    } else {
        light_unless_lit(56);
        light_unless_lit(70);
    }
    show(72);
    show(73, !status.hide_corner);
    if (status.phase == 2)
        light(57);
    else
        slots_[57].state = 0;
    set(73, status.equipment_gate != 0 && bit(status.equipment, 21) ? 1 : 0);
    // Slot 72 is visible either way; state 0 draws bitmap 264 and state 1 bitmap 263.
    if (status.phase >= 40 || bit(status.switches, 0))
        slots_[72].state = 0;
    else
        light(72);
}

void Console::apply_engines_off_page(const Status& status) {
    // Hides what the normal page may have shown, so this page also works on a console that already
    // carries the other.
    for (std::size_t s = 69; s <= 73; ++s) show(s, false);
    show(58);
    show(79, !status.hide_corner_off);
    for (std::size_t i = 0; i < status.pylons.size(); ++i) {
        const std::uint8_t p = status.pylons[i];
        const std::size_t s = kFirstPylon + i;
        show(s, p != 0);
        // The whole byte decides visibility and the low four bits the state: 0x13 shows the slot
        // in state 3, bitmap 278, while 0x10 shows it in state 0.
        if (p != 0) set(s, p & 15);
    }
    const std::uint32_t e = status.equipment;
    show(81, status.hold_value != 0 && bit(e, 11));
    // Bit 23 takes precedence over bit 19: the first shows slot 74 lit, the second shows it unlit,
    // and with neither it is hidden.
    if (bit(e, 23)) {
        show(74);
        light(74);
    } else if (bit(e, 19)) {
        show(74);
        slots_[74].state = 0;
    } else {
        show(74, false);
    }
    show(75, bit(e, 26));
    show(76, bit(e, 24));
    show(77, bit(e, 2));
    show(78, false);
    show(55);
    show(56);
    show(57);
    set(55, status.button_state);
    // Within apply_flight the view row has already lit slot 25 and this changes nothing; it counts
    // when the page is applied by itself.
    light_unless_lit(25);
}

void Console::apply_map(const std::array<std::uint8_t, 5>& toggles) {
    show(12);
    light_unless_lit(12);
    for (std::size_t s = 28; s <= 36; ++s) show(s);
    // Slot 36 is lit before the toggles are read, as the fallback that a set toggle in group 1
    // replaces.
    light_unless_lit(36);
    // Slots 33..36 share group 1 and 31..32 group 10: the lowest of 33..35 whose toggle is
    // set ends lit (else 36), and 31 wins over 32.
    constexpr std::size_t kToggleSlots[5] = {35, 34, 33, 32, 31};
    for (std::size_t i = 0; i < 5; ++i) set(kToggleSlots[i], toggles[i]);
}

std::optional<Click> click(std::uint32_t x, std::uint32_t y) {
    for (const ClickRow& row : kClicks)
        if (row.box.holds(x, y)) return row.click;
    return std::nullopt;
}

std::uint8_t systems_click(std::uint32_t x, std::uint32_t y) {
    for (const SystemsRow& row : kSystems)
        if (row.box.holds(x, y)) return row.code;
    return 255;
}

}  // namespace orvane::console
