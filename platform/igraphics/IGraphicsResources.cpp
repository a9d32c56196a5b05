/*
 * Finds resource files on disk for a name and a type. LocateResource tries the plug-in bundle's
 * resources, then a shared folder under the user's music folder, then the name as a plain path,
 * and the first existing file wins. The bundle's folder comes from BundleResourcesPath, which
 * prefers a registered path to a search and remembers what the search found. The two maps behind
 * it share one mutex.
 */
#include "IGraphicsResources.h"

#include <dlfcn.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <strings.h>
#include <vector>

namespace fs = std::filesystem;

namespace iplug
{
namespace
{
std::mutex sBundleMutex;
std::map<std::string, std::string>& RegisteredBundles()
{
  // Built on first use, so a call from another file's static initialiser does not meet an
  // unconstructed map.
  static std::map<std::string, std::string> registered;
  return registered;
}
std::map<std::string, std::string>& FoundBundles()
{
  static std::map<std::string, std::string> found;
  return found;
}

bool IsFile(const fs::path& path)
{
  std::error_code ec;
  // The overload with an error code does not throw; a path that cannot be examined counts as no
  // file.
  return fs::is_regular_file(path, ec);
}

std::string Extension(const std::string& name)
{
  const size_t slash = name.find_last_of('/');
  const size_t dot = name.find_last_of('.');
  // A dot in a folder name does not count: "a.b/knob" has no extension, while "img/knob.png" gives
  // "png".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
  return name.substr(dot + 1);
}

std::string WithoutExtension(const std::string& name)
{
  const std::string ext = Extension(name);
  return ext.empty() ? name : name.substr(0, name.size() - ext.size() - 1);
}

std::string LastComponent(const std::string& name)
{
  const size_t slash = name.find_last_of('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string HomePath()
{
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

/** A bundle folder holds Contents/Info.* naming its identifier. */
bool BundleHasIdentifier(const fs::path& contents, const std::string& bundleID)
{
  std::error_code ec;
  if (!fs::is_directory(contents, ec)) return false;
  for (const fs::directory_entry& entry : fs::directory_iterator(contents, ec))
  {
    // The name only has to begin with Info, and the identifier is looked for as plain text, so the
    // format of the file does not matter.
    if (entry.path().filename().string().rfind("Info", 0) != 0 || !entry.is_regular_file(ec)) continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find(bundleID) != std::string::npos) return true;
  }
  return false;
}

std::string FindBundleResources(const std::string& bundleID)
{
  std::vector<fs::path> contents;
  // The module this code runs in: <bundle>/Contents/<platform>/<module>.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&BundleResourcesPath), &info) && info.dli_fname)
  {
    std::error_code ec;
    const fs::path module = fs::weakly_canonical(info.dli_fname, ec);
    // Two levels up from the module: /p/X.aaxplugin/Contents/x64/X gives /p/X.aaxplugin/Contents.
    if (!ec) contents.push_back(module.parent_path().parent_path());
  }
  // Bundles beside the executable's folder.
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec)
    for (const fs::directory_entry& entry : fs::directory_iterator(exe.parent_path().parent_path(), ec))
      if (entry.path().extension() == ".aaxplugin") contents.push_back(entry.path() / "Contents");

  // The module's own bundle was added first and so wins over a neighbour with the same identifier.
  for (const fs::path& c : contents)
    if (BundleHasIdentifier(c, bundleID) && fs::is_directory(c / "Resources", ec)) return (c / "Resources").string();
  return "";
}
} // namespace

void SetBundleResourcesPath(const char* bundleID, const char* path)
{
  std::lock_guard<std::mutex> lock(sBundleMutex);
  if (!bundleID) return;
  // A null or empty path takes the registration back, and lookups return to the search.
  if (path && *path)
    RegisteredBundles()[bundleID] = path;
  else
    RegisteredBundles().erase(bundleID);
}

std::string BundleResourcesPath(const char* bundleID)
{
  if (!bundleID || !*bundleID) return "";
  std::lock_guard<std::mutex> lock(sBundleMutex);
  if (auto it = RegisteredBundles().find(bundleID); it != RegisteredBundles().end()) return it->second;
  auto it = FoundBundles().find(bundleID);
  // The lock is held during the search, so each identifier is searched for once. A miss is stored
  // too, as an empty string; a path registered later still wins, because that map is asked first.
  if (it == FoundBundles().end()) it = FoundBundles().emplace(bundleID, FindBundleResources(bundleID)).first;
  return it->second;
}

std::string UserMusicPath()
{
  const std::string home = HomePath();
  std::string config;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
    config = xdg;
  else if (!home.empty())
    config = home + "/.config";

  if (!config.empty())
  {
    std::ifstream in(config + "/user-dirs.dirs");
    std::string line;
    while (std::getline(in, line))
    {
      const std::string key = "XDG_MUSIC_DIR=";
      if (line.rfind(key, 0) != 0) continue;
      std::string value = line.substr(key.size());
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
      // With home /home/u, the line XDG_MUSIC_DIR="$HOME/Musik" loses its quotes and becomes
      // /home/u/Musik. A value that is still not absolute is passed over.
      if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
      if (!value.empty() && value.front() == '/') return value;
    }
  }
  return home.empty() ? "" : home + "/Music";
}

EResourceLocation LocateResource(const char* name, const char* type, WDL_String& result, const char* bundleID,
                                 const char* sharedResourcesSubPath)
{
  result.Set("");
  if (!name || !*name || !type) return kNotFound;
  const std::string file = name;
  const std::string ext = Extension(file);

  // The bundle and the shared folder are tried only if the name's extension matches the type,
  // ignoring case. The path is then rebuilt with the type's spelling: "knob.PNG" with type "png"
  // looks for knob.png.
  if (!ext.empty() && strcasecmp(ext.c_str(), type) == 0)
  {
    const std::string bundle = BundleResourcesPath(bundleID);
    if (!bundle.empty())
    {
      const std::string path = bundle + "/" + WithoutExtension(file) + "." + type;
      if (IsFile(path))
      {
        result.Set(path.c_str());
        return kAbsolutePath;
      }
    }

    const std::string music = UserMusicPath();
    if (!music.empty() && sharedResourcesSubPath && *sharedResourcesSubPath)
    {
      // Folders in the name are dropped here, though the bundle keeps them: "img/knob.png" is
      // looked for as knob.png directly in Resources.
      const std::string path = music + "/" + sharedResourcesSubPath + "/Resources/" +
                               WithoutExtension(LastComponent(file)) + "." + type;
      if (IsFile(path))
      {
        result.Set(path.c_str());
        return kAbsolutePath;
      }
    }
  }

  // Last, the name exactly as given, whatever its extension; a relative one depends on the current
  // directory.
  if (IsFile(file))
  {
    result.Set(file.c_str());
    return kAbsolutePath;
  }
  return kNotFound;
}
} // namespace iplug
