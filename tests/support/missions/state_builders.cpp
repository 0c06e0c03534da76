/*
 * Builds mission states and strings of a requested size from fixed values, so two calls with the
 * same arguments give equal results. The function sized_state fills its mission list through
 * sample_mission and numbers the journal and pages itself.
 */
#include "support/missions/state_builders.hpp"

namespace orv_test::missions {

namespace m = orv_core::missions;

m::Mission sample_mission(std::uint32_t id) {
    m::Mission x;
    x.id = id;
    x.kind = m::Kind::MilitaryStrike;
    x.code = 38998;
    x.origin = 0x0400'2003;
    x.origin_name = "Origin";
    x.destination = 0x0800'4005;
    // The two escaped bytes are one UTF-8 letter, so this name has 8 characters but 9 bytes.
    x.destination_name = "Target \xC3\xA9";
    x.reward = 12'000;
    x.accepted_day = 1'187'100;
    x.deadline_day = 1'187'128;
    x.passengers = 3;
    x.cargo = "Military base";
    x.seed = 0xDEAD'BEEF;
    x.basic_data = 0x2002;
    // The embedded quotes exercise code that has to escape text.
    x.client = "General \"Q\"";
    x.status = m::Status::Complete;
    // Settled 20 days after acceptance and 8 days before the deadline.
    x.settled_day = 1'187'120;
    x.done = true;
    x.side = 2;
    x.overdue_noticed = true;
    return x;
}

m::State sized_state(std::size_t missions, std::size_t entries, std::size_t pages) {
    m::State s;
    // Ids run from 1 to `missions`, so next_id below is the first unused one: 3 missions take 1, 2
    // and 3 and leave 4.
    for (std::size_t i = 0; i < missions; ++i) s.missions.push_back(sample_mission(static_cast<std::uint32_t>(i + 1)));
    for (std::size_t i = 0; i < entries; ++i)
        s.journal.push_back({static_cast<std::uint32_t>(1'187'063 + i), m::EntryKind::Accepted, "entry " + std::to_string(i)});
    for (std::size_t i = 0; i < pages; ++i)
        s.pages.push_back({m::PageKind::Message, static_cast<std::uint32_t>(1'187'063 + i), "page " + std::to_string(i), true});
    s.next_id = static_cast<std::uint32_t>(missions + 1);
    return s;
}

std::string text_of_bytes(std::size_t n) { return std::string(n, 'x'); }

std::string two_byte_letters(std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += "\xC3\xA9";
    return out;
}

}  // namespace orv_test::missions
