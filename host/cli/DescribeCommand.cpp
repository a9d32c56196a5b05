// varnel describe [--plugin PATH]: loads the bundle as a host does and prints
// what its registration told the host.
#include <cstdio>
#include <string>

#include "AAX_StemFormats.h"
#include "ArgReader.h"
#include "Command.h"
#include "Commands.h"
#include "PluginBundle.h"

namespace
{
void PrintUsage(std::FILE* out)
{
  std::fputs("usage: varnel describe [--plugin PATH]\n"
             "  --plugin PATH   the plug-in bundle (default: VARNEL.aaxplugin next to the program's folder)\n",
             out);
}

// Spells a 32-bit ID as four characters, highest byte first: 0x61626364 gives "abcd". A byte
// outside printable ASCII becomes '?', so the text alone may not identify the code.
std::string FourCharText(uint32_t code)
{
  std::string text;
  // The loop ends when shift reaches -8, so shift has to be signed.
  for (int shift = 24; shift >= 0; shift -= 8)
  {
    const char c = static_cast<char>((code >> shift) & 0xff);
    text += (c >= 0x20 && c < 0x7f) ? c : '?';
  }
  return text;
}

// Separates the items with ", " and gives "(none)" for an empty list, so that no output line ends
// blank. A separator is added only once text has content, so empty items at the front leave no
// trace.
std::string Joined(const std::vector<std::string>& items)
{
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text.empty() ? "(none)" : text;
}

// Chooses the notation by property: IDs as four characters and stem formats by name, both with the
// raw hex beside them, the rest as a decimal number.
std::string PropertyText(AAX_EProperty property, AAX_CPropertyValue value)
{
  const auto bits = static_cast<uint32_t>(value);
  // The longest result, "0x" with eight digits and the terminator, takes 11 bytes.
  char hex[16];
  std::snprintf(hex, sizeof hex, "0x%08x", bits);
  switch (property)
  {
  case AAX_eProperty_ManufacturerID:
  case AAX_eProperty_ProductID:
  case AAX_eProperty_PlugInID_Native:
  case AAX_eProperty_PlugInID_AudioSuite: return "'" + FourCharText(bits) + "' (" + hex + ")";
  case AAX_eProperty_InputStemFormat:
  case AAX_eProperty_OutputStemFormat:
  case AAX_eProperty_HybridInputStemFormat:
  case AAX_eProperty_HybridOutputStemFormat: return std::string(AAX_StemFormatName(bits)) + " (" + hex + ")";
  default: return std::to_string(value);
  }
}

// The switch has no default, so a compiler that checks enum switches can point out an enumerator
// without a case; other values reach the return below it.
const char* MIDINodeKind(AAX_EMIDINodeType type)
{
  switch (type)
  {
  case AAX_eMIDINodeType_LocalInput: return "MIDI input";
  case AAX_eMIDINodeType_LocalOutput: return "MIDI output";
  case AAX_eMIDINodeType_Global: return "global MIDI";
  case AAX_eMIDINodeType_Transport: return "transport";
  }
  return "MIDI node";
}

std::string Field(AAX_CFieldIndex field) { return "[" + std::to_string(field) + "]"; }

void PrintComponent(int number, const host::HostComponentDescriptor& component)
{
  // Tests whether the property is present, not its value, so a stem format registered as 0 is
  // still looked up by name.
  const auto format = [&](AAX_EProperty property) {
    const auto value = component.Property(property);
    return value ? AAX_StemFormatName(static_cast<uint32_t>(*value)) : "(not given)";
  };
  // Returns a string by value; the c_str() pointers taken from it below stay valid until the end
  // of that printf statement.
  const auto code = [&](AAX_EProperty property) {
    const auto value = component.Property(property);
    return value ? FourCharText(static_cast<uint32_t>(*value)) : std::string("(none)");
  };
  std::printf("  component %d: %s in, %s out\n", number, format(AAX_eProperty_InputStemFormat),
              format(AAX_eProperty_OutputStemFormat));
  std::printf("    native type ID: %s, AudioSuite type ID: %s, manufacturer ID: %s, product ID: %s\n",
              code(AAX_eProperty_PlugInID_Native).c_str(), code(AAX_eProperty_PlugInID_AudioSuite).c_str(),
              code(AAX_eProperty_ManufacturerID).c_str(), code(AAX_eProperty_ProductID).c_str());

  // The order here is fixed and need not follow the field indices. Side-chain and meters are left
  // out when their index is kNoField, and empty MIDI or aux lists add nothing, while audio, buffer
  // length and instance are listed without a check.
  std::vector<std::string> fields;
  fields.push_back("audio in " + Field(component.AudioInField()));
  fields.push_back("audio out " + Field(component.AudioOutField()));
  fields.push_back("buffer length " + Field(component.BufferLengthField()));
  if (component.SideChainInField() != host::HostComponentDescriptor::kNoField)
    fields.push_back("side-chain in " + Field(component.SideChainInField()));
  for (const host::MIDINodeField& node : component.MIDINodes())
    fields.push_back(std::string(MIDINodeKind(node.type)) + " \"" + node.name + "\" " + Field(node.field));
  if (component.MetersField() != host::HostComponentDescriptor::kNoField)
    fields.push_back(std::to_string(component.MeterIDs().size()) + " meters " + Field(component.MetersField()));
  for (const host::AuxOutputStemField& stem : component.AuxOutputStems())
    fields.push_back("aux output \"" + stem.name + "\" (" + AAX_StemFormatName(stem.stemFormat) + ") " + Field(stem.field));
  fields.push_back("instance " + Field(component.PrivateDataField()));
  std::printf("    fields: %s\n", Joined(fields).c_str());
  std::printf("    context: %zu fields\n", component.ContextFields());

  std::printf("    properties:\n");
  for (const auto& [property, value] : component.Properties()->All())
  {
    // A property without a known name prints "?"; its number in the first column still identifies
    // it.
    const char* name = AAX_PropertyName(property);
    std::printf("      %3d %-24s %s\n", static_cast<int>(property), name ? name : "?", PropertyText(property, value).c_str());
  }
}

const char* ProcKind(AAX_CProcPtrID procID)
{
  switch (procID)
  {
  case AAX_eProcPtrID_Create_EffectParameters: return "effect parameters";
  case AAX_eProcPtrID_Create_EffectGUI: return "effect GUI";
  default: return "unknown";
  }
}
} // namespace

// Reads all the options before loading the bundle, so a usage error costs no load. Errors leave as
// exceptions, which RunCommand turns into the exit status.
int RunDescribeCommand(int argc, char** argv)
{
  std::string bundlePath;
  cli::ArgReader args(argc, argv);
  while (args.Next())
  {
    if (!args.IsOption()) cli::UsageError("unexpected argument '" + args.Arg() + "'");
    if (args.Arg() == "--help" || args.Arg() == "-h")
    {
      // Returns at once, so arguments after --help are not looked at.
      PrintUsage(stdout);
      return cli::kExitDone;
    }
    // A repeated --plugin replaces the path given before it.
    if (args.Arg() == "--plugin")
      bundlePath = cli::PluginPathValue(args);
    else
      cli::UsageError("unexpected argument '" + args.Arg() + "'");
  }

  // Held to the end of the function, because info and collection are references obtained from the
  // bundle.
  const std::shared_ptr<host::Bundle> bundle = cli::LoadPluginBundle(bundlePath);
  const host::BundleInfo& info = bundle->Info();
  const host::HostCollection& collection = bundle->Collection();
  std::printf("bundle: %s\n", info.bundlePath.c_str());
  std::printf("bundle identifier: %s\n", info.identifier.c_str());
  std::printf("shared object: Contents/%s\n", info.executable.c_str());
  // The major version sits in the upper 32 bits and the minor in the lower: 0x0000000200000005
  // prints as 2.5.
  std::printf("SDK version: %u.%u\n", static_cast<unsigned>(bundle->SDKVersion() >> 32),
              static_cast<unsigned>(bundle->SDKVersion() & 0xffffffffu));
  std::printf("manufacturer: %s\n", collection.ManufacturerName().c_str());
  // Printed only if a version was registered. The lowest two bytes are the last two parts and
  // everything above them the first: 0x00010203 prints as 1.2.3.
  if (const auto version = collection.PackageVersion())
    std::printf("package version: %u.%u.%u (0x%08x)\n", *version >> 16, (*version >> 8) & 0xff, *version & 0xff, *version);
  std::printf("package names: %s\n", Joined(collection.PackageNames()).c_str());

  for (const host::HostCollection::Effect& effect : collection.Effects())
  {
    const host::HostEffectDescriptor& descriptor = *effect.descriptor;
    std::printf("effect: %s\n", effect.identifier.c_str());
    std::printf("  names: %s\n", Joined(descriptor.Names()).c_str());
    std::vector<std::string> categories;
    for (uint32_t category : descriptor.Categories()) categories.push_back(std::to_string(category));
    std::printf("  category: %s\n", Joined(categories).c_str());
    std::vector<std::string> procs;
    // The numeric ID goes in front of the name, so a procedure that ProcKind calls "unknown" can
    // still be told apart.
    for (const auto& entry : descriptor.ProcPtrs())
      procs.push_back(std::to_string(entry.first) + " (" + ProcKind(entry.first) + ")");
    std::printf("  creation procedures: %s\n", Joined(procs).c_str());
    // Restarts for each effect, and the increment before the call makes the first component number
    // 1.
    int number = 0;
    for (const host::HostComponentDescriptor* component : descriptor.Components()) PrintComponent(++number, *component);
  }

  // Assertions go to stdout with the rest of the description and do not change the exit status.
  const std::vector<host::AssertReport> reports = bundle->AssertReports();
  for (const host::AssertReport& report : reports)
    std::printf("assertion: %s:%d: %s\n", report.file.c_str(), report.line, report.note.c_str());
  return cli::kExitDone;
}
