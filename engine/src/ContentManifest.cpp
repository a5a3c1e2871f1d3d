/*
 * Reads a tab-separated list of game content into entries that can be found by name. `load`
 * fetches the file's text and `parse` goes through it line by line, logging and skipping a
 * malformed line so that the rest still counts. Entries stay in file order, with a map from each
 * name to its index beside them. One manifest can be installed for the whole process through
 * `setShared`.
 */
#include "engine/ContentManifest.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

#include "TextLimits.h"
#include "engine/Log.h"

namespace engine {

namespace {

using Kind = ContentManifest::Kind;

struct KindName {
    const char* name;
    Kind kind;
};
constexpr KindName kKinds[] = {
    {"picture", Kind::Picture}, {"prompt", Kind::Prompt},     {"sound", Kind::Sound},
    {"music", Kind::Music},     {"particle", Kind::Particle}, {"skeleton", Kind::Skeleton},
    {"atlas", Kind::Atlas},     {"font", Kind::Font},         {"dict", Kind::Dict},
    {"other", Kind::Other},
};

std::optional<Kind> kindNamed(const std::string& name) {
    for (const auto& k : kKinds)
        if (name == k.name) return k.kind;
    return std::nullopt;
}

bool isSound(Kind kind) {
    // For these kinds the size field holds a length in seconds.
    return kind == Kind::Prompt || kind == Kind::Sound || kind == Kind::Music;
}

std::vector<std::string> splitTabs(const std::string& line, size_t maxFields) {
    std::vector<std::string> fields;
    size_t start = 0;
    // The last field takes the rest of the line, further tabs included: with a limit of 4, a fifth
    // column stays part of the fourth field. An empty line still gives one empty field.
    while (fields.size() + 1 < maxFields) {
        size_t tab = line.find('\t', start);
        if (tab == std::string::npos) break;
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    fields.push_back(line.substr(start));
    return fields;
}

bool parsePositive(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // `from_chars` stops at the first character it cannot use, so the end check is what rejects
    // "12px". `out` may have been written even when the result is false.
    return ec == std::errc() && end == text.data() + text.size() && out > 0;
}

// "768x1024"
bool parsePictureSize(const std::string& size, int& width, int& height) {
    size_t x = size.find('x');
    // "1x2x3" fails, since the height would be "2x3", which is not a whole number.
    return x != std::string::npos && parsePositive(size.substr(0, x), width) &&
           parsePositive(size.substr(x + 1), height);
}

// No sound of the game lasts an hour; a longer length is a typo or a broken line.
constexpr double kMaxSoundSeconds = 3600;

// "1.5s"; what is wrong with it, or "" when `seconds` got a length from 0 to an hour.
std::string readSeconds(const std::string& size, double& seconds) {
    const std::string length = "length '" + size + "' ";
    if (size.size() < 2 || size.back() != 's') return length + "is not seconds like 1.5s";
    const char* end = size.data() + size.size() - 1;
    auto [stop, ec] = std::from_chars(size.data(), end, seconds);
    if (ec != std::errc() || stop != end) return length + "is not seconds like 1.5s";
    // `from_chars` also accepts "inf" and "nan", and a NaN would pass both comparisons below.
    if (!std::isfinite(seconds)) return length + "is not a finite number";
    if (seconds < 0) return length + "is negative";
    if (seconds > kMaxSoundSeconds) return length + "is over an hour";
    return "";
}

// Fills `entry` from one line's fields; an error message when the line is malformed.
std::string readEntry(const std::vector<std::string>& fields, ContentManifest::Entry& entry) {
    if (fields.size() < 3) return "expected name, kind and size separated by tabs";
    entry.name = fields[0];
    entry.size = fields[2];
    entry.look = fields.size() > 3 ? fields[3] : "";
    if (entry.name.empty()) return "empty name";
    auto kind = kindNamed(fields[1]);
    if (!kind) return "unknown kind '" + fields[1] + "'";
    entry.kind = *kind;
    // Tried for every kind, so other entries get an area too when their size has that form; only a
    // picture must have one.
    bool hasArea = parsePictureSize(entry.size, entry.width, entry.height);
    if (entry.kind == Kind::Picture && !hasArea)
        return "picture size '" + entry.size + "' is not WxH";
    if (isSound(entry.kind)) return readSeconds(entry.size, entry.seconds);
    return "";
}

}  // namespace

std::optional<ContentManifest> ContentManifest::load(const std::string& path,
                                                     std::string* problem) {
    std::string text;
    int error = 0;
    const FileRead result = readRegularFile(path, text, error);
    std::string why;
    switch (result) {
        case FileRead::Ok:
            return parse(text, path);
        case FileRead::Missing:
            // A missing file leaves the reason empty, which lets the caller tell it from a file
            // that exists but cannot be read.
            break;
        case FileRead::NotRegular:
            why = "is not a regular file";
            break;
        case FileRead::Unopenable:
            why = std::string("cannot be opened: ") + std::strerror(error);
            break;
        case FileRead::Failed:
            why = std::string("cannot be read: ") + std::strerror(error);
            break;
    }
    if (problem) *problem = why;
    return std::nullopt;
}

ContentManifest ContentManifest::parse(const std::string& text, const std::string& nameForErrors) {
    ContentManifest manifest;
    std::istringstream in(text);
    std::string line;
    std::string section;
    for (int number = 1; std::getline(in, line); ++number) {
        // Windows line ends leave a '\r' that would otherwise become part of the last field,
        // making "1.5s" malformed.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Done before comment lines are skipped, so a mark that starts with '#' still sets the
        // section.
        if (line.rfind(kSectionMark, 0) == 0) section = line.substr(std::strlen(kSectionMark));
        if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#') continue;
        Entry entry;
        entry.line = number;
        entry.section = section;
        std::string error = readEntry(splitTabs(line, 4), entry);
        // The first listing of a name wins; later ones are reported and dropped.
        if (error.empty() && manifest.byName_.count(entry.name))
            error = "'" + entry.name + "' is listed twice";
        if (!error.empty()) {
            errorLog("%s:%d: %s; line skipped", nameForErrors.c_str(), number, error.c_str());
            continue;
        }
        // The index is taken before the push, so it is the place the entry is about to get; the
        // name is copied before the move empties it.
        manifest.byName_[entry.name] = manifest.entries_.size();
        manifest.entries_.push_back(std::move(entry));
    }
    return manifest;
}

std::vector<std::string> ContentManifest::picturesInSection(const std::string& titleStart) const {
    std::vector<std::string> names;
    for (const Entry& e : entries_)
        if (e.kind == Kind::Picture && e.section.rfind(titleStart, 0) == 0) names.push_back(e.name);
    return names;
}

namespace {
std::shared_ptr<const ContentManifest>& sharedManifest() {
    // Made on first use, so it does not depend on the order in which static objects are set up.
    static std::shared_ptr<const ContentManifest> manifest;
    return manifest;
}
}  // namespace

void ContentManifest::setShared(std::shared_ptr<const ContentManifest> manifest) {
    sharedManifest() = std::move(manifest);
}

const ContentManifest* ContentManifest::shared() {
    // The caller gets no ownership: the pointer may dangle once `setShared` installs another
    // manifest.
    return sharedManifest().get();
}

const ContentManifest::Entry* ContentManifest::find(const std::string& name) const {
    auto it = byName_.find(name);
    // Points into `entries_`, so it must not outlive the manifest.
    return it == byName_.end() ? nullptr : &entries_[it->second];
}

double ContentManifest::soundLength(const std::string& name) const {
    const Entry* entry = find(name);
    // -1 stands for an unlisted name or an entry that is no sound, because 0 is a valid length.
    return entry && isSound(entry->kind) ? entry->seconds : -1;
}

}  // namespace engine
