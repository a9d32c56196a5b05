#pragma once
// The reason a host operation gives when it fails, for tests that check it.
#include <gtest/gtest.h>

#include <string>

#include "HostError.h"

namespace testsupport
{
/** The message of the host::HostError that call throws; a test failure (and "") if it throws none. */
template <class Call>
std::string HostErrorOf(Call&& call)
{
  try
  {
    call();
  }
  catch (const host::HostError& e)
  {
    return e.what();
  }
  ADD_FAILURE() << "no host::HostError was thrown";
  return {};
}
} // namespace testsupport
