// A FIFO, a folder, a device or a socket where a bundle has its metadata or
// its shared object: refused at once by what it is, never opened and waited on.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include "Bundle.h"
#include "TempBundle.h"

namespace
{
namespace fs = std::filesystem;
using testbundle::NodeKind;

struct NodeCase
{
  const char* name;
  NodeKind kind;
  const char* description;
};

const NodeCase kNodes[] = {
  {"FIFO", NodeKind::kFIFO, "is a FIFO"},
  {"Directory", NodeKind::kDirectory, "is a directory"},
  {"Device", NodeKind::kCharacterDevice, "is a character device"},
  {"Socket", NodeKind::kSocket, "is a socket"},
};

class NonRegularFile : public testing::TestWithParam<NodeCase>
{
protected:
  /** Loads the bundle with the node in place; the error, and whether the loader waited on a FIFO. */
  std::string LoadWithNodeAt(const fs::path& bundle, const fs::path& node, bool& waited)
  {
    if (!testbundle::MakeNode(node, GetParam().kind)) ADD_FAILURE() << "cannot make " << node;
    std::string error;
    {
      std::unique_ptr<testbundle::FIFOWatch> watch;
      if (GetParam().kind == NodeKind::kFIFO) watch = std::make_unique<testbundle::FIFOWatch>(node);
      EXPECT_EQ(host::Bundle::Load(bundle.string(), error), nullptr);
      waited = watch && watch->ReaderWaited();
    }
    return error;
  }
};

TEST_P(NonRegularFile, InPlaceOfTheMetadataSaysWhatItIs)
{
  testbundle::TempDir dir;
  const fs::path bundle = dir.Path() / "Fake.aaxplugin";
  const fs::path info = bundle / "Contents" / "Info.txt";
  bool waited = false;
  const std::string error = LoadWithNodeAt(bundle, info, waited);
  EXPECT_FALSE(waited) << "the loader opened the FIFO and waited for a writer";
  EXPECT_EQ(error, info.string() + " " + GetParam().description + ", not a metadata file");
}

TEST_P(NonRegularFile, InPlaceOfTheSharedObjectSaysWhatItIs)
{
  testbundle::TempDir dir;
  const fs::path bundle = testbundle::MakeBundle(dir, "BundleIdentifier=com.example.fake\nExecutable=arch/Fake.so\n");
  const fs::path object = bundle / "Contents" / "arch" / "Fake.so";
  bool waited = false;
  const std::string error = LoadWithNodeAt(bundle, object, waited);
  EXPECT_FALSE(waited) << "the loader opened the FIFO and waited for a writer";
  EXPECT_EQ(error, object.string() + " " + GetParam().description + ", not a shared object");
}

INSTANTIATE_TEST_SUITE_P(Kinds, NonRegularFile, testing::ValuesIn(kNodes),
                         [](const testing::TestParamInfo<NodeCase>& info) { return info.param.name; });
} // namespace
