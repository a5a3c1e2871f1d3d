// The key-value settings store: bool, int, float and string values by key, kept in
// "settings.json" in the writable folder.
//
// Rules:
// - Loaded on first use from the writable folder of that moment; `reloadFromDisk` reads the
//   current one again.
// - A missing key, or one holding a value of another kind, reads the default; numbers and
//   bools convert into one another.
// - Every set is traced "setting KEY VALUE" (bools as true/false, floats with %g) and lives
//   in memory until `flush`, which writes the whole store atomically: a temporary file in the
//   same folder, fsync, rename. A crash never leaves half a file.
// - `reloadFromDisk` drops changes that were not flushed.
// - A corrupt file is logged once, naming it, set aside as "settings.json.corrupt" so nothing
//   stored is lost silently, and read as empty.
// - Every method may be called from any thread.
#pragma once

#include <memory>
#include <mutex>
#include <string>

namespace engine {

class Settings {
  public:
    static Settings& instance();

    bool getBoolForKey(const std::string& key, bool def = false);
    int getIntegerForKey(const std::string& key, int def = 0);
    float getFloatForKey(const std::string& key, float def = 0);
    std::string getStringForKey(const std::string& key, const std::string& def = "");

    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setStringForKey(const std::string& key, const std::string& value);

    void flush();
    void reloadFromDisk();

    // Where the store lives (loads it first).
    std::string filePath();
    // Forgets everything in memory; the next use loads again (tests).
    void reset();

  private:
    struct Store;
    Settings();
    ~Settings();
    Store& loaded();
    template <class T>
    void put(const std::string& key, const T& value, const std::string& traced);

    std::mutex mutex_;
    std::unique_ptr<Store> store_;
};

}  // namespace engine
