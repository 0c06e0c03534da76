// A world change that the mission scripts asked for, waiting in the player's record until
// the world tick carries it out. The script bridge of the live world gives the request its
// variants; until then no script run makes one, and the player's record only holds an
// empty list of them, copies it and compares it.
#pragma once

namespace orvane::scripts {

struct Action {
    friend bool operator==(const Action&, const Action&) = default;
};

}  // namespace orvane::scripts
