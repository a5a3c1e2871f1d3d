// What every surgery scene shares, whatever frame it runs on (the panel-tool frame of levels 1,
// 3, 4, 6, 7 and 9, the chest frame of levels 5, 8 and 10, level 2's own step machine): the
// services and their creation, the way back to the map, the touch lock, prompts, the paced
// effect, the red alarm, the progress bar, the body layer's zoom, design-frame geometry and the
// action helpers. Each piece stands alone, so a frame takes only the ones it needs.
//
// How a level (or a frame) derives:
//   class Phase3_Something : public PanelToolScene {      // or straight from SurgeryScene
//     public:
//       static engine::Scene* scene() { return sceneOf<Phase3_Something>(); }
//       static Phase3_Something* create() { return createOf<Phase3_Something>(); }
//       bool init() override;                              // the build
//     protected:
//       friend class SurgeryScene;                         // the factory calls the constructor
//       Phase3_Something();
//   };
// Its build calls, in the level's own order:
//   beginSurgeryBuild()            the layer, the bridge call (home-screen popup off)
//   addSettingPanel(z, setUp)      the setting panel; setUp runs setSettingPanel(false, false, 1)
//   addHintAndParticles(hz, pz)    the hint layer and the celebration particles
//   createRedAlarm(), createProgressBar(), createBodyLayer()   where the level has them
//     (the chest frame passes its own RedAlarmStyle and ProgressBarStyle, and builds its body
//     layer with addBodyLayer() and openBodyZoom())
//   ... its own nodes ...
//   finishBuild()                  sends the analytics screen name (once); returns true
// A scene that sends its screen name first (levels 2, 5, 8, 10) calls sendScreenName() early;
// finishBuild() then sends nothing more.
//
// Hooks: onBackKey() (true: the key was handled here, e.g. a popup closed), zoomStep() (how far
// ViewZoomIn zooms beyond bodyScale). Everything else is plain members that a frame calls.
//
// Rules kept here:
// - Touch lock: holdTouchOFF(s) sets touchLock and touchHold and re-arms both after s,
//   replacing a pending re-arm. (The chest frame locks by switching the layer's touch instead.)
// - The red alarm pulses as its style says (20 pulses, dark for a frame, again, by default); its
//   siren starts once: two plays on the alarm, or one looping sound that fadeRedAlarm stops.
// - The progress bar's way out waits `outAfter` and eases back in unless the style says otherwise.
// - Each prompt number plays once in a scene; a new prompt cuts the one before. A paced effect
//   starts at most once per 0.5 s and is cut 0.5 s after it starts.
// - The back key (ignored while isSettingWorking) leaves for the level map at any moment: the
//   scene's own timers are cancelled, and the timers and actions of the layer and of every node
//   under it (tools, panels, the hint, particle and setting layers) are paused, so after its
//   "stop all effects" nothing of the level sounds or moves through the 1.5 s transition.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/GameApplication.h"
#include "engine/Actions.h"
#include "engine/Audio.h"
#include "engine/Layer.h"
#include "engine/ProgressTimer.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Types.h"
#include "services/ScenePictures.h"

class SettingPanel;
class HintAnimation;
class ParticleSetup;

// How a frame's red alarm differs from the panel-tool levels' (the defaults).
struct RedAlarmStyle {
    int z = 5;  // over the body, under the tools
    uint8_t startOpacity = 255;
    int pulses = 20;            // fades to 100 and back; 0: for ever
    bool dimsAndAgain = true;   // after `pulses`, dark for a frame, then again, for ever
    bool loopingSiren = false;  // one looping siren (sirenSoundId) instead of two plays
};
// Where the progress bar stands and how it moves; the defaults are the panel-tool levels'
// (the bar on its frame, parked above the top edge, on the scene).
struct ProgressBarStyle {
    // Frame and bar side by side on `parent` (the chest's body layer), each with its own
    // places in design units, instead of the bar on its frame.
    struct Beside {
        engine::Node* parent;
        int z;
        engine::Vec2 frameParked, frameShown, barParked, barShown;
    };
    std::optional<Beside> beside{};
    engine::Vec2 barMidpoint{0, 1};
    double seconds = 0.7;
    double outAfter = 0;         // the way out waits this long
    bool outEasesBackIn = true;  // false: it leaves eased back out, as it came
};
// How the body layer opens: zoomed at `from`, settling to 1 after `wait` over `seconds`.
struct OpeningZoom {
    float from = 1.2f;
    double wait = 1;
    double seconds = 1;
    bool easesOut = false;
};
class SurgeryScene : public engine::Layer {
  public:
    ~SurgeryScene() override;

    // A new, built level, or null when its build fails.
    template <class Level>
    static Level* createOf() {
        auto* level = new Level();
        if (!level->init()) {
            level->release();
            return nullptr;
        }
        level->autorelease();
        return level;
    }
    // A new scene holding one new, built level (an empty scene when the build fails).
    template <class Level>
    static engine::Scene* sceneOf() {
        engine::Scene* scene = newSurgeryScene();
        if (Level* level = createOf<Level>()) scene->addChild(level);
        return scene;
    }

    void keyBackClicked() override;

    // A picture name with its number: numbered("P1_connector_%d.png", 3).
    static std::string numbered(const char* pattern, int n);
    static engine::AudioEngine& audio();

    // --- services
    void TouchEnable(float dt = 0);
    void KeyPadEnable(float dt = 0);
    void sendScreenName();

    // --- the touch lock
    void holdTouchOFF(float seconds);
    void setIsTouch(float dt = 0);

    // --- prompts and the paced effect
    bool checkVocalOnce(int n);
    void playVocal(const char* file);
    void checkAndPlayVocalOnce(int n, const char* file);
    void playSfx(const char* file);
    void setIsRub(float dt = 0);

    // --- the red alarm, the progress bar and the body's zoom
    void setRedEffect();
    void stopRedEffect();
    // The pulse and the looping siren stop; the alarm fades out over `seconds`.
    void fadeRedAlarm(double seconds);
    // The progress bar drops in below the top edge (after `after` s) / rises back above it.
    void progressBarIn(double after = 0);
    void progressBarOut();
    void ViewZoomIn();
    void ViewZoomOut(float dt = 0);
    bool isZoomed() const;

    std::string getDescription() const override { return "SurgeryScene"; }
    // Holds the pictures of the level being played (`whichLevel`) while the scene runs, so that
    // those it first shows mid-level were decoded during its story, not when they first draw.
    // The story names the same list to decode it early; naming it here is how the level holds it.
    void onEnter() override;

    // --- state
    const char* screenName = "";
    bool screenNameSent = false;
    SettingPanel* settingPanel = nullptr;
    HintAnimation* hint = nullptr;
    ParticleSetup* particles = nullptr;
    engine::Layer* bodyLayer = nullptr;
    engine::Vec2 bodyScale{1, 1};
    bool touchLock = false;
    bool touchHold = false;
    std::vector<bool> promptPlayed;
    unsigned vocalId = 0;
    unsigned rubSoundId = 0;
    bool isRubbing = false;
    engine::Sprite* redAlarm = nullptr;
    RedAlarmStyle redAlarmStyle;
    bool sirenStarted = false;
    unsigned sirenSoundId = 0;
    ProgressBarStyle progressBarStyle;
    engine::Sprite* progressBarFrame = nullptr;
    engine::ProgressTimer* progressBar = nullptr;

  protected:
    explicit SurgeryScene(const char* analyticsScreenName);

    // --- the build's pieces
    // The layer and the bridge call; false when the layer fails.
    bool beginSurgeryBuild();
    // The setting panel at z; setUp: setSettingPanel(false, false, 1) now.
    bool addSettingPanel(int z, bool setUp);
    bool addHintAndParticles(int hintZ, int particlesZ);
    // "Screen_Red.png" over the screen at z 5 from startOpacity (0 in levels 3, 4, 7 and 9),
    // pulsing, with the siren the first time.
    void createRedAlarm(uint8_t startOpacity = 255);
    void createRedAlarm(const RedAlarmStyle& style);
    // The bar frame parked above the top edge at z 10, its bar at 0 % (or as `style` places them).
    void createProgressBar();
    void createProgressBar(const ProgressBarStyle& style);
    // bodyLayer at scene z 0, opening zoomed at 1.2 and settling to 1 between 1 s and 2 s.
    void createBodyLayer();
    // bodyLayer at scene z 0, unzoomed; openBodyZoom starts its opening.
    void addBodyLayer();
    // The opening zoom of bodyLayer; `then` runs when it has settled.
    void openBodyZoom(const OpeningZoom& zoom, engine::FiniteTimeAction* then = nullptr);
    // bodyLayer zoomed to `scale` times the design scale about `anchor` in kZoomSeconds, eased in
    // or out, moving to `to` meanwhile.
    void zoomBody(engine::Vec2 anchor, float scale, std::optional<engine::Vec2> to = {},
                  bool easeIn = true);
    // Sends the screen name unless it has gone already; the build's last line.
    bool finishBuild();

    // --- hooks
    // The back key after the share check; true when the scene dealt with it itself.
    virtual bool onBackKey() { return false; }
    // How far ViewZoomIn zooms beyond bodyScale.
    virtual float zoomStep() const { return kZoomStep; }

    // Back key off, touch off, sounds stopped, the layer's timers cancelled, the whole tree's
    // timers and actions paused, to the map.
    void leaveForLevelMap();
    void replaceByLevelMap();

    // --- design-frame geometry
    float designX() const;
    float designY() const;
    float meanDesignScale() const;
    float W() const;
    float H() const;
    // A design point scaled per axis by the design scale.
    engine::Vec2 scaled(engine::Vec2 design) const;
    engine::Vec2 scaled(float x, float y) const { return scaled({x, y}); }

    // --- action helpers, so that a step reads like its description
    template <class... A>
    static engine::Sequence* seq(A... actions) {
        return engine::Sequence::create(actions...);
    }
    template <class... A>
    static engine::Spawn* spawn(A... actions) {
        return engine::Spawn::create(actions...);
    }
    static engine::DelayTime* delay(double s) { return engine::DelayTime::create(s); }
    static engine::MoveTo* moveTo(double s, engine::Vec2 p) { return engine::MoveTo::create(s, p); }
    static engine::MoveBy* moveBy(double s, engine::Vec2 d) { return engine::MoveBy::create(s, d); }
    static engine::FadeTo* fadeTo(double s, uint8_t o) { return engine::FadeTo::create(s, o); }
    static engine::ScaleTo* scaleTo(double s, float sx, float sy) {
        return engine::ScaleTo::create(s, sx, sy);
    }
    static engine::RotateTo* rotateTo(double s, float degrees) {
        return engine::RotateTo::create(s, degrees);
    }
    static engine::ActionInterval* easeBackOut(engine::ActionInterval* a) {
        return engine::EaseBackOut::create(a);
    }
    static engine::ActionInterval* easeBackIn(engine::ActionInterval* a) {
        return engine::EaseBackIn::create(a);
    }
    static engine::ActionInterval* easeOut(engine::ActionInterval* a) {
        return engine::EaseOut::create(a, 0.5);
    }
    static engine::ActionInterval* easeIn(engine::ActionInterval* a) {
        return engine::EaseIn::create(a, 0.5);
    }
    // Scale-to the design scale times `factor`.
    engine::ScaleTo* scaleToDesign(double s, float factor = 1);
    // A call-back to a member of the scene (of a derived class too).
    template <class Scene>
    engine::CallFunc* call(void (Scene::*fn)()) {
        auto* self = static_cast<Scene*>(this);
        return engine::CallFunc::create([self, fn] { (self->*fn)(); });
    }

    // --- geometry of the shared nodes, in design units
    static constexpr int kRedAlarmZ = 5;
    static constexpr int kProgressFrameZ = 10;
    static constexpr int kProgressBarZ = 3;
    static constexpr float kProgressParkedAbove = 80;  // above the top edge; shown as far below
    static constexpr double kProgressBarSeconds = 0.7;
    static constexpr float kZoomStep = 0.08f;
    static constexpr double kZoomSeconds = 0.5;
    static constexpr double kPaceSeconds = 0.5;
    static constexpr double kWayBackSeconds = 1.5;

  private:
    ScenePictures::Named levelPictures;

    static engine::Scene* newSurgeryScene();
    void createProgressBarBeside(const ProgressBarStyle::Beside& beside);
    void moveProgressBar(bool in, double after);
};
