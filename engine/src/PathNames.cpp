/*
 * Splits paths at the last slash and looks for a named file, first as given and then beside
 * another file.
 */
#include "PathNames.h"

#include "engine/FileUtils.h"

namespace engine {

std::string directoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    // The slash is kept, so "fx/a.plist" gives "fx/" and a name can be appended directly.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string contentBeside(const std::string& file, const std::string& name) {
    FileUtils& files = FileUtils::instance();
    if (files.isFileExist(name)) return name;
    std::string beside = directoryOf(files.fullPathForFilename(file)) + name;
    return files.isFileExist(beside) ? beside : name;
}

}  // namespace engine
