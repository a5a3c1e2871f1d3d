/*
 * Puts together the lists of picture files that the screens need and passes them to the texture
 * cache. The menu, map and popup lists are built from names in the code, a level's list from
 * sections of the content manifest. decodeAhead returns the cache's handles to the caller, while
 * keepShell marks the map's list by name and returns nothing.
 */
#include "services/ScenePictures.h"

#include <cstdio>

#include "core/GameGlobals.h"
#include "engine/ContentManifest.h"
#include "engine/TextureCache.h"
#include "language/GameLanguage.h"
#include "shell/LanguageSelection.h"
#include "shell/StoryView.h"

namespace {

constexpr const char* kMainScreenPictures[] = {
    "MS_bg.png",        "MS_Chair.png",   "MS_panel.png", "MS_machine.png",
    "MS_injection.png", "MS_plucker.png", "MS_play.png",  "MS_radio.png",
    "MS_micon.png",     "MS_micoff.png",  "MS_multi.png", "MAIN.png",
};

constexpr const char* kLevelMapPictures[] = {
    "LS_water.png",         "LS_bg.png",          "LS_Tree4.png",        "LS_Tree3.png",
    "LS_Tent.png",          "LS_home5.png",       "LS_house.png",        "LS_level.png",
    "LS_house2.png",        "LS_wall.png",        "LS_treee.png",        "LS_store.png",
    "LS_cloud.png",         "avatarbackleft.png", "avatarbackright.png", "avatarfrontleft.png",
    "avatarfrontright.png", "home.png",           "MultiButton.png",     "WireHidden.png",
    "ParticleDot.png",
};

constexpr const char* kRoundFadeMask = "RoundFadeMask.png";
constexpr int kMapLevels = 10;

// The manifest's sections a level's scene loads from, by level: its own first.
struct LevelSections {
    const char* own;
    const char* frame;  // shared with another level, or null
};
// Read by level - 1, so the rows must stay in level order. The texts are the keys for the
// manifest's sections and must match its headings: level 3 loads "Level 3:", then "Levels 3 and
// 9", then the shared section.
constexpr LevelSections kLevelSections[] = {
    {"Level 1:", nullptr},          {"Level 2:", nullptr},        {"Level 3:", "Levels 3 and 9"},
    {"Level 4:", nullptr},          {"Level 5:", "Chest scenes"}, {"Level 6:", "Levels 6 and 7"},
    {"Level 7:", "Levels 6 and 7"}, {"Level 8:", "Chest scenes"}, {"Level 9:", "Levels 3 and 9"},
    {"Level 10:", "Chest scenes"},
};
constexpr const char* kSharedSection = "Shared by several screens";

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
    to.insert(to.end(), more.begin(), more.end());
}

}  // namespace

std::vector<std::string> ScenePictures::mainScreen() {
    std::vector<std::string> pictures(std::begin(kMainScreenPictures),
                                      std::end(kMainScreenPictures));
    // Depends on the language set at the time of the call, so a list made before a language change
    // names the old title.
    pictures.push_back(GameLanguage::titlePicture(LanguageID));
    return pictures;
}

std::vector<std::string> ScenePictures::levelMap() {
    std::vector<std::string> pictures(std::begin(kLevelMapPictures), std::end(kLevelMapPictures));
    // Adds LS_Level1.png to LS_Level10.png, which with the 21 fixed names and the mask makes 32
    // pictures.
    for (int i = 1; i <= kMapLevels; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "LS_Level%d.png", i);
        pictures.push_back(name);
    }
    pictures.push_back(kRoundFadeMask);
    return pictures;
}

std::vector<std::string> ScenePictures::languageSelection() {
    std::vector<std::string> pictures = {"Complete_PopupBg.png", "PopUp_Box.png",
                                         "PopUp_Close.png"};
    // Takes the count and the names from the popup's own class, so a language added there is named
    // here too.
    for (int n = 0; n < LanguageSelection::kLanguageCount; ++n)
        pictures.push_back(LanguageSelection::buttonPicture(n));
    return pictures;
}

std::vector<std::string> ScenePictures::story(int level) {
    return {StoryView::pictureOf(level), "imgStoryClose.png", "font.png"};
}

std::vector<std::string> ScenePictures::level(int level) {
    const engine::ContentManifest* manifest = engine::ContentManifest::shared();
    // The range is checked before the table is read, since level 0 would give index -1. Levels 0
    // and 11 both get an empty list.
    if (!manifest || level < 1 || level > static_cast<int>(std::size(kLevelSections))) return {};
    const LevelSections& sections = kLevelSections[level - 1];
    std::vector<std::string> pictures = manifest->picturesInSection(sections.own);
    if (sections.frame) append(pictures, manifest->picturesInSection(sections.frame));
    append(pictures, manifest->picturesInSection(kSharedSection));
    return pictures;
}

void ScenePictures::keepShell() {
    engine::TextureCache& cache = engine::TextureCache::instance();
    // The mask is covered as well, because levelMap ends with it.
    for (const std::string& picture : levelMap()) cache.keep(picture);
}

ScenePictures::Named ScenePictures::decodeAhead(const std::vector<std::string>& pictures) {
    return engine::TextureCache::instance().decodeAhead(pictures);
}

ScenePictures::Named ScenePictures::decodeAhead(
    std::initializer_list<std::vector<std::string>> lists) {
    std::vector<std::string> pictures;
    // The lists are joined in the given order, and a picture named in two of them stays in twice.
    for (const std::vector<std::string>& list : lists) append(pictures, list);
    return decodeAhead(pictures);
}
