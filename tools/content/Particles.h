// Particle property lists (Apple XML plist) with the standard emitter keys, from a manifest
// line whose size is "endless" (duration -1) or "burst Ns" and whose look is a colour and a
// style word ("red spurt", "gold ring", ... "texture=NAME" names the particle picture).
// Rules: bursts emit all their particles within their duration; endless systems keep a
// steady rate of maxParticles / particleLifespan.
#pragma once

#include <string>

#include "ManifestFile.h"

namespace content {

bool writeParticle(const Entry& entry, const std::string& outDir);

// The plist text of one particle entry; empty (and an error reported) when the size or the
// style is not understood.
std::string particlePlist(const Entry& entry);

}  // namespace content
