#include "orv_convert/media/png.hpp"


#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <new>
#include <string>

namespace orv_convert {
namespace {

using orv_core::Error;
using orv_core::Result;

enum class Stage : std::uint8_t { Header, Pixels, Finish };

constexpr const char* kStagePrefix[] = {"PNG header: ", "PNG pixels: ", "PNG finish: "};

// Samples a pixel of each colour type; 0 for a type PNG does not have (the encoder refuses it).
std::uint32_t samples(std::uint8_t colour_type) {
    switch (colour_type) {
        case kPngColourGrey: return 1;
        case kPngColourRgb: return 3;
        case kPngColourIndexed: return 1;
        case kPngColourGreyAlpha: return 2;
        case kPngColourRgba: return 4;
        default: return 0;
    }
}

// Everything the encoder's calls touch. libpng reports errors by a long jump back into
// `run_encoder`, so whatever owns memory lives here, outside the jumped-over frames.
struct Job {
    png_structp png = nullptr;
    png_infop info = nullptr;
    Stage stage = Stage::Header;
    std::vector<std::uint8_t> out;
    std::string error;
    std::string warnings;
    bool out_of_memory = false;
    // The values handed to the encoder, prepared before it runs.
    std::uint32_t width = 0, height = 0;
    int colour_type = 0;
    std::vector<png_color> palette;
    bool has_palette = false;
    std::vector<png_byte> alpha;
    png_color_16 colour_key{};
    bool has_transparency = false;
    const char* own_header_error = nullptr;  // a fault found before the encoder runs
    std::vector<png_bytep> rows;
    bool rows_match = false;
};

[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    auto* job = static_cast<Job*>(png_get_error_ptr(png));
    job->error = message ? message : "unknown encoder error";
    std::longjmp(png_jmpbuf(png), 1);
}

void on_warning(png_structp png, png_const_charp message) {
    auto* job = static_cast<Job*>(png_get_error_ptr(png));
    if (!job->warnings.empty()) job->warnings += "; ";
    job->warnings += message ? message : "unknown encoder warning";
}

void on_write(png_structp png, png_bytep data, png_size_t length) {
    auto* job = static_cast<Job*>(png_get_io_ptr(png));
    try {
        job->out.insert(job->out.end(), data, data + length);
    } catch (const std::bad_alloc&) {
        job->out_of_memory = true;
    }
    // Raised outside the handler: the long jump must not leave a live exception behind.
    if (job->out_of_memory) png_error(png, "out of memory");
}

void on_flush(png_structp) {}

// Drives libpng through the three stages. Holds no object with a destructor: an encoder
// error jumps back to the setjmp below.
bool run_encoder(Job& job) {
    if (setjmp(png_jmpbuf(job.png))) return false;
    job.stage = Stage::Header;
    if (job.own_header_error) png_error(job.png, job.own_header_error);
    png_set_IHDR(job.png, job.info, job.width, job.height, 8, job.colour_type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (job.has_palette)
        png_set_PLTE(job.png, job.info, job.palette.data(), static_cast<int>(job.palette.size()));
    if (job.has_transparency)
        png_set_tRNS(job.png, job.info, job.alpha.empty() ? nullptr : job.alpha.data(),
                     static_cast<int>(job.alpha.size()), job.alpha.empty() ? &job.colour_key : nullptr);
    png_write_info(job.png, job.info);

    job.stage = Stage::Pixels;
    if (!job.rows_match) png_error(job.png, "pixel data does not match the image size");
    png_write_image(job.png, job.rows.data());

    job.stage = Stage::Finish;
    png_write_end(job.png, nullptr);
    return true;
}

// The tRNS chunk's content as the encoder takes it: alpha values of palette entries, or the
// one transparent colour of a grey or RGB image as 16-bit big-endian samples.
void prepare_transparency(Job& job, std::span<const std::uint8_t> t) {
    job.has_transparency = true;
    const auto be16 = [&](std::size_t at) { return static_cast<png_uint_16>((t[at] << 8) | t[at + 1]); };
    switch (job.colour_type) {
        case kPngColourIndexed:
            if (t.empty() || t.size() > 256) job.own_header_error = "transparency needs 1 to 256 palette alpha values";
            job.alpha.assign(t.begin(), t.end());
            return;
        case kPngColourGrey:
            if (t.size() != 2) {
                job.own_header_error = "transparency of a grey image is one 16-bit sample";
                return;
            }
            job.colour_key.gray = be16(0);
            return;
        case kPngColourRgb:
            if (t.size() != 6) {
                job.own_header_error = "transparency of an RGB image is three 16-bit samples";
                return;
            }
            job.colour_key.red = be16(0);
            job.colour_key.green = be16(2);
            job.colour_key.blue = be16(4);
            return;
        default:
            job.own_header_error = "transparency values are not allowed with an alpha channel";
            return;
    }
}

}  // namespace

Result<std::vector<std::uint8_t>> encode_png_alpha(std::uint32_t width, std::uint32_t height, std::uint8_t colour_type,
                                                   std::span<const std::uint8_t> pixels,
                                                   std::optional<std::span<const std::uint8_t>> palette,
                                                   std::optional<std::span<const std::uint8_t>> transparency) {
    Job job;
    job.width = width;
    job.height = height;
    job.colour_type = colour_type;
    if (palette) {
        if (palette->size() % 3 != 0) job.own_header_error = "palette length is not a multiple of 3";
        job.has_palette = true;
        for (std::size_t i = 0; i + 3 <= palette->size(); i += 3)
            job.palette.push_back(png_color{(*palette)[i], (*palette)[i + 1], (*palette)[i + 2]});
    }
    if (transparency && !job.own_header_error) prepare_transparency(job, *transparency);

    const std::uint64_t row_bytes = std::uint64_t{width} * samples(colour_type);
    job.rows_match = row_bytes * height == pixels.size();
    if (job.rows_match) {
        job.rows.resize(height);
        for (std::uint32_t y = 0; y < height; ++y)
            job.rows[y] = const_cast<png_bytep>(pixels.data() + y * row_bytes);  // libpng only reads them
    }

    job.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &job, on_error, on_warning);
    if (job.png) job.info = png_create_info_struct(job.png);
    if (!job.png || !job.info) {
        png_destroy_write_struct(job.png ? &job.png : nullptr, nullptr);
        return Error{"PNG header: cannot start the encoder"};
    }
    png_set_write_fn(job.png, &job, on_write, on_flush);
    const bool ok = run_encoder(job);
    png_destroy_write_struct(&job.png, &job.info);
    if (ok) return std::move(job.out);

    std::string text = kStagePrefix[static_cast<int>(job.stage)] + job.error;
    if (!job.warnings.empty()) text += " (" + job.warnings + ")";
    return Error{std::move(text)};
}

// ---- Reading ------------------------------------------------------------------------------

// The reader's libpng objects and everything its callbacks touch. As with the encoder, an
// error jumps back to the setjmp of the call that is running, so the functions that call
// libpng hold no object with a destructor.
struct PngReader::State {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::span<const std::uint8_t> file;
    std::size_t at = 0;
    std::string error;
    std::uint32_t width = 0, height = 0;
    std::uint8_t colour_type = 0;
    std::uint64_t line_bytes = 0;
    bool read = false;

    ~State() { png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr); }
};

namespace {

[[noreturn]] void on_read_error(png_structp png, png_const_charp message) {
    auto* state = static_cast<PngReader::State*>(png_get_error_ptr(png));
    state->error = message ? message : "unknown decoder error";
    std::longjmp(png_jmpbuf(png), 1);
}

// Warnings (an ancillary chunk with a bad checksum and the like) do not stop the reader.
void on_read_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep data, png_size_t length) {
    auto* state = static_cast<PngReader::State*>(png_get_io_ptr(png));
    if (length > state->file.size() - state->at) png_error(png, "the file ends inside a chunk");
    std::copy_n(state->file.data() + state->at, length, data);
    state->at += length;
}

// The signature and header chunks, with the expansions set up.
bool read_header(PngReader::State& s) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_set_read_fn(s.png, &s, on_read);
    png_set_chunk_malloc_max(s.png, kPngReadLimit);
    png_read_info(s.png, s.info);
    png_set_strip_16(s.png);
    png_set_expand(s.png);
    png_set_interlace_handling(s.png);
    png_read_update_info(s.png, s.info);
    s.width = png_get_image_width(s.png, s.info);
    s.height = png_get_image_height(s.png, s.info);
    s.colour_type = png_get_color_type(s.png, s.info);
    s.line_bytes = png_get_rowbytes(s.png, s.info);
    return true;
}

bool read_rows(PngReader::State& s, png_bytepp rows) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_read_image(s.png, rows);
    return true;
}

}  // namespace

PngReader::PngReader(std::unique_ptr<State> state) : state_(std::move(state)) {}
PngReader::PngReader(PngReader&&) noexcept = default;
PngReader& PngReader::operator=(PngReader&&) noexcept = default;
PngReader::~PngReader() = default;

Result<PngReader> PngReader::open(std::span<const std::uint8_t> file) {
    auto state = std::make_unique<State>();
    state->file = file;
    state->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, state.get(), on_read_error, on_read_warning);
    if (state->png) state->info = png_create_info_struct(state->png);
    if (!state->png || !state->info) return Error{"cannot start the decoder"};
    if (!read_header(*state)) return Error{std::move(state->error)};
    return PngReader(std::move(state));
}

std::uint32_t PngReader::width() const { return state_->width; }
std::uint32_t PngReader::height() const { return state_->height; }
std::uint8_t PngReader::colour_type() const { return state_->colour_type; }
std::uint64_t PngReader::line_bytes() const { return state_->line_bytes; }

Result<std::vector<std::uint8_t>> PngReader::pixels() {
    State& s = *state_;
    if (s.read) return Error{"the rows were already read"};
    s.read = true;
    const std::uint64_t total = s.line_bytes * s.height;
    if (s.line_bytes != 0 && total / s.line_bytes != s.height) return Error{"the image is too large to decode"};
    if (total > kPngReadLimit) return Error{"the image is larger than the decoder's 64 MiB limit"};
    std::vector<std::uint8_t> out(static_cast<std::size_t>(total));
    std::vector<png_bytep> rows(s.height);
    for (std::uint32_t y = 0; y < s.height; ++y) rows[y] = out.data() + y * s.line_bytes;
    if (!read_rows(s, rows.data())) return Error{std::move(s.error)};
    return out;
}

}  // namespace orv_convert
