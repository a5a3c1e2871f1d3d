// The story before every surgery: the level's picture pops up, its narration plays and three or
// four localised lines rise one after another; then the surgery scene of `whichLevel` starts.
//
// Rules kept here:
// - Times count from the moment the story scene starts running (under the map's 2.5 s round
//   fade, its start): the popup opens at 0.5 s and sets `isStory`; the narration starts at
//   1.0 s; touch comes on at 2 s and the back key at 3 s; line i (from 0) shows from
//   0.5 + i d + 0.6 s; the story closes by itself at 0.5 + L d + 0.3 s.
// - It ends by itself, by its close button (which answers once: its opacity 255 is armed, 254
//   tapped) or by the back key; each ending clears `isStory`, stops the narration, hides the
//   lines and calls ReplaceMyScene at once. Two endings in one frame both replace; the later
//   scene wins and the earlier is released without being entered.
// - ReplaceMyScene starts the scene of `whichLevel` through that level's scene builder, a plain
//   replace without a transition; a level without a builder (or outside 1..10) starts nothing.
// - The line font is chosen by `LanguageID` before the text is looked up (13: the bitmap font
//   "font.fnt", else "Arial" 50 in (0, 65, 85)); the scale by `LanguageID` after it (41: 0.5,
//   else 0.6). The lookup itself sets `LanguageID` again, so an unsupported device language
//   shows line 1 in the bitmap font and the rest in "Arial".
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/GameGlobals.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Types.h"
#include "services/ScenePictures.h"
#include "services/TouchStoringLayer.h"
#include "surgery/OpacityState.h"

namespace engine {
class Scene;
}

class StoryView : public TouchStoringLayer {
  public:
    static constexpr int kLevelCount = 10;
    static constexpr int kMaxLines = 4;

    // A level's scene builder: a new scene holding one new, built layer of the level.
    using SceneBuilder = engine::Scene* (*)();

    // A new scene holding one new, built StoryView of `whichLevel`.
    static engine::Scene* scene();
    // The picture the story of `level` shows.
    static std::string pictureOf(int level);
    // Null when the build step fails.
    static StoryView* create();
    ~StoryView() override;
    bool init() override;
    // Names the level's pictures, to decode while its story shows.
    void onEnterTransitionDidFinish() override;

    // Seconds each line of a level stays up, and how many lines it has; a level outside 1..10
    // (never chosen on the map) is told in three lines of 2 s.
    static float lineSecondsOf(int level);
    static int lineCountOf(int level);

    // The builder ReplaceMyScene uses for a level; null while the level is not built.
    static SceneBuilder levelSceneBuilder(int level);
    // Puts a builder in a level's place (a fixture level in tests); null takes it out.
    static void setLevelSceneBuilder(int level, SceneBuilder builder);
    // Back to the builders the game was built with.
    static void resetLevelSceneBuilders();

    void TouchEnable(float dt = 0);
    void KeyPadEnable(float dt = 0);
    void openStoryPopup(float dt = 0);
    void playStorySound();
    void closeButtonAction();
    void closeStoryPopup();
    void ReplaceMyScene();

    void ccTouchesEnded(const engine::TouchSet& touches) override;
    void keyBackClicked() override;

    std::string getDescription() const override { return "StoryView"; }

    int storyLevel = 0;
    // The lines in order, then a null entry that ends every loop over them.
    std::array<engine::Node*, kMaxLines + 1> storyLines{};
    engine::MenuItemImage* storyPicture = nullptr;
    engine::MenuItemImage* storyCloseButton = nullptr;
    engine::Menu* pictureMenu = nullptr;
    engine::Menu* closeMenu = nullptr;
    unsigned storySoundId = 0;

    static constexpr uint8_t kCloseArmed = opacity_state::kArmed;
    static constexpr uint8_t kCloseTapped = opacity_state::kPlaced;

  protected:
    StoryView() = default;

  private:
    ScenePictures::Named picturesAhead;  // named for the next screen
    engine::Vec2 buttonScale() const;
    void addLines();
};
