#pragma once
// Finding the editor's resource files: in the resources of the bundle with
// a given identifier, in the shared-resources folder under the user's Music
// folder, or as a plain path.
#include <string>

#include "wdlstring.h"

namespace iplug
{
enum EResourceLocation
{
  kNotFound = 0,
  kAbsolutePath
};

/** Locates name with the expected extension type (compared without regard to case):
 *  first <bundle resources>/<name without extension>.<type>, then
 *  <Music>/<sharedResourcesSubPath>/Resources/<last component without extension>.<type>
 *  (these two only if name's own extension is type), then name itself as a path. */
EResourceLocation LocateResource(const char* name, const char* type, WDL_String& result, const char* bundleID,
                                 const char* sharedResourcesSubPath);

/** The resources folder of the bundle with this identifier: a registered folder, else the
 *  bundle holding the running code, else a bundle beside the executable; empty if none. */
std::string BundleResourcesPath(const char* bundleID);

/** Registers (or, with an empty path, forgets) the resources folder of a bundle identifier. */
void SetBundleResourcesPath(const char* bundleID, const char* path);

/** The user's Music folder as the desktop names it (XDG user directories), else ~/Music. */
std::string UserMusicPath();
} // namespace iplug
