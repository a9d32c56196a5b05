#pragma once
// The host's services to the SDK library: for now the assertion report. The
// host hands its services over at start-up (ACFStartup); until then, and after
// ACFShutdown, reports go nowhere.
#include "AAX.h"

enum AAX_EAssertFlags : int32_t
{
  AAX_eAssertFlags_Log = 1,
  AAX_eAssertFlags_Dialog = 2
};

/** Implemented by the host. */
class AAX_IHostServices
{
public:
  virtual ~AAX_IHostServices() = default;
  virtual AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note, int32_t flags) const = 0;
};

class AAX_CHostServices
{
public:
  /** Installs the host's services (null removes them); returns the ones installed before. */
  static AAX_IHostServices* Set(AAX_IHostServices* hostServices);
  static AAX_IHostServices* Get();

  /** Reports a failed assertion to the host; AAX_ERROR_NULL_OBJECT when no host listens. */
  static AAX_Result HandleAssertFailure(const char* file, int32_t line, const char* note, int32_t flags);
};
