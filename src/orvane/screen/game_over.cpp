#include "orvane/screen/screen.hpp"

namespace orvane::screen {

orv_core::Result<void> Screen::draw_game_over(model_viewer::ModelViewer& model_front, std::uint32_t model,
                                              std::int64_t counter) {
    (void)model_front;
    (void)model;
    (void)counter;
    return {};
}

}  // namespace orvane::screen
