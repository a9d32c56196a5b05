#pragma once
// Whole files in one go, such as an instance's state chunk: read at once up to
// a limit, or written so that they replace their target only when complete.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cli
{
/** Reads a whole file of at most limit bytes; what names it in messages. Fails for a larger file or stream. */
std::vector<uint8_t> ReadBoundedFile(const std::string& path, size_t limit, const std::string& what);

/** Writes data as the whole of path, through a temporary renamed over it (a stream is written directly). */
void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& data, const std::string& what);
} // namespace cli
