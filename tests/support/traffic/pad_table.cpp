#include "support/traffic/pad_table.hpp"

namespace orv_test::traffic {

Bytes pad_table(const PadEntries& entries) {
    ByteBuilder b;
    for (const auto& e : entries) b.i32(e[0]).i32(e[1]).i32(e[2]);
    return b.take();
}

}  // namespace orv_test::traffic
