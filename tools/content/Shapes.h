// Simple vector silhouettes for the placeholder pictures whose shape carries their meaning:
// the ambulance, the people of the story pictures, the tools, the map's props and the organs and
// bones at the centre of a level (heart, lungs, brain, bone, skull, joint).
// A manifest look names one with `shape=NAME` (see shapeNames()); the shape is drawn inside the
// picture's box in the picture's colour, so the PNG keeps exactly its listed size.
#pragma once

#include <cairo.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Palette.h"

namespace content {

struct ShapeStyle {
    Colour colour;
    bool used = false;       // the tool after its work: empty, soaked, closed
    bool faceLeft = false;   // the ambulance: which way it heads
    bool frontView = false;  // the ambulance: coming down the road (we see its front)
    bool sick = false;       // an organ with a dark patch: the part to take out or mend
    bool cracked = false;    // a bone with a crack across it
    // Where a tool's working end is, in its 100 x 100 box (y down): the drill points its bit
    // there, so the drawn tip is where the level's hit test acts.
    std::optional<std::pair<double, double>> tip;
};

// Every name `shape=` accepts.
const std::vector<std::string>& shapeNames();

// Draws shape `name` filling a w x h box at the origin; false for a name it does not know.
bool drawShape(cairo_t* cr, const std::string& name, double w, double h, const ShapeStyle& style);

}  // namespace content
