// Localised text: entry LanguageID of the array stored under a key in "MultiLanguage.plist".
//
// Rules kept here:
// - Every call sets LanguageID again: the stored choice if there is one, else the device's
//   table index, not narrowed to the languages the game speaks.
// - The dictionary is read anew on every call; nothing is cached.
// - A missing dictionary, a missing key or an array without entry LanguageID gives "" and
//   one logged line; nothing is read past an array's end.
#pragma once

#include <string>

std::string VeskMultiLanguageString(const std::string& key);
