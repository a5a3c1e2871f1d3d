// The bitmap font: an AngelCode BMFont text file (info, common, page, chars, char lines)
// and its page picture, with every printable ASCII glyph drawn by pango in a bright colour
// with a dark rim so it reads over any picture.
// Rules: the page has exactly the size its manifest line gives; a glyph's cell holds all of its
// ink and rim (xoffset/yoffset place the cell against the pen and the line top), cells never
// overlap and keep a gap, and xadvance is the glyph's own advance.
#pragma once

#include <string>

#include "ManifestFile.h"

namespace content {

// `font` is the .fnt line (size "44px", look "yellow page=font.png"), `page` the picture line.
bool writeBitmapFont(const Entry& font, const Entry& page, const std::string& outDir);

}  // namespace content
