// The cost of one frame of 200 rotating, translucent sprites at 768 x 1024: through the engine
// (director step and frame draw), and the same 200 draws made with cairo directly, so the
// engine's own overhead shows as the difference. Turned pictures are the expensive case for
// cairo (a transformed bilinear fetch per pixel); upright ones cost a fraction of it.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "CairoTexture.h"
#include "cairo/CairoRenderer.h"
#include "engine/Director.h"
#include "engine/RenderTexture.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace engine;

namespace {

constexpr int kSprites = 200;
constexpr int kPictures = 8;

// A few pictures of the sizes the game's props have, with soft edges like real artwork.
std::vector<RefPtr<Texture>> makePictures() {
    std::vector<RefPtr<Texture>> pictures;
    for (int i = 0; i < kPictures; ++i) {
        int side = 60 + 20 * i;
        Texture* t = Texture::create(side, side * 3 / 4);
        cairo_t* cr = cairo_create(cairoSurface(*t));
        cairo_arc(cr, side / 2.0, side * 3 / 8.0, side * 0.35, 0, 2 * std::numbers::pi);
        cairo_set_source_rgba(cr, 0.2 + 0.1 * i, 0.5, 0.9 - 0.1 * i, 0.9);
        cairo_fill(cr);
        cairo_destroy(cr);
        markTextureChanged(*t);
        pictures.emplace_back(t);
    }
    return pictures;
}

struct Placement {
    float x, y, rotation;
    uint8_t opacity;
};

Placement placementOf(int i) {
    return {static_cast<float>((i * 97) % 768), static_cast<float>((i * 211) % 1024),
            static_cast<float>((i * 37) % 360), static_cast<uint8_t>(128 + (i * 13) % 128)};
}

// Turns its sprites a little every frame, as the game's idle animations do.
class SpinningLayer : public Node {
  public:
    static SpinningLayer* create() {
        auto* layer = new SpinningLayer();
        layer->autorelease();
        return layer;
    }
    void update(float dt) override {
        for (Node* child : getChildren()) child->setRotation(child->getRotation() + 90 * dt);
    }
};

void BM_EngineFrame(benchmark::State& state) {
    Director::reset();
    Director* director = Director::getInstance();
    std::vector<RefPtr<Texture>> pictures = makePictures();
    Scene* scene = Scene::create();
    SpinningLayer* layer = SpinningLayer::create();
    for (int i = 0; i < kSprites; ++i) {
        Sprite* s = Sprite::createWithTexture(pictures[i % kPictures].get());
        Placement p = placementOf(i);
        s->setPosition(p.x, p.y);
        s->setRotation(p.rotation);
        s->setOpacity(p.opacity);
        layer->addChild(s);
    }
    scene->addChild(layer);
    director->runWithScene(scene);
    director->step();
    layer->scheduleUpdate();
    for (auto _ : state) {
        director->step();
        benchmark::DoNotOptimize(director->renderFrame());
    }
    state.counters["sprites"] = kSprites;
    Director::reset();
}
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);

void BM_BareCairoFrame(benchmark::State& state) {
    std::vector<RefPtr<Texture>> pictures = makePictures();
    int frame = 0;
    for (auto _ : state) {
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 768, 1024);
        cairo_t* cr = cairo_create(target);
        for (int i = 0; i < kSprites; ++i) {
            cairo_surface_t* picture = cairoSurface(*pictures[i % kPictures]);
            double w = cairo_image_surface_get_width(picture),
                   h = cairo_image_surface_get_height(picture);
            Placement p = placementOf(i);
            cairo_save(cr);
            cairo_translate(cr, p.x, 1024 - p.y);
            cairo_rotate(cr, (p.rotation + 1.5 * frame) * std::numbers::pi / 180);
            cairo_translate(cr, -w / 2, -h / 2);
            cairo_set_source_surface(cr, picture, 0, 0);
            cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
            cairo_paint_with_alpha(cr, p.opacity / 255.0);
            cairo_restore(cr);
        }
        cairo_destroy(cr);
        cairo_surface_flush(target);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(target));
        cairo_surface_destroy(target);
        ++frame;
    }
    state.counters["sprites"] = kSprites;
}
BENCHMARK(BM_BareCairoFrame)->Unit(benchmark::kMillisecond);

// The hair trimmer's stroke: a one-colour 10 x 10 brush scaled 15 times, erasing a full-screen
// canvas once per unit of travel, 400 stamps a frame along a diagonal, with the frame's
// shortcuts on (1) or off (0; the brush is then resampled). The counter is the time of one
// stamp, the canvas's clear before each stroke included.
void BM_HairStroke(benchmark::State& state) {
    Director::reset();
    const bool shortcuts = state.range(0) != 0;
    CairoRenderer::setShortcuts(shortcuts);
    RefPtr<Texture> white(Texture::create(10, 10));
    {
        CairoRenderer r(white.get());
        r.clear({1, 1, 1, 1});
    }
    RefPtr<Sprite> brush(Sprite::createWithTexture(white.get()));
    brush->setScale(15);
    brush->setBlendFunc({kBlendZero, kBlendOneMinusSrcAlpha});
    RefPtr<RenderTexture> canvas(RenderTexture::create(768, 1024));
    constexpr int kStamps = 400;
    for (auto _ : state) {
        canvas->clear(0.4f, 0.3f, 0.2f, 1);
        canvas->begin();
        for (int i = 0; i < kStamps; ++i) {
            brush->setPosition(100.3f + 0.6f * i, 120.7f + 0.8f * i);
            canvas->drawNode(brush.get());
        }
        canvas->end();
    }
    state.counters["per_stamp"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kStamps,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    CairoRenderer::setShortcuts(true);
    Director::reset();
}
BENCHMARK(BM_HairStroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
