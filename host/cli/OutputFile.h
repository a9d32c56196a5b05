#pragma once
// Files that a command writes, and never a file it has no business replacing.
// A regular file (new, or one the user may write) is written to a temporary
// beside it and renamed over it once complete, so a failed or interrupted
// write leaves it as it was; when the name is a symbolic link, the file it
// points to is replaced and the link stays. A device, FIFO or socket is
// written directly, as a stream.
#include <sys/types.h>

#include <cstdio>
#include <string>

namespace cli
{
/** What a name to write leads to, once symbolic links are followed. */
struct OutputPath
{
  enum Kind
  {
    kNewFile,
    kRegularFile,
    kFifo,
    kSocket,
    kDevice
  };

  /** As given, for messages. */
  std::string given;
  /** The name the links lead to: the file replaced, or the stream opened. */
  std::string resolved;
  Kind kind = kNewFile;

  bool IsStream() const { return kind == kFifo || kind == kSocket || kind == kDevice; }
  /** A FIFO or socket: never seekable, known before it is opened. */
  bool IsPipe() const { return kind == kFifo || kind == kSocket; }
  /** "a FIFO", "a socket", "a device", "a file", for messages. */
  const char* KindText() const;
};

/**
 * Resolves a name for writing; what names it in messages ("the output").
 * Fails for a directory, an existing file the user may not write, a loop of links.
 */
OutputPath ResolveOutputPath(const std::string& name, const std::string& what);

/** The file descriptor a writer fills: a temporary that replaces its target at Commit, or the stream itself. */
class OutputFile
{
public:
  OutputFile() = default;
  ~OutputFile(); // removes an uncommitted temporary
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  /** Creates the temporary beside a file, or opens a stream (waiting, as a FIFO does, for its reader). */
  void Open(const OutputPath& path, const std::string& what);
  /** The open descriptor; the writer closes it before Commit. */
  int Descriptor() const { return mDescriptor; }
  const OutputPath& Path() const { return mPath; }
  /** Whether the descriptor can seek back (a regular file always; a stream only if it is a seekable device). */
  bool Seekable() const { return mSeekable; }
  /** Empty for a stream. */
  const std::string& TemporaryPath() const { return mTempPath; }

  /** Puts the closed temporary in place: the replaced file's owner and permissions (a new file the usual ones), then the rename. */
  void Commit();
  /** Removes the temporary; the target is left as it was. A stream keeps what it was sent. */
  void Discard();

private:
  void CreateTemporary();
  void OpenStream();

  OutputPath mPath;
  std::string mWhat;
  int mDescriptor = -1;
  bool mSeekable = false;
  std::string mTempPath;
};

/** A text file written through a stdio stream, replacing its target at Commit like an OutputFile. */
class TextOutput
{
public:
  TextOutput() = default;
  ~TextOutput(); // removes an uncommitted temporary
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  void Open(const std::string& name, const std::string& what);
  bool IsOpen() const { return mStream != nullptr; }
  std::FILE* Stream() const { return mStream; }
  /** Closes the stream (failing if anything could not be written) and puts the file in place. */
  void Commit();
  void Abort();

private:
  std::FILE* mStream = nullptr;
  OutputFile mFile;
  std::string mWhat;
};
} // namespace cli
