// The test host's integrated-library service: its supplier manager, with one supplier of our own
// ("Bench Stock") that answers searches from a small table in this file, so that scripts can
// search for parts and read prices and stock without a network. The module finds the library
// among the loaded ones (libIntegratedLibrary.so) and asks its entry LibApi_GetSupplierManager;
// the host loads it before the module. It stands on declarations only.
#include <algorithm>
#include <vector>

#include "base/Com.h"
#include "SimulatedLibraries.h"
#include "design/RT_Supplier.defaults.h"
#include "design/RT_SupplierManager.defaults.h"

namespace {

using namespace qw;
using namespace qw::RT_Supplier;
using namespace qw::RT_SupplierManager;
using qw::RT_IntegratedLibrary::ISourceRelationship;
using qw::host::Answer;
using qw::host::TCounted;

// The supplier, its part links and the search statistics all report this one name, and the manager
// looks the supplier up by it.
constexpr const char16_t* cSupplierName = u"Bench Stock";

/// A part of the table: price breaks as quantity and unit price.
struct TPart {
  const char16_t* PartNumber;
  const char16_t* Manufacturer;
  const char16_t* ManufacturerPartNumber;
  const char16_t* Description;
  const char16_t* Category;
  Integer Stock;
  // The breaks stand in rising order of quantity, the first at 1. GetState_UnitPriceForQuantity
  // relies on that order, and TPartLink has the number of breaks, two, written into its count and
  // index checks.
  struct {
    Integer Quantity;
    const char16_t* Price;
  } Breaks[2];
};

// Part links keep references to these rows and item parameters keep pointers to their strings, so
// the table must last as long as the objects handed out, which static storage gives it.
constexpr TPart cParts[] = {
    {u"BS-1001", u"Northfield Semis", u"NF555CN", u"Timer, precision, DIP-8", u"Timers", 1200,
     {{1, u"0.42"}, {100, u"0.31"}}},
    {u"BS-1002", u"Northfield Semis", u"NF741P", u"Op amp, general purpose, DIP-8", u"Amplifiers", 640,
     {{1, u"0.35"}, {100, u"0.24"}}},
    {u"BS-2001", u"Kestrel Passives", u"KR10K0603", u"Resistor, 10k, 0603, 1%", u"Resistors", 50000,
     {{1, u"0.02"}, {1000, u"0.004"}}},
    {u"BS-3001", u"Kestrel Passives", u"KC100N0603", u"Capacitor, 100n, 0603, X7R", u"Capacitors", 0,
     {{1, u"0.03"}, {1000, u"0.006"}}},
};

// Folds A to Z only; other letters, accented ones included, stay as they are.
std::u16string Lower(std::u16string S) {
  for (char16_t& C : S)
    if (C >= u'A' && C <= u'Z') C = char16_t(C - u'A' + u'a');
  return S;
}

/// Whether every blank-separated word of the keywords is in the part's number, maker, makers'
/// number, description or category, letter case ignored.
bool Matches(const TPart& P, const WideString& Keywords) {
  // The blanks between the fields keep a word from matching across two of them: a search word
  // holds no blank itself, so it must lie within one field.
  const std::u16string Text = Lower(std::u16string(P.PartNumber) + u" " + P.Manufacturer + u" " +
                                    P.ManufacturerPartNumber + u" " + P.Description + u" " + P.Category);
  const std::u16string Words = Lower(std::u16string(Keywords.data(), Keywords.size()));
  size_t At = 0;
  while (At < Words.size()) {
    size_t End = Words.find(u' ', At);
    if (End == std::u16string::npos) End = Words.size();
    // Words match as substrings and in any order: "timers 555" finds BS-1001 through its category
    // and its maker's number, while "timer 741" finds nothing, as no part has both. An empty word,
    // from two blanks in a row, is skipped; keywords without a word therefore match every part.
    if (End > At && Text.find(Words.substr(At, End - At)) == std::u16string::npos) return false;
    // Steps over the blank. After the last word this passes the end of the text, which ends the
    // loop.
    At = End + 1;
  }
  return true;
}

class TItemParameter : public TCounted<RT_IntegratedLibrary::TDefaultImpl_IItemParameter<RT_IntegratedLibrary::IItemParameter>,
                                       RT_IntegratedLibrary::IItemParameter> {
public:
  // Only the pointers are kept, so both texts must outlive the parameter; the caller here passes a
  // literal and a string of the table.
  TItemParameter(const char16_t* AName, const char16_t* AValue) : FName(AName), FValue(AValue) {}
  HRESULT GetState_Name(WideString* Result) override { return Set(Result, FName); }
  HRESULT GetState_Value(WideString* Result) override { return Set(Result, FValue); }
  HRESULT GetState_Unit(WideString* Result) override { return Set(Result, u""); }

private:
  static HRESULT Set(WideString* Result, const char16_t* Text) {
    *Result = Text;
    return S_OK;
  }
  const char16_t* FName;
  const char16_t* FValue;
};

// A read-only view of one table row, made anew for each hit: two searches that find the same part
// give different objects with equal contents.
class TPartLink : public TCounted<TDefaultImpl_ISupplierSourceRelationship<ISupplierSourceRelationship>,
                                  ISupplierSourceRelationship, ISourceRelationship> {
public:
  explicit TPartLink(const TPart& APart) : FPart(APart) {}
  HRESULT GetState_Name(WideString* R) override { return Text(R, FPart.PartNumber); }
  HRESULT GetState_SupplierName(WideString* R) override { return Text(R, cSupplierName); }
  HRESULT GetState_SupplierPartNumber(WideString* R) override { return Text(R, FPart.PartNumber); }
  HRESULT GetState_ManufacturerName(WideString* R) override { return Text(R, FPart.Manufacturer); }
  HRESULT GetState_ManufacturerPartNumber(WideString* R) override { return Text(R, FPart.ManufacturerPartNumber); }
  HRESULT GetState_RoHS(WideString* R) override { return Text(R, u"Yes"); }
  HRESULT GetState_SupportingDocumentsIdsCount(Integer* R) override { return Number(R, 0); }
  HRESULT GetState_Description(WideString* R) override { return Text(R, FPart.Description); }
  HRESULT GetState_Category(WideString* R) override { return Text(R, FPart.Category); }
  HRESULT GetState_UnitPriceCount(Integer* R) override { return Number(R, 2); }
  HRESULT GetState_UnitPrice(Integer I, WideString* R) override {
    // A bad index is an error and leaves the result untouched, unlike the manager's GetSupplier,
    // which answers nil with success.
    if (I < 0 || I > 1) return E_INVALIDARG;
    return Text(R, FPart.Breaks[I].Price);
  }
  HRESULT GetState_BreakQuantity(Integer I, Integer* R) override {
    if (I < 0 || I > 1) return E_INVALIDARG;
    return Number(R, FPart.Breaks[I].Quantity);
  }
  HRESULT GetState_UnitPriceForQuantity(Integer Quantity, WideString* R) override {
    // For BS-1001, a quantity of 99 costs 0.42 each and 100 costs 0.31. Quantities below the first
    // break, zero and negative ones included, get the first price.
    return Text(R, Quantity >= FPart.Breaks[1].Quantity ? FPart.Breaks[1].Price : FPart.Breaks[0].Price);
  }
  HRESULT GetState_QuantityInStock(Integer* R) override { return Number(R, FPart.Stock); }
  HRESULT GetState_ParametersCount(Integer* R) override { return Number(R, 1); }
  HRESULT GetState_ParameterAt(Integer I, RT_IntegratedLibrary::IItemParameter** R) override {
    if (I != 0) return E_INVALIDARG;
    // The interface type is named because Answer cannot deduce it from a pointer to the class. The
    // new object starts at count zero, so the caller's reference is its only one and frees it when
    // released.
    return Answer<RT_IntegratedLibrary::IItemParameter>(new TItemParameter(u"Category", FPart.Category), R);
  }
  HRESULT GetState_Currency(WideString* R) override { return Text(R, u"EUR"); }

private:
  static HRESULT Text(WideString* R, const char16_t* T) {
    *R = T;
    return S_OK;
  }
  static HRESULT Number(Integer* R, Integer N) {
    *R = N;
    return S_OK;
  }
  const TPart& FPart;
};

class TStatistics : public TCounted<TDefaultImpl_ISearchStatistics<ISearchStatistics>, ISearchStatistics> {
public:
  // ARecords is how many parts matched in all, AResults how many of them the list holds.
  TStatistics(Integer ARecords, Integer AResults) : FRecords(ARecords), FResults(AResults) {}
  HRESULT RecordCount(Integer* R) override {
    *R = FRecords;
    return S_OK;
  }
  HRESULT SearchResultCount(Integer* R) override {
    *R = FResults;
    return S_OK;
  }
  HRESULT SupplierName(WideString* R) override {
    *R = cSupplierName;
    return S_OK;
  }

private:
  Integer FRecords, FResults;
};

class TResults : public TCounted<TDefaultImpl_ISupplierSearchResults<ISupplierSearchResults>, ISupplierSearchResults,
                                 RT_Supplier::IInterfaceList> {
public:
  void Append(const TPart& P) { FLinks.emplace_back(new TPartLink(P)); }
  // The generic list access gives nil for an index out of range, where
  // GetSupplierSourceRelationship returns E_INVALIDARG. The sign is tested before the cast to
  // size_t, which would turn -1 into a huge number.
  ComPtr<IInterface> Get(Integer Index) override {
    return Index >= 0 && size_t(Index) < FLinks.size() ? ComPtr<IInterface>(FLinks[Index].Get()) : nullptr;
  }
  Integer GetCount() override { return Integer(FLinks.size()); }
  HRESULT GetSupplierSourceRelationship(Integer I, ISupplierSourceRelationship** R) override {
    if (I < 0 || size_t(I) >= FLinks.size()) return E_INVALIDARG;
    return Answer(FLinks[I].Get(), R);
  }
  // The searches in this file set no error, so this answers nil unless a caller has stored one.
  HRESULT GetSearchError(ISearchError** R) override { return Answer(FError.Get(), R); }
  HRESULT GetSearchStatistics(ISearchStatistics** R) override { return Answer(FStatistics.Get(), R); }
  HRESULT SetSearchError(ISearchError* V) override {
    FError = V;
    return S_OK;
  }
  HRESULT SetSearchStatistics(ISearchStatistics* V) override {
    FStatistics = V;
    return S_OK;
  }

private:
  std::vector<ComPtr<ISupplierSourceRelationship>> FLinks;
  ComPtr<ISearchError> FError;
  ComPtr<ISearchStatistics> FStatistics;
};

/// Searches the table; a search runs at once, so a background search has nothing to report later.
class TBenchSupplier : public TCounted<TDefaultImpl_ISupplier<ISupplier>, ISupplier> {
public:
  HRESULT SupplierName(WideString* R) override {
    *R = cSupplierName;
    return S_OK;
  }
  HRESULT GetState_Enabled(LongBool* R) override {
    *R = FEnabled;
    return S_OK;
  }
  // The flag is kept and reported only; the searches run the same whatever it says.
  HRESULT SetState_Enabled(LongBool V) override {
    FEnabled = V;
    return S_OK;
  }
  HRESULT SearchByKeyword(const WideString& Keywords, Integer RecordCount, Integer StartRecord, const WideString&,
                          ISupplierSearchResults** R) override {
    ComPtr<TResults> Results(new TResults);
    Integer Found = 0, Given = 0;
    for (const TPart& P : cParts) {
      if (!Matches(P, Keywords)) continue;
      // StartRecord counts matches from 0, not table rows. Found must be raised first in the
      // condition so that matches outside the page count too. For "0603" with RecordCount 1 and
      // StartRecord 1, BS-2001 is passed over, BS-3001 is given, and the statistics say 2 records
      // and 1 result.
      if (Found++ >= StartRecord && Given < RecordCount) {
        Results->Append(P);
        ++Given;
      }
    }
    // Set after the loop, when both counts are final.
    Results->SetSearchStatistics(ComPtr<ISearchStatistics>(new TStatistics(Found, Given)).Get());
    return Answer<ISupplierSearchResults>(Results.Get(), R);
  }
  // The number must match whole, without the case folding of the keyword search. An unknown number
  // gives nil with S_OK, and the skip options have no effect.
  HRESULT SearchBySupplierPartNumber(const WideString& PartNumber, const TSkipOptionSet&,
                                     ISupplierSourceRelationship** R) override {
    for (const TPart& P : cParts)
      if (PartNumber == WideString(P.PartNumber)) return Answer<ISupplierSourceRelationship>(new TPartLink(P), R);
    return Answer<ISupplierSourceRelationship>(nullptr, R);
  }
  // The answer is a list even when nothing matches, then with a count of 0. It carries no
  // statistics, so GetSearchStatistics gives nil for it.
  HRESULT SearchByManufacturerPartNumber(const WideString& PartNumber, ISupplierSearchResults** R) override {
    ComPtr<TResults> Results(new TResults);
    for (const TPart& P : cParts)
      if (PartNumber == WideString(P.ManufacturerPartNumber)) Results->Append(P);
    return Answer<ISupplierSearchResults>(Results.Get(), R);
  }

private:
  LongBool FEnabled = true;
};

class TManager : public TCounted<TDefaultImpl_ISupplierManager<ISupplierManager>, ISupplierManager> {
public:
  HRESULT GetSupplierByName(const WideString& AName, ISupplier** R) override {
    // Both names are folded, so "BENCH STOCK" finds the supplier too; another name gives nil with
    // S_OK.
    return Answer(Lower(std::u16string(AName.data(), AName.size())) == Lower(cSupplierName) ? FSupplier.Get() : nullptr,
                  R);
  }
  HRESULT GetSupplierCount(Integer* R) override {
    *R = 1;
    return S_OK;
  }
  HRESULT GetSupplier(Integer Index, ISupplier** R) override { return Answer(Index == 0 ? FSupplier.Get() : nullptr, R); }
  HRESULT GetImportParameterPreferencesCount(Integer* R) override {
    *R = 0;
    return S_OK;
  }
  HRESULT FindImportParameterPreferences(const WideString&, ISupplierImportParameterPref** R) override {
    return Answer<ISupplierImportParameterPref>(nullptr, R);
  }

private:
  // Callers share this one supplier, so a change of its enabled state is seen by whoever asks for
  // it next.
  ComPtr<ISupplier> FSupplier{new TBenchSupplier};
};

}  // namespace

#define QW_ENTRY extern "C" __attribute__((visibility("default")))

QW_ENTRY void LibApi_GetSupplierManager(ISupplierManager** Result) {
  // Made on the first call and kept, so later calls answer the same manager. Answer adds a
  // reference for the caller, and the static one keeps the manager alive once that is released.
  static ComPtr<ISupplierManager> Manager(new TManager);
  Answer(Manager.Get(), Result);
}
