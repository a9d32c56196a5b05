#pragma once
// Names of parameterised test cases that say what the case is, and stay the
// same from build to build: numbers and texts turned into name parts.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

namespace testsupport
{
/** Text as a name part: letters and digits kept, "%" spelt out, anything else that a test name
    cannot hold becomes '_'; empty text is "none". */
inline std::string NamePart(const std::string& text)
{
  if (text.empty()) return "none";
  std::string name;
  for (const char c : text)
    if (c == '%') name += "percent";
    else name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

/** A number as a name part: -7.33 gives "minus7p33", 0.5 "0p5", an infinity "inf" or "minusinf". */
inline std::string NamePart(double value)
{
  if (std::isnan(value)) return "nan";
  std::string sign = std::signbit(value) ? "minus" : "";
  if (std::isinf(value)) return sign + "inf";
  char text[40];
  std::snprintf(text, sizeof text, "%.10g", std::fabs(value));
  std::string name = sign;
  for (const char* c = text; *c; ++c) name += *c == '.' ? 'p' : *c == '+' ? 'P' : *c == '-' ? 'm' : *c;
  return name;
}
} // namespace testsupport
