/*
 * Reads the text of a skeleton atlas: the first line that isn't blank names the page picture, a
 * later line without a colon opens a region, and lines with a colon set properties. createFromFile
 * loads the text, lets parse fill the object and fetches the page texture last, so a problem in
 * the text gives null before any texture is asked for. findRegion and getValue then answer from
 * what parse stored.
 */
#include "engine/SkeletonAtlas.h"

#include <cstdio>

#include "PathNames.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/TextureCache.h"

namespace engine {

namespace {

// Carriage returns count as blanks, so a file with CRLF line ends parses the same.
std::string trim(const std::string& s) {
    size_t begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    size_t end = s.find_last_not_of(" \t\r");
    return s.substr(begin, end - begin + 1);
}

// The closing %c catches leftovers: "2, 3" converts two items and passes, while "2, 3, 4" converts
// three and "2" only one, so both fail.
bool parsePair(const std::string& value, float* a, float* b) {
    char tail = 0;
    return std::sscanf(value.c_str(), " %f , %f %c", a, b, &tail) == 2;
}

}  // namespace

SkeletonAtlas* SkeletonAtlas::createFromFile(const std::string& file) {
    auto* atlas = new SkeletonAtlas();
    atlas->autorelease();
    atlas->file_ = file;
    std::string problem;
    std::string text = FileUtils::instance().getStringFromFile(file);
    if (text.empty()) problem = "missing or empty";
    if (problem.empty()) atlas->parse(text, &problem);
    if (!problem.empty()) {
        errorLog("Error reading atlas file.");
        errorLog("skeleton atlas %s: %s", file.c_str(), problem.c_str());
        return nullptr;
    }
    atlas->page_ = TextureCache::instance().addImage(contentBeside(file, atlas->pageFile_));
    return atlas;
}

bool SkeletonAtlas::parse(const std::string& text, std::string* problem) {
    Region* region = nullptr;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string raw = text.substr(start, end - start);
        // On the last line end equals text.size(), so start moves past it and the loop stops, with
        // or without a final newline.
        start = end + 1;
        const std::string line = trim(raw);
        if (line.empty()) continue;
        const size_t colon = line.find(':');
        if (pageFile_.empty()) {
            if (colon != std::string::npos) {
                *problem = "its first line names no page picture";
                return false;
            }
            pageFile_ = line;
            continue;
        }
        if (colon == std::string::npos) {
            // The pointer is taken again after each push_back, as growth may move the regions.
            regions_.push_back({line, {}});
            region = &regions_.back();
            continue;
        }
        const std::string key = trim(line.substr(0, colon));
        const std::string value = trim(line.substr(colon + 1));
        // Tested on raw because trim has removed the indent from line; raw has a first character
        // since line is not empty.
        const bool indented = raw[0] == ' ' || raw[0] == '\t';
        if (!indented || !region) {
            values_[key] = value;
            continue;
        }
        float a = 0, b = 0;
        if (key != "xy" && key != "size") continue;  // rotate, orig, offset, index: not used
        if (!parsePair(value, &a, &b)) {
            *problem = "bad \"" + key + "\" of region " + region->name;
            return false;
        }
        if (key == "xy")
            region->bounds.origin = {a, b};
        else
            region->bounds.size = {a, b};
    }
    if (pageFile_.empty()) *problem = "it names no page picture";
    return !pageFile_.empty();
}

std::string SkeletonAtlas::getValue(const std::string& key) const {
    auto it = values_.find(key);
    return it == values_.end() ? std::string() : it->second;
}

const SkeletonAtlas::Region* SkeletonAtlas::findRegion(const std::string& name) const {
    for (const Region& r : regions_)
        if (r.name == name) return &r;
    return nullptr;
}

}  // namespace engine
