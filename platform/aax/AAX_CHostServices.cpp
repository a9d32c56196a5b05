/*
 * Keeps the host's services in one atomic pointer and forwards assertion reports through it.
 */
#include "AAX_CHostServices.h"

#include <atomic>

namespace
{
std::atomic<AAX_IHostServices*> sHostServices{nullptr};
}

AAX_IHostServices* AAX_CHostServices::Set(AAX_IHostServices* hostServices) { return sHostServices.exchange(hostServices); }

AAX_IHostServices* AAX_CHostServices::Get() { return sHostServices.load(); }

AAX_Result AAX_CHostServices::HandleAssertFailure(const char* file, int32_t line, const char* note, int32_t flags)
{
  // A single load serves both test and call, so a concurrent Set(nullptr) cannot slip in between.
  const AAX_IHostServices* host = sHostServices.load();
  if (!host) return AAX_ERROR_NULL_OBJECT;
  return host->HandleAssertFailure(file ? file : "", line, note ? note : "", flags);
}
