// What the native entry points share: the Java class that loads the library, and the guard that
// keeps a C++ exception from crossing into the JVM (it is logged and the call answers a default).
#pragma once

#include <exception>
#include <utility>

#include "engine/Log.h"

namespace glue {

// The host's renderer; it loads the library, so its class loader is the app's.
inline constexpr const char* kRendererClass = "com/brivano/wardlark/WardlarkRenderer";

template <class T, class Body>
T guarded(const char* entry, T fallback, Body&& body) noexcept {
    try {
        return std::forward<Body>(body)();
    } catch (const std::exception& e) {
        engine::errorLog("%s: %s", entry, e.what());
    } catch (...) {
        engine::errorLog("%s: unknown exception", entry);
    }
    return fallback;
}

template <class Body>
void guarded(const char* entry, Body&& body) noexcept {
    guarded(entry, 0, [&] {
        std::forward<Body>(body)();
        return 0;
    });
}

}  // namespace glue
