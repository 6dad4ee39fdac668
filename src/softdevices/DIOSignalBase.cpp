/*
 * Models a digital I/O signal and converts it to and from a parameter string, with helpers for
 * name escaping, bus ranges, digits and bit fields. Export and import build their keys the same
 * way from direction and index, so a change to one needs the same change in the other.
 * GetConfigurationParameters finds such a string for a core, first in the core's own parameters
 * and then on its schematic sheet. The signal's HRESULT methods run their bodies in SafeCall,
 * while the other code checks the calls it makes with OleCheck.
 */
#include "softdevices/DIOSignalBase.h"

#include <cctype>

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "host-contract/ClientServerInterface.h"
#include "design/SchProcs.h"
#include "host-contract/Workspace.h"
#include "runtime/Param.h"

namespace qw {

using namespace RT_Workspace;

QW_CLASS_IMPL(TBaseDIOSignal, "RT_DIOSignalBase")

namespace {

// A decimal integer with an optional sign and nothing else.
bool TryDecimal(std::string_view S, Int64& Value) {
  // Skips one sign, so that "-12" is tested from its second character; an empty text or a lone
  // sign has no digits left and fails.
  size_t I = S.starts_with('-') || S.starts_with('+') ? 1 : 0;
  if (I == S.size()) return false;
  // Testing each character first keeps forms such as "$1F" or "1 2" from reaching the conversion.
  for (size_t K = I; K < S.size(); ++K)
    if (!std::isdigit(static_cast<unsigned char>(S[K]))) return false;
  return TryStrToInt64(S, Value);
}

bool TryDecimal32(std::string_view S, Integer& Value) {
  Int64 V;
  // The value is parsed in 64 bits and then held to the Integer range; Value is written only on
  // success.
  if (!TryDecimal(S, V) || V < -2147483648LL || V > 2147483647LL) return false;
  Value = Integer(V);
  return true;
}

AnsiString ReplaceAll(std::string_view S, std::string_view Old, std::string_view New) {
  return StringReplace(S, Old, New, {rfReplaceAll});
}

Cardinal Power(Cardinal Base, Integer Index) {
  // An Index of 0 or below gives 1. The product wraps modulo 2^32, so base 16 with index 8 gives
  // 0.
  Cardinal P = 1;
  for (Integer I = 0; I < Index; ++I) P *= Base;
  return P;
}

}  // namespace

TBaseDIOSignal::TBaseDIOSignal(std::string_view AName, Integer AWidth, TSignalValueType AInitValue, Boolean AIsInput)
    : FName(AName), FWidth(AWidth), FValue(AInitValue), FIsInput(AIsInput) {}

HRESULT TBaseDIOSignal::GetValue(TSignalValueType* Result) {
  return SafeCall([&] { *Result = FValue; });
}

HRESULT TBaseDIOSignal::SetValue(TSignalValueType AValue) {
  return SafeCall([&] { FValue = AValue; });
}

TBaseDIOSignal* TBaseDIOSignal::CreateSignal(std::string_view AName, Integer AWidth, TSignalValueType AInitValue,
                                             Boolean AIsInput) const {
  return new TBaseDIOSignal(AName, AWidth, AInitValue, AIsInput);
}

// Goes through the virtual CreateSignal, so a descendant that overrides it gets clones of its own
// class without overriding Clone.
TBaseDIOSignal* TBaseDIOSignal::Clone() const { return CreateSignal(FName, FWidth, FValue, FIsInput); }

HRESULT TBaseDIOSignal::GetName(WideString* Result) {
  return SafeCall([&] { *Result = Utf8ToWide(FName); });
}

HRESULT TBaseDIOSignal::GetWidth(Integer* Result) {
  return SafeCall([&] { *Result = FWidth; });
}

AnsiString TBaseDIOSignal::GetDirectionName() const { return FIsInput ? "Input" : "Output"; }

bool TBaseDIOSignal::Equals(TBaseDIOSignal* AnotherSignal) {
  if (!AnotherSignal) return false;
  WideString OtherName, OwnName;
  Integer OtherWidth = 0, OwnWidth = 0;
  OleCheck(AnotherSignal->GetName(&OtherName));
  OleCheck(GetName(&OwnName));
  OleCheck(AnotherSignal->GetWidth(&OtherWidth));
  OleCheck(GetWidth(&OwnWidth));
  // Value and direction are compared as stored fields, so a descendant's GetValue has no part in
  // the result.
  return OtherName == OwnName && OtherWidth == OwnWidth && AnotherSignal->FValue == FValue &&
         AnotherSignal->FIsInput == FIsInput;
}

// An input with index 0, name DATA[7..0], width 8 and value 5 yields Input0Name=DATA{1}7..0{2},
// Input0Width=8 and Input0InitValue=5.
void TBaseDIOSignal::ExportTo_ParamString(Integer AIndex, AnsiString& AParamString) {
  const AnsiString Prefix = GetDirectionName() + std::to_string(AIndex);
  // The name is escaped because "=" and "|" separate the entries of a parameter string and
  // brackets enclose values in the configuration form.
  SetState_ParameterInString(AParamString, Prefix + "Name", EncodeSignalName(FName));
  SetState_ParameterInString(AParamString, Prefix + "Width", std::to_string(FWidth));
  SetState_ParameterInString(AParamString, Prefix + "InitValue", std::to_string(FValue));
}

void TBaseDIOSignal::ImportFrom_ParamString(Integer AIndex, std::string_view AParamString) {
  const AnsiString Prefix = GetDirectionName() + std::to_string(AIndex);
  AnsiString Text;
  if (GetState_ParameterFromString(AParamString, Prefix + "Name", Text)) FName = DecodeSignalName(Text);
  Integer Width;
  if (GetState_ParameterFromString(AParamString, Prefix + "Width", Text) && TryDecimal32(Trim(Text), Width))
    FWidth = Width;
  // Read in 64 bits because exported values reach 4294967295, beyond Integer. The low 32 bits are
  // kept, so "-1" becomes 4294967295.
  Int64 Value;
  if (GetState_ParameterFromString(AParamString, Prefix + "InitValue", Text) && TryDecimal(Trim(Text), Value))
    FValue = TSignalValueType(UInt64(Value));
}

AnsiString EncodeSignalName(std::string_view S) {
  // The order of the replacements does not matter, as no code contains a character that another
  // step looks for.
  return ReplaceAll(ReplaceAll(ReplaceAll(ReplaceAll(S, "[", "{1}"), "]", "{2}"), "=", "{3}"), "|", "{4}");
}

AnsiString DecodeSignalName(std::string_view S) {
  return ReplaceAll(ReplaceAll(ReplaceAll(ReplaceAll(S, "{1}", "["), "{2}", "]"), "{3}", "="), "{4}", "|");
}

bool ParseSignalRange(std::string_view Text, AnsiString& Name, Integer& FirstIndex, Integer& SecondIndex) {
  Name = AnsiString(Text);
  FirstIndex = 0;
  SecondIndex = 0;
  const size_t Open = Text.find('[');
  if (Open == std::string_view::npos) return false;
  Name = AnsiString(Text.substr(0, Open));
  const size_t Dots = Text.find("..");
  // Dots before the bracket belong to the name and do not make a range. In 'DATA[7..0]' the
  // bracket is at 4, the dots at 6 and the closing bracket at 9, so the indices are one character
  // each, at 5 and 8.
  if (Dots != std::string_view::npos && Dots > Open) {
    if (!TryDecimal32(Trim(Text.substr(Open + 1, Dots - Open - 1)), FirstIndex)) return false;
    const size_t Close = Text.find(']');
    // A closing bracket before the end of the dots would make the unsigned length below wrap
    // around.
    if (Close == std::string_view::npos || Close < Dots + 2) return false;
    return TryDecimal32(Trim(Text.substr(Dots + 2, Close - Dots - 2)), SecondIndex);
  }
  const size_t Close = Text.find(']');
  if (Close == std::string_view::npos || Close < Open) return false;
  if (!TryDecimal32(Trim(Text.substr(Open + 1, Close - Open - 1)), FirstIndex)) return false;
  SecondIndex = FirstIndex;
  return true;
}

Cardinal GetDigitOfValue(Cardinal Value, Cardinal Base, Integer Index) {
  // Base 0 would divide by zero and base 1 never reaches 0: neither has digits to answer.
  if (Base < 2) return 0;
  // Drops one low digit per round: for 1234 in base 10 and index 1, the value becomes 123 and the
  // answer is 3. An index that is negative or past the top digit gives 0.
  for (Integer Count = 0; Value != 0; ++Count) {
    if (Count == Index) return Value % Base;
    Value /= Base;
  }
  return 0;
}

Cardinal SetDigitOfValue(Cardinal Value, Cardinal Base, Integer Index, Cardinal Digit) {
  const Cardinal Place = Power(Base, Index);
  // Takes the old digit out at its place value and adds the new one: 1234 with digit 1 set to 9 is
  // 1234 - 30 + 90 = 1294.
  return Value - GetDigitOfValue(Value, Base, Index) * Place + Digit * Place;
}

Cardinal BitMask(Integer HighBit, Integer LowBit, bool Shifted) {
  if (HighBit < LowBit) return 0;
  // Counted in 64 bits so that extreme bounds cannot overflow. A count of 32 or more takes the
  // full mask, because shifting a 32-bit value by 32 is undefined. Bits 7 to 4 give count 4 and
  // mask 0xF, or 0xF0 when shifted.
  const Int64 Count = Int64(HighBit) - LowBit + 1;
  const Cardinal Mask = Count >= 32 ? 0xFFFFFFFFu : (Cardinal(1) << Count) - 1;
  return Shifted ? Cardinal(Mask << (Cardinal(LowBit) % 32)) : Mask;
}

Cardinal ExtractBits(Cardinal Value, Integer HighBit, Integer LowBit) {
  // Bits 11 to 4 of 0xABCD: shifted down this is 0xABC, and the mask 0xFF leaves 0xBC.
  return (Value >> (Cardinal(LowBit) % 32)) & BitMask(HighBit, LowBit, false);
}

AnsiString DecodeConfigurationParameters(std::string_view S) {
  // Escaped signal names pass through unchanged, since codes such as "{1}" contain neither "{}"
  // nor a bracket; ImportFrom_ParamString decodes them later.
  return StringReplace(
      StringReplace(StringReplace(S, "{}", "|", {rfReplaceAll, rfIgnoreCase}), "[", "=", {rfReplaceAll, rfIgnoreCase}),
      "]", "", {rfReplaceAll, rfIgnoreCase});
}

ComPtr<IProject> GetOwningProject(IProject* AProject) {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  if (!Workspace || !AProject) return nullptr;
  const WideString Path = OleCheck(&IProject::DM_ProjectFullPath, AProject);
  const Integer Count = OleCheck(&IWorkspace::DM_ProjectCount, Workspace);
  for (Integer I = 0; I < Count; ++I) {
    ComPtr<IProject> Owner = OleCheck(&IWorkspace::DM_Projects, Workspace, I);
    if (!Owner) continue;
    const Integer Owned = OleCheck(&IProject::DM_OwnedProjectCount, Owner);
    for (Integer K = 0; K < Owned; ++K) {
      ComPtr<IProject> Child = OleCheck(&IProject::DM_OwnedProjects, Owner, K);
      // Projects are matched by full path and not by interface pointer, and the first owner in
      // workspace order wins.
      if (Child && WideSameText(OleCheck(&IProject::DM_ProjectFullPath, Child), Path)) return Owner;
    }
  }
  return nullptr;
}

ComPtr<IProject> GetFPGAProjectOfFocusedScriptProject() {
  ComPtr<IWorkspace> Workspace = GetWorkspace();
  ComPtr<IClient> C = Client();
  if (!Workspace || !C) return nullptr;
  ComPtr<IProject> Focused = OleCheck(&IWorkspace::DM_FocusedProject, Workspace);
  if (!Focused) return nullptr;
  auto KindOf = [&](IProject* P) {
    return OleCheck(&IClient::GetDocumentKindFromDocumentPath, C, OleCheck(&IProject::DM_ProjectFullPath, P));
  };
  // Both ends are checked by document kind: the focused project has to be a script project, and
  // its owner an FPGA project.
  if (!WideSameText(KindOf(Focused.Get()), u"SCRIPTPROJECT")) return nullptr;
  ComPtr<IProject> Owner = GetOwningProject(Focused.Get());
  if (Owner && WideSameText(KindOf(Owner.Get()), u"FPGAPROJECT")) return Owner;
  return nullptr;
}

ComPtr<RT_Sch::ISch_Component> FindSchComponentByDesignator(RT_Sch::ISch_BasicContainer* AContainer,
                                                            std::string_view ADesignator) {
  using namespace RT_Sch;
  TObjectSet Kinds;
  Kinds.Include(eSchComponent);
  Kinds.Include(eTambleComponent);
  ComPtr<ISch_Component> Found;
  sch::ForEachSchObject(AContainer, Kinds, [&](ISch_BasicContainer* Object) {
    ComPtr<ISch_Component> Component;
    if (!Supports(Object, Component)) return false;
    ComPtr<ISch_Designator> Designator = OleCheck(&ISch_Component::GetState_SchDesignator, Component);
    // A masked component with the right designator is passed over and the search goes on, so an
    // unmasked one further on can still be found.
    if (Designator && SameText(WideToUtf8(OleCheck(&ISch_BasicContainer::GetState_Text, Designator)), ADesignator) &&
        !OleCheck(&ISch_GraphicalObject::GetState_CompilationMasked, Component))
      Found = std::move(Component);
    // Returning false ends the walk, so the first match is kept.
    return !Found;
  });
  return Found;
}

void GetConfigurationParameters(RT_SoftDevices::ITesselCore* ACore, AnsiString& AResult) {
  using RT_SoftDevices::ITesselCore;
  static constexpr std::string_view cConfigurationParameters = "ConfigurationParameters";
  // Cleared first, so each early return below leaves an empty result.
  AResult.clear();
  if (!ACore) return;
  AnsiString Value;
  if (GetState_ParameterFromString(WideToUtf8(OleCheck(&ITesselCore::Export_ToParameterString, ACore)),
                                   cConfigurationParameters, Value)) {
    AResult = DecodeConfigurationParameters(Value);
    return;
  }
  const WideString Path = OleCheck(&ITesselCore::GetComponentDocumentPath, ACore);
  const AnsiString Designator = WideToUtf8(OleCheck(&ITesselCore::GetComponentDesignator, ACore));
  if (Path.empty() || Designator.empty()) return;
  ComPtr<IClient> C = Client();
  if (!C) return;
  // The document has to be opened before the lookup by path below can be expected to find it.
  OleCheck(&IClient::OpenDocument, C, OleCheck(&IClient::GetDocumentKindFromDocumentPath, C, Path), Path);
  ComPtr<IServerDocument> Document = OleCheck(&IClient::GetDocumentByPath, C, Path);
  if (!Document) return;
  // A sheet that is not shown is compiled through the workspace before its components are
  // searched; if the workspace does not know the document, the search ends here.
  if (!OleCheck(&IServerDocument::GetIsShown, Document)) {
    ComPtr<IWorkspace> Workspace = GetWorkspace();
    ComPtr<IDocument> Known = Workspace ? OleCheck(&IWorkspace::DM_GetDocumentFromPath, Workspace, Path) : nullptr;
    if (!Known) return;
    OleCheck(&IDocument::DM_ScrapCompile, Known, false);
  }
  ComPtr<RT_Sch::ISch_ServerInterface> Server = sch::SchServer();
  if (!Server) return;
  ComPtr<RT_Sch::ISch_Document> Sheet = OleCheck(&RT_Sch::ISch_ServerInterface::GetSchDocumentByPath, Server, Path);
  if (!Sheet) return;
  ComPtr<RT_Sch::ISch_Component> Component = FindSchComponentByDesignator(Sheet.Get(), Designator);
  if (!Component) return;
  ComPtr<RT_Sch::ISch_Parameter> Parameter = sch::FindParameterByName(Component.Get(), cConfigurationParameters);
  if (Parameter)
    AResult =
        DecodeConfigurationParameters(WideToUtf8(OleCheck(&RT_Sch::ISch_BasicContainer::GetState_Text, Parameter)));
}

}  // namespace qw
