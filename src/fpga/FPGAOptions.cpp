/*
 * Turns an option file into the command-line parameters and command-file text of a tool.
 * LoadFromXMLFile creates one typed option per "option" element through the Add methods;
 * LoadFromProject and LoadFromParameterString only put values into options that exist, so the
 * options have to be created first. LoadFromProject also sets FStored, which decides in
 * SelectEntry whether an option gives the entry of its value or just the default entry.
 * BuildParameters and BuildCommands share Build, which collects the texts of the options that
 * apply to a device between a head and a tail, fills in values and strips comments.
 */
#include "fpga/FPGAOptions.h"

#include <pugixml.hpp>

#include "base/Files.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "softdevices/SoftDeviceProcs.h"
#include "host-contract/Workspace.h"
#include "runtime/Param.h"
#include "runtime/Numbers.h"

namespace qw {

using namespace RT_SoftDevices;

QW_CLASS_IMPL(TFPGAOption_Abstract, "FPGAOptions")
QW_CLASS_IMPL(TFPGAOption_String, "FPGAOptions")
QW_CLASS_IMPL(TFPGAOption_Enum, "FPGAOptions")
QW_CLASS_IMPL(TFPGAOption_AbstractNumber, "FPGAOptions")
QW_CLASS_IMPL(TFPGAOption_Integer, "FPGAOptions")
QW_CLASS_IMPL(TFPGAOption_Real, "FPGAOptions")
QW_CLASS_IMPL(TFPGAOption_Boolean, "FPGAOptions")
QW_CLASS_IMPL(TFPGAOptions, "FPGAOptions")
QW_CLASS_IMPL(EXMLError, "FPGAOptions")

namespace {

bool ContainsText(const std::vector<AnsiString>& List, std::string_view Value) {
  for (const AnsiString& S : List)
    if (SameText(S, Value)) return true;
  return false;
}

// The reverse of CommaTextItems: the class library quotes items where needed, so an item with a
// blank or comma inside comes back as one item.
AnsiString JoinComma(const std::vector<AnsiString>& List) {
  TStringList L;
  for (const AnsiString& S : List) L.Add(S);
  return L.CommaText();
}

std::vector<AnsiString> ItemsOf(TStringList& L) {
  std::vector<AnsiString> R;
  for (Integer I = 0; I < L.Count(); ++I) R.push_back(L[I]);
  return R;
}

std::vector<AnsiString> TextLines(std::string_view Text) {
  TStringList L;
  L.SetText(Text);
  return ItemsOf(L);
}

// Ignores letter case in From, so a placeholder may be spelled differently from the flag it names.
AnsiString ReplaceAllText(std::string_view S, std::string_view From, std::string_view To) {
  return StringReplace(S, From, To, {rfReplaceAll, rfIgnoreCase});
}

}  // namespace

std::vector<AnsiString> CommaTextItems(std::string_view Text) {
  TStringList L;
  L.SetCommaText(Text);
  return ItemsOf(L);
}

bool MatchesFilter(const std::vector<AnsiString>& List, std::string_view Value) {
  // With {"!A"}, "A" is rejected and "C" accepted, as nothing but negations was seen. With {"!A",
  // "B"}, "C" is rejected, because the plain entry "B" turns the list into one of permitted names.
  if (List.empty()) return true;
  bool AllNegated = true;
  for (const AnsiString& Entry : List) {
    const bool Negated = Entry.starts_with('!');
    const std::string_view Name = Negated ? std::string_view(Entry).substr(1) : std::string_view(Entry);
    // The first match ends the search, so the order of entries matters when a name is listed both
    // plain and negated: {"A", "!A"} accepts "A".
    if (SameText(Name, Value)) return !Negated;
    AllNegated = AllNegated && Negated;
  }
  return AllNegated;
}

// -- Options --------------------------------------------------------------------------------------

TFPGAOption_Abstract::TFPGAOption_Abstract(TFPGAOptionKind AKind, std::string_view ASection, std::string_view AId,
                                           std::string_view AFlag, std::string_view ADefault)
    : FDefaultValue(ADefault),
      FSection(ASection),
      FId(AId),
      FFlag(AFlag),
      FKind(AKind),
      FEditValue(ADefault),
      FValue(ADefault) {}

bool TFPGAOption_Abstract::AppliesToDevice(std::string_view DeviceName) {
  ComPtr<IDeviceManager> Manager = GetDeviceManager();
  if (!Manager) return true;
  ComPtr<IDeviceInformation> Info = OleCheck(&IDeviceManager::GetDeviceInformation, Manager, Utf8ToWide(DeviceName));
  if (!Info) return true;
  // Takes the getter as a member pointer so that the four names share one checked call and
  // conversion. The && chain below stops at the first filter that rejects, and the remaining names
  // are then not fetched.
  auto Text = [&](HRESULT (IDeviceInformation::*Get)(WideString*)) { return WideToUtf8(OleCheck(Get, Info)); };
  return MatchesFilter(FDeviceFamilies, Text(&IDeviceInformation::GetFamilyName)) &&
         MatchesFilter(FDeviceBaseNames, Text(&IDeviceInformation::GetBaseName)) &&
         MatchesFilter(FDevicePackages, Text(&IDeviceInformation::GetPackageName)) &&
         MatchesFilter(FDeviceSpeedGrades, Text(&IDeviceInformation::GetSpeedGradeName));
}

bool TFPGAOption_Abstract::AppliesToToolVersion(std::string_view Version) {
  // Unlike the device filters, this list knows no "!" entries: once it is not empty, only a
  // version listed in it passes, letter case ignored.
  return FToolVersions.empty() || ContainsText(FToolVersions, Version);
}

// Copies the filters, conditions, identity, values and display state. Dest keeps its own FScripts,
// FCommands, FExplicit and FStored. Overrides call this first and then add the fields of their own
// kind.
void TFPGAOption_Abstract::AssignTo(TFPGAOption_Abstract& Dest) const {
  Dest.FDeviceFamilies = FDeviceFamilies;
  Dest.FDeviceBaseNames = FDeviceBaseNames;
  Dest.FDevicePackages = FDevicePackages;
  Dest.FDeviceSpeedGrades = FDeviceSpeedGrades;
  Dest.FToolVersions = FToolVersions;
  Dest.FConditions = FConditions;
  Dest.FSection = FSection;
  Dest.FId = FId;
  Dest.FFlag = FFlag;
  Dest.FKind = FKind;
  Dest.FDefaultValue = FDefaultValue;
  Dest.FEditValue = FEditValue;
  Dest.FValue = FValue;
  Dest.FTooltip = FTooltip;
  Dest.FAdvanced = FAdvanced;
  Dest.FEnabled = FEnabled;
  Dest.FEditorRow = FEditorRow;
}

// Looks through scripts and commands alike. An option without a stored value can give text only
// through a default entry, as SelectEntry ignores the others in that case.
bool TFPGAOption_Abstract::HasDefaultEntry() const {
  for (const auto* List : {&FScripts, &FCommands})
    for (const TFPGAScript& S : *List)
      if (S.IsDefault) return true;
  return false;
}

// Picks the text for the current value. Take a default entry "A" and an entry with id "1" and text
// "B". With the value "1" stored, "B" results in either order: it replaces "A" when it comes
// later, and a default coming later finds Result filled. With the value not stored, "A" results,
// even if the value is "1". Among several entries with a matching id, the last one wins.
AnsiString TFPGAOption_Abstract::SelectEntry(const std::vector<TFPGAScript>& Entries) const {
  const AnsiString V = GetValueText();
  // GetValueText is virtual: for a Boolean with two listed texts, entry ids are compared with the
  // listed text, not with "True" or "False". An empty text suppresses the default entry too.
  if (V.empty()) return {};
  AnsiString Result;
  for (const TFPGAScript& E : Entries) {
    if (FStored) {
      if (!E.IsDefault && SameText(E.Id, V)) Result = E.Text;
      else if (E.IsDefault && Result.empty()) Result = E.Text;
    } else if (E.IsDefault) {
      Result = E.Text;
    }
  }
  return Result;
}

std::unique_ptr<TFPGAOption_Abstract> TFPGAOption_String::Clone() const {
  // The constructor copies the value passed as default into FDefaultValue, FEditValue and FValue.
  // Filters, tooltip and entries start empty; a following AssignTo brings over the filters and
  // tooltip and puts the original default back.
  return std::make_unique<TFPGAOption_String>(FSection, FId, FFlag, FValue);
}

std::unique_ptr<TFPGAOption_Abstract> TFPGAOption_Enum::Clone() const {
  return std::make_unique<TFPGAOption_Enum>(FSection, FId, FFlag, FValue);
}
void TFPGAOption_Enum::AssignTo(TFPGAOption_Abstract& Dest) const {
  TFPGAOption_Abstract::AssignTo(Dest);
  // Dest may be of another kind; it then gets the common fields alone, as it has no value list to
  // fill.
  if (auto* E = dynamic_cast<TFPGAOption_Enum*>(&Dest)) E->FValues = FValues;
}
bool TFPGAOption_Enum::IsValidValue(std::string_view Text) const { return ContainsText(FValues, Text); }
AnsiString TFPGAOption_Enum::GetValuesText() const { return JoinComma(FValues); }

void TFPGAOption_AbstractNumber::AssignTo(TFPGAOption_Abstract& Dest) const {
  TFPGAOption_Abstract::AssignTo(Dest);
  if (auto* N = dynamic_cast<TFPGAOption_AbstractNumber*>(&Dest)) {
    N->FMinValue = FMinValue;
    N->FMaxValue = FMaxValue;
  }
}

std::unique_ptr<TFPGAOption_Abstract> TFPGAOption_Integer::Clone() const {
  return std::make_unique<TFPGAOption_Integer>(FSection, FId, FFlag, FValue);
}
bool TFPGAOption_Integer::IsValidValue(std::string_view Text) const {
  Integer V = 0;
  // Valid means that the text parses as an integer; the number itself is dropped, and the limits
  // play no part in this test.
  return Str2Int(Text, V);
}

std::unique_ptr<TFPGAOption_Abstract> TFPGAOption_Real::Clone() const {
  return std::make_unique<TFPGAOption_Real>(FSection, FId, FFlag, FValue);
}
bool TFPGAOption_Real::IsValidValue(std::string_view Text) const {
  Double V = 0;
  return Str2Double(Text, V);
}

std::unique_ptr<TFPGAOption_Abstract> TFPGAOption_Boolean::Clone() const {
  return std::make_unique<TFPGAOption_Boolean>(FSection, FId, FFlag, FValue);
}
void TFPGAOption_Boolean::AssignTo(TFPGAOption_Abstract& Dest) const {
  TFPGAOption_Abstract::AssignTo(Dest);
  if (auto* B = dynamic_cast<TFPGAOption_Boolean*>(&Dest)) B->FValues = FValues;
}
bool TFPGAOption_Boolean::IsValidValue(std::string_view Text) const {
  bool V = false;
  return Str2Bool(Text, V);
}
AnsiString TFPGAOption_Boolean::GetValuesText() const { return JoinComma(FValues); }
AnsiString TFPGAOption_Boolean::GetValueText() const {
  // With the texts "off" and "on", the value "True" in any letter case gives "on", and "False" or
  // an empty value gives "off". With fewer than two texts the value is passed on unchanged.
  if (FValues.size() >= 2) return SameText(FValue, "True") ? FValues[1] : FValues[0];
  return FValue;
}

// -- The set --------------------------------------------------------------------------------------

TFPGAOptions::TFPGAOptions() = default;
TFPGAOptions::~TFPGAOptions() = default;

// Destroys the options, so pointers obtained from Add, Items or FindOption are invalid afterwards.
// Heads, tails, the comment marker and the command file name are kept.
void TFPGAOptions::Clear() { FOptions.clear(); }

// Takes ownership and returns a pointer that stays valid while the list grows, since each option
// has its own allocation. Option must not be null, because the loops over FOptions dereference
// every entry. Ids are not checked for duplicates; FindOption returns the first.
TFPGAOption_Abstract* TFPGAOptions::Add(std::unique_ptr<TFPGAOption_Abstract> Option) {
  FOptions.push_back(std::move(Option));
  return FOptions.back().get();
}

TFPGAOption_Abstract* TFPGAOptions::FindOption(std::string_view Id) const {
  for (const auto& O : FOptions)
    if (SameText(O->FId, Id)) return O.get();
  return nullptr;
}

namespace {

/// A Boolean or enumeration option with its listed values.
template <class T>
std::unique_ptr<T> ChoiceOption(std::string_view Section, std::string_view Id, std::string_view Flag,
                                std::string_view Default, std::string_view Values) {
  auto O = std::make_unique<T>(Section, Id, Flag, Default);
  O->FValues = CommaTextItems(Values);
  return O;
}

/// An integer or real option with its limits.
template <class T>
std::unique_ptr<T> NumberOption(std::string_view Section, std::string_view Id, std::string_view Flag,
                                std::string_view Default, std::string_view Min, std::string_view Max) {
  // The limits given here replace the class's "0" even when empty, so an option from a file
  // without min_value has an empty lower limit.
  auto O = std::make_unique<T>(Section, Id, Flag, Default);
  O->FMinValue = Min;
  O->FMaxValue = Max;
  return O;
}

}  // namespace

TFPGAOption_Abstract* TFPGAOptions::AddBoolean(std::string_view Section, std::string_view Id, std::string_view Flag,
                                               std::string_view Default, std::string_view Values) {
  return Add(ChoiceOption<TFPGAOption_Boolean>(Section, Id, Flag, Default, Values));
}

TFPGAOption_Abstract* TFPGAOptions::AddString(std::string_view Section, std::string_view Id, std::string_view Flag,
                                              std::string_view Default) {
  return Add(std::make_unique<TFPGAOption_String>(Section, Id, Flag, Default));
}

TFPGAOption_Abstract* TFPGAOptions::AddEnum(std::string_view Section, std::string_view Id, std::string_view Flag,
                                            std::string_view Default, std::string_view Values) {
  return Add(ChoiceOption<TFPGAOption_Enum>(Section, Id, Flag, Default, Values));
}

TFPGAOption_Abstract* TFPGAOptions::AddInteger(std::string_view Section, std::string_view Id, std::string_view Flag,
                                               std::string_view Default, std::string_view Min, std::string_view Max) {
  return Add(NumberOption<TFPGAOption_Integer>(Section, Id, Flag, Default, Min, Max));
}

TFPGAOption_Abstract* TFPGAOptions::AddReal(std::string_view Section, std::string_view Id, std::string_view Flag,
                                            std::string_view Default, std::string_view Min, std::string_view Max) {
  return Add(NumberOption<TFPGAOption_Real>(Section, Id, Flag, Default, Min, Max));
}

void TFPGAOptions::LoadFromParameterString(std::string_view S) {
  TParameterList Params;
  Params.SetState_FromString(S);
  for (const auto& O : FOptions)
    if (TParameter* P = Params.GetState_ParameterByName(O->FId)) O->FValue = Trim(P->Value);
}

AnsiString TFPGAOptions::SaveToParameterString() const {
  AnsiString Result;
  for (const auto& O : FOptions) Result += "|" + O->GetParameterText();
  return Result;
}

// Gives every option a value, either the project's or its default, so nothing from an earlier
// project is left over. Without a project or its options storage, the set stays as it is.
void TFPGAOptions::LoadFromProject(RT_Workspace::IProject* Project, std::string_view Key) {
  if (!Project) return;
  ComPtr<RT_Workspace::IOptionsStorage> Storage = OleCheck(&RT_Workspace::IProject::DM_OptionsStorage, Project);
  if (!Storage) return;
  const WideString Section = Utf8ToWide(Key);
  auto Read = [&](std::string_view Name) {
    return WideToUtf8(OleCheck(&RT_Workspace::IOptionsStorage::GetExternalParameterValue, Storage, Section,
                               Utf8ToWide(Name), WideString()));
  };
  for (const auto& O : FOptions) {
    O->FStored = false;
    const AnsiString Value = Read(O->FId);
    // An empty answer counts as not stored: the option falls back to its default, and SelectEntry
    // will then use default entries only.
    if (!Value.empty()) {
      O->FValue = Value;
      O->FStored = true;
    } else {
      O->FValue = O->GetDefaultValue();
    }
    O->FEditValue = O->FValue;
  }
  FAdvancedOptionsEnabled = SameText(Read("AdvancedOptionsEnabled"), "True");
}

void TFPGAOptions::SaveToProject(RT_Workspace::IProject* Project, std::string_view Key) {
  if (!Project) return;
  ComPtr<RT_Workspace::IOptionsStorage> Storage = OleCheck(&RT_Workspace::IProject::DM_OptionsStorage, Project);
  if (!Storage) return;
  const WideString Section = Utf8ToWide(Key);
  for (const auto& O : FOptions) {
    // Only options marked explicit are written. The entry of any other option is removed, so that
    // the next load gives it the default rather than an outdated value.
    if (O->FExplicit) OleCheck(Storage->AddExternalParameter(Section, Utf8ToWide(O->FId), Utf8ToWide(O->FValue)));
    else OleCheck(Storage->DeleteExternalParameter(Section, Utf8ToWide(O->FId)));
  }
  // This flag is written at every save, "False" included, after its previous entry has been
  // removed.
  OleCheck(Storage->DeleteExternalParameter(Section, u"AdvancedOptionsEnabled"));
  OleCheck(
      Storage->AddExternalParameter(Section, u"AdvancedOptionsEnabled", FAdvancedOptionsEnabled ? u"True" : u"False"));
}

void TFPGAOptions::LoadFromXMLFile(std::string_view FileName) {
  if (!FileExists(FileName)) return;
  pugi::xml_document Doc;
  const AnsiString Name(FileName);
  pugi::xml_parse_result Parsed = Doc.load_file(Name.c_str());
  if (!Parsed) throw EXMLError("%s: %s at offset %d", {Name, AnsiString(Parsed.description()), Integer(Parsed.offset)});
  // The old options go only after the new file has parsed, so a malformed file leaves the set
  // intact.
  Clear();
  pugi::xml_node Root = Doc.document_element();
  // Walks the attributes by hand because pugixml's own lookup by name is case-sensitive; this way
  // "Id" and "id" are the same. A missing attribute reads as empty.
  auto Attr = [](pugi::xml_node N, std::string_view A) -> AnsiString {
    for (pugi::xml_attribute X : N.attributes())
      if (SameText(X.name(), A)) return X.value();
    return {};
  };
  auto Text = [](pugi::xml_node N) -> AnsiString { return N.child_value(); };
  for (pugi::xml_node Child : Root.children()) {
    if (Child.type() != pugi::node_element) continue;
    const std::string_view Kind = Child.name();
    if (SameText(Kind, "section")) {
      const AnsiString Section = Attr(Child, "Id");
      for (pugi::xml_node Option : Child.children()) {
        if (Option.type() != pugi::node_element || !SameText(Option.name(), "option")) continue;
        // The child elements can come in any order, and the kind decides which class to create, so
        // everything is gathered in locals first. An option without a kind element is a Boolean.
        AnsiString OptKind = "boolean", Flag, Default, Min, Max, Values, Tooltip;
        AnsiString Families, BaseNames, Packages, SpeedGrades, Versions;
        bool Advanced = false;
        std::vector<AnsiString> Conditions;
        std::vector<TFPGAScript> Scripts, Commands;
        // For elements with a single value, the last one wins. The option_if, script and command
        // elements accumulate in file order, which SelectEntry relies on when several entries fit.
        // Elements with other names are ignored.
        for (pugi::xml_node E : Option.children()) {
          if (E.type() != pugi::node_element) continue;
          const std::string_view N = E.name();
          if (SameText(N, "kind")) OptKind = Text(E);
          else if (SameText(N, "advanced")) Advanced = true;
          else if (SameText(N, "flag")) Flag = Text(E);
          else if (SameText(N, "default_value")) Default = Text(E);
          else if (SameText(N, "min_value")) Min = Text(E);
          else if (SameText(N, "max_value")) Max = Text(E);
          else if (SameText(N, "values")) Values = Text(E);
          else if (SameText(N, "device_family")) Families = Text(E);
          else if (SameText(N, "device_base_name")) BaseNames = Text(E);
          else if (SameText(N, "device_package")) Packages = Text(E);
          else if (SameText(N, "device_speedgrade")) SpeedGrades = Text(E);
          else if (SameText(N, "tool_version")) Versions = Text(E);
          else if (SameText(N, "tooltip")) Tooltip = Text(E);
          else if (SameText(N, "option_if")) Conditions.push_back(Text(E));
          else if (SameText(N, "script")) Scripts.push_back({false, Attr(E, "id"), Text(E)});
          else if (SameText(N, "script_default")) Scripts.push_back({true, Attr(E, "id"), Text(E)});
          else if (SameText(N, "command")) Commands.push_back({false, Attr(E, "id"), Text(E)});
          else if (SameText(N, "command_default")) Commands.push_back({true, Attr(E, "id"), Text(E)});
        }
        const AnsiString Id = Attr(Option, "id");
        TFPGAOption_Abstract* O;
        if (SameText(OptKind, "integer")) O = AddInteger(Section, Id, Flag, Default, Min, Max);
        else if (SameText(OptKind, "real")) O = AddReal(Section, Id, Flag, Default, Min, Max);
        else if (SameText(OptKind, "boolean")) O = AddBoolean(Section, Id, Flag, Default, Values);
        else if (SameText(OptKind, "enum")) O = AddEnum(Section, Id, Flag, Default, Values);
        else O = AddString(Section, Id, Flag, Default);
        O->FAdvanced = Advanced;
        O->FDeviceFamilies = CommaTextItems(Families);
        O->FDeviceBaseNames = CommaTextItems(BaseNames);
        O->FDevicePackages = CommaTextItems(Packages);
        O->FDeviceSpeedGrades = CommaTextItems(SpeedGrades);
        O->FConditions = std::move(Conditions);
        O->FToolVersions = CommaTextItems(Versions);
        O->FScripts = std::move(Scripts);
        O->FCommands = std::move(Commands);
        O->FTooltip = Tooltip;
        O->FEditValue = O->FValue;
      }
    } else if (SameText(Kind, "script") || SameText(Kind, "command")) {
      const bool Script = SameText(Kind, "script");
      const AnsiString Pos = Attr(Child, "pos");
      AnsiString* Target = nullptr;
      if (SameText(Pos, "head")) Target = Script ? &FScriptHead : &FCommandHead;
      if (SameText(Pos, "tail")) Target = Script ? &FScriptTail : &FCommandTail;
      // With a pos other than "head" or "tail", Target stays null and the element has no effect.
      if (Target) *Target = Text(Child);
    } else if (SameText(Kind, "comment")) {
      FComment = Text(Child);
    } else if (SameText(Kind, "command_filename")) {
      FCommandFileName = Text(Child);
    }
  }
}

// Common work of BuildCommands and BuildParameters. The order matters: placeholders are replaced
// once head, option texts and tail are all in place, so each of them may refer to any applying
// option, and comments are cut last. Both of these passes run over the whole of Lines, including
// what a caller of BuildCommands had put there before.
bool TFPGAOptions::Build(std::vector<AnsiString>& Lines, std::string_view DeviceName, bool Commands) {
  const AnsiString& Head = Commands ? FCommandHead : FScriptHead;
  const AnsiString& Tail = Commands ? FCommandTail : FScriptTail;
  if (!Commands) Lines.clear();
  for (const AnsiString& L : TextLines(Head)) Lines.push_back(L);
  // The device test queries the device manager, so its outcome is kept for the two loops that need
  // it.
  std::vector<TFPGAOption_Abstract*> Applying;
  for (const auto& O : FOptions)
    if (O->AppliesToDevice(DeviceName)) Applying.push_back(O.get());
  for (TFPGAOption_Abstract* O : Applying) {
    const AnsiString Text = Commands ? O->GetCommandText() : O->GetScriptText();
    if (Text.empty()) continue;
    if (Commands) {
      // A command text can span several lines, and each becomes a line of its own. A parameter
      // text stays a single entry in the branch below, with its line breaks and outer blanks kept.
      for (const AnsiString& L : TextLines(Trim(Text))) Lines.push_back(L);
    } else {
      Lines.push_back(Text);
    }
  }
  for (const AnsiString& L : TextLines(Tail)) Lines.push_back(L);
  for (TFPGAOption_Abstract* O : Applying)
    for (AnsiString& L : Lines) L = ReplaceAllText(L, "$" + O->FFlag + ".Value", O->FValue);
  if (!FComment.empty()) {
    // Runs from the end so that erasing a line does not shift those still to be visited. Empty
    // lines are dropped here, hence only when a comment marker is set.
    for (size_t I = Lines.size(); I-- > 0;) {
      AnsiString& L = Lines[I];
      // With the marker "#", "set a # note" becomes "set a", and a line starting with "#" becomes
      // empty and is dropped. As values are already filled in, a marker inside a value cuts the
      // line as well: "-x a#b" becomes "-x a".
      if (const size_t At = L.find(FComment); At != AnsiString::npos) L = Trim(L.substr(0, At));
      if (L.empty()) Lines.erase(Lines.begin() + std::ptrdiff_t(I));
    }
  }
  return !Lines.empty();
}

bool TFPGAOptions::BuildCommands(std::vector<AnsiString>& Lines, std::string_view DeviceName) {
  return Build(Lines, DeviceName, true);
}

bool TFPGAOptions::BuildParameters(std::vector<AnsiString>& Lines, std::string_view DeviceName) {
  return Build(Lines, DeviceName, false);
}

}  // namespace qw
