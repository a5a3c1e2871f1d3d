// Skeletons in the engine's own JSON format, their text atlases, from manifest lines:
//   NAME.json  skeleton  WxH   Anim:seconds,Anim:seconds page=PAGE.png
//   NAME.atlas atlas     WxH   page=PAGE.png
// The figure is a small body of seven bones (hips, body, head, two arms, two legs) standing
// on the root at the bottom centre and fitting the WxH box; each animation moves a few of
// them and ends in its first pose, so looping never jumps.
#pragma once

#include <string>

#include "ManifestFile.h"

namespace content {

bool writeSkeleton(const Entry& entry, const std::string& outDir);
bool writeAtlas(const Entry& entry, const std::string& outDir);

// The JSON text of a skeleton entry; empty (and an error reported) on a malformed entry.
std::string skeletonJson(const Entry& entry);

}  // namespace content
