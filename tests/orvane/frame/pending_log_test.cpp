/*
 * The pending log is a queue of messages, filled by several calls and emptied by take from the
 * oldest on. Each call fixes the flags and kind of its event, and the tests compare these as
 * tuples after draining the log. Whatever call queued an event, it keeps its place in the one
 * order.
 */
#include "orvane/frame/pending_log.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace orvane {
namespace {

using Fields = std::tuple<std::string, bool, bool, std::uint8_t>;  // text, replace, repeat, kind

// Empties the log: take removes the event it returns and gives an empty optional at the end, which
// stops the loop.
std::vector<Fields> drain(PendingLog& log) {
    std::vector<Fields> out;
    while (auto event = log.take()) out.emplace_back(event->text, event->replace, event->repeat, event->kind);
    return out;
}

TEST(PendingLog, EachOperationSetsItsFlagsAndKindAndOrderIsKeptAcrossThem) {
    PendingLog log;
    log.add("Docking clearance granted.", 3);
    // No kind is passed here or to add_repeating, so the log supplies it: 1 for a replacement and
    // 5 for a repeating text.
    log.replace("Missile target lock off.");
    log.push({.text = "Arrived in the Quillmere system.", .replace = false, .repeat = false, .kind = 2});
    log.add_repeating("Shields hit.");
    log.add("", 12);  // an empty text is queued like any other
    log.add("Cargo jettisoned.", 7);
    EXPECT_EQ(log.size(), 6u);
    EXPECT_EQ(drain(log), (std::vector<Fields>{{"Docking clearance granted.", false, false, 3},
                                               {"Missile target lock off.", true, false, 1},
                                               {"Arrived in the Quillmere system.", false, false, 2},
                                               {"Shields hit.", false, true, 5},
                                               {"", false, false, 12},
                                               {"Cargo jettisoned.", false, false, 7}}));
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(log.take());
}

TEST(PendingLog, QueuedTextIsACopy) {
    PendingLog log;
    std::string text = "Fuel low.";
    log.add(text, 11);
    // Changed between queueing and taking, so an event that only referred to the caller's string
    // would show the new text.
    text = "changed";
    EXPECT_EQ(log.take()->text, "Fuel low.");
}

}  // namespace
}  // namespace orvane
