/*
 * Turns the words of a manifest look into fixed colours through one small table, and derives
 * lighter or darker shades and a repeatable number from a file name.
 */
#include "Palette.h"

#include <algorithm>

#include "ManifestFile.h"

namespace content {

namespace {

struct NamedColour {
    const char* name;
    Colour colour;
};

const NamedColour kColours[] = {
    {"red", {0.86, 0.16, 0.16, 1}},   {"green", {0.25, 0.72, 0.30, 1}},
    {"blue", {0.22, 0.45, 0.85, 1}},  {"yellow", {1.00, 0.86, 0.20, 1}},
    {"gold", {1.00, 0.75, 0.15, 1}},  {"orange", {1.00, 0.55, 0.15, 1}},
    {"pink", {1.00, 0.45, 0.70, 1}},  {"cyan", {0.35, 0.85, 0.95, 1}},
    {"white", {1.00, 1.00, 1.00, 1}}, {"black", {0.00, 0.00, 0.00, 1}},
    {"brown", {0.45, 0.28, 0.14, 1}}, {"grey", {0.55, 0.55, 0.58, 1}},
};

}  // namespace

std::optional<Colour> namedColour(const std::string& word) {
    for (const auto& c : kColours) {
        if (word == c.name) return c.colour;
    }
    return {};
}

std::optional<Colour> lookColour(const std::string& look) {
    for (const auto& word : lookWords(look)) {
        if (auto c = namedColour(word)) return c;
    }
    return {};
}

uint32_t nameHash(const std::string& name) {
    uint32_t h = 2166136261u;
    // The unsigned char keeps bytes above 127 from being sign-extended, so a UTF-8 name hashes the
    // same on every platform.
    for (unsigned char ch : name) {
        h ^= ch;
        h *= 16777619u;
    }
    return h;
}

Colour shade(Colour c, double amount) {
    // Lightening moves each channel towards 1 and darkening scales it towards 0: 0.6 becomes 0.8
    // at 0.5 and 0.3 at -0.5.
    auto mix = [amount](double v) { return amount >= 0 ? v + (1 - v) * amount : v * (1 + amount); };
    return {std::clamp(mix(c.r), 0.0, 1.0), std::clamp(mix(c.g), 0.0, 1.0),
            std::clamp(mix(c.b), 0.0, 1.0), c.a};
}

}  // namespace content
