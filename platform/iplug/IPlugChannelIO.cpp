#include <algorithm>
#include <cctype>
#include <memory>

#include "IPlugProcessor.h"

namespace iplug
{
namespace
{
// Far above any real bus; keeps the count arithmetic away from overflow.
constexpr int kMaxChansPerBus = 1024;

bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

/** Parses one side of a configuration ("2", "1.2", "0") from [p, end) into buses; false if malformed. */
bool ParseSide(const char* p, const char* end, ERoute direction, std::vector<IBusInfo>& buses)
{
  if (p == end) return false;
  std::vector<IBusInfo> parsed;
  while (true)
  {
    int nChans = 0;
    const char* digits = p;
    while (p != end && std::isdigit(static_cast<unsigned char>(*p)))
    {
      nChans = nChans * 10 + (*p - '0');
      if (nChans > kMaxChansPerBus) return false;
      ++p;
    }
    if (p == digits) return false;
    parsed.push_back(IBusInfo{direction, nChans});
    if (p == end) break;
    if (*p != '.') return false;
    ++p;
  }
  // A lone "0" means the side has no bus; a zero-channel bus among others is malformed.
  if (parsed.size() == 1 && parsed[0].mNChans == 0)
    parsed.clear();
  else
    for (const IBusInfo& bus : parsed)
      if (bus.mNChans == 0) return false;
  buses = std::move(parsed);
  return true;
}
} // namespace

int IPlugProcessor::ParseChannelIOStr(const char* IOStr, WDL_PtrList<IOConfig>& channelIOList, int& totalNInChans,
                                      int& totalNOutChans, int& totalNInBuses, int& totalNOutBuses)
{
  totalNInChans = totalNOutChans = totalNInBuses = totalNOutBuses = 0;
  if (!IOStr) return 0;

  int nConfigs = 0;
  const char* p = IOStr;
  while (*p)
  {
    while (*p && IsBlank(*p)) ++p;
    if (!*p) break;
    const char* token = p;
    while (*p && !IsBlank(*p)) ++p;
    const char* tokenEnd = p;

    // A malformed configuration is left out whole rather than half-parsed.
    const char* dash = token;
    while (dash != tokenEnd && *dash != '-') ++dash;
    if (dash == tokenEnd) continue;
    auto config = std::make_unique<IOConfig>();
    if (!ParseSide(token, dash, kInput, config->mBusInfo[kInput]) ||
        !ParseSide(dash + 1, tokenEnd, kOutput, config->mBusInfo[kOutput]))
      continue;

    totalNInChans = std::max(totalNInChans, config->GetTotalNChannels(kInput));
    totalNOutChans = std::max(totalNOutChans, config->GetTotalNChannels(kOutput));
    totalNInBuses = std::max(totalNInBuses, config->NBuses(kInput));
    totalNOutBuses = std::max(totalNOutBuses, config->NBuses(kOutput));
    channelIOList.Add(config.release());
    ++nConfigs;
  }
  return nConfigs;
}
} // namespace iplug
