// A small galaxy for the map tests: the synthetic blob's special sectors k = 0..48 lie in
// a row at (100 + k, 8000), one sector (about 802 hundredths of a light year) apart, and
// every special star sits at its sector's centre unless a test moves it.
#pragma once

#include "orv_core/world/galaxy.hpp"
#include "orv_core/world/sector.hpp"
#include "orvane/maps/course.hpp"
#include "orvane/maps/galaxy_map.hpp"
#include "support/world/galaxy_blob.hpp"
#include "support/world/system_block.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orv_test::maps {

inline constexpr std::uint32_t kRowY = 8000;

// Sector x of special sector k.
constexpr std::uint32_t row_x(std::uint32_t k) { return 100 + k; }
// The first special star of special sector k (three each below 19, two after).
constexpr std::uint32_t first_star(std::uint32_t k) { return k < 19 ? 3 * k : 57 + 2 * (k - 19); }

// Star tables over a blob that they keep alive.
struct Galaxy {
    std::unique_ptr<world::GalaxyBlob> blob = std::make_unique<world::GalaxyBlob>();
    std::optional<orv_core::sector::Tables> tables;

    const orv_core::sector::Tables& stars() {
        if (!tables) {
            auto made = orv_core::sector::Tables::from_bytes(blob->bytes());
            EXPECT_TRUE(made.ok());
            tables = *made;
        }
        return *tables;
    }
    // Star i of special sector k as a stop.
    orvane::course::Stop stop(std::uint32_t k, std::uint32_t i) {
        const auto list = stars().stars(row_x(k), kRowY);
        EXPECT_LT(i, list.size());
        return orvane::course::stop_of(row_x(k), kRowY, i, list.at(i));
    }
};

// System tables over a block that they keep alive.
struct Systems {
    world::SystemBlock block{329};
    std::vector<std::uint8_t> bytes;
    std::optional<orv_core::galaxy::Tables> tables;

    const orv_core::galaxy::Tables* get() {
        bytes = block.bytes();
        auto made = orv_core::galaxy::Tables::from_bytes(bytes);
        EXPECT_TRUE(made.ok());
        tables = *made;
        return &*tables;
    }
};

// Invented names: "Kest 3" for star 0 of special sector 3, "Kest 3c" for star 2.
inline std::optional<std::string> kest_name(std::uint32_t id) {
    const std::uint32_t x = id & 0x1FFF;
    const std::uint32_t i = id >> 26;
    if (x < 100 || ((id >> 13) & 0x1FFF) != kRowY) return std::nullopt;
    std::string name = "Kest " + std::to_string(x - 100);
    if (i > 0) name += static_cast<char>('a' + i);
    return name;
}

// The model front as the map sees it: a zero sine table (every place falls on the view
// axis), the radii of the models it holds, texts, and a record of every run; each run
// draws one pixel whose x is the model number.
struct FakeFront final : orvane::galaxy_map::ModelFront {
    orv_core::model_math::SineTable zero_sine =
        *orv_core::model_math::SineTable::from_bytes(std::vector<std::uint8_t>(orv_core::model_math::SineTable::kBytes, 0));
    std::map<std::uint32_t, std::uint32_t> radii;
    std::map<std::uint32_t, std::string> names;
    std::map<std::uint32_t, std::string> strings;
    std::vector<orvane::galaxy_map::ModelRun> runs;

    FakeFront() {
        for (std::uint32_t m : {0xA6u, 0xA8u, 0xA9u, 0xAAu, 0xABu, 0xADu, 0xAEu, 0x155u, 0x156u}) radii[m] = 100;
    }
    const orv_core::model_math::SineTable& sine() const override { return zero_sine; }
    orvane::model_viewer::Vec3d light() const override { return {0, 0, 1}; }
    orv_core::model_lighting::ShadeTable shades() const override { return {}; }
    std::optional<std::uint32_t> model_radius(std::uint32_t model) const override {
        const auto found = radii.find(model);
        return found == radii.end() ? std::nullopt : std::optional<std::uint32_t>(found->second);
    }
    std::optional<std::string> system_name(std::uint32_t id) const override {
        const auto found = names.find(id);
        return found == names.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    std::optional<std::string> system_string(std::uint32_t code) const override {
        const auto found = strings.find(code);
        return found == strings.end() ? std::nullopt : std::optional<std::string>(found->second);
    }
    orv_core::Result<std::vector<orvane::model_viewer::Shape>> draw(const orvane::galaxy_map::ModelRun& run) override {
        runs.push_back(run);
        orvane::model_viewer::Shape pixel;
        pixel.value = orvane::model_viewer::Shape::Pixel{{static_cast<std::int32_t>(run.model), 0}, {}};
        return std::vector<orvane::model_viewer::Shape>{pixel};
    }
};

}  // namespace orv_test::maps
