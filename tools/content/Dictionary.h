// The localisation dictionary "MultiLanguage.plist" from the story texts (stories.tsv:
// key<TAB>language code<TAB>text, UTF-8, '#' comments): every key an array of 55 strings, one
// per language index of the device-language table; languages without a text get English.
// Rules: a key without an English text, an unknown language code or a duplicate row is
// reported with its line number and skipped.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "ManifestFile.h"
#include "Sounds.h"

namespace content {

// The 55 two-letter codes in index order (0 "ad" ... 54 "zh").
const std::vector<std::string>& languageCodes();

struct Stories {
    // key ("Story_1_1") -> 55 texts by language index
    std::map<std::string, std::vector<std::string>> texts;
};

Stories readStories(const std::string& path);
Stories parseStories(const std::string& text, const std::string& nameForErrors);

// "Story_3" -> the English lines of level 3 in line order: what its narration speaks.
StoryLines englishStoryLines(const Stories& stories);

// The plist text; keys in level and line order.
std::string dictionaryPlist(const Stories& stories);
bool writeDictionary(const Entry& entry, const Stories& stories, const std::string& outDir);

}  // namespace content
