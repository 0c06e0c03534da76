// A scriptable game for the script engine and runtime: its answers are set by the test
// (player variables, queries, statement results, game-slot events, native entries, random
// numbers queued first and then drawn from a fixed generator), and every call the scripts
// make is written to `calls` as one line of text, so a test can read what the scripts did
// and in which order. Copies draw the same numbers, so two copies of a game stay alike.
#pragma once

#include "orv_core/script/engine.hpp"
#include "orv_core/script/run.hpp"
#include "orv_core/world/random_state.hpp"

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orv_test::script {

class RecordingGame : public orv_core::script::run::Game {
public:
    std::map<std::int32_t, std::int32_t> players;       // player variables; others read 0
    std::map<std::uint8_t, std::int32_t> query_answers;  // by opcode; others answer 0
    std::map<std::uint8_t, std::int32_t> statement_results;
    std::optional<orv_core::script::engine::Event> assign_event;  // what every game-slot store returns
    std::map<std::int32_t, std::vector<orv_core::script::menu::Entry>> natives;  // by screen
    std::deque<std::uint32_t> random_answers;  // taken first by random() and advance()
    orv_core::RandomState generator{0x1234ABCD, 0x0BADF00D};

    std::vector<std::string> calls;
    std::vector<std::string> posts;

    // The calls since the last take, and a fresh start.
    std::vector<std::string> take_calls();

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
    std::uint32_t bounded(std::uint32_t n) override;
    std::uint32_t advance() override;
    void post(std::string_view text) override;

    friend bool operator==(const RecordingGame& a, const RecordingGame& b);

private:
    std::uint32_t draw();
};

}  // namespace orv_test::script
