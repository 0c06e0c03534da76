/*
 * Answers a journal library's questions from values set by the test. Calls are counted first,
 * whether the answer is scripted or generated.
 */
#include "support/missions/scripted_context.hpp"

namespace orv_test::missions {

namespace jl = orv_core::journal_library;

void ScriptedContext::clear_roles() {
    for (std::uint32_t g : jl::kRoleGlobals) globals[g] = 9;
}

void ScriptedContext::set_role(std::size_t role, std::int32_t journal) { globals[jl::kRoleGlobals[role]] = journal; }

std::int32_t ScriptedContext::global(std::uint32_t number) {
    ++global_calls;
    if (number == jl::kFlaggedStoriesGlobal) ++flagged_global_calls;
    // The array has 64 globals, so number 64 is the first that reads 0 for being out of range.
    return number < globals.size() ? globals[number] : 0;
}

std::uint32_t ScriptedContext::bounded(std::uint32_t n) {
    ++bounded_calls;
    // A queued answer leaves the generator untouched, so later generated numbers do not shift.
    if (!bounded_answers.empty()) {
        const std::uint32_t v = bounded_answers.front();
        bounded_answers.pop_front();
        return v;
    }
    // A bound of 0 returns 0 without drawing, which avoids a division by zero.
    return n == 0 ? 0 : generator.xor_step() % n;
}

std::uint32_t ScriptedContext::advance() {
    ++advance_calls;
    if (!advance_answers.empty()) {
        const std::uint32_t v = advance_answers.front();
        advance_answers.pop_front();
        return v;
    }
    return generator.xor_step();
}

}  // namespace orv_test::missions
