// The synthetic installation's bitmap font: a plain, narrow, proportional face of this
// project's own design, so that the texts of the test variant's pictures can be read and
// fit the columns of the pages. Codes 32..128 are drawn as a table of pixel rows (the
// speed units, the degree sign and the four range arrows among them); codes 129..147 are
// all one plain box.
#pragma once

#include "support/bytes/byte_builder.hpp"

#include <cstdint>

namespace orv_test::text {

// The 116 ten-byte glyph records of codes 32..147: nine rows of up to eight pixels (the
// high bit leftmost), then the advance (the glyph's width and one blank column).
Bytes legible_font_bytes();


}  // namespace orv_test::text
