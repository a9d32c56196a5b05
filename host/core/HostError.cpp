/*
 * Builds a HostError whose reason ends with the numeric result.
 */
#include "HostError.h"

namespace host
{
HostError FailedCall(const std::string& what, AAX_Result result)
{
  return HostError(what + " (AAX result " + std::to_string(result) + ")");
}
} // namespace host
