/*
 * Decodes a PNG held in memory through libpng, and separately walks its chunk framing by hand. For
 * decoding, the outer function creates and destroys the libpng structs while an inner one makes
 * the reading calls. A libpng error jumps back into that inner function, which then reports
 * failure, so cleanup runs on both outcomes. The chunk walk uses no libpng and checks only the
 * signature and lengths, so a chunk with a wrong CRC is still listed.
 */
#include "support/media/png_reader.hpp"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>

namespace orv_test::png {
namespace {

struct Source {
    const Bytes* file;
    std::size_t at = 0;
};

// Stands in for libpng's file reading. Comparing with the bytes left, rather than adding n to the
// position, cannot overflow; a short file ends in png_error, which does not return.
void on_read(png_structp png, png_bytep out, png_size_t n) {
    auto* s = static_cast<Source*>(png_get_io_ptr(png));
    if (s->file->size() - s->at < n) png_error(png, "read past the end");
    std::memcpy(out, s->file->data() + s->at, n);
    s->at += n;
}

// Holds every owned object outside the frame that libpng may jump out of.
struct Job {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Source source;
    Decoded out;
    std::vector<png_bytep> rows;
};

bool run(Job& job) {
    // An error in a libpng call below returns here a second time with a nonzero value. The jump
    // runs no destructors, so this function must keep owning objects in job and not in locals.
    if (setjmp(png_jmpbuf(job.png))) return false;
    png_set_read_fn(job.png, &job.source, on_read);
    png_read_info(job.png, job.info);
    job.out.width = png_get_image_width(job.png, job.info);
    job.out.height = png_get_image_height(job.png, job.info);
    job.out.colour_type = png_get_color_type(job.png, job.info);
    job.out.bit_depth = png_get_bit_depth(job.png, job.info);
    png_colorp plte = nullptr;
    int entries = 0;
    if (png_get_PLTE(job.png, job.info, &plte, &entries) & PNG_INFO_PLTE)
        for (int i = 0; i < entries; ++i) job.out.palette.insert(job.out.palette.end(), {plte[i].red, plte[i].green, plte[i].blue});
    png_bytep alpha = nullptr;
    int alphas = 0;
    png_color_16p key = nullptr;
    // For grey or true-colour images tRNS names one colour and alpha stays null, so only palette
    // alphas are copied.
    if ((png_get_tRNS(job.png, job.info, &alpha, &alphas, &key) & PNG_INFO_tRNS) && alpha)
        job.out.transparency.assign(alpha, alpha + alphas);
    const std::size_t row_bytes = png_get_rowbytes(job.png, job.info);
    job.out.pixels.resize(row_bytes * job.out.height);
    job.rows.resize(job.out.height);
    // The row pointers point into pixels, which must have its full size before they are taken and
    // must not be resized until reading is done.
    for (std::size_t y = 0; y < job.rows.size(); ++y) job.rows[y] = job.out.pixels.data() + y * row_bytes;
    png_read_image(job.png, job.rows.data());
    png_read_end(job.png, nullptr);
    return true;
}

// Replaces libpng's default handler, which would print a message. It must not return, because
// libpng does not expect to go on after an error.
[[noreturn]] void on_error(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }
void on_warning(png_structp, png_const_charp) {}

}  // namespace

std::optional<Decoded> read(const Bytes& file) {
    Job job;
    job.source.file = &file;
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, on_error, on_warning);
    if (!job.png) return std::nullopt;
    job.info = png_create_info_struct(job.png);
    const bool ok = job.info && run(job);
    // Reached after success and failure alike; the info struct is passed only if it was created.
    png_destroy_read_struct(&job.png, job.info ? &job.info : nullptr, nullptr);
    if (!ok) return std::nullopt;
    return std::move(job.out);
}

std::optional<std::vector<std::string>> chunk_types(const Bytes& file) {
    static constexpr std::uint8_t kSignature[] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (file.size() < 8 || !std::equal(std::begin(kSignature), std::end(kSignature), file.begin())) return std::nullopt;
    std::vector<std::string> types;
    for (std::size_t at = 8; at < file.size();) {
        // 12 bytes are the least a chunk takes: length, type and CRC around no data.
        if (file.size() - at < 12) return std::nullopt;
        std::uint32_t length = 0;  // big-endian
        for (std::size_t k = 0; k < 4; ++k) length = (length << 8) | file[at + k];
        types.emplace_back(file.begin() + static_cast<std::ptrdiff_t>(at + 4), file.begin() + static_cast<std::ptrdiff_t>(at + 8));
        // Subtracting on the left keeps a huge length from wrapping the sum; the check above makes
        // the subtraction valid.
        if (file.size() - at - 12 < length) return std::nullopt;
        at += 12 + std::size_t{length};
    }
    return types;
}

}  // namespace orv_test::png
