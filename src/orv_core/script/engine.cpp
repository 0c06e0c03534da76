/*
 * Runs mission instances in slots, driven by events and by the statuses the slots carry. Entering
 * a state runs its entry code and checks its conditions once, then subscribes the slot to the
 * values those conditions read. A raised event looks up its subscribers, checks their conditions
 * again and runs the bodies that hold, after which the scheduler works through the slots whose
 * status still asks for something. Ticks and global writes feed in through the same raise.
 * Subscriptions must be removed while the slot still has its state, since the keys are rebuilt
 * from that state's conditions.
 */
#include "orv_core/script/engine.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/script/bytecode.hpp"

#include <algorithm>
#include <limits>

namespace orv_core::script::engine {
namespace {

// A mission whose record declares more local words than this is refused when an instance
// of it is claimed: the words would be allocated for every instance.
constexpr std::int32_t kMaxLocals = 65'536;
// Instance ids keep the slot in 16 bits: a slot past them cannot be told apart by its id.
constexpr std::size_t kIdSlots = 65'536;
// Bounds the scheduler: instances that keep asking for another pass end in an error instead of a
// hang.
constexpr std::uint32_t kMaxPasses = 65'536;

using Args = Listen::Args;

// Ties an expression opcode to the event type that can change its value. `args` says where the two
// numbers of the subscription key come from: the word after the opcode, evaluated operands, or the
// slot or its mission.
struct ListenRow {
    std::uint8_t op;
    std::int32_t type;
    Args args;
};
// The types must match those the raising code uses. A global word (opcode 4) listens as type 2,
// which is what `set_global` raises, and a player variable (opcode 3) as type 1, which the ticks
// raise.
constexpr ListenRow kListenRows[] = {
    {3, 1, Args::Word},          // player variable
    {4, 2, Args::Word},          // global word
    {5, 3, Args::MissionWord},   // static word
    {6, 4, Args::SlotWord},      // local word
    {28, 5, Args::First},       {29, 5, Args::First},  {30, 6, Args::FirstSecond}, {31, 21, Args::First},
    {32, 7, Args::FirstSecond}, {33, 8, Args::First},  {34, 9, Args::First},       {35, 10, Args::First},
    {36, 11, Args::First},      {37, 12, Args::FirstSecond}, {38, 13, Args::First}, {39, 13, Args::First},
    {40, 14, Args::First},      {41, 15, Args::First}, {44, 16, Args::First},      {48, 17, Args::First},
    {52, 22, Args::First},      {62, 23, Args::First}, {66, 24, Args::FirstSecond},
};

// The smallest multiple of `period` above `value`, or kNoMark when it lies at 2^32 or
// beyond.
std::uint32_t mark_above(std::uint32_t value, std::uint32_t period) {
    // Strictly above: value 14 with period 7 gives (2 + 1) * 7 = 21, not 14, so a mark that has
    // just been reached does not fire again at the same value. The 64-bit sum keeps a value near
    // 2^32 from wrapping to a small mark.
    const std::uint64_t mark = (std::uint64_t{value} / period + 1) * period;
    return mark > std::numeric_limits<std::uint32_t>::max() ? kNoMark : static_cast<std::uint32_t>(mark);
}

bool reached(std::uint32_t time, std::uint32_t mark) { return mark != kNoMark && time >= mark; }

}  // namespace

// Instances hold a 64-bit mission number while the image takes 32 bits; a larger number is refused
// here instead of being cut down to some other mission.
Result<MissionStruct> mission_record(const Image& image, std::uint64_t mission) {
    if (mission > std::numeric_limits<std::uint32_t>::max()) return Error{format("no mission {}", mission)};
    return image.mission_struct(static_cast<std::uint32_t>(mission));
}

std::optional<Listen> listens_to(std::uint8_t opcode) {
    for (const ListenRow& row : kListenRows)
        if (row.op == opcode) return Listen{row.type, row.args};
    return std::nullopt;
}

// The static words are sized from the image, so the engine's state fits only the image it was
// created with.
Engine Engine::create(const Image& image) {
    Engine e;
    e.globals.assign(kGlobals, 0);
    e.statics.assign(image.static_words(), 0);
    e.instances.assign(kSlots, Instance{});
    return e;
}

// --- instances -------------------------------------------------------------------------

Result<std::optional<std::size_t>> Engine::claim(const Image& image, std::uint64_t mission, std::int32_t parent) {
    // Both refusals come before the search, so a bad mission leaves every slot as it was.
    ORV_TRY(MissionStruct m, mission_record(image, mission));
    if (m.local_count > kMaxLocals)
        return Error{format("mission {} declares {} local words", mission, m.local_count)};
    const std::size_t slots = std::min(instances.size(), kIdSlots);
    for (std::size_t slot = 0; slot < slots; ++slot) {
        Instance& in = instances[slot];
        if (in.status != kFree) continue;
        in.status = kPending;
        in.state_index = -1;
        in.next_index = -1;
        in.state.reset();
        in.next.reset();
        in.mission = mission;
        // The id is built from generation and slot, so raising the generation on each claim makes
        // ids kept from the slot's earlier instance stop matching in `kill`.
        ++in.generation;
        // Words 0 and 1 hold the instance's own id and its parent, so at least two are allocated
        // even when the mission declares fewer.
        in.locals.assign(static_cast<std::size_t>(std::max(m.local_count, 2)), 0);
        in.locals[0] = instance_id(in.generation, slot);
        in.locals[1] = parent;
        return std::optional<std::size_t>{slot};
    }
    // A full table is not an error; `start` turns the empty result into id 0.
    return std::optional<std::size_t>{};
}

Result<std::int32_t> Engine::start(const Image& image, Host& host, std::uint64_t mission, std::size_t caller,
                                   std::int32_t parent, std::uint32_t& pos) {
    ORV_TRY(MissionStruct m, mission_record(image, mission));
    ORV_TRY(std::optional<std::size_t> claimed, claim(image, mission, parent));
    if (!claimed) {
        // The parameter expressions still have to be stepped over, or `pos` would stay in the
        // middle of the statement and the caller would read operands as code.
        for (std::int32_t i = 0; i < m.param_count; ++i) { ORV_TRY(pos, image.skip_expression(pos)); }
        return 0;
    }
    const std::size_t slot = *claimed;
    const std::int32_t id = instance_id(instances[slot].generation, slot);
    // The parameter destinations are read one after the other from the mission's list.
    std::uint32_t destination = m.params.n;
    for (std::int32_t i = 0; i < m.param_count; ++i) {
        // The value is computed with the caller's words but stored into the new slot. It is
        // evaluated even when the mission has no destination list, because evaluating is what
        // moves `pos` on.
        ORV_TRY(std::int32_t value, evaluate(image, host, pos, caller));
        if (m.params.kind == Pointer::Kind::Blob) ORV_TRY_VOID(assign(image, host, destination, slot, value));
    }
    ORV_TRY(std::uint32_t first_state, image.state(m, 0));
    // Only notes the first state. `claim` has already made the slot pending, so its entry code
    // runs when `schedule` reaches it, not inside this call.
    instances[slot].next = first_state;
    instances[slot].next_index = 0;
    return id;
}

// An id that is out of range, outdated or belongs to a slot in an unsuitable status is ignored
// without an error. The instance is only marked here; `schedule` later runs its exit state, if it
// has one, and frees the slot.
Result<void> Engine::kill(const Image& image, Host& host, std::int32_t id) {
    const std::size_t slot = slot_of(id);
    if (slot >= kSlots || slot >= instances.size()) return {};
    Instance& in = instances[slot];
    if (instance_id(in.generation, slot) != id || in.status < kWaiting || in.status > kPending) return {};
    if (in.state) {
        // Must come before the reset: without a state `subscribe_state` returns at once and the
        // subscriptions would stay behind.
        ORV_TRY_VOID(subscribe_state(image, host, slot, false));
        in.state.reset();
        in.state_index = -1;
    }
    ORV_TRY(MissionStruct m, mission_record(image, in.mission));
    if (m.exit_state < 0) {
        // With no exit state nothing more will run, so the id is made invalid at once.
        ++in.generation;
        in.status = kFinished;
    } else {
        in.status = kKilled;
    }
    return {};
}

// Handles one slot per pass and then searches again from the start, since the code just run may
// have changed the status of any slot. It ends when the highest status is none of the three
// handled ones.
Result<void> Engine::schedule(const Image& image, Host& host) {
    const StepScope scope(*this);
    for (std::uint32_t pass = 0; pass < kMaxPasses; ++pass) {
        // The highest status first; of equals, the lowest slot.
        std::size_t slot = 0;
        std::int32_t status = std::numeric_limits<std::int32_t>::min();
        for (std::size_t i = 0; i < instances.size(); ++i)
            if (instances[i].status > status) {
                status = instances[i].status;
                slot = i;
            }
        switch (status) {
            case kPending: ORV_TRY_VOID(enter_state(image, host, slot)); break;
            case kKilled: ORV_TRY_VOID(run_exit_state(image, host, slot)); break;
            case kFinished:
                instances[slot].status = kFree;
                instances[slot].locals.clear();
                break;
            default: return {};
        }
    }
    return Error{"the script scheduler does not settle"};
}

Result<void> Engine::run_entry(const Image& image, Host& host, std::size_t slot, std::uint32_t state_record) {
    ORV_TRY(std::optional<std::uint32_t> code, image.entry(state_record));
    if (!code) return {};
    std::uint32_t pos = *code;
    return execute(image, host, slot, pos);
}

Result<void> Engine::enter_state(const Image& image, Host& host, std::size_t slot) {
    // Set before any code runs, so that a different status afterwards shows that the code
    // redirected or ended the instance. The checks below then leave without overwriting that
    // status.
    instances[slot].status = kEntering;
    if (instances[slot].state) {
        ORV_TRY_VOID(subscribe_state(image, host, slot, false));
        instances[slot].state.reset();
        instances[slot].state_index = -1;
    }
    // `claim` clears `next`, so a slot that never received a state to enter is finished here.
    if (!instances[slot].next) {
        instances[slot].status = kFinished;
        return {};
    }
    const std::uint32_t record = *instances[slot].next;
    ORV_TRY_VOID(run_entry(image, host, slot, record));
    if (instances[slot].status != kEntering) return {};

    // Each condition is checked once, in order; a body that ran does not restart the check.
    ORV_TRY(std::uint32_t count, image.conditions(record));
    for (std::uint32_t c = 0; c < count; ++c) {
        ORV_TRY_VOID(step());
        ORV_TRY(std::uint32_t pos, image.condition(record, c));
        ORV_TRY(std::int32_t holds, evaluate(image, host, pos, slot));
        if (holds == 0) continue;
        ORV_TRY_VOID(execute(image, host, slot, pos));
        if (instances[slot].status != kEntering) return {};
    }
    // The state is recorded only now, after the entry code and the first check of the conditions.
    // Until then the slot has no subscriptions, and `raise_each` passes over it because it is not
    // waiting.
    Instance& in = instances[slot];
    in.state = in.next;
    in.state_index = in.next_index;
    ORV_TRY_VOID(subscribe_state(image, host, slot, true));
    instances[slot].status = kWaiting;
    return {};
}

Result<void> Engine::run_exit_state(const Image& image, Host& host, std::size_t slot) {
    // Set before the exit code runs, so the next passes free the slot unless that code changes its
    // status. The conditions of an exit state are neither checked nor subscribed.
    instances[slot].status = kFinished;
    ORV_TRY(MissionStruct m, mission_record(image, instances[slot].mission));
    ORV_TRY(std::uint32_t record, image.state(m, m.exit_state));
    return run_entry(image, host, slot, record);
}

// --- events ----------------------------------------------------------------------------

Result<void> Engine::raise(const Image& image, Host& host, Event event) {
    // The listeners are collected first: what their bodies change of the subscriptions
    // counts from the next raise on.
    std::vector<Subscriptions::value_type> woken;
    // Slot 0 and condition 0 give the lowest key an event can have, so the loop starts at its
    // first listener and stops at the first key of another event.
    for (auto it = subscriptions.lower_bound(SubscriptionKey{event.type, event.first, event.second, 0, 0});
         it != subscriptions.end() && it->first.type == event.type && it->first.first == event.first &&
         it->first.second == event.second;
         ++it)
        woken.push_back(*it);
    if (woken.empty()) return {};

    const StepScope scope(*this);
    const std::optional<Event> outer = current_event;
    // Kept and put back around the bodies, also when they fail, so that a raise nested inside
    // another one hands the outer event back.
    current_event = event;
    auto done = raise_each(image, host, woken);
    current_event = outer;
    if (!done) return done;
    return schedule(image, host);
}

Result<void> Engine::raise_each(const Image& image, Host& host, std::span<const Subscriptions::value_type> woken) {
    for (const auto& [key, count] : woken) {
        // A slot that a save names but does not hold does not exist.
        if (key.slot >= instances.size()) continue;
        const auto slot = static_cast<std::size_t>(key.slot);
        // A condition that reads the same value twice has a count of 2, so it is checked twice for
        // one event and its body can run twice.
        for (std::uint32_t k = 0; k < count; ++k) {
            // Nothing runs before the next check once the slot is not waiting or its state
            // has no such condition: the rest of the count is skipped at once.
            if (!instances[slot].state || instances[slot].status != kWaiting) break;
            const std::uint32_t record = *instances[slot].state;
            ORV_TRY(std::uint32_t conditions, image.conditions(record));
            if (key.condition >= conditions) break;
            ORV_TRY_VOID(step());
            ORV_TRY(std::uint32_t pos, image.condition(record, static_cast<std::uint32_t>(key.condition)));
            ORV_TRY(std::int32_t holds, evaluate(image, host, pos, slot));
            if (holds == 0) continue;
            // While the body runs the slot is not waiting, so a nested raise cannot start another
            // body in it. Afterwards only an unchanged status returns to waiting; one set by the
            // body stays for `schedule`.
            instances[slot].status = kRunning;
            ORV_TRY_VOID(execute(image, host, slot, pos));
            if (instances[slot].status == kRunning) instances[slot].status = kWaiting;
        }
    }
    return {};
}

// Adding and removing share one walk over the state's conditions, so a value read twice is counted
// up twice and down twice.
Result<void> Engine::subscribe_state(const Image& image, Host& host, std::size_t slot, bool add) {
    if (slot >= instances.size() || !instances[slot].state) return {};
    const std::uint32_t record = *instances[slot].state;
    ORV_TRY(std::uint32_t count, image.conditions(record));
    for (std::uint32_t c = 0; c < count; ++c) {
        ORV_TRY(std::uint32_t pos, image.condition(record, c));
        ORV_TRY_VOID(walk(image, host, pos, slot, c, add));
    }
    return {};
}

// Expressions are prefix code: the walk counts the expressions still to be visited instead
// of recursing into them. Operand values that a key needs are evaluated from the position
// after the opcode, without moving the walk.
Result<void> Engine::walk(const Image& image, Host& host, std::uint32_t pos, std::size_t slot,
                          std::uint64_t condition, bool add) {
    std::uint64_t at = pos;
    // For opcode 10 with two constants the count goes 1, 2, 1, 0 while `at` moves 1 + 5 + 5 = 11
    // bytes.
    for (std::uint64_t pending = 1; pending > 0; --pending) {
        ORV_TRY(std::uint8_t op, image.byte(at));
        if (std::optional<Listen> listen = listens_to(op)) {
            std::int32_t first = 0;
            std::int32_t second = 0;
            if (listen->args == Args::First || listen->args == Args::FirstSecond) {
                if (at + 1 > std::numeric_limits<std::uint32_t>::max()) return read_past(at + 1);
                auto operand = static_cast<std::uint32_t>(at + 1);
                ORV_TRY(first, evaluate(image, host, operand, slot));
                if (listen->args == Args::FirstSecond) {
                    ORV_TRY(second, evaluate(image, host, operand, slot));
                } else {
                    // A single operand belongs in the key's second number: opcode 28 with operand
                    // 7 listens to type 5, numbers 0 and 7.
                    second = first;
                    first = 0;
                }
            } else {
                ORV_TRY(second, image.dword(at + 1));
                // Static words are keyed by the mission record's offset, so all instances of a
                // mission listen to the same key, while local words are keyed by slot.
                if (listen->args == Args::MissionWord) first = static_cast<std::int32_t>(mission_key(image, slot));
                if (listen->args == Args::SlotWord) first = static_cast<std::int32_t>(slot);
            }
            const SubscriptionKey key{listen->type, first, second, slot, condition};
            if (add) {
                std::uint32_t& count = subscriptions[key];
                if (count < kMaxSubscriptionCount) ++count;
            } else if (auto it = subscriptions.find(key); it != subscriptions.end()) {
                if (it->second <= 1)
                    subscriptions.erase(it);
                else
                    --it->second;
            }
        }
        // Leaves, and bytes that are no expression, are stepped over as five bytes here.
        if (op < 7 || op > 67) {
            at += 5;
        } else {
            at += 1;
            // Opcodes 7 to 67 carry no words of their own, so one byte is enough and the operands
            // are visited next.
            pending += expression_shape(op).subexpressions;
        }
    }
    return {};
}

Result<void> Engine::step() {
    if (++steps_ > kMaxSteps) return Error{format("script code does not finish within {} steps", kMaxSteps)};
    return {};
}

// --- game time -------------------------------------------------------------------------

Result<void> Engine::time_ticks(const Image& image, Host& host, std::uint32_t day, std::uint32_t time) {
    // Raises at most one event per timer and call: each mark is recomputed from the current time,
    // so a jump over several periods is not made up for.
    bool second = false;
    if (day > timers[kTimerDay]) {
        // The marks of the old day could lie far above the small times of the new one and would
        // hold the ticks back until late in the day.
        timers[kTimerSecond] = timers[kTimerMinute] = timers[kTimerHour] = 0;
        timers[kTimerDay] = day;
        second = true;
    } else {
        second = reached(time, timers[kTimerSecond]);
    }
    if (second) {
        ORV_TRY_VOID(raise(image, host, {1, 0, 5}));
        timers[kTimerSecond] = mark_above(time, kPerSecond);
    }
    if (reached(time, timers[kTimerMinute])) {
        ORV_TRY_VOID(raise(image, host, {1, 0, 6}));
        timers[kTimerMinute] = mark_above(time, kPerMinute);
    }
    if (reached(time, timers[kTimerHour])) {
        ORV_TRY_VOID(raise(image, host, {1, 0, 7}));
        timers[kTimerHour] = mark_above(time, kPerHour);
    }
    return {};
}

Result<void> Engine::day_ticks(const Image& image, Host& host, std::uint32_t day) {
    struct Tick {
        std::size_t timer;
        std::int32_t variable;
        std::uint32_t period;
    };
    // Marks fall on multiples of the period, not a period after the last tick: on day 30 the next
    // week mark is 35 and the next month mark 56.
    constexpr Tick kTicks[] = {
        {kTimerNextDay, 8, 1}, {kTimerWeek, 9, 7}, {kTimerMonth, 10, 28}, {kTimerYear, 11, 365},
    };
    for (const Tick& t : kTicks) {
        if (day < timers[t.timer]) continue;
        ORV_TRY_VOID(raise(image, host, {1, 0, t.variable}));
        timers[t.timer] = mark_above(day, t.period);
    }
    return {};
}

Result<void> Engine::camera_changed(const Image& image, Host& host) { return pulse(image, host, 0, 4); }

// Raises even when the value is unchanged, and also when `n` is outside the array and nothing is
// stored.
Result<void> Engine::set_global(const Image& image, Host& host, std::uint32_t n, std::int32_t value) {
    if (n < globals.size()) globals[n] = value;
    return raise(image, host, {2, 0, static_cast<std::int32_t>(n)});
}

// Listeners are woken twice, first with the value in place and then with 0, so a condition testing
// for the value can hold only during the first raise.
Result<void> Engine::pulse(const Image& image, Host& host, std::uint32_t n, std::int32_t value) {
    ORV_TRY_VOID(set_global(image, host, n, value));
    return set_global(image, host, n, 0);
}

// --- words of a slot -------------------------------------------------------------------

std::uint32_t Engine::mission_key(const Image& image, std::size_t slot) const {
    // Cannot report an error, so a bad slot or mission gives 0.
    if (slot >= instances.size()) return 0;
    auto m = mission_record(image, instances[slot].mission);
    return m ? m->offset : 0;
}

Result<std::optional<std::size_t>> Engine::static_word(const Image& image, std::size_t slot, std::int32_t n) const {
    if (slot >= instances.size()) return std::optional<std::size_t>{};
    ORV_TRY(MissionStruct m, mission_record(image, instances[slot].mission));
    if (m.static_base.kind != Pointer::Kind::Static) return std::optional<std::size_t>{};
    // Added in 64 bits so that a large or negative `n` cannot wrap into range: base 10 with n =
    // -11 gives -1 and an empty result.
    const std::int64_t index = std::int64_t{m.static_base.n} + n;
    if (index < 0 || static_cast<std::uint64_t>(index) >= statics.size()) return std::optional<std::size_t>{};
    return std::optional<std::size_t>{static_cast<std::size_t>(index)};
}

}  // namespace orv_core::script::engine
