/*
 * Pins the exact debug text of scalars, strings, optionals, lists and records, including how they
 * nest.
 */
#include "orv_core/base/debug_text.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orv_core::debug {
namespace {

struct Pair {
    int a = 0;
    std::optional<double> b;
};
// This is declared after the header, so a template there can find it only through its argument's
// type; it must stay in Pair's namespace.
std::string debug_text(const Pair& p) { return Record("Pair").field("a", p.a).field("b", p.b).str(); }

TEST(DebugText, ScalarsOptionalsListsAndRecords) {
    EXPECT_EQ(of(std::int64_t{-3}), "-3");
    EXPECT_EQ(of(std::uint8_t{15}), "15");
    EXPECT_EQ(of(1.0), "1.0");
    EXPECT_EQ(of(true), "true");
    EXPECT_EQ(of(std::string("a\"b")), "\"a\\\"b\"");
    EXPECT_EQ(of(std::optional<std::size_t>{}), "None");
    EXPECT_EQ(of(std::optional<std::size_t>{7}), "Some(7)");
    EXPECT_EQ(of(std::array<std::array<double, 2>, 2>{{{1, 0.5}, {0, -2}}}), "[[1.0, 0.5], [0.0, -2.0]]");
    EXPECT_EQ(of(std::vector<int>{}), "[]");
    EXPECT_EQ(of(std::optional<Pair>{Pair{1, 2.5}}), "Some(Pair { a: 1, b: Some(2.5) })");
    // A record without fields is its bare name, with no braces.
    EXPECT_EQ(Record("Empty").str(), "Empty");
}

}  // namespace
}  // namespace orv_core::debug
