// The engine's logs: the debug log, the Android system log and errors about bad input.
//
// Every line goes into the trace ("log TEXT", "syslog PRIORITY TAG TEXT"); a line break inside
// a message becomes a space and trailing ones are dropped, so the trace keeps one event a
// line. Debug and system lines also go to stderr when WARDLARK_VERBOSE is set; errors always
// do, prefixed "error: ". Safe from any thread.
#pragma once

namespace engine {

#if defined(__GNUC__)
#define ENGINE_PRINTF(fmtIndex, firstArg) __attribute__((format(printf, fmtIndex, firstArg)))
#else
#define ENGINE_PRINTF(fmtIndex, firstArg)
#endif

// Android log priorities, as the platform numbers them.
enum LogPriority : int {
    kLogVerbose = 2,
    kLogDebug = 3,
    kLogInfo = 4,
    kLogWarn = 5,
    kLogError = 6,
};

void debugLog(const char* fmt, ...) ENGINE_PRINTF(1, 2);
void androidLog(int priority, const char* tag, const char* fmt, ...) ENGINE_PRINTF(3, 4);
void errorLog(const char* fmt, ...) ENGINE_PRINTF(1, 2);

}  // namespace engine
