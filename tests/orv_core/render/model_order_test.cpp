#include "orv_core/render/model_order.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace orv_core::model_order {
namespace {

using Out = std::vector<std::pair<std::uint32_t, std::string>>;

Out finish(Order<std::string>&& order) {
    auto r = std::move(order).finish_with_keys();
    EXPECT_TRUE(r.ok()) << r.error().text;
    return r.ok() ? *r : Out{};
}

TEST(ModelOrder, LooseItemsSortFarFirstAndStable) {
    Order<std::string> o;
    ASSERT_TRUE(o.push(5, "a").ok());
    ASSERT_TRUE(o.push(9, "b").ok());
    ASSERT_TRUE(o.push(5, "c").ok());
    ASSERT_TRUE(o.push(0, "d").ok());
    EXPECT_EQ(finish(std::move(o)), (Out{{9, "b"}, {5, "a"}, {5, "c"}, {0, "d"}}));
}

TEST(ModelOrder, GroupsKeepPushOrder) {
    Order<std::string> o;
    ASSERT_TRUE(o.group(true, 10).ok());
    ASSERT_TRUE(o.push(1, "a").ok());
    ASSERT_TRUE(o.push(99, "b").ok());  // the item's own key is not used
    ASSERT_TRUE(o.group(true, 20).ok());  // moves the open group; the old one keeps its items
    ASSERT_TRUE(o.push(0, "c").ok());
    ASSERT_TRUE(o.group(false, 0).ok());
    ASSERT_TRUE(o.push(15, "d").ok());  // no group open: an entry of its own
    EXPECT_EQ(finish(std::move(o)), (Out{{20, "c"}, {15, "d"}, {10, "a"}, {10, "b"}}));
}

TEST(ModelOrder, NestedBlockSortsAsOneUnit) {
    Order<std::string> o;
    ASSERT_TRUE(o.push(5, "x").ok());
    ASSERT_TRUE(o.group(true, 3).ok());
    ASSERT_TRUE(o.nested(true, 7).ok());  // closes the open group
    ASSERT_TRUE(o.push(100, "y").ok());
    ASSERT_TRUE(o.push(1, "z").ok());
    ASSERT_TRUE(o.nested(false, 12345).ok());
    ASSERT_TRUE(o.push(6, "w").ok());
    // The block sorts by its key 7 among its siblings; its items carry their own entries' keys.
    EXPECT_EQ(finish(std::move(o)), (Out{{100, "y"}, {1, "z"}, {6, "w"}, {5, "x"}}));
}

TEST(ModelOrder, Refusals) {
    {
        Order<std::string> o;
        EXPECT_EQ(o.nested(false, 0).error().text, "Nested depth block closed without one open.");
    }
    {
        Order<std::string> o;
        ASSERT_TRUE(o.group(true, 1).ok());
        EXPECT_EQ(std::move(o).finish_with_keys().error().text, "Depth-order group is still open.");
    }
    {
        Order<std::string> o;
        ASSERT_TRUE(o.nested(true, 1).ok());
        EXPECT_EQ(std::move(o).finish_with_keys().error().text, "Nested depth block is still open.");
    }
    {
        Order<std::string> o;
        for (int i = 0; i < 4095; ++i) ASSERT_TRUE(o.push(1, "i").ok());
        ASSERT_TRUE(o.group(false, 0).ok());  // every kind of operation counts: the 4,096th
        EXPECT_EQ(o.push(1, "late").error().text, "Depth-order operation budget exhausted.");
        EXPECT_EQ(o.group(true, 1).error().text, "Depth-order operation budget exhausted.");
        EXPECT_EQ(o.nested(true, 1).error().text, "Depth-order operation budget exhausted.");
        EXPECT_EQ(o.operations(), 4096u);
    }
}

}  // namespace
}  // namespace orv_core::model_order
