// Shared helpers of the engine and game tests: a running scene, frame stepping, trace reads.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cairo/CairoRenderer.h"
#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Texture.h"
#include "engine/Trace.h"

namespace testing_support {

inline void stepFrames(int n) {
    for (int i = 0; i < n; ++i) engine::Director::getInstance()->step();
}

inline void stepSeconds(double seconds) {
    stepFrames(static_cast<int>(std::llround(seconds * 60)));
}

// Fingers as the driver sends them: design points (y up), one frame per event.
inline void fingerDown(int id, engine::Vec2 p) {
    engine::Director::getInstance()->queueTouchBegan(id, {p.x, 1024 - p.y});
    stepFrames(1);
}
inline void fingerMove(int id, engine::Vec2 p) {
    engine::Director::getInstance()->queueTouchMoved(id, {p.x, 1024 - p.y});
    stepFrames(1);
}
inline void fingerUp(int id, engine::Vec2 p) {
    engine::Director::getInstance()->queueTouchEnded(id, {p.x, 1024 - p.y});
    stepFrames(1);
}
// Down, one frame, up, one frame: the driver's `tap`.
inline void tap(engine::Vec2 p) {
    fingerDown(1, p);
    fingerUp(1, p);
}
inline void back() {
    engine::Director::getInstance()->queueBackKey();
    stepFrames(1);
}

inline std::vector<std::string> traceLinesWith(const std::string& fragment) {
    std::vector<std::string> out;
    for (const auto& l : engine::Trace::instance().lines())
        if (l.find(fragment) != std::string::npos) out.push_back(l);
    return out;
}

// A fresh folder under /tmp for a test's fixture files, removed with the object.
class TempDir {
  public:
    explicit TempDir(const std::string& tag) {
        std::string pattern = "/tmp/wardlark-" + tag + "-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data())) path_ = name.data();
    }
    ~TempDir() {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    bool ok() const { return !path_.empty(); }
    // Writes a file into the folder and returns its full path.
    std::string write(const std::string& name, const std::string& text) const {
        std::string full = (path_ / name).string();
        std::ofstream(full) << text;
        return full;
    }

  private:
    std::filesystem::path path_;
};

// A fresh director with an empty running scene; everything is torn down afterwards.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Director::reset();
        engine::Trace::instance().clear();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
    }
    void TearDown() override {
        engine::Director::reset();
        engine::Trace::instance().clear();
    }
    engine::Scene* scene = nullptr;
};

// How far two pictures of one size differ: the largest difference of any channel, and how
// many pixels differ by more than `tolerance` in some channel. Colours are compared as they
// are stored, weighted by their alpha: a nearly transparent pixel's colour hardly shows.
struct FrameDifference {
    int largest = 0;
    size_t over = 0;
};

inline FrameDifference compareFrames(const engine::Texture& a, const engine::Texture& b,
                                     int tolerance) {
    FrameDifference d;
    const int w = std::min(a.getPixelsWide(), b.getPixelsWide());
    const int h = std::min(a.getPixelsHigh(), b.getPixelsHigh());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const engine::Color4B p = a.getPixel(x, y), q = b.getPixel(x, y);
            auto weighted = [](int channel, int alpha) { return channel * alpha / 255; };
            const int most =
                std::max({std::abs(weighted(p.r, p.a) - weighted(q.r, q.a)),
                          std::abs(weighted(p.g, p.a) - weighted(q.g, q.a)),
                          std::abs(weighted(p.b, p.a) - weighted(q.b, q.a)), std::abs(p.a - q.a)});
            d.largest = std::max(d.largest, most);
            if (most > tolerance) ++d.over;
        }
    }
    return d;
}

// Every stored byte of a picture (premultiplied, as kept), row by row.
inline std::vector<unsigned char> storedBytes(const engine::Texture& texture) {
    const engine::Texture::PixelView view = texture.pixelView();
    std::vector<unsigned char> bytes;
    for (int row = 0; row < view.height; ++row) {
        const unsigned char* at = view.data + static_cast<size_t>(row) * view.stride;
        bytes.insert(bytes.end(), at, at + static_cast<size_t>(view.width) * 4);
    }
    return bytes;
}

// Byte for byte the same picture: the same size and the same stored pixels.
inline bool sameBytes(const engine::Texture& a, const engine::Texture& b) {
    return a.getPixelsWide() == b.getPixelsWide() && a.getPixelsHigh() == b.getPixelsHigh() &&
           storedBytes(a) == storedBytes(b);
}

// A copy of a picture, pixel for pixel: the director draws its next frame over this one's.
inline engine::RefPtr<engine::Texture> copyOf(engine::Texture& frame) {
    const int w = frame.getPixelsWide(), h = frame.getPixelsHigh();
    engine::RefPtr<engine::Texture> copy(engine::Texture::create(w, h));
    engine::CairoRenderer r(copy.get());
    r.drawTexture(&frame, engine::Rect(0, 0, w, h), r.baseTransform(), {255, 255, 255, 255},
                  {engine::kBlendOne, engine::kBlendZero});
    return copy;
}

}  // namespace testing_support
