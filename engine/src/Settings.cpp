#include "engine/Settings.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "TextLimits.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Trace.h"

namespace engine {

using nlohmann::json;

namespace {

constexpr const char* kFileName = "settings.json";
constexpr const char* kTemporaryTag = ".tmp-";
constexpr time_t kLeftoverAgeSeconds = 60;

std::string formatFloat(float value) {
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

// A hand-edited file may hold any number; it must not overflow an int.
int clampToInt(double value, int def) {
    if (std::isnan(value)) return def;
    if (value >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Writes `text` to a temporary file beside `path` and renames it over `path`, so a reader
// (or a crash) sees the old file or the new one, never half of one. Returns 0 or an errno.
int writeAtomically(const std::string& path, const std::string& text) {
    // A unique temporary name: two processes sharing a data folder never write into one file.
    std::string pattern = path + kTemporaryTag + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return errno;
    std::string temp(name.data());
    ::fchmod(fd, 0644);
    int error = 0;
    if (!writeAll(fd, text) || ::fsync(fd) != 0) error = errno ? errno : EIO;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && std::rename(temp.c_str(), path.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(temp.c_str());
        return error;
    }
    // Makes the rename itself durable; failing here loses nothing already written.
    std::string dir = path.substr(0, path.find_last_of('/') + 1);
    int dirFd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return 0;
}

}  // namespace

struct Settings::Store {
    json values = json::object();
    std::string path;
    bool dirty = false;
    bool writable = true;  // false: the file on disk could not be read or set aside
    bool flushFailureLogged = false;

    void load();
    void setAsideBadFile(const std::string& why);
    const json* find(const std::string& key) const;
    void flush();
};

namespace {

// The store's own temporary files are "settings.json.tmp-" plus mkstemp's six characters; a
// kill during a write leaves one behind, so they are cleared at load. One younger than a minute
// may be another copy of the game writing into the same folder at this moment: it stays.
void removeLeftoverTemporaries(const std::string& path) {
    const std::string dir = path.substr(0, path.find_last_of('/') + 1);
    const std::string prefix = std::string(kFileName) + kTemporaryTag;
    DIR* folder = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!folder) return;
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
            continue;
        struct stat st {};
        const std::string full = dir + name;
        if (::lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            now - st.st_mtime > kLeftoverAgeSeconds)
            ::unlink(full.c_str());
    }
    ::closedir(folder);
}

// Moves a bad file out of the way under a name no earlier copy holds; "" when it cannot.
std::string setAside(const std::string& path) {
    for (int n = 1; n < 1000; ++n) {
        std::string aside = path + ".corrupt";
        if (n > 1) aside += '.' + std::to_string(n);
        struct stat st {};
        if (::lstat(aside.c_str(), &st) == 0) continue;
        if (std::rename(path.c_str(), aside.c_str()) == 0) return aside;
        return "";
    }
    return "";
}

// The store holds only bools, numbers and strings at its top level.
bool holdsOnlyScalars(const json& values) {
    return std::all_of(values.begin(), values.end(),
                       [](const json& v) { return v.is_primitive() && !v.is_null(); });
}

}  // namespace

void Settings::Store::load() {
    values = json::object();
    dirty = false;
    writable = true;
    path = FileUtils::instance().getWritablePath() + kFileName;
    removeLeftoverTemporaries(path);
    std::string text;
    int error = 0;
    switch (readRegularFile(path, text, error)) {
        case FileRead::Missing:
            return;  // nothing stored yet
        case FileRead::Unopenable:
            // Something is stored but out of reach: never write over it.
            writable = false;
            errorLog(
                "cannot open settings file %s: %s (starting empty; the file is left as it "
                "is and nothing is written over it)",
                path.c_str(), std::strerror(error));
            return;
        case FileRead::NotRegular:
            setAsideBadFile("is not a regular file");
            return;
        case FileRead::Failed:
            setAsideBadFile(std::string("cannot be read: ") + std::strerror(error));
            return;
        case FileRead::Ok:
            break;
    }
    if (jsonNestingDepth(text) > 1) {
        setAsideBadFile("is corrupt (it nests values)");
        return;
    }
    json parsed = json::parse(text, nullptr, false);
    if (!parsed.is_discarded() && parsed.is_object() && holdsOnlyScalars(parsed)) {
        values = std::move(parsed);
        return;
    }
    setAsideBadFile("is corrupt");
}

void Settings::Store::setAsideBadFile(const std::string& why) {
    std::string aside = setAside(path);
    if (!aside.empty()) {
        errorLog("corrupt settings file %s: it %s; starting empty, the old file is kept as %s",
                 path.c_str(), why.c_str(), aside.c_str());
    } else {
        writable = false;
        errorLog("corrupt settings file %s: it %s; starting empty, and nothing is written over it",
                 path.c_str(), why.c_str());
    }
}

const json* Settings::Store::find(const std::string& key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &*it;
}

void Settings::Store::flush() {
    if (!dirty || !writable) return;
    // A stored string that is not UTF-8 is written with U+FFFD rather than failing the flush.
    std::string text = values.dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
    int error = writeAtomically(path, text);
    if (!error) {
        dirty = false;
        flushFailureLogged = false;
    } else if (!flushFailureLogged) {
        flushFailureLogged = true;
        errorLog("cannot write settings file %s: %s (values kept in memory)", path.c_str(),
                 std::strerror(error));
    }
}

Settings& Settings::instance() {
    static Settings settings;
    return settings;
}

Settings::Settings() = default;
Settings::~Settings() = default;

Settings::Store& Settings::loaded() {
    if (!store_) {
        store_ = std::make_unique<Store>();
        store_->load();
    }
    return *store_;
}

bool Settings::getBoolForKey(const std::string& key, bool def) {
    std::lock_guard<std::mutex> lock(mutex_);
    const json* v = loaded().find(key);
    if (v && v->is_boolean()) return v->get<bool>();
    if (v && v->is_number()) return v->get<double>() != 0;
    return def;
}

int Settings::getIntegerForKey(const std::string& key, int def) {
    std::lock_guard<std::mutex> lock(mutex_);
    const json* v = loaded().find(key);
    if (v && v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v && v->is_number()) return clampToInt(v->get<double>(), def);
    return def;
}

float Settings::getFloatForKey(const std::string& key, float def) {
    std::lock_guard<std::mutex> lock(mutex_);
    const json* v = loaded().find(key);
    if (v && v->is_boolean()) return v->get<bool>() ? 1.0f : 0.0f;
    if (v && v->is_number()) return static_cast<float>(v->get<double>());
    return def;
}

std::string Settings::getStringForKey(const std::string& key, const std::string& def) {
    std::lock_guard<std::mutex> lock(mutex_);
    const json* v = loaded().find(key);
    return v && v->is_string() ? v->get<std::string>() : def;
}

template <class T>
void Settings::put(const std::string& key, const T& value, const std::string& traced) {
    std::lock_guard<std::mutex> lock(mutex_);
    Store& store = loaded();
    store.values[key] = value;
    store.dirty = true;
    Trace::instance().emit("setting " + key + " " + traced);
}

void Settings::setBoolForKey(const std::string& key, bool value) {
    put(key, value, value ? "true" : "false");
}

void Settings::setIntegerForKey(const std::string& key, int value) {
    put(key, value, std::to_string(value));
}

void Settings::setFloatForKey(const std::string& key, float value) {
    // Kept as the float's exact double, so it reads back as the same float.
    put(key, static_cast<double>(value), formatFloat(value));
}

void Settings::setStringForKey(const std::string& key, const std::string& value) {
    put(key, value, value);
}

void Settings::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (deferred_) {
        flushAsked_ = true;
        return;
    }
    loaded().flush();
}

void Settings::setFlushAtFrameEnd(bool deferred) {
    std::lock_guard<std::mutex> lock(mutex_);
    deferred_ = deferred;
    if (!deferred && flushAsked_) {
        flushAsked_ = false;
        loaded().flush();
    }
}

void Settings::flushPending() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!flushAsked_) return;
    flushAsked_ = false;
    loaded().flush();
}

void Settings::reloadFromDisk() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (flushAsked_ && store_) store_->flush();  // what was asked for is written first
    flushAsked_ = false;
    store_.reset();
    loaded();
}

std::string Settings::filePath() {
    std::lock_guard<std::mutex> lock(mutex_);
    return loaded().path;
}

void Settings::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    store_.reset();
    flushAsked_ = false;
}

}  // namespace engine
