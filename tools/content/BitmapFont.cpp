/*
 * Paints a set of glyphs onto one page picture and writes the text file that says where each lies.
 * writeBitmapFont checks both manifest entries, then walks the characters once, measuring, placing
 * and painting each and keeping its cell in a Glyph. The picture is saved first, and the text is
 * written only if that worked. Failures are reported through reportError and returned as false.
 */
#include "BitmapFont.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "Palette.h"

namespace content {

namespace {

// Visible rim in pixels. The cell margin and the stroke width are both derived from it, so they
// change together.
constexpr int kRim = 2;
constexpr int kSpacing = 4;

struct Glyph {
    int id, x, y, width, height, xoffset, yoffset, advance;
};

}  // namespace

bool writeBitmapFont(const Entry& font, const Entry& page, const std::string& outDir) {
    int pixels = 0;
    auto pageSize = parsePixelSize(page.size);
    if (std::sscanf(font.size.c_str(), "%dpx", &pixels) != 1 || pixels < 6 || !pageSize) {
        reportError(font.name, "manifest line " + std::to_string(font.line) +
                                   ": want a size like 44px and a WxH page picture");
        return false;
    }
    Colour colour = lookColour(font.look).value_or(Colour{1, 0.86, 0.2, 1});
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pageSize->width, pageSize->height);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* desc = pango_font_description_from_string("Sans Bold");
    // An absolute size is in device units times PANGO_SCALE, so 44px gives 44-pixel type at any
    // resolution setting.
    pango_font_description_set_absolute_size(desc, pixels * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);

    pango_layout_set_text(layout, "Mg", -1);
    int lineHeight = 0, unused = 0;
    pango_layout_get_pixel_size(layout, &unused, &lineHeight);
    int base = pango_layout_get_baseline(layout) / PANGO_SCALE;

    // Each glyph's cell holds its ink (which may reach past its advance), its rim and a pixel
    // of smoothing; cells sit kSpacing apart on shelves, so sampling one never reads another.
    std::vector<Glyph> glyphs;
    int x = 0, y = 0, shelf = 0;
    bool fits = true;
    for (int id = 32; id < 127; ++id) {
        char text[2] = {char(id), 0};
        pango_layout_set_text(layout, text, -1);
        PangoRectangle ink, logical;
        pango_layout_get_pixel_extents(layout, &ink, &logical);
        // A blank takes no room on the page, but its entry must stay, because its advance is what
        // moves the pen between words.
        if (id == 32 || ink.width <= 0) {
            glyphs.push_back({id, 0, 0, 0, 0, 0, 0, logical.width});
            continue;
        }
        int margin = kRim + 1;
        int cellW = ink.width + 2 * margin, cellH = ink.height + 2 * margin;
        // Starts a new shelf below the tallest cell of the last one. On a page 256 wide, a 26-wide
        // cell at x 240 would end at 266, so it goes to x 0, and y grows by the shelf height plus
        // 4.
        if (x + cellW > pageSize->width) {
            x = 0;
            y += shelf + kSpacing;
            shelf = 0;
        }
        if (y + cellH > pageSize->height) {
            fits = false;
            break;
        }
        // Shifts the pen so that the ink, not the origin, starts at the margin. With x 0, margin 3
        // and ink.x 2 the origin is 1 and the ink begins at 3. The stored xoffset is then -1,
        // which puts the ink back at pen + 2 when the cell is drawn.
        int originX = x + margin - ink.x, originY = y + margin - ink.y;
        cairo_move_to(cr, originX, originY);
        pango_cairo_layout_path(cr, layout);
        cairo_set_source_rgba(cr, 0.1, 0.08, 0.05, 0.9);
        // A stroke is centred on the outline, so a width of 4 leaves 2 pixels outside. The fill
        // must come second to cover the inner half, and it needs the path that the preserving
        // stroke keeps.
        cairo_set_line_width(cr, 2 * kRim);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke_preserve(cr);
        cairo_set_source_rgba(cr, colour.r, colour.g, colour.b, 1);
        cairo_fill(cr);
        glyphs.push_back({id, x, y, cellW, cellH, ink.x - margin, ink.y - margin, logical.width});
        x += cellW + kSpacing;
        shelf = std::max(shelf, cellH);
    }
    pango_font_description_free(desc);
    g_object_unref(layout);
    cairo_destroy(cr);

    // Running out of page only leaves the loop, so the releases above and below serve that case
    // too.
    bool ok = fits;
    if (!fits) reportError(font.name, "the glyphs do not fit on " + page.name + " " + page.size);
    std::string pagePath = outDir + "/" + page.name;
    if (ok && cairo_surface_write_to_png(surface, pagePath.c_str()) != CAIRO_STATUS_SUCCESS) {
        reportError(page.name, "cannot write the font page");
        ok = false;
    }
    cairo_surface_destroy(surface);
    if (!ok) return false;

    std::ostringstream fnt;
    fnt << "info face=\"Sans\" size=" << pixels
        << " bold=1 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 "
           "spacing="
        << kSpacing << "," << kSpacing << "\n"
        << "common lineHeight=" << lineHeight << " base=" << base << " scaleW=" << pageSize->width
        << " scaleH=" << pageSize->height << " pages=1 packed=0\n"
        << "page id=0 file=\"" << page.name << "\"\n"
        << "chars count=" << glyphs.size() << "\n";
    for (const auto& g : glyphs) {
        fnt << "char id=" << g.id << " x=" << g.x << " y=" << g.y << " width=" << g.width
            << " height=" << g.height << " xoffset=" << g.xoffset << " yoffset=" << g.yoffset
            << " xadvance=" << g.advance << " page=0 chnl=15\n";
    }
    std::ofstream out(outDir + "/" + font.name, std::ios::binary | std::ios::trunc);
    out << fnt.str();
    if (!out) reportError(font.name, "cannot write the font");
    return bool(out);
}

}  // namespace content
