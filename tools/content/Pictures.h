// Placeholder pictures: an ARGB PNG of the manifest's size, filled or outlined in the colour of
// its kind word and labelled with its file name, so a screenshot tells what is what.
// Rules: the PNG is exactly the manifest's size; "clear" pictures are fully transparent and
// "solid" ones fully opaque without a label; hole=X,Y,R words clear discs (y up, as the game).
#pragma once

#include <cairo.h>

#include <string>

#include "ManifestFile.h"

namespace content {

// Draws `entry` into `outDir`/name. False (and one reported error) when the size is malformed
// or the file cannot be written.
bool writePicture(const Entry& entry, const std::string& outDir);

// Draws `text` on the cairo context `cr` centred at (cx, cy), at most maxWidth x maxHeight,
// white with a dark rim; the font shrinks to fit and nothing is drawn below 6 px.
void drawFittedLabel(cairo_t* cr, const std::string& text, double cx, double cy, double maxWidth,
                     double maxHeight, double largestPixels);

}  // namespace content
