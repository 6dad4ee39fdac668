/*
 * Tests how supplier links, dragged parameters and data sheets become parameters of a schematic
 * component, and how their numbered names are encoded and decoded. TSupplierHost serves a fake
 * supplier manager as an in-process library, TRelationship supplies the catalogue data, and
 * TComponentModel keeps a component's parameters in a list that the tests print and compare. A
 * test that depends on import preferences creates the host before it calls the routines. Links are
 * counted from 0 in calls but from 1 in parameter names.
 */
#include "design/SupplierManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "support/SchTestKit.h"
#include "base/Modules.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "design/RT_IntegratedLibrary.fakes.h"
#include "design/IntegratedLibrary.h"
#include "design/RT_Supplier.fakes.h"
#include "design/RT_SupplierManager.fakes.h"

namespace qw {
namespace {

using namespace RT_SupplierManager;
using namespace RT_Sch;

// The encoders write a zero-based index one-based, so index 1 gives "Supplier Part Number 2";
// index -1 gives a fixed prefix and no number. The decoders reverse this and answer -1 for a name
// that is not a numbered name of their own kind.
TEST(SupplierParameterNames, AreNumberedFromOneAndDecodeToTheirLink) {
  EXPECT_EQ(EncodeSupplierNameParameterName(0), "Supplier 1");
  EXPECT_EQ(EncodeSupplierPartNumberParameterName(1), "Supplier Part Number 2");
  EXPECT_EQ(EncodeManufacturerNameParameterName(-1), "DigiKey Manufacturer");
  EXPECT_EQ(EncodeSupplierOrderQtyParameterName(-1), "DigiKey Order Qty");
  EXPECT_EQ(EncodeSupplierSubtotalParameterName(2), "Supplier Subtotal 3");
  // Each row holds the answers of three decoders for one name. Letter case is ignored ("supplier
  // 7" gives 6), and a missing or non-numeric number gives -1. "Supplier Part Number 2" must not
  // pass for a supplier name although it starts with the same word. The currency row takes its
  // name from the encoder and so checks the round trip of index 4.
  const struct {
    std::string Name;
    Integer SupplierName, PartNumber, Currency;
  } Cases[] = {
      {"Supplier 1", 0, -1, -1},
      {"supplier 7", 6, -1, -1},
      {"Supplier Part Number 2", -1, 1, -1},
      {EncodeSupplierCurrencyParameterName(4), -1, -1, 4},
      {"Supplier", -1, -1, -1},
      {"Supplier x", -1, -1, -1},
      {"Manufacturer 1", -1, -1, -1},
  };
  for (const auto& C : Cases) {
    EXPECT_EQ(DecodeSupplierNameParameterName(C.Name), C.SupplierName) << C.Name;
    EXPECT_EQ(DecodeSupplierPartNumberParameterName(C.Name), C.PartNumber) << C.Name;
    EXPECT_EQ(DecodeSupplierCurrencyParameterName(C.Name), C.Currency) << C.Name;
  }
  // Pins one attribute that is compulsory and one that is not.
  EXPECT_TRUE(IsCompulsorySourceRelationshipAttribute(eSourceRelationship_SupplierPartNumber));
  EXPECT_FALSE(IsCompulsorySourceRelationshipAttribute(eSourceRelationship_Pricing));
  EXPECT_EQ(SourceRelationshipAttributeName(eSourceRelationship_Stock), "Stock");
}

// The last word changes only if it equals From + 1, and it then becomes To + 1. With From 2 and To
// 1, "Supplier Part Number 3" matches 3 and ends in 2; with From 5 the routine looks for 6 and
// leaves the name alone.
TEST(SupplierParameterNames, RenumberOnlyTheirLastWord) {
  // The expected results are those of a name split into words and joined again. Runs of spaces
  // shrink to one, and a word that contains quotes comes back in quotes with the inner ones
  // doubled, hence three on either side of hi. An empty name stays empty.
  const struct {
    const char* Name;
    Integer From, To;
    const char* Result;
  } Cases[] = {
      {"Supplier Part Number 3", 2, 1, "Supplier Part Number 2"},
      {"Supplier Part Number 3", 5, 1, "Supplier Part Number 3"},
      {"Supplier  Stock   2", 1, 0, "Supplier Stock 1"},
      {"Say \"hi\" 1", 0, 9, "Say \"\"\"hi\"\"\" 10"},
      {"", 0, 1, ""},
  };
  for (const auto& C : Cases) EXPECT_EQ(ChangeEncodedParameterIndex(C.Name, C.From, C.To), C.Result) << C.Name;
}

TEST(SupplierParameterNames, DataSheetsAreKeptOnlyAsWebAddresses) {
  const std::pair<const char*, bool> Cases[] = {
      {"http://parts.example/ds.pdf", true},
      {"HTTPS://parts.example/ds.pdf", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"https://", false},
      {"", false},
  };
  for (const auto& [URL, Kept] : Cases) EXPECT_EQ(IsDataSheetAddress(URL), Kept) << URL;
}

/// The host's supplier manager, served by its integrated-library library while the test lives.
struct TSupplierHost {
  // Static because Entry is a plain function that receives no context. Only one host can therefore
  // be active at a time: a second one would replace the pointer, and the first to be destroyed
  // sets it to null.
  static inline TFakeISupplierManager* Current = nullptr;
  // Manufacturer is imported as "Mfr", numbered and visible, and Category is excluded. The other
  // two are answered only while NumberedLinks is set.
  TFakeISupplierImportParameterPref Manufacturer, Category, SupplierName, PartNumber;
  bool NumberedLinks = false;  // preferences that number the supplier name and part number
  TFakeISupplierManager Manager;
  HMODULE Library = nullptr;

  TSupplierHost() {
    Manufacturer.Results.Get_ImportName = u"Mfr";
    Manufacturer.Results.Get_Suffix = true;
    Manufacturer.Results.Get_Visible = true;
    Category.Results.Get_Exclude = true;
    for (auto [Pref, Name] : {std::pair{&SupplierName, u"Supplier"}, std::pair{&PartNumber, u"Supplier Part Number"}}) {
      Pref->Results.Get_ImportName = Name;
      Pref->Results.Get_Suffix = true;
    }
    // The handler reads NumberedLinks at every call, so a test may set it after construction.
    // While it is false, the supplier name and part number get null, like a name that has no
    // preference.
    Manager.On.FindImportParameterPreferences = [this](const WideString& Name) {
      if (NumberedLinks && Name == u"Supplier") return ComPtr<ISupplierImportParameterPref>(&SupplierName);
      if (NumberedLinks && Name == u"Supplier Part Number") return ComPtr<ISupplierImportParameterPref>(&PartNumber);
      return ComPtr<ISupplierImportParameterPref>(Name == u"Manufacturer" ? &Manufacturer
                                                  : Name == u"Category"   ? &Category
                                                                          : nullptr);
    };
    // The enumeration by index offers Manufacturer alone, whatever NumberedLinks says.
    Manager.Results.GetImportParameterPreferencesCount = 1;
    Manager.Results.GetImportParameterPreferences = &Manufacturer;
    Current = &Manager;
    // The cast to void* removes the type check, so the compiler will not notice if Entry's
    // signature stops matching what callers of this export expect.
    RegisterInProcessModule(cIntegratedLibraryServiceName,
                            {{"LibApi_GetSupplierManager", reinterpret_cast<void*>(&Entry)}});
    Library = LoadLibrary(cIntegratedLibraryServiceName);
  }
  // The library is freed before its registration is withdrawn. The canned results, which point at
  // Manufacturer, are emptied while both fakes still exist.
  ~TSupplierHost() {
    FreeLibrary(Library);
    UnregisterInProcessModule(cIntegratedLibraryServiceName);
    Current = nullptr;
    Manager.Results = {};
  }
  // Adds a reference for the caller, who has to release it, as COM requires of an interface
  // returned through a pointer. With no host alive the answer is null.
  static void Entry(ISupplierManager** Result) {
    *Result = Current;
    if (Current) Current->AddRef();
  }
};

/// A relationship of the catalogue with two price breaks.
struct TRelationship : RT_Supplier::TFakeISupplierSourceRelationship {
  RT_IntegratedLibrary::TFakeIItemParameter Tolerance;
  TRelationship(const char16_t* Supplier, const char16_t* Number) {
    Results.GetState_SupplierName = Supplier;
    Results.GetState_SupplierPartNumber = Number;
    Results.GetState_ManufacturerName = u"Acme";
    Results.GetState_Category = u"Resistors";
    Results.GetState_QuantityInStock = 1200;
    Results.GetState_UnitPriceCount = 2;
    Results.GetState_Currency = u"EUR";
    // Index 0 is the break at 1 piece for 0.10; another index answers 100 pieces for 0.05.
    // GetState_UnitPriceCount keeps the routines to these two.
    On.GetState_BreakQuantity = [](Integer I) { return I == 0 ? 1 : 100; };
    On.GetState_UnitPrice = [](Integer I) { return WideString(I == 0 ? u"0.10" : u"0.05"); };
    Tolerance.Results.GetState_Name = u"Tolerance";
    Tolerance.Results.GetState_Value = u"1%";
    Results.GetState_ParametersCount = 1;
    Results.GetState_ParameterAt = &Tolerance;
    Results.GetState_SupportingDocumentsIdsCount = 1;
    Results.GetState_SupportingDocumentIdAt = u"https://parts.example/r.pdf";
  }
  // Results belongs to the base class, which is destroyed after the member Tolerance. Its pointer
  // to Tolerance is therefore dropped here, while the member still exists.
  ~TRelationship() { Results = {}; }
};

// The link has index 1, so the numbered "Mfr" becomes "Mfr 2". The supplier name and part number
// have no preference in this host and stay unnumbered, and the excluded Category does not appear
// although the part has one.
TEST(SupplierParameterSets, ALinksAttributesFollowTheImportPreferences) {
  TSupplierHost Host;
  TRelationship Part(u"Fake Parts", u"R-1");
  EXPECT_EQ(GetPricingParameterValueForSourceRelationship(&Part), "1=0.10, 100=0.05 (EUR)");
  TEncodedParameterList Set;
  GetEncodedParametersForSourceRelationship(1, &Part, &Set, true);
  std::vector<std::string> Items;
  for (Integer I = 0; I < Set.Count(); ++I)
    Items.push_back(Set.EncodedParameter(I)->Name + "=" + Set.EncodedParameter(I)->Value +
                    (Set.EncodedParameter(I)->Visible ? " (visible)" : ""));
  EXPECT_EQ(Items, (std::vector<std::string>{"Supplier=Fake Parts", "Supplier Part Number=R-1", "Mfr 2=Acme (visible)",
                                             "Stock=1200", "Pricing=1=0.10, 100=0.05 (EUR)", "Tolerance=1%"}));
  // Without price breaks the text is empty; the currency is not written on its own.
  Part.Results.GetState_UnitPriceCount = 0;
  EXPECT_EQ(GetPricingParameterValueForSourceRelationship(&Part), "");
  // A name of an import preference decodes by its number.
  EXPECT_EQ(DecodeParameterForSourceRelationship("Mfr 3"), 2);
  EXPECT_EQ(DecodeParameterForSourceRelationship("Colour 3"), -1);
  // Index 0 belongs to "Supplier 1" although this host has no preference for that name.
  EXPECT_TRUE(IsEncodedParameterForSourceRelationship(0, "Supplier 1"));
  EXPECT_FALSE(IsEncodedParameterForSourceRelationship(0, ""));
}

/// A schematic component whose parameters the routines find, add, write and remove.
struct TComponentModel {
  struct TParam : TFakeISch_Parameter {
    WideString Name, Text;
    TParameter_ReadOnlyState ReadOnly = eReadOnly_None;
    Boolean Hidden = false;
    TParam() {
      On.GetState_Name = [this] { return Name; };
      On.SetState_Name = [this](const WideString& S) { Name = S; };
      On.GetState_Text = [this] { return Text; };
      // Imitates a protected parameter: any read-only state other than eReadOnly_None refuses a
      // new text, while the name and the state itself stay writable. A routine has to lift the
      // protection before it writes such a text.
      On.SetState_Text = [this](const WideString& S) {
        if (ReadOnly != eReadOnly_None) throw Exception("read-only");
        Text = S;
      };
      On.GetState_ReadOnlyState = [this] { return ReadOnly; };
      On.SetState_ReadOnlyState = [this](TParameter_ReadOnlyState R) { ReadOnly = R; };
      On.GetState_IsHidden = [this] { return Hidden; };
      On.SetState_IsHidden = [this](Boolean H) { Hidden = H; };
    }
  };
  TSchHost Sch;
  TFakeISch_Component Component;
  TSchObjects Objects;
  // Owns the parameters. The handlers of a TParam capture its address, so it must not move; the
  // vector moves only the pointers when it grows.
  std::vector<std::unique_ptr<TParam>> Params;

  TComponentModel() {
    Objects.Serve(Component.On.SchIterator_Create);
    // The new parameter is blank and already in the component's list when the caller receives it.
    Component.On.AddSchParameter = [this] { return ComPtr<ISch_Parameter>(&Add(u"", u"")); };
    // Takes the object out of the list only. Params still owns it, so pointers to a removed
    // parameter stay valid until the model is destroyed.
    Component.On.RemoveSchObject = [this](ISch_BasicContainer* O) { std::erase(Objects.Objects, O); };
  }
  TParam& Add(const WideString& Name, const WideString& Text) {
    Params.push_back(std::make_unique<TParam>());
    Params.back()->Name = Name;
    Params.back()->Text = Text;
    Objects.Objects.push_back(Params.back().get());
    return *Params.back();
  }
  /// "Name=Text" of the component's parameters, with "(ro)" for read-only ones.
  std::vector<std::string> Listing() {
    std::vector<std::string> Result;
    for (ISch_BasicContainer* O : Objects.Objects) {
      // The casts down to TParam are valid because Add is the one place that fills the list. An
      // object of another type added there would break this line.
      auto* P = static_cast<TParam*>(static_cast<ISch_Parameter*>(O));
      Result.push_back(WideToUtf8(P->Name + u"=" + P->Text) + (P->ReadOnly != eReadOnly_None ? " (ro)" : ""));
    }
    return Result;
  }
};

// Two parts of the same supplier count as separate links because their part numbers differ, giving
// 0 and 1. Adding the first again finds its own link and returns 0 without new parameters. A null
// relationship gives -1.
TEST(SupplierLinks, ALinkTakesTheFirstFreeNumberAndKeepsItsOwnParameters) {
  TSupplierHost Host;
  TComponentModel C;
  TRelationship First(u"Fake Parts", u"R-1"), Second(u"Fake Parts", u"R-2");
  // Without this the host answers null for both names, which leaves them unnumbered in the encoded
  // set tested above.
  Host.NumberedLinks = true;
  EXPECT_EQ(AddSourceRelationshipToSchComponent(&First, &C.Component, false), 0);
  EXPECT_EQ(AddSourceRelationshipToSchComponent(&Second, &C.Component, false), 1);
  EXPECT_EQ(AddSourceRelationshipToSchComponent(&First, &C.Component, false), 0) << "its own link";
  EXPECT_EQ(C.Listing(), (std::vector<std::string>{"Supplier 1=Fake Parts (ro)", "Supplier Part Number 1=R-1 (ro)",
                                                   "Supplier 2=Fake Parts (ro)", "Supplier Part Number 2=R-2 (ro)"}));
  EXPECT_EQ(AddSourceRelationshipToSchComponent(nullptr, &C.Component, false), -1);
}

// "Manufacturer" is imported as "Mfr", a name the component already has as a read-only parameter.
// That one keeps its text and no second "Mfr" appears, while the writable "Tolerance" goes from 5%
// to 1%.
TEST(SupplierLinks, WritingNeverOverwritesAReadOnlyParameterOfTheComponent) {
  TSupplierHost Host;
  TComponentModel C;
  C.Add(u"Mfr", u"Kept").ReadOnly = eReadOnly_Value;
  C.Add(u"Tolerance", u"5%");
  RT_IntegratedLibrary::TFakeIItemParameter Mfr, Tolerance;
  Mfr.Results.GetState_Name = u"Manufacturer";
  Mfr.Results.GetState_Value = u"Acme";
  Tolerance.Results.GetState_Name = u"Tolerance";
  Tolerance.Results.GetState_Value = u"1%";
  TFakeIDragDropParameters Dragged;
  Dragged.Results.ParameterCount = 2;
  Dragged.On.GetParameter = [&](Integer I) {
    return ComPtr<RT_IntegratedLibrary::IItemParameter>(I == 0 ? &Mfr : &Tolerance);
  };
  AddSupplierParametersToSchComponent(&Dragged, &C.Component);
  EXPECT_EQ(C.Listing(), (std::vector<std::string>{"Mfr=Kept (ro)", "Tolerance=1%"}));
  Dragged.On = {};
}

// The second address differs from the first in letter case alone and counts as the same. Refused
// addresses use up no number, so the last one becomes link 2. A link consists of a URL and a
// description parameter, both holding the address.
TEST(SupplierLinks, ADataSheetIsLinkedOnceAndOnlyAsAWebAddress) {
  TComponentModel C;
  AddDataSheetToSchComponent("https://parts.example/a.pdf", &C.Component);
  AddDataSheetToSchComponent("https://PARTS.example/A.pdf", &C.Component);
  AddDataSheetToSchComponent("file:///home/user/secret.pdf", &C.Component);
  AddDataSheetToSchComponent("https://parts.example/b.pdf", &C.Component);
  EXPECT_EQ(C.Listing(), (std::vector<std::string>{"ComponentLink1URL=https://parts.example/a.pdf",
                                                   "ComponentLink1Description=https://parts.example/a.pdf",
                                                   "ComponentLink2URL=https://parts.example/b.pdf",
                                                   "ComponentLink2Description=https://parts.example/b.pdf"}));
  EXPECT_TRUE(C.Params[0]->Hidden);
}

// Three links of two parameters and one unrelated parameter make seven. Removing index 0 deletes
// the pair numbered 1 and turns 2 into 1 and 3 into 2, although the parameters are read-only;
// "Value" is left alone.
TEST(SupplierLinks, RemovingALinkRenumbersTheLaterOnes) {
  TComponentModel C;
  for (int Link = 1; Link <= 3; ++Link) {
    const WideString N = Utf8ToWide(std::to_string(Link));
    C.Add(u"Supplier " + N, u"S" + N).ReadOnly = eReadOnly_NameAndValue;
    C.Add(u"Supplier Part Number " + N, u"P" + N).ReadOnly = eReadOnly_NameAndValue;
  }
  C.Add(u"Value", u"10k");
  RemoveSourceRelationshipFromSchComponent(&C.Component, 0);
  EXPECT_EQ(C.Listing(),
            (std::vector<std::string>{"Supplier 1=S2 (ro)", "Supplier Part Number 1=P2 (ro)", "Supplier 2=S3 (ro)",
                                      "Supplier Part Number 2=P3 (ro)", "Value=10k"}));
  // The two removed parameters are also destroyed through the server, besides leaving the
  // component's list.
  EXPECT_EQ(C.Sch.Server.FakeJournal().Count("DestroySchObject"), 2u);
  // Index 5 would be number 6, which does not exist, so the five parameters remain.
  RemoveSourceRelationshipFromSchComponent(&C.Component, 5);
  EXPECT_EQ(C.Listing().size(), 5u) << "no such link";
}

}  // namespace
}  // namespace qw
