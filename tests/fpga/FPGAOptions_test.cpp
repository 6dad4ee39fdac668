/*
 * Each test writes one small XML option file to a temporary folder, loads it through TOptionFile
 * and works on the parsed options. The first test checks what parsing yields, and the second
 * checks how family filters accept a device. The later ones change FValue, FStored and FExplicit
 * on the parsed options and check the parameter lines, command lines, parameter string and project
 * storage that result. Expected values come straight from the XML text, so a change there has to
 * be followed through the tests.
 */
#include "fpga/FPGAOptions.h"

#include <gtest/gtest.h>

#include <map>

#include "FlowTestKit.h"
#include "base/Strings.h"
#include "host-contract/RT_Workspace.fakes.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

// The variety is deliberate: Script and script differ in letter case, one value list is quoted
// with commas while another is split by blanks, and one command spans two lines. The first option
// has no kind element, which makes it a Boolean. Text after the # marker is dropped when lines are
// built.
const char* const cOptionFile = R"(<?xml version="1.0"?>
<Options>
  <Script pos="head">-intstyle ise</Script>
  <script pos="tail">$Top.Value.ngd   # the design</script>
  <command pos="head">setMode -bs</command>
  <comment>#</comment>
  <command_filename>.ReplaceBaseName.cmd</command_filename>
  <section Id="Translate">
    <option id="Allow Unmatched LOC">
      <flag>AUL</flag>
      <default_value>False</default_value>
      <values>"no aul", "with aul"</values>
      <script_default id="x"># left out by default</script_default>
      <script id="with aul">-aul</script>
      <tooltip>Allows constraints on missing locations.</tooltip>
    </option>
    <option id="Top">
      <kind>string</kind>
      <flag>Top</flag>
      <default_value>design</default_value>
    </option>
    <option id="Effort">
      <kind>Enum</kind>
      <flag>Effort</flag>
      <values>std med high</values>
      <default_value>std</default_value>
      <advanced/>
      <script_default id="std">-ol $Effort.Value</script_default>
      <command id="high">setEffort high
 verify</command>
      <device_family>!Virtex4</device_family>
      <option_if>Top != none</option_if>
    </option>
    <option id="Fanout">
      <kind>integer</kind><min_value>1</min_value><max_value>9999</max_value>
      <default_value>100</default_value>
      <device_family>Spartan3, !Virtex4</device_family>
      <tool_version>10.1, 11.1</tool_version>
    </option>
    <other/>
  </section>
</Options>)";

// Loads the option file on construction, so a test starts from freshly parsed defaults and may
// change options freely.
struct TOptionFile {
  TToolTree Files;
  TFPGAOptions Options;
  TOptionFile() {
    Files.Write("DefaultOptions_Test.xml", cOptionFile);
    Options.LoadFromXMLFile(Files.Path("DefaultOptions_Test.xml"));
  }
};

TEST(FPGAOptions, ReadsTheOptionFileElementByElement) {
  TOptionFile F;
  TFPGAOptions& O = F.Options;
  ASSERT_EQ(O.Count(), 4);
  EXPECT_EQ(O.FScriptHead, "-intstyle ise");
  EXPECT_EQ(O.FCommandHead, "setMode -bs");
  EXPECT_EQ(O.FComment, "#");
  EXPECT_EQ(O.FCommandFileName, ".ReplaceBaseName.cmd");
  struct Case {
    const char* Id;
    TFPGAOptionKind Kind;
    const char* Value;
    bool Advanced;
    const char* Values;
  };
  // The lower-case Id of the first case shows that lookup ignores letter case. The Values column
  // shows the normalised list: "std med high" comes back as "std,med,high", while quoted texts
  // keep their quotes and lose the blank after the comma.
  const Case Cases[] = {
      {"allow unmatched loc", eFPGAOption_Boolean, "False", false, "\"no aul\",\"with aul\""},
      {"Top", eFPGAOption_String, "design", false, ""},
      {"Effort", eFPGAOption_Enum, "std", true, "std,med,high"},
      {"Fanout", eFPGAOption_Integer, "100", false, ""},
  };
  for (const Case& C : Cases) {
    TFPGAOption_Abstract* Opt = O.FindOption(C.Id);
    ASSERT_TRUE(Opt) << C.Id;
    EXPECT_EQ(Opt->FKind, C.Kind) << C.Id;
    EXPECT_EQ(Opt->FValue, C.Value) << C.Id;
    // Loading fills the edit value along with the value, so both start at the default.
    EXPECT_EQ(Opt->FEditValue, C.Value) << C.Id;
    EXPECT_EQ(Opt->FSection, "Translate") << C.Id;
    EXPECT_EQ(Opt->FAdvanced, C.Advanced) << C.Id;
    EXPECT_EQ(Opt->GetValuesText(), C.Values) << C.Id;
  }
  EXPECT_EQ(O.FindOption("Fanout")->GetMaxValue(), "9999");
  EXPECT_EQ(O.FindOption("Effort")->FConditions, std::vector<AnsiString>{"Top != none"});
  EXPECT_TRUE(O.FindOption("Fanout")->AppliesToToolVersion("11.1"));
  EXPECT_FALSE(O.FindOption("Fanout")->AppliesToToolVersion("9.2"));
  // Enum values match whatever their letter case.
  EXPECT_TRUE(O.FindOption("Effort")->IsValidValue("HIGH"));
  EXPECT_FALSE(O.FindOption("Effort")->IsValidValue("max"));
  EXPECT_FALSE(O.FindOption("Fanout")->IsValidValue("1x"));

  // A second file without a comment keeps the first one's marker; a missing file changes nothing.
  F.Files.Write("second.xml", "<o><section Id='S'><option id='One'/></section></o>");
  // Loading replaces the options instead of adding to them: the count falls from 4 to 1.
  O.LoadFromXMLFile(F.Files.Path("second.xml"));
  EXPECT_EQ(O.Count(), 1);
  EXPECT_EQ(O.FComment, "#");
  EXPECT_EQ(O.Items(0)->FKind, eFPGAOption_Boolean) << "no kind element";
  O.LoadFromXMLFile(F.Files.Path("missing.xml"));
  EXPECT_EQ(O.Count(), 1);
  F.Files.Write("bad.xml", "<o><section>");
  // Unlike a missing file, a file that exists but is not well formed raises an error.
  EXPECT_THROW(O.LoadFromXMLFile(F.Files.Path("bad.xml")), EXMLError);
}

TEST(FPGAOptions, FiltersAcceptAndRejectFamilies) {
  struct Case {
    std::vector<AnsiString> Filter;
    const char* Family;
    bool Accepted;
  };
  // An empty filter accepts everything. An entry with "!" rejects its family, and a list of such
  // entries alone accepts the rest. Once a plain entry is present the family must match one, so
  // {"Spartan3", "!Virtex4"} rejects Virtex2 although nothing excludes it by name. Letter case
  // does not matter.
  const Case Cases[] = {
      {{}, "Virtex4", true},
      {{"!Virtex4"}, "Spartan3", true},
      {{"!Virtex4"}, "VIRTEX4", false},
      {{"Spartan3", "!Virtex4"}, "spartan3", true},
      {{"Spartan3", "!Virtex4"}, "Virtex2", false},
      {{"Spartan3", "!Virtex4"}, "Virtex4", false},
  };
  for (const Case& C : Cases) EXPECT_EQ(MatchesFilter(C.Filter, C.Family), C.Accepted) << C.Family;

  // Through the device manager's information; an unknown device passes every filter.
  TFakeIDeviceInformation Virtex, Spartan;
  TDeviceHost Host;
  DescribeDevice(Virtex, u"XC4VLX25", u"Virtex4", u"xc4vlx25", u"ff668", u"10");
  DescribeDevice(Spartan, u"XC3S400", u"Spartan3", u"xc3s400", u"pq208", u"4");
  // The handler captures the two device fakes by reference, so it is cleared at the end of the
  // test while they are still alive.
  Host.Manager.On.GetDeviceInformation = [&](const WideString& Name) -> ComPtr<IDeviceInformation> {
    if (Name == u"XC4VLX25") return &Virtex;
    if (Name == u"XC3S400") return &Spartan;
    return nullptr;
  };
  TOptionFile F;
  EXPECT_FALSE(F.Options.FindOption("Fanout")->AppliesToDevice("XC4VLX25"));
  EXPECT_TRUE(F.Options.FindOption("Fanout")->AppliesToDevice("XC3S400"));
  // A name without device information passes although the filter has a plain entry, which an
  // unknown family could not match.
  EXPECT_TRUE(F.Options.FindOption("Fanout")->AppliesToDevice("XC9999"));
  Host.Manager.On.GetDeviceInformation = nullptr;
}

TEST(FPGAOptions, ParametersAndCommandsFromValuesEntriesAndTokens) {
  TOptionFile F;
  TFPGAOptions& O = F.Options;
  // The old entry shows that BuildParameters replaces the contents of the list.
  std::vector<AnsiString> Lines{"left over"};
  // Never stored: default entries only; the Boolean's default entry is all comment.
  EXPECT_TRUE(O.BuildParameters(Lines, "XC3S400"));
  // The head comes first, then the options in file order, then the tail. "# left out by default"
  // leaves nothing and adds no line, "-ol $Effort.Value" becomes "-ol std", and "$Top.Value.ngd
  // # the design" becomes "design.ngd" without the blanks before the marker.
  EXPECT_EQ(Lines, (std::vector<AnsiString>{"-intstyle ise", "-ol std", "design.ngd"}));

  // Stored: a value's own entry wins; the Boolean's value text picks the entry, the token gets
  // the raw value.
  for (Integer I = 0; I < O.Count(); ++I) O.Items(I)->FStored = true;
  // TRUE picks the second text of the values list, "with aul", which is the id of the script entry
  // that yields "-aul".
  O.FindOption("Allow Unmatched LOC")->FValue = "TRUE";
  O.FindOption("Effort")->FValue = "high";
  O.FindOption("Top")->FValue = "cpu";
  EXPECT_EQ(O.FindOption("Allow Unmatched LOC")->GetValueText(), "with aul");
  EXPECT_TRUE(O.BuildParameters(Lines, "XC3S400"));
  // Effort has no entry of its own for "high": its default entry serves.
  EXPECT_EQ(Lines, (std::vector<AnsiString>{"-intstyle ise", "-aul", "-ol high", "cpu.ngd"}));

  // BuildCommands appends, so "first" survives. The two-line command for "high" becomes two
  // entries, and the leading blank of the second is kept.
  std::vector<AnsiString> Commands{"first"};
  EXPECT_TRUE(O.BuildCommands(Commands, "XC3S400"));
  EXPECT_EQ(Commands, (std::vector<AnsiString>{"first", "setMode -bs", "setEffort high", " verify"}));

  // Not stored: the default entry, whatever the value.
  O.FindOption("Allow Unmatched LOC")->FStored = false;
  // FValue is still TRUE here, yet "-aul" disappears because the default entry is used.
  O.BuildParameters(Lines, "XC3S400");
  EXPECT_EQ(Lines, (std::vector<AnsiString>{"-intstyle ise", "-ol high", "cpu.ngd"}));
}

TEST(FPGAOptions, ParameterStringsAndProjectStorageKeepLongValuesWhole) {
  TOptionFile F;
  TFPGAOptions& O = F.Options;
  // The value is 406 characters long and has blanks inside, so both truncation and splitting at
  // blanks would show.
  const AnsiString Long = "-D " + AnsiString(400, 'x') + " -E";
  // Blanks around a value are trimmed and inner ones kept. A name that matches no option is
  // ignored.
  O.LoadFromParameterString("|Top=  " + Long + "  |Fanout=7|Unknown=1");
  EXPECT_EQ(O.FindOption("Top")->FValue, Long);
  EXPECT_EQ(O.FindOption("Fanout")->FValue, "7");
  EXPECT_EQ(O.SaveToParameterString(), "|Allow Unmatched LOC=False|Top=" + Long + "|Effort=std|Fanout=7");

  // Held fakes first.
  RT_Workspace::TFakeIOptionsStorage Storage;
  RT_Workspace::TFakeIProject Project;
  Project.Results.DM_OptionsStorage = &Storage;
  // The three handlers share this map, so what one set of options saves is what another loads. A
  // lookup without an entry answers the default it was passed.
  std::map<WideString, WideString> Stored;
  Storage.On.AddExternalParameter = [&](const WideString& S, const WideString& N, const WideString& V) {
    Stored[S + u"/" + N] = V;
  };
  Storage.On.DeleteExternalParameter = [&](const WideString& S, const WideString& N) { Stored.erase(S + u"/" + N); };
  Storage.On.GetExternalParameterValue = [&](const WideString& S, const WideString& N, const WideString& D) {
    auto It = Stored.find(S + u"/" + N);
    return It == Stored.end() ? D : It->second;
  };
  O.FindOption("Top")->FExplicit = true;
  O.FindOption("Fanout")->FExplicit = false;
  O.FAdvancedOptionsEnabled = true;
  // Two entries are expected: Top, marked explicit, and the advanced flag. Fanout holds 7 but is
  // not explicit, so it is not written.
  O.SaveToProject(&Project, "BuildNGDBuild");
  EXPECT_EQ(Stored.size(), 2u);
  EXPECT_EQ(WideToUtf8(Stored[u"BuildNGDBuild/Top"]), Long);
  EXPECT_EQ(Stored[u"BuildNGDBuild/AdvancedOptionsEnabled"], u"True");

  TOptionFile Fresh;
  Fresh.Options.LoadFromProject(&Project, "BuildNGDBuild");
  EXPECT_EQ(Fresh.Options.FindOption("Top")->FValue, Long);
  EXPECT_TRUE(Fresh.Options.FindOption("Top")->FStored);
  // Fanout falls back to the 100 of the option file, not the 7 of the other set, and is not marked
  // stored.
  EXPECT_EQ(Fresh.Options.FindOption("Fanout")->FValue, "100");
  EXPECT_FALSE(Fresh.Options.FindOption("Fanout")->FStored);
  EXPECT_TRUE(Fresh.Options.FAdvancedOptionsEnabled);
  // The handlers refer to Stored, which is destroyed before Storage, so they are dropped first.
  Storage.On = {};
}

}  // namespace
}  // namespace qw
