/*
 * Finds one text by going from the language index to the file, then to the key's array, then to
 * the entry, and leaves with an empty string at the first step that fails.
 */
#include "language/VeskMultiLanguageString.h"

#include <cstddef>

#include "core/GameApplication.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"
#include "language/GameLanguage.h"

std::string VeskMultiLanguageString(const std::string& key) {
    LanguageID = GameLanguage::deviceLanguageID();
    if (GameLanguage::hasStoredChoice()) LanguageID = GameLanguage::storedChoice();

    auto dictionary = engine::loadPropertyList("MultiLanguage.plist");
    if (!dictionary) return "";  // the loader has logged the file
    const engine::PlistValue* texts = dictionary->find(key);
    if (!texts || texts->type() != engine::PlistValue::Type::Array) {
        engine::errorLog("MultiLanguage.plist has no texts under %s", key.c_str());
        return "";
    }
    const auto& entries = texts->asArray();
    // With 3 entries, indexes 0 to 2 pass, while -1 and 3 are refused before the array is touched.
    if (LanguageID < 0 || static_cast<size_t>(LanguageID) >= entries.size()) {
        engine::errorLog("MultiLanguage.plist: %s has %zu texts, none for language %d", key.c_str(),
                         entries.size(), LanguageID);
        return "";
    }
    return entries[static_cast<size_t>(LanguageID)].asString();
}
