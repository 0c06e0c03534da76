// The game's side of one mission-script run: the host that the script engine and the
// runtime call for player variables, game variables, stores, statements, built-in menu
// entries, posted texts and random numbers. It answers from the run's snapshot, writes the
// few values that scripts may change straight into the player's record and the
// navigator's generator (credits, hold and loadout, script contracts, the generator
// words), and records everything that would change the live world as actions. After the
// run `finish` turns it into the leftover that is stored back.
#pragma once

#include "orv_core/npc/legal.hpp"
#include "orv_core/script/run.hpp"
#include "orv_core/world/random_state.hpp"
#include "orvane/scripts/action.hpp"
#include "orvane/scripts/snapshot.hpp"
#include "orvane/scripts/views.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orv_core::equipment {
struct Loadout;
}
namespace orv_core::missions {
struct State;
}
namespace orvane::combat {
struct Combat;
}
namespace orvane::flight {
struct Flight;
}

namespace orvane::scripts {

struct Commerce;

// Whole days of a navigation clock (seconds), 0..4,294,967,295: a run's day number.
std::uint32_t day_of(double clock);
// The scripts' time word of a clock: (days x 86,400 + whole seconds of the day +
// 516,971,904) mod 2^32.
std::uint32_t time_word(double clock);

// What of the player's record a run changes in place.
struct PlayerRefs {
    std::uint32_t& credits;                     // tenths
    std::vector<std::uint16_t>* hold;           // none: the run sees no hold
    orv_core::equipment::Loadout& loadout;
    combat::Combat& combat;
    orv_core::missions::State* missions;        // none: no missions state

    static PlayerRefs of(flight::Flight& record);
};

class Hooks final : public orv_core::script::run::Game {
public:
    // Hooks over the snapshot for one run. `random` is the navigator's generator,
    // `posted` collects the run's texts, `tables` is `base:world/system-tables` when the
    // cache has it, `natives` the built-in entries of the screens that list them.
    Hooks(Snapshot snapshot, PlayerRefs player, orv_core::RandomState& random, std::vector<std::string>& posted,
          std::optional<std::span<const std::uint8_t>> tables, std::vector<orv_core::script::menu::Entry> natives,
          const Commerce& commerce);

    // --- script::engine::Host ---
    std::int32_t player(std::int32_t number) override;
    void set_player(std::int32_t number, std::int32_t value) override;
    std::uint32_t random() override;
    std::int32_t query(std::uint8_t opcode, std::span<const std::int32_t> operands) override;
    std::optional<orv_core::script::engine::Event> assign(std::uint8_t destination,
                                                          std::span<const std::int32_t> indexes,
                                                          std::int32_t value) override;
    std::int32_t statement(std::uint8_t opcode, std::span<const std::int32_t> values,
                           std::span<const std::uint8_t> text) override;
    std::vector<orv_core::script::menu::Entry> native_entries(std::int32_t screen) override;

    // --- script::run::Game ---
    // (n x the high half of a pick step) >> 16, the product in 64 bits: below n, 0 for 0.
    std::uint32_t bounded(std::uint32_t n) override;
    std::uint32_t advance() override { return random(); }
    void post(std::string_view text) override;

    // The five player values whose changes the scripts hear of: variable 4 (the system
    // code), then player values 13, 14, 15 and 16.
    std::array<std::int32_t, 5> watched() const;
    // The leftover to store back; the views and native entries are dropped.
    Leftover finish() &&;

    // Units of a hold slot (index 1000..1037) or fitted items (index 100..999); else 0.
    std::uint32_t cargo_count(std::int32_t index) const;
    // The scripts' cargo store for kind 1: fits or removes equipment one item at a time,
    // or sets a hold slot within the free capacity. Other kinds change nothing.
    void set_cargo(std::int32_t kind, std::int32_t index, std::int32_t value);
    // Takes a serial and adds the new ship's view; the serial.
    std::uint32_t new_ship(std::int32_t model, std::int32_t behaviour, std::int32_t target, std::int32_t seed);

    // What the run has done so far (for tests and the per-frame pass).
    const std::vector<Action>& actions() const { return actions_; }
    const std::vector<ShipView>& ships() const { return ships_; }
    const orv_core::npc::Legal& legal() const { return legal_; }
    const orv_core::npc::Career& career() const { return career_; }
    const PlayerValues& values() const { return values_; }
    std::uint32_t next_serial() const { return next_serial_; }
    std::uint32_t next_tag() const { return next_tag_; }
    // The run's day number: whole days of the snapshot's clock.
    std::uint32_t day() const { return day_of(clock_); }

private:
    ShipView* ship(std::int32_t id);
    const ShipView* ship(std::int32_t id) const;
    const PlaceView* place(std::int32_t id) const;
    std::int32_t draw_model(std::uint64_t type);
    std::uint32_t take_serial();
    std::int32_t ship_statement(std::uint8_t opcode, std::span<const std::int32_t> a);
    void award(std::span<const std::int32_t> a);

    std::vector<Action> actions_;
    std::vector<ShipView> ships_;
    std::vector<PlaceView> places_;
    std::vector<orv_core::script::menu::Entry> natives_;
    orv_core::npc::Legal legal_;
    std::uint32_t& credits_;
    orv_core::RandomState& random_;
    std::vector<std::string>& posted_;
    double clock_ = 0;
    orv_core::npc::Career career_;
    std::optional<std::span<const std::uint8_t>> tables_;
    std::vector<std::uint16_t>* hold_;
    orv_core::equipment::Loadout& loadout_;
    combat::Combat& combat_;
    std::int32_t capacity_ = 0;
    orv_core::missions::State* missions_;
    std::uint32_t system_ = 0;
    std::uint32_t next_serial_ = 1;
    std::uint32_t next_tag_ = kFirstTag;
    PlayerValues values_{};
    std::uint32_t class_word_ = 0;
    const Commerce& commerce_;
};

}  // namespace orvane::scripts
