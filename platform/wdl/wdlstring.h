/*
 * Wraps std::string so that null text is accepted; a pointer from Get holds only until the string
 * next changes.
 */
#pragma once
// Stand-in for the WDL string: an owned, growable C string.
#include <cstdarg>
#include <cstdio>
#include <string>

class WDL_String
{
public:
  WDL_String() = default;
  explicit WDL_String(const char* text) : mText(text ? text : "") {}

  const char* Get() const { return mText.c_str(); }
  int GetLength() const { return static_cast<int>(mText.size()); }
  void Set(const char* text) { mText = text ? text : ""; }
  void Append(const char* text) { if (text) mText += text; }
  void SetFormatted(int maxLength, const char* format, ...)
  {
    // The extra byte holds the terminator: maxLength 8 keeps up to 8 characters and cuts the rest.
    std::string buffer(static_cast<size_t>(maxLength > 0 ? maxLength : 1) + 1, '\0');
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    mText = buffer.c_str();
  }

private:
  std::string mText;
};
