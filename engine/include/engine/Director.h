// The frame loop, the scene stack, input dispatch and the design frame.
//
// One frame (`step`), in this order: host call-backs queued from other threads, input events,
// actions, due timers, per-frame call-backs, a pending scene replace, the release pool, and
// drawing when a frame is wanted. Simulated time advances by the frame interval per step.
//
// Scene replace rules (tested in DirectorTest.cpp):
// - A replace takes effect in the replace phase of the next step; a second replace before it
//   wins and the first new scene is released without ever being entered.
// - The outgoing scene exits and is cleaned up (its actions stop without `stop`, its timers end).
// - A replace asked for while a transition runs is carried out when the transition has handed
//   over to its incoming scene (the latest request wins).
// - A scene that is already running (a transition's incoming scene) is not entered again.
#pragma once

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/ActionManager.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Touch.h"
#include "engine/Types.h"

namespace engine {

class Texture;
class TouchDispatcher;

enum class ResolutionPolicy { ExactFit };

// The drawing view: its frame in device pixels and the design resolution it is stretched to.
class View {
  public:
    void setFrameSize(float w, float h) { frame_ = {w, h}; }
    Size getFrameSize() const { return frame_; }
    void setDesignResolutionSize(float w, float h, ResolutionPolicy policy);
    Size getDesignResolutionSize() const { return design_; }
    // Device pixels (origin top left) to design units, origin bottom left.
    Vec2 viewToDesign(Vec2 devicePoint) const;

  private:
    Size frame_{768, 1024};
    Size design_{768, 1024};
};

class Director {
  public:
    static Director* getInstance();
    // The director if one exists, without making one.
    static Director* peekInstance();
    // Tears everything down: scenes, actions, timers, caches. Tests call it between cases.
    static void reset();

    // --- scenes
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    void replaceScene(Scene* scene);
    void popScene();
    Scene* getRunningScene() const;
    Scene* getPendingScene() const { return pending_.get(); }
    // Used by transitions when they hand over.
    void replaceSceneFromTransition(Scene* incoming);

    // --- frame loop
    void step();
    void setAnimationInterval(double seconds) { interval_ = seconds; }
    double getAnimationInterval() const { return interval_; }
    double getTime() const { return time_.load(); }
    uint64_t getFrameCount() const { return frames_; }
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }

    // --- thread hand-off: safe from any thread; runs at the start of the next frame.
    void runOnFrameThread(std::function<void()> fn);

    // --- view and design frame
    View* getOpenGLView() { return &view_; }
    bool hasOpenGLView() const { return hasView_; }
    void setOpenGLView() { hasView_ = true; }
    Size getWinSize() const { return view_.getDesignResolutionSize(); }
    Size getVisibleSize() const { return getWinSize(); }
    Vec2 getVisibleOrigin() const { return {}; }
    // Design view coordinates (origin top left) to drawing coordinates (origin bottom left).
    Vec2 convertToGL(Vec2 inView) const { return {inView.x, getWinSize().height - inView.y}; }
    Vec2 convertToUI(Vec2 gl) const { return {gl.x, getWinSize().height - gl.y}; }

    // --- input (queued; dispatched in the next frame's input phase). Points are in device
    // pixels of the view, origin top left.
    void queueTouchBegan(int id, Vec2 viewPoint);
    void queueTouchMoved(int id, Vec2 viewPoint);
    void queueTouchEnded(int id, Vec2 viewPoint);
    void queueTouchCancelled(int id, Vec2 viewPoint);
    void queueBackKey();
    void setTouchDispatchEnabled(bool on) { touchDispatchOn_ = on; }
    bool isTouchDispatchEnabled() const { return touchDispatchOn_; }
    TouchDispatcher& touchDispatcher() { return *touch_; }

    // --- drawing
    // Asks for the next frame to be drawn into the frame texture (the window, or a shot).
    void setFrameWanted(bool wanted) { frameWanted_ = wanted; }
    // Draws the running scene now into a new 768 x 1024 picture.
    Texture* renderFrame();
    Texture* getLastFrame() const { return lastFrame_.get(); }

    Scheduler* getScheduler() { return &scheduler_; }
    ActionManager* getActionManager() { return &actions_; }

    // An engine notification; nothing listens, it is only logged at debug level.
    void postNotification(const std::string& name);

  private:
    Director();
    ~Director();
    struct InputEvent {
        enum Kind { Began, Moved, Ended, Cancelled, Back } kind;
        int id;
        Vec2 point;
    };
    void dispatchInput();
    void applyPendingReplace();
    void setRunning(Scene* scene);
    void teardown();
    void decodeAheadInRoomLeft();

    std::vector<RefPtr<Scene>> stack_;
    RefPtr<Scene> pending_;
    RefPtr<Scene> deferred_;
    bool pendingFromTransition_ = false;
    bool pushPending_ = false;
    std::map<int, RefPtr<Touch>> touches_;
    Scheduler scheduler_;
    ActionManager actions_;
    std::unique_ptr<TouchDispatcher> touch_;
    View view_;
    bool hasView_ = false;
    double interval_ = 1.0 / 60;
    std::atomic<double> time_{0};  // read by the trace from any thread
    uint64_t frames_ = 0;
    bool animating_ = true;
    bool displayStats_ = false;
    bool touchDispatchOn_ = true;
    bool frameWanted_ = false;
    bool scenesChanged_ = false;  // a replace happened this frame
    bool frameStarted_ = false;   // a step since the last drawn frame, begun at frameStart_
    std::chrono::steady_clock::time_point frameStart_;
    RefPtr<Texture> lastFrame_;
    std::mutex queueMutex_;
    std::vector<std::function<void()>> hostQueue_;
    std::deque<InputEvent> input_;
};

}  // namespace engine
