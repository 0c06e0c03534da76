#include "orv_core/script/bytecode.hpp"

#include "orv_core/base/format.hpp"
#include "orv_core/script/image.hpp"

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <string_view>

namespace orv_core::script {
namespace {

// Statement shapes by opcode: e expression, w word, t text, d destination, p parameters.
constexpr std::string_view kShapes[] = {
    "",                     // 0 end of statements
    "w p",                  // 1 start an instance of mission w
    "e w",                  // 2 jump by w when e is 0
    "w",                    // 3 jump by w
    "e e e e e e",          // 4 open a menu
    "",                     // 5 clear the menu
    "",                     // 6 enter the menu's screen
    "e d",                  // 7 store
    "e",                    // 8 kill an instance
    "w",                    // 9 go to state w
    "t e e e e d",          // 10 news: new journal
    "e",                    // 11 news
    "e",                    // 12 news
    "e",                    // 13 news
    "e e e",                // 14 news
    "e e",                  // 15 news
    "e e e",                // 16 news
    "e e",                  // 17 news
    "e",                    // 18 news
    "e d",                  // 19 game statement
    "e",                    // 20 game statement
    "e e e",                // 21 game statement
    "e",                    // 22 menu line marked new
    "e",                    // 23 menu entry
    "e",                    // 24 menu entry at a random place
    "e",                    // 25 select an entry
    "e e",                  // 26 game statement
    "e e",                  // 27 menu entry
    "e e",                  // 28 menu line marked new
    "e",                    // 29 menu line
    "e e",                  // 30 menu line
    "e e e",                // 31 menu line
    "e",                    // 32 menu header
    "e e",                  // 33 timed screen
    "",                     // 34 end the timed screen
    "e",                    // 35 answer entry
    "e e",                  // 36 answer entry
    "d",                    // 37 game statement
    "e",                    // 38 game statement
    "e e e e d",            // 39 game statement
    "e e",                  // 40 game statement
    "e e d",                // 41 game statement
    "e e d",                // 42 game statement
    "e e d",                // 43 game statement
    "e e",                  // 44 menu entry at a random place
    "e e e",                // 45 answer entry
    "e e",                  // 46 menu header
    "e e e",                // 47 game statement
    "e e e e e d",          // 48 game statement
    "e e e e e",            // 49 game statement
    "e e e e e e e e e d",  // 50 game statement
    "e e",                  // 51 game statement
    "e e d",                // 52 game statement
    "e e e",                // 53 game statement
    "e e e",                // 54 game statement
    "e e e",                // 55 menu entry
    "e e e e",              // 56 menu entry
    "e",                    // 57 game statement
    "e e d",                // 58 game statement
    "e e e e e",            // 59 select an entry
    "e e e",                // 60 game statement
};
static_assert(std::size(kShapes) == kLastStatement + 1);

constexpr std::size_t kMaxOperands = 10;

struct Shape {
    std::array<Operand, kMaxOperands> operands{};
    std::size_t count = 0;
};

constexpr Operand operand_of(char c) {
    switch (c) {
        case 'w': return Operand::Word;
        case 't': return Operand::Text;
        case 'd': return Operand::Destination;
        case 'p': return Operand::Parameters;
        default: return Operand::Expression;
    }
}

constexpr std::array<Shape, kLastStatement + 1> make_shapes() {
    std::array<Shape, kLastStatement + 1> out{};
    for (std::size_t op = 0; op < out.size(); ++op)
        for (char c : kShapes[op])
            if (c != ' ') out[op].operands[out[op].count++] = operand_of(c);
    return out;
}
constexpr auto kShapeTable = make_shapes();

// Expression operands by opcode range: words, then sub-expressions.
struct ExpressionRow {
    std::uint8_t first, last, words, subexpressions;
};
constexpr ExpressionRow kExpressionRows[] = {
    {2, 6, 1, 0},   {7, 9, 0, 1},   {10, 27, 0, 2}, {28, 29, 0, 1}, {30, 30, 0, 2},
    {31, 31, 0, 1}, {32, 32, 0, 2}, {33, 36, 0, 1}, {37, 37, 0, 2}, {38, 39, 0, 1},
    {40, 42, 0, 2}, {43, 43, 0, 1}, {44, 44, 0, 2}, {45, 45, 0, 1}, {46, 46, 0, 3},
    {47, 58, 0, 1}, {59, 59, 0, 3}, {60, 65, 0, 1}, {66, 66, 0, 2}, {67, 67, 0, 1},
};

// Destination bytes that are followed by something.
struct DestinationRow {
    std::uint8_t d, words, expressions;
};
constexpr DestinationRow kDestinationRows[] = {
    {3, 1, 0},  {4, 1, 0},  {5, 1, 0},  {6, 1, 0},                              // player, global, static, local word
    {31, 0, 1}, {35, 0, 1}, {36, 0, 1}, {48, 0, 1}, {56, 0, 1}, {61, 0, 1}, {62, 0, 1}, {65, 0, 1},  // game slots
    {37, 0, 2}, {66, 0, 2},                                                     // game slots with two indexes
};

// The statement walk has a step bound; the reachable-state walk relies on every step
// moving forward instead.
constexpr std::uint32_t kMaxStatements = 65536;

Result<std::uint32_t> position(std::uint64_t pos) {
    if (pos > std::numeric_limits<std::uint32_t>::max()) return read_past(pos);
    return static_cast<std::uint32_t>(pos);
}

}  // namespace

std::optional<std::span<const Operand>> statement_shape(std::uint8_t opcode) {
    if (opcode > kLastStatement) return std::nullopt;
    const Shape& s = kShapeTable[opcode];
    return std::span<const Operand>(s.operands.data(), s.count);
}

ExpressionShape expression_shape(std::uint8_t opcode) {
    for (const auto& row : kExpressionRows)
        if (opcode >= row.first && opcode <= row.last) return {true, row.words, row.subexpressions};
    return {};
}

DestinationShape destination_shape(std::uint8_t d) {
    for (const auto& row : kDestinationRows)
        if (row.d == d) return {row.words, row.expressions};
    return {};
}

// Expressions are prefix code: instead of recursing into sub-expressions (which a long
// chain in damaged data would turn into a deep recursion), count the expressions still
// to be stepped over.
Result<std::uint64_t> Image::walk_expression(std::uint64_t pos) const {
    std::uint64_t pending = 1;
    while (pending > 0) {
        ORV_TRY(std::uint8_t op, byte(pos));
        --pending;
        ExpressionShape shape = expression_shape(op);
        pos += 1 + 4ull * shape.words;
        pending += shape.subexpressions;
    }
    return pos;
}

Result<std::uint64_t> Image::walk_destination(std::uint64_t pos) const {
    ORV_TRY(std::uint8_t d, byte(pos));
    DestinationShape shape = destination_shape(d);
    pos += 1 + 4ull * shape.words;
    for (std::uint8_t i = 0; i < shape.expressions; ++i) { ORV_TRY(pos, walk_expression(pos)); }
    return pos;
}

Result<Image::Walked> Image::walk_statement(std::uint64_t pos) const {
    ORV_TRY(std::uint8_t op, byte(pos));
    ++pos;
    Walked out;
    out.step.opcode = op;
    auto shape = statement_shape(op);
    if (shape) {
        for (Operand operand : *shape) {
            switch (operand) {
                case Operand::Expression: { ORV_TRY(pos, walk_expression(pos)); break; }
                case Operand::Word: {
                    ORV_TRY(std::int32_t w, dword(pos));
                    out.word = w;
                    pos += 4;
                    break;
                }
                case Operand::Text: {
                    if (pos >= blob_.size()) return read_past(pos);
                    auto zero = std::find(blob_.begin() + static_cast<std::ptrdiff_t>(pos), blob_.end(), 0);
                    if (zero == blob_.end()) return read_past(blob_.size());
                    pos = static_cast<std::uint64_t>(zero - blob_.begin()) + 1;
                    break;
                }
                case Operand::Destination: { ORV_TRY(pos, walk_destination(pos)); break; }
                case Operand::Parameters: {
                    if (!out.word) return Error{"parameters without a mission"};
                    if (*out.word < 0) return Error{format("bad mission {}", *out.word)};
                    ORV_TRY(MissionStruct m, mission_struct(static_cast<std::uint32_t>(*out.word)));
                    for (std::int32_t i = 0; i < m.param_count; ++i) { ORV_TRY(pos, walk_expression(pos)); }
                    ORV_TRY(pos, walk_destination(pos));
                    break;
                }
            }
        }
    }
    ORV_TRY(out.step.next, position(pos));
    return out;
}

Result<std::uint32_t> Image::skip_expression(std::uint32_t pos) const {
    ORV_TRY(std::uint64_t next, walk_expression(pos));
    return position(next);
}

Result<StatementStep> Image::skip_statement(std::uint32_t pos) const {
    ORV_TRY(Walked w, walk_statement(pos));
    return w.step;
}

Result<std::uint32_t> Image::skip_statements(std::uint32_t pos) const {
    std::uint32_t at = pos;
    for (std::uint32_t i = 0; i < kMaxStatements; ++i) {
        ORV_TRY(Walked w, walk_statement(at));
        at = w.step.next;
        if (w.step.opcode == kEndStatement) return at;
    }
    return Error{"statement stream does not end"};
}

Result<std::vector<std::int32_t>> Image::reachable_states(const MissionStruct& mission) const {
    std::set<std::int32_t> reached{0};
    std::vector<std::int32_t> work{0};
    if (mission.exit_state >= 0 && reached.insert(mission.exit_state).second) work.push_back(mission.exit_state);

    while (!work.empty()) {
        std::int32_t s = work.back();
        work.pop_back();
        ORV_TRY(std::uint32_t record, state(mission, s));

        std::vector<std::uint32_t> starts;
        ORV_TRY(std::optional<std::uint32_t> code, entry(record));
        if (code) starts.push_back(*code);
        ORV_TRY(std::uint32_t count, conditions(record));
        for (std::uint32_t c = 0; c < count; ++c) {
            ORV_TRY(std::uint32_t expression, condition(record, c));
            ORV_TRY(std::uint32_t body, skip_expression(expression));
            starts.push_back(body);
        }

        // Every step moves forward, so a stream without an end statement stops with a
        // read past the blob's end.
        for (std::uint32_t at : starts) {
            for (;;) {
                ORV_TRY(Walked w, walk_statement(at));
                at = w.step.next;
                if (w.step.opcode == kEndStatement) break;
                if (w.step.opcode == kGotoState && w.word && reached.insert(*w.word).second) work.push_back(*w.word);
            }
        }
    }
    return std::vector<std::int32_t>(reached.begin(), reached.end());
}

}  // namespace orv_core::script
