#pragma once
// The look a host takes at a shared object before handing it to the dynamic
// loader, which maps the file and faults (SIGBUS) on a segment that runs past
// its end, and whose own messages about a foreign file can mislead.
#include <string>

#include "RegularFile.h"

namespace host
{
/**
 * True if the file is an ELF shared object of this machine's class, byte
 * order and architecture with a sane header, whose program headers, loadable
 * segments and section headers all lie within the file. Otherwise false with
 * the reason as words that follow the file's name: "is truncated: a loadable
 * segment ends at byte N of a file of M bytes", "is built for AArch64, this
 * host is x86-64", "is not an ELF shared object".
 */
bool CheckSharedObject(const RegularFile& file, std::string& problem);
} // namespace host
