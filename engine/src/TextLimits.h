// Guards for text files read from outside: a file nested absurdly deep must not blow the
// stack of a recursive reader or writer, and a file that cannot be read must not throw.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The deepest nesting any JSON file of the game may have; real ones stay below ten.
constexpr size_t kMaxJsonDepth = 256;

// The deepest bracket nesting of JSON text, counting only brackets outside strings. Linear
// and without recursion, so it can vet a file before a recursive parser sees it.
size_t jsonNestingDepth(std::string_view text);

// What became of reading a file.
enum class FileRead {
    Ok,
    Missing,     // no such file
    NotRegular,  // a folder, a FIFO, a device: never opened for reading
    Unopenable,  // it exists but cannot be opened (permissions, no descriptors, ...)
    Failed,      // opened, but a read failed
};

// Reads a regular file whole without exceptions and without blocking on a FIFO; `error`
// gets the errno of a failure.
FileRead readRegularFile(const std::string& path, std::string& out, int& error);

}  // namespace engine
