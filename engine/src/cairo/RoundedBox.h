// The rounded, outlined box of one colour that stands for a skeleton attachment without a
// picture region.
#pragma once

#include "engine/Texture.h"
#include "engine/Types.h"

namespace engine {

// At most 2048 pixels a side, at least 1.
Texture* makeRoundedBox(float width, float height, Color4B color);

}  // namespace engine
