/*
 * Keeps pictures as premultiplied ARGB32 cairo surfaces and can put off decoding them until their
 * pixels are needed. A lazily created texture knows only the size in its header; Pixels::ready()
 * then settles the surface from a decode begun ahead, a pool worker's result or a decode on the
 * spot, and swaps a broken picture for a placeholder. Tinted copies and facts about the pixels are
 * cached beside them, so code that writes pixels must call markTextureChanged() afterwards, which
 * raises the version those caches are checked against.
 */
#include "engine/Texture.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "CairoTexture.h"
#include "PngDecoder.h"
#include "engine/Log.h"

namespace engine {

namespace {

// The side of the picture shown for one that could not be read (TextureCache's too).
constexpr int kPlaceholderSide = 64;

// Large enough for any picture of the game, small enough that cairo never refuses it.
constexpr int kMaxSide = 8192;

int clampSide(int side) {
    return std::clamp(side, 0, kMaxSide);
}

cairo_surface_t* newSurface(int w, int h) {
    cairo_surface_t* s =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, clampSide(w), clampSide(h));
    // cairo reports failure through an error surface, not a null pointer. That object must still
    // be destroyed, and the 0 x 0 surface gives callers something they can query and destroy as
    // usual.
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) return s;
    cairo_surface_destroy(s);
    return cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0);
}

void drawPlaceholder(cairo_surface_t* s, const std::string& label) {
    releaseFontCachesAtExit();
    double w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 1.0, 0.0, 0.8, 0.85);
    cairo_paint(cr);
    cairo_set_source_rgb(cr, 0.35, 0.0, 0.3);
    cairo_set_line_width(cr, 2);
    cairo_rectangle(cr, 1, 1, w - 2, h - 2);
    cairo_move_to(cr, 0, 0);
    cairo_line_to(cr, w, h);
    cairo_move_to(cr, w, 0);
    cairo_line_to(cr, 0, h);
    cairo_stroke(cr);

    // The name wraps inside the box and shrinks until it fits, so even a small box names its file.
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans Bold");
    pango_layout_set_width(layout, static_cast<int>(std::max(1.0, w - 4) * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
    pango_layout_set_text(layout, label.c_str(), -1);
    PangoRectangle logical{};
    // A box 64 high tries sizes 12.8, 10.24, 8.19, 6.55, 5.24 and 4.19 until the wrapped text is
    // at most 60 pixels high. If none fits, the last one measured is used, and `logical` still
    // centres it.
    for (double size = std::clamp(h / 5, 7.0, 28.0); size >= 4; size *= 0.8) {
        pango_font_description_set_absolute_size(font, size * PANGO_SCALE);
        pango_layout_set_font_description(layout, font);
        pango_layout_get_pixel_extents(layout, nullptr, &logical);
        if (logical.height <= h - 4) break;
    }
    cairo_move_to(cr, 2, (h - logical.height) / 2.0);
    pango_cairo_layout_path(cr, layout);
    cairo_set_source_rgb(cr, 0.2, 0.0, 0.2);
    cairo_set_line_width(cr, 2.5);
    // The stroke keeps the path so that the white fill can cover its inner half, leaving a dark
    // outline around the letters.
    cairo_stroke_preserve(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    pango_font_description_free(font);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_flush(s);
}

// Divides the alpha back out, rounding to nearest: channel 64 at alpha 128 gives (16320 + 64) /
// 128 = 128. The cap at 255 covers a channel larger than its alpha, which would otherwise wrap in
// the cast.
uint8_t unpremultiply(uint8_t channel, uint8_t alpha) {
    return alpha == 0 ? 0
                      : static_cast<uint8_t>(std::min(255, (channel * 255 + alpha / 2) / alpha));
}

}  // namespace

// When a worker has already claimed the job, get() waits for it to finish, because its surface
// would otherwise have no owner to destroy it.
Texture::Pixels::~Pixels() {
    for (Tinted& t : tinted) cairo_surface_destroy(t.surface);
    for (Turned& t : turned) releaseTurnedCopy(t);
    // A worker's result is ours; a job nobody started is cancelled.
    if (!surface && job && job->claimed.exchange(true)) surface = job->result.get();
    if (surface) cairo_surface_destroy(surface);
}

// Settles the surface on the first call; later calls return it at once. For a pool job, exchange()
// tells who was first: true means a worker holds it and get() waits, false means this thread has
// just claimed it and falls through to decode(), and the worker will skip it. The surface stays
// owned by Pixels.
cairo_surface_t* Texture::Pixels::ready() {
    if (surface) return surface;
    if (bands) {
        surface = bands->finish();  // begun ahead: the rest now
        bands.reset();
    } else if (job && job->claimed.exchange(true)) {
        surface = job->result.get();  // a worker has it, or is on it
    } else if (decode) {
        surface = decode();  // not started yet: no waiting for the queue
    }
    job.reset();
    decode = nullptr;
    // A header that promised a picture its data did not hold (a truncated file): the loud
    // placeholder, as for any unreadable picture; its size from now on is the placeholder's.
    const bool asPromised = surface && cairo_image_surface_get_width(surface) == width &&
                            cairo_image_surface_get_height(surface) == height;
    if (!asPromised && width >= 0) {
        if (surface) cairo_surface_destroy(surface);
        errorLog("TextureCache: picture \"%s\" is not a readable PNG; showing a placeholder",
                 origin.c_str());
        surface = newSurface(kPlaceholderSide, kPlaceholderSide);
        drawPlaceholder(surface, origin.substr(origin.find_last_of('/') + 1));
    }
    // Negative means no header size is pending, so the size getters ask the surface from here on.
    width = height = -1;
    return surface;
}

// Returns true when there is nothing more to do ahead and false when the deadline came first.
// `bands` holds the progress between calls, so the next call, or ready(), goes on from there. A
// picture with a pool job is left to the workers.
bool Texture::Pixels::decodeAheadUntil(std::chrono::steady_clock::time_point deadline) {
    if (surface || job || !decode) return true;
    if (!bands) bands = std::make_unique<PngDecoder>(origin);
    if (!bands->decodeUntil(deadline)) return false;
    cairo_surface_t* decoded = bands->finish();
    bands.reset();
    const bool asPromised = decoded && cairo_image_surface_get_width(decoded) == width &&
                            cairo_image_surface_get_height(decoded) == height;
    // `decode` and the promised size stay set, so the first real use decodes again in ready(),
    // which reports the failure and draws the placeholder. True tells the caller not to come back
    // for this picture.
    if (!asPromised) {
        if (decoded) cairo_surface_destroy(decoded);
        return true;
    }
    surface = decoded;
    decode = nullptr;
    width = height = -1;
    return true;
}

Texture* adoptPixels(std::unique_ptr<Texture::Pixels> pixels, const std::string& name) {
    auto* texture = new Texture(std::move(pixels));
    texture->setName(name);
    texture->autorelease();
    return texture;
}

Texture::Texture(std::unique_ptr<Pixels> pixels) : pixels_(std::move(pixels)) {}
Texture::~Texture() = default;

Texture* Texture::create(int pixelsWide, int pixelsHigh) {
    return adoptSurface(newSurface(pixelsWide, pixelsHigh), "");
}

// Reads just 24 bytes: signature (8), chunk length (4), "IHDR" (4), width at 16 and height at 20.
// Bytes 00 00 01 00 give 256. On false the outputs are left untouched; on true the size may still
// be zero or too large to draw.
bool Texture::readPNGSize(const std::string& path, int& pixelsWide, int& pixelsHigh) {
    // The signature, then the IHDR chunk: length, "IHDR", width and height, big-endian.
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char head[24];
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const bool complete = std::fread(head, 1, sizeof head, file) == sizeof head;
    std::fclose(file);
    if (!complete || std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4))
        return false;
    auto bigEndian = [&](int at) {
        return (uint32_t{head[at]} << 24) | (uint32_t{head[at + 1]} << 16) |
               (uint32_t{head[at + 2]} << 8) | uint32_t{head[at + 3]};
    };
    const uint32_t w = bigEndian(16), h = bigEndian(20);
    // Without the cap, a width above INT32_MAX would turn negative in the cast.
    pixelsWide = static_cast<int>(std::min<uint32_t>(w, INT32_MAX));
    pixelsHigh = static_cast<int>(std::min<uint32_t>(h, INT32_MAX));
    return true;
}

namespace {
// A picture without pixels (0 wide or high) is as unreadable as a broken one: nothing would
// ever show where it should be.
bool isDrawableSize(int w, int h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
}
}  // namespace

Texture* Texture::createFromPNG(const std::string& path) {
    int w = 0, h = 0;
    // Only a size known to be undrawable is refused here, before memory is spent on it; with an
    // unreadable header the decoder decides.
    if (readPNGSize(path, w, h) && !isDrawableSize(w, h)) return nullptr;
    cairo_surface_t* decoded = PngDecoder::decode(path);
    return decoded ? adoptSurface(decoded, path) : nullptr;
}

namespace {

// A few threads that decode pictures ahead of their first draw, so that building a scene
// costs its frame no decoding.
class DecodePool {
  public:
    static DecodePool& instance() {
        static DecodePool pool;
        return pool;
    }
    std::shared_ptr<DecodeJob> decode(std::string path) {
        auto job = std::make_shared<DecodeJob>();
        job->path = std::move(path);
        // The future is taken before the job is queued, so `result` is in place before a worker
        // can see the job.
        job->result = job->promise.get_future().share();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(job);
        }
        wake_.notify_one();
        return job;
    }
    // The flag is set under the lock, or a worker between its check and its sleep could miss the
    // wake-up and join() would hang. Workers leave only once the queue is empty, so jobs still
    // queued are worked through first.
    ~DecodePool() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }

  private:
    DecodePool() {
        // hardware_concurrency() may return 0 when unknown, which gives one thread; 16 cores give
        // four.
        const unsigned n = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
        for (unsigned i = 0; i < n; ++i) threads_.emplace_back([this] { work(); });
    }
    // The lock covers only the queue, so decodes run side by side. A failed decode passes its null
    // through the promise, and ready() turns it into a placeholder. A job claimed elsewhere is
    // dropped with its promise unset, which is fine because the claimer does not wait on it.
    void work() {
        for (;;) {
            std::shared_ptr<DecodeJob> job;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
                if (queue_.empty()) return;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            // A picture the frame thread already needed was decoded there.
            if (!job->claimed.exchange(true)) job->promise.set_value(PngDecoder::decode(job->path));
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::shared_ptr<DecodeJob>> queue_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

std::atomic<bool> gDecodeAhead{false};

}  // namespace

void Texture::setDecodeAhead(bool ahead) {
    gDecodeAhead = ahead;
}

bool Texture::decodesAhead() {
    return gDecodeAhead;
}

// Reads only the header now. The pixels get both a pool job, if decoding ahead is on at this
// moment, and a closure for decoding on the spot; the claim in ready() makes sure only one of them
// runs.
Texture* Texture::createFromPNGLazily(const std::string& path) {
    int w = 0, h = 0;
    if (!readPNGSize(path, w, h) || !isDrawableSize(w, h)) return nullptr;
    std::shared_ptr<DecodeJob> job;
    if (gDecodeAhead) job = DecodePool::instance().decode(path);
    auto pixels =
        std::make_unique<Pixels>(w, h, std::move(job), [path] { return PngDecoder::decode(path); });
    pixels->origin = path;
    return adoptPixels(std::move(pixels), path);
}

Texture* Texture::createPlaceholder(int pixelsWide, int pixelsHigh, const std::string& label) {
    cairo_surface_t* s = newSurface(pixelsWide, pixelsHigh);
    drawPlaceholder(s, label);
    return adoptSurface(s, label);
}

// Answers from the header without decoding. A truncated file promising 200 therefore reports 200
// until its pixels are first needed, and the placeholder's 64 afterwards.
int Texture::getPixelsWide() const {
    if (!pixels_->isDecoded() && pixels_->width >= 0) return pixels_->width;
    return cairo_image_surface_get_width(pixels_->ready());
}
int Texture::getPixelsHigh() const {
    if (!pixels_->isDecoded() && pixels_->height >= 0) return pixels_->height;
    return cairo_image_surface_get_height(pixels_->ready());
}

Size Texture::getContentSize() const {
    return {static_cast<float>(getPixelsWide()), static_cast<float>(getPixelsHigh())};
}

bool Texture::saveToPNG(const std::string& path) const {
    cairo_surface_t* surface = pixels_->ready();
    cairo_surface_flush(surface);
    return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

Color4B Texture::getPixel(int x, int y) const {
    // Decoded first: a picture that fails to decode changes its size to the placeholder's.
    cairo_surface_t* surface = pixels_->ready();
    const int w = cairo_image_surface_get_width(surface),
              h = cairo_image_surface_get_height(surface);
    if (x < 0 || y < 0 || x >= w || y >= h) return {0, 0, 0, 0};
    cairo_surface_flush(surface);
    // y counts from the bottom while the rows in memory start at the top: in a picture 10 high, y
    // = 0 reads row 9.
    const unsigned char* row =
        cairo_image_surface_get_data(surface) +
        static_cast<size_t>(h - 1 - y) * cairo_image_surface_get_stride(surface);
    // ARGB32 is a native-endian 32-bit word, so shifts find the channels on any byte order where
    // byte offsets would not.
    uint32_t argb = reinterpret_cast<const uint32_t*>(row)[x];
    auto a = static_cast<uint8_t>(argb >> 24);
    return {unpremultiply(static_cast<uint8_t>(argb >> 16), a),
            unpremultiply(static_cast<uint8_t>(argb >> 8), a),
            unpremultiply(static_cast<uint8_t>(argb), a), a};
}

// The rows run top down and the channels are premultiplied, unlike in getPixel(). The pointer is
// borrowed from the surface and must not outlive it.
Texture::PixelView Texture::pixelView() const {
    cairo_surface_t* surface = pixels_->ready();
    cairo_surface_flush(surface);
    return {cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
            cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
}

// --- internals

void markTextureChanged(Texture& texture) {
    // Call this after the pixels were written. The new version makes the tinted copies and the
    // opaque, one-colour and white answers stale, and visibleBox() and framedBox() return false
    // from then on.
    cairo_surface_mark_dirty(texture.pixels().ready());
    ++texture.pixels().version;
}

namespace {

constexpr size_t kTintedCopiesPerTexture = 4;

// Scales each colour channel by tint / 255, rounded, and leaves alpha alone: channel 200 with tint
// 128 gives (25600 + 127) / 255 = 100. A tint of 255 changes nothing.
cairo_surface_t* makeTinted(cairo_surface_t* source, Color3B tint) {
    cairo_surface_flush(source);
    int w = cairo_image_surface_get_width(source), h = cairo_image_surface_get_height(source);
    cairo_surface_t* copy = newSurface(w, h);
    const int srcStride = cairo_image_surface_get_stride(source);
    const int dstStride = cairo_image_surface_get_stride(copy);
    const unsigned char* src = cairo_image_surface_get_data(source);
    unsigned char* dst = cairo_image_surface_get_data(copy);
    // The loops below run over the source's size, so they must not start when newSurface() fell
    // back to an empty copy.
    if (!src || !dst) return copy;
    // Premultiplied channels scaled by the tint stay below alpha, so the copy is valid as is.
    const uint32_t r = tint.r, g = tint.g, b = tint.b;
    for (int y = 0; y < h; ++y) {
        auto* in = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * srcStride);
        auto* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(y) * dstStride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = in[x];
            uint32_t pr = (((p >> 16) & 0xFF) * r + 127) / 255;
            uint32_t pg = (((p >> 8) & 0xFF) * g + 127) / 255;
            uint32_t pb = ((p & 0xFF) * b + 127) / 255;
            out[x] = (p & 0xFF000000u) | (pr << 16) | (pg << 8) | pb;
        }
    }
    cairo_surface_mark_dirty(copy);
    return copy;
}

}  // namespace

// The list runs from most to least recently used: with A B C D, a hit on C gives C A B D, and a
// new tint drops D. A copy made from an older version is replaced. The texture owns the result,
// and a later call with another tint may destroy it.
cairo_surface_t* tintedSurface(const Texture& texture, Color3B tint) {
    Texture::Pixels& px = texture.pixels();
    auto hit = std::find_if(px.tinted.begin(), px.tinted.end(),
                            [&](const Texture::Pixels::Tinted& t) { return t.color == tint; });
    if (hit != px.tinted.end() && hit->version == px.version) {
        std::rotate(px.tinted.begin(), hit, hit + 1);
        return px.tinted.front().surface;
    }
    if (hit != px.tinted.end()) {
        cairo_surface_destroy(hit->surface);
        px.tinted.erase(hit);
    }
    if (px.tinted.size() >= kTintedCopiesPerTexture) {
        cairo_surface_destroy(px.tinted.back().surface);
        px.tinted.pop_back();
    }
    px.tinted.insert(px.tinted.begin(), {tint, px.version, makeTinted(px.ready(), tint)});
    return px.tinted.front().surface;
}

size_t& turnedCopyBytes() {
    static size_t bytes = 0;
    return bytes;
}

void releaseTurnedCopy(Texture::Pixels::Turned& copy) {
    if (!copy.surface) return;
    const size_t bytes = static_cast<size_t>(cairo_image_surface_get_stride(copy.surface)) *
                         static_cast<size_t>(cairo_image_surface_get_height(copy.surface));
    // The total is unsigned, so it is capped at zero instead of wrapping round to a huge number.
    turnedCopyBytes() -= std::min(bytes, turnedCopyBytes());
    cairo_surface_destroy(copy.surface);
    copy.surface = nullptr;
}

namespace {

// A decoded picture's rows, read straight from its surface (flushed first).
struct PixelRows {
    int w = 0, h = 0, stride = 0;
    const unsigned char* data = nullptr;

    // Building this forces the decode, so the size read here is the final one, even if a
    // placeholder took over.
    explicit PixelRows(Texture::Pixels& px) {
        cairo_surface_t* surface = px.ready();
        cairo_surface_flush(surface);
        w = cairo_image_surface_get_width(surface);
        h = cairo_image_surface_get_height(surface);
        stride = cairo_image_surface_get_stride(surface);
        data = cairo_image_surface_get_data(surface);
    }
    bool empty() const { return data == nullptr || w <= 0 || h <= 0; }
    const uint32_t* row(int y) const {
        return reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    }
    // Whether every pixel passes `test` (true for a picture with no pixels).
    template <class Test>
    bool every(Test test) const {
        for (int y = 0; data && y < h; ++y) {
            const uint32_t* r = row(y);
            for (int x = 0; x < w; ++x)
                if (!test(r[x])) return false;
        }
        return true;
    }
};

}  // namespace

bool isOpaque(const Texture& texture, const Rect& part) {
    (void)part;  // the whole picture is checked: a part of an opaque one is opaque
    Texture::Pixels& px = texture.pixels();
    if (px.opaqueCheckedAt == px.version) return px.opaque;
    const PixelRows rows(px);
    // every() is true for a picture without pixels, so emptiness is tested apart; such a picture
    // is not opaque.
    const bool opaque = !rows.empty() && rows.every([](uint32_t p) { return (p >> 24) == 0xFF; });
    px.opaqueCheckedAt = px.version;
    px.opaque = opaque;
    return opaque;
}

// Finds the box around all pixels with any alpha, with x1 and y1 exclusive: visible columns 3 to 6
// give x0 = 3 and x1 = 7. The answer is kept without a version, so it is given only for pictures
// never marked as changed.
bool visibleBox(const Texture& texture, int& x0, int& y0, int& x1, int& y1) {
    Texture::Pixels& px = texture.pixels();
    if (px.version != 0) return false;
    if (!px.visibleChecked) {
        const PixelRows rows(px);
        const int w = rows.w, h = rows.h;
        int left = w, top = h, right = 0, bottom = 0;
        for (int y = 0; rows.data && y < h; ++y) {
            const uint32_t* row = rows.row(y);
            int first = 0;
            while (first < w && (row[first] >> 24) == 0) ++first;
            if (first == w) continue;
            // This scan needs no lower bound, because it stops at `first` at the latest.
            int last = w - 1;
            while ((row[last] >> 24) == 0) --last;
            left = std::min(left, first);
            right = std::max(right, last + 1);
            top = std::min(top, y);
            bottom = y + 1;
        }
        // A fully transparent picture leaves left = w and right = 0, which becomes an empty box at
        // the origin.
        if (left >= right) left = top = right = bottom = 0;
        px.visibleX0 = left, px.visibleY0 = top, px.visibleX1 = right, px.visibleY1 = bottom;
        px.visibleChecked = true;
    }
    x0 = px.visibleX0, y0 = px.visibleY0, x1 = px.visibleX1, y1 = px.visibleY1;
    return true;
}

namespace {

// The box of pixels other than `colour`, and whether it is small enough for the frame around it
// to be worth filling as a box.
bool findFramedBox(const uint32_t* data, int w, int h, int stride, uint32_t colour, int box[4]) {
    int left = w, top = h, right = 0, bottom = 0;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = data + static_cast<size_t>(y) * stride;
        int first = 0;
        while (first < w && row[first] == colour) ++first;
        if (first == w) continue;
        int last = w - 1;
        while (row[last] == colour) --last;
        left = std::min(left, first);
        right = std::max(right, last + 1);
        top = std::min(top, y);
        bottom = y + 1;
    }
    box[0] = left, box[1] = top, box[2] = right, box[3] = bottom;
    // The box may cover at most a quarter of the picture: in 100 x 100, a box of 50 x 50 passes
    // (2500 * 4 = 10000) and 51 x 50 does not. A picture of one colour has no box and fails left <
    // right.
    const long area = static_cast<long>(right - left) * (bottom - top);
    return left < right && area * 4 <= static_cast<long>(w) * h;
}

// The largest fully transparent square centred in `box`, grown one ring of pixels at a time.
void findClearSquare(const uint32_t* data, int stride, const int box[4], int clear[4]) {
    // clearAt() refuses pixels outside the box, which is what ends the growth. The first ring is
    // the 2 x 2 block at offsets -1 and 0 around the centre; if it is clear, half becomes 1. A box
    // from 10 to 20 has its centre at 15 and can reach half = 5, filling it. If the first ring is
    // not clear, the square stays empty.
    const int cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
    auto clearAt = [&](int x, int y) {
        return x >= box[0] && x < box[2] && y >= box[1] && y < box[3] &&
               data[static_cast<size_t>(y) * stride + x] == 0;
    };
    int half = 0;  // the square [cx - half, cx + half) is clear
    for (bool grows = true; grows;) {
        const int out = half + 1;  // the next ring: offsets -out and half from the centre
        for (int k = -out; grows && k <= half; ++k)
            grows = clearAt(cx + k, cy - out) && clearAt(cx + k, cy + half) &&
                    clearAt(cx - out, cy + k) && clearAt(cx + half, cy + k);
        if (grows) ++half;
    }
    clear[0] = cx - half, clear[1] = cy - half, clear[2] = cx + half, clear[3] = cy + half;
}

}  // namespace

bool framedBox(const Texture& texture, FramedBox& frame) {
    Texture::Pixels& px = texture.pixels();
    if (px.version != 0) return false;
    if (!px.framedChecked) {
        px.framedChecked = true;
        const PixelRows rows(px);
        const uint32_t* data = rows.empty() ? nullptr : rows.row(0);
        // The stride is in bytes, while the helpers step through 32-bit pixels.
        const int stride = rows.stride / 4;
        // The top left pixel stands for the frame's colour, and only an opaque one qualifies.
        if (data && (data[0] >> 24) == 0xFF) {
            px.frameColour = data[0];
            px.framed = findFramedBox(data, rows.w, rows.h, stride, px.frameColour, px.framedBox);
            if (px.framed) findClearSquare(data, stride, px.framedBox, px.clearBox);
        }
    }
    if (!px.framed) return false;
    frame.argb = px.frameColour;
    frame.x0 = px.framedBox[0], frame.y0 = px.framedBox[1];
    frame.x1 = px.framedBox[2], frame.y1 = px.framedBox[3];
    frame.clearX0 = px.clearBox[0], frame.clearY0 = px.clearBox[1];
    frame.clearX1 = px.clearBox[2], frame.clearY1 = px.clearBox[3];
    return true;
}

// `argb` is written even when the answer is false: it is then the first pixel, or 0 for an empty
// picture. The colour is premultiplied.
bool isOneColour(const Texture& texture, uint32_t& argb) {
    Texture::Pixels& px = texture.pixels();
    if (px.oneColourCheckedAt != px.version) {
        const PixelRows rows(px);
        const uint32_t first = rows.empty() ? 0 : rows.row(0)[0];
        const bool same = !rows.empty() && rows.every([first](uint32_t p) { return p == first; });
        px.oneColourCheckedAt = px.version;
        px.oneColour = same;
        px.colour = first;
    }
    argb = px.colour;
    return px.oneColour;
}

// Half-transparent white, 0x80808080, passes and 0x80808000 does not. Fully transparent pixels are
// 0 and pass too.
bool isWhiteOnly(const Texture& texture) {
    Texture::Pixels& px = texture.pixels();
    if (px.whiteCheckedAt == px.version) return px.whiteOnly;
    const PixelRows rows(px);
    // Premultiplied white: every colour channel equals alpha.
    const bool white = rows.data != nullptr && rows.every([](uint32_t p) {
        const uint32_t a = p >> 24;
        return p == (a << 24 | a << 16 | a << 8 | a);
    });
    px.whiteCheckedAt = px.version;
    px.whiteOnly = white;
    return white;
}

}  // namespace engine
