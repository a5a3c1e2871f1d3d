// A PNG file decoded into a premultiplied ARGB32 cairo surface a band of rows at a time, so a
// large picture can be spread over several frames. Its pixels are byte for byte what cairo's
// own PNG loader gives (turned from RGB24 to ARGB32 where the file has no alpha), and it refuses
// the same files (unreadable, truncated, damaged image data) and reads the same ones libpng
// only warns about (a damaged text chunk).
//
//   PngDecoder png(path);                       // the header, and the surface to decode into
//   while (!png.decodeRows(64)) { ... }         // or decodeUntil(deadline), frame by frame
//   cairo_surface_t* picture = png.finish();    // nullptr when the file is no readable PNG
//
// Interlaced files are decoded in the same bands, pass after pass: only the finished picture
// is ever shown.
#pragma once

#include <cairo.h>

#include <chrono>
#include <memory>
#include <string>

namespace engine {

class PngDecoder {
  public:
    explicit PngDecoder(const std::string& path);
    ~PngDecoder();
    PngDecoder(const PngDecoder&) = delete;
    PngDecoder& operator=(const PngDecoder&) = delete;

    // Decodes at most `rows` more rows; true when nothing is left to decode (or it failed).
    bool decodeRows(long rows);
    // Decodes rows until `deadline` has passed (at least one row); true when nothing is left.
    bool decodeUntil(std::chrono::steady_clock::time_point deadline);
    // Rows still to decode, every pass counted (0 once done or failed).
    long rowsLeft() const;
    bool failed() const;
    // Decodes whatever is left, reads the file to its end and hands over the picture (owned by
    // the caller); nullptr when the file is no readable PNG. Call once.
    cairo_surface_t* finish();

    // The whole picture at once: PngDecoder(path).finish().
    static cairo_surface_t* decode(const std::string& path);

    struct State;  // what libpng needs between bands (PngDecoder.cpp)

  private:
    std::unique_ptr<State> state_;
};

}  // namespace engine
