/*
 * Turns tab-separated story rows into a table of texts per key and language, and from that table
 * makes the plist and the English lines for each level. parseStories is the gate: it reports and
 * drops bad rows, and fills the gaps with English, so the functions after it can index every key's
 * texts by language without checking. Both outputs sort the keys again by number, since the map
 * holds them in text order.
 */
#include "Dictionary.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

namespace content {

namespace {

// Position of "en" in languageCodes(); the two must be changed together.
constexpr int kEnglish = 13;

struct StoryKey {
    int level = 0;
    int line = 0;
};

// The trailing %c catches leftovers: "Story_3_2" converts two values and passes, while
// "Story_3_2x" converts three and is refused. Level and line count from 1. On failure, out may be
// partly filled.
bool parseKey(const std::string& key, StoryKey& out) {
    char extra = 0;
    return std::sscanf(key.c_str(), "Story_%d_%d%c", &out.level, &out.line, &extra) == 2 &&
           out.level > 0 && out.line > 0;
}

// Compares by number, so Story_2_1 comes before Story_10_1, which text order would reverse. The
// parse results can be ignored because parseStories admits no key that fails parseKey.
bool keyLess(const std::string& a, const std::string& b) {
    StoryKey ka, kb;
    parseKey(a, ka);
    parseKey(b, kb);
    return ka.level != kb.level ? ka.level < kb.level : ka.line < kb.line;
}

// Works character by character, so an ampersand it has just written is not escaped again. Quotes
// may stay as they are, because the result is used as element content and not in an attribute.
std::string escapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

int languageIndex(const std::string& code) {
    const auto& codes = languageCodes();
    auto it = std::find(codes.begin(), codes.end(), code);
    return it == codes.end() ? -1 : int(it - codes.begin());
}

}  // namespace

// The order is part of the output format: a code's position here is its text's position in each
// plist array. Inserting or moving a code shifts the texts of those after it.
const std::vector<std::string>& languageCodes() {
    static const std::vector<std::string> codes = {
        "ad", "af", "ar", "be", "bg", "bn", "bs", "ca", "cs", "da", "de", "el", "em", "en",
        "eo", "es", "et", "fa", "fi", "fr", "he", "hi", "hr", "hu", "id", "it", "ja", "ka",
        "kn", "ko", "lt", "lv", "mk", "mr", "nl", "no", "pa", "pl", "pt", "px", "ro", "ru",
        "sk", "sl", "sq", "sr", "sv", "ta", "te", "th", "tr", "uk", "ur", "vi", "zh"};
    return codes;
}

Stories parseStories(const std::string& text, const std::string& nameForErrors) {
    // First every row, then English fills the languages a key has no text for.
    std::map<std::string, std::map<int, std::string>> rows;
    std::set<std::pair<std::string, int>> seen;
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        // With no first tab, npos + 1 wraps to 0 and the second search finds nothing either, so
        // the test below covers both cases.
        auto tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        auto where = "line " + std::to_string(number) + ": ";
        StoryKey key;
        if (tab1 == std::string::npos || tab2 == std::string::npos ||
            !parseKey(line.substr(0, tab1), key)) {
            reportError(nameForErrors, where + "expected Story_L_N<TAB>code<TAB>text");
            continue;
        }
        std::string name = line.substr(0, tab1);
        int language = languageIndex(line.substr(tab1 + 1, tab2 - tab1 - 1));
        if (language < 0) {
            reportError(nameForErrors, where + "unknown language code");
            continue;
        }
        // The first row for a key and language wins; later ones are reported and dropped.
        if (!seen.insert({name, language}).second) {
            reportError(nameForErrors, where + "second text for the same key and language");
            continue;
        }
        // Takes everything after the second tab, so further tabs belong to the text.
        rows[name][language] = line.substr(tab2 + 1);
    }
    Stories stories;
    for (auto& [key, byLanguage] : rows) {
        auto english = byLanguage.find(kEnglish);
        if (english == byLanguage.end()) {
            reportError(nameForErrors, key + " has no English text; left out");
            continue;
        }
        // Starts with English in every slot, then overlays the translations. A key with only "en"
        // and "de" rows ends up with German at index 10 and English in the other 54.
        std::vector<std::string> texts(languageCodes().size(), english->second);
        for (auto& [language, translation] : byLanguage) texts[size_t(language)] = translation;
        stories.texts[key] = std::move(texts);
    }
    return stories;
}

Stories readStories(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reportError(path, "cannot read the story texts");
        return {};
    }
    std::stringstream text;
    text << file.rdbuf();
    return parseStories(text.str(), path);
}

// Lines are appended in sorted order, so gaps in the numbering close up: Story_3_2 and Story_3_10
// alone become entries 0 and 1 of "Story_3".
StoryLines englishStoryLines(const Stories& stories) {
    std::vector<std::string> keys;
    for (const auto& [key, texts] : stories.texts) keys.push_back(key);
    std::sort(keys.begin(), keys.end(), keyLess);
    StoryLines lines;
    for (const auto& key : keys) {
        StoryKey k;
        parseKey(key, k);
        lines["Story_" + std::to_string(k.level)].push_back(stories.texts.at(key)[kEnglish]);
    }
    return lines;
}

std::string dictionaryPlist(const Stories& stories) {
    std::vector<std::string> keys;
    for (const auto& [key, texts] : stories.texts) keys.push_back(key);
    std::sort(keys.begin(), keys.end(), keyLess);
    std::ostringstream out;
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n";
    for (const auto& key : keys) {
        out << "\t<key>" << key << "</key>\n\t<array>\n";
        for (const auto& text : stories.texts.at(key)) {
            out << "\t\t<string>" << escapeXml(text) << "</string>\n";
        }
        out << "\t</array>\n";
    }
    out << "</dict>\n</plist>\n";
    return out.str();
}

bool writeDictionary(const Entry& entry, const Stories& stories, const std::string& outDir) {
    int wanted = 0;
    // A wrong count is reported but does not stop the writing: "120 keys" against 118 stories logs
    // an error and still writes the 118.
    if (std::sscanf(entry.size.c_str(), "%d keys", &wanted) == 1 &&
        wanted != int(stories.texts.size())) {
        reportError(entry.name, "the manifest wants " + entry.size + ", the story texts have " +
                                    std::to_string(stories.texts.size()));
    }
    // Returns before the file is opened, so an existing dictionary is not truncated when there is
    // nothing to put in it.
    if (stories.texts.empty()) return false;
    std::ofstream out(outDir + "/" + entry.name, std::ios::binary | std::ios::trunc);
    out << dictionaryPlist(stories);
    if (!out) reportError(entry.name, "cannot write the dictionary");
    return bool(out);
}

}  // namespace content
