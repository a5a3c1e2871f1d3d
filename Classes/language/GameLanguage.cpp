/*
 * Maps language codes to table indexes and settles LanguageID at launch from the stored choice or
 * the device. Lookups fall back to English, and the host is told the identifier before a device
 * language is narrowed to a supported one.
 */
#include "language/GameLanguage.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "core/GameApplication.h"
#include "core/demoClass.h"
#include "engine/Log.h"
#include "engine/Settings.h"

namespace {

// The position in this list is the identifier kept in the settings, sent to the host and used in
// kSupported, so inserting or reordering codes would change the meaning of stored choices.
const std::array<const char*, GameLanguage::kCount> kCodes = {
    "ad", "af", "ar", "be", "bg", "bn", "bs", "ca", "cs", "da", "de", "el", "em", "en",
    "eo", "es", "et", "fa", "fi", "fr", "he", "hi", "hr", "hu", "id", "it", "ja", "ka",
    "kn", "ko", "lt", "lv", "mk", "mr", "nl", "no", "pa", "pl", "pt", "px", "ro", "ru",
    "sk", "sl", "sq", "sr", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh",
};

// ar, de, en, es, fr, hi, ja, ko, nl, ru, zh: the languages of the popup and the content.
const std::array<int, 11> kSupported = {2, 10, 13, 15, 19, 21, 26, 29, 34, 41, 54};

bool inTable(int id) {
    return id >= 0 && id < GameLanguage::kCount;
}

}  // namespace

int GameLanguage::indexOf(const std::string& code) {
    for (int i = 0; i < kCount; ++i)
        if (code == kCodes[i]) return i;
    return kFallback;
}

std::string GameLanguage::codeOf(int id) {
    // The range check comes first because an index outside the table must not reach the array.
    return inTable(id) ? kCodes[id] : "";
}

bool GameLanguage::isSupported(int id) {
    return std::find(kSupported.begin(), kSupported.end(), id) != kSupported.end();
}

int GameLanguage::narrowToSupported(int id) {
    return isSupported(id) ? id : kFallback;
}

int GameLanguage::deviceLanguageID() {
    auto* app = engine::Application::getInstance();
    return app ? indexOf(app->getCurrentLanguageCode()) : kFallback;
}

bool GameLanguage::hasStoredChoice() {
    return engine::Settings::instance().getBoolForKey("IsLocalAppLanguage");
}

int GameLanguage::storedChoice() {
    int id = engine::Settings::instance().getIntegerForKey("MyMultiLanguageID");
    if (inTable(id)) return id;
    // Remembers just the last bad value: 99 read twice logs once, but 99, 70, 99 logs three times.
    static int reported = -1;  // one line per bad value, not one per lookup
    if (id != reported) {
        engine::errorLog("stored MyMultiLanguageID %d is no language; using %d", id, kFallback);
        reported = id;
    }
    return kFallback;
}

void GameLanguage::resolveAtLaunch() {
    LanguageID = hasStoredChoice() ? storedChoice() : deviceLanguageID();
    // The host hears the unnarrowed identifier: for a device set to "it" it gets 25, while
    // LanguageID ends as 13 below.
    demoClass::My_LanguageCodeIs(LanguageID);
    if (hasStoredChoice()) {
        // A stored choice is not narrowed, so a stored 25 stays 25 in LanguageID.
        LanguageID = storedChoice();
        demoClass::My_LanguageCodeIs(LanguageID);
    } else {
        LanguageID = narrowToSupported(deviceLanguageID());
    }
}

std::string GameLanguage::titlePicture(int id) {
    char name[32];
    // Narrowing keeps the name to pictures of supported languages: 19 gives "MS_title19.png",
    // while 25 gives "MS_title13.png".
    std::snprintf(name, sizeof name, "MS_title%d.png", narrowToSupported(id));
    return name;
}
