#pragma once
// Bundle folders made for a test, removed afterwards.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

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

/** Kinds of file that are not regular files, to put where a bundle expects one. */
enum class NodeKind
{
  kFIFO,
  kDirectory,
  kCharacterDevice,
  kSocket
};

/** Makes a node of the kind at path (a device as a symbolic link to /dev/null); false if it could not. */
inline bool MakeNode(const std::filesystem::path& path, NodeKind kind)
{
  std::filesystem::create_directories(path.parent_path());
  switch (kind)
  {
    case NodeKind::kFIFO: return mkfifo(path.c_str(), 0600) == 0;
    case NodeKind::kDirectory: return std::filesystem::create_directory(path);
    case NodeKind::kCharacterDevice:
    {
      std::error_code ec;
      std::filesystem::create_symlink("/dev/null", path, ec);
      return !ec;
    }
    case NodeKind::kSocket:
    {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.native().size() >= sizeof address.sun_path) return false;
      std::strcpy(address.sun_path, path.c_str());
      const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
      if (fd < 0) return false;
      const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
      close(fd); // the socket's file stays
      return bound;
    }
  }
  return false;
}

/**
 * Watches a FIFO for a reader: whoever opens it to read would wait for a
 * writer forever, so the watch plays that writer (one line, then end of
 * file), which frees the reader and records that it waited.
 */
class FIFOWatch
{
public:
  explicit FIFOWatch(std::filesystem::path path) : mPath(std::move(path)), mThread([this] { Run(); }) {}
  ~FIFOWatch()
  {
    mStop = true;
    mThread.join();
  }
  FIFOWatch(const FIFOWatch&) = delete;
  FIFOWatch& operator=(const FIFOWatch&) = delete;

  bool ReaderWaited() const { return mReaderWaited.load(); }

private:
  void Run()
  {
    while (!mStop.load())
    {
      // Opening to write without blocking succeeds only while a reader has the FIFO open.
      const int fd = open(mPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0)
      {
        mReaderWaited = true;
        const char line[] = "written by the test\n";
        (void)!write(fd, line, sizeof line - 1);
        close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }

  std::filesystem::path mPath;
  std::atomic<bool> mStop{false};
  std::atomic<bool> mReaderWaited{false};
  std::thread mThread;
};
} // namespace testbundle
