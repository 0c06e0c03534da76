// Walks a news library's lists on its own, without the library's code: each journal's
// queue and published list from the head, checking the links as it goes. Tests use it to
// see what each list holds and that the pool stays whole (every record listed once or
// free).
#pragma once

#include "orv_core/missions/journal_library.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orv_test::missions {

struct JournalLists {
    std::vector<std::uint16_t> queue;      // record indices from the head
    std::vector<std::uint16_t> published;  // newest first
};

struct ListWalk {
    std::array<JournalLists, orv_core::journal_library::kJournals> journals;
    std::size_t listed = 0;
    std::size_t free = 0;  // records whose article is -1
    std::string fault;     // empty when every list is sound

    bool clean() const { return fault.empty(); }
};

ListWalk walk_lists(const orv_core::journal_library::Library& lib);

// The articles of a journal's queue, or of its published list, in list order.
std::vector<std::int32_t> queue_articles(const orv_core::journal_library::Library& lib, std::size_t journal);
std::vector<std::int32_t> published_articles(const orv_core::journal_library::Library& lib, std::size_t journal);

}  // namespace orv_test::missions
