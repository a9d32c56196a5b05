#pragma once
// A parameter slot of the framework: its definition (name, range, step, shape,
// label, display texts) and its current real value, held as one atomic double.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "wdlstring.h"

namespace iplug
{
class IParam
{
public:
  enum EParamType { kTypeNone, kTypeBool, kTypeInt, kTypeEnum, kTypeDouble };

  enum EFlags
  {
    kFlagsNone = 0,
    kFlagCannotAutomate = 0x1,
    kFlagStepped = 0x2,
    kFlagNegateDisplay = 0x4,
    kFlagSignDisplay = 0x8,
    kFlagMeta = 0x10,
  };

  enum EParamUnit
  {
    kUnitPercentage, kUnitSeconds, kUnitMilliseconds, kUnitSamples, kUnitDB, kUnitLinearGain,
    kUnitPan, kUnitPhase, kUnitDegrees, kUnitMeters, kUnitRate, kUnitRatio, kUnitFrequency,
    kUnitOctaves, kUnitCents, kUnitAbsCents, kUnitSemitones, kUnitMIDINote, kUnitMIDICtrlNum,
    kUnitBPM, kUnitBeats, kUnitCustom
  };

  using DisplayFunc = std::function<void(double, WDL_String&)>;

  /** Maps between the normalised range 0..1 and the real range. */
  struct Shape
  {
    virtual ~Shape() = default;
    virtual std::unique_ptr<Shape> Clone() const = 0;
    virtual double NormalizedToValue(double normalized, const IParam& param) const = 0;
    virtual double ValueToNormalized(double value, const IParam& param) const = 0;
  };

  struct ShapeLinear : Shape
  {
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapeLinear>(*this); }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
  };

  /** v = min + n^p x (max - min). */
  struct ShapePowCurve : Shape
  {
    explicit ShapePowCurve(double shape) : mShape(shape) {}
    std::unique_ptr<Shape> Clone() const override { return std::make_unique<ShapePowCurve>(*this); }
    double NormalizedToValue(double normalized, const IParam& param) const override;
    double ValueToNormalized(double value, const IParam& param) const override;
    double mShape;
  };

  IParam();
  IParam(const IParam&) = delete;
  IParam& operator=(const IParam&) = delete;

  void InitDouble(const char* name, double defaultVal, double minVal, double maxVal, double step,
                  const char* label = "", int flags = kFlagsNone, const char* group = "",
                  const Shape& shape = ShapeLinear(), EParamUnit unit = kUnitCustom,
                  DisplayFunc displayFunc = nullptr);
  void InitInt(const char* name, int defaultVal, int minVal, int maxVal, const char* label = "",
               int flags = kFlagsNone, const char* group = "");
  void SetDisplayText(double value, const char* text);

  /** Stores a real value: stepped slots go to the nearest step (halves away from zero), then every value is
      clamped; a value that is not a number is ignored. */
  void Set(double value);
  void SetNormalized(double normalized) { Set(FromNormalized(normalized)); }
  void SetToDefault() { Set(mDefault); }

  double Value() const { return mValue.load(std::memory_order_relaxed); }
  double GetNormalized() const { return ToNormalized(Value()); }

  /** Real value to 0..1 through the shape, clamped to 0..1. */
  double ToNormalized(double value) const;
  /** 0..1 (limited to it) to a real value through the shape (not yet stepped or clamped). */
  double FromNormalized(double normalized) const;
  /** Steps (stepped slots only) and clamps a real value. */
  double Constrain(double value) const;

  /** Display text for the current value: the slot's display text where it has one, else the formatted value. */
  void GetDisplay(WDL_String& display, bool withDisplayText = true) const { GetDisplay(Value(), false, display, withDisplayText); }
  void GetDisplay(double value, bool normalized, WDL_String& display, bool withDisplayText = true) const;
  /** As GetDisplay, then a blank and the label unless the label is empty or a display text was used. */
  void GetDisplayWithLabel(WDL_String& display, bool withDisplayText = true) const;

  /** The display text attached to exactly this value, or nullptr. */
  const char* GetDisplayText(double value) const;
  int NDisplayTexts() const { return static_cast<int>(mDisplayTexts.size()); }

  EParamType Type() const { return mType; }
  const char* GetName() const { return mName.c_str(); }
  const char* GetLabel() const { return mLabel.c_str(); }
  const char* GetGroup() const { return mGroup.c_str(); }
  double GetDefault(bool normalized = false) const { return normalized ? ToNormalized(mDefault) : mDefault; }
  double GetMin() const { return mMin; }
  double GetMax() const { return mMax; }
  double GetRange() const { return mMax - mMin; }
  double GetStep() const { return mStep; }
  bool GetStepped() const { return (mFlags & kFlagStepped) != 0; }
  bool GetCanAutomate() const { return (mFlags & kFlagCannotAutomate) == 0; }
  int GetFlags() const { return mFlags; }
  EParamUnit Unit() const { return mUnit; }
  /** Decimals the display shows: from the step (1 for 0.1, 2 for 0.01, none for 1). */
  int GetDisplayPrecision() const { return mDisplayPrecision; }
  const Shape& GetShape() const { return *mShape; }

private:
  struct DisplayText
  {
    double value;
    std::string text;
  };

  void Init(EParamType type, const char* name, double defaultVal, double minVal, double maxVal,
            double step, const char* label, int flags, const char* group, const Shape& shape,
            EParamUnit unit, DisplayFunc displayFunc);

  EParamType mType = kTypeNone;
  std::string mName;
  std::string mLabel;
  std::string mGroup;
  double mDefault = 0.0;
  double mMin = 0.0;
  double mMax = 1.0;
  double mStep = 1.0;
  int mFlags = kFlagsNone;
  int mDisplayPrecision = 0;
  EParamUnit mUnit = kUnitCustom;
  std::unique_ptr<Shape> mShape;
  DisplayFunc mDisplayFunction;
  std::vector<DisplayText> mDisplayTexts;
  std::atomic<double> mValue{0.0};
  static_assert(std::atomic<double>::is_always_lock_free);
};
} // namespace iplug
