#pragma once
// A whole file in one go, such as an instance's state chunk, read at once up
// to a limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace cli
{
/** Reads a whole file of at most limit bytes; what names it in messages. Fails for a larger file or stream. */
std::vector<uint8_t> ReadBoundedFile(const std::string& path, size_t limit, const std::string& what);
} // namespace cli
