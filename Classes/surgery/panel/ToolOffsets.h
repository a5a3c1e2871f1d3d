// Where a panel tool stands against the finger, and where its working tip is, from the size of
// its picture (w, h, already times the design scale): the offsets several levels' tool tables
// share. A level keeps its own for a tool only it has.
#pragma once

#include "engine/Types.h"

namespace tool_offsets {

inline engine::Vec2 hangsBelowLeft(float w, float h) {
    return {-w / 2, -h};
}
inline engine::Vec2 hangsBelowRight(float w, float h) {
    return {w / 2, -h};
}
inline engine::Vec2 lowerLeftCorner(float w, float h) {
    return {-w, -h};
}
inline engine::Vec2 hangsHalfBelow(float, float h) {
    return {0, -h / 2};
}
inline engine::Vec2 halfDownLeft(float w, float h) {
    return {-w / 2, -h / 2};
}
inline engine::Vec2 halfAbove(float, float h) {
    return {0, h / 2};
}
inline engine::Vec2 cottonTip(float, float h) {
    return {-50, h - 110};
}
inline engine::Vec2 clawGrip(float w, float) {
    return {-w / 2 + 120, -80};
}
inline engine::Vec2 needleTip(float w, float h) {
    return {w / 2 - 25, h};
}
inline engine::Vec2 screwMachineTip(float, float) {
    return {144, 160};
}

}  // namespace tool_offsets
