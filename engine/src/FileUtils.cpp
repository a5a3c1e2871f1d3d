/*
 * Looks up content files by relative name, reads them, and supplies a folder for saved data. A
 * lookup tries the content roots first, then the search paths, and the first regular file found
 * wins; existence checks and readers all rest on that one lookup. The shared instance guards its
 * lists and the writable folder with a mutex. A lookup holds the mutex just long enough to copy
 * the folder list, so disk probes run unlocked.
 */
#include "engine/FileUtils.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "TextLimits.h"
#include "engine/Log.h"

#ifndef WARDLARK_CONTENT_DIR
#define WARDLARK_CONTENT_DIR "content"
#endif

namespace engine {

namespace fs = std::filesystem;

namespace {

bool isAbsolute(const std::string& path) {
    return !path.empty() && path[0] == '/';
}

// Compares whole path parts, so "a/../b" is refused although it ends up inside, while "a..b"
// passes.
bool climbsOut(const std::string& name) {
    for (const auto& part : fs::path(name))
        if (part == "..") return true;
    return false;
}

// The error_code overload turns a failed check, such as an unreadable parent folder, into false
// instead of an exception.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

std::string join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Empty stays empty, because getWritablePath reads an empty writable_ as a request for the default
// folder.
std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// A relative value in either variable is skipped, so the result does not depend on the current
// directory.
std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && isAbsolute(xdg)) return join(xdg, "wardlark/");
    const char* home = std::getenv("HOME");
    if (home && isAbsolute(home)) return join(home, ".local/share/wardlark/");
    return "/tmp/wardlark/";
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils files;
    return files;
}

FileUtils::FileUtils() : roots_{WARDLARK_CONTENT_DIR} {}

void FileUtils::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    roots_ = {WARDLARK_CONTENT_DIR};
    searchPaths_.clear();
    writable_.clear();
    writableFailed_.clear();
}

void FileUtils::setContentRoots(std::vector<std::string> roots) {
    std::lock_guard<std::mutex> lock(mutex_);
    roots_ = std::move(roots);
}

std::vector<std::string> FileUtils::getContentRoots() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return roots_;
}

void FileUtils::addSearchPath(std::string path) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.push_back(std::move(path));
}

// Roots {"a", "b"} with search path "hd" give a, b, a/hd, b/hd in that order. An absolute search
// path is added once, not per root.
std::vector<std::string> FileUtils::searchDirs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> dirs = roots_;
    for (const auto& path : searchPaths_) {
        if (isAbsolute(path)) {
            dirs.push_back(path);
        } else {
            for (const auto& root : roots_) dirs.push_back(join(root, path));
        }
    }
    return dirs;
}

// Returns an empty string when nothing matches. An absolute name bypasses the roots, the search
// paths and the ".." check.
std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty()) return "";
    if (isAbsolute(name)) return isRegularFile(name) ? name : "";
    if (climbsOut(name)) {
        errorLog("refusing content name that leaves the content folder: %s", name.c_str());
        return "";
    }
    for (const auto& dir : searchDirs()) {
        std::string candidate = join(dir, name);
        if (isRegularFile(candidate)) return candidate;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& name) const {
    return !fullPathForFilename(name).empty();
}

std::string FileUtils::getStringFromFile(const std::string& name) const {
    std::string path = fullPathForFilename(name);
    if (path.empty()) return {};
    std::string text;
    int error = 0;
    FileRead result = readRegularFile(path, text, error);
    // Missing stays unlogged here: the file can vanish between the lookup and the read, and that
    // counts as an ordinary absence.
    if (result != FileRead::Ok && result != FileRead::Missing)
        errorLog("cannot read content file %s: %s", path.c_str(), std::strerror(error));
    return text;
}

std::vector<uint8_t> FileUtils::getDataFromFile(const std::string& name) const {
    std::string text = getStringFromFile(name);
    return std::vector<uint8_t>(text.begin(), text.end());
}

void FileUtils::setWritablePath(std::string dir) {
    std::lock_guard<std::mutex> lock(mutex_);
    writable_ = withSlash(std::move(dir));
    writableFailed_.clear();
}

std::string FileUtils::getWritablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string dir = writable_.empty() ? defaultWritablePath() : writable_;
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Remembers the folder that failed so that repeated calls log it once; setWritablePath and
    // reset clear the memory. The path is returned even after a failure.
    if (ec && writableFailed_ != dir) {
        writableFailed_ = dir;
        errorLog("cannot create the writable folder %s: %s", dir.c_str(), ec.message().c_str());
    }
    return dir;
}

}  // namespace engine
