// Locale, code page and font providers of RT_PCBProcs and the routines built on them.

#include <cstdlib>
#include <memory>
#include <span>

#include "base/Environment.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "platform/DrawingLibraries.h"
#include "host-contract/ClientProcs.h"
#include "design/PCBProcs.h"
#include "runtime/Strings.h"

namespace qw {

using namespace ClientProcs;
using namespace RT_PCB;

namespace {

// Answers locale, code page and font questions through three replaceable providers, and builds
// font list filling, the ini file path and a comma-coded text format on top of them. Each provider
// slot holds a built-in default and an optional pointer supplied by a caller; the accessors
// resolve the slot at each call, so a replacement takes effect from the next call on. Font names
// run from the provider through Faces into a wide or an ANSI list. The built-in font provider asks
// the current locale provider for the user's language, so replacing the locale also changes which
// family names are listed.
struct TNamedCode {
  std::string_view Code;
  std::string_view Name;
};

// Both "nb" and "no" give "Norwegian". With the built-in locale a language missing here has an
// empty name, so the IsLocaleLanguage tests all answer false for it.
constexpr TNamedCode Languages[] = {
    {"ar", "Arabic"},   {"bg", "Bulgarian"}, {"cs", "Czech"},     {"da", "Danish"},   {"de", "German"},
    {"el", "Greek"},    {"en", "English"},   {"es", "Spanish"},   {"fi", "Finnish"},  {"fr", "French"},
    {"he", "Hebrew"},   {"hu", "Hungarian"}, {"it", "Italian"},   {"ja", "Japanese"}, {"ko", "Korean"},
    {"nl", "Dutch"},    {"nb", "Norwegian"}, {"no", "Norwegian"}, {"pl", "Polish"},   {"pt", "Portuguese"},
    {"ro", "Romanian"}, {"ru", "Russian"},   {"sk", "Slovak"},    {"sv", "Swedish"},  {"th", "Thai"},
    {"tr", "Turkish"},  {"uk", "Ukrainian"}, {"zh", "Chinese"},
};

constexpr TNamedCode Countries[] = {
    {"AU", "Australia"}, {"BR", "Brazil"}, {"CA", "Canada"},        {"CH", "Switzerland"},    {"CN", "China"},
    {"DE", "Germany"},   {"ES", "Spain"},  {"FR", "France"},        {"GB", "United Kingdom"}, {"IN", "India"},
    {"IT", "Italy"},     {"JP", "Japan"},  {"KR", "Korea"},         {"NL", "Netherlands"},    {"RU", "Russia"},
    {"SE", "Sweden"},    {"TW", "Taiwan"}, {"US", "United States"},
};

struct TLcid {
  Cardinal Id;
  std::string_view Locale;
};

constexpr TLcid Lcids[] = {
    {0x0404, "zh_TW"}, {0x0407, "de_DE"}, {0x0409, "en_US"}, {0x040C, "fr_FR"}, {0x0410, "it_IT"},
    {0x0411, "ja_JP"}, {0x0412, "ko_KR"}, {0x0413, "nl_NL"}, {0x0419, "ru_RU"}, {0x041D, "sv_SE"},
    {0x0804, "zh_CN"}, {0x0809, "en_GB"}, {0x0C0A, "es_ES"},
};

// A miss gives an empty view, which LocaleData hands on as an empty string rather than an error.
std::string_view Lookup(std::span<const TNamedCode> Table, std::string_view Code) {
  for (const TNamedCode& E : Table)
    if (StringsEqual(E.Code, Code)) return E.Name;
  return {};
}

/// The locale of the process environment ("ll_CC.encoding@modifier"), as POSIX names it.
class TEnvironmentLocale : public TLocaleProvider {
public:
  AnsiString LocaleData(Cardinal AID, Cardinal AFlag) override {
    // With AID 0x0407 the name is "de_DE", so the language flag looks up "de" and answers
    // "German", and the country flag looks up "DE" and answers "Germany".
    const auto [Lang, Country] = SplitLocaleName(LocaleName(AID));
    switch (AFlag) {
      case LOCALE_SENGLANGUAGE: return AnsiString(Lookup(Languages, Lang));
      case LOCALE_SENGCOUNTRY: return AnsiString(Lookup(Countries, Country));
      case LOCALE_SISO639LANGNAME: return AnsiString(Lang);
      case LOCALE_SISO3166CTRYNAME: return AnsiString(Country);
      case LOCALE_SDECIMAL: return Lang == "de" || Lang == "fr" || Lang == "ru" || Lang == "es" ? "," : ".";
      case LOCALE_STHOUSAND: return Lang == "de" ? "." : Lang == "fr" || Lang == "ru" ? " " : ",";
      // A flag that is not handled above answers an empty string, so callers must be ready for
      // one.
      default: return {};
    }
  }

  AnsiString DefaultLanguageName() override { return LocaleData(LOCALE_SYSTEM_DEFAULT, LOCALE_SENGLANGUAGE); }

private:
  // An AID outside the table, such as the LOCALE_SYSTEM_DEFAULT that DefaultLanguageName passes,
  // falls through to the locale of the process.
  std::string_view LocaleName(Cardinal AID) {
    for (const TLcid& L : Lcids)
      if (L.Id == AID) return L.Locale;
    return ProcessLocaleName();
  }
};

/// The system code page here is UTF-8.
class TUtf8CodePage : public TCodePageProvider {
public:
  WideString ToWide(std::string_view S) override { return Utf8ToWide(S); }
  AnsiString FromWide(std::u16string_view S) override { return WideToUtf8(S); }
};

/// The fonts that fontconfig knows, TrueType outlines only.
class TFontconfigFonts : public TFontProvider {
public:
  bool TrueTypeFaces(std::u16string_view Family, std::vector<WideString>& Faces) override {
    if (!FcInit()) return false;
    // Fontconfig hands out plain C objects; the deleters free the pattern, object set and font set
    // on each return path and when something throws.
    std::unique_ptr<FcPattern, void (*)(FcPattern*)> Pattern(FcPatternCreate(), [](FcPattern* P) { FcPatternDestroy(P); });
    AnsiString Utf8Family = WideToUtf8(Family);
    // A pattern without a family matches all fonts. LoadFontNamesW and LoadFontNamesA rely on this
    // when they pass an empty name.
    if (!Family.empty())
      FcPatternAddString(Pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(Utf8Family.c_str()));
    // The listed fonts carry just the properties named here, so a property read in the loop below
    // must be added to this set first.
    std::unique_ptr<FcObjectSet, void (*)(FcObjectSet*)> Objects(
        FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FONTFORMAT, nullptr), [](FcObjectSet* P) { FcObjectSetDestroy(P); });
    std::unique_ptr<FcFontSet, void (*)(FcFontSet*)> Set(FcFontList(nullptr, Pattern.get(), Objects.get()),
                                                                [](FcFontSet* P) { FcFontSetDestroy(P); });
    if (!Set) return false;
    // This goes through the accessor and not the built-in class, so an installed locale provider
    // decides the preferred language.
    AnsiString Lang = LocaleProvider().LocaleData(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME);
    for (int I = 0; I < Set->nfont; ++I) {
      FcChar8* Format = nullptr;
      if (FcPatternGetString(Set->fonts[I], FC_FONTFORMAT, 0, &Format) != FcResultMatch ||
          std::string_view(reinterpret_cast<char*>(Format)) != "TrueType")
        continue;
      // The family name in the user's language when the font has one, else its first name.
      FcChar8* Name = nullptr;
      FcPatternGetString(Set->fonts[I], FC_FAMILY, 0, &Name);
      FcChar8* NameLang = nullptr;
      // The K-th language tag belongs to the K-th family name. For tags "en", "ja" and the user
      // language "ja", K = 1 picks the second name; without a match Name keeps the first one.
      for (int K = 0; FcPatternGetString(Set->fonts[I], FC_FAMILYLANG, K, &NameLang) == FcResultMatch; ++K)
        if (StringsEqual(reinterpret_cast<char*>(NameLang), Lang)) {
          FcPatternGetString(Set->fonts[I], FC_FAMILY, K, &Name);
          break;
        }
      // A font without a family name leaves Name null and is skipped. Names are appended unsorted
      // and equal ones are kept; a caller that wants them unique has to arrange it in its list.
      if (Name) Faces.push_back(Utf8ToWide(reinterpret_cast<char*>(Name)));
    }
    return true;
  }
};

// Pairs a default provider with an optional replacement. The slot does not own Current, so whoever
// installs a provider must keep it alive until it is replaced.
template <class T, class TDefault>
struct TProviderSlot {
  T* Get() { return Current ? Current : &Default; }
  // Answers the provider in effect before the call, which is never null, so passing it back later
  // restores the earlier behaviour. A null Provider brings back the default.
  T* Set(T* Provider) {
    T* Old = Get();
    Current = Provider;
    return Old;
  }
  TDefault Default;
  T* Current = nullptr;
};

TProviderSlot<TLocaleProvider, TEnvironmentLocale> GLocale;
TProviderSlot<TCodePageProvider, TUtf8CodePage> GCodePage;
TProviderSlot<TFontProvider, TFontconfigFonts> GFonts;

// The provider's answer is upper-cased but Names are not, so they must be given in capitals:
// "Japanese" is compared as "JAPANESE".
bool IsLanguage(std::initializer_list<std::string_view> Names) {
  AnsiString Language = UpperCase(LocaleProvider().DefaultLanguageName());
  for (std::string_view N : Names)
    if (Language == N) return true;
  return false;
}

}  // namespace

TLocaleProvider* SetLocaleProvider(TLocaleProvider* Provider) { return GLocale.Set(Provider); }
TCodePageProvider* SetCodePageProvider(TCodePageProvider* Provider) { return GCodePage.Set(Provider); }
TFontProvider* SetFontProvider(TFontProvider* Provider) { return GFonts.Set(Provider); }
// The reference is to the provider of this moment; one kept across a SetLocaleProvider call would
// still point to the old provider.
TLocaleProvider& LocaleProvider() { return *GLocale.Get(); }
TCodePageProvider& CodePageProvider() { return *GCodePage.Get(); }
TFontProvider& FontProvider() { return *GFonts.Get(); }

AnsiString GetLocaleData(Cardinal AID, Cardinal AFlag) { return LocaleProvider().LocaleData(AID, AFlag); }
bool IsLocaleLanguageJapanese() { return IsLanguage({"JAPANESE"}); }
bool IsLocaleLanguageEnglish() { return IsLanguage({"ENGLISH"}); }
bool IsLocaleLanguageAsian() { return IsLanguage({"JAPANESE", "CHINESE", "KOREAN"}); }

// Uses the replaceable code page, whereas the font routines convert names with fixed UTF-8
// functions and are not affected by SetCodePageProvider.
WideString StringToWideString(std::string_view Str) { return CodePageProvider().ToWide(Str); }

namespace {

/// The TrueType faces, or none when the font system cannot be asked.
std::vector<WideString> Faces(std::u16string_view Family) {
  std::vector<WideString> Out;
  // A provider may have added names before it failed; clearing them keeps a partial list from
  // passing as a full one.
  if (!FontProvider().TrueTypeFaces(Family, Out)) Out.clear();
  return Out;
}

}  // namespace

void EnumFontsW(HDC, std::u16string_view AFontName, IPCB_WideStrings* Items) {
  if (!Items) return;
  for (const WideString& Face : Faces(AFontName)) OleCheck(&IPCB_WideStrings::Add, Items, Face);
}

void EnumFontsA(HDC, std::u16string_view AFontName, TStrings* Items) {
  if (!Items) return;
  for (const WideString& Face : Faces(AFontName)) Items->Add(WideToUtf8(Face));
}

// Existing entries are kept, and the result counts the whole list, not just the names added here.
Integer LoadFontNamesW(IPCB_WideStrings* Items) {
  if (!Items) return 0;
  OleCheck(&IPCB_WideStrings::BeginUpdate, Items);
  try {
    EnumFontsW(0, u"", Items);
  } catch (...) {
    // BeginUpdate must be paired even when the enumeration throws. The result is not checked here,
    // and the first exception travels on.
    Items->EndUpdate();
    throw;
  }
  // This stands outside the try block; inside it, a failure here would lead to a second EndUpdate
  // in the handler.
  OleCheck(&IPCB_WideStrings::EndUpdate, Items);
  return OleCheck(&IPCB_WideStrings::GetCount, Items);
}

Integer LoadFontNamesA(TStrings* Items) {
  // A null list, or a TStrings that is not a TStringList, gives 0 and is left untouched.
  auto* List = dynamic_cast<TStringList*>(Items);
  if (!List) return 0;
  {
    // The inner block ends the update before the entries are counted.
    TUpdateScope Update(*List);
    EnumFontsA(0, u"", List);
  }
  return List->Count();
}

// Answers the first matching face in sort order, and the given name itself when there is no
// server, no list or no match.
WideString GetLocalizedFontName(const WideString& FontName) {
  // Without this test an empty name would match all fonts and the first of them would be returned.
  if (FontName.empty()) return FontName;
  ComPtr<IPCB_ServerInterface> Server = PCBServer();
  if (!Server) return FontName;
  ComPtr<IPCB_WideStrings> List = OleCheck(&IPCB_ServerInterface::CreatePCBWideStringList, Server);
  if (!List) return FontName;
  // Sorting and duplicate handling are set before the list is filled, so that they apply as each
  // face is added.
  OleCheck(&IPCB_WideStrings::SetSorted, List, true);
  OleCheck(&IPCB_WideStrings::SetDuplicates, List, dupIgnore);
  EnumFontsW(0, FontName, List.Get());
  if (OleCheck(&IPCB_WideStrings::GetCount, List) == 0) return FontName;
  return OleCheck(&IPCB_WideStrings::Get, List, 0);
}

// The result is true on each path. A null argument or an empty source returns before Clear, so the
// target keeps its old entries.
bool StringListCopy(IPCB_WideStrings* AWideStringList, TStringList* AAnsiStringList) {
  if (!AWideStringList || !AAnsiStringList) return true;
  Integer Count = OleCheck(&IPCB_WideStrings::GetCount, AWideStringList);
  if (Count == 0) return true;
  AAnsiStringList->Clear();
  for (Integer I = 0; I < Count; ++I)
    AAnsiStringList->Add(CodePageProvider().FromWide(OleCheck(&IPCB_WideStrings::Get, AWideStringList, I)));
  return true;
}

AnsiString GetIniFileName() {
  // The host answers the product's application-data folder.
  AnsiString Folder = WideToUtf8(ClientAPI_SpecialFolder_VerdaneApplicationData());
  // The slash is added just where it is missing; an empty folder gets none, as that would turn the
  // bare file name into a path at the root.
  if (!Folder.empty() && Folder.back() != '/') Folder += '/';
  return Folder + "BREVKA.INI";
}

// Reads comma-separated UTF-16 code units in decimal: "72,105" gives "Hi". The cast keeps the low
// 16 bits, so 65601 comes out as 65, "A".
WideString ConvertEncodedText2WideString(std::string_view EncodedText) {
  TStringList Pieces;
  Pieces.SetCommaText(EncodedText);
  WideString Out;
  for (Integer I = 0; I < Pieces.Count(); ++I) Out += char16_t(StrToInt(Pieces[I]));
  return Out;
}

// The inverse of ConvertEncodedText2WideString. It works on code units, so a character outside the
// basic plane becomes two numbers: U+1F600 gives "55357,56832".
AnsiString ConvertWideString2EncodedText(std::u16string_view WString) {
  AnsiString Out;
  for (char16_t C : WString) {
    if (!Out.empty()) Out += ',';
    Out += std::to_string(unsigned(C));
  }
  return Out;
}

}  // namespace qw
