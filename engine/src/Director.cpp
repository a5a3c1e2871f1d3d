#include "engine/Director.h"

#include <algorithm>
#include <chrono>

#include "TouchDispatcher.h"
#include "cairo/CairoRenderer.h"
#include "cairo/DrawList.h"
#include "cairo/FramePrefix.h"
#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "engine/Texture.h"
#include "engine/TextureCache.h"
#include "engine/Trace.h"
#include "engine/TransitionScene.h"

namespace engine {

namespace {
Director* gDirector = nullptr;
}

// --- View

void View::setDesignResolutionSize(float w, float h, ResolutionPolicy) {
    design_ = {w, h};
}

Vec2 View::viewToDesign(Vec2 p) const {
    // Exact fit: each axis is stretched on its own.
    float x = frame_.width > 0 ? p.x * design_.width / frame_.width : p.x;
    float y = frame_.height > 0 ? p.y * design_.height / frame_.height : p.y;
    return {x, design_.height - y};
}

// --- Director

Director* Director::getInstance() {
    if (!gDirector) gDirector = new Director();
    return gDirector;
}

Director* Director::peekInstance() {
    return gDirector;
}

void Director::reset() {
    if (gDirector) {
        gDirector->teardown();
        delete gDirector;
        gDirector = nullptr;
    }
    ReleasePool::instance().drain();  // objects made before any director existed too
}

Director::Director() : touch_(std::make_unique<TouchDispatcher>()) {
    Trace::instance().setClock([] { return gDirector ? gDirector->time_.load() : 0.0; });
    Settings::instance().setFlushAtFrameEnd(true);
}

Director::~Director() = default;

void Director::teardown() {
    Settings::instance().setFlushAtFrameEnd(false);
    std::vector<RefPtr<Scene>> stack;
    stack.swap(stack_);
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        Scene* s = it->get();
        if (s->isRunning()) s->onExit();
        s->cleanup();
    }
    stack.clear();
    pending_ = RefPtr<Scene>();
    deferred_ = RefPtr<Scene>();
    actions_.removeAllActions();
    scheduler_.unscheduleAll();
    touch_->reset();
    touches_.clear();
    lastFrame_ = RefPtr<Texture>();
    TextureCache::instance().removeAllTextures();
    ReleasePool::instance().drain();
    actions_.removeAllActions();
    scheduler_.unscheduleAll();
}

Scene* Director::getRunningScene() const {
    return stack_.empty() ? nullptr : stack_.back().get();
}

void Director::setRunning(Scene* scene) {
    Trace::instance().emit("scene " + scene->getDescription());
    if (!scene->isRunning()) {
        scene->onEnter();
        scene->onEnterTransitionDidFinish();
    }
}

void Director::runWithScene(Scene* scene) {
    if (!scene) return;
    if (!stack_.empty()) {
        replaceScene(scene);
        return;
    }
    stack_.emplace_back(scene);
    setRunning(scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene) return;
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    pushPending_ = true;
    pending_ = scene;
}

void Director::replaceScene(Scene* scene) {
    if (!scene) return;
    if (stack_.empty()) {
        runWithScene(scene);
        return;
    }
    Scene* running = getRunningScene();
    if ((running && running->isTransition()) || pendingFromTransition_) {
        deferred_ = scene;  // carried out once the transition has handed over
        return;
    }
    pushPending_ = false;
    pending_ = scene;
}

void Director::replaceSceneFromTransition(Scene* incoming) {
    pendingFromTransition_ = true;
    pushPending_ = false;
    pending_ = incoming;
}

void Director::popScene() {
    if (stack_.size() < 2) return;
    Scene* old = stack_.back().get();
    RefPtr<Scene> keep(old);
    old->onExitTransitionDidStart();
    old->onExit();
    old->cleanup();
    stack_.pop_back();
    Trace::instance().emit("scene " + getRunningScene()->getDescription());
    getRunningScene()->onEnter();
    getRunningScene()->onEnterTransitionDidFinish();
}

void Director::applyPendingReplace() {
    if (!pending_) return;
    RefPtr<Scene> next = pending_;
    pending_ = RefPtr<Scene>();
    bool fromTransition = pendingFromTransition_;
    pendingFromTransition_ = false;
    if (pushPending_) {
        pushPending_ = false;
        if (Scene* top = getRunningScene()) top->onExit();
        stack_.push_back(next);
        setRunning(next.get());
        return;
    }
    RefPtr<Scene> old = stack_.back();
    scenesChanged_ = true;
    // A transition keeps the outgoing scene running; it ends it itself when it stops.
    if (!next->isTransition() || fromTransition) {
        old->onExitTransitionDidStart();
        if (old->isRunning()) old->onExit();
        old->cleanup();
    }
    if (auto* transition = dynamic_cast<TransitionScene*>(next.get());
        transition && !fromTransition)
        transition->setOutScene(old.get());
    stack_.back() = next;
    setRunning(next.get());
    if (fromTransition && deferred_) {
        pending_ = deferred_;
        deferred_ = RefPtr<Scene>();
    }
}

void Director::runOnFrameThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(queueMutex_);
    hostQueue_.push_back(std::move(fn));
}

void Director::queueTouchBegan(int id, Vec2 p) {
    input_.push_back({InputEvent::Began, id, p});
}
void Director::queueTouchMoved(int id, Vec2 p) {
    input_.push_back({InputEvent::Moved, id, p});
}
void Director::queueTouchEnded(int id, Vec2 p) {
    input_.push_back({InputEvent::Ended, id, p});
}
void Director::queueTouchCancelled(int id, Vec2 p) {
    input_.push_back({InputEvent::Cancelled, id, p});
}
void Director::queueBackKey() {
    input_.push_back({InputEvent::Back, 0, {}});
}

void Director::dispatchInput() {
    std::deque<InputEvent> events;
    events.swap(input_);
    for (const InputEvent& ev : events) {
        Scene* scene = getRunningScene();
        bool blocked = !scene || scene->isTransition() || !touchDispatchOn_;
        if (ev.kind == InputEvent::Back) {
            if (!blocked) touch_->backKey();
            continue;
        }
        Vec2 design = view_.viewToDesign(ev.point);
        RefPtr<Touch> touch;
        if (ev.kind == InputEvent::Began) {
            touch = makeAutoreleased<Touch>(ev.id, design);
            touches_[ev.id] = touch;
        } else {
            auto it = touches_.find(ev.id);
            if (it == touches_.end()) continue;  // never began: nothing to end
            touch = it->second;
            touch->moveTo(design);
            if (ev.kind != InputEvent::Moved) touches_.erase(it);
        }
        if (blocked) {
            if (ev.kind != InputEvent::Moved) touch_->forgetTouch(touch.get());
            continue;
        }
        TouchSet set{touch.get()};
        switch (ev.kind) {
            case InputEvent::Began:
                touch_->touchesBegan(scene, set);
                break;
            case InputEvent::Moved:
                touch_->touchesMoved(set);
                break;
            case InputEvent::Ended:
                touch_->touchesEnded(set);
                break;
            case InputEvent::Cancelled:
                touch_->touchesCancelled(set);
                break;
            case InputEvent::Back:
                break;
        }
    }
}

void Director::step() {
    if (!frameStarted_) {
        frameStarted_ = true;
        frameStart_ = std::chrono::steady_clock::now();
    }
    time_.store(time_.load() + interval_);
    ++frames_;
    // Whatever this frame starts (from host call-backs, input, actions or timers) first counts
    // time in the next frame.
    scheduler_.beginFrame();
    actions_.beginFrame();
    // Swapped out so call-backs may queue more (for the next frame); a frame that has none
    // allocates nothing.
    std::vector<std::function<void()>> host;
    {
        std::lock_guard<std::mutex> lock(queueMutex_);
        host.swap(hostQueue_);
    }
    for (auto& fn : host) fn();
    if (animating_) {
        dispatchInput();
        actions_.update(interval_);
        scheduler_.update(interval_);
        AudioEngine::instance().update(interval_);
        applyPendingReplace();
    } else {
        input_.clear();  // a stopped loop takes no input
    }
    ReleasePool::instance().drain();
    // Pictures only the cache still holds belong to scenes that are gone: a long game visits
    // every level, and memory must not keep them all.
    if (scenesChanged_) {
        actions_.releaseOrphans();
        TextureCache::instance().removeUnusedTextures();
    }
    scenesChanged_ = false;
    Settings::instance().flushPending();  // one write a frame, however many call-backs asked
    if (frameWanted_ && animating_) renderFrame();
}

namespace {

// The frame's opening draws kept as pixels, from one frame to the next.
FramePrefix& framePrefix() {
    static FramePrefix prefix;
    return prefix;
}

}  // namespace

Texture* Director::renderFrame() {
    Size win = getWinSize();
    const int w = static_cast<int>(win.width), h = static_cast<int>(win.height);
    // The last frame's picture is drawn over again when nobody else holds it.
    const bool reuse = lastFrame_ && lastFrame_->getReferenceCount() == 1 &&
                       lastFrame_->getPixelsWide() == w && lastFrame_->getPixelsHigh() == h;
    RefPtr<Texture> frame = reuse ? lastFrame_ : RefPtr<Texture>(Texture::create(w, h));
    {
        CairoRenderer renderer(frame.get());
        renderer.setStampsDots(true);
        DrawList draws(renderer);
        if (CairoRenderer::shortcuts()) {
            if (Scene* scene = getRunningScene()) scene->visit(draws, draws.baseTransform());
            if (!draws.coversWholeFrame() && reuse) renderer.clear({0, 0, 0, 0});
            draws.replayInto(renderer, &framePrefix());
        } else {
            if (reuse) renderer.clear({0, 0, 0, 0});
            if (Scene* scene = getRunningScene()) scene->visit(renderer, renderer.baseTransform());
        }
    }
    lastFrame_ = frame;
    decodeAheadInRoomLeft();
    return frame.get();
}

// Pictures named ahead decode in what is left of a 60 Hz frame, short of a margin, so a frame
// that has room pays for the stall a later one would have had.
void Director::decodeAheadInRoomLeft() {
    TextureCache& cache = TextureCache::instance();
    const bool started = frameStarted_;
    frameStarted_ = false;
    if (!cache.isDecodingInFrames() || cache.queuedForDecoding() == 0 || !started) return;
    constexpr double kFrameMs = 1000.0 / 60, kMarginMs = 2.5, kBudgetMs = 8;
    const double used =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - frameStart_)
            .count();
    const double room = kFrameMs - kMarginMs - used;
    if (room > 0) cache.decodeAheadWithin(std::min(kBudgetMs, room));
}

// Nothing listens to engine notifications; they are logged so a run shows them.
void Director::postNotification(const std::string& name) {
    debugLog("notification %s", name.c_str());
}

}  // namespace engine
