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
// - While a frame loop runs (the director asks for it), `flush` only asks for a write, which
//   happens at the end of the frame: however many call-backs flush in a frame, it costs one
//   fsync, and a value written is on disk within one frame. The front end writes at once
//   (`flushPending`) when the game goes to the background and at exit.
// - `reloadFromDisk` drops changes that were not flushed.
// - A corrupt file (not JSON, not an object, nested values, not a regular file, unreadable) is
//   logged once, naming it, set aside as "settings.json.corrupt" (".corrupt.2", ... when an
//   older copy is there) so nothing stored is lost, and read as empty. When it cannot be set
//   aside, or exists but cannot be opened, the store starts empty and never writes over it.
// - Temporary files that a killed write left behind ("settings.json.tmp-XXXXXX", older than a
//   minute) are removed at load; nothing else in the folder is touched.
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
    // Deferred flushing while frames run; off again writes what was asked.
    void setFlushAtFrameEnd(bool deferred);
    // Writes now if a flush was asked since the last write.
    void flushPending();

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
    bool deferred_ = false;
    bool flushAsked_ = false;
};

}  // namespace engine
