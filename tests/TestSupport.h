// Shared helpers of the engine and game tests: a running scene, frame stepping, trace reads.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Trace.h"

namespace testing_support {

inline void stepFrames(int n) {
    for (int i = 0; i < n; ++i) engine::Director::getInstance()->step();
}

inline void stepSeconds(double seconds) {
    stepFrames(static_cast<int>(std::llround(seconds * 60)));
}

inline std::vector<std::string> traceLinesWith(const std::string& fragment) {
    std::vector<std::string> out;
    for (const auto& l : engine::Trace::instance().lines())
        if (l.find(fragment) != std::string::npos) out.push_back(l);
    return out;
}

// A fresh director with an empty running scene; everything is torn down afterwards.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::Director::reset();
        engine::Trace::instance().clear();
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        stepFrames(1);
    }
    void TearDown() override {
        engine::Director::reset();
        engine::Trace::instance().clear();
    }
    engine::Scene* scene = nullptr;
};

}  // namespace testing_support
