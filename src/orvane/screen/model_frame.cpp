// The hand-over of one rendered model frame: painted into the 3D view at once, or, while
// the world pass collects its objects into the object queue, queued with its depth keys
// to be painted far first with everything else.
#include "orvane/screen/screen.hpp"

#include "orv_core/render/model_execute.hpp"
#include "orvane/model_viewer/model_viewer.hpp"

#include <algorithm>

namespace orvane::screen {

void Screen::draw_frame(const model_viewer::ModelViewer& viewer, const model_viewer::Frame& frame) {
    if (!object_queue) {
        draw_shapes_in(viewer, frame.shapes, std::clamp(orv_core::model_execute::view_height(), 0, kHeight));
        return;
    }
    std::uint32_t key = 0xFFFFFFFF;  // the farthest, for a frame without keys
    for (std::size_t i = 0; i < frame.shapes.size(); ++i) {
        if (i < frame.keys.size()) key = frame.keys[i];
        object_queue->emplace_back(key, frame.shapes[i]);
    }
}

}  // namespace orvane::screen
