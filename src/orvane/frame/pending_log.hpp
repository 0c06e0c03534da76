// The main loop's queue of messages on their way to the HUD message log. Anything in the
// frame that has something to tell the player queues an event here; once a frame the
// drawing stage takes them out front first and posts each through the message channel, so
// messages show in the order they were raised. Queuing never fails and never posts.
#pragma once

#include "orvane/messages/messages.hpp"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string_view>

namespace orvane {

class PendingLog {
public:
    // The text with both flags off and the given kind.
    void add(std::string_view text, std::uint8_t kind);
    // The text shown even when it repeats the last one posted; kind 5.
    void add_repeating(std::string_view text);
    // The text as the replaceable entry ("Missile target lock off." goes this way); kind 1.
    void replace(std::string_view text);
    // A ready-made event.
    void push(messages::Event event) { events_.push_back(std::move(event)); }

    // The front event, taken out; none when empty.
    std::optional<messages::Event> take();
    void clear() { events_.clear(); }

    bool empty() const { return events_.empty(); }
    std::size_t size() const { return events_.size(); }
    const std::deque<messages::Event>& events() const { return events_; }

private:
    std::deque<messages::Event> events_;
};

}  // namespace orvane
