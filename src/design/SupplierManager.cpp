// Supplier links on schematic components.
#include "design/SupplierManager.h"

#include "base/Format.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "design/DesignData.h"
#include "design/IntegratedLibrary.h"
#include "design/SchProcs.h"

namespace qw {

using namespace RT_SupplierManager;
using RT_IntegratedLibrary::IItemParameter;
using RT_Sch::ISch_BasicContainer;
using RT_Sch::ISch_Component;
using RT_Sch::ISch_Parameter;
using RT_Sch::TParameter_ReadOnlyState;

// Turns supplier links, dragged supplier parameters and data-sheet addresses into lists of name,
// value and visibility, and writes those lists as parameters of a schematic component. The
// component itself is the only record of a link: its parameter names and texts are read back to
// find, extend or remove one, so the functions that build names and those that decode them must
// agree. A link index counts from 0 in code and from 1 in names. Additions build a
// TEncodedParameterList first and then pass through WriteSet and WriteItem, where TWriteRule
// decides which existing parameters may change. Each addition looks for a free number on the
// component, so one must be written before the next is prepared.
QW_CLASS_IMPL(TEncodedParameter, "RT_SupplierManager")
QW_CLASS_IMPL(TEncodedParameterList, "RT_SupplierManager")

namespace {

// Text is handled here as UTF-8 while the interfaces take and return UTF-16; W and A convert at
// that border.
WideString W(std::string_view S) { return Utf8ToWide(S); }
AnsiString A(std::u16string_view S) { return WideToUtf8(S); }

// Index 0 gives "Supplier 1". The sum is done in Int64 so that the largest Integer does not
// overflow.
AnsiString Numbered(std::string_view Prefix, Integer I) { return AnsiString(Prefix) + " " + IntToStr(Int64(I) + 1); }

// Only -1 selects the older unnumbered name; any other index is numbered as usual.
AnsiString NumberedOrDigiKey(std::string_view Prefix, std::string_view DigiKeyName, Integer I) {
  return I == -1 ? AnsiString(DigiKeyName) : Numbered(Prefix, I);
}

/// The integer after a prefix (ignoring case) minus 1; -1 when Name lacks the prefix, and 0 - 1
/// when what follows is no number.
Integer DecodeAfter(std::string_view Name, std::string_view Prefix) {
  // The size test comes first so that the later substr starts inside Name. With the prefix
  // "Supplier ", the name "supplier 3" passes, and its 3 becomes index 2.
  if (Name.size() < Prefix.size() || !AnsiSameText(Name.substr(0, Prefix.size()), Prefix)) return -1;
  Int64 N = 0;
  // A failed conversion is forced to 0, so text that is no number ends as -1, just like a missing
  // prefix. "Supplier Part Number 1" read with the prefix "Supplier " leaves "Part Number 1" and
  // so is not taken for a supplier name.
  if (ValInteger(Name.substr(Prefix.size()), 32, N) != 0) N = 0;
  return Integer(N) - 1;
}

// Nil without a manager, which callers treat like a name that has no preference. Nothing is
// cached, so each call asks the manager again.
ComPtr<RT_SupplierManager::ISupplierImportParameterPref> FindPreference(std::string_view AName) {
  ComPtr<ISupplierManager> Manager = SupplierManager();
  if (!Manager) return {};
  return OleCheck(&ISupplierManager::FindImportParameterPreferences, Manager, W(AName));
}

void AddAttribute(std::string_view N, std::string_view V, Integer I, TEncodedParameterList* AList) {
  if (V.empty()) return;
  ComPtr<ISupplierImportParameterPref> Pref = FindPreference(N);
  if (!Pref) {
    // Without a preference the name stays as given, unnumbered, and the parameter is hidden.
    AList->SetState_AddEncodedParameter(N, V, false);
    return;
  }
  if (OleCheck(&ISupplierImportParameterPref::Get_Exclude, Pref)) return;
  AnsiString Name = A(OleCheck(&ISupplierImportParameterPref::Get_ImportName, Pref));
  if (OleCheck(&ISupplierImportParameterPref::Get_Suffix, Pref)) Name = Numbered(Name, I);
  AList->SetState_AddEncodedParameter(Name, V, OleCheck(&ISupplierImportParameterPref::Get_Visible, Pref));
}

AnsiString ParameterText(ISch_Parameter* P) { return A(OleCheck(&ISch_BasicContainer::GetState_Text, P)); }
AnsiString ParameterName(ISch_Parameter* P) { return A(OleCheck(&ISch_Parameter::GetState_Name, P)); }

/// How a set is written: plainly, or as link Link, whose own parameters it may update.
struct TWriteRule {
  // -1 is a plain write. Link 0 is a real link, hence the test for >= 0.
  Integer Link = -1;
  bool IsLinkWrite() const { return Link >= 0; }
};

// Writes one entry to C, which must not be nil, creating the parameter when the name is new. A
// link write may change an existing parameter only when its name decodes to that same link; a
// missing one is created either way. A plain write may change any existing parameter that is not
// read-only.
void WriteItem(ISch_Component* C, const TEncodedParameter& E, TWriteRule Rule) {
  // The link test has to come first: for index -1 the name check would accept names that belong to
  // no link.
  const bool OwnedByLink = Rule.IsLinkWrite() && IsEncodedParameterForSourceRelationship(Rule.Link, E.Name);
  ComPtr<ISch_Parameter> P = sch::FindParameterByName(C, E.Name);
  const bool Created = !P;
  if (P) {
    if (Rule.IsLinkWrite() && !OwnedByLink) return;
    // A read-only parameter of the component keeps its value; a link updates only its own.
    if (!OwnedByLink && OleCheck(&ISch_Parameter::GetState_ReadOnlyState, P) != RT_Sch::eReadOnly_None) return;
  } else {
    P = OleCheck(&ISch_Component::AddSchParameter, C);
    if (!P) return;
    OleCheck(&ISch_Parameter::SetState_ReadOnlyState, P, RT_Sch::eReadOnly_None);
    // Visibility is set only on creation, so a rewrite leaves an existing parameter shown or
    // hidden as it was.
    OleCheck(&ISch_Parameter::SetState_IsHidden, P, Boolean(!E.Visible));
  }
  // The state is remembered and lifted while name and text are set, because a link's own
  // parameters are normally locked.
  const TParameter_ReadOnlyState Kept = OleCheck(&ISch_Parameter::GetState_ReadOnlyState, P);
  OleCheck(&ISch_Parameter::SetState_ReadOnlyState, P, RT_Sch::eReadOnly_None);
  OleCheck(&ISch_Parameter::SetState_ParamType, P, RT_Sch::eParameterType_String);
  OleCheck(&ISch_Parameter::SetState_Name, P, W(E.Name));
  OleCheck(&ISch_BasicContainer::SetState_Text, P, W(E.Value));
  // A parameter newly made for the link is locked in name and value, which keeps later plain
  // writes from changing it. Others get back the state they had; for a new one outside the link
  // that is unlocked.
  OleCheck(&ISch_Parameter::SetState_ReadOnlyState, P, Created && OwnedByLink ? RT_Sch::eReadOnly_NameAndValue : Kept);
  if (!OleCheck(&ISch_Parameter::GetState_IsHidden, P)) OleCheck(&ISch_Parameter::GraphicallyInvalidate, P);
}

// Each entry looks the component up afresh, so a repeated name finds the parameter the first one
// made. In a plain write the last value then stays; in a link write a name outside the link keeps
// the first.
void WriteSet(ISch_Component* C, const TEncodedParameterList& AList, TWriteRule Rule = {}) {
  for (Integer I = 0; I < AList.Count(); ++I) WriteItem(C, *AList.EncodedParameter(I), Rule);
}

/// The component's parameters whose names the predicate accepts.
std::vector<ComPtr<ISch_Parameter>> ParametersWhere(ISch_Component* C,
                                                    const std::function<bool(const AnsiString&)>& Accept) {
  // Matches are gathered before anything is done with them, so callers can rename or remove
  // parameters after the walk over the component has ended.
  std::vector<ComPtr<ISch_Parameter>> Result;
  sch::ForEachSchObject(C, RT_Sch::TObjectSet{RT_Sch::eParameter}, [&](ISch_BasicContainer* Object) {
    ComPtr<ISch_Parameter> P;
    if (Supports(Object, P) && Accept(ParameterName(P.Get()))) Result.push_back(P);
    return true;
  });
  return Result;
}

}  // namespace

ComPtr<ISupplierManager> SupplierManager() { return ManagerFromEntry<ISupplierManager>("LibApi_GetSupplierManager"); }

// -- Names -----------------------------------------------------------------------------------------

AnsiString EncodeSupplierNameParameterName(Integer I) { return Numbered("Supplier", I); }
AnsiString EncodeSupplierPartNumberParameterName(Integer I) { return Numbered("Supplier Part Number", I); }
AnsiString EncodeManufacturerNameParameterName(Integer I) {
  return NumberedOrDigiKey("Manufacturer", "DigiKey Manufacturer", I);
}
AnsiString EncodeManufacturerPartNumberParameterName(Integer I) {
  return NumberedOrDigiKey("Manufacturer Part Number", "DigiKey Manufacturer Part Number", I);
}
AnsiString EncodeSupplierStockParameterName(Integer I) {
  return NumberedOrDigiKey("Supplier Stock", "DigiKey Stock", I);
}
AnsiString EncodeSupplierUnitPriceParameterName(Integer I) {
  return NumberedOrDigiKey("Supplier Unit Price", "DigiKey Unit Price", I);
}
AnsiString EncodeSupplierSubtotalParameterName(Integer I) {
  return NumberedOrDigiKey("Supplier Subtotal", "DigiKey Subtotal", I);
}
AnsiString EncodeSupplierOrderQtyParameterName(Integer I) {
  return NumberedOrDigiKey("Supplier Order Qty", "DigiKey Order Qty", I);
}
AnsiString EncodeSupplierCurrencyParameterName(Integer I) {
  return NumberedOrDigiKey("Supplier Currency", "DigiKey Currency", I);
}

Integer DecodeSupplierNameParameterName(std::string_view Name) { return DecodeAfter(Name, "Supplier "); }
Integer DecodeSupplierPartNumberParameterName(std::string_view Name) {
  return DecodeAfter(Name, "Supplier Part Number ");
}
Integer DecodeSupplierCurrencyParameterName(std::string_view Name) {
  if (DecodeAfter(Name, "Supplier Currency") == -1) return -1;
  return DecodeAfter(Name, "Supplier Currency ");
}

// These two identify a link: they are decoded without any preference, compared to recognise an
// existing link, and offered even when the other parameters are not wanted.
bool IsCompulsorySourceRelationshipAttribute(TSourceRelationshipAttribute A) {
  return A == eSourceRelationship_SupplierName || A == eSourceRelationship_SupplierPartNumber;
}

AnsiString SourceRelationshipAttributeName(TSourceRelationshipAttribute A) {
  // Indexed by the enumeration's value, so the order must follow it. The cast to size_t makes a
  // negative value large, and anything out of range gives an empty name.
  static constexpr const char* Names[] = {
      "Supplier", "Supplier Part Number", "Manufacturer", "Manufacturer Part Number",
      "RoHS",     "Description",          "Category",     "Pricing",
      "Stock"};
  return size_t(A) < std::size(Names) ? Names[A] : "";
}

// Always numbers the name, whatever the preference's suffix flag says, unlike AddAttribute.
AnsiString GetEncodedParameterName(std::string_view ParameterName, Integer I) {
  ComPtr<ISupplierImportParameterPref> Pref = FindPreference(ParameterName);
  return Numbered(Pref ? A(OleCheck(&ISupplierImportParameterPref::Get_ImportName, Pref)) : AnsiString(ParameterName),
                  I);
}

// For "Supplier Part Number 3" with indexes 2 and 1, the last word equals 2 + 1 and is replaced by
// 1 + 1, giving "Supplier Part Number 2".
AnsiString ChangeEncodedParameterIndex(std::string_view ParameterName, Integer PreviousIndex, Integer NewIndex) {
  std::vector<AnsiString> Words;
  size_t P = 0;
  while (P < ParameterName.size()) {
    const size_t End = std::min(ParameterName.find(' ', P), ParameterName.size());
    // Empty words are skipped, so a run of spaces comes back as one space in a renumbered name.
    if (End > P) Words.emplace_back(ParameterName.substr(P, End - P));
    P = End + 1;
  }
  // A name that does not end in the expected number is returned untouched, spacing included.
  if (Words.empty() || Words.back() != IntToStr(PreviousIndex + 1)) return AnsiString(ParameterName);
  Words.back() = IntToStr(NewIndex + 1);
  AnsiString Result;
  for (const AnsiString& Word : Words) {
    if (!Result.empty()) Result += ' ';
    Result += Word.find('"') != AnsiString::npos ? AnsiQuotedStr(Word, '"') : Word;
  }
  return Result;
}

// Tries the two fixed names first, which works without a manager, and then the import name of each
// preference.
Integer DecodeParameterForSourceRelationship(std::string_view ParameterName) {
  if (Integer N = DecodeSupplierNameParameterName(ParameterName); N >= 0) return N;
  if (Integer N = DecodeSupplierPartNumberParameterName(ParameterName); N >= 0) return N;
  ComPtr<ISupplierManager> Manager = SupplierManager();
  if (!Manager) return -1;
  Integer Last = -1;
  const Integer Count = OleCheck(&ISupplierManager::GetImportParameterPreferencesCount, Manager);
  for (Integer I = 0; I < Count; ++I) {
    ComPtr<ISupplierImportParameterPref> Pref = OleCheck(&ISupplierManager::GetImportParameterPreferences, Manager, I);
    if (!Pref) continue;
    const AnsiString Prefix = A(OleCheck(&ISupplierImportParameterPref::Get_ImportName, Pref));
    // Mismatches are skipped here, so a negative result below means that the prefix fits but no
    // usable number follows it.
    if (ParameterName.size() < Prefix.size() || !AnsiSameText(ParameterName.substr(0, Prefix.size()), Prefix)) continue;
    const Integer N = DecodeAfter(ParameterName, Prefix);
    if (N >= 0) return N;
    // The search goes on, since one import name may begin another. If "Manufacturer" and
    // "Manufacturer Part Number" are both import names, "Manufacturer Part Number 2" fails on the
    // first and gives 1 on the second.
    Last = N;
  }
  return Last;
}

bool IsEncodedParameterForSourceRelationship(Integer I, std::string_view ParameterName) {
  // An empty name belongs to no link, not even to -1, which otherwise matches names without a
  // link.
  return !ParameterName.empty() && DecodeParameterForSourceRelationship(ParameterName) == I;
}

// Breaks of 1 at 0.50 and 10 at 0.42 in USD give "1=0.50, 10=0.42 (USD)". Without breaks the
// currency is left out too, so the empty text makes AddAttribute skip the pricing.
AnsiString GetPricingParameterValueForSourceRelationship(ISupplierSourceRelationship* SR) {
  if (!SR) return {};
  AnsiString Text;
  const Integer Count = OleCheck(&ISupplierSourceRelationship::GetState_UnitPriceCount, SR);
  for (Integer K = 0; K < Count; ++K) {
    if (!Text.empty()) Text += ", ";
    Text += IntToStr(OleCheck(&ISupplierSourceRelationship::GetState_BreakQuantity, SR, K)) +
            RT_SupplierManager::cPricingNameValueSeparator +
            A(OleCheck(&ISupplierSourceRelationship::GetState_UnitPrice, SR, K));
  }
  if (!Text.empty()) Text += " (" + A(OleCheck(&ISupplierSourceRelationship::GetState_Currency, SR)) + ")";
  return Text;
}

bool IsDataSheetAddress(std::string_view AURL) {
  auto Starts = [&](std::string_view Scheme) {
    return AURL.size() > Scheme.size() && AnsiSameText(AURL.substr(0, Scheme.size()), Scheme);
  };
  return Starts("http://") || Starts("https://");
}

// -- Parameter lists -------------------------------------------------------------------------------

void TEncodedParameterList::GetState_AsOrdinaryParameterList(TParameterList* AParameterList) const {
  // Appends to the target without clearing it; the visibility flag is not carried over.
  for (Integer I = 0; I < Count(); ++I)
    AParameterList->SetState_AddParameter(EncodedParameter(I)->Name, EncodedParameter(I)->Value);
}

// Ignores case and returns the first match, as adding does not check for duplicates. The list
// keeps ownership of the result.
TEncodedParameter* TEncodedParameterList::GetState_ParameterByName(std::string_view AName) const {
  for (Integer I = 0; I < Count(); ++I)
    if (AnsiSameText(EncodedParameter(I)->Name, AName)) return EncodedParameter(I);
  return nullptr;
}

bool TEncodedParameterList::GetState_ParameterAsString(std::string_view Name, AnsiString& Value) const {
  // Cleared first, so a missing name leaves no old text behind. A parameter that is present but
  // blank answers true with an empty value.
  Value.clear();
  TEncodedParameter* P = GetState_ParameterByName(Name);
  if (!P) return false;
  Value = Trim(P->Value);
  return true;
}

void TEncodedParameterList::SetState_AddEncodedParameter(std::string_view AName, std::string_view AValue,
                                                         bool Visible) {
  // The list was constructed as owner of its items and frees them.
  Add(new TEncodedParameter(AName, AValue, Visible));
}

// -- Parameter sets --------------------------------------------------------------------------------

void GetEncodedParametersForSourceRelationship(Integer I, ISupplierSourceRelationship* SR, TEncodedParameterList* AList,
                                               bool AddParameters) {
  if (!SR || !AList) return;
  using S = ISupplierSourceRelationship;
  AddAttribute("Supplier", A(OleCheck(&S::GetState_SupplierName, SR)), I, AList);
  AddAttribute("Supplier Part Number", A(OleCheck(&S::GetState_SupplierPartNumber, SR)), I, AList);
  // Without AddParameters the set holds at most the two entries that identify the link.
  if (!AddParameters) return;
  AddAttribute("Manufacturer", A(OleCheck(&S::GetState_ManufacturerName, SR)), I, AList);
  AddAttribute("Manufacturer Part Number", A(OleCheck(&S::GetState_ManufacturerPartNumber, SR)), I, AList);
  AddAttribute("RoHS", A(OleCheck(&S::GetState_RoHS, SR)), I, AList);
  AddAttribute("Description", A(OleCheck(&S::GetState_Description, SR)), I, AList);
  AddAttribute("Category", A(OleCheck(&S::GetState_Category, SR)), I, AList);
  // A negative stock is left out, while 0 is written as "0".
  if (const Integer Stock = OleCheck(&S::GetState_QuantityInStock, SR); Stock >= 0)
    AddAttribute("Stock", IntToStr(Stock), I, AList);
  AddAttribute("Pricing", GetPricingParameterValueForSourceRelationship(SR), I, AList);
  // The supplier's own parameters go through the same preferences, so they too can be renamed,
  // numbered or excluded.
  for (const auto& P : DMItems(SR, &S::GetState_ParametersCount, &S::GetState_ParameterAt))
    if (P)
      AddAttribute(A(OleCheck(&IItemParameter::GetState_Name, P)), A(OleCheck(&IItemParameter::GetState_Value, P)), I,
                   AList);
}

// Dragged parameters belong to no link, so no number is added and the exclude and suffix flags are
// not consulted. Empty values are kept and will blank a writable parameter of the same name.
void GetEncodedParametersForSupplierParameters(IDragDropParameters* AParameters, TEncodedParameterList* AList) {
  if (!AParameters || !AList) return;
  for (const auto& P : DMItems(AParameters, &IDragDropParameters::ParameterCount, &IDragDropParameters::GetParameter)) {
    if (!P) continue;
    const AnsiString Name = A(OleCheck(&IItemParameter::GetState_Name, P));
    const AnsiString Value = A(OleCheck(&IItemParameter::GetState_Value, P));
    if (ComPtr<ISupplierImportParameterPref> Pref = FindPreference(Name))
      AList->SetState_AddEncodedParameter(A(OleCheck(&ISupplierImportParameterPref::Get_ImportName, Pref)), Value,
                                          OleCheck(&ISupplierImportParameterPref::Get_Visible, Pref));
    else AList->SetState_AddEncodedParameter(Name, Value, false);
  }
}

void GetEncodedParametersForDataSheet(std::string_view ADataSheetURL, TEncodedParameterList* AList,
                                      ISch_Component* ASchComponent) {
  if (!AList || !ASchComponent || !IsDataSheetAddress(ADataSheetURL)) return;
  // Walks the numbered links from 1 to the first unused number. If link 1 holds another address
  // and link 2 is missing, the new one becomes "ComponentLink2URL". A duplicate is noticed only
  // before the first gap, so the numbers should run without gaps.
  for (Integer K = 1;; ++K) {
    const AnsiString URLName = Format(RT_SupplierManager::cComponentLinkURLParameterName, {K});
    ComPtr<ISch_Parameter> Existing = sch::FindParameterByName(ASchComponent, URLName);
    if (!Existing) {
      AList->SetState_AddEncodedParameter(URLName, ADataSheetURL, false);
      // The description gets the address as its text as well.
      AList->SetState_AddEncodedParameter(Format(RT_SupplierManager::cComponentLinkDescriptionParameterName, {K}),
                                          ADataSheetURL, false);
      return;
    }
    if (AnsiSameText(ParameterText(Existing.Get()), ADataSheetURL)) return;
  }
}

// -- Components ------------------------------------------------------------------------------------

void AddDataSheetToSchComponent(std::string_view ADataSheetURL, ISch_Component* ASchComponent) {
  if (!ASchComponent) return;
  TEncodedParameterList Set;
  GetEncodedParametersForDataSheet(ADataSheetURL, &Set, ASchComponent);
  // A plain write; the set is empty, and nothing happens, when the address was refused or is
  // already there.
  WriteSet(ASchComponent, Set);
}

void AddDataSheetsToSchComponent(IDragDropDataSheets* ADataSheets, ISch_Component* ASchComponent) {
  if (!ADataSheets || !ASchComponent) return;
  const Integer Count = OleCheck(&IDragDropDataSheets::DataSheetCount, ADataSheets);
  // Sheets are written one by one so that each search for a free number sees those added before
  // it.
  for (Integer I = 0; I < Count; ++I)
    AddDataSheetToSchComponent(A(OleCheck(&IDragDropDataSheets::GetDataSheetURL, ADataSheets, I)), ASchComponent);
}

void AddSupplierParametersToSchComponent(IDragDropParameters* AParameters, ISch_Component* ASchComponent) {
  if (!AParameters || !ASchComponent) return;
  TEncodedParameterList Set;
  GetEncodedParametersForSupplierParameters(AParameters, &Set);
  // Written without a link, so parameters locked by a supplier link keep their values.
  WriteSet(ASchComponent, Set);
}

Integer AddSourceRelationshipToSchComponent(ISupplierSourceRelationship* SR, ISch_Component* C, bool AddParameters) {
  if (!SR || !C) return -1;
  const AnsiString Supplier = A(OleCheck(&ISupplierSourceRelationship::GetState_SupplierName, SR));
  const AnsiString PartNumber = A(OleCheck(&ISupplierSourceRelationship::GetState_SupplierPartNumber, SR));
  // Stops at the first number where both identifying parameters are missing, or where both hold
  // this supplier and part number. With link 1 taken by another part and link 2 free, Q ends at 1
  // and "Supplier 2" is looked up as free. Adding the same part again thus updates its link.
  for (Integer Q = 0;; ++Q) {
    ComPtr<ISch_Parameter> Name = sch::FindParameterByName(C, EncodeSupplierNameParameterName(Q));
    ComPtr<ISch_Parameter> Number = sch::FindParameterByName(C, EncodeSupplierPartNumberParameterName(Q));
    const bool Free = !Name && !Number;
    const bool Own = Name && Number && AnsiSameText(ParameterText(Name.Get()), Supplier) &&
                     AnsiSameText(ParameterText(Number.Get()), PartNumber);
    // A number with just one of the two parameters is neither free nor a match and is passed over.
    if (!Free && !Own) continue;
    TEncodedParameterList Set;
    GetEncodedParametersForSourceRelationship(Q, SR, &Set, AddParameters);
    WriteSet(C, Set, TWriteRule{Q});
    if (AddParameters) {
      const Integer Count = OleCheck(&ISupplierSourceRelationship::GetState_SupportingDocumentsIdsCount, SR);
      // Document ids are used as addresses; those that are not http or https are dropped. They are
      // written plainly, outside the link.
      for (Integer I = 0; I < Count; ++I)
        AddDataSheetToSchComponent(A(OleCheck(&ISupplierSourceRelationship::GetState_SupportingDocumentIdAt, SR, I)),
                                   C);
    }
    return Q;
  }
}

void AddSourceRelationshipsToSchComponent(IDragDropSupplierSourceRelationships* ARelationships,
                                          ISch_Component* ASchComponent, bool AddParameters) {
  if (!ARelationships || !ASchComponent) return;
  using D = IDragDropSupplierSourceRelationships;
  // Each relationship is written before the next looks for a free number. A nil one is skipped by
  // the callee.
  for (const auto& SR : DMItems(ARelationships, &D::SupplierSourceRelationshipCount, &D::GetSupplierSourceRelationship))
    AddSourceRelationshipToSchComponent(SR.Get(), ASchComponent, AddParameters);
}

void RemoveSourceRelationshipFromSchComponent(ISch_Component* C, Integer AIndex) {
  if (!C) return;
  // Link is captured by value because the predicate outlives this call.
  auto OfLink = [](Integer Link) {
    return [Link](const AnsiString& Name) { return IsEncodedParameterForSourceRelationship(Link, Name); };
  };
  std::vector<ComPtr<ISch_Parameter>> Removed = ParametersWhere(C, OfLink(AIndex));
  // Without this return, later links would be renumbered although no number had become free.
  if (Removed.empty()) return;
  for (ComPtr<ISch_Parameter>& P : Removed) {
    // The component lets go of the parameter before it is destroyed.
    OleCheck(&ISch_Component::RemoveSchObject, C, static_cast<ISch_BasicContainer*>(P.Get()));
    sch::DestroySchParameter(P);
  }
  // Goes upwards so that number J - 1 is already vacant when link J moves to it. Removing index 0
  // from three links renames "Supplier 2" to "Supplier 1", then "Supplier 3" to "Supplier 2". The
  // first index without parameters ends the loop, so links beyond a gap keep their numbers.
  for (Integer J = AIndex + 1;; ++J) {
    std::vector<ComPtr<ISch_Parameter>> Link = ParametersWhere(C, OfLink(J));
    if (Link.empty()) break;
    for (const ComPtr<ISch_Parameter>& P : Link) {
      const TParameter_ReadOnlyState Kept = OleCheck(&ISch_Parameter::GetState_ReadOnlyState, P);
      // Link parameters are usually locked in name and value, so the lock is lifted for the rename
      // and then restored.
      OleCheck(&ISch_Parameter::SetState_ReadOnlyState, P, RT_Sch::eReadOnly_None);
      OleCheck(&ISch_Parameter::SetState_Name, P, W(ChangeEncodedParameterIndex(ParameterName(P.Get()), J, J - 1)));
      OleCheck(&ISch_Parameter::SetState_ReadOnlyState, P, Kept);
    }
  }
}

}  // namespace qw
