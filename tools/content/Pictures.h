// Placeholder pictures: an ARGB PNG of the manifest's size, filled or outlined in the colour of
// its kind word, or a simple silhouette (shape=NAME), so a player can tell what is what.
// A picture with a caption (text="Play", UTF-8, lang=CODE for its script's fonts) shows it over
// its drawn part (at=X,Y places it); the file name is only ever a small line at an edge, never
// the large centred text. "off" greys a picture and strikes it out; "used" draws a tool after its
// work; wire=... draws a stretch of a curved wire with its ends marked.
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

// A box for text: its centre and the most it may take.
struct TextBox {
    double cx, cy, maxWidth, maxHeight;
};

// Draws `text` centred in `box`, wrapped at words onto more lines when that lets it be larger,
// white with a dark rim; the font starts at largestPixels and shrinks until every line fits.
// `language` (a code such as "zh") picks the fonts for its script; empty leaves pango's choice.
void drawText(cairo_t* cr, const std::string& text, const TextBox& box, double largestPixels,
              const std::string& language);

// Draws `text` on the cairo context `cr` centred at (cx, cy), at most maxWidth x maxHeight,
// white with a dark rim; the font shrinks to fit and nothing is drawn below 6 px.
void drawFittedLabel(cairo_t* cr, const std::string& text, double cx, double cy, double maxWidth,
                     double maxHeight, double largestPixels);

}  // namespace content
