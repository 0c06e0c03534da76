// The rows of the mission scripts' contracts on the contracts status page: for each script
// contract the scripts are asked for its row (a menu entry), whose text is expanded as the
// scripts' menu texts are. The page's builder takes it as its contract text.
#pragma once

#include "orvane/status_view/status_builders.hpp"

namespace orvane {
struct RunState;
}
namespace orvane::scripts {
struct Assets;
struct Commerce;
}  // namespace orvane::scripts

namespace orvane::frame {

// Over `state`, `assets` and `commerce`, which must outlive it. Empty (no rows) without the
// script assets; a contract gives no row without a navigator or when the scripts cannot
// answer.
ContractText contract_text(RunState& state, const scripts::Assets* assets, const scripts::Commerce& commerce);

}  // namespace orvane::frame
