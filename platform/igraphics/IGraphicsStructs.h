#pragma once
// Plain value types of the drawing layer: rectangles, colours, text styles,
// blends, mouse modifiers and the enums the controls take.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace iplug::igraphics
{
class IControl;

/** Called with the control: after a user edit (action) or at every redraw tick (animation). */
using IActionFunction = std::function<void(IControl*)>;
using IAnimationFunction = std::function<void(IControl*)>;

enum class EDirection
{
  Vertical = 0,
  Horizontal
};

/** What dragging the corner resizer changes. */
enum class EUIResizerMode
{
  Scale = 0
};

enum class EBlend
{
  SrcOver = 0,
  Default = SrcOver
};

enum class ECursor
{
  ARROW = 0,
  SIZENWSE
};

struct IBlend
{
  EBlend mMethod = EBlend::Default;
  float mWeight = 1.f;

  IBlend() = default;
  IBlend(EBlend method, float weight = 1.f) : mMethod(method), mWeight(std::clamp(weight, 0.f, 1.f)) {}
};

struct IColor
{
  int A = 255;
  int R = 0;
  int G = 0;
  int B = 0;

  constexpr IColor() = default;
  constexpr IColor(int a, int r, int g, int b) : A(a), R(r), G(g), B(b) {}
  constexpr bool operator==(const IColor& other) const = default;
};

inline constexpr IColor COLOR_TRANSPARENT(0, 0, 0, 0);
inline constexpr IColor COLOR_TRANSLUCENT(10, 0, 0, 0);
inline constexpr IColor COLOR_BLACK(255, 0, 0, 0);
inline constexpr IColor COLOR_WHITE(255, 255, 255, 255);

struct IText
{
  float mSize = 14.f;
  IColor mFGColor = COLOR_BLACK;
  std::string mFont = "Roboto-Regular";

  IText() = default;
  IText(float size, const IColor& color, const char* font = "Roboto-Regular")
  : mSize(size), mFGColor(color), mFont(font ? font : "")
  {
  }
};

/** The framework's default text: "Roboto-Regular", 14 points, black. */
inline const IText DEFAULT_TEXT{14.f, COLOR_BLACK, "Roboto-Regular"};

struct IMouseMod
{
  bool L = false; // left button
  bool R = false; // right button
  bool S = false; // shift
  bool C = false; // control
  bool A = false; // alt

  IMouseMod() = default;
  IMouseMod(bool l, bool r = false, bool s = false, bool c = false, bool a = false) : L(l), R(r), S(s), C(c), A(a) {}
};

/** A rectangle in logical points: left, top, right, bottom. */
struct IRECT
{
  float L = 0.f;
  float T = 0.f;
  float R = 0.f;
  float B = 0.f;

  IRECT() = default;
  IRECT(float l, float t, float r, float b) : L(l), T(t), R(r), B(b) {}

  static IRECT MakeXYWH(float x, float y, float w, float h) { return IRECT(x, y, x + w, y + h); }

  float W() const { return R - L; }
  float H() const { return B - T; }
  float MW() const { return (L + R) * 0.5f; }
  float MH() const { return (T + B) * 0.5f; }
  bool Empty() const { return !(R > L && B > T); }

  /** Half-open on the right and bottom, so neighbouring rectangles never both hold a point. */
  bool Contains(float x, float y) const { return !Empty() && x >= L && x < R && y >= T && y < B; }
  bool Intersects(const IRECT& other) const
  {
    return !Empty() && !other.Empty() && L < other.R && other.L < R && T < other.B && other.T < B;
  }
  IRECT Union(const IRECT& other) const
  {
    if (Empty()) return other;
    if (other.Empty()) return *this;
    return IRECT(std::min(L, other.L), std::min(T, other.T), std::max(R, other.R), std::max(B, other.B));
  }
  IRECT GetPadded(float pad) const { return IRECT(L - pad, T - pad, R + pad, B + pad); }
  IRECT GetTranslated(float x, float y) const { return IRECT(L + x, T + y, R + x, B + y); }
  bool operator==(const IRECT& other) const = default;
};

/** The areas to redraw at one tick. */
class IRECTList
{
public:
  void Add(const IRECT& rect)
  {
    if (!rect.Empty()) mRects.push_back(rect);
  }
  void Clear() { mRects.clear(); }
  int Size() const { return static_cast<int>(mRects.size()); }
  const IRECT& Get(int i) const { return mRects[static_cast<size_t>(i)]; }
  IRECT Bounds() const
  {
    IRECT u;
    for (const IRECT& r : mRects) u = u.Union(r);
    return u;
  }
  bool Intersects(const IRECT& rect) const
  {
    for (const IRECT& r : mRects)
      if (r.Intersects(rect)) return true;
    return false;
  }

private:
  std::vector<IRECT> mRects;
};
} // namespace iplug::igraphics
