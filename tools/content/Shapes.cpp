#include "Shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>

namespace content {

namespace {

const Colour kInk{0.12, 0.12, 0.14, 0.9};
const Colour kWhite{0.97, 0.97, 0.97, 1};
const Colour kSteel{0.78, 0.80, 0.84, 1};
const Colour kRed{0.86, 0.12, 0.12, 1};
const Colour kSkin{0.96, 0.78, 0.62, 1};
const Colour kGlass{0.60, 0.82, 0.95, 1};

void set(cairo_t* cr, Colour c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

// Fills the current path in `fill` and rims it in dark ink, so every part reads on any ground.
void paint(cairo_t* cr, Colour fill, double rim = 1.5) {
    set(cr, fill);
    cairo_fill_preserve(cr);
    set(cr, kInk);
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, rim);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void rect(cairo_t* cr, double x0, double y0, double x1, double y1, Colour fill) {
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    paint(cr, fill);
}

void oval(cairo_t* cr, double cx, double cy, double rx, double ry, Colour fill) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, rx, ry);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    paint(cr, fill);
}

void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points, Colour fill) {
    bool first = true;
    for (auto [x, y] : points) {
        if (first)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
        first = false;
    }
    cairo_close_path(cr);
    paint(cr, fill);
}

// A thick line with a dark rim: blades, arms, sticks.
void bar(cairo_t* cr, double x0, double y0, double x1, double y1, double width, Colour fill) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    set(cr, kInk);
    cairo_set_line_width(cr, width + 3);
    cairo_stroke_preserve(cr);
    set(cr, fill);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void redCross(cairo_t* cr, double cx, double cy, double size) {
    double arm = size / 2, thick = size / 6;
    cairo_rectangle(cr, cx - arm, cy - thick, 2 * arm, 2 * thick);
    cairo_rectangle(cr, cx - thick, cy - arm, 2 * thick, 2 * arm);
    set(cr, kRed);
    cairo_fill(cr);
}

// Shapes drawn in a design box of `unitW` x `unitH` units, scaled to the picture. Uniform
// shapes (vehicles, people) keep their proportions and sit centred; tools stretch to the box.
void frame(cairo_t* cr, double w, double h, double unitW, double unitH, bool uniform) {
    if (uniform) {
        double s = std::min(w / unitW, h / unitH);
        cairo_translate(cr, (w - unitW * s) / 2, (h - unitH * s) / 2);
        cairo_scale(cr, s, s);
    } else {
        cairo_scale(cr, w / unitW, h / unitH);
    }
}

// ---- the ambulance: drawn heading right, mirrored to head left

void ambulance(cairo_t* cr, double w, double h, const ShapeStyle& s) {
    frame(cr, w, h, 110, 80, true);
    if (s.faceLeft) {
        cairo_translate(cr, 110, 0);
        cairo_scale(cr, -1, 1);
    }
    rect(cr, 40, 10, 50, 18, {0.2, 0.4, 0.95, 1});  // the siren
    rect(cr, 6, 18, 76, 62, kWhite);
    polygon(cr, {{76, 28}, {94, 28}, {106, 46}, {106, 62}, {76, 62}}, kWhite);
    rect(cr, 6, 46, 106, 52, kRed);
    redCross(cr, 40, 33, 20);
    if (s.frontView) {
        polygon(cr, {{80, 31}, {93, 31}, {102, 44}, {80, 44}}, kGlass);  // windscreen
        oval(cr, 103, 55, 3, 3, {1, 0.9, 0.2, 1});                       // headlight
    } else {
        rect(cr, 8, 22, 22, 42, kGlass);  // the rear doors' window
        cairo_move_to(cr, 15, 20);
        cairo_line_to(cr, 15, 60);
        set(cr, kInk);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        rect(cr, 4, 52, 8, 58, kRed);  // tail light
    }
    oval(cr, 26, 64, 9, 9, {0.15, 0.15, 0.15, 1});
    oval(cr, 86, 64, 9, 9, {0.15, 0.15, 0.15, 1});
    oval(cr, 26, 64, 3.5, 3.5, kSteel);
    oval(cr, 86, 64, 3.5, 3.5, kSteel);
}

// ---- people, in a 100 x 100 box standing on its bottom

void doctor(cairo_t* cr, double x, double y, double size) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, size / 100, size / 100);
    rect(cr, 36, 80, 46, 100, {0.25, 0.35, 0.6, 1});
    rect(cr, 54, 80, 64, 100, {0.25, 0.35, 0.6, 1});
    polygon(cr, {{28, 36}, {72, 36}, {76, 84}, {24, 84}}, kWhite);  // the coat
    bar(cr, 28, 42, 14, 70, 8, kWhite);
    bar(cr, 72, 42, 86, 70, 8, kWhite);
    oval(cr, 50, 22, 14, 15, kSkin);
    rect(cr, 36, 4, 64, 13, kWhite);  // cap
    redCross(cr, 50, 8.5, 8);
    redCross(cr, 40, 50, 10);
    cairo_restore(cr);
}

void baby(cairo_t* cr, double cx, double cy, double size) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_scale(cr, size / 100, size / 100);
    oval(cr, 8, 0, 34, 22, {0.75, 0.88, 1, 1});  // the swaddle
    oval(cr, -30, -4, 18, 17, kSkin);
    oval(cr, -35, -8, 2.5, 2.5, kInk);
    oval(cr, -26, -8, 2.5, 2.5, kInk);
    cairo_restore(cr);
}

// A patient lying in bed, head on the left.
void patient(cairo_t* cr, double x, double y, double width) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, width / 100, width / 100);
    rect(cr, 0, 30, 100, 42, {0.55, 0.55, 0.6, 1});  // the bed
    rect(cr, 4, 42, 8, 60, {0.4, 0.4, 0.45, 1});
    rect(cr, 92, 42, 96, 60, {0.4, 0.4, 0.45, 1});
    rect(cr, 2, 20, 26, 30, kWhite);                                              // pillow
    oval(cr, 16, 14, 10, 10, kSkin);                                              // head
    polygon(cr, {{24, 30}, {28, 16}, {96, 18}, {98, 30}}, {0.55, 0.75, 0.9, 1});  // blanket
    cairo_restore(cr);
}

void scene(cairo_t* cr, double w, double h, bool withBaby) {
    frame(cr, w, h, 100, 100, true);
    rect(cr, 0, 92, 100, 100, {0.8, 0.75, 0.68, 1});  // floor
    patient(cr, 8, 48, 62);
    doctor(cr, 68, 44, 48);
    if (withBaby) baby(cr, 52, 56, 20);
}

// ---- tools, drawn standing up in a stretched 100 x 100 box

void syringe(cairo_t* cr, const ShapeStyle& s) {
    rect(cr, 30, 0, 70, 6, kSteel);
    rect(cr, 46, 6, 54, 22, kSteel);
    rect(cr, 32, 22, 68, 76, {0.95, 0.97, 1, 0.9});
    if (!s.used) rect(cr, 32, 40, 68, 76, s.colour);  // full before the injection
    for (double y : {32.0, 44.0, 56.0, 68.0}) rect(cr, 32, y, 42, y + 1, kInk);
    auto [tx, ty] = s.tip.value_or(std::pair{50.0, 98.0});  // the needle reaches the tip
    bar(cr, 50, 76, tx, ty, 2, kSteel);
}

void bottle(cairo_t* cr, const ShapeStyle& s) {
    rect(cr, 30, 2, 70, 16, {0.25, 0.25, 0.28, 1});
    rect(cr, 36, 16, 64, 32, s.colour);
    cairo_new_path(cr);
    cairo_move_to(cr, 36, 32);
    cairo_curve_to(cr, 10, 36, 10, 40, 10, 50);
    cairo_line_to(cr, 10, 96);
    cairo_line_to(cr, 90, 96);
    cairo_line_to(cr, 90, 50);
    cairo_curve_to(cr, 90, 40, 90, 36, 64, 32);
    cairo_close_path(cr);
    paint(cr, s.colour);
    rect(cr, 18, 56, 82, 80, kWhite);
    redCross(cr, 50, 68, 16);
}

void cotton(cairo_t* cr, const ShapeStyle& s) {
    bar(cr, 50, 30, 50, 96, 6, {0.92, 0.9, 0.85, 1});
    Colour puff = s.used ? s.colour : kWhite;
    oval(cr, 50, 20, 26, 16, puff);
    oval(cr, 38, 26, 14, 10, puff);
    oval(cr, 62, 26, 14, 10, puff);
}

void marker(cairo_t* cr, const ShapeStyle& s) {
    rect(cr, 30, 20, 70, 82, s.colour);
    auto [tx, ty] = s.tip.value_or(std::pair{50.0, 99.0});  // the nib points at the tip
    polygon(cr, {{32, 82}, {68, 82}, {tx, ty}}, {0.1, 0.15, 0.6, 1});
    if (!s.used) rect(cr, 26, 2, 74, 30, shade(s.colour, -0.3));  // capped until it draws
    rect(cr, 36, 44, 64, 60, kWhite);
}

void knife(cairo_t* cr, const ShapeStyle& s) {
    if (s.tip && s.tip->second > 50) {  // held blade down: the handle on top, the point at the tip
        auto [tx, ty] = *s.tip;
        rect(cr, 38, 2, 62, 56, s.colour);
        for (double y : {16.0, 28.0, 40.0}) rect(cr, 42, y, 58, y + 2, shade(s.colour, -0.3));
        polygon(cr, {{40, 56}, {60, 56}, {60, 72}, {tx, ty}, {40, 64}}, kSteel);
        return;
    }
    polygon(cr, {{40, 44}, {60, 44}, {60, 14}, {44, 1}, {40, 8}}, kSteel);
    rect(cr, 38, 44, 62, 98, s.colour);
    for (double y : {58.0, 70.0, 82.0}) rect(cr, 42, y, 58, y + 2, shade(s.colour, -0.3));
}

// Scissors and tongs: two arms crossing at a pivot, rings at the handle end.
void scissors(cairo_t* cr, const ShapeStyle& s, double pivotY, double armWidth) {
    double spread = s.used ? 0 : 26;  // open until the cut; "used" draws them closed
    bar(cr, 34, 86, 50 + spread, 2, armWidth, kSteel);
    bar(cr, 66, 86, 50 - spread, 2, armWidth, kSteel);
    oval(cr, 50, pivotY, 4, 3, kInk);
    for (double x : {30.0, 70.0}) {
        cairo_new_sub_path(cr);
        cairo_save(cr);
        cairo_translate(cr, x, 88);
        cairo_scale(cr, 14, 9);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        set(cr, kInk);
        cairo_set_line_width(cr, 6);
        cairo_stroke_preserve(cr);
        set(cr, s.colour);
        cairo_set_line_width(cr, 3.5);
        cairo_stroke(cr);
    }
}

void stapler(cairo_t* cr, const ShapeStyle& s) {
    rect(cr, 6, 78, 94, 94, {0.3, 0.3, 0.34, 1});
    cairo_save(cr);
    cairo_translate(cr, 12, 74);
    cairo_rotate(cr, s.used ? 0 : -0.45);  // "used" is closed, else the jaws stand open
    rect(cr, 0, -14, 84, 0, s.colour);
    cairo_restore(cr);
    oval(cr, 12, 74, 5, 5, kInk);
}

void needle(cairo_t* cr, const ShapeStyle&) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, 50, 10);
    cairo_curve_to(cr, 20, 40, 80, 60, 50, 96);
    set(cr, kInk);
    cairo_set_line_width(cr, 7);
    cairo_stroke_preserve(cr);
    set(cr, kSteel);
    cairo_set_line_width(cr, 4);
    cairo_stroke(cr);
    cairo_restore(cr);
    oval(cr, 50, 8, 5, 4, {1, 1, 1, 0});
}

// A power drill or screw machine: body, grip and chuck behind a bit that ends at the tool's tip
// (by default pointing right, level with the top of the body).
void drill(cairo_t* cr, const ShapeStyle& s) {
    auto [tx, ty] = s.tip.value_or(std::pair{98.0, 35.0});
    double angle = std::atan2(ty - 45, tx - 50);
    cairo_save(cr);
    cairo_translate(cr, tx, ty);
    cairo_rotate(cr, angle);
    if (std::cos(angle) < 0) cairo_scale(cr, 1, -1);     // the grip always hangs down
    bar(cr, -24, 0, -1, 0, 4, kSteel);                   // the bit
    rect(cr, -32, -7, -24, 7, kSteel);                   // the chuck
    rect(cr, -80, -16, -32, 16, s.colour);               // the body
    rect(cr, -66, 16, -48, 48, shade(s.colour, -0.25));  // the grip
    cairo_restore(cr);
}

// A chest or heart spreader: a crossbar with a crank, and two arms down the sides whose hooks
// hold the edges of the cut apart, leaving the middle open to see.
void spreader(cairo_t* cr, const ShapeStyle& s) {
    bar(cr, 8, 10, 92, 10, 6, kSteel);
    oval(cr, 50, 10, 7, 6, s.colour);
    for (double side : {1.0, -1.0}) {
        double x = side > 0 ? 12 : 88;
        bar(cr, x, 10, x, 80, 5, kSteel);
        cairo_save(cr);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, x, 80);
        cairo_curve_to(cr, x, 94, x + side * 14, 96, x + side * 16, 84);
        set(cr, kInk);
        cairo_set_line_width(cr, 8);
        cairo_stroke_preserve(cr);
        set(cr, kSteel);
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

// The head strikes with its face at the tip: by default the head is on top.
void hammer(cairo_t* cr, const ShapeStyle& s) {
    double headY = s.tip ? std::clamp(s.tip->second, 14.0, 86.0) : 16;
    Colour wood{0.6, 0.4, 0.2, 1};
    if (headY > 50)
        rect(cr, 42, 2, 58, headY, wood);
    else
        rect(cr, 42, headY, 58, 98, wood);
    rect(cr, 8, headY - 12, 92, headY + 12, s.colour);
}

void screwdriver(cairo_t* cr, const ShapeStyle& s) {
    auto [tx, ty] = s.tip.value_or(std::pair{50.0, 4.0});  // the blade's edge at the tip
    bar(cr, 50, 56, tx, ty, 6, kSteel);
    rect(cr, 34, 56, 66, 98, s.colour);
}

void bolt(cairo_t* cr, const ShapeStyle&) {
    rect(cr, 34, 18, 66, 96, kSteel);
    for (double y = 28; y < 94; y += 10) bar(cr, 34, y, 66, y + 5, 1.5, kSteel);
    rect(cr, 14, 2, 86, 18, kSteel);
}

void spray(cairo_t* cr, const ShapeStyle& s) {
    rect(cr, 22, 26, 78, 98, s.colour);
    rect(cr, 36, 10, 64, 26, kWhite);
    rect(cr, 64, 12, 84, 18, kSteel);
}

void tree(cairo_t* cr, double w, double h) {
    frame(cr, w, h, 100, 100, false);
    rect(cr, 42, 62, 58, 98, {0.5, 0.32, 0.16, 1});
    oval(cr, 50, 36, 40, 32, {0.2, 0.6, 0.25, 1});
}

void house(cairo_t* cr, double w, double h, const ShapeStyle& s) {
    frame(cr, w, h, 100, 100, false);
    rect(cr, 14, 44, 86, 96, s.colour);
    polygon(cr, {{4, 46}, {50, 6}, {96, 46}}, {0.75, 0.25, 0.2, 1});
    rect(cr, 42, 66, 58, 96, {0.5, 0.32, 0.16, 1});
    rect(cr, 22, 56, 36, 70, kGlass);
    rect(cr, 64, 56, 78, 70, kGlass);
}

void tent(cairo_t* cr, double w, double h, const ShapeStyle& s) {
    frame(cr, w, h, 100, 100, false);
    polygon(cr, {{4, 96}, {50, 8}, {96, 96}}, s.colour);
    polygon(cr, {{38, 96}, {50, 50}, {62, 96}}, shade(s.colour, -0.4));
}

void cloud(cairo_t* cr, double w, double h) {
    frame(cr, w, h, 100, 100, false);
    cairo_new_path(cr);
    for (auto [x, y, r] : {std::tuple{30.0, 60.0, 22.0}, {52.0, 44.0, 28.0}, {74.0, 60.0, 20.0}}) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    }
    cairo_rectangle(cr, 30, 60, 44, 22);
    set(cr, {1, 1, 1, 0.9});
    cairo_fill(cr);
}

// ---- the hint hand: a hand pointing up, in a 100 x 100 box

void hand(cairo_t* cr, double w, double h, const ShapeStyle& s) {
    frame(cr, w, h, 100, 100, true);
    for (double x : {58.0, 70.0, 82.0}) oval(cr, x, 56, 7, 9, s.colour);  // the folded fingers
    bar(cr, 24, 70, 14, 50, 12, s.colour);                                // the thumb
    cairo_new_path(cr);
    cairo_move_to(cr, 22, 58);
    cairo_line_to(cr, 88, 58);
    cairo_curve_to(cr, 92, 80, 84, 98, 58, 98);
    cairo_curve_to(cr, 34, 98, 22, 84, 22, 58);
    cairo_close_path(cr);
    paint(cr, s.colour, 2);                // the palm
    bar(cr, 40, 60, 40, 8, 14, s.colour);  // the pointing finger
    oval(cr, 40, 8, 4, 3, shade(s.colour, 0.5));
}

// ---- organs and bones, drawn in a stretched 100 x 100 box in the picture's colour

// A dark patch on an organ: the part that is ill.
void sickPatch(cairo_t* cr, double cx, double cy, double r) {
    oval(cr, cx, cy, r, r * 0.8, {0.35, 0.28, 0.12, 0.9});
    oval(cr, cx - r * 0.3, cy - r * 0.2, r * 0.35, r * 0.3, {0.5, 0.42, 0.15, 0.9});
}

// Thin dark strokes: folds, sutures, the lines inside an organ.
void strokes(cairo_t* cr, std::initializer_list<std::array<double, 8>> curves, double width) {
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (const auto& c : curves) {
        cairo_move_to(cr, c[0], c[1]);
        cairo_curve_to(cr, c[2], c[3], c[4], c[5], c[6], c[7]);
    }
    set(cr, {kInk.r, kInk.g, kInk.b, 0.55});
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
    cairo_restore(cr);
    cairo_restore(cr);
}

void heart(cairo_t* cr, const ShapeStyle& s) {
    bar(cr, 58, 34, 60, 6, 9, shade(s.colour, -0.15));  // the aorta
    bar(cr, 60, 6, 78, 8, 7, shade(s.colour, -0.15));
    bar(cr, 42, 32, 34, 6, 8, {0.35, 0.45, 0.8, 1});  // the vein
    cairo_new_path(cr);
    cairo_move_to(cr, 52, 96);
    cairo_curve_to(cr, 20, 78, 4, 58, 8, 38);
    cairo_curve_to(cr, 12, 20, 36, 16, 50, 32);
    cairo_curve_to(cr, 62, 16, 90, 20, 92, 40);
    cairo_curve_to(cr, 94, 62, 78, 80, 52, 96);
    cairo_close_path(cr);
    paint(cr, s.colour, 2);
    oval(cr, 30, 40, 9, 6, shade(s.colour, 0.35));  // the shine
    strokes(cr, {{54, 34, 44, 52, 60, 70, 50, 92}}, 2);
    if (s.sick) sickPatch(cr, 64, 56, 12);
}

// One lung, the windpipe side on the right (mirror for the other).
void lungLobe(cairo_t* cr, const ShapeStyle& s, double x0, double x1) {
    double w = x1 - x0;
    cairo_new_path(cr);
    cairo_move_to(cr, x1, 20);
    cairo_curve_to(cr, x1 - w * 0.1, 6, x0 + w * 0.2, 4, x0 + w * 0.1, 40);
    cairo_curve_to(cr, x0, 70, x0 + w * 0.05, 96, x0 + w * 0.45, 96);
    cairo_curve_to(cr, x1, 96, x1, 80, x1 - w * 0.12, 66);
    cairo_curve_to(cr, x1 - w * 0.02, 50, x1, 36, x1, 20);
    cairo_close_path(cr);
    paint(cr, s.colour, 2);
    strokes(cr,
            {{x0 + w * 0.2, 50, x0 + w * 0.4, 48, x0 + w * 0.6, 56, x1 - w * 0.1, 52},
             {x0 + w * 0.25, 76, x0 + w * 0.45, 70, x0 + w * 0.6, 78, x1 - w * 0.2, 74}},
            1.5);
    oval(cr, x0 + w * 0.35, 30, w * 0.12, 6, shade(s.colour, 0.35));
}

void lung(cairo_t* cr, const ShapeStyle& s) {
    bar(cr, 94, 4, 90, 26, 6, {0.92, 0.85, 0.85, 1});  // the stub of the airway
    lungLobe(cr, s, 6, 90);
    if (s.sick) sickPatch(cr, 48, 60, 14);
}

void lungs(cairo_t* cr, const ShapeStyle& s) {
    lungLobe(cr, s, 4, 46);
    cairo_save(cr);
    cairo_translate(cr, 100, 0);
    cairo_scale(cr, -1, 1);
    lungLobe(cr, s, 4, 46);
    cairo_restore(cr);
    Colour pipe{0.92, 0.85, 0.85, 1};
    bar(cr, 50, 2, 50, 30, 7, pipe);  // the windpipe and its two branches
    bar(cr, 50, 30, 40, 40, 5, pipe);
    bar(cr, 50, 30, 60, 40, 5, pipe);
    if (s.sick) sickPatch(cr, 28, 62, 10);
}

void brain(cairo_t* cr, const ShapeStyle& s) {
    oval(cr, 50, 52, 46, 42, s.colour);
    strokes(cr,
            {{50, 12, 47, 40, 53, 64, 50, 93},
             {16, 40, 26, 30, 34, 44, 42, 34},
             {12, 60, 24, 52, 30, 68, 40, 58},
             {20, 78, 30, 70, 36, 84, 44, 76},
             {58, 34, 66, 44, 74, 30, 84, 40},
             {60, 58, 70, 68, 76, 52, 88, 60},
             {56, 76, 64, 84, 72, 70, 80, 78}},
            2);
    oval(cr, 30, 26, 10, 5, shade(s.colour, 0.35));
    if (s.sick) sickPatch(cr, 66, 52, 13);
}

// A long bone, standing: a shaft between two knobbed ends.
void bone(cairo_t* cr, const ShapeStyle& s) {
    cairo_new_path(cr);
    cairo_move_to(cr, 38, 18);
    cairo_curve_to(cr, 42, 40, 42, 60, 38, 82);
    cairo_line_to(cr, 62, 82);
    cairo_curve_to(cr, 58, 60, 58, 40, 62, 18);
    cairo_close_path(cr);
    paint(cr, s.colour, 2);
    for (double y : {12.0, 88.0}) {
        oval(cr, 36, y, 16, 11, s.colour);
        oval(cr, 64, y, 16, 11, s.colour);
    }
    oval(cr, 46, 40, 3, 14, shade(s.colour, 0.4));
    if (s.cracked) {
        cairo_save(cr);
        cairo_move_to(cr, 30, 44);
        for (auto [x, y] :
             {std::pair{40.0, 52.0}, {46.0, 44.0}, {54.0, 56.0}, {60.0, 48.0}, {70.0, 56.0}})
            cairo_line_to(cr, x, y);
        set(cr, {0.45, 0.12, 0.1, 1});
        cairo_identity_matrix(cr);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

// The top of a skull as seen through the opening: a dome with its seams.
void skull(cairo_t* cr, const ShapeStyle& s) {
    oval(cr, 50, 50, 46, 44, s.colour);
    strokes(cr,
            {{50, 8, 46, 30, 54, 60, 50, 94},
             {10, 44, 28, 38, 36, 48, 50, 40},
             {50, 40, 64, 48, 72, 38, 90, 44}},
            2);
    oval(cr, 32, 26, 12, 6, shade(s.colour, 0.4));
    if (s.cracked) sickPatch(cr, 66, 62, 8);
}

// Two bones meeting at a rounded joint (knee, elbow, shoulder).
void joint(cairo_t* cr, const ShapeStyle& s) {
    Colour boneColour = s.colour;
    rect(cr, 38, 0, 58, 40, boneColour);  // the upper bone
    oval(cr, 40, 42, 16, 12, boneColour);
    oval(cr, 58, 42, 16, 12, boneColour);
    rect(cr, 42, 62, 60, 100, boneColour);  // the lower bone
    oval(cr, 42, 60, 15, 8, boneColour);
    oval(cr, 60, 60, 15, 8, boneColour);
    oval(cr, 72, 50, 9, 12, shade(boneColour, 0.15));  // the cap of the joint
    if (s.cracked) sickPatch(cr, 48, 44, 8);
}

using ToolDrawer = std::function<void(cairo_t*, const ShapeStyle&)>;

const std::map<std::string, ToolDrawer>& organs() {
    static const std::map<std::string, ToolDrawer> kOrgans = {
        {"heart", heart}, {"lung", lung},   {"lungs", lungs}, {"brain", brain},
        {"bone", bone},   {"skull", skull}, {"joint", joint},
    };
    return kOrgans;
}

const std::map<std::string, ToolDrawer>& tools() {
    static const std::map<std::string, ToolDrawer> kTools = {
        {"syringe", syringe},
        {"bottle", bottle},
        {"cotton", cotton},
        {"marker", marker},
        {"knife", knife},
        {"scissors", [](cairo_t* cr, const ShapeStyle& s) { scissors(cr, s, 52, 7); }},
        {"tongs", [](cairo_t* cr, const ShapeStyle& s) { scissors(cr, s, 70, 9); }},
        {"stapler", stapler},
        {"needle", needle},
        {"drill", drill},
        {"hammer", hammer},
        {"screwdriver", screwdriver},
        {"bolt", bolt},
        {"spray", spray},
        {"spreader", spreader},
    };
    return kTools;
}

}  // namespace

const std::vector<std::string>& shapeNames() {
    static const std::vector<std::string> kNames = [] {
        std::vector<std::string> names = {"ambulance", "scene", "scene-baby", "doctor", "baby",
                                          "tree",      "house", "tent",       "cloud",  "hand"};
        for (const auto& [name, draw] : tools()) names.push_back(name);
        for (const auto& [name, draw] : organs()) names.push_back(name);
        return names;
    }();
    return kNames;
}

bool drawShape(cairo_t* cr, const std::string& name, double w, double h, const ShapeStyle& style) {
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    bool known = true;
    if (name == "ambulance") {
        ambulance(cr, w, h, style);
    } else if (name == "scene" || name == "scene-baby") {
        scene(cr, w, h, name == "scene-baby");
    } else if (name == "doctor") {
        frame(cr, w, h, 100, 100, true);
        doctor(cr, 0, 0, 100);
    } else if (name == "baby") {
        frame(cr, w, h, 100, 60, true);
        baby(cr, 54, 30, 120);
    } else if (name == "tree") {
        tree(cr, w, h);
    } else if (name == "house") {
        house(cr, w, h, style);
    } else if (name == "tent") {
        tent(cr, w, h, style);
    } else if (name == "cloud") {
        cloud(cr, w, h);
    } else if (name == "hand") {
        hand(cr, w, h, style);
    } else if (auto tool = tools().find(name); tool != tools().end()) {
        frame(cr, w, h, 100, 100, false);
        tool->second(cr, style);
    } else if (auto organ = organs().find(name); organ != organs().end()) {
        frame(cr, w, h, 100, 100, false);
        organ->second(cr, style);
    } else {
        known = false;
    }
    cairo_restore(cr);
    return known;
}

}  // namespace content
