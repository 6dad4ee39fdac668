// The recent and favourite filter expressions and their storage in the host's options store.
#include "design/FilterExpressions.h"
#include "design/Startup.h"

#include <memory>
#include <optional>
#include <utility>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/SpecialFolders.h"
#include "base/Strings.h"
#include "base/TextFile.h"
#include "host-contract/Hooks.h"
#include "host-contract/ClientServerInterface.h"
#include "server/ServerImplementation.h"
#include "runtime/Param.h"
#include "runtime/SpecialFolders.h"

namespace qw {

using namespace RT_Workspace;
using RT_ClientServerInterface::IOptionsManager;
using RT_ClientServerInterface::IOptionsReader;
using RT_ClientServerInterface::IOptionsWriter;

QW_CLASS_IMPL(TRecentExpression, "RT_FilterExpressions")
QW_CLASS_IMPL(TRecentExpressionList, "RT_FilterExpressions")
QW_CLASS_IMPL(TFavoriteExpressionList, "RT_FilterExpressions")

namespace {

// The line break that "|n" stands for; ReadLegacyFile joins the lines of one expression with it
// too.
constexpr std::string_view cCRLF = "\r\n";
// The section key that says expressions are stored in the escaped form of EncodeExpression.
constexpr const char16_t* cFormatKey = u"ExpressionFormat";
// LoadFrom compares the stored number with this one. A different number, or the 0 read for a
// missing key, selects DecodeLegacyExpression instead.
constexpr Integer cEscapedFormat = 2;

// Used for expressions stored without highlight parameters and for those of a plain text file.
const THighlightMethodSet cDefaultMethods{eHighlight_Filter, eHighlight_Zoom, eHighlight_Select};

WideString W(std::string_view S) { return Utf8ToWide(S); }

// Nil without a client. Loading and saving then do nothing, so the lists still work in memory.
ComPtr<IOptionsManager> OptionsManager() {
  ComPtr<IClient> C = Client();
  return C ? OleCheck(&IClient::GetOptionsManager, C) : nullptr;
}

}  // namespace

// -- Stored forms ----------------------------------------------------------------------------------

AnsiString EncodeExpression(std::string_view AText) {
  // Each bar in the result starts a two-character escape and no raw line break is left, which lets
  // DecodeExpression restore the text exactly: "A|B", CR LF, "C" becomes "A|pB|nC".
  AnsiString Result;
  Result.reserve(AText.size());
  for (size_t I = 0; I < AText.size(); ++I) {
    const char C = AText[I];
    if (C == '|') {
      Result += "|p";
    } else if (C == '\r' && I + 1 < AText.size() && AText[I + 1] == '\n') {
      Result += "|n";
      // Skips the line feed of the pair, which would otherwise be stored a second time as "|l".
      ++I;
    } else if (C == '\r') {
      Result += "|r";
    } else if (C == '\n') {
      Result += "|l";
    } else {
      Result += C;
    }
  }
  return Result;
}

AnsiString DecodeExpression(std::string_view AText) {
  AnsiString Result;
  Result.reserve(AText.size());
  for (size_t I = 0; I < AText.size(); ++I) {
    // A bar at the very end has no letter after it and is kept. The test also keeps the read of
    // the next character within the text.
    if (AText[I] != '|' || I + 1 == AText.size()) {
      Result += AText[I];
      continue;
    }
    switch (AText[++I]) {
      case 'p': Result += '|'; break;
      case 'n': Result += cCRLF; break;
      case 'r': Result += '\r'; break;
      case 'l': Result += '\n'; break;
      default:
        // An unknown escape is kept whole: "a|x" decodes to "a|x".
        Result += '|';
        Result += AText[I];
        break;
    }
  }
  return Result;
}

AnsiString DecodeLegacyExpression(std::string_view AText) {
  // From the last character back: a bar before a bar is a literal bar, a lone bar a line break.
  AnsiString Reversed;
  // The index is tested before it is decremented, so the unsigned value stops at 0. The direction
  // settles odd runs of bars: in "A|||B" the last two make a literal bar and the first a line
  // break, giving "A", CR LF, "|B".
  for (size_t I = AText.size(); I-- > 0;) {
    if (AText[I] != '|') {
      Reversed += AText[I];
    } else if (I > 0 && AText[I - 1] == '|') {
      Reversed += '|';
      --I;
    } else {
      // Appended as LF CR because the return statement reverses the whole text, which turns it
      // into CR LF.
      Reversed += "\n\r";
    }
  }
  return AnsiString(Reversed.rbegin(), Reversed.rend());
}

// Filter and Zoom with clearing give "Select=False|Zoom=True|Clear=True|Mask=True". Graph and Dim
// have no field and are lost on saving.
AnsiString HighlightParamsText(THighlightMethodSet AMethods, bool AClearExisting) {
  auto B = [](bool V) { return V ? "True" : "False"; };
  return AnsiString("Select=") + B(AMethods.Contains(eHighlight_Select)) +
         "|Zoom=" + B(AMethods.Contains(eHighlight_Zoom)) + "|Clear=" + B(AClearExisting) +
         "|Mask=" + B(AMethods.Contains(eHighlight_Filter));
}

// Overwrites both outputs: a name missing from the text counts as False, so the caller's defaults
// do not survive a partial text.
void ParseHighlightParams(const AnsiString& AText, THighlightMethodSet& AMethods, bool& AClearExisting) {
  auto IsSet = [&](std::string_view Name) {
    AnsiString Value;
    return GetState_ParameterValue(AText.c_str(), Name, Value) && AnsiSameText(Value, "True");
  };
  AMethods = {};
  if (IsSet("Zoom")) AMethods.Include(eHighlight_Zoom);
  if (IsSet("Select")) AMethods.Include(eHighlight_Select);
  if (IsSet("Mask")) AMethods.Include(eHighlight_Filter);
  // The flag is stored as "Clear"; "ClearExisting" is read where "Clear" is missing.
  AnsiString Value;
  if (GetState_ParameterValue(AText.c_str(), "Clear", Value)) AClearExisting = AnsiSameText(Value, "True");
  else AClearExisting = IsSet("ClearExisting");
}

AnsiString ExampleFilterFileName(std::string_view AModuleName) {
  return IncludeTrailingPathDelimiter(SystemFolder()) + "Example/" + AnsiString(AModuleName) + "Filters.Txt";
}

// -- The lists -------------------------------------------------------------------------------------

void TRecentExpressionList::AfterConstruction() {
  TStringList::AfterConstruction();
  SetCaseSensitive(true);
  // Must come before any loading: Add appends, and GetFixedCount counts entries from index 0.
  AddFixedEntries();
  // The name has to be known before the next steps, since the settings path, the section name and
  // the example file name are all built from it.
  if (ComPtr<IServerModule> S = Server()) FModuleName = WideToUtf8(OleCheck(&IServerModule::GetModuleName, S));
  ComPtr<IOptionsManager> Manager = OptionsManager();
  if (!Manager) return;
  const AnsiString Legacy = LegacySettingsPath();
  if (OleCheck(&IOptionsManager::OptionsExist, Manager, W(FModuleName), W(Legacy))) LoadFrom(Legacy);
  else SeedFromExample();
}

// Save calls the virtual GetListWord and GetFixedCount, so it has to run while the object is still
// whole. In the base destructor a favourite list would already answer as a recent one.
void TRecentExpressionList::BeforeDestruction() {
  Save();
  TStringList::BeforeDestruction();
}

// Frees the entries here, because virtual calls made from the TStringList destructor no longer
// reach this class's Clear.
TRecentExpressionList::~TRecentExpressionList() { Clear(); }

AnsiString TRecentExpressionList::LegacySettingsPath() {
  return IncludeTrailingPathDelimiter(SpecialFolder_VerdaneApplicationData()) + FModuleName + GetListWord() +
         "Filters.Txt";
}

// The list word keeps the two lists in separate sections of the same module's options, so the
// erase in Save leaves the other list alone.
AnsiString TRecentExpressionList::SectionName() { return GetListWord() + " " + FModuleName + " Filter Expressions"; }

Integer TRecentExpressionList::AddEntry(TRecentExpression* AEntry) {
  return TStringList::AddObject(AEntry->Expression, AEntry);
}

void TRecentExpressionList::AddFixedEntries() {
  auto* All = new TRecentExpression;
  All->Description = "(All)";
  // Expression stays empty, which Add would refuse; that is why the entry goes in through
  // AddEntry.
  All->AllEntry = true;
  AddEntry(All);
}

void TRecentExpressionList::Add(const AnsiString& AExpression, const AnsiString& ADescription,
                                THighlightMethodSet AHighlightMethods, bool AClearExisting) {
  if (AExpression.empty()) return;
  auto* Entry = new TRecentExpression;
  Entry->Expression = AExpression;
  Entry->Description = ADescription;
  Entry->HighlightMethods = AHighlightMethods;
  Entry->ClearExisting = AClearExisting;
  // The new entry goes in before the limit is checked. On a full recent list the count reaches 101
  // and index 1 is dropped, leaving "(All)" and 99 others; a favourite list drops index 0.
  AddEntry(Entry);
  // The oldest stored entry makes room; the fixed ones stay.
  if (Count() > cMaxCount && GetFixedCount() < Count()) Delete(GetFixedCount());
}

// The cast relies on the list holding nothing but TRecentExpression objects, as AddEntry puts in.
TRecentExpression* TRecentExpressionList::GetExpression(Integer Index) {
  if (Index < 0 || Index >= Count()) return nullptr;
  return static_cast<TRecentExpression*>(Objects(Index));
}

void TRecentExpressionList::Clear() {
  for (Integer I = 0; I < Count(); ++I) delete Objects(I);
  TStringList::Clear();
}

void TRecentExpressionList::Delete(Integer Index) {
  if (Index >= 0 && Index < Count()) delete Objects(Index);
  TStringList::Delete(Index);
}

void TRecentExpressionList::Move(Integer CurIndex, Integer NewIndex) {
  if (CurIndex == NewIndex) return;
  // Taken out without freeing its entry, which the overridden Delete would.
  const AnsiString Text = Strings(CurIndex);
  TObject* Entry = Objects(CurIndex);
  // NewIndex counts positions in the list after this removal: moving 1 to 3 in A B C D gives A C D
  // B.
  TStringList::Delete(CurIndex);
  TStringList::InsertObject(NewIndex, Text, Entry);
  // Iterates over a copy, so a listener may add or remove listeners while it is being called.
  const std::vector<TNotifyEvent> Listeners = FListeners;
  for (const TNotifyEvent& Listener : Listeners) Listener(this);
}

void TRecentExpressionList::LoadFrom(const AnsiString& AOldSettingsPath) {
  ComPtr<IOptionsManager> Manager = OptionsManager();
  if (!Manager) return;
  ComPtr<IOptionsReader> Reader =
      OleCheck(&IOptionsManager::GetOptionsReader, Manager, W(FModuleName), W(AOldSettingsPath));
  if (!Reader) return;
  const WideString Section = W(SectionName());
  auto Read = [&](std::string_view Key) {
    return WideToUtf8(OleCheck(&IOptionsReader::ReadString, Reader, Section, W(Key), WideString()));
  };
  // Without this mark the path is read as plain text rather than through the section's keys.
  if (!AnsiSameText(Read("NewFileFormat"), "True")) {
    ReadLegacyFile(AOldSettingsPath);
    return;
  }
  const bool Escaped =
      OleCheck(&IOptionsReader::ReadInteger, Reader, Section, WideString(cFormatKey), 0) == cEscapedFormat;
  const AnsiString Word = GetListWord();
  const Integer N = OleCheck(&IOptionsReader::ReadInteger, Reader, Section, W(Word + "ExpressionCount"), 0);
  // Keys are numbered from 1 and the count includes fixed entries. A recent list of "(All)" and
  // two expressions stores count 3 with keys 2 and 3; number 1 then reads as empty and is skipped
  // below.
  for (Integer I = 1; I <= N; ++I) {
    const AnsiString Number = IntToStr(I);
    const AnsiString Stored = Read(Word + "Expression" + Number);
    const AnsiString Expression = Escaped ? DecodeExpression(Stored) : DecodeLegacyExpression(Stored);
    if (Expression.empty()) continue;
    const AnsiString Params = Read(Word + "HighlightParams" + Number);
    // Set anew for each entry, and kept only when no parameters are stored at all.
    THighlightMethodSet Methods = cDefaultMethods;
    bool ClearExisting = true;
    if (!Params.empty()) ParseHighlightParams(Params, Methods, ClearExisting);
    Add(Expression, Read(Word + "Description" + Number), Methods, ClearExisting);
  }
}

void TRecentExpressionList::ReadLegacyFile(const AnsiString& AFileName) {
  std::vector<AnsiString> Lines;
  if (!FileExists(AFileName) || !ReadTextFile(AFileName, Lines)) return;
  AnsiString Expression;
  for (const AnsiString& Line : Lines) {
    // Lines collect into one expression until an empty line ends it, and further empty lines are
    // ignored: "A", "B", "", "C", "" gives "A", CR LF, "B" and then "C".
    if (!Line.empty()) {
      if (!Expression.empty()) Expression += cCRLF;
      Expression += Line;
    } else if (!Expression.empty()) {
      Add(Expression, "", cDefaultMethods, true);
      Expression.clear();
    }
  }
}

void TRecentExpressionList::SeedFromExample() {
  const AnsiString Example = ExampleFilterFileName(FModuleName);
  if (FileExists(Example)) LoadFrom(Example);
}

void TRecentExpressionList::Save() {
  ComPtr<IOptionsManager> Manager = OptionsManager();
  if (!Manager) return;
  ComPtr<IOptionsWriter> Writer = OleCheck(&IOptionsManager::GetOptionsWriter, Manager, W(FModuleName));
  if (!Writer) return;
  const WideString Section = W(SectionName());
  const AnsiString Word = GetListWord();
  auto WriteString = [&](std::string_view Key, std::string_view Value) {
    OleCheck(&IOptionsWriter::WriteString, Writer, Section, W(Key), W(Value));
  };
  // Erased first, as a list that has become shorter would otherwise leave its old higher-numbered
  // keys behind.
  OleCheck(&IOptionsWriter::EraseSection, Writer, Section);
  WriteString("NewFileFormat", "True");
  OleCheck(&IOptionsWriter::WriteInteger, Writer, Section, WideString(cFormatKey), cEscapedFormat);
  OleCheck(&IOptionsWriter::WriteInteger, Writer, Section, W(Word + "ExpressionCount"), Count());
  for (Integer I = GetFixedCount(); I < Count(); ++I) {
    const TRecentExpression* Entry = GetExpression(I);
    // One above the list index, to match the numbering from 1 in LoadFrom.
    const AnsiString Number = IntToStr(I + 1);
    WriteString(Word + "Expression" + Number, EncodeExpression(Entry->Expression));
    WriteString(Word + "Description" + Number, Entry->Description);
    WriteString(Word + "HighlightParams" + Number, HighlightParamsText(Entry->HighlightMethods, Entry->ClearExisting));
  }
}

// -- The module's lists ----------------------------------------------------------------------------

namespace {
TRecentExpressionList* GRecent = nullptr;
TFavoriteExpressionList* GFavorite = nullptr;
}  // namespace

TRecentExpressionList* RecentExpressions() { return GRecent; }
TFavoriteExpressionList* FavoriteExpressions() { return GFavorite; }

void CreateExpressionLists() {
  // New calls AfterConstruction once the constructor has finished, so the virtual calls made while
  // loading reach the actual class. The global stays nil until loading is done.
  GRecent = TRecentExpressionList::New<TRecentExpressionList>();
  GFavorite = TRecentExpressionList::New<TFavoriteExpressionList>();
}

void FreeExpressionLists() {
  // Both lists go even when saving one of them fails.
  std::unique_ptr<TRecentExpressionList> Recent(std::exchange(GRecent, nullptr));
  // With the globals emptied first, both accessors already answer nil during the saves.
  std::unique_ptr<TFavoriteExpressionList> Favorite(std::exchange(GFavorite, nullptr));
  // Called by hand because the unique_ptr only runs the destructor, which frees the entries but
  // does not save them.
  if (Recent) Recent->BeforeDestruction();
  if (Favorite) Favorite->BeforeDestruction();
}

namespace {
// An optional ties the life of the hooks to the Initialize and Finalize calls instead of to static
// construction and destruction.
std::optional<TScopedHooks<TRtlHooks>> ModuleHooks;
}  // namespace

void Initialize_RT_FilterExpressions() {
  ModuleHooks.emplace([](TRtlHooks& H) {
    H.OnModuleCreated = &CreateExpressionLists;
    H.OnModuleDestroying = &FreeExpressionLists;
  });
}

void Finalize_RT_FilterExpressions() { ModuleHooks.reset(); }

}  // namespace qw
