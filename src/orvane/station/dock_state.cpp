#include "orvane/station/dock_state.hpp"

namespace orvane::station {

std::string_view screen_name(Screen) { return "Unknown"; }
std::vector<std::size_t> Mounting::slots() const { return {}; }
std::vector<DockRow> Mounting::rows() const { return {}; }
void DockState::open(Screen s) { screen = s; }
void DockState::back() {}
void DockState::open_reply(orv_core::missions::Offer, std::uint64_t, bool) {}
void DockState::open_briefing(orv_core::missions::Briefing) {}
void DockState::open_black_market(bool, std::optional<std::int32_t>) {}
void DockState::step_visible(std::int32_t, std::size_t, std::size_t) {}
void DockState::arrow(std::int32_t, std::size_t, std::size_t) {}
void DockState::wheel(std::int32_t, std::size_t, std::size_t) {}
Screen parent(Screen, const std::optional<orv_core::missions::Briefing>&) { return Screen::Services; }

}  // namespace orvane::station
