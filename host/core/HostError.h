#pragma once
// How every part of the host reports an operation that failed: one exception
// type carrying a one-line reason. Where the plug-in answered an SDK call with
// a failing result, the reason names what failed and the code.
#include <stdexcept>
#include <string>

#include "AAX_Results.h"

namespace host
{
class HostError : public std::runtime_error
{
public:
  explicit HostError(const std::string& reason) : std::runtime_error(reason) {}
};

/** "what (AAX result N)": the error for an SDK call that answered result. */
HostError FailedCall(const std::string& what, AAX_Result result);
} // namespace host
