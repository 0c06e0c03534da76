// Statement execution and expression evaluation of the script engine: control flow,
// instances, word stores, arithmetic and event tests are done here; the menu statements
// go to engine_menu.cpp, and every statement and query that concerns the game or the
// news library goes to the host with its operand values computed.
#include "orv_core/script/engine.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/fixed/wrapping.hpp"
#include "orv_core/script/bytecode.hpp"

#include <algorithm>
#include <array>
#include <limits>

namespace orv_core::script::engine {
namespace {

using fixed::sar32;
using fixed::shl32;
using fixed::wrapping_add;
using fixed::wrapping_mul;
using fixed::wrapping_neg;
using fixed::wrapping_sub;

constexpr std::uint32_t kMaxStatements = 1'048'576;
// How deeply script code may run inside script code (stores raising events whose bodies
// store again, entry code of states entered by a nested scheduler). The mission scripts
// need a few levels per running instance; a script that frees and restarts instances
// inside its own stores could nest without end and exhaust the stack instead.
constexpr std::uint32_t kMaxDepth = 512;

enum class Role : std::uint8_t { Interpreter, Menu, Host };

constexpr Role role_of(std::uint8_t op) {
    switch (op) {
        case 0: case 1: case 2: case 3: case 7: case 8: case 9: return Role::Interpreter;
        case 4: case 5: case 6: case 22: case 23: case 24: case 25: case 27: case 28: case 29: case 30: case 31:
        case 32: case 33: case 34: case 35: case 36: case 44: case 45: case 46: case 55: case 56: case 59:
            return Role::Menu;
        default: return Role::Host;
    }
}

class DepthGuard {
public:
    explicit DepthGuard(std::uint32_t& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool too_deep() const { return depth_ > kMaxDepth; }

private:
    std::uint32_t& depth_;
};

// An operator waiting for its operands while an expression is evaluated.
struct Pending {
    std::uint8_t op = 0;
    std::uint8_t need = 0;
    std::uint8_t have = 0;
    std::array<std::int32_t, 3> v{};
    std::uint32_t drawn = 0;  // opcode 50 draws before its operand is evaluated
};

// The operators still open: a few in place, more on the heap (deep nesting only comes
// from damaged data).
class PendingStack {
public:
    bool empty() const { return size_ == 0; }
    void push(const Pending& p) {
        if (size_ < kInPlace)
            in_place_[size_] = p;
        else
            spilled_.push_back(p);
        ++size_;
    }
    Pending& top() { return size_ <= kInPlace ? in_place_[size_ - 1] : spilled_.back(); }
    void pop() {
        if (size_ > kInPlace) spilled_.pop_back();
        --size_;
    }

private:
    static constexpr std::size_t kInPlace = 16;
    std::array<Pending, kInPlace> in_place_{};
    std::vector<Pending> spilled_;
    std::size_t size_ = 0;
};

std::int32_t flag(bool b) { return b ? 1 : 0; }

// Division and remainder with the two cases the x86 division would fault on given as 0.
std::int32_t quotient(std::int32_t o, std::int32_t l) {
    if (l == 0 || (o == std::numeric_limits<std::int32_t>::min() && l == -1)) return 0;
    return o / l;
}
std::int32_t remainder(std::int32_t o, std::int32_t l) {
    if (l == 0 || (o == std::numeric_limits<std::int32_t>::min() && l == -1)) return 0;
    return o % l;
}

bool is_query(std::uint8_t op) {
    switch (op) {
        case 31: case 32: case 34: case 35: case 36: case 37: case 45: case 46: case 48: case 49: case 51: case 53:
        case 56: case 57: case 58:
            return true;
        default: return op >= 60 && op <= 67;
    }
}

// The event test: 1 while an event of the opcode's type is raised with the arguments
// (o, l) for opcode 30 or (0, o) for the others.
std::int32_t event_test(const std::optional<Event>& current, const Pending& p) {
    if (!current) return 0;
    const std::optional<Listen> listen = listens_to(p.op);
    if (!listen || current->type != listen->type) return 0;
    if (p.op == 30) return flag(current->first == p.v[0] && current->second == p.v[1]);
    return flag(current->first == 0 && current->second == p.v[0]);
}

std::int32_t operate(const Pending& p, const std::optional<Event>& current, std::int32_t removed, Host& host) {
    const std::int32_t o = p.v[0];
    const std::int32_t l = p.v[1];
    const std::int32_t a = p.v[2];
    const auto uo = static_cast<std::uint32_t>(o);
    const auto ul = static_cast<std::uint32_t>(l);
    switch (p.op) {
        case 7: return wrapping_neg(o);
        case 8: return ~o;
        case 9: return flag(o == 0);
        case 10: return wrapping_mul(o, l);
        case 11: return quotient(o, l);
        case 12: return remainder(o, l);
        case 13: return wrapping_add(o, l);
        case 14: return wrapping_sub(o, l);
        case 15: return shl32(o, ul);
        case 16: return sar32(o, ul);
        case 17: return flag(o < l);
        case 18: return flag(o <= l);
        case 19: return flag(o > l);
        case 20: return flag(o >= l);
        case 21: return flag(o == l);
        case 22: return flag(o != l);
        case 23: return o & l;
        case 24: return o ^ l;
        case 25: return o | l;
        case 26: return flag(o != 0 && l != 0);
        case 27: return flag(o != 0 || l != 0);
        case 28: case 29: case 30: case 33: case 38: case 39: case 40: case 41: case 44: return event_test(current, p);
        case 42: case 43: return 0;
        case 47: return static_cast<std::int32_t>(((uo << 16) & 0x1FFF0000u) | ((uo >> 13) & 0x1FFFu));
        case 50: return uo == 0 ? 0 : static_cast<std::int32_t>(p.drawn % uo);
        case 52: return flag(o == removed);
        // Seconds of game time: the day number from the game's date origin, and the
        // fraction of the day that the time ticks count in.
        case 54: return static_cast<std::int32_t>(uo / 86'400 + 1'187'063);
        case 55: return static_cast<std::int32_t>(wrapping_mul(uo % 86'400, kPerSecond));
        // A system identifier from a sector x and y and a star index given relative to
        // the offsets 5,912 and 5,412.
        case 59:
            return static_cast<std::int32_t>(
                wrapping_add(wrapping_mul(ul, 8'192u), 0x2A48000u) |
                wrapping_mul(static_cast<std::uint32_t>(a), 1u << 26) | wrapping_add(uo, 5'912u));
        default: break;
    }
    if (is_query(p.op)) return host.query(p.op, std::span<const std::int32_t>(p.v.data(), p.need));
    return 0;
}

}  // namespace

Result<std::int32_t> Engine::evaluate(const Image& image, Host& host, std::uint32_t& pos, std::size_t slot) {
    PendingStack open;
    for (;;) {
        ORV_TRY(std::uint8_t op, image.byte(pos));
        ++pos;
        const ExpressionShape shape = expression_shape(op);
        std::int32_t value = 0;
        if (shape.expression && shape.words > 0) {
            ORV_TRY(std::int32_t word, image.dword(pos));
            pos += 4;
            switch (op) {
                case 2: value = word; break;
                case 3: value = host.player(word); break;
                case 4: value = global(static_cast<std::uint32_t>(word)); break;
                case 5: {
                    ORV_TRY(std::optional<std::size_t> index, static_word(image, slot, word));
                    value = index ? statics[*index] : 0;
                    break;
                }
                default: {
                    const auto n = static_cast<std::uint32_t>(word);
                    value = slot < instances.size() && n < instances[slot].locals.size() ? instances[slot].locals[n] : 0;
                    break;
                }
            }
        } else if (shape.expression) {
            Pending p;
            p.op = op;
            p.need = shape.subexpressions;
            if (op == 50) p.drawn = host.random();
            open.push(p);
            continue;
        }
        // Opcodes 0, 1 and 68 and up are no expressions: one byte, the value 0.

        // Hand the value to the operators waiting for it.
        for (;;) {
            if (open.empty()) return value;
            Pending& top = open.top();
            top.v[top.have++] = value;
            if (top.have < top.need) break;
            value = operate(top, current_event, removed_object, host);
            open.pop();
        }
    }
}

Result<void> Engine::assign(const Image& image, Host& host, std::uint32_t& pos, std::size_t slot, std::int32_t value) {
    ORV_TRY(std::uint8_t d, image.byte(pos));
    ++pos;
    const DestinationShape shape = destination_shape(d);
    if (shape.words > 0) {
        ORV_TRY(std::int32_t i, image.dword(pos));
        pos += 4;
        const auto n = static_cast<std::uint32_t>(i);
        // A store outside its list is dropped, but its event is raised all the same.
        switch (d) {
            case 3:
                host.set_player(i, value);
                return raise(image, host, {1, 0, i});
            case 4:
                if (n < globals.size()) globals[n] = value;
                return raise(image, host, {2, 0, i});
            case 5: {
                ORV_TRY(std::optional<std::size_t> index, static_word(image, slot, i));
                if (index) statics[*index] = value;
                return raise(image, host, {3, static_cast<std::int32_t>(mission_key(image, slot)), i});
            }
            default:
                if (slot < instances.size() && n < instances[slot].locals.size()) instances[slot].locals[n] = value;
                return raise(image, host, {4, static_cast<std::int32_t>(slot), i});
        }
    }
    if (shape.expressions > 0) {
        std::array<std::int32_t, 2> indexes{};
        for (std::uint8_t k = 0; k < shape.expressions; ++k) { ORV_TRY(indexes[k], evaluate(image, host, pos, slot)); }
        if (std::optional<Event> event = host.assign(d, std::span<const std::int32_t>(indexes.data(), shape.expressions), value))
            return raise(image, host, *event);
    }
    return {};
}

Result<void> Engine::execute(const Image& image, Host& host, std::size_t slot, std::uint32_t& pos) {
    DepthGuard guard(depth_);
    if (guard.too_deep()) return Error{"script code nests too deeply"};
    const StepScope scope(*this);
    Template entry;
    for (std::uint32_t count = 0;;) {
        ORV_TRY(std::uint8_t op, image.byte(pos));
        ++pos;
        const std::int32_t own_id = slot < instances.size() ? instance_id(instances[slot].generation, slot) : 0;
        if (op > kLastStatement) {
            // Not a statement: the byte is stepped over, and counts as one.
        } else if (role_of(op) == Role::Menu) {
            ORV_TRY_VOID(menu_statement(image, host, slot, pos, op, entry));
        } else if (role_of(op) == Role::Host) {
            ORV_TRY_VOID(host_statement(image, host, slot, pos, op));
        } else {
            switch (op) {
                case 0: return {};
                case 1: {
                    ORV_TRY(std::int32_t mission, image.dword(pos));
                    pos += 4;
                    if (mission < 0) return Error{format("bad mission {}", mission)};
                    ORV_TRY(std::int32_t id, start(image, host, static_cast<std::uint64_t>(mission), slot, own_id, pos));
                    ORV_TRY_VOID(assign(image, host, pos, slot, id));
                    break;
                }
                case 2: {
                    ORV_TRY(std::int32_t holds, evaluate(image, host, pos, slot));
                    ORV_TRY(std::int32_t jump, image.dword(pos));
                    // The jump counts from the jump word's own position.
                    pos = holds != 0 ? pos + 4 : wrapping_add(pos, static_cast<std::uint32_t>(jump));
                    break;
                }
                case 3: {
                    ORV_TRY(std::int32_t jump, image.dword(pos));
                    pos = wrapping_add(pos, static_cast<std::uint32_t>(jump));
                    break;
                }
                case 7: {
                    ORV_TRY(std::int32_t value, evaluate(image, host, pos, slot));
                    ORV_TRY_VOID(assign(image, host, pos, slot, value));
                    break;
                }
                case 8: {
                    ORV_TRY(std::int32_t id, evaluate(image, host, pos, slot));
                    ORV_TRY_VOID(kill(image, host, id));
                    if (id == own_id) return {};
                    break;
                }
                default: {  // 9: go to a state
                    ORV_TRY(std::int32_t s, image.dword(pos));
                    pos += 4;
                    if (slot >= instances.size()) return {};
                    instances[slot].next_index = s;
                    ORV_TRY(MissionStruct m, mission_record(image, instances[slot].mission));
                    ORV_TRY(std::uint32_t record, image.state(m, s));
                    instances[slot].next = record;
                    instances[slot].status = kPending;
                    return {};
                }
            }
        }
        if (++count == kMaxStatements) return Error{"statement stream does not end"};
        ORV_TRY_VOID(step());
    }
}

Result<void> Engine::host_statement(const Image& image, Host& host, std::size_t slot, std::uint32_t& pos,
                                    std::uint8_t op) {
    std::array<std::int32_t, 10> values{};
    std::size_t count = 0;
    std::span<const std::uint8_t> text;
    bool destination = false;
    const std::span<const Operand> shape = *statement_shape(op);
    for (Operand operand : shape) {
        switch (operand) {
            case Operand::Expression: { ORV_TRY(values[count++], evaluate(image, host, pos, slot)); break; }
            case Operand::Text: {
                const auto& blob = image.blob();
                if (pos >= blob.size()) return read_past(pos);
                const auto begin = blob.begin() + static_cast<std::ptrdiff_t>(pos);
                const auto zero = std::find(begin, blob.end(), 0);
                if (zero == blob.end()) return read_past(blob.size());
                text = std::span<const std::uint8_t>(&*begin, static_cast<std::size_t>(zero - begin));
                pos = static_cast<std::uint32_t>(zero - blob.begin()) + 1;
                break;
            }
            // A destination is always a statement's last operand: the result is stored
            // through it once the host has answered.
            case Operand::Destination: destination = true; break;
            default: break;  // words and parameters belong to the interpreter's statements
        }
    }
    const std::int32_t result = host.statement(op, std::span<const std::int32_t>(values.data(), count), text);
    if (destination) return assign(image, host, pos, slot, result);
    return {};
}

}  // namespace orv_core::script::engine
