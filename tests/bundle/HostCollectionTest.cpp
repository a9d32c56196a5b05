// The host's collection refuses what a host could not use.
#include <gtest/gtest.h>

#include <functional>

#include "HostCollection.h"

namespace
{
using host::HostCollection;
using host::HostComponentDescriptor;
using host::HostEffectDescriptor;

// Proc and Create serve only as addresses to register; no test here calls them.
void Proc(void* const*, const void*) {}
void Create() {}
const AAX_CProcPtr kCreate = &Create;

/** A component with everything rendering needs, in a context of `fields` pointers. */
void Complete(AAX_IComponentDescriptor& c, uint32_t fields = 8)
{
  // Takes fields 0 to 3, so with the default of 8 the fields 4 to 7 stay free for a test to use. A
  // failed ASSERT returns from this helper only, not from the test that called it.
  ASSERT_EQ(c.AddAudioIn(0), AAX_SUCCESS);
  ASSERT_EQ(c.AddAudioOut(1), AAX_SUCCESS);
  ASSERT_EQ(c.AddAudioBufferLength(2), AAX_SUCCESS);
  ASSERT_EQ(c.AddPrivateData(3), AAX_SUCCESS);
  // The size is given in bytes: 8 fields make 64 bytes where a pointer has 8. It comes last
  // because the fields already added are checked against it.
  ASSERT_EQ(c.AddProcessProc(&Proc, c.NewPropertyMap(), fields * static_cast<uint32_t>(sizeof(void*))), AAX_SUCCESS);
}

TEST(HostCollection, RecordsARegistration)
{
  HostCollection collection;
  AAX_IEffectDescriptor* effect = collection.NewDescriptor();
  AAX_IComponentDescriptor* component = effect->NewComponentDescriptor();
  // Fields may be declared in any order and with gaps while the context size is still unknown; 4
  // and 5 come here before 0 to 3.
  ASSERT_EQ(component->AddSideChainIn(4), AAX_SUCCESS);
  ASSERT_EQ(component->AddMIDINode(5, AAX_eMIDINodeType_Transport, "Transport", 0xffff), AAX_SUCCESS);
  AAX_IPropertyMap* properties = component->NewPropertyMap();
  ASSERT_EQ(properties->AddProperty(AAX_eProperty_CanBypass, 0), AAX_SUCCESS);
  ASSERT_EQ(properties->AddProperty(AAX_eProperty_InputStemFormat, 1), AAX_SUCCESS);
  ASSERT_EQ(properties->AddProperty(AAX_eProperty_CanBypass, 1), AAX_SUCCESS);
  ASSERT_EQ(component->AddAudioIn(0), AAX_SUCCESS);
  ASSERT_EQ(component->AddAudioOut(1), AAX_SUCCESS);
  ASSERT_EQ(component->AddAudioBufferLength(2), AAX_SUCCESS);
  ASSERT_EQ(component->AddPrivateData(3), AAX_SUCCESS);
  // Six pointers cover the indices 0 to 5 exactly, so the MIDI node at 5 is the last field that
  // fits. ContextFields() below gives the same 6 back.
  ASSERT_EQ(component->AddProcessProc(&Proc, properties, 6 * sizeof(void*)), AAX_SUCCESS);
  // Possible only now: a component is refused until it has its audio fields and its process
  // procedure.
  ASSERT_EQ(effect->AddComponent(component), AAX_SUCCESS);
  ASSERT_EQ(effect->AddName("Long"), AAX_SUCCESS);
  ASSERT_EQ(effect->AddName("Shrt"), AAX_SUCCESS);
  ASSERT_EQ(effect->AddCategory(2), AAX_SUCCESS);
  ASSERT_EQ(effect->AddProcPtr(kCreate, AAX_eProcPtrID_Create_EffectParameters), AAX_SUCCESS);
  // The effect is complete here, with a component and a creation procedure, as AddEffect requires.
  ASSERT_EQ(collection.AddEffect("com.example.effect", effect), AAX_SUCCESS);
  ASSERT_EQ(collection.AddPackageName("Long"), AAX_SUCCESS);
  ASSERT_EQ(collection.SetManufacturerName("Maker"), AAX_SUCCESS);
  ASSERT_EQ(collection.SetPackageVersion(0x00010203), AAX_SUCCESS);

  const HostEffectDescriptor* found = collection.FindEffect("com.example.effect");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->Names(), (std::vector<std::string>{"Long", "Shrt"}));
  EXPECT_EQ(found->Categories(), (std::vector<uint32_t>{2}));
  EXPECT_EQ(found->ProcPtr(AAX_eProcPtrID_Create_EffectParameters), kCreate);
  // A kind that was not registered answers null, which is how a host learns that an effect has no
  // GUI.
  EXPECT_EQ(found->ProcPtr(AAX_eProcPtrID_Create_EffectGUI), nullptr);
  ASSERT_EQ(found->Components().size(), 1u);
  const HostComponentDescriptor& recorded = *found->Components()[0];
  EXPECT_EQ(recorded.SideChainInField(), 4);
  ASSERT_EQ(recorded.MIDINodes().size(), 1u);
  EXPECT_EQ(recorded.MIDINodes()[0].name, "Transport");
  EXPECT_EQ(recorded.ContextFields(), 6u);
  // A property set twice keeps its last value and its first place.
  const std::vector<std::pair<AAX_EProperty, AAX_CPropertyValue>> all = {{AAX_eProperty_CanBypass, 1},
                                                                          {AAX_eProperty_InputStemFormat, 1}};
  EXPECT_EQ(recorded.Properties()->All(), all);
  EXPECT_EQ(collection.ManufacturerName(), "Maker");
  EXPECT_EQ(collection.PackageNames(), (std::vector<std::string>{"Long"}));
  EXPECT_EQ(collection.PackageVersion(), 0x00010203u);

  // The recorded objects are not used after this. The package version goes back to having no
  // value, which is distinct from a version of 0.
  collection.Clear();
  EXPECT_TRUE(collection.Effects().empty());
  EXPECT_FALSE(collection.PackageVersion().has_value());
}

// One call sequence that must end in a given code. The name becomes part of the test's name, so it
// has to be unique and made of letters, digits or underscores. Only the code of the last call in
// the sequence is returned and compared.
struct Refusal
{
  const char* name;
  AAX_Result expected;
  std::function<AAX_Result(HostCollection&)> call;
};

class HostCollectionRefuses : public testing::TestWithParam<Refusal>
{
};

// Each case gets a new collection, so identifiers and components of one cannot cause the refusal
// expected in another.
TEST_P(HostCollectionRefuses, WithACode)
{
  HostCollection collection;
  EXPECT_EQ(GetParam().call(collection), GetParam().expected);
}

// Every call makes a new effect as well, so two components obtained here never share an owner; the
// foreign-object cases depend on that. The effect is handed out only when the caller needs it for
// a later step.
AAX_IComponentDescriptor* NewComponent(HostCollection& collection, AAX_IEffectDescriptor** effect = nullptr)
{
  AAX_IEffectDescriptor* e = collection.NewDescriptor();
  if (effect) *effect = e;
  return e->NewComponentDescriptor();
}

// The cases run from single fields through process procedures and components to whole effects.
// Null arguments expect AAX_ERROR_NULL_OBJECT and unusable values AAX_ERROR_INVALID_ARGUMENT.
// kMaxFields itself is refused, so the valid indices end one below it.
INSTANTIATE_TEST_SUITE_P(
  Calls, HostCollectionRefuses,
  testing::Values(
    Refusal{"NegativeField", AAX_ERROR_INVALID_ARGUMENT, [](HostCollection& h) { return NewComponent(h)->AddAudioIn(-1); }},
    Refusal{"HugeField", AAX_ERROR_INVALID_ARGUMENT,
            [](HostCollection& h) { return NewComponent(h)->AddAudioIn(HostComponentDescriptor::kMaxFields); }},
    Refusal{"SharedField", AAX_ERROR_INVALID_ARGUMENT,
            [](HostCollection& h) {
              // Two different roles claim field 3; the host could store only one pointer there.
              AAX_IComponentDescriptor* c = NewComponent(h);
              c->AddAudioIn(3);
              return c->AddSideChainIn(3);
            }},
    Refusal{"SecondAudioIn", AAX_ERROR_INVALID_ARGUMENT,
            [](HostCollection& h) {
              // Field 1 is free, so the refusal is about a second audio input and not about the
              // index.
              AAX_IComponentDescriptor* c = NewComponent(h);
              c->AddAudioIn(0);
              return c->AddAudioIn(1);
            }},
    Refusal{"FieldOutsideContext", AAX_ERROR_INVALID_ARGUMENT,
            [](HostCollection& h) {
              // A context of 4 pointers has the indices 0 to 3, so the field at 4 would lie just
              // past its end.
              AAX_IComponentDescriptor* c = NewComponent(h);
              c->AddAudioIn(4);
              return c->AddProcessProc(&Proc, c->NewPropertyMap(), 4 * sizeof(void*));
            }},
    Refusal{"FieldAfterContext", AAX_ERROR_INVALID_ARGUMENT,
            [](HostCollection& h) {
              // The same limit met in the other order: the size is fixed at 4 pointers first, and
              // the field at 4 is what gets refused.
              AAX_IComponentDescriptor* c = NewComponent(h);
              Complete(*c, 4);
              return c->AddSideChainIn(4);
            }},
    Refusal{"RaggedContext", AAX_ERROR_INVALID_ARGUMENT,
            [](HostCollection& h) {
              // One byte more than 4 pointers, 33 where a pointer has 8, is not a whole number of
              // fields.
              AAX_IComponentDescriptor* c = NewComponent(h);
              return c->AddProcessProc(&Proc, c->NewPropertyMap(), 4 * sizeof(void*) + 1);
            }},
    Refusal{"ForeignPropertyMap", AAX_ERROR_INVALID_ARGUMENT,
            [](HostCollection& h) {
              // The procedure and the size are acceptable here, which leaves the map's owner,
              // another component, as the reason.
              AAX_IComponentDescriptor* other = NewComponent(h);
              return NewComponent(h)->AddProcessProc(&Proc, other->NewPropertyMap(), 8 * sizeof(void*));
            }},
    Refusal{"NoProcessProc", AAX_ERROR_NULL_OBJECT,
            [](HostCollection& h) {
              // The map belongs to this component and the size is whole, so only the missing
              // procedure is at fault.
              AAX_IComponentDescriptor* c = NewComponent(h);
              return c->AddProcessProc(nullptr, c->NewPropertyMap(), 8 * sizeof(void*));
            }},
    Refusal{"MetersWithoutIdentifiers", AAX_ERROR_NULL_OBJECT,
            [](HostCollection& h) { return NewComponent(h)->AddMeters(5, nullptr, 2); }},
    Refusal{"IncompleteComponent", AAX_ERROR_INVALID_ARGUMENT,
            [](HostCollection& h) {
              // With nothing but an audio input, the component has no output, buffer length or
              // process procedure to render with.
              AAX_IEffectDescriptor* e = nullptr;
              AAX_IComponentDescriptor* c = NewComponent(h, &e);
              c->AddAudioIn(0);
              return e->AddComponent(c);
            }},
    Refusal{"ForeignComponent", AAX_ERROR_INVALID_ARGUMENT,
            [](HostCollection& h) {
              // The component is complete, but it goes to an effect that did not create it.
              AAX_IComponentDescriptor* c = NewComponent(h);
              Complete(*c);
              return h.NewDescriptor()->AddComponent(c);
            }},
    Refusal{"EmptyName", AAX_ERROR_INVALID_ARGUMENT, [](HostCollection& h) { return h.NewDescriptor()->AddName(""); }},
    Refusal{"NullName", AAX_ERROR_NULL_OBJECT, [](HostCollection& h) { return h.NewDescriptor()->AddName(nullptr); }},
    Refusal{"UnknownProcKind", AAX_ERROR_INVALID_ARGUMENT,
            [](HostCollection& h) { return h.NewDescriptor()->AddProcPtr(kCreate, 7); }},
    Refusal{"SecondProcOfAKind", AAX_ERROR_INVALID_ARGUMENT,
            [](HostCollection& h) {
              // Registering the same address again does not help: a kind takes one procedure, even
              // if both are equal.
              AAX_IEffectDescriptor* e = h.NewDescriptor();
              e->AddProcPtr(kCreate, AAX_eProcPtrID_Create_EffectGUI);
              return e->AddProcPtr(kCreate, AAX_eProcPtrID_Create_EffectGUI);
            }},
    Refusal{"EffectWithoutComponents", AAX_ERROR_INVALID_ARGUMENT,
            [](HostCollection& h) {
              // The creation procedure is present, so the lack of components is what remains to
              // refuse.
              AAX_IEffectDescriptor* e = h.NewDescriptor();
              e->AddProcPtr(kCreate, AAX_eProcPtrID_Create_EffectParameters);
              return h.AddEffect("com.example.a", e);
            }},
    Refusal{"EffectWithoutCreation", AAX_ERROR_INVALID_ARGUMENT,
            [](HostCollection& h) {
              // The counterpart: a complete component is added, but nothing could create the
              // effect's parameters.
              AAX_IEffectDescriptor* e = nullptr;
              AAX_IComponentDescriptor* c = NewComponent(h, &e);
              Complete(*c);
              e->AddComponent(c);
              return h.AddEffect("com.example.a", e);
            }},
    Refusal{"SameIdentifierTwice", AAX_ERROR_INVALID_ARGUMENT,
            [](HostCollection& h) {
              // Both rounds build a full, separate effect, so the second differs from an
              // acceptable one only in its identifier. The code returned is that of the second
              // round.
              AAX_Result last = AAX_SUCCESS;
              for (int i = 0; i < 2; ++i)
              {
                AAX_IEffectDescriptor* e = nullptr;
                AAX_IComponentDescriptor* c = NewComponent(h, &e);
                Complete(*c);
                e->AddComponent(c);
                e->AddProcPtr(kCreate, AAX_eProcPtrID_Create_EffectParameters);
                last = h.AddEffect("com.example.a", e);
              }
              return last;
            }},
    Refusal{"ForeignDescriptor", AAX_ERROR_INVALID_ARGUMENT,
            [](HostCollection& h) {
              // The descriptor was made by a collection that ends with this lambda, so h must not
              // take it over.
              HostCollection other;
              return h.AddEffect("com.example.a", other.NewDescriptor());
            }},
    Refusal{"EmptyIdentifier", AAX_ERROR_INVALID_ARGUMENT,
            [](HostCollection& h) { return h.AddEffect("", h.NewDescriptor()); }}),
  [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });
} // namespace
