#pragma once
// Constants of the plug-in framework stand-in.

namespace iplug
{
/** Direction of a bus or channel. */
enum ERoute
{
  kInput = 0,
  kOutput = 1
};

static constexpr int kNoParameter = -1;
static constexpr int kNoTag = -1;

/** Frames the framework's buffers hold before the first longer block. */
static constexpr int kDefaultBlockSize = 512;

/** Sample rate that stands until the host's initialisation supplies its own. */
static constexpr double kDefaultSampleRate = 44100.0;

/** Builds a four-character code, first character in the most significant byte. */
constexpr int FourCC(const char (&code)[5])
{
  return static_cast<int>((static_cast<unsigned>(static_cast<unsigned char>(code[0])) << 24) |
                          (static_cast<unsigned>(static_cast<unsigned char>(code[1])) << 16) |
                          (static_cast<unsigned>(static_cast<unsigned char>(code[2])) << 8) |
                          static_cast<unsigned>(static_cast<unsigned char>(code[3])));
}
} // namespace iplug
