#include "orvane/frame/flight_stage.hpp"

#include "orvane/app/run_state.hpp"
#include "orvane/navigation/library.hpp"
#include "orvane/navigation/navigator.hpp"

namespace orvane::frame {

StepOutcome outcome_of(const orv_core::collision::Sweep& sweep) {
    return StepOutcome{.distance = static_cast<std::int32_t>(sweep.nearest),
                       .status = sweep.flags,
                       .bay = sweep.surface_code,
                       .extra = {static_cast<std::uint8_t>(sweep.outcome), sweep.touched,
                                 static_cast<std::uint8_t>(sweep.value)}};
}

std::optional<Approach> approach_context(const navigation::Navigator&, const navigation::Library&,
                                         const original_flight::Triple64&,
                                         const std::optional<orv_core::objects::ModelInfo>&, bool) {
    return std::nullopt;
}

orv_core::Result<void> flight_stage(RunState&, const FlightContext&) { return {}; }

orv_core::Result<void> complete_launch(RunState&, const FlightContext&) { return {}; }

}  // namespace orvane::frame
