/*
 * Builds message events and hands them out first in, first out; each adding method copies its
 * text, so a view of a temporary string may be passed.
 */
#include "orvane/frame/pending_log.hpp"

#include <string>
#include <utility>

namespace orvane {

void PendingLog::add(std::string_view text, std::uint8_t kind) {
    events_.push_back({.text = std::string(text), .replace = false, .repeat = false, .kind = kind});
}

void PendingLog::add_repeating(std::string_view text) {
    events_.push_back({.text = std::string(text), .replace = false, .repeat = true, .kind = 5});
}

void PendingLog::replace(std::string_view text) {
    events_.push_back({.text = std::string(text), .replace = true, .repeat = false, .kind = 1});
}

std::optional<messages::Event> PendingLog::take() {
    if (events_.empty()) return std::nullopt;
    // Moved out first, because pop_front destroys the queue's own element.
    messages::Event front = std::move(events_.front());
    events_.pop_front();
    return front;
}

}  // namespace orvane
