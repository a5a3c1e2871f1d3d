/*
 * Turns printf-style messages into single lines and hands them to the trace. Errors also go to
 * stderr every time, while debug and system log lines reach it only in verbose mode.
 */
#include "engine/Log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/Trace.h"

namespace engine {

namespace {

// Formats twice: the first pass measures and the second writes. Measuring uses up a va_list, hence
// the copy. An empty result and a formatting error both give an empty string.
std::string format(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    if (length <= 0) return {};
    // vsnprintf needs room for its terminating zero: "abc" takes a buffer of 4, cut back to 3
    // below.
    std::string text(static_cast<size_t>(length) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), fmt, args);
    text.resize(static_cast<size_t>(length));
    return text;
}

// One trace line per message, whatever line breaks the caller put in.
std::string oneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

bool verbose() {
    const char* v = std::getenv("WARDLARK_VERBOSE");
    // Any value that is not empty turns it on, even "0".
    return v && *v;
}

}  // namespace

void debugLog(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = oneLine(format(fmt, args));
    va_end(args);
    Trace::instance().emit("log " + text);
    if (verbose()) std::fprintf(stderr, "%s\n", text.c_str());
}

void androidLog(int priority, const char* tag, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = oneLine(format(fmt, args));
    va_end(args);
    std::string line = std::to_string(priority) + " " + (tag ? tag : "") + " " + text;
    Trace::instance().emit("syslog " + line);
    if (verbose()) std::fprintf(stderr, "syslog %s\n", line.c_str());
}

void errorLog(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string text = oneLine(format(fmt, args));
    va_end(args);
    Trace::instance().emit("log " + text);
    std::fprintf(stderr, "error: %s\n", text.c_str());
}

}  // namespace engine
