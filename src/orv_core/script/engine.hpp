// The mission-script engine: the interpreter's word stores, up to 150 running instances of
// the missions of a script image, the event subscriptions that wake them, the game-time
// tick marks and the script menu. Each instance runs its mission as a state machine:
// entering a state runs its entry code and checks its conditions once; afterwards a
// condition runs again only when an event that its expression reads is raised.
//
// engine.cpp holds the instances, events, subscriptions, scheduler and ticks;
// engine_statements.cpp the statements and expressions; engine_menu.cpp the menu
// statements and operations; engine_save.cpp the save form. What the scripts ask of the
// game goes through the `Host` handed to every operation that may run script code.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/script/image.hpp"
#include "orv_core/script/menu.hpp"

#include <array>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

namespace orv_core::json {
class Reader;
class Writer;
}  // namespace orv_core::json

namespace orv_core::script::engine {

inline constexpr std::size_t kGlobals = 71;
inline constexpr std::size_t kSlots = 150;
inline constexpr std::size_t kTimers = 8;

// Slot statuses.
inline constexpr std::int32_t kFree = 0;
inline constexpr std::int32_t kWaiting = 1;   // in its state, waiting for events
inline constexpr std::int32_t kRunning = 2;   // running a condition's body on an event
inline constexpr std::int32_t kEntering = 3;  // entering a state
inline constexpr std::int32_t kPending = 4;   // a state change is pending (`next`)
inline constexpr std::int32_t kKilled = 5;    // the mission's exit state is to be run
inline constexpr std::int32_t kFinished = 6;  // the scheduler frees the slot

// Timer words: the day of the last time tick, the next second, minute and hour marks
// within that day, and the next day, week, 28-day and year marks.
inline constexpr std::size_t kTimerDay = 0;
inline constexpr std::size_t kTimerSecond = 1;
inline constexpr std::size_t kTimerMinute = 2;
inline constexpr std::size_t kTimerHour = 3;
inline constexpr std::size_t kTimerNextDay = 4;
inline constexpr std::size_t kTimerWeek = 5;
inline constexpr std::size_t kTimerMonth = 6;
inline constexpr std::size_t kTimerYear = 7;
// A time mark that would lie at 2^32 or beyond: no multiple of any tick period, and never
// counted as reached, so no further tick of that kind comes until the day changes.
inline constexpr std::uint32_t kNoMark = 0xFFFFFFFF;

// Times within a day: 49,710 per second.
inline constexpr std::uint32_t kPerSecond = 49'710;
inline constexpr std::uint32_t kPerMinute = 2'982'600;
inline constexpr std::uint32_t kPerHour = 178'956'000;

struct Event {
    std::int32_t type = 0;
    std::int32_t first = 0;
    std::int32_t second = 0;

    friend bool operator==(const Event&, const Event&) = default;
};

// A condition listening to an event: the event, then the slot and the condition's index in
// the slot's state. Keys order by their five numbers in that order.
struct SubscriptionKey {
    std::int32_t type = 0;
    std::int32_t first = 0;
    std::int32_t second = 0;
    std::uint64_t slot = 0;
    std::uint64_t condition = 0;

    friend auto operator<=>(const SubscriptionKey&, const SubscriptionKey&) = default;
};

// How many times each key was subscribed (a condition may read the same word twice).
using Subscriptions = std::map<SubscriptionKey, std::uint32_t>;

// The highest count of one key. A condition subscribes a key once for each of its operands
// that listens to it, so a count stays far below this; a raise runs the condition as many
// times as the count says, so a saved count above it is refused, and the engine's own
// counts stop at it.
inline constexpr std::uint32_t kMaxSubscriptionCount = 65'536;

// The most steps (statements run and conditions checked) of one outermost raise, scheduler
// run or code run, summed over all the script code that runs inside it: code whose stores
// raise events whose bodies store again could otherwise keep the game waiting for hours
// without ever nesting too deeply. Past it the operation fails ("script code does not
// finish within 4194304 steps").
inline constexpr std::uint32_t kMaxSteps = 4'194'304;

struct Instance {
    std::int32_t status = kFree;
    std::uint16_t generation = 0;       // counts the slot's reuses, wrapping
    std::optional<std::uint32_t> state;  // blob offset of the current state's record
    std::int32_t state_index = 0;        // -1 when there is no current state
    std::optional<std::uint32_t> next;   // blob offset of the record of the state to enter
    std::int32_t next_index = 0;
    std::uint64_t mission = 0;           // mission number in the script image
    std::vector<std::int32_t> locals;    // local 0: the instance's own id; local 1: its parent's

    friend bool operator==(const Instance&, const Instance&) = default;
};

// An instance id: the generation in the upper 16 bits and the slot in the lower 16, read
// as a signed word (negative from generation 32,768 on). Valid while the slot's
// generation is unchanged.
constexpr std::int32_t instance_id(std::uint16_t generation, std::size_t slot) {
    return static_cast<std::int32_t>((std::uint32_t{generation} << 16) | (static_cast<std::uint32_t>(slot) & 0xFFFF));
}
constexpr std::size_t slot_of(std::int32_t id) { return static_cast<std::uint32_t>(id) & 0xFFFF; }

// The record of mission number `mission`; a number past 32 bits (only a save can hold one)
// is no mission ("no mission {}").
Result<MissionStruct> mission_record(const Image& image, std::uint64_t mission);

// Which event a condition listens to through an expression opcode: the subscription
// table. The event-test expressions compare the raised event with the same types.
struct Listen {
    enum class Args : std::uint8_t {
        Word,         // (0, the leaf's word)
        MissionWord,  // (the slot's mission key, the leaf's word)
        SlotWord,     // (the slot number, the leaf's word)
        First,        // (0, the first operand's value)
        FirstSecond,  // (the first operand's value, the second's)
    };
    std::int32_t type = 0;
    Args args = Args::Word;
};
std::optional<Listen> listens_to(std::uint8_t opcode);

// What the interpreter asks of its host: the game, or the script runtime's bridge in front
// of it. The operations cannot fail.
class Host {
public:
    virtual ~Host() = default;
    // Player variable `number` (expression 3).
    virtual std::int32_t player(std::int32_t number) = 0;
    // Stores a player variable; the engine raises (1, 0, number) afterwards.
    virtual void set_player(std::int32_t number, std::int32_t value) = 0;
    // A fresh random number (expression 50).
    virtual std::uint32_t random() = 0;
    // The value of a query expression: its opcode and its 1 to 3 operand values.
    virtual std::int32_t query(std::uint8_t opcode, std::span<const std::int32_t> operands) = 0;
    // Stores into a game slot: the destination byte (31 to 66), its 1 or 2 index values and
    // the value. A returned event is raised at once.
    virtual std::optional<Event> assign(std::uint8_t destination, std::span<const std::int32_t> indexes,
                                        std::int32_t value) = 0;
    // Performs a statement: its opcode, the values of its expressions in order and its text
    // bytes (empty when it has none). The result is stored when the statement has a
    // destination.
    virtual std::int32_t statement(std::uint8_t opcode, std::span<const std::int32_t> values,
                                   std::span<const std::uint8_t> text) = 0;
    // The built-in entries that a screen lists; the engine keeps the first 45.
    virtual std::vector<menu::Entry> native_entries(std::int32_t screen) = 0;
};

class Engine {
public:
    std::vector<std::int32_t> globals;
    std::vector<std::int32_t> statics;
    std::vector<Instance> instances;
    std::array<std::uint32_t, kTimers> timers{};
    Subscriptions subscriptions;
    ::orv_core::script::menu::Menu menu;
    // Not saved: the event being raised, and the object id while the object-removed event
    // is raised.
    std::optional<Event> current_event;
    std::int32_t removed_object = 0;

    // 71 globals, the image's static words and 150 free slots, all zero.
    static Engine create(const Image& image);

    // --- instances ---
    // The first free slot, claimed for the mission with the parent's id: status 4 with no
    // state to enter yet, max(local count, 2) locals holding its own id and the parent's.
    Result<std::optional<std::size_t>> claim(const Image& image, std::uint64_t mission, std::int32_t parent);
    // Starts an instance of the mission whose parameter expressions stand at `pos` (moved
    // past them), evaluated in the calling slot's context. The new id, or 0 when no slot is
    // free (the parameters are then stepped over unevaluated). It runs at the next schedule.
    Result<std::int32_t> start(const Image& image, Host& host, std::uint64_t mission, std::size_t caller,
                               std::int32_t parent, std::uint32_t& pos);
    // Kills a running instance: its exit state is run by the scheduler, or the slot is freed.
    Result<void> kill(const Image& image, Host& host, std::int32_t id);
    // Carries out pending state changes, exit states and frees until none is left.
    Result<void> schedule(const Image& image, Host& host);

    // --- events ---
    Result<void> raise(const Image& image, Host& host, Event event);
    // Adds (or removes) the subscriptions of every condition of the slot's current state.
    Result<void> subscribe_state(const Image& image, Host& host, std::size_t slot, bool add);
    // Adds (or removes) the subscriptions of the expression at `pos`.
    Result<void> walk(const Image& image, Host& host, std::uint32_t pos, std::size_t slot, std::uint64_t condition,
                      bool add);

    // --- game time ---
    // The second, minute and hour ticks for a time within the day.
    Result<void> time_ticks(const Image& image, Host& host, std::uint32_t day, std::uint32_t time);
    // The day, week, 28-day and year ticks.
    Result<void> day_ticks(const Image& image, Host& host, std::uint32_t day);
    // Pulses global 0 with 4.
    Result<void> camera_changed(const Image& image, Host& host);

    // --- words of a slot ---
    // The blob offset of the slot's mission record; 0 when the slot does not exist or the
    // record cannot be read.
    std::uint32_t mission_key(const Image& image, std::size_t slot) const;
    // The index into `statics` of the slot's static word n, or none.
    Result<std::optional<std::size_t>> static_word(const Image& image, std::size_t slot, std::int32_t n) const;

    // --- statements and expressions (engine_statements.cpp) ---
    // Runs statements of the slot from `pos` until the code ends or the slot leaves its state.
    // Fails after 1,048,576 statements without an end ("statement stream does not end"),
    // when script code runs inside script code more than 512 levels deep ("script code nests
    // too deeply"), and past kMaxSteps.
    Result<void> execute(const Image& image, Host& host, std::size_t slot, std::uint32_t& pos);
    Result<std::int32_t> evaluate(const Image& image, Host& host, std::uint32_t& pos, std::size_t slot);
    // Stores through the destination operand at `pos` and raises the store's event.
    Result<void> assign(const Image& image, Host& host, std::uint32_t& pos, std::size_t slot, std::int32_t value);

    // --- the menu (engine_menu.cpp) ---
    Result<void> clear_menu(const Image& image, Host& host);
    Result<void> enter_screen(const Image& image, Host& host);
    Result<void> select(const Image& image, Host& host, const menu::Entry& entry);
    Result<std::vector<menu::Entry>> query(const Image& image, Host& host, std::int32_t argument, std::int32_t id);

    // --- globals, as the runtime and the menu set them ---
    // Global n = value when n is within the list; raise (2, 0, n) in any case.
    Result<void> set_global(const Image& image, Host& host, std::uint32_t n, std::int32_t value);
    // Global n = value, raise; global n = 0, raise.
    Result<void> pulse(const Image& image, Host& host, std::uint32_t n, std::int32_t value);
    std::int32_t global(std::uint32_t n) const { return n < globals.size() ? globals[n] : 0; }

    // --- the save form (engine_save.cpp) ---
    void write_json(json::Writer& out) const;
    // The sizes are taken as saved; a missing menu reads as the empty menu.
    static Result<Engine> read_json(json::Reader& in);

    friend bool operator==(const Engine&, const Engine&) = default;

private:
    // The entry template of one `execute` call: the menu statements build their entries
    // from it (its code is never used).
    using Template = menu::Entry;
    Result<void> menu_statement(const Image& image, Host& host, std::size_t slot, std::uint32_t& pos,
                                std::uint8_t op, Template& entry);
    Result<void> host_statement(const Image& image, Host& host, std::size_t slot, std::uint32_t& pos,
                                std::uint8_t op);
    Result<void> enter_state(const Image& image, Host& host, std::size_t slot);
    Result<void> run_exit_state(const Image& image, Host& host, std::size_t slot);
    Result<void> run_entry(const Image& image, Host& host, std::size_t slot, std::uint32_t state_record);
    Result<void> raise_each(const Image& image, Host& host, std::span<const Subscriptions::value_type> woken);

    // One raise, scheduler run or code run while it is open: the outermost one counts the
    // steps of everything that runs inside it.
    class StepScope {
    public:
        explicit StepScope(Engine& engine) : engine_(engine) { ++engine_.open_; }
        ~StepScope() {
            if (--engine_.open_ == 0) engine_.steps_ = 0;
        }
        StepScope(const StepScope&) = delete;
        StepScope& operator=(const StepScope&) = delete;

    private:
        Engine& engine_;
    };
    // Counts one step; fails past kMaxSteps.
    Result<void> step();

    // How deeply script code runs inside script code at this moment (a store raises an
    // event whose bodies store again...). Zero between calls.
    std::uint32_t depth_ = 0;
    // The open raises, scheduler runs and code runs, and the steps taken since the
    // outermost one began. Zero between calls.
    std::uint32_t open_ = 0;
    std::uint32_t steps_ = 0;
};

// The save form of the subscriptions: a list of [[type, first, second, slot, condition],
// count] pairs in key order. Read in any order; a repeated key keeps the last pair's count.
// A count above kMaxSubscriptionCount is refused ("invalid value: integer `{}`, expected a
// count of at most 65536 in `subscriptions`").
namespace subscription_list {
void serialize(json::Writer& out, const Subscriptions& subscriptions);
Result<Subscriptions> deserialize(json::Reader& in);
}  // namespace subscription_list

}  // namespace orv_core::script::engine
