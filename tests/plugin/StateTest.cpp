// The state blob and the host's chunk calls: the fresh blob byte for byte,
// whole, short, partial and long blobs, clamping and rounding of restored
// values, values that are not numbers, chunk identifiers and indices, and the
// compare.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "AAX_Chunk.h"
#include "LinkedInstance.h"
#include "PluginTestUtil.h"

namespace
{
using plugtest::Blob;
using plugtest::MakeVarnel;
using plugtest::PrivateCopies;
using plugtest::PrivateCopiesFromValues;

// 'VRL1' as a number: the identifier that the plug-in's only chunk carries in the host's calls.
constexpr AAX_CTypeID kVRL1 = 0x56524C31;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::vector<double> SlotValues(const VARNEL& p)
{
  std::vector<double> values;
  for (int i = 0; i < kNumParams; ++i) values.push_back(p.GetParam(i)->Value());
  return values;
}

/** Slot values set straight into the parameter objects, with no handler run, so copies lag behind. */
void SetWithoutHandler(VARNEL& p, const std::vector<double>& values)
{
  for (int i = 0; i < kNumParams; ++i) p.GetParam(i)->Set(values[static_cast<size_t>(i)]);
}

TEST(StateBlob, FreshInstanceByteForByte)
{
  auto p = MakeVarnel();
  iplug::IByteChunk chunk;
  EXPECT_TRUE(p->SerializeState(chunk));
  const Blob expected = Blob::Make(0, 0, 0.f, plugtest::DefaultValues());
  // Three 4-byte editor fields and 27 doubles: 12 + 27 * 8 = 228. The fields are packed without
  // padding, so the doubles start at offset 12.
  ASSERT_EQ(expected.bytes.size(), 228u);
  ASSERT_EQ(chunk.Size(), 228);
  EXPECT_EQ(std::vector<uint8_t>(chunk.GetData(), chunk.GetData() + chunk.Size()), expected.bytes);
}

TEST(StateBlob, RoundTripRestoresValuesAndCopies)
{
  auto source = MakeVarnel();
  // Without the handler the source's private copies keep their defaults, so the values can come
  // back only if the blob is written from the slots themselves.
  SetWithoutHandler(*source, plugtest::OtherValues());
  iplug::IByteChunk chunk;
  source->SerializeState(chunk);

  auto target = MakeVarnel();
  // The result is the position just after the last byte read, which is why a start at 4 further
  // down gives 232.
  EXPECT_EQ(target->UnserializeState(chunk, 0), 228);
  EXPECT_EQ(SlotValues(*target), SlotValues(*source));
  // The private copies are compared with those of a new instance whose handler ran on the same
  // values, so this fails if the restore sets slots without bringing the copies up to date.
  EXPECT_EQ(PrivateCopies(*target), PrivateCopiesFromValues(*target));

  // From a start position inside a larger chunk.
  iplug::IByteChunk prefixed;
  const uint32_t prefix = 0xdeadbeef;
  prefixed.Put(&prefix);
  prefixed.PutBytes(chunk.GetData(), chunk.Size());
  auto third = MakeVarnel();
  EXPECT_EQ(third->UnserializeState(prefixed, 4), 232);
  EXPECT_EQ(SlotValues(*third), SlotValues(*source));
}

// With no editor open, the three fields are kept in the instance and written out again unchanged,
// so saving after a load does not lose the editor's size.
TEST(StateBlob, EditorFieldsAreRememberedWhileClosed)
{
  auto p = MakeVarnel();
  const Blob blob = Blob::Make(998, 386, 1.5f, plugtest::DefaultValues());
  ASSERT_EQ(p->UnserializeState(blob.Chunk(), 0), 228);
  EXPECT_EQ(p->GetRememberedWidth(), 998);
  EXPECT_EQ(p->GetRememberedHeight(), 386);
  EXPECT_EQ(p->GetRememberedScale(), 1.5f);
  iplug::IByteChunk again;
  p->SerializeState(again);
  EXPECT_EQ(std::vector<uint8_t>(again.GetData(), again.GetData() + again.Size()), blob.bytes);
}

TEST(StateBlob, ScaleThatIsNotANumberCountsAsZero)
{
  auto p = MakeVarnel();
  const Blob blob = Blob::Make(998, 386, std::numeric_limits<float>::quiet_NaN(), plugtest::DefaultValues());
  ASSERT_EQ(p->UnserializeState(blob.Chunk(), 0), 228);
  // An equality check is enough: NaN compares unequal to everything, so it could not pass as 0.
  EXPECT_EQ(p->GetRememberedScale(), 0.f);
}

struct RestoreCase
{
  const char* what;
  int slot;
  double stored;
  double restored;
};

class RestoredValue : public ::testing::TestWithParam<RestoreCase>
{
};

TEST_P(RestoredValue, IsRoundedThenClamped)
{
  const RestoreCase& c = GetParam();
  auto p = MakeVarnel();
  p->GetParam(c.slot)->Set(p->GetParam(c.slot)->GetMax()); // a current value the NaN case must keep
  std::vector<double> values = plugtest::DefaultValues();
  values[static_cast<size_t>(c.slot)] = c.stored;
  ASSERT_EQ(p->UnserializeState(Blob::Make(0, 0, 0.f, values).Chunk(), 0), 228);
  EXPECT_EQ(p->GetParam(c.slot)->Value(), c.restored);
  EXPECT_EQ(PrivateCopies(*p), PrivateCopiesFromValues(*p));
}

// Switches round to the nearest whole number, a half going up: 0.4 gives 0, while 0.5 and 0.6 give
// 1. Continuous slots keep values between steps and are only clamped, so -7.33 stays and 50
// becomes 20 for Ratio Int; infinities end at the nearer limit. NaN leaves the slot alone: Ratio
// Int/Ext stays at the 20 set beforehand and does not fall back to its default of 4.
INSTANTIATE_TEST_SUITE_P(
  Values, RestoredValue,
  ::testing::Values(RestoreCase{"SwitchUp", kVCAInternal, 0.6, 1}, RestoreCase{"SwitchDown", kOptoIntExt, 0.4, 0},
                    RestoreCase{"SwitchHalf", kExternalSidechain, 0.5, 1}, RestoreCase{"PowerAbove", kPower, 3.0, 1},
                    RestoreCase{"PowerBelow", kPower, -2.0, 0}, RestoreCase{"RatioAbove", kRatioInt, 50, 20},
                    RestoreCase{"AttackBelow", kAttackInt, 0.01, 0.1}, RestoreCase{"NotSnapped", kThresholdInt, -7.33, -7.33},
                    RestoreCase{"HPFBetweenSteps", kHPFIntExt, 202.5, 202.5}, RestoreCase{"MeterInRange", kMeterInt, 0.3, 0.3},
                    RestoreCase{"MeterAbove", kMeterIntExt, 5, 1}, RestoreCase{"Infinite", kMixInt, INFINITY, 100},
                    RestoreCase{"MinusInfinite", kReleaseInt, -INFINITY, 0.05},
                    RestoreCase{"NaNKeepsCurrent", kRatioIntExt, kNaN, 20},
                    RestoreCase{"NaNKeepsCurrentSwitch", kPower, kNaN, 1}),
  [](const ::testing::TestParamInfo<RestoreCase>& info) { return std::string(info.param.what); });

// A blob of 12 + 8k bytes (and a few bytes more) restores the editor fields and the first k slots; the
// slots after them keep their values; the handler runs for all 27; the result is -1.
TEST(StateBlob, PartialBlobsRestoreWholeValuesOnly)
{
  const Blob full = Blob::Make(998, 386, 2.f, plugtest::OtherValues());
  for (int k = 0; k < kNumParams; ++k)
    for (int extra : {0, 1, 7})
    {
      // Sizes run from 12 to 12 + 8 * 26 + 7 = 227, one byte short of a whole blob. 7 is the
      // largest remainder that does not complete another double.
      const size_t size = 12 + 8 * static_cast<size_t>(k) + static_cast<size_t>(extra);
      Blob partial;
      partial.bytes.assign(full.bytes.begin(), full.bytes.begin() + static_cast<std::ptrdiff_t>(size));

      auto p = MakeVarnel();
      std::vector<double> current = plugtest::DefaultValues();
      current[kMixIntExt] = 55; // values the handler has not seen yet
      current[kOversampling] = 1;
      SetWithoutHandler(*p, current);

      // A result of -1 does not mean that nothing changed: the k whole values before the cut are
      // in place.
      EXPECT_EQ(p->UnserializeState(partial.Chunk(), 0), -1) << size;
      std::vector<double> expected = current;
      // Mix Int/Ext is slot 13, so its 55 survives up to k = 13 and becomes 42 from k = 14.
      for (int i = 0; i < k; ++i) expected[static_cast<size_t>(i)] = plugtest::OtherValues()[static_cast<size_t>(i)];
      EXPECT_EQ(SlotValues(*p), expected) << size;
      EXPECT_EQ(PrivateCopies(*p), PrivateCopiesFromValues(*p)) << "handler over all slots, size " << size;
      EXPECT_EQ(p->GetRememberedScale(), 2.f);
    }
}

// An editor field is taken only when all four of its bytes are there: 3 bytes give nothing, 4 the
// width, 8 the height too, and 11 leave the scale one byte short, so it stays 0.
TEST(StateBlob, BlobsShorterThanTheEditorFields)
{
  struct Case
  {
    size_t size;
    int width, height;
  };
  const Blob full = Blob::Make(998, 386, 2.f, plugtest::OtherValues());
  for (const Case c : {Case{0, 0, 0}, Case{3, 0, 0}, Case{4, 998, 0}, Case{8, 998, 386}, Case{11, 998, 386}})
  {
    auto p = MakeVarnel();
    // The copies still hold the defaults here while the slots do not, so matching copies at the
    // end show that the handler ran although no slot was read.
    SetWithoutHandler(*p, plugtest::OtherValues());
    Blob shortBlob;
    shortBlob.bytes.assign(full.bytes.begin(), full.bytes.begin() + static_cast<std::ptrdiff_t>(c.size));
    EXPECT_EQ(p->UnserializeState(shortBlob.Chunk(), 0), -1) << c.size;
    EXPECT_EQ(p->GetRememberedWidth(), c.width) << c.size;
    EXPECT_EQ(p->GetRememberedHeight(), c.height) << c.size;
    EXPECT_EQ(p->GetRememberedScale(), 0.f) << c.size;
    EXPECT_EQ(SlotValues(*p), plugtest::OtherValues()) << "no slot value read";
    EXPECT_EQ(PrivateCopies(*p), PrivateCopiesFromValues(*p)) << "the handler still runs for every slot";
  }
}

TEST(StateBlob, LongBlobIgnoresTheBytesAfterTheLastSlot)
{
  Blob blob = Blob::Make(998, 386, 1.f, plugtest::OtherValues());
  // 12 more bytes, 240 in all; the result stays at 228, so a caller can go on reading from there.
  blob.Add(123.0).Add(int32_t{7});
  auto p = MakeVarnel();
  EXPECT_EQ(p->UnserializeState(blob.Chunk(), 0), 228);
  EXPECT_EQ(SlotValues(*p), plugtest::OtherValues());
}

class Chunks : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_EQ(instance.Initialize(host::Layout::kStereo, 48000.0), AAX_SUCCESS); }
  VARNEL& plugin() { return *static_cast<VARNEL*>(instance.Plugin()); }

  testsupport::LinkedInstance instance;
};

TEST_F(Chunks, IdentifiersAndIndices)
{
  AAX_IEffectParameters& effect = *instance.Effect();
  int32_t count = 0;
  ASSERT_EQ(effect.GetNumberOfChunks(&count), AAX_SUCCESS);
  EXPECT_EQ(count, 1);
  // 123 is neither the identifier nor 0, so the checks below show that the call really wrote its
  // output, on failure too.
  AAX_CTypeID id = 123;
  EXPECT_EQ(effect.GetChunkIDFromIndex(0, &id), AAX_SUCCESS);
  EXPECT_EQ(id, kVRL1);
  EXPECT_EQ(instance.ChunkID(), kVRL1);
  for (int32_t index : {1, -1, 2})
  {
    id = 123;
    EXPECT_EQ(effect.GetChunkIDFromIndex(index, &id), AAX_ERROR_INVALID_CHUNK_INDEX);
    EXPECT_EQ(id, 0u);
  }

  uint32_t size = 1;
  EXPECT_EQ(effect.GetChunkSize(kVRL1, &size), AAX_SUCCESS);
  EXPECT_EQ(size, 228u);
  EXPECT_EQ(effect.GetChunkSize(kVRL1 + 1, &size), AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_EQ(size, 0u);

  AAX_SPlugInChunk chunk;
  EXPECT_EQ(effect.GetChunk(0, &chunk), AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_EQ(effect.GetChunk(kVRL1, &chunk), AAX_SUCCESS);
  EXPECT_EQ(chunk.fSize, 228);
  EXPECT_EQ(chunk.fChunkID, kVRL1);
  EXPECT_EQ(chunk.fData, Blob::Make(0, 0, 0.f, plugtest::DefaultValues()).bytes);
}

TEST_F(Chunks, SetChunkWithAnotherIdentifierReadsNothing)
{
  std::vector<uint8_t> data = Blob::Make(998, 386, 1.f, plugtest::OtherValues()).bytes;
  // The data is a whole valid blob, so the identifier alone causes the refusal. Values, change
  // count and automation posts must all stay untouched.
  EXPECT_EQ(instance.SetChunk(data, iplug::FourCC("VRL2")), AAX_ERROR_INVALID_CHUNK_ID);
  EXPECT_EQ(SlotValues(plugin()), plugtest::DefaultValues());
  EXPECT_EQ(instance.NumberOfChanges(), 0);
  EXPECT_TRUE(instance.TakeAutomationPosts().empty());
}

TEST_F(Chunks, SetChunkRestoresTellsTheHostAndRaisesTheChangeCount)
{
  const std::vector<uint8_t> data = Blob::Make(998, 386, 1.f, plugtest::OtherValues()).bytes;
  ASSERT_EQ(instance.SetChunk(data), AAX_SUCCESS);
  EXPECT_EQ(SlotValues(plugin()), plugtest::OtherValues());
  EXPECT_EQ(instance.NumberOfChanges(), 1);

  const std::vector<host::AutomationPost> posts = instance.TakeAutomationPosts();
  // One post for each host parameter, in id order; the two meter slots are restored but not
  // posted.
  ASSERT_EQ(posts.size(), 25u);
  for (int i = 0; i < kNumHostParams; ++i)
  {
    EXPECT_EQ(posts[static_cast<size_t>(i)].kind, host::AutomationPost::kCurrentValue);
    EXPECT_EQ(posts[static_cast<size_t>(i)].id, std::to_string(i + 1));
    EXPECT_DOUBLE_EQ(posts[static_cast<size_t>(i)].normalizedValue, plugin().GetParam(i)->GetNormalized());
    EXPECT_DOUBLE_EQ(instance.GetNormalized(std::to_string(i + 1)), plugin().GetParam(i)->GetNormalized());
  }

  std::vector<uint8_t> back;
  ASSERT_EQ(instance.GetChunk(back), AAX_SUCCESS);
  EXPECT_EQ(back, data);
}

// UnserializeState returns -1 for blobs of these sizes, yet the host's call reports success, and
// each one, the empty chunk included, raises the change count.
TEST_F(Chunks, ShortOrOddChunksStillSucceed)
{
  for (size_t size : {size_t{0}, size_t{5}, size_t{12}, size_t{100}, size_t{227}})
  {
    std::vector<uint8_t> data = Blob::Make(998, 386, 1.f, plugtest::OtherValues()).bytes;
    data.resize(size);
    EXPECT_EQ(instance.SetChunk(data), AAX_SUCCESS) << size;
  }
  EXPECT_EQ(instance.NumberOfChanges(), 5);

  // A size field larger than the data, or negative, never makes the restore read beyond the data.
  AAX_SPlugInChunk chunk;
  chunk.fChunkID = kVRL1;
  chunk.fData = Blob::Make(998, 386, 1.f, plugtest::DefaultValues()).bytes;
  // Room for the editor fields and one double: 12 + 8 = 20. The 227-byte chunk above left
  // Threshold Int at -7.33, so the 10 expected below shows that this data was read.
  chunk.fData.resize(20);
  chunk.fSize = 100000;
  EXPECT_EQ(instance.Effect()->SetChunk(kVRL1, &chunk), AAX_SUCCESS);
  EXPECT_EQ(plugin().GetParam(kThresholdInt)->Value(), 10.0);
  chunk.fSize = -5;
  EXPECT_EQ(instance.Effect()->SetChunk(kVRL1, &chunk), AAX_SUCCESS);
}

struct CompareCase
{
  const char* what;
  std::function<void(std::vector<uint8_t>&, AAX_CTypeID&)> change;
  bool equal;
};

// Slot k starts at 12 + 8 * k, so HPF Int, slot 22, lies at byte 188. Such an offset is not a
// multiple of 8, hence memcpy and not a cast pointer. The length is not checked here: the data
// must already reach past the slot's last byte.
void SetSlot(std::vector<uint8_t>& data, int slot, double value)
{
  std::memcpy(data.data() + 12 + 8 * slot, &value, sizeof value);
}
double GetSlot(const std::vector<uint8_t>& data, int slot)
{
  double value;
  std::memcpy(&value, data.data() + 12 + 8 * slot, sizeof value);
  return value;
}

// The limit is 1e-5 between the values: Release Int at 1.25 plus 2e-5 differs, plus 1e-6 does not.
// Meter slots count although the host does not list them, and a stored NaN counts as different.
// Bytes past 228 are ignored, but a missing one makes the chunk unequal. Under another identifier
// the answer is equal whatever the data holds, even with Ratio Int changed from 12.25 to 17.
const CompareCase kCompareCases[] = {
  {"JustProduced", [](std::vector<uint8_t>&, AAX_CTypeID&) {}, true},
  {"SlotOffBy1e-4", [](std::vector<uint8_t>& d, AAX_CTypeID&) { SetSlot(d, kRatioInt, GetSlot(d, kRatioInt) + 1e-4); }, false},
  {"SlotOffBy2e-5", [](std::vector<uint8_t>& d, AAX_CTypeID&) { SetSlot(d, kReleaseInt, GetSlot(d, kReleaseInt) + 2e-5); }, false},
  {"SlotOffBy1e-6", [](std::vector<uint8_t>& d, AAX_CTypeID&) { SetSlot(d, kReleaseInt, GetSlot(d, kReleaseInt) + 1e-6); }, true},
  {"DifferenceLostInFloat", [](std::vector<uint8_t>& d, AAX_CTypeID&) { SetSlot(d, kMixInt, GetSlot(d, kMixInt) + 1e-9); }, true},
  {"MeterSlotOff", [](std::vector<uint8_t>& d, AAX_CTypeID&) { SetSlot(d, kMeterIntExt, 0.5); }, false},
  {"EditorFieldsOnly", [](std::vector<uint8_t>& d, AAX_CTypeID&) { std::fill(d.begin(), d.begin() + 12, uint8_t{0x7f}); }, true},
  {"NaNStored", [](std::vector<uint8_t>& d, AAX_CTypeID&) { SetSlot(d, kHPFInt, kNaN); }, false},
  {"LongerThanBlob", [](std::vector<uint8_t>& d, AAX_CTypeID&) { d.resize(300, 0xff); }, true},
  {"OneByteShort", [](std::vector<uint8_t>& d, AAX_CTypeID&) { d.resize(227); }, false},
  {"EditorFieldsOnlyChunk", [](std::vector<uint8_t>& d, AAX_CTypeID&) { d.resize(12); }, false},
  {"Empty", [](std::vector<uint8_t>& d, AAX_CTypeID&) { d.clear(); }, false},
  {"AnotherIdentifier", [](std::vector<uint8_t>& d, AAX_CTypeID& id) { SetSlot(d, kRatioInt, 17); id = iplug::FourCC("Abcd"); }, true},
  {"AnotherIdentifierEmpty", [](std::vector<uint8_t>& d, AAX_CTypeID& id) { d.clear(); id = iplug::FourCC("Abcd"); }, true},
};

class Compare : public Chunks, public ::testing::WithParamInterface<CompareCase>
{
};

TEST_P(Compare, SlotsWithin1e5In32BitEditorFieldsIgnored)
{
  const CompareCase& c = GetParam();
  ASSERT_EQ(instance.SetChunk(Blob::Make(998, 386, 1.f, plugtest::OtherValues()).bytes), AAX_SUCCESS);
  std::vector<uint8_t> data;
  ASSERT_EQ(instance.GetChunk(data), AAX_SUCCESS);
  AAX_CTypeID id = kVRL1;
  c.change(data, id);
  // Starts as the wrong answer, so a CompareChunk that leaves it unset fails the check.
  bool equal = !c.equal;
  ASSERT_EQ(instance.CompareChunk(data, equal, id), AAX_SUCCESS);
  EXPECT_EQ(equal, c.equal);
}

INSTANTIATE_TEST_SUITE_P(Cases, Compare, ::testing::ValuesIn(kCompareCases),
                         [](const ::testing::TestParamInfo<CompareCase>& info) {
                           std::string name = info.param.what;
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so SlotOffBy1e-4 becomes SlotOffBy1e_4; two names must not
                           // become equal this way. The cast is needed because isalnum is
                           // undefined for negative char values.
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });
} // namespace
