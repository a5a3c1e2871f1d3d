// A picture in memory: premultiplied ARGB32 pixels, loaded from PNG, drawn into, saved as PNG.
// Sizes are in pixels; `getPixel` counts from the bottom-left corner and returns straight
// (un-premultiplied) colour. A texture that could not be made is never returned half-made:
// `createFromPNG` gives nullptr, the other factories an empty picture of at least 0 x 0.
#pragma once

#include <memory>
#include <string>

#include "engine/Ref.h"
#include "engine/Types.h"

namespace engine {

class Texture : public Ref {
  public:
    // A transparent picture.
    static Texture* create(int pixelsWide, int pixelsHigh);
    // Pictures larger than this on a side are refused before decoding: a tiny file can ask
    // for gigabytes of pixels.
    static constexpr int kMaxSide = 8192;
    // nullptr when the file is missing, not a PNG, 0 wide or high, or larger than kMaxSide on
    // a side.
    static Texture* createFromPNG(const std::string& path);
    // A picture whose pixels are decoded the first time they are needed (or ahead, on worker
    // threads, while decode-ahead is on); its size comes from the header now. nullptr when the
    // header is no PNG's, has no pixels (0 wide or high) or is too large. Pixels that then fail
    // to decode read as transparent.
    static Texture* createFromPNGLazily(const std::string& path);
    // Decode-ahead: front ends that draw every frame turn it on; headless runs that never draw
    // then decode nothing.
    static void setDecodeAhead(bool ahead);
    static bool decodesAhead();
    // The size a PNG file's header states, without decoding it; false when it is no PNG.
    static bool readPNGSize(const std::string& path, int& pixelsWide, int& pixelsHigh);
    // A loud magenta box with `label` written on it, shown where a picture is missing.
    static Texture* createPlaceholder(int pixelsWide, int pixelsHigh, const std::string& label);
    ~Texture() override;

    int getPixelsWide() const;
    int getPixelsHigh() const;
    Size getContentSize() const;
    // False (nothing half-written is kept) when the file cannot be written.
    bool saveToPNG(const std::string& path) const;
    // Transparent black outside the picture.
    Color4B getPixel(int x, int y) const;
    // The stored pixels, read-only, for a front end to show: `height` rows of `stride` bytes,
    // the top row first, each pixel a native-endian 32-bit premultiplied ARGB word. Valid
    // until the picture is next drawn into or goes.
    struct PixelView {
        const unsigned char* data = nullptr;
        int width = 0;
        int height = 0;
        int stride = 0;
    };
    PixelView pixelView() const;
    // The file name it was loaded as, or the placeholder's label.
    const std::string& getName() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

    // The pixels themselves; only engine internals see inside (engine/src/CairoTexture.h).
    struct Pixels;
    Pixels& pixels() const { return *pixels_; }

  private:
    explicit Texture(std::unique_ptr<Pixels> pixels);
    friend Texture* adoptPixels(std::unique_ptr<Pixels> pixels, const std::string& name);
    std::unique_ptr<Pixels> pixels_;
    std::string name_;
};

}  // namespace engine
