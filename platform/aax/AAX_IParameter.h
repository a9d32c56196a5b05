#pragma once
// The host's view of an effect's host parameter: identifier, name,
// normalised value, and the taper and display that turn it into a real value
// and a text.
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

/** Turns a real value into the text the host shows. */
class AAX_IDisplayDelegate
{
public:
  virtual ~AAX_IDisplayDelegate() = default;
  virtual bool ValueToString(double realValue, std::string* text) const = 0;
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
