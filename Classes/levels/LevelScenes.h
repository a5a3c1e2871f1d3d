// The table of the ten surgery scenes, by level number: the one place the shell learns which
// class plays which level, so the story includes this header and no level's.
#pragma once

#include "engine/Scene.h"

class LevelScenes {
  public:
    using SceneBuilder = engine::Scene* (*)();
    static constexpr int kCount = 10;

    // The builder of level `level`'s scene (1 to kCount), or null for any other number.
    static SceneBuilder builderOf(int level);
};
