/*
 * Ends the program when a checked word access fails, writing position, width and size to stderr
 * first.
 */
#include "orv_core/base/little_endian.hpp"

#include <cstdio>
#include <cstdlib>

namespace orv_core::le {

void out_of_range(std::size_t pos, std::size_t width, std::size_t size) {
    std::fprintf(stderr, "internal error: unchecked access at offset %zu, length %zu, in %zu bytes\n", pos, width, size);
    std::abort();
}

}  // namespace orv_core::le
