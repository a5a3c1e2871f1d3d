/*
 * Vets and loads outside text without recursion or exceptions. jsonNestingDepth() scans once and
 * only counts brackets, and readRegularFile() checks the opened descriptor itself before reading,
 * so the file tested is the file read. It reports its outcome as a FileRead value.
 */
#include "TextLimits.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace engine {

size_t jsonNestingDepth(std::string_view text) {
    size_t depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string. For [{"a":"]"}] the result is 2: the bracket inside the string is ignored.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return deepest;
}

FileRead readRegularFile(const std::string& path, std::string& out, int& error) {
    out.clear();
    error = 0;
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer for ever.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = errno;
        if (error == ENOENT || error == ENOTDIR) return FileRead::Missing;
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return FileRead::NotRegular;
        return FileRead::Unopenable;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = errno;
        ::close(fd);
        return FileRead::NotRegular;
    }
    // The size is only a hint for the allocation; the loop reads until read() returns 0, so a file
    // that grows or shrinks meanwhile is still handled.
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            ::close(fd);
            // A partial text is dropped, so the caller never sees half a file.
            out.clear();
            return FileRead::Failed;
        }
        if (n == 0) break;
        out.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return FileRead::Ok;
}

}  // namespace engine
