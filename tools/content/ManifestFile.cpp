/*
 * Reads the tab-separated manifest into entries and interprets their size and look fields for the
 * generators. readManifest loads the file and parseManifest checks each line; a bad line is
 * reported and skipped so that the rest still load. The size parsers return an empty optional
 * instead of reporting, which leaves the message to the caller. The look helpers all build on
 * lookWords, so quoting works the same in each. Errors from the whole program add up in one
 * counter.
 */
#include "ManifestFile.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>

namespace content {

namespace {

// Atomic because errorCount reads it without taking the mutex.
std::atomic<int> gErrors{0};
std::mutex gErrorMutex;

// Keeps empty fields, so "a", two tabs and "b" give three fields. At the last field the length
// runs past the end, and substr cuts it to what is left.
std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    while (true) {
        auto tab = line.find('\t', start);
        fields.push_back(line.substr(start, tab - start));
        if (tab == std::string::npos) return fields;
        start = tab + 1;
    }
}

}  // namespace

void reportError(const std::string& file, const std::string& message) {
    std::lock_guard<std::mutex> lock(gErrorMutex);
    std::fprintf(stderr, "gen_content: error: %s: %s\n", file.c_str(), message.c_str());
    ++gErrors;
}

int errorCount() {
    return gErrors.load();
}

std::vector<Entry> parseManifest(const std::string& text, const std::string& nameForErrors) {
    std::vector<Entry> entries;
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        auto fields = splitTabs(line);
        // Size and look may be empty, but their tabs must be there.
        if (fields.size() != 4 || fields[0].empty() || fields[1].empty()) {
            reportError(nameForErrors, "line " + std::to_string(number) +
                                           ": expected name<TAB>kind<TAB>size<TAB>look");
            continue;
        }
        entries.push_back({fields[0], fields[1], fields[2], fields[3], number});
    }
    return entries;
}

std::vector<Entry> readManifest(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reportError(path, "cannot read the manifest");
        return {};
    }
    std::stringstream text;
    text << file.rdbuf();
    return parseManifest(text.str(), path);
}

// Exactly three conversions must succeed: "512x256" gives three, "512x" two, and "512x256px" four,
// because the last %c picks up the extra letter.
std::optional<PixelSize> parsePixelSize(const std::string& size) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    if (std::sscanf(size.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x') return {};
    if (w < 1 || h < 1) return {};
    return PixelSize{w, h};
}

std::optional<double> parseSeconds(const std::string& size) {
    double seconds = 0;
    char unit = 0, extra = 0;
    if (std::sscanf(size.c_str(), "%lf%c%c", &seconds, &unit, &extra) != 2 || unit != 's') {
        return {};
    }
    // Written as a negation so that NaN is refused as well as zero and negative lengths.
    if (!(seconds > 0)) return {};
    return seconds;
}

std::vector<std::string> lookWords(const std::string& look) {
    // Blanks split words, except inside double quotes: text="Music off" is one word, and its
    // value is read without the quotes.
    std::vector<std::string> words;
    std::string word;
    // inWord is separate from the word being non-empty, so a bare pair of quotes still yields an
    // empty word. An unclosed quote runs to the end of the look.
    bool quoted = false, inWord = false;
    for (char c : look) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    return words;
}

bool hasWord(const std::string& look, const std::string& word) {
    for (const auto& w : lookWords(look)) {
        if (w == word) return true;
    }
    return false;
}

// Values come back in look order with repeats kept. The prefix includes the equals sign, so "page"
// does not match "pages=2", and "text=a=b" yields "a=b".
std::vector<std::string> lookValues(const std::string& look, const std::string& key) {
    std::vector<std::string> values;
    const std::string prefix = key + "=";
    for (const auto& w : lookWords(look)) {
        if (w.compare(0, prefix.size(), prefix) == 0) values.push_back(w.substr(prefix.size()));
    }
    return values;
}

// The first value wins. An empty value, as in text="", is still a value and differs from a missing
// key.
std::optional<std::string> lookValue(const std::string& look, const std::string& key) {
    auto values = lookValues(look, key);
    if (values.empty()) return {};
    return values.front();
}

// The result points into the caller's vector, so it is valid only until that vector is changed or
// destroyed. With duplicate names the first entry is found.
const Entry* findEntry(const std::vector<Entry>& entries, const std::string& name) {
    for (const auto& e : entries) {
        if (e.name == name) return &e;
    }
    return nullptr;
}

}  // namespace content
