#include "orvane/outfitting/outfitting.hpp"

namespace orvane::outfitting {

std::string_view mount_name(std::size_t) { return {}; }
std::uint32_t tech_factor(std::uint16_t) { return 10; }
std::uint32_t price_factor(std::size_t, std::uint16_t, const FitContext&) { return 10; }
std::string fit(std::size_t, std::uint16_t, orv_core::equipment::Loadout&, combat::Combat&, std::uint32_t&,
                const FitContext&) {
    return {};
}
std::string remove(std::size_t, std::uint16_t, orv_core::equipment::Loadout&, combat::Combat&, std::uint32_t&,
                   const FitContext&) {
    return {};
}
std::variant<std::size_t, std::string> pick_mount(std::uint8_t, const orv_core::equipment::Mounts&,
                                                  const FitContext&, bool) {
    return std::string{};
}
std::optional<std::vector<std::size_t>> mount_choice(std::size_t, const orv_core::equipment::Mounts&,
                                                     const FitContext&, bool) {
    return std::nullopt;
}
std::vector<std::size_t> laser_mounts(const orv_core::equipment::Mounts&, std::size_t, std::uint8_t) { return {}; }

}  // namespace orvane::outfitting
