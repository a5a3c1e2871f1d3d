// Named colours of the placeholder art, shared by pictures, particles, skeletons and the font,
// so a look word such as "red" means the same colour everywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace content {

struct Colour {
    double r = 0, g = 0, b = 0, a = 1;
};

// A colour name ("red", "gold", ...) or nothing for any other word.
std::optional<Colour> namedColour(const std::string& word);

// The first colour name among the words of a look.
std::optional<Colour> lookColour(const std::string& look);

// A stable 32-bit hash (FNV-1a) of a file name: seeds noise and tints so reruns match.
uint32_t nameHash(const std::string& name);

// The colour made lighter (amount > 0) or darker (amount < 0), amount in -1..1.
Colour shade(Colour c, double amount);

}  // namespace content
