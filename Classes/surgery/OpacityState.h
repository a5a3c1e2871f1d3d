// A sprite's opacity doubles as its state wherever a piece must answer once: 255 armed (a pick
// or tap counts), 254 placed or spent (it counts no more, and looks the same), 253 parked (a tool
// waiting off its plate). The three values differ by too little to see, so the state never shows.
// Every screen and level reads and writes these states through the helpers below, never bare.
#pragma once

#include <cstdint>

#include "engine/Node.h"

namespace opacity_state {

constexpr uint8_t kParked = 253;
constexpr uint8_t kPlaced = 254;
constexpr uint8_t kArmed = 255;

inline bool isArmed(const engine::Node* node) {
    return node->getOpacity() == kArmed;
}
inline bool isPlaced(const engine::Node* node) {
    return node->getOpacity() == kPlaced;
}
inline bool isParked(const engine::Node* node) {
    return node->getOpacity() == kParked;
}

inline void arm(engine::Node* node) {
    node->setOpacity(kArmed);
}
inline void markPlaced(engine::Node* node) {
    node->setOpacity(kPlaced);
}
inline void park(engine::Node* node) {
    node->setOpacity(kParked);
}

}  // namespace opacity_state
