// Engine-internal view of a texture: its cairo image surface, and what the renderer learns
// about it to tint cheaply: tinted copies (a tinted sprite costs one plain paint per frame) and
// whether the picture is white only (then any tint is a solid colour through it as a mask).
// Whoever draws into `surface` directly calls `markTextureChanged` afterwards.
#pragma once

#include <cairo.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "PngDecoder.h"
#include "engine/Texture.h"

namespace engine {

// A picture being decoded ahead: whoever claims it first decodes it (a worker, or the frame
// thread when it needs the picture before any worker began).
struct DecodeJob {
    std::string path;
    std::atomic<bool> claimed{false};
    std::promise<cairo_surface_t*> promise;
    std::shared_future<cairo_surface_t*> result;
};

// A number no other picture's pixels ever had, so that a cache can tell pictures apart after one
// has gone and another has taken its place in memory.
inline uint64_t newPixelsSerial() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

struct Texture::Pixels {
    explicit Pixels(cairo_surface_t* s) : surface(s) {}
    // A picture whose pixels come later: from `job` (decoding ahead on a worker) or else from
    // `decode`, the first time anything asks for them; its size is known now (the PNG header).
    Pixels(int w, int h, std::shared_ptr<DecodeJob> decoding,
           std::function<cairo_surface_t*()> decoder)
        : width(w), height(h), job(std::move(decoding)), decode(std::move(decoder)) {}
    Pixels(const Pixels&) = delete;
    Pixels& operator=(const Pixels&) = delete;
    ~Pixels();

    // The surface, decoded now if it is not yet.
    cairo_surface_t* ready();
    bool isDecoded() const { return surface != nullptr; }
    // Decodes ahead of need on the calling thread, a band of rows at a time, until `deadline`
    // (at least one row); true when nothing is left to do: decoded, failed, or a worker has the
    // picture. A picture that fails to decode is left as it was, for `ready` to report when the
    // picture is needed; one begun ahead and needed before its last band is finished at once.
    bool decodeAheadUntil(std::chrono::steady_clock::time_point deadline);
    // Pixels a decode of the picture will produce (0 once decoded).
    size_t pendingPixels() const {
        return surface || width < 0 ? 0 : static_cast<size_t>(width) * static_cast<size_t>(height);
    }

    struct Tinted {
        Color3B color;
        uint64_t version = 0;
        cairo_surface_t* surface = nullptr;
    };

    const uint64_t serial = newPixelsSerial();
    cairo_surface_t* surface = nullptr;  // always CAIRO_FORMAT_ARGB32, owned; null until ready
    int width = -1, height = -1;         // of a picture not decoded yet
    std::shared_ptr<DecodeJob> job;
    std::function<cairo_surface_t*()> decode;
    std::unique_ptr<PngDecoder> bands;  // the bands decoded ahead so far, of `origin`
    std::string origin;                 // the file a lazily decoded picture comes from
    uint64_t version = 0;               // counts changes, so tinted copies know when they are stale
    std::vector<Tinted> tinted;         // most recently used first
    uint64_t whiteCheckedAt = UINT64_MAX;  // the version `whiteOnly` was found for
    bool whiteOnly = false;
    uint64_t opaqueCheckedAt = UINT64_MAX;  // the version `opaque` was found for
    bool opaque = false;
    bool visibleChecked = false;  // `visible*` found, for the picture as loaded
    int visibleX0 = 0, visibleY0 = 0, visibleX1 = 0, visibleY1 = 0;
    bool framedChecked = false;  // `framed*` found, for the picture as loaded
    bool framed = false;
    uint32_t frameColour = 0;
    int framedBox[4] = {0, 0, 0, 0};  // x0, y0, x1, y1 of the pixels not of the frame's colour
    int clearBox[4] = {0, 0, 0, 0};   // the clear square centred in it (may be empty)
    bool holeChecked = false;         // `hole` found, for the picture as loaded
    int hole[4] = {0, 0, 0, 0};  // x0, y0, x1, y1 of a large fully transparent box (may be empty)
    uint64_t oneColourCheckedAt = UINT64_MAX;  // the version `oneColour` was found for
    bool oneColour = false;
    uint32_t colour = 0;  // every pixel's (premultiplied ARGB) when `oneColour`

    // Pre-turned copies of the picture (see CairoRenderer): a turned picture that is drawn the
    // same way again is copied upright from one of these instead of being resampled.
    struct TurnedKey {
        uint64_t version = 0;
        Color3B tint;
        Rect source;
        int angle = 0;           // twentieths of a degree
        int32_t sx = 0, sy = 0;  // hundred-thousandths
        int8_t fx = 0, fy = 0;   // sixteenths of a pixel: the position's fraction
        constexpr bool operator==(const TurnedKey&) const = default;
    };
    struct Turned {
        TurnedKey key;
        cairo_surface_t* surface = nullptr;  // null until the key comes a second time
        int x = 0, y = 0;                    // the copy's corner, from the whole-pixel position
        uint64_t lastUse = 0;
    };
    std::vector<Turned> turned;
};

// Takes ownership of an ARGB32 surface; returns an autoreleased texture.
Texture* adoptPixels(std::unique_ptr<Texture::Pixels> pixels, const std::string& name);
inline Texture* adoptSurface(cairo_surface_t* surface, const std::string& name) {
    return adoptPixels(std::make_unique<Texture::Pixels>(surface), name);
}

inline cairo_surface_t* cairoSurface(const Texture& texture) {
    return texture.pixels().ready();
}
void markTextureChanged(Texture& texture);
// The picture with its colour channels multiplied by `tint` (alpha unchanged).
cairo_surface_t* tintedSurface(const Texture& texture, Color3B tint);
// True when every pixel is white at some alpha (particle dots, glows, text): the picture then
// only says where to paint, and a tint is just the paint's colour.
bool isWhiteOnly(const Texture& texture);

// The bytes all pre-turned copies hold (frame thread only), and the release of one copy.
size_t& turnedCopyBytes();
void releaseTurnedCopy(Texture::Pixels::Turned& copy);

// True when every pixel of the picture is fully opaque (so is any part of it). Found once per
// change of the picture.
bool isOpaque(const Texture& texture, const Rect& part);

// The box (pixels, y down, ends exclusive) of every pixel that is not fully transparent: empty
// when none is. Found once for a picture as loaded; false (no box) once it has been drawn into,
// since a picture that changes would be searched again at every change.
bool visibleBox(const Texture& texture, int& x0, int& y0, int& x1, int& y1);

// True when every pixel of the picture is the same, given in `argb` (premultiplied): resampled
// anywhere, the picture gives that colour exactly. Found once per change of the picture.
bool isOneColour(const Texture& texture, uint32_t& argb);

// A picture of one opaque colour (`argb`) but for a small box in it (pixels, y down, ends
// exclusive), with the largest fully transparent square centred in that box (empty when there
// is none): the round fade's black mask with its clear disc. Found once for a picture as loaded;
// false when it is not such a picture or has been drawn into.
struct FramedBox {
    uint32_t argb = 0;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int clearX0 = 0, clearY0 = 0, clearX1 = 0, clearY1 = 0;
};
bool framedBox(const Texture& texture, FramedBox& frame);

// A large box (pixels, y down, ends exclusive) of fully transparent pixels around the picture's
// centre, such as the clear middle of a full-screen frame overlay: empty when there is none or
// it is under a quarter of the picture. Found once for a picture as loaded; false once it has
// been drawn into.
bool clearHole(const Texture& texture, int& x0, int& y0, int& x1, int& y1);

// Call before the first text is drawn: the font caches are handed back at exit.
void releaseFontCachesAtExit();

}  // namespace engine
