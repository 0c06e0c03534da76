/*
 * Answers the script engine from maps, a queue and an optional event that a test fills in, and
 * logs the calls it gets as lines of text; where a map has no answer, the result is 0 or an empty
 * list. The numbers for random, advance and bounded all come through draw, so the three share one
 * stream and their order matters. Taking the log empties it but leaves posts and the prepared
 * answers alone.
 */
#include "support/script/recording_game.hpp"

#include "orv_core/base/format.hpp"

namespace orv_test::script {
namespace {

// Values 4 and -1 give [4,-1]; no values give [].
std::string list(std::span<const std::int32_t> values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) out += orv_core::format("{}{}", i ? "," : "", values[i]);
    return out + "]";
}

}  // namespace

bool operator==(const RecordingGame& a, const RecordingGame& b) {
    // The logs count too, so taking a non-empty log from just one of two equal games makes them
    // differ.
    return a.players == b.players && a.query_answers == b.query_answers && a.statement_results == b.statement_results &&
           a.assign_event == b.assign_event && a.natives == b.natives && a.random_answers == b.random_answers &&
           a.generator == b.generator && a.calls == b.calls && a.posts == b.posts;
}

std::vector<std::string> RecordingGame::take_calls() {
    std::vector<std::string> out = std::move(calls);
    // A moved-from vector has unspecified contents, so it is cleared explicitly.
    calls.clear();
    return out;
}

std::uint32_t RecordingGame::draw() {
    // The generator does not step while queued answers remain, so queueing numbers leaves its own
    // sequence unshifted.
    if (!random_answers.empty()) {
        const std::uint32_t v = random_answers.front();
        random_answers.pop_front();
        return v;
    }
    return generator.xor_step();
}

std::int32_t RecordingGame::player(std::int32_t number) {
    calls.push_back(orv_core::format("player {}", number));
    // Unlike operator[], find adds no entry, so reading an unset variable leaves players, and with
    // it the comparison, unchanged.
    auto it = players.find(number);
    return it == players.end() ? 0 : it->second;
}

void RecordingGame::set_player(std::int32_t number, std::int32_t value) {
    calls.push_back(orv_core::format("set_player {} {}", number, value));
    players[number] = value;
}

std::uint32_t RecordingGame::random() {
    const std::uint32_t v = draw();
    calls.push_back(orv_core::format("random {}", v));
    return v;
}

std::int32_t RecordingGame::query(std::uint8_t opcode, std::span<const std::int32_t> operands) {
    calls.push_back(orv_core::format("query {} {}", opcode, list(operands)));
    auto it = query_answers.find(opcode);
    return it == query_answers.end() ? 0 : it->second;
}

std::optional<orv_core::script::engine::Event> RecordingGame::assign(std::uint8_t destination,
                                                                     std::span<const std::int32_t> indexes,
                                                                     std::int32_t value) {
    calls.push_back(orv_core::format("assign {} {} {}", destination, list(indexes), value));
    return assign_event;
}

std::int32_t RecordingGame::statement(std::uint8_t opcode, std::span<const std::int32_t> values,
                                      std::span<const std::uint8_t> text) {
    std::string line = orv_core::format("statement {} {}", opcode, list(values));
    // Opcode 7 with values 1 and 2 and text HI logs statement 7 [1,2] "HI"; empty text adds no
    // quotes.
    if (!text.empty()) line += " \"" + std::string(text.begin(), text.end()) + "\"";
    calls.push_back(line);
    auto it = statement_results.find(opcode);
    return it == statement_results.end() ? 0 : it->second;
}

std::vector<orv_core::script::menu::Entry> RecordingGame::native_entries(std::int32_t screen) {
    calls.push_back(orv_core::format("native_entries {}", screen));
    auto it = natives.find(screen);
    return it == natives.end() ? std::vector<orv_core::script::menu::Entry>{} : it->second;
}

std::uint32_t RecordingGame::bounded(std::uint32_t n) {
    // A bound of 0 takes no draw and avoids a remainder by zero; a queued 17 with n 5 gives 2.
    const std::uint32_t v = n == 0 ? 0 : draw() % n;
    calls.push_back(orv_core::format("bounded {} {}", n, v));
    return v;
}

std::uint32_t RecordingGame::advance() {
    const std::uint32_t v = draw();
    calls.push_back(orv_core::format("advance {}", v));
    return v;
}

void RecordingGame::post(std::string_view text) {
    calls.push_back("post " + std::string(text));
    posts.emplace_back(text);
}

}  // namespace orv_test::script
