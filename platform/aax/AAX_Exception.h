#pragma once
// The SDK's result exception and the checked result that raises it: the
// description steps assign each call's result to an AAX_CheckedResult, and
// the first failure ends the description by an exception carrying its code.
#include <exception>
#include <string>

#include "AAX.h"

namespace AAX
{
namespace Exception
{
class ResultError : public std::exception
{
public:
  explicit ResultError(AAX_Result result) : mResult(result), mWhat("AAX result error " + std::to_string(result)) {}

  AAX_Result Result() const noexcept { return mResult; }
  const char* what() const noexcept override { return mWhat.c_str(); }

private:
  AAX_Result mResult;
  std::string mWhat;
};
} // namespace Exception
} // namespace AAX

class AAX_CheckedResult
{
public:
  AAX_CheckedResult() = default;
  // Implicit on purpose: `AAX_CheckedResult err = call();` raises on failure.
  AAX_CheckedResult(AAX_Result result) { Check(result); } // NOLINT(google-explicit-constructor)

  AAX_CheckedResult& operator=(AAX_Result result)
  {
    Check(result);
    return *this;
  }

private:
  static void Check(AAX_Result result)
  {
    if (result != AAX_SUCCESS) throw AAX::Exception::ResultError(result);
  }
};
