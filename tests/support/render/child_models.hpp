// A child-model provider for the interpreter's tests: models by number, each owning its
// program, vertex records and normal records; any other number is not in the cache.
#pragma once

#include "orv_core/render/model_execute.hpp"
#include "support/render/payloads.hpp"

#include <cstdint>
#include <map>
#include <vector>

namespace orv_test::render {

struct OwnedChild {
    Bytes program;
    Bytes vertices;
    Bytes normals;
    std::uint32_t vertex_count = 2;
    std::uint32_t normal_count = 0;
    std::int32_t scale = 0;
    std::int32_t scale_adjustment = 0;
    std::int32_t radius = 0;
};

class FakeChildModels : public orv_core::model_execute::ChildModels {
public:
    std::map<std::uint16_t, OwnedChild> models;
    mutable std::vector<std::uint16_t> asked;

    orv_core::Result<orv_core::model_execute::ChildModel> model(std::uint16_t number) const override;
};

}  // namespace orv_test::render
