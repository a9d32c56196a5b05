/*
 * Converts a slot's value between the normalised 0 to 1 range and its real range, and formats it
 * for display. The shape object does the mapping and reads the limits from the slot passed to it.
 * Writes from either range end in Set, which steps and clamps the value before storing it in one
 * atomic double.
 */
#include "IPlugParameter.h"

#include <algorithm>
#include <cmath>

namespace iplug
{
double IParam::ShapeLinear::NormalizedToValue(double normalized, const IParam& param) const
{
  return param.GetMin() + normalized * param.GetRange();
}

double IParam::ShapeLinear::ValueToNormalized(double value, const IParam& param) const
{
  if (param.GetRange() == 0.0) return 0.0;
  return (value - param.GetMin()) / param.GetRange();
}

double IParam::ShapePowCurve::NormalizedToValue(double normalized, const IParam& param) const
{
  // With a power of 2 and a range of 0 to 100, 0.5 gives 25; the inverse takes the square root of
  // 0.25 and returns 0.5.
  return param.GetMin() + std::pow(normalized, mShape) * param.GetRange();
}

double IParam::ShapePowCurve::ValueToNormalized(double value, const IParam& param) const
{
  // A slot whose limits are equal would divide by zero, so it reports position 0.
  if (param.GetRange() == 0.0) return 0.0;
  // Below the minimum the base would be negative and the power not a number.
  const double position = std::clamp((value - param.GetMin()) / param.GetRange(), 0.0, 1.0);
  return std::pow(position, 1.0 / mShape);
}

// The linear shape is in place from the start, so conversions work on a slot that has not been
// initialised.
IParam::IParam() : mShape(std::make_unique<ShapeLinear>()) {}

void IParam::Init(EParamType type, const char* name, double defaultVal, double minVal, double maxVal,
                  double step, const char* label, int flags, const char* group, const Shape& shape,
                  EParamUnit unit, DisplayFunc displayFunc)
{
  mType = type;
  mName = name ? name : "";
  mLabel = label ? label : "";
  mGroup = group ? group : "";
  // Limits given in reverse are accepted; std::clamp needs them ordered.
  mMin = std::min(minVal, maxVal);
  mMax = std::max(minVal, maxVal);
  mStep = step;
  mFlags = flags;
  mUnit = unit;
  mShape = shape.Clone();
  mDisplayFunction = std::move(displayFunc);
  // Initialising drops earlier display texts, so SetDisplayText has to come afterwards.
  mDisplayTexts.clear();

  mDisplayPrecision = 0;
  // Counts the multiplications by ten that make the step whole: 0.25 goes to 2.5, then 25, giving
  // 2 decimals. The tolerance absorbs rounding error, and the cap of 10 ends the loop for a step
  // such as one third.
  for (double scaled = std::fabs(step); mDisplayPrecision < 10 && std::fabs(scaled - std::round(scaled)) > 1e-9; scaled *= 10.0)
    ++mDisplayPrecision;

  // Constrain reads the limits, step and flags, so those must be set before this point.
  mDefault = Constrain(defaultVal);
  Set(mDefault);
}

void IParam::InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                        const char* label, int flags, const char* group, const Shape& shape,
                        EParamUnit unit, DisplayFunc displayFunc)
{
  Init(kTypeDouble, name, defaultVal, minVal, maxVal, step, label, flags, group, shape, unit,
       std::move(displayFunc));
}

void IParam::InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label,
                     int flags, const char* group)
{
  Init(kTypeInt, name, defaultVal, minVal, maxVal, 1.0, label, flags | kFlagStepped, group,
       ShapeLinear(), kUnitCustom, nullptr);
}

void IParam::SetDisplayText(double value, const char* text)
{
  mDisplayTexts.push_back({value, text ? text : ""});
}

double IParam::ToNormalized(double value) const
{
  return std::clamp(mShape->ValueToNormalized(value, *this), 0.0, 1.0);
}

double IParam::FromNormalized(double normalized) const
{
  // Outside 0..1 a power curve would give a value that is not a number.
  return mShape->NormalizedToValue(std::clamp(normalized, 0.0, 1.0), *this);
}

void IParam::Set(double value)
{
  // A value that is not a number keeps the current one: it must never reach the audio path.
  if (std::isnan(value)) return;
  mValue.store(Constrain(value), std::memory_order_relaxed);
}

double IParam::Constrain(double value) const
{
  // Steps are counted from zero, not from the minimum. Clamping comes last to pull back a step
  // beyond a limit: with step 5 and maximum 12, 13 rounds to 15 and ends as 12.
  if (GetStepped() && mStep > 0.0)
    value = std::round(value / mStep) * mStep;
  return std::clamp(value, mMin, mMax);
}

const char* IParam::GetDisplayText(double value) const
{
  // Entries are tried in the order they were added, so the first of two texts for the same value
  // wins.
  for (const DisplayText& entry : mDisplayTexts)
    if (entry.value == value) return entry.text.c_str();
  return nullptr;
}

void IParam::GetDisplay(double value, bool normalized, WDL_String& display, bool withDisplayText) const
{
  if (normalized) value = FromNormalized(value);

  if (withDisplayText)
    if (const char* text = GetDisplayText(value))
    {
      display.Set(text);
      return;
    }

  // The custom function receives the real value, already converted if a normalised one came in,
  // and the step's precision is not applied.
  if (mDisplayFunction)
  {
    mDisplayFunction(value, display);
    return;
  }

  // Limiting the value to the 32-bit range first matters because converting a larger double to int
  // is undefined.
  if (mType == kTypeInt || mType == kTypeBool || mType == kTypeEnum)
    display.SetFormatted(32, "%d", static_cast<int>(std::clamp(std::round(value), -2147483648.0, 2147483647.0)));
  else
    display.SetFormatted(64, "%.*f", mDisplayPrecision, value);
}

void IParam::GetDisplayWithLabel(WDL_String& display, bool withDisplayText) const
{
  GetDisplay(display, withDisplayText);
  if (!mLabel.empty() && !(withDisplayText && GetDisplayText(Value())))
  {
    display.Append(" ");
    display.Append(mLabel.c_str());
  }
}
} // namespace iplug
