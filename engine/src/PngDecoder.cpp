#include "PngDecoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace engine {

struct PngDecoder::State {
    FILE* file = nullptr;
    png_structp png = nullptr;
    png_infop info = nullptr;
    cairo_surface_t* surface = nullptr;  // ours until finish hands it over
    unsigned char* data = nullptr;
    int stride = 0;
    long height = 0;
    long done = 0, total = 0;  // rows, every pass counted
    bool failed = false;       // libpng met an error: the file is refused

    ~State() {
        if (png) png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (file) std::fclose(file);
        if (surface) cairo_surface_destroy(surface);
    }
};

namespace {

using State = PngDecoder::State;

// The libpng calls below run between setjmp and libpng's longjmp on an error, so they live in
// small functions that hold nothing with a destructor.

void onError(png_structp png, png_const_charp) {
    static_cast<State*>(png_get_error_ptr(png))->failed = true;
    png_longjmp(png, 1);
}

// libpng goes on after a warning (a damaged text chunk, say), and so does cairo's loader: the
// picture is read, and nothing is printed.
void onWarning(png_structp, png_const_charp) {}

// cairo's rounding: (a * c + 128) / 255, rounded to nearest.
inline uint32_t multiplyAlpha(uint32_t alpha, uint32_t colour) {
    const uint32_t t = alpha * colour + 0x80;
    return (t + (t >> 8)) >> 8;
}

// RGBA bytes to native-endian premultiplied ARGB words, in place.
void premultiplyRow(png_structp, png_row_infop rowInfo, png_bytep data) {
    for (size_t i = 0; i < rowInfo->rowbytes; i += 4) {
        unsigned char* px = data + i;
        const uint32_t a = px[3];
        uint32_t argb = 0;
        if (a == 0xFF) {
            argb = 0xFF000000u | uint32_t{px[0]} << 16 | uint32_t{px[1]} << 8 | px[2];
        } else if (a != 0) {
            argb = a << 24 | multiplyAlpha(a, px[0]) << 16 | multiplyAlpha(a, px[1]) << 8 |
                   multiplyAlpha(a, px[2]);
        }
        std::memcpy(px, &argb, sizeof argb);
    }
}

// RGB bytes and their filler to native-endian opaque ARGB words, in place.
void opaqueRow(png_structp, png_row_infop rowInfo, png_bytep data) {
    for (size_t i = 0; i < rowInfo->rowbytes; i += 4) {
        unsigned char* px = data + i;
        const uint32_t argb = 0xFF000000u | uint32_t{px[0]} << 16 | uint32_t{px[1]} << 8 | px[2];
        std::memcpy(px, &argb, sizeof argb);
    }
}

// The header, and the same expansions cairo's loader asks of libpng, in its order: palette and
// low-depth gray to 8 bits, tRNS to alpha, 16 bits stripped, gray to RGB, a filler for RGB. No
// gamma is applied.
bool readHeader(State& s) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_read_info(s.png, s.info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(s.png, s.info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(s.png);
    if (colour == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(s.png);
    if (png_get_valid(s.png, s.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(s.png);
    if (depth == 16) png_set_strip_16(s.png);
    if (depth < 8) png_set_packing(s.png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(s.png);
    const int passes = interlace != PNG_INTERLACE_NONE ? png_set_interlace_handling(s.png) : 1;
    png_set_filler(s.png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(s.png, s.info);
    png_get_IHDR(s.png, s.info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (depth != 8 || (colour != PNG_COLOR_TYPE_RGB && colour != PNG_COLOR_TYPE_RGB_ALPHA))
        return false;
    png_set_read_user_transform_fn(s.png,
                                   colour == PNG_COLOR_TYPE_RGB_ALPHA ? premultiplyRow : opaqueRow);
    s.height = static_cast<long>(h);
    s.total = s.height * passes;
    s.surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(w), static_cast<int>(h));
    if (cairo_surface_status(s.surface) != CAIRO_STATUS_SUCCESS) return false;
    s.data = cairo_image_surface_get_data(s.surface);
    s.stride = cairo_image_surface_get_stride(s.surface);
    return s.data != nullptr || s.total == 0;
}

// Rows in file order (pass after pass, each over every row) until `last` or past `deadline`.
bool readRows(State& s, long last, std::chrono::steady_clock::time_point deadline) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    while (s.done < last) {
        const long row = s.done % s.height;
        png_read_row(s.png, s.data + row * s.stride, nullptr);
        ++s.done;
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    return true;
}

bool readEnd(State& s) {
    if (setjmp(png_jmpbuf(s.png))) return false;
    png_read_end(s.png, s.info);
    return true;
}

}  // namespace

PngDecoder::PngDecoder(const std::string& path) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.file = std::fopen(path.c_str(), "rb");
    if (s.file) s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, onError, onWarning);
    if (s.png) s.info = png_create_info_struct(s.png);
    if (!s.info) {
        s.failed = true;
        return;
    }
    png_init_io(s.png, s.file);
    if (!readHeader(s)) s.failed = true;
}

PngDecoder::~PngDecoder() = default;

bool PngDecoder::failed() const {
    return state_->failed;
}

long PngDecoder::rowsLeft() const {
    return state_->failed ? 0 : state_->total - state_->done;
}

bool PngDecoder::decodeRows(long rows) {
    State& s = *state_;
    if (rowsLeft() > 0 && rows > 0 &&
        !readRows(s, s.done + std::min(rows, rowsLeft()),
                  std::chrono::steady_clock::time_point::max()))
        s.failed = true;
    return rowsLeft() == 0;
}

bool PngDecoder::decodeUntil(std::chrono::steady_clock::time_point deadline) {
    State& s = *state_;
    if (rowsLeft() > 0 && !readRows(s, s.total, deadline)) s.failed = true;
    return rowsLeft() == 0;
}

cairo_surface_t* PngDecoder::finish() {
    State& s = *state_;
    decodeRows(rowsLeft());
    if (!s.failed && !readEnd(s)) s.failed = true;
    if (s.failed || !s.surface) return nullptr;
    cairo_surface_mark_dirty(s.surface);
    cairo_surface_t* picture = s.surface;
    s.surface = nullptr;
    return picture;
}

cairo_surface_t* PngDecoder::decode(const std::string& path) {
    return PngDecoder(path).finish();
}

}  // namespace engine
