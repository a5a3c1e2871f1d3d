// The language popup, opened over the main menu and the level map: eleven language buttons and
// a close button over a background that takes every tap falling on it.
//
// Rules kept here:
// - Each button is an image item in a menu of its own; all share Button_TouchMethod, which
//   tells them apart by tag (0-10 languages, 1000 the background, 1001 close).
// - A choice sets LanguageID, stores it ("IsLocalAppLanguage" true, then "MyMultiLanguageID",
//   each flushed) before the host hears it, and 0.5 s later a new main menu replaces the
//   running scene without a transition. Close removes the popup 0.5 s after the tap.
// - After either tap every button is disabled, so a second tap in the 0.5 s does nothing.
// - The popup has no back key: its owner removes it (with clean-up, so nothing pending runs).
#pragma once

#include <array>
#include <string>

#include "core/GameGlobals.h"
#include "engine/Layer.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "services/TouchStoringLayer.h"

class LanguageSelection : public TouchStoringLayer {
  public:
    static constexpr int kLanguageCount = 11;
    static constexpr int kBackgroundTag = 1000;
    static constexpr int kCloseTag = 1001;
    // The button picture of language `n` (0 to kLanguageCount - 1).
    static std::string buttonPicture(int n);

    // Null when the build step fails.
    static LanguageSelection* create();
    bool init() override;

    // The language identifier a button's tag stands for; -1 for any other tag.
    static int languageOfTag(int tag);

    void Button_TouchMethod(engine::Ref* sender);
    void CloseLanguage(float dt);
    void navigate(float dt);

    std::string getDescription() const override { return "LanguageSelection"; }

    engine::Size windowSize;
    float xf = 1, yf = 1;

    engine::MenuItemImage* backgroundButton = nullptr;
    engine::Sprite* box = nullptr;
    engine::MenuItemImage* closeButton = nullptr;
    std::array<engine::MenuItemImage*, kLanguageCount> languageButtons{};

  protected:
    // The popup keeps touches in world coordinates.
    engine::Vec2 storedPoint(const engine::Touch* touch) const override;
    LanguageSelection() = default;

  private:
    engine::MenuItemImage* addButton(const std::string& picture, int tag, engine::Vec2 at);
    void disableButtons();
    void chooseLanguage(engine::MenuItemImage* button);
    void close();
};
