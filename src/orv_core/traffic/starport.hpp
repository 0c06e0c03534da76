// The docking controller of a station or surface starport: who holds the docking
// clearance and for how long, which ship tag holds each of its (at most eight) bays, and
// how far its door is open. The navigator keeps one per port and saves the list of
// (port number, Starport) pairs in the save file; the JSON form of that list is here.
#pragma once

#include "orv_core/base/result.hpp"
#include "orv_core/json/reader.hpp"
#include "orv_core/json/writer.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace orv_core::traffic {

// Clearance and door modes. 2 and above mean the clearance is held.
inline constexpr std::uint8_t kIdle = 0;
inline constexpr std::uint8_t kClosing = 1;
inline constexpr std::uint8_t kOpening = 0xFF;
inline constexpr std::uint8_t kOpen = 0xFE;

inline constexpr std::uint16_t kDoorShut = 0xFFFF;
inline constexpr std::uint16_t kClearanceSeconds = 28800;
inline constexpr std::uint16_t kNoBay = 0xFFFF;

// The answer to a docking request or a bay allocation: a bay index and a code.
struct BayAnswer {
    std::uint16_t bay = kNoBay;
    std::uint8_t code = 0;
    bool operator==(const BayAnswer&) const = default;
};

// Docking request codes: 0 the ship already holds the bay, 1 the bay was just given,
// 2 too far, 3 another ship holds the clearance, 4 no bay. Allocation codes: 0, 1, and
// 2 for no bay.
enum : std::uint8_t { kHeld = 0, kGiven = 1, kTooFar = 2, kBusy = 3, kNoFreeBay = 4 };
inline constexpr std::uint8_t kAllocateNone = 2;

struct Expiry {
    bool expired = false;
    std::uint8_t holder = 0;
    bool operator==(const Expiry&) const = default;
};

struct Starport {
    std::uint8_t mode = kIdle;
    std::uint8_t current = 0;    // the clearance holder's tag; 0 none
    std::uint16_t timeout = 0;   // seconds of game time left on the clearance
    std::int16_t bays = 0;       // the highest bay index; negative for a port without bays
    std::array<std::uint8_t, 8> pads{};  // the tag holding each bay, 0 when free
    std::uint16_t door = kDoorShut;      // 0xFFFF shut, 0 fully open
    std::optional<std::int16_t> response;  // the police left; none until first counted
    std::uint16_t heat = 0;      // non-zero while the police will answer an alert

    Starport() = default;
    // An idle port with every bay free and its door shut.
    explicit Starport(std::int16_t bays_word) : bays(bays_word) {}

    BayAnswer request_docking(std::uint8_t tag, bool check_range, std::uint32_t range);
    BayAnswer allocate(std::uint8_t tag);
    std::optional<std::uint16_t> bay_of(std::uint8_t tag) const;
    void release(std::uint8_t tag);
    std::optional<std::uint8_t> free_bay_holder();
    Expiry elapse(std::uint32_t seconds);
    void move_door(std::uint32_t units);

    bool operator==(const Starport&) const = default;
};

using PortList = std::vector<std::pair<std::size_t, Starport>>;

// One port as a JSON object with the keys mode, current, timeout, bays, pads, door,
// response and heat; read from that object (response may be missing, unknown keys are
// skipped) or from an array of the eight values.
void write_starport(json::Writer& w, const Starport& port);
Result<Starport> read_starport(json::Reader& r);

// The saved list: an array of [port number, starport] pairs.
void write_ports(json::Writer& w, std::span<const std::pair<std::size_t, Starport>> ports);
Result<PortList> read_ports(json::Reader& r);

}  // namespace orv_core::traffic
