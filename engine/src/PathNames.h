// File-name helpers the engine's readers share.
#pragma once

#include <string>

namespace engine {

// "dir/" of "dir/file" ("" when there is no slash).
std::string directoryOf(const std::string& path);
// "file" of "dir/file".
std::string baseName(const std::string& path);
// A file named inside a content file (a skeleton's page, a particle's texture): the content
// name as it is when it is content (it stays the texture cache's key), else beside that file
// when it is there, else the name as it is.
std::string contentBeside(const std::string& file, const std::string& name);

}  // namespace engine
