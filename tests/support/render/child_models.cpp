/*
 * Answers a model request from the map and logs it, with an error result for a number the map
 * lacks.
 */
#include "support/render/child_models.hpp"

#include "orv_core/base/format.hpp"

namespace orv_test::render {

orv_core::Result<orv_core::model_execute::ChildModel> FakeChildModels::model(std::uint16_t number) const {
    // Logged before the lookup, so asked also holds the numbers that fail, repeats included.
    asked.push_back(number);
    const auto it = models.find(number);
    if (it == models.end()) return orv_core::Error{orv_core::format("Child model {} is not in the cache.", number)};
    const OwnedChild& c = it->second;
    return orv_core::model_execute::ChildModel{c.program,      c.vertices, c.normals,          c.vertex_count,
                                               c.normal_count, c.scale,    c.scale_adjustment, c.radius};
}

}  // namespace orv_test::render
