#pragma once
// One host parameter of an effect: identifier, name, normalised value, and
// the taper and display delegates that turn it into a real value and a text.
#include <atomic>
#include <memory>
#include <string>

#include "AAX.h"

/** Maps between the normalised value 0..1 and the parameter's real value. */
class AAX_ITaperDelegate
{
public:
  virtual ~AAX_ITaperDelegate() = default;
  virtual double GetMinimumValue() const = 0;
  virtual double GetMaximumValue() const = 0;
  /** A real value as the parameter would store it (stepped where it steps, clamped). */
  virtual double ConstrainRealValue(double value) const = 0;
  virtual double NormalizedToReal(double normalizedValue) const = 0;
  virtual double RealToNormalized(double realValue) const = 0;
};

/** A straight line from minimum to maximum. */
class AAX_CLinearTaperDelegate : public AAX_ITaperDelegate
{
public:
  AAX_CLinearTaperDelegate(double minValue, double maxValue) : mMin(minValue), mMax(maxValue) {}
  double GetMinimumValue() const override { return mMin; }
  double GetMaximumValue() const override { return mMax; }
  double ConstrainRealValue(double value) const override;
  double NormalizedToReal(double normalizedValue) const override;
  double RealToNormalized(double realValue) const override;

private:
  double mMin;
  double mMax;
};

/** Turns a real value into the text the host shows. */
class AAX_IDisplayDelegate
{
public:
  virtual ~AAX_IDisplayDelegate() = default;
  virtual bool ValueToString(double realValue, std::string* text) const = 0;
};

/** Two texts, for values below and from 0.5. */
class AAX_CBinaryDisplayDelegate : public AAX_IDisplayDelegate
{
public:
  AAX_CBinaryDisplayDelegate(const char* falseText, const char* trueText) : mFalse(falseText), mTrue(trueText) {}
  bool ValueToString(double realValue, std::string* text) const override;

private:
  std::string mFalse;
  std::string mTrue;
};

/** The host's view of one parameter. */
class AAX_IParameter
{
public:
  virtual ~AAX_IParameter() = default;
  virtual AAX_CParamID Identifier() const = 0;
  virtual const char* Name() const = 0;
  virtual double GetNormalizedValue() const = 0;
  virtual double GetNormalizedDefaultValue() const = 0;
  virtual int32_t GetNumberOfSteps() const = 0;
  virtual bool Automatable() const = 0;
  virtual const AAX_ITaperDelegate& GetTaperDelegate() const = 0;
  /** The host's text for a normalised value. */
  virtual bool GetValueString(double normalizedValue, std::string* text) const = 0;
};

class AAX_CParameter : public AAX_IParameter
{
public:
  AAX_CParameter(const char* identifier, const char* name, double defaultNormalizedValue,
                 std::unique_ptr<AAX_ITaperDelegate> taper, std::unique_ptr<AAX_IDisplayDelegate> display,
                 int32_t numberOfSteps, bool automatable);

  AAX_CParamID Identifier() const override { return mIdentifier.c_str(); }
  const char* Name() const override { return mName.c_str(); }
  double GetNormalizedValue() const override { return mNormalizedValue.load(std::memory_order_relaxed); }
  double GetNormalizedDefaultValue() const override { return mDefault; }
  int32_t GetNumberOfSteps() const override { return mNumberOfSteps; }
  bool Automatable() const override { return mAutomatable; }
  const AAX_ITaperDelegate& GetTaperDelegate() const override { return *mTaper; }
  bool GetValueString(double normalizedValue, std::string* text) const override;

  /** Stores a normalised value, limited to 0..1. */
  void SetNormalizedValue(double normalizedValue);
  double GetValueAsDouble() const { return mTaper->NormalizedToReal(GetNormalizedValue()); }

private:
  std::string mIdentifier;
  std::string mName;
  double mDefault;
  std::unique_ptr<AAX_ITaperDelegate> mTaper;
  std::unique_ptr<AAX_IDisplayDelegate> mDisplay;
  int32_t mNumberOfSteps;
  bool mAutomatable;
  std::atomic<double> mNormalizedValue;
};
