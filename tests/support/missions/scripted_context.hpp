// A news-library context whose globals are set by the test and whose random numbers are
// scripted: queued answers first, then a fixed generator. It counts what it was asked, and
// copies with the library so that two copies of a game draw the same numbers.
#pragma once

#include "orv_core/missions/journal_library.hpp"
#include "orv_core/world/random_state.hpp"

#include <array>
#include <cstdint>
#include <deque>

namespace orv_test::missions {

class ScriptedContext : public orv_core::journal_library::Context {
public:
    std::array<std::int32_t, 64> globals{};  // global n; numbers past the list read 0
    std::deque<std::uint32_t> bounded_answers;  // taken first, as they stand (even when not below n)
    std::deque<std::uint32_t> advance_answers;
    orv_core::RandomState generator{0x2545F491, 0x9E3779B9};

    int global_calls = 0;
    int flagged_global_calls = 0;  // asks for global 22
    int bounded_calls = 0;
    int advance_calls = 0;

    // Every role global (20, 18, 17, 19, 21) set to 9: no journal has a role.
    void clear_roles();
    void set_role(std::size_t role, std::int32_t journal);

    std::int32_t global(std::uint32_t number) override;
    std::uint32_t bounded(std::uint32_t n) override;
    std::uint32_t advance() override;

    bool operator==(const ScriptedContext&) const = default;
};

}  // namespace orv_test::missions
