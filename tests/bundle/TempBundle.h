#pragma once
// Bundle folders made for a test, removed afterwards.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

namespace testbundle
{
class TempDir
{
public:
  TempDir()
  {
    static std::atomic<int> counter{0};
    mPath = std::filesystem::temp_directory_path() /
            ("varnel-bundle-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(mPath);
    std::filesystem::create_directories(mPath);
  }
  ~TempDir()
  {
    std::error_code ec;
    std::filesystem::remove_all(mPath, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& Path() const { return mPath; }

private:
  std::filesystem::path mPath;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& text)
{
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

/** <dir>/Fake.aaxplugin with the given Info.txt text; returns the bundle's path. */
inline std::filesystem::path MakeBundle(const TempDir& dir, const std::string& info)
{
  const std::filesystem::path bundle = dir.Path() / "Fake.aaxplugin";
  WriteFile(bundle / "Contents" / "Info.txt", info);
  return bundle;
}

inline std::string ReadFile(const std::filesystem::path& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
} // namespace testbundle
