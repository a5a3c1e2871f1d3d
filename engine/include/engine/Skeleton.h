// Skeletal animation: the atlas (SkeletonAtlas.h), the parsed skeleton (SkeletonData.h) and the
// node that poses and draws it (SkeletonNode.h), for code that uses all three.
#pragma once

#include "engine/SkeletonAtlas.h"
#include "engine/SkeletonData.h"
#include "engine/SkeletonNode.h"
