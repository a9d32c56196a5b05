// Parsing the channel-I/O string into configurations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Config.h"
#include "IPlugProcessor.h"

namespace
{
using iplug::IOConfig;

/** Each configuration as "in buses-out buses" with channel counts, e.g. "2.1-2". */
std::vector<std::string> Parse(const char* text, int& nConfigs, int totals[4])
{
  // The parser fills this list with raw pointers to configurations. They must stay alive until
  // their buses have been turned into text, so they are freed only at the end.
  WDL_PtrList<IOConfig> list;
  nConfigs = iplug::IPlugProcessor::ParseChannelIOStr(text, list, totals[0], totals[1], totals[2], totals[3]);
  std::vector<std::string> configs;
  for (int i = 0; i < list.GetSize(); ++i)
  {
    std::string side[2];
    for (int dir = 0; dir < 2; ++dir)
    {
      const auto route = static_cast<iplug::ERoute>(dir);
      for (int bus = 0; bus < list.Get(i)->NBuses(route); ++bus)
      {
        EXPECT_EQ(list.Get(i)->mBusInfo[dir][static_cast<size_t>(bus)].mDirection, route);
        // Buses after the first get a leading dot. For "1.2-2" the input side grows from "1" to
        // "1.2" and the output side is "2". A side without buses stays empty, which is why "0-2"
        // is expected as "-2".
        side[dir] += (bus ? "." : "") + std::to_string(list.Get(i)->NChansOnBusSAFE(route, bus));
      }
    }
    configs.push_back(side[0] + "-" + side[1]);
  }
  // The true argument deletes the configurations as well; emptying or destroying the list without
  // it would leak them.
  list.Empty(true);
  return configs;
}

struct Case
{
  const char* text;
  std::vector<std::string> configs;
  int totals[4]; // largest in channels, out channels, in buses, out buses
};

TEST(ChannelIO, ParsesConfigurationsInStringOrder)
{
  const Case cases[] = {
    {PLUG_CHANNEL_IO, {"1-1", "1.1-1", "1.2-1", "1.2-2", "2.1-1", "2.1-2", "2-2", "2.2-2"}, {4, 2, 2, 1}},
    {"2-2", {"2-2"}, {2, 2, 1, 1}},
    {"  1-1\t2-2\n", {"1-1", "2-2"}, {2, 2, 1, 1}},
    {"0-2", {"-2"}, {0, 2, 0, 1}},
    {"1-2.2.2", {"1-2.2.2"}, {1, 6, 1, 3}},
    {"", {}, {0, 0, 0, 0}},
    // Malformed configurations are left out whole; the others stand.
    {"2- -2 1..2-2 a-b 1-1x 1-1-1 1.0-1 99999-1 2-2", {"2-2"}, {2, 2, 1, 1}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    // Starting from -1 shows that the parser writes the count and the totals even for the empty
    // string, where zeros are expected.
    int nConfigs = -1;
    int totals[4] = {-1, -1, -1, -1};
    EXPECT_EQ(Parse(c.text, nConfigs, totals), c.configs);
    EXPECT_EQ(nConfigs, static_cast<int>(c.configs.size()));
    for (int t = 0; t < 4; ++t) EXPECT_EQ(totals[t], c.totals[t]) << "total " << t;
  }
}

TEST(ChannelIO, NullStringGivesNothing)
{
  WDL_PtrList<IOConfig> list;
  // If the parser left these untouched for a null string, their sum would be 28 instead of 0.
  int a = 7, b = 7, c = 7, d = 7;
  EXPECT_EQ(iplug::IPlugProcessor::ParseChannelIOStr(nullptr, list, a, b, c, d), 0);
  EXPECT_EQ(list.GetSize(), 0);
  EXPECT_EQ(a + b + c + d, 0);
}
} // namespace
