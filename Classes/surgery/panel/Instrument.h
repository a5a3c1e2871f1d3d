// What a panel tool is, whatever level it works in: its picture and anchor, its shadow, its
// cap, a bottle's front and pour emitter, a cotton's liquid. Where it works in a level (its tip,
// stand, targets, scale) is the level's ToolSpec row, which names one of these. The instruments
// several levels share are catalogued below; a level keeps its own for a tool only it has.
#pragma once

#include "engine/Types.h"

enum class CapKind { None, Bottle, Marker };  // how a cap leaves its tool on a pick and comes back

struct Instrument {
    const char* picture = nullptr;
    engine::Vec2 anchor{0.5f, 0};
    const char* shadow = nullptr;
    engine::Vec2 shadowAnchor{0.5f, 1};
    engine::Vec2 shadowNudge{};
    engine::Vec2 shadowScale{1, 1};
    CapKind capKind = CapKind::None;
    const char* cap = nullptr;
    const char* front = nullptr;    // a bottle's front picture, over the bottle
    const char* emitter = nullptr;  // a bottle's pour emitter
    const char* overlay = nullptr;  // a cotton's liquid, shown as it soaks

    // The same instrument hanging from another anchor, with its shadow elsewhere or sized
    // otherwise.
    constexpr Instrument anchoredAt(engine::Vec2 a) const {
        Instrument i = *this;
        i.anchor = a;
        return i;
    }
    constexpr Instrument shadowAt(engine::Vec2 nudge) const {
        Instrument i = *this;
        i.shadowNudge = nudge;
        return i;
    }
    constexpr Instrument shadowSized(engine::Vec2 scale) const {
        Instrument i = *this;
        i.shadowScale = scale;
        return i;
    }
};

namespace instruments {

inline constexpr Instrument kInjection{.picture = "Panel_Injuction.png",
                                       .shadow = "Panrl_Injuction_Shadow.png",
                                       .shadowNudge = {40, 0}};

inline constexpr Instrument kRedBottle{.picture = "Panel_Red_Bottal.png",
                                       .shadow = "Panel_Bottal_Shadow.png",
                                       .shadowNudge = {50, 0},
                                       .capKind = CapKind::Bottle,
                                       .cap = "Panel_Bottal_Cap.png",
                                       .front = "Panel_Red_Bottal_1.png",
                                       .emitter = "RedLiquid.plist"};

inline constexpr Instrument kGreenBottle{.picture = "Panel_Green_Bottal.png",
                                         .shadow = "Panel_Bottal_Shadow.png",
                                         .shadowNudge = {50, 0},
                                         .capKind = CapKind::Bottle,
                                         .cap = "Panel_Bottal_Cap.png",
                                         .front = "Panel_Green_Bottal_1.png",
                                         .emitter = "GreenLiquid.plist"};

// A cotton soaking up what the liquid picture shows.
constexpr Instrument cotton(const char* liquid) {
    return {.picture = "Cotton_scissor.png",
            .shadow = "Panel_Cotton_Scissor_Shadow.png",
            .shadowNudge = {90, 15},
            .overlay = liquid};
}
inline constexpr Instrument kRedCotton = cotton("RedCottonLiquid.png");
inline constexpr Instrument kGreenCotton = cotton("GreenCottonLiquid.png");
inline constexpr Instrument kBloodCotton = cotton("P6_blood.png");

inline constexpr Instrument kMarker{.picture = "Panel_Marker.png",
                                    .shadow = "Panel_Marker_Shadow.png",
                                    .shadowNudge = {50, 0},
                                    .capKind = CapKind::Marker,
                                    .cap = "Panel_Marker_Cap.png"};

inline constexpr Instrument kCutter{
    .picture = "Panel_Cutter.png", .shadow = "Panel_Cutter_Shadow.png", .shadowNudge = {50, 0}};

// The claw that holds a cut open.
inline constexpr Instrument kClaw{.picture = "P4_connector.png",
                                  .shadow = "P4_connector_Shadow.png",
                                  .shadowAnchor = {0.5f, 0.03f}};

inline constexpr Instrument kStapler{.picture = "Stepler_Close.png",
                                     .shadow = "Panel_Stepler_Shadow.png",
                                     .shadowNudge = {0, 20},
                                     .shadowScale = {0.8f, 0.8f}};

inline constexpr Instrument kNeedle{.picture = "needle.png",
                                    .anchor = {0.5f, 0.5f},
                                    .shadow = "needle_Shadow.png",
                                    .shadowAnchor = {0.5f, 0.12f}};

inline constexpr Instrument kScrewMachine{.picture = "P4_Drill_1.png",
                                          .anchor = {0.5f, 0.2f},
                                          .shadow = "P4_metal_bone_shadow.png",
                                          .shadowAnchor = {0.5f, 0.4f}};

}  // namespace instruments
