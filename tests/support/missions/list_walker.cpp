/*
 * Follows the linked lists of a journal library by record index and reports what they hold. The
 * full walk visits each journal's queue and then its published list, and stops at the first fault
 * with a message naming the list. The article helpers are a lighter walk that checks no back links
 * and reports no fault.
 */
#include "support/missions/list_walker.hpp"

namespace orv_test::missions {

namespace jl = orv_core::journal_library;

ListWalk walk_lists(const jl::Library& lib) {
    ListWalk out;
    // One set of marks serves all the lists, so a record shared by two lists is caught as well as
    // a loop. Links 3, 7, 3 stop at the second 3, which also guarantees that the walk ends.
    std::array<bool, jl::kRecords> seen{};
    for (std::size_t j = 0; j < jl::kJournals; ++j) {
        for (int which = 0; which < 2; ++which) {
            auto& list = which == 0 ? out.journals[j].queue : out.journals[j].published;
            const std::string name = "journal " + std::to_string(j) + (which == 0 ? " queue" : " published");
            jl::Link at = which == 0 ? lib.journals[j].queue : lib.journals[j].issue;
            jl::Link before;
            while (at) {
                // The range is checked before the index is used on seen or on the records.
                if (*at >= jl::kRecords) {
                    out.fault = name + ": link " + std::to_string(*at) + " outside the pool";
                    return out;
                }
                if (seen[*at]) {
                    out.fault = name + ": record " + std::to_string(*at) + " listed twice";
                    return out;
                }
                seen[*at] = true;
                const jl::Record& r = lib.records[*at];
                // At the head, before is empty, so the first record must have no prev.
                if (r.prev != before) {
                    out.fault = name + ": record " + std::to_string(*at) + " has a wrong prev";
                    return out;
                }
                if (r.article == -1) {
                    out.fault = name + ": record " + std::to_string(*at) + " is free";
                    return out;
                }
                list.push_back(*at);
                ++out.listed;
                before = at;
                at = r.next;
            }
        }
    }
    // Reached only without a fault; after one, free stays 0. A record neither listed nor free
    // shows up as listed + free below kRecords.
    for (const jl::Record& r : lib.records)
        if (r.article == -1) ++out.free;
    return out;
}

namespace {

std::vector<std::int32_t> articles(const jl::Library& lib, jl::Link head) {
    std::vector<std::int32_t> out;
    // A loop in the links ends once kRecords articles are taken, and a link outside the pool ends
    // the list quietly.
    for (jl::Link at = head; at && *at < jl::kRecords && out.size() < jl::kRecords; at = lib.records[*at].next)
        out.push_back(lib.records[*at].article);
    return out;
}

}  // namespace

std::vector<std::int32_t> queue_articles(const jl::Library& lib, std::size_t journal) {
    return articles(lib, lib.journals[journal].queue);
}

std::vector<std::int32_t> published_articles(const jl::Library& lib, std::size_t journal) {
    return articles(lib, lib.journals[journal].issue);
}

}  // namespace orv_test::missions
