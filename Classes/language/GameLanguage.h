// The language identifiers: a fixed table of 55 two-letter codes (index = identifier), the
// eleven the game speaks, the stored choice of the language popup and the launch resolution.
//
// Rules kept here:
// - A device code matches an entry only when it is exactly equal (case-sensitive, no region
//   part); anything else, the empty code included, is 13 (en).
// - A stored choice ("IsLocalAppLanguage" true) wins over the device; a stored
//   "MyMultiLanguageID" outside 0..54 is logged and read as 13.
// - Launch tells the host the identifier it reads first (the stored choice twice); without a
//   stored choice LanguageID then ends on a supported identifier, else 13.
#pragma once

#include <string>

class GameLanguage {
  public:
    static constexpr int kCount = 55;
    static constexpr int kFallback = 13;

    // The table index of a device code; kFallback when it is not in the table.
    static int indexOf(const std::string& code);
    // The code of an identifier; "" outside the table.
    static std::string codeOf(int id);
    static bool isSupported(int id);
    // `id` when the game speaks it, else kFallback.
    static int narrowToSupported(int id);

    // The device language's index, asked of the running application (kFallback without one).
    static int deviceLanguageID();
    static bool hasStoredChoice();
    // The popup's stored identifier, kFallback when out of the table.
    static int storedChoice();

    // Sets LanguageID at launch and tells the host.
    static void resolveAtLaunch();

    // The main menu's title picture for a language: "MS_title<id>.png", or the English one
    // for a language the game has no title for.
    static std::string titlePicture(int id);
};
