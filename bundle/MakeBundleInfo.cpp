// Writes the bundle's metadata file from the plug-in's configuration:
//   MakeBundleInfo OUTPUT EXECUTABLE
// where EXECUTABLE is the shared object's path inside Contents/.
#include <cstdio>

#include "Config.h"

int main(int argc, char** argv)
{
  if (argc != 3)
  {
    std::fputs("usage: MakeBundleInfo OUTPUT EXECUTABLE\n", stderr);
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out)
  {
    std::perror(argv[1]);
    return 1;
  }
  const int version = PLUG_VERSION_HEX;
  std::fprintf(out,
               "# %s plug-in bundle\n"
               "BundleIdentifier=%s\n"
               "BundleName=%s\n"
               "BundleVersion=%d.%d.%d\n"
               "Executable=%s\n",
               PLUG_NAME, BUNDLE_ID, PLUG_NAME, (version >> 16) & 0xffff, (version >> 8) & 0xff, version & 0xff, argv[2]);
  return std::fclose(out) == 0 ? 0 : 1;
}
