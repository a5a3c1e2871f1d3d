// Finds the game's content files by name and keeps the app's writable folder.
//
// Lookup rules:
// - An absolute path is used as it is when the file exists.
// - A relative name is looked for under each content root in order, then under each added
//   search path (an absolute one as it is, a relative one under each content root); the first
//   match wins. The default root is the build's generated content folder.
// - A name that climbs out of its root ("..") is refused and logged.
// - Lookups and reads of missing files are quiet ("" or empty data): the loader that wanted
//   the file logs it, naming what it was for.
// The writable folder ends with '/' and is created when first asked for; by default it is
// $XDG_DATA_HOME/wardlark/ or ~/.local/share/wardlark/. Safe from any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
  public:
    static FileUtils& instance();

    void setContentRoots(std::vector<std::string> roots);
    std::vector<std::string> getContentRoots() const;
    void addSearchPath(std::string path);

    // The full path of a content file, "" when it is not found.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    std::string getStringFromFile(const std::string& name) const;
    std::vector<uint8_t> getDataFromFile(const std::string& name) const;

    // An empty dir goes back to the default folder.
    void setWritablePath(std::string dir);
    std::string getWritablePath() const;

    // Back to the default roots and writable folder (tests).
    void reset();

  private:
    FileUtils();
    std::vector<std::string> searchDirs() const;

    mutable std::mutex mutex_;
    std::vector<std::string> roots_;
    std::vector<std::string> searchPaths_;
    std::string writable_;
    mutable std::string writableFailed_;  // the folder we failed to create, logged once
};

}  // namespace engine
