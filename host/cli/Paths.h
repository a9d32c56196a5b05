#pragma once
// Path names as the commands use them in messages and beside their files.
#include <string>

namespace cli
{
/** 'path', for messages. */
std::string Quote(const std::string& path);

/** The folder part of a path ("." for a bare name). */
std::string DirectoryOf(const std::string& path);

/** The last component of a path. */
std::string BaseNameOf(const std::string& path);

/** Follows the symbolic links that path itself is, to the name they end at (which need not exist); fails on a loop. */
std::string FollowLinks(const std::string& path);
} // namespace cli
