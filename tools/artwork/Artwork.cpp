// Draws the editor's seven bitmaps as vertical strips of frames, plain and for
// screen scale 2 ("KNOB@2x.png" ...), into a folder (Resources/ by default).
//
//   varnel_artwork [OUTPUT_DIR] [FONT_DIR]
//
// Positions come from the editor's control table, so the face's labels and
// scales sit exactly around the controls.
#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "LayoutTable.h"

namespace
{
using varnel_editor::ControlSpec;
using varnel_editor::kLayoutControls;

constexpr double kPi = 3.14159265358979323846;
// BG.png's size in logical points. The literal positions in StageRow and DrawBackground were laid
// out for it and do not follow a change here.
constexpr int kWidth = 998;
constexpr int kHeight = 386;

// Frame sizes in logical points.
constexpr int kKnobSize = 70;
// Sets both the frame size of SCREW.png and the centre around which DrawBackground draws a small
// knob's scale.
constexpr int kScrewSize = 40;
constexpr int kSwitchW = 30, kSwitchH = 44;
constexpr int kNeedleW = 150, kNeedleH = 80;
constexpr int kOffW = 36, kOffH = 20;
constexpr int kOverW = 40, kOverH = 16;

// Knob sweep: value 0 at 7 o'clock, value 1 at 5 o'clock (degrees clockwise from 12).
constexpr double kKnobStart = -150.0;
constexpr double kKnobSweep = 300.0;

// Needle: pivot below the frame, deflection linear in amplitude (the square
// root of the meter value) from -50 to +50 degrees, so the dB marks spread as
// on a VU meter and value 1.0 sits on 0 dB.
constexpr double kPivotX = 75.0, kPivotY = 88.0;
// Half of the swing: the degrees the needle can lean to either side of vertical.
constexpr double kNeedleSweep = 50.0;
// For v = 0.25 the root is 0.5, giving -50 + 100 * 0.5 = 0, straight up. The clamp keeps the root
// defined for negative values and stops the needle at +50 for values above 1. The printed scale
// and the needle frames both take their angles from here, so they stay matched.
double NeedleAngle(double v) { return -kNeedleSweep + 2.0 * kNeedleSweep * std::sqrt(std::clamp(v, 0.0, 1.0)); }

// Components run from 0 to 1, as cairo takes them.
struct RGB
{
  double r, g, b;
};
constexpr RGB kPanelTop{0.215, 0.228, 0.245};
constexpr RGB kPanelBottom{0.145, 0.155, 0.168};
constexpr RGB kInset{0.118, 0.125, 0.137};
constexpr RGB kLabel{0.925, 0.890, 0.800};
constexpr RGB kDim{0.640, 0.615, 0.555};
constexpr RGB kAmber{1.000, 0.690, 0.180};
// MeterFace darkens this, channel by channel, for the lower end of its gradient.
constexpr RGB kFace{0.955, 0.915, 0.790};
constexpr RGB kInk{0.120, 0.110, 0.100};
constexpr RGB kRed{0.780, 0.120, 0.090};

void SetRGB(cairo_t* cr, const RGB& c, double a = 1.0) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

// Face reads this when it loads a file, so main replaces it with the second operand before
// anything is drawn.
std::string gFontDir = VARNEL_FONT_DIR;
// Has to be initialised before the first Face call; main does that and stops with status 1 if it
// fails.
FT_Library gFreeType = nullptr;
// Faces by file name. The map holds a reference to each one until the end of main; a null entry
// records a font that could not be loaded.
std::map<std::string, cairo_font_face_t*> gFaces;

// Loads a font on first use and returns the cached face afterwards. The caller does not own the
// result and must allow for null, in which case Text selects a sans-serif default.
cairo_font_face_t* Face(const char* file)
{
  auto it = gFaces.find(file);
  if (it != gFaces.end()) return it->second;
  FT_Face face = nullptr;
  const std::string path = gFontDir + "/" + file;
  cairo_font_face_t* cf = nullptr;
  if (FT_New_Face(gFreeType, path.c_str(), 0, &face) == 0)
    cf = cairo_ft_font_face_create_for_ft_face(face, 0);
  else
    std::fprintf(stderr, "varnel_artwork: cannot load %s, using a default font\n", path.c_str());
  // A failure is stored as well, so a missing font is tried and reported once instead of at every
  // label.
  gFaces[file] = cf;
  return cf;
}

// Which part of the text's advance width lies at the given x.
enum class Align
{
  kLeft,
  kCentre,
  kRight
};

/** Text with its baseline at y. */
void Text(cairo_t* cr, const char* str, double x, double y, double size, const RGB& colour,
          Align align = Align::kCentre, const char* font = "Roboto-Medium.ttf", double alpha = 1.0)
{
  // Font, size, options and colour belong to the saved state and do not leak into the caller's
  // drawing. The path does not belong to it: the current point behind the last glyph remains after
  // the restore.
  cairo_save(cr);
  if (cairo_font_face_t* f = Face(font))
    cairo_set_font_face(cr, f);
  else
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* options = cairo_font_options_create();
  // Hinting would fit glyph shapes and advances to the pixel grid. Without it, text keeps the same
  // proportions at scale 1 and scale 2.
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_text_extents_t te;
  cairo_text_extents(cr, str, &te);
  // Positions come from the advance, not from the inked width. With an advance of 20 and x = 100,
  // centred text starts at 90 and right-aligned text at 80.
  double left = x;
  if (align == Align::kCentre) left = x - te.x_advance / 2.0;
  if (align == Align::kRight) left = x - te.x_advance;
  SetRGB(cr, colour, alpha);
  cairo_move_to(cr, left, y);
  cairo_show_text(cr, str);
  cairo_restore(cr);
}

// Leaves a closed path for the caller to fill or stroke. The arcs go clockwise from the top right
// corner and cairo joins them with the straight sides, so r must not exceed half of w or h.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
  // Forgets the current point that an earlier Text call left behind; otherwise a line would join
  // it to the first arc.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

/** A point at radius r and angle deg (clockwise from 12 o'clock) around (cx, cy). */
void Polar(double cx, double cy, double r, double deg, double& x, double& y)
{
  const double a = deg * kPi / 180.0;
  x = cx + r * std::sin(a);
  // Cairo's y axis points down, hence the minus: 0 degrees gives (cx, cy - r) and 90 degrees gives
  // (cx + r, cy).
  y = cy - r * std::cos(a);
}

// Finds the control that operates a parameter, passing over kBitmap entries with the same index.
// If there is none, the first entry of the table is returned, so the result is always a valid
// reference but its position may belong to another control.
const ControlSpec& Spec(int paramIdx)
{
  for (const ControlSpec& s : kLayoutControls)
    if (s.paramIdx == paramIdx && s.cls != varnel_editor::kBitmap) return s;
  return kLayoutControls[0];
}

// ---------------------------------------------------------------- the face

void KnobScale(cairo_t* cr, double cx, double cy, double r0, double r1, int ticks, const char* lo, const char* hi,
               double numberSize)
{
  // The cap stays set on the context after this function returns, since nothing here saves the
  // state.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < ticks; ++i)
  {
    // Needs at least two ticks, or the divisor is zero. With 11 ticks the step is 30 degrees and
    // tick 5 points straight up; with 7 it is 50 degrees and tick 3 does.
    const double deg = kKnobStart + kKnobSweep * i / (ticks - 1);
    // The two ends and the middle are emphasised. The middle tick is exact only for an odd count.
    const bool major = i == 0 || i == ticks - 1 || i == (ticks - 1) / 2;
    double x0, y0, x1, y1;
    Polar(cx, cy, r0, deg, x0, y0);
    Polar(cx, cy, major ? r1 + 1.5 : r1, deg, x1, y1);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetRGB(cr, major ? kLabel : kDim);
    cairo_set_line_width(cr, major ? 1.6 : 1.1);
    cairo_stroke(cr);
  }
  double x, y;
  // The end numbers start just beyond the end ticks and grow outwards, the low one to the left and
  // the high one to the right, so their length never pushes them into the knob.
  Polar(cx, cy, r1 + 3, kKnobStart, x, y);
  Text(cr, lo, x - 1, y + numberSize + 1, numberSize, kDim, Align::kRight, "Roboto-Regular.ttf");
  Polar(cx, cy, r1 + 3, kKnobStart + kKnobSweep, x, y);
  Text(cr, hi, x + 1, y + numberSize + 1, numberSize, kDim, Align::kLeft, "Roboto-Regular.ttf");
}

// titleY is the height of the row's Threshold knob centre. The 7 added for the baseline brings the
// middle of the 19 point capitals roughly level with it.
void StageRow(cairo_t* cr, double top, double bottom, double titleY, const char* title)
{
  // The row's recessed plate.
  RoundRect(cr, 8, top, 962, bottom - top, 6);
  SetRGB(cr, kInset, 0.55);
  // Keeps the path, so that the outline stroked next follows the same shape.
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
  cairo_stroke(cr);
  cairo_move_to(cr, 14, bottom + 0.5);
  cairo_line_to(cr, 964, bottom + 0.5);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.06);
  cairo_stroke(cr);
  // The stage's name at the left of its row.
  Text(cr, title, 44, titleY + 7, 19, kAmber, Align::kCentre, "Roboto-Bold.ttf");
  Text(cr, "stage", 44, titleY + 22, 9, kDim, Align::kCentre, "Roboto-Regular.ttf");
}

// x and y are the top left corner of the area a needle frame covers. The scale only agrees with
// the needle if the NEEDLE.png control is placed at that same corner.
void MeterFace(cairo_t* cr, double x, double y)
{
  // Bezel and cream face; the needle frames draw over it.
  RoundRect(cr, x - 5, y - 5, kNeedleW + 10, kNeedleH + 10, 6);
  cairo_set_source_rgb(cr, 0.06, 0.06, 0.065);
  cairo_fill(cr);
  RoundRect(cr, x, y, kNeedleW, kNeedleH, 3);
  cairo_pattern_t* face = cairo_pattern_create_linear(0, y, 0, y + kNeedleH);
  cairo_pattern_add_color_stop_rgb(face, 0, 0.985, 0.950, 0.830);
  cairo_pattern_add_color_stop_rgb(face, 1, kFace.r * 0.90, kFace.g * 0.88, kFace.b * 0.82);
  cairo_set_source(cr, face);
  cairo_fill(cr);
  cairo_pattern_destroy(face);

  // The same pivot as in DrawNeedle, moved to the panel's coordinates. It lies 8 points below the
  // face.
  const double px = x + kPivotX, py = y + kPivotY;
  const double arcR = 62;
  // The arc of the scale, red from -10 dB down.
  auto arc = [&](double v0, double v1, const RGB& c, double width) {
    cairo_new_path(cr);
    // Cairo measures angles from 3 o'clock and NeedleAngle from 12 o'clock, hence the 90 degrees
    // taken off.
    const double a0 = (NeedleAngle(v0) - 90) * kPi / 180, a1 = (NeedleAngle(v1) - 90) * kPi / 180;
    // The arc runs towards growing angles, so v0 must not exceed v1; cairo would otherwise go
    // round the rest of the circle.
    cairo_arc(cr, px, py, arcR, a0, a1);
    SetRGB(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  };
  // The pieces meet at 0.1, which is 10^(-10/10), the value of the -10 dB mark. NeedleAngle puts
  // it at about -18 degrees.
  arc(0.0, 0.1, kRed, 2.2);
  arc(0.1, 1.0, kInk, 1.2);

  struct Mark
  {
    double db;
    const char* text;
  };
  const Mark marks[] = {{0, "0"}, {-1, "1"}, {-2, "2"}, {-3, "3"}, {-5, "5"}, {-7, "7"}, {-10, "10"}, {-20, "20"}};
  for (const Mark& m : marks)
  {
    // Meter values are power ratios, so dB are divided by 10. For -3 dB this gives 0.501, whose
    // root 0.708 puts the mark at about +21 degrees.
    const double v = std::pow(10.0, m.db / 10.0);
    const double deg = NeedleAngle(v);
    double x0, y0, x1, y1;
    Polar(px, py, arcR - 1, deg, x0, y0);
    Polar(px, py, arcR + 5, deg, x1, y1);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetRGB(cr, m.db <= -10 ? kRed : kInk);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    double tx, ty;
    Polar(px, py, arcR + 11, deg, tx, ty);
    Text(cr, m.text, tx, ty + 3.5, 9, m.db <= -10 ? kRed : kInk, Align::kCentre, "Roboto-Medium.ttf");
  }
  // Minor ticks every half dB near the top of the scale.
  for (double db = -0.5; db > -7.01; db -= 0.5)
  {
    // Leaves out the places that already carry a numbered mark; -4 and -6 dB have none and get a
    // minor tick. The exact comparisons hold because steps of 0.5 are represented exactly in
    // binary.
    if (std::fabs(db - std::round(db)) < 1e-9 && (db == -1 || db == -2 || db == -3 || db == -5 || db == -7)) continue;
    double x0, y0, x1, y1;
    const double deg = NeedleAngle(std::pow(10.0, db / 10.0));
    Polar(px, py, arcR - 1, deg, x0, y0);
    Polar(px, py, arcR + 2.5, deg, x1, y1);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    SetRGB(cr, kInk);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
  }
  Text(cr, "GAIN REDUCTION", x + kNeedleW / 2.0, y + 47, 7.5, kInk, Align::kCentre, "Roboto-Regular.ttf");
  Text(cr, "dB", x + kNeedleW / 2.0, y + 57, 7.5, kInk, Align::kCentre, "Roboto-Regular.ttf");
}

// Centres the name under the switch frame, wherever the table places that switch.
void SwitchLabel(cairo_t* cr, int paramIdx, const char* text)
{
  const ControlSpec& s = Spec(paramIdx);
  Text(cr, text, s.x + kSwitchW / 2.0, s.y + kSwitchH + 13, 10.5, kLabel);
}

// Paints from back to front, each part over the earlier ones: panel and grain, the row plates,
// then scales and names, and last the wells and meters. A plate drawn later would tint the labels
// in its row.
void DrawBackground(cairo_t* cr)
{
  cairo_pattern_t* panel = cairo_pattern_create_linear(0, 0, 0, kHeight);
  cairo_pattern_add_color_stop_rgb(panel, 0, kPanelTop.r, kPanelTop.g, kPanelTop.b);
  cairo_pattern_add_color_stop_rgb(panel, 1, kPanelBottom.r, kPanelBottom.g, kPanelBottom.b);
  cairo_rectangle(cr, 0, 0, kWidth, kHeight);
  cairo_set_source(cr, panel);
  cairo_fill(cr);
  cairo_pattern_destroy(panel);
  // A faint brushed grain.
  for (int y = 0; y < kHeight; y += 2)
  {
    // The fractional part of a scaled sine serves as noise that depends on y alone, so each run
    // draws the same grain. The opacity stays between 0.012 and 0.024.
    const double a = 0.012 + 0.012 * std::fabs(std::sin(y * 12.9898) * 43758.5453 - std::floor(std::sin(y * 12.9898) * 43758.5453));
    cairo_rectangle(cr, 0, y, kWidth, 1);
    cairo_set_source_rgba(cr, 1, 1, 1, a);
    cairo_fill(cr);
  }

  // Name plate.
  Text(cr, "VARNEL", 86, 33, 24, kLabel, Align::kLeft, "Roboto-Bold.ttf");
  Text(cr, "TWO-STAGE COMPRESSOR", 196, 33, 10, kDim, Align::kLeft, "Roboto-Medium.ttf");
  Text(cr, "Tarnwick", 964, 33, 11, kDim, Align::kRight, "Roboto-Medium.ttf");

  // Each stage's name level with its Threshold knob.
  StageRow(cr, 46, 206, Spec(kThresholdInt).y + kKnobSize / 2.0, "Int");
  StageRow(cr, 214, 380, Spec(kThresholdIntExt).y + kKnobSize / 2.0, "Int/Ext");

  // Large knobs: name above, scale around.
  struct KnobText
  {
    // One entry labels the same knob in both rows: intSlot is looked up for the upper plate,
    // extSlot for the lower.
    int intSlot, extSlot;
    const char* name;
    const char* lo;
    const char* hi;
  };
  const KnobText large[] = {{kThresholdInt, kThresholdIntExt, "Threshold", "-20", "+10"},
                            {kRatioInt, kRatioIntExt, "Ratio", "1", "20"},
                            {kAttackInt, kAttackIntExt, "Attack", "0.1", "50"},
                            {kReleaseInt, kReleaseIntExt, "Release", "0.05", "2"},
                            {kMakeUpInt, kMakeUpIntExt, "Make-Up", "-15", "+15"}};
  for (const KnobText& k : large)
    for (int slot : {k.intSlot, k.extSlot})
    {
      const ControlSpec& s = Spec(slot);
      const double cx = s.x + kKnobSize / 2.0, cy = s.y + kKnobSize / 2.0;
      // The ticks start at 30.5 because DrawKnob's shadow reaches about 30.4 from the centre: its
      // radius of 27.5 plus an offset of about 2.9.
      KnobScale(cr, cx, cy, 30.5, 34.0, 11, k.lo, k.hi, 8);
      Text(cr, k.name, cx, s.y - 5, 11.5, kLabel);
    }
  // Units under the large knobs' names would crowd them; they sit between the end numbers.
  const char* units[] = {"dB", ":1", "ms", "sec", "dB"};
  // units is matched to large by position alone, so a knob added, removed or moved in one list
  // needs the same change in the other, and in this count.
  for (int i = 0; i < 5; ++i)
    for (int slot : {large[i].intSlot, large[i].extSlot})
    {
      const ControlSpec& s = Spec(slot);
      Text(cr, units[i], s.x + kKnobSize / 2.0, s.y + kKnobSize + 6, 8, kDim, Align::kCentre, "Roboto-Regular.ttf");
    }

  // Small knobs: name to the left, scale around.
  struct SmallText
  {
    int intSlot, extSlot;
    const char* name;
    const char* lo;
    const char* hi;
  };
  const SmallText small[] = {{kHPFInt, kHPFIntExt, "HPF", "20", "750"},
                             {kInputInt, kInputIntExt, "Input", "-15", "+15"},
                             {kMixInt, kMixIntExt, "Mix", "0", "100"}};
  for (const SmallText& k : small)
    for (int slot : {k.intSlot, k.extSlot})
    {
      const ControlSpec& s = Spec(slot);
      const double cx = s.x + kScrewSize / 2.0, cy = s.y + kScrewSize / 2.0;
      // The inner radius again clears the shadow, which in DrawScrew reaches about 16.3 from the
      // centre.
      KnobScale(cr, cx, cy, 16.5, 19.5, 7, "", "", 7);
      Text(cr, k.name, s.x - 4, cy + 4, 10.5, kLabel, Align::kRight);
      Text(cr, k.lo, cx - 12, s.y + kScrewSize + 9, 7, kDim, Align::kRight, "Roboto-Regular.ttf");
      Text(cr, k.hi, cx + 12, s.y + kScrewSize + 9, 7, kDim, Align::kLeft, "Roboto-Regular.ttf");
    }

  // Switches, each named below.
  SwitchLabel(cr, kPower, "Power");
  SwitchLabel(cr, kExternalSidechain, "Ext SC");
  SwitchLabel(cr, kVCAInternal, "VCA");
  SwitchLabel(cr, kFETInternal, "FET");
  SwitchLabel(cr, kOptoInternal, "Opto");
  SwitchLabel(cr, kVCAIntExt, "VCA");
  SwitchLabel(cr, kFETIntExt, "FET");
  SwitchLabel(cr, kOptoIntExt, "Opto");
  // Wells behind the switches.
  for (const ControlSpec& s : kLayoutControls)
    if (std::string(s.bitmap) == "SWITCH.png")
    {
      // The well stands out 2 points at the sides and 1 point above and below the switch frame,
      // which is drawn over it later by the editor.
      RoundRect(cr, s.x - 2, s.y - 1, kSwitchW + 4, kSwitchH + 2, 4);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
      cairo_fill(cr);
    }

  // Oversampling slide switch, named to its right.
  const ControlSpec& over = Spec(kOversampling);
  // Extends 2 points beyond the switch on all sides, so a dark rim stays visible around the
  // OVER.png frame.
  RoundRect(cr, over.x - 2, over.y - 2, kOverW + 4, kOverH + 4, 5);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
  cairo_fill(cr);
  Text(cr, "Oversampling", over.x + kOverW + 6, over.y + 12, 10.5, kLabel, Align::kLeft);

  // The two meters, the OFF lamp's housing above the upper one.
  MeterFace(cr, 744, 56);
  // The meters and the lamp's housing use literal coordinates instead of Spec, so they do not move
  // when the table changes.
  MeterFace(cr, 744, 229);
  RoundRect(cr, 731, 27, kOffW + 4, kOffH + 4, 5);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
  cairo_fill(cr);
}

// ---------------------------------------------------------------- frames

void DrawKnob(cairo_t* cr, double v)
{
  const double c = kKnobSize / 2.0;
  // With 101 frames v rises by 0.01, so the knob turns 3 degrees a frame; v = 0.25 points to -75
  // degrees.
  const double deg = kKnobStart + kKnobSweep * v;
  // Shadow.
  cairo_arc(cr, c + 1.5, c + 2.5, 27.5, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  cairo_fill(cr);
  // Knurled skirt.
  cairo_arc(cr, c, c, 27, 0, 2 * kPi);
  cairo_pattern_t* skirt = cairo_pattern_create_linear(0, c - 27, 0, c + 27);
  cairo_pattern_add_color_stop_rgb(skirt, 0, 0.30, 0.30, 0.31);
  cairo_pattern_add_color_stop_rgb(skirt, 1, 0.07, 0.07, 0.075);
  cairo_set_source(cr, skirt);
  cairo_fill(cr);
  cairo_pattern_destroy(skirt);
  for (int i = 0; i < 48; ++i)
  {
    double x0, y0, x1, y1;
    // 48 ridges 7.5 degrees apart close the circle. Starting from deg makes them turn with the
    // pointer.
    Polar(c, c, 23.5, deg + i * 7.5, x0, y0);
    Polar(c, c, 26.5, deg + i * 7.5, x1, y1);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
  }
  // The loop only gathers separate line segments in one path; this single stroke draws them all.
  cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  // Cap.
  cairo_arc(cr, c, c, 21, 0, 2 * kPi);
  cairo_pattern_t* cap = cairo_pattern_create_radial(c - 6, c - 8, 2, c, c, 22);
  cairo_pattern_add_color_stop_rgb(cap, 0, 0.36, 0.36, 0.37);
  cairo_pattern_add_color_stop_rgb(cap, 1, 0.10, 0.10, 0.105);
  cairo_set_source(cr, cap);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(cap);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // Pointer.
  double x0, y0, x1, y1;
  Polar(c, c, 7, deg, x0, y0);
  Polar(c, c, 25.5, deg, x1, y1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  SetRGB(cr, kLabel);
  cairo_set_line_width(cr, 3.2);
  cairo_stroke(cr);
}

// Uses the same sweep as DrawKnob, so a value points the same way on both knob sizes and meets the
// ticks KnobScale drew.
void DrawScrew(cairo_t* cr, double v)
{
  const double c = kScrewSize / 2.0;
  const double deg = kKnobStart + kKnobSweep * v;
  cairo_arc(cr, c + 1, c + 1.5, 14.5, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  cairo_fill(cr);
  cairo_arc(cr, c, c, 14, 0, 2 * kPi);
  cairo_pattern_t* body = cairo_pattern_create_radial(c - 4, c - 5, 1, c, c, 15);
  cairo_pattern_add_color_stop_rgb(body, 0, 0.88, 0.87, 0.84);
  cairo_pattern_add_color_stop_rgb(body, 0.7, 0.62, 0.61, 0.58);
  cairo_pattern_add_color_stop_rgb(body, 1, 0.38, 0.37, 0.35);
  cairo_set_source(cr, body);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(body);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // Pointer groove from the centre to the rim.
  double x0, y0, x1, y1;
  Polar(c, c, 0, deg, x0, y0);
  Polar(c, c, 12.5, deg, x1, y1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_set_source_rgb(cr, 0.08, 0.08, 0.08);
  cairo_set_line_width(cr, 2.6);
  cairo_stroke(cr);
  cairo_arc(cr, c, c, 2.2, 0, 2 * kPi);
  // Still uses the groove's dark colour, rounding off its inner end.
  cairo_fill(cr);
}

// The bitmap is transparent around the LED and button, so the well painted on the background shows
// through.
void DrawSwitch(cairo_t* cr, bool on)
{
  // LED.
  const double lx = kSwitchW / 2.0, ly = 8;
  if (on)
  {
    // The glow fades to zero opacity at radius 9, the edge of the filled circle, so no rim is
    // visible.
    cairo_pattern_t* glow = cairo_pattern_create_radial(lx, ly, 1, lx, ly, 9);
    cairo_pattern_add_color_stop_rgba(glow, 0, kAmber.r, kAmber.g, kAmber.b, 0.7);
    cairo_pattern_add_color_stop_rgba(glow, 1, kAmber.r, kAmber.g, kAmber.b, 0.0);
    cairo_arc(cr, lx, ly, 9, 0, 2 * kPi);
    cairo_set_source(cr, glow);
    cairo_fill(cr);
    cairo_pattern_destroy(glow);
  }
  cairo_arc(cr, lx, ly, 4.5, 0, 2 * kPi);
  if (on)
    cairo_set_source_rgb(cr, 1.0, 0.86, 0.45);
  else
    cairo_set_source_rgb(cr, 0.25, 0.17, 0.08);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // Button: raised when off, pressed in when on.
  const double bx = 3, by = 17, bs = 24;
  RoundRect(cr, bx, by, bs, bs, 4);
  cairo_set_source_rgb(cr, 0.03, 0.03, 0.035);
  cairo_fill(cr);
  // Pressed, the cap is 24 - 2 * 2.5 = 19 points square. Raised, it is 22 wide and 20.5 high, and
  // the 1.5 points saved leave more of the dark base showing below it as a shaded edge.
  const double inset = on ? 2.5 : 1.0;
  RoundRect(cr, bx + inset, by + inset, bs - 2 * inset, bs - 2 * inset - (on ? 0 : 1.5), 3);
  cairo_pattern_t* cap = cairo_pattern_create_linear(0, by, 0, by + bs);
  if (on)
  {
    cairo_pattern_add_color_stop_rgb(cap, 0, 0.20, 0.20, 0.21);
    cairo_pattern_add_color_stop_rgb(cap, 1, 0.30, 0.30, 0.31);
  }
  else
  {
    cairo_pattern_add_color_stop_rgb(cap, 0, 0.58, 0.58, 0.59);
    cairo_pattern_add_color_stop_rgb(cap, 1, 0.30, 0.30, 0.31);
  }
  cairo_set_source(cr, cap);
  cairo_fill(cr);
  cairo_pattern_destroy(cap);
}

// Draws only the needle and the cover. The rest of the frame stays transparent, so the face that
// MeterFace put on the background shows behind it.
void DrawNeedle(cairo_t* cr, double v)
{
  const double deg = NeedleAngle(v);
  double x0, y0, x1, y1;
  Polar(kPivotX, kPivotY, 14, deg, x0, y0);
  // The tip at radius 68 just passes the numbered marks, which end at 67. At full deflection it is
  // at x = 127, well inside the 150 point frame.
  Polar(kPivotX, kPivotY, 68, deg, x1, y1);
  // Shadow, then the needle.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x0 + 1.2, y0 + 1.2);
  cairo_line_to(cr, x1 + 1.2, y1 + 1.2);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
  cairo_set_line_width(cr, 1.8);
  cairo_stroke(cr);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  // The pivot's cover at the bottom of the face.
  cairo_rectangle(cr, 0, kNeedleH - 8, kNeedleW, 8);
  // Comes after the needle so that it hides the needle's lower end, which starts 14 points from a
  // pivot outside the frame.
  cairo_set_source_rgb(cr, 0.06, 0.06, 0.065);
  cairo_fill(cr);
  // From pi to 2 pi is the upper half of the circle, since y points down.
  cairo_arc(cr, kPivotX, kNeedleH - 2, 11, kPi, 2 * kPi);
  cairo_fill(cr);
}

void DrawOff(cairo_t* cr, bool lit)
{
  RoundRect(cr, 1, 1, kOffW - 2, kOffH - 2, 4);
  if (lit)
  {
    // The outer colour is reached at radius 20, just past the corners of the plate, so the
    // gradient spans the whole lamp.
    cairo_pattern_t* g = cairo_pattern_create_radial(kOffW / 2.0, kOffH / 2.0, 2, kOffW / 2.0, kOffH / 2.0, 20);
    cairo_pattern_add_color_stop_rgb(g, 0, 1.0, 0.32, 0.22);
    cairo_pattern_add_color_stop_rgb(g, 1, 0.70, 0.06, 0.04);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    Text(cr, "OFF", kOffW / 2.0, 14.5, 11, RGB{1.0, 0.95, 0.90}, Align::kCentre, "Roboto-Bold.ttf");
  }
  else
  {
    cairo_set_source_rgb(cr, 0.22, 0.07, 0.06);
    cairo_fill(cr);
    Text(cr, "OFF", kOffW / 2.0, 14.5, 11, RGB{0.45, 0.22, 0.20}, Align::kCentre, "Roboto-Bold.ttf");
  }
}

void DrawOver(cairo_t* cr, bool on)
{
  // The radius is half of the outline's height of 15, which turns the rectangle into a pill.
  RoundRect(cr, 0.5, 0.5, kOverW - 1, kOverH - 1, kOverH / 2.0 - 0.5);
  if (on)
    cairo_set_source_rgb(cr, kAmber.r * 0.85, kAmber.g * 0.85, kAmber.b * 0.85);
  else
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.055);
  cairo_fill_preserve(cr);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
  cairo_set_line_width(cr, 1);
  cairo_stroke(cr);
  // The text takes the half that the slider leaves free: centred at 12 when on, at 28 when off.
  Text(cr, on ? "2x" : "1x", on ? 12 : kOverW - 12, 11.5, 8.5, on ? RGB{0.15, 0.08, 0.0} : kDim, Align::kCentre,
       "Roboto-Bold.ttf");
  // The slider's centre is 8 points from the right end when on and from the left end when off.
  const double kx = on ? kOverW - kOverH / 2.0 : kOverH / 2.0;
  cairo_arc(cr, kx, kOverH / 2.0, kOverH / 2.0 - 2, 0, 2 * kPi);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, kOverH);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.85, 0.85, 0.84);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.50, 0.50, 0.50);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// Draws one bitmap and saves it, returning false if that fails. drawFrame works in logical points
// from its own origin and needs to know neither the scale nor its place in the strip.
bool WriteStrip(const std::string& dir, const char* name, int w, int h, int frames, int scale,
                const std::function<void(cairo_t*, int)>& drawFrame)
{
  // Cairo allows at most 32767 pixels a side. The tallest strip, the needle at scale 2, takes 80 *
  // 101 * 2 = 16160, which limits how far the frame count or scale can grow.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w * scale, h * frames * scale);
  cairo_t* cr = cairo_create(s);
  cairo_scale(cr, scale, scale);
  for (int f = 0; f < frames; ++f)
  {
    cairo_save(cr);
    cairo_translate(cr, 0, h * f);
    cairo_rectangle(cr, 0, 0, w, h);
    // Without the clip, a shadow or glow reaching over the edge would show up in the neighbouring
    // frame. The restore below undoes both clip and translation.
    cairo_clip(cr);
    drawFrame(cr, f);
    cairo_restore(cr);
  }
  cairo_destroy(cr);
  std::string file = name;
  if (scale != 1) file = file.substr(0, file.size() - 4) + "@" + std::to_string(scale) + "x.png";
  const std::string path = dir + "/" + file;
  // Cairo keeps an earlier error in the surface, so a failed allocation is reported here too, as
  // is a folder that does not exist.
  const bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  std::printf("%s %s (%d x %d, %d frames)\n", ok ? "wrote" : "FAILED", path.c_str(), w * scale, h * frames * scale, frames);
  return ok;
}
} // namespace

// Returns 0 when each file was written or help was asked for, 1 when FreeType or a file failed,
// and 2 for bad usage, which is settled before anything is drawn. A missing font only gives a
// message.
int main(int argc, char** argv)
{
  constexpr const char* kUsage = "usage: varnel_artwork [OUTPUT_DIR [FONT_DIR]]\n"
                                 "draws the editor's bitmaps into OUTPUT_DIR (default: Resources), with the Roboto\n"
                                 "font from FONT_DIR\n";
  std::vector<std::string> operands;
  for (int i = 1; i < argc; ++i)
  {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h")
    {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // A lone "-" is taken as an operand.
    if (arg.size() > 1 && arg[0] == '-')
    {
      std::fprintf(stderr, "varnel_artwork: unknown option '%s'\n%s", arg.c_str(), kUsage);
      return 2;
    }
    operands.push_back(arg);
  }
  if (operands.size() > 2)
  {
    std::fprintf(stderr, "varnel_artwork: too many arguments\n%s", kUsage);
    return 2;
  }
  const std::string dir = operands.empty() ? "Resources" : operands[0];
  if (operands.size() > 1) gFontDir = operands[1];
  if (FT_Init_FreeType(&gFreeType) != 0)
  {
    std::fputs("varnel_artwork: FreeType failed\n", stderr);
    return 1;
  }
  // Spreads the frames over 0 to 1 with both ends included: of 101 frames, frame 50 gives 0.5 and
  // frame 100 gives 1. A single frame gives 0 instead of dividing by zero.
  auto value = [](int frame, int frames) { return frames > 1 ? static_cast<double>(frame) / (frames - 1) : 0.0; };
  bool ok = true;
  for (int scale : {1, 2})
  {
    // &= always evaluates its right side, so one failed file does not keep the others from being
    // drawn.
    ok &= WriteStrip(dir, "BG.png", kWidth, kHeight, 1, scale, [](cairo_t* cr, int) { DrawBackground(cr); });
    // The count is given twice, to WriteStrip and to value; if they differed, the last frame would
    // not stand for 1.
    ok &= WriteStrip(dir, "KNOB.png", kKnobSize, kKnobSize, 101, scale,
                     [&](cairo_t* cr, int f) { DrawKnob(cr, value(f, 101)); });
    ok &= WriteStrip(dir, "SCREW.png", kScrewSize, kScrewSize, 101, scale,
                     [&](cairo_t* cr, int f) { DrawScrew(cr, value(f, 101)); });
    ok &= WriteStrip(dir, "SWITCH.png", kSwitchW, kSwitchH, 2, scale, [](cairo_t* cr, int f) { DrawSwitch(cr, f == 1); });
    ok &= WriteStrip(dir, "NEEDLE.png", kNeedleW, kNeedleH, 101, scale,
                     [&](cairo_t* cr, int f) { DrawNeedle(cr, value(f, 101)); });
    // Frame 1 stands for Power off: the lamp is lit.
    ok &= WriteStrip(dir, "OFF.png", kOffW, kOffH, 2, scale, [](cairo_t* cr, int f) { DrawOff(cr, f == 0); });
    ok &= WriteStrip(dir, "OVER.png", kOverW, kOverH, 2, scale, [](cairo_t* cr, int f) { DrawOver(cr, f == 1); });
  }
  for (auto& [file, face] : gFaces)
    if (face) cairo_font_face_destroy(face);
  return ok ? 0 : 1;
}
