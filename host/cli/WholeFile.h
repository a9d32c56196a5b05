#pragma once
// Whole files in one go, such as an instance's state chunk: read at once, or
// written so that they replace their target only when complete.
#include <cstdint>
#include <string>
#include <vector>

namespace cli
{
/** Reads a whole file; false with a message naming it. */
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& data, std::string& error);

/** Writes data as the whole of path, through a temporary renamed over it; false with a message. */
bool WriteWholeFile(const std::string& path, const std::vector<uint8_t>& data, std::string& error);
} // namespace cli
