// A world change that a mission-script run asked for, waiting in the player's record until
// the world tick carries it out. The hooks record one for every statement or store that
// would touch ships, bodies, canisters, markets or missions, so that a run never changes
// the live world halfway; the world tick applies the list in order once a frame.
//
// Ids are the scripts' own: 1 the player, 16 + serial a non-player ship, 4096 + index a
// body of the current system, 8192 and above a script canister's tag.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace orvane::scripts {

struct Action {
    // Variants in tag order (the tag is the variant's index).
    struct NewShip {  // statement 19
        std::uint32_t serial = 0;
        std::int32_t model = 0;
        std::uint64_t type = 0;  // ship type 0..18
        friend bool operator==(const NewShip&, const NewShip&) = default;
    };
    struct Attacker {  // statements 41, 42, 43
        std::uint32_t serial = 0;
        std::int32_t model = 0;
        std::int32_t target = 0;
        std::int32_t bounty = 0;
        friend bool operator==(const Attacker&, const Attacker&) = default;
    };
    struct Trader {  // statement 39
        std::uint32_t serial = 0;
        std::int32_t model = 0;
        std::int32_t seed = 0;
        std::int32_t target = 0;
        std::int32_t time = 0;
        friend bool operator==(const Trader&, const Trader&) = default;
    };
    struct Orbit {  // statement 54
        std::int32_t id = 0;
        std::int32_t source = 0;
        std::int32_t orbit = 0;
        friend bool operator==(const Orbit&, const Orbit&) = default;
    };
    struct Stop {  // statement 57
        std::int32_t id = 0;
        friend bool operator==(const Stop&, const Stop&) = default;
    };
    struct Escort {  // statement 60
        std::int32_t ship = 0;
        std::int32_t leader = 0;
        std::uint64_t slot = 0;  // formation slot 0..26
        friend bool operator==(const Escort&, const Escort&) = default;
    };
    struct Damage {  // statement 21
        std::int32_t id = 0;
        std::int32_t amount = 0;  // 0..2,147,483,647
        friend bool operator==(const Damage&, const Damage&) = default;
    };
    struct Remove {  // statement 51
        std::int32_t id = 0;
        friend bool operator==(const Remove&, const Remove&) = default;
    };
    struct Offence {  // statement 40
        friend bool operator==(const Offence&, const Offence&) = default;
    };
    struct Rename {  // statements 26, 47
        std::int32_t id = 0;
        std::int32_t message = 0;
        std::int32_t argument = 0;
        friend bool operator==(const Rename&, const Rename&) = default;
    };
    struct Canister {  // statement 52
        std::uint16_t cargo = 0;
        std::uint32_t tag = 0;
        std::int32_t source = 0;
        friend bool operator==(const Canister&, const Canister&) = default;
    };
    struct Jettison {  // statement 58
        std::uint32_t tag = 0;
        std::int32_t source = 0;
        std::uint64_t slot = 0;  // cargo slot 0..37
        friend bool operator==(const Jettison&, const Jettison&) = default;
    };
    struct SetBehaviour {  // store into variable 62
        std::uint8_t code = 0;
        std::int32_t ship = 0;
        friend bool operator==(const SetBehaviour&, const SetBehaviour&) = default;
    };
    struct SetTarget {  // store into variable 65
        std::int32_t ship = 0;
        std::int32_t target = 0;
        friend bool operator==(const SetTarget&, const SetTarget&) = default;
    };
    struct SetModel {  // stores into variables 36 and 61
        std::int32_t id = 0;
        std::int32_t model = 0;
        friend bool operator==(const SetModel&, const SetModel&) = default;
    };
    struct SetSeed {  // store into variable 56
        std::int32_t id = 0;
        std::int32_t seed = 0;
        friend bool operator==(const SetSeed&, const SetSeed&) = default;
    };
    struct Object {  // statements 48 (on a surface site) and 50 (on an orbit)
        std::uint32_t serial = 0;
        std::int32_t model = 0;
        std::int32_t place = 0;
        std::int32_t seed = 0;
        bool orbit = false;
        // With the orbit flag.
        std::uint8_t spin = 0;
        std::uint16_t phase = 0;
        std::uint16_t tilt = 0;
        std::int32_t radius = 0;
        std::int32_t longitude = 0;
        std::int32_t rate = 0;
        // Without it: the site words from the galaxy tables.
        std::array<std::uint16_t, 2> site{};
        friend bool operator==(const Object&, const Object&) = default;
    };
    struct RefreshSites {  // appended once by the world tick itself
        friend bool operator==(const RefreshSites&, const RefreshSites&) = default;
    };
    struct SetStock {  // store into variable 66
        std::int32_t place = 0;
        std::int32_t value = 0;
        std::uint64_t slot = 0;  // cargo slot 0..37
        friend bool operator==(const SetStock&, const SetStock&) = default;
    };
    struct Delivery {  // statement 49
        std::int32_t first = 0;
        std::int32_t second = 0;
        std::int32_t system = 0;
        std::uint32_t deadline = 0;  // the DOS game's day number
        std::int32_t fifth = 0;
        friend bool operator==(const Delivery&, const Delivery&) = default;
    };

    using Variant = std::variant<NewShip, Attacker, Trader, Orbit, Stop, Escort, Damage, Remove, Offence, Rename,
                                 Canister, Jettison, SetBehaviour, SetTarget, SetModel, SetSeed, Object, RefreshSites,
                                 SetStock, Delivery>;
    Variant value;

    // A NewShip of zeros (the nested records are complete only here, so the variant's own
    // default constructor cannot be used).
    Action() : value(NewShip{}) {}
    template <class V>
        requires std::is_constructible_v<Variant, V>
    Action(V v) : value(std::move(v)) {}  // NOLINT(google-explicit-constructor): an action is its variant

    std::uint8_t tag() const { return static_cast<std::uint8_t>(value.index()); }
    template <class V>
    const V* as() const {
        return std::get_if<V>(&value);
    }

    // The serial of a variant that makes a ship (NewShip, Attacker, Trader, Object).
    std::optional<std::uint32_t> ship_serial() const;
    // The tag of a variant that makes a canister (Canister, Jettison).
    std::optional<std::uint32_t> canister_tag() const;

    // Equal tags and equal fields of that variant.
    friend bool operator==(const Action&, const Action&) = default;
};

}  // namespace orvane::scripts
