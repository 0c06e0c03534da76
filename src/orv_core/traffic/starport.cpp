/*
 * Keeps a starport's bays, its single docking clearance and its door, and converts that state to
 * and from JSON. `pads` holds the tag in each bay, 0 for a free one, while `mode`, `current` and
 * `timeout` describe the clearance. `request_docking` grants it; `release` and `elapse` end it,
 * free the ship's bay and set the closing mode. `move_door` then acts on the mode, so the door
 * only moves as that is called.
 */
#include "orv_core/traffic/starport.hpp"

#include <algorithm>

namespace orv_core::traffic {
namespace {

// Exclusive: a range of 9999 is accepted and 10000 is too far.
constexpr std::uint32_t kMaxRange = 10000;
// Door modes 1..127 close the door; 0x80..0xFF hold the clearance and open it.
constexpr std::uint8_t kFirstOpeningMode = 0x80;
// When the door has shut, the mode keeps only its bits 1..6: mode 1 becomes idle.
constexpr std::uint8_t kShutModeMask = 0x7E;

// The highest bay searched: bays min(word, 7) down to 0, none for a negative word.
std::optional<int> top_bay(std::int16_t bays) {
    // The word is the highest bay number, not a count: 2 means the three bays 2, 1 and 0.
    if (bays < 0) return std::nullopt;
    return std::min<int>(bays, 7);
}

// From the top bay down: the first bay holding `tag`, or (when `take_free`) the first free
// bay met before one, whichever comes first.
std::optional<std::uint16_t> search(const std::array<std::uint8_t, 8>& pads, std::int16_t bays, std::uint8_t tag,
                                    bool take_free, bool& holds) {
    // `holds` is written only when a bay is returned, so callers give it a starting value and read
    // it only after success.
    auto top = top_bay(bays);
    if (!top) return std::nullopt;
    for (int i = *top; i >= 0; --i) {
        const std::uint8_t holder = pads[static_cast<std::size_t>(i)];
        if (holder == tag) {
            holds = true;
            return static_cast<std::uint16_t>(i);
        }
        if (take_free && holder == 0) {
            holds = false;
            return static_cast<std::uint16_t>(i);
        }
    }
    return std::nullopt;
}

// The order matters: `write_starport` and `read_starport` both switch on the position in this
// list, so a field added or moved here must change in both.
constexpr json::Field kStarportFields[] = {
    {"mode"}, {"current"}, {"timeout"}, {"bays"}, {"pads"}, {"door"}, {"response", json::Presence::Optional}, {"heat"},
};

}  // namespace

BayAnswer Starport::request_docking(std::uint8_t tag, bool check_range, std::uint32_t range) {
    if (check_range && range >= kMaxRange) return {kNoBay, kTooFar};
    // The ship that already has the clearance gets past this and, if a bay is found, has its
    // timeout restarted.
    if (mode >= 2 && current != tag) return {kNoBay, kBusy};
    mode = kOpening;
    current = tag;
    timeout = kClearanceSeconds;
    bool holds = false;
    if (auto bay = search(pads, bays, tag, true, holds)) {
        if (!holds) pads[*bay] = tag;
        return {*bay, holds ? kHeld : kGiven};
    }
    // The clearance was written before the search, so a failed search has to take it back.
    mode = kIdle;
    current = 0;
    timeout = 0;
    return {kNoBay, kNoFreeBay};
}

// Assigns a bay without touching the clearance: `mode`, `current` and `timeout` stay as they are.
BayAnswer Starport::allocate(std::uint8_t tag) {
    bool holds = false;
    if (auto bay = search(pads, bays, tag, true, holds)) {
        if (!holds) pads[*bay] = tag;
        return {*bay, holds ? kHeld : kGiven};
    }
    return {kNoBay, kAllocateNone};
}

std::optional<std::uint16_t> Starport::bay_of(std::uint8_t tag) const {
    bool holds = false;
    return search(pads, bays, tag, false, holds);
}

void Starport::release(std::uint8_t tag) {
    // The bay is cleared only if one is found, but the clearance ends either way.
    if (auto bay = bay_of(tag)) pads[*bay] = 0;
    mode = kClosing;
    current = 0;
    timeout = 0;
}

std::optional<std::uint8_t> Starport::free_bay_holder() {
    // The DOS engine takes the bays word as unsigned here, so a port without bays (a
    // negative word) still has all eight searched. Kept: it only ever frees real holders.
    const int top = std::min<int>(static_cast<std::uint16_t>(bays), 7);
    for (int i = top; i >= 0; --i) {
        auto& holder = pads[static_cast<std::size_t>(i)];
        if (holder != 0) {
            // `holder` is a reference into `pads`, so the tag is copied before the bay is cleared.
            const std::uint8_t tag = holder;
            holder = 0;
            return tag;
        }
    }
    return std::nullopt;
}

Expiry Starport::elapse(std::uint32_t seconds) {
    // Zero means that no clearance is running, not that one has just expired.
    if (timeout == 0) return {};
    // The strict comparison keeps the stored remainder above zero: with 10 left, 9 seconds leave 1
    // and 10 seconds expire it.
    if (seconds < timeout) {
        timeout = static_cast<std::uint16_t>(timeout - seconds);
        return {};
    }
    // Copied first because `current` is cleared below and the caller is told whose clearance
    // ended.
    const std::uint8_t holder = current;
    if (auto bay = bay_of(holder)) pads[*bay] = 0;
    mode = kClosing;
    current = 0;
    timeout = 0;
    return {true, holder};
}

void Starport::move_door(std::uint32_t units) {
    const std::uint32_t h = units / 2;
    if (mode == kIdle) return;
    if (mode < kFirstOpeningMode) {
        const std::uint64_t moved = static_cast<std::uint64_t>(door) + h;
        // Landing exactly on the shut position keeps the mode; the change comes with the next
        // movement, which would go past it.
        if (moved > kDoorShut) {
            door = kDoorShut;
            mode = static_cast<std::uint8_t>(mode & kShutModeMask);
        } else {
            door = static_cast<std::uint16_t>(moved);
        }
        return;
    }
    // Signed 64-bit, so that a step larger than the opening left goes negative instead of
    // wrapping. From 100, 200 units give exactly 0 and the mode stays; a further 2 units give -1
    // and the door counts as open.
    const std::int64_t left = static_cast<std::int64_t>(door) - h;
    if (left > 0) {
        door = static_cast<std::uint16_t>(left);
    } else {
        door = 0;
        if (left < 0) mode = kOpen;
    }
}

void write_starport(json::Writer& w, const Starport& port) {
    json::write_record(w, kStarportFields, [&](json::Writer& out, std::size_t i) {
        switch (i) {
            case 0: out.integer(port.mode); return;
            case 1: out.integer(port.current); return;
            case 2: out.integer(port.timeout); return;
            case 3: out.integer(port.bays); return;
            case 4:
                out.begin_array();
                for (std::uint8_t p : port.pads) out.integer(p);
                out.end_array();
                return;
            case 5: out.integer(port.door); return;
            case 6:
                // An unset response is written as null, which is distinct from 0: `police::day`
                // derives a fresh count only for the unset one.
                if (port.response) out.integer(*port.response);
                else out.null();
                return;
            default: out.integer(port.heat); return;
        }
    });
}

Result<Starport> read_starport(json::Reader& r) {
    Starport port;
    const json::RecordShape shape{"Starport", kStarportFields};
    auto done = json::read_record(r, shape, [&](json::Reader& rd, std::size_t i) -> Result<void> {
        switch (i) {
            case 0: { ORV_TRY(port.mode, rd.read_integer<std::uint8_t>()); return {}; }
            case 1: { ORV_TRY(port.current, rd.read_integer<std::uint8_t>()); return {}; }
            case 2: { ORV_TRY(port.timeout, rd.read_integer<std::uint16_t>()); return {}; }
            case 3: { ORV_TRY(port.bays, rd.read_integer<std::int16_t>()); return {}; }
            case 4:
                // `k` indexes `pads` directly, so the length required here must match the array's
                // eight bays.
                return rd.read_fixed(8, "an array of length 8", [&](json::Reader& e, std::size_t k) -> Result<void> {
                    ORV_TRY(port.pads[k], e.read_integer<std::uint8_t>());
                    return {};
                });
            case 5: { ORV_TRY(port.door, rd.read_integer<std::uint16_t>()); return {}; }
            case 6: {
                // A null leaves `response` unset, which restores what `write_starport` stored.
                ORV_TRY(bool null, rd.take_null());
                if (!null) { ORV_TRY(port.response, rd.read_integer<std::int16_t>()); }
                return {};
            }
            default: { ORV_TRY(port.heat, rd.read_integer<std::uint16_t>()); return {}; }
        }
    });
    if (!done) return std::move(done).error();
    return port;
}

// Each port becomes a two-element array of its number and its record, so the numbers need not be
// consecutive.
void write_ports(json::Writer& w, std::span<const std::pair<std::size_t, Starport>> ports) {
    w.begin_array();
    for (const auto& [number, port] : ports) {
        w.begin_array();
        w.integer(number);
        write_starport(w, port);
        w.end_array();
    }
    w.end_array();
}

// Entries are appended in input order, and a repeated number is kept as a separate entry.
Result<PortList> read_ports(json::Reader& r) {
    PortList out;
    ORV_TRY_VOID(r.read_list([&](json::Reader& e) -> Result<void> {
        std::pair<std::size_t, Starport> entry;
        ORV_TRY_VOID(e.read_fixed(2, "a tuple of size 2", [&](json::Reader& v, std::size_t k) -> Result<void> {
            if (k == 0) {
                ORV_TRY(entry.first, v.read_index());
            } else {
                ORV_TRY(entry.second, read_starport(v));
            }
            return {};
        }));
        out.push_back(std::move(entry));
        return {};
    }));
    return out;
}

}  // namespace orv_core::traffic
