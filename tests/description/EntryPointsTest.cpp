// The SDK library's entry points, called in-process.
#include <gtest/gtest.h>

#include <new>

#include "AAX_CEffectParameters.h"
#include "AAX_CHostServices.h"
#include "AAX_Entry.h"
#include "AAX_Exception.h"
#include "AAX_IEffectGUI.h"
#include "IPlugAAX.h"
#include "IPlugAAX_GUI.h"
#include "TestCollection.h"

namespace
{
/** Starts the library for one test and shuts it down afterwards. */
class Started
{
public:
  // The result is checked in the constructor, so a failed start is reported by whichever test
  // declared the object.
  explicit Started(AAX_IHostServices* host = nullptr) { EXPECT_EQ(ACFStartup(host), AAX_SUCCESS); }
  // Locals are destroyed in reverse order, so whatever a test declares after this object is gone
  // before the shutdown runs.
  ~Started() { EXPECT_EQ(ACFShutdown(), AAX_SUCCESS); }
};

// This and the next two are creation procedures that fail in different ways: a standard exception,
// an exception carrying a result code, and a null return.
AAX_CEffectParameters* ThrowsBadAlloc() { throw std::bad_alloc(); }
AAX_CEffectParameters* ThrowsResult() { throw AAX::Exception::ResultError(AAX_ERROR_NOT_INITIALIZED); }
AAX_CEffectParameters* ReturnsNothing() { return nullptr; }

// The typed parameter lets the compiler check the procedure's signature before the cast erases it.
AAX_CProcPtr Proc(AAX_CCreateEffectParametersProc proc) { return reinterpret_cast<AAX_CProcPtr>(proc); }

// Depends on the library not being started, so tests that start it must leave it shut down again,
// as Started does.
TEST(EntryPoints, RefuseWorkBeforeStartup)
{
  testaax::Collection collection;
  EXPECT_EQ(ACFRegisterPlugin(&collection), AAX_ERROR_NOT_INITIALIZED);
  EXPECT_TRUE(collection.log.empty());
  // A dummy non-null value that is never dereferenced. It makes the later null check prove that
  // the output was cleared rather than left alone.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_EQ(ACFGetClassFactory(AAX_eProcPtrID_Create_EffectParameters, Proc(&iplug::IPlugAAX::Create), &object),
            AAX_ERROR_NOT_INITIALIZED);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(ACFShutdown(), AAX_ERROR_NOT_INITIALIZED);
}

TEST(EntryPoints, RegisterThroughTheDescription)
{
  Started started;
  testaax::Collection collection;
  EXPECT_EQ(ACFRegisterPlugin(&collection), AAX_SUCCESS);
  EXPECT_EQ(collection.effects.size(), 1u);
  EXPECT_EQ(ACFRegisterComponent(&collection, 0), AAX_ERROR_INVALID_ARGUMENT);
  uint64_t version = 0;
  EXPECT_EQ(ACFGetSDKVersion(&version), AAX_SUCCESS);
  EXPECT_EQ(version, AAX_SDK_VERSION);
  EXPECT_EQ(ACFGetSDKVersion(nullptr), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(ACFCanUnloadNow(), AAX_SUCCESS);
}

TEST(EntryPoints, CreateThroughRegisteredProcedures)
{
  Started started;
  void* parameters = nullptr;
  ASSERT_EQ(ACFGetClassFactory(AAX_eProcPtrID_Create_EffectParameters, Proc(&iplug::IPlugAAX::Create), &parameters),
            AAX_SUCCESS);
  ASSERT_NE(parameters, nullptr);
  // The entry point hands over a new object through a void pointer. The test owns it from here and
  // controls when it dies, which the unload checks below rely on.
  std::unique_ptr<AAX_IEffectParameters> effect(static_cast<AAX_IEffectParameters*>(parameters));
  int32_t numChunks = 0;
  EXPECT_EQ(effect->GetNumberOfChunks(&numChunks), AAX_SUCCESS);

  void* gui = nullptr;
  ASSERT_EQ(ACFGetClassFactory(AAX_eProcPtrID_Create_EffectGUI,
                               reinterpret_cast<AAX_CProcPtr>(&iplug::AAX_CEffectGUI_IPLUG::Create), &gui),
            AAX_SUCCESS);
  std::unique_ptr<AAX_IEffectGUI> editor(static_cast<AAX_IEffectGUI*>(gui));
  EXPECT_NE(editor, nullptr);

  // The library's code may go only when nothing it made is alive.
  EXPECT_EQ(ACFCanUnloadNow(), AAX_RESULT_OBJECTS_ALIVE);
  effect.reset();
  EXPECT_EQ(ACFCanUnloadNow(), AAX_RESULT_OBJECTS_ALIVE) << "the editor object is alive";
  editor.reset();
  EXPECT_EQ(ACFCanUnloadNow(), AAX_SUCCESS);
}

TEST(EntryPoints, FailedCreationGivesACodeAndNoObject)
{
  Started started;
  struct Case
  {
    const char* name;
    AAX_CProcPtrID kind;
    AAX_CProcPtr proc;
    AAX_Result result;
  };
  // No exception may leave the entry point. A bad_alloc becomes the general exception code, while
  // a ResultError keeps the code it carries. The "unknown kind" row passes a valid procedure, so
  // it is the kind alone that is refused.
  const Case cases[] = {
    {"allocation fails", AAX_eProcPtrID_Create_EffectParameters, Proc(&ThrowsBadAlloc), AAX_ERROR_UNKNOWN_EXCEPTION},
    {"result exception", AAX_eProcPtrID_Create_EffectParameters, Proc(&ThrowsResult), AAX_ERROR_NOT_INITIALIZED},
    {"no object", AAX_eProcPtrID_Create_EffectParameters, Proc(&ReturnsNothing), AAX_ERROR_NULL_OBJECT},
    {"no procedure", AAX_eProcPtrID_Create_EffectParameters, nullptr, AAX_ERROR_NULL_OBJECT},
    {"unknown kind", 5, Proc(&iplug::IPlugAAX::Create), AAX_ERROR_INVALID_ARGUMENT},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(ACFGetClassFactory(c.kind, c.proc, &object), c.result);
    EXPECT_EQ(object, nullptr);
  }
  // With no place to store the object, the call must return an error instead of writing through
  // the null pointer.
  EXPECT_EQ(ACFGetClassFactory(AAX_eProcPtrID_Create_EffectParameters, Proc(&ReturnsNothing), nullptr),
            AAX_ERROR_NULL_OBJECT);
}

TEST(EntryPoints, ReportsReachTheHostWhileStarted)
{
  struct Host : AAX_IHostServices
  {
    // Mutable because the reporting method is const in the interface.
    mutable int reports = 0;
    AAX_Result HandleAssertFailure(const char*, int32_t, const char*, int32_t) const override
    {
      ++reports;
      return AAX_SUCCESS;
    }
  } host;
  // Clears the installed services and keeps the earlier ones, so that the null check after the
  // shutdown does not depend on what was installed before this test.
  AAX_IHostServices* const before = AAX_CHostServices::Set(nullptr);
  testaax::Collection failing;
  failing.faults.Fail("AddEffect", AAX_ERROR_INVALID_ARGUMENT);
  {
    // The inner object shuts down first, so two starts are matched by two shutdowns when this
    // scope ends.
    Started started(&host);
    Started again(nullptr); // a second start keeps the first host's services
    EXPECT_EQ(ACFRegisterPlugin(&failing), AAX_ERROR_INVALID_ARGUMENT);
    EXPECT_EQ(host.reports, 1);
  }
  // After the last shutdown nobody listens.
  EXPECT_EQ(AAX_CHostServices::Get(), nullptr);
  // With no host installed, a report returns an error and the counter stays at 1, so the old host,
  // which is still in scope, is no longer called.
  EXPECT_EQ(AAX_CHostServices::HandleAssertFailure("file", 1, "note", 1), AAX_ERROR_NULL_OBJECT);
  EXPECT_EQ(host.reports, 1);
  AAX_CHostServices::Set(before);
}
} // namespace
