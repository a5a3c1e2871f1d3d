// The pictures a screen will show, named before it is built so that they decode ahead of its
// first frame (naming builds nothing: no sound, no analytics, no log line), and the shell's
// pictures that stay decoded while a level runs, since every level comes back to them.
// - The splash and the map name the main menu's, the menu names the map's and the round fade's
//   mask, the map names a story's when its level is tapped, a level's story names the level's (its
//   sections of the content manifest), and the level holds them while it runs.
// - The story and the map name theirs once the fade into them is over, and the menu's pictures
//   go while a level runs (a level leaves for the map, never for the menu): a level's pictures
//   never decode beside the menu's, which keeps a large level and the shell within memory.
// - The menu and the map name the language popup's, held while they run.
// - The map's pictures and the mask stay.
// - The naming layer holds what it named (`Named`) until it goes: the next scene is built by
//   then, and holds what it shows.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Ref.h"
#include "engine/Texture.h"

class ScenePictures {
  public:
    static std::vector<std::string> mainScreen();
    static std::vector<std::string> levelMap();
    // The language popup's, which the menu and the map open on a tap.
    static std::vector<std::string> languageSelection();
    // The story's of level `level`: its picture, its close button and the bitmap font's page
    // (its lines' font in English; small beside the picture in other languages).
    static std::vector<std::string> story(int level);
    // The pictures of the manifest's sections for level `level` (1-10): its own, its frame's
    // and those all surgery scenes share; not its "Designs", of which only the one a player
    // picks ever shows. Empty without a manifest or for an unknown level.
    static std::vector<std::string> level(int level);
    // Marks the map's and the fade mask's pictures to stay once loaded.
    static void keepShell();
    using Named = std::vector<engine::RefPtr<engine::Texture>>;
    static Named decodeAhead(const std::vector<std::string>& pictures);
    // Several screens' pictures at once: the next screen's and a popup's.
    static Named decodeAhead(std::initializer_list<std::vector<std::string>> lists);
};
