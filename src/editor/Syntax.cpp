// The language manager.
#include "editor/Syntax.h"

#include <algorithm>
#include <system_error>

#include "base/Files.h"
#include "base/IniFiles.h"
#include "base/Paths.h"
#include "base/Published.h"
#include "base/SpecialFolders.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "components/editor/SyntaxScheme.h"
#include "editor/Startup.h"
#include "runtime/SpecialFolders.h"
#include "runtime/Text.h"

namespace qw {

QW_CLASS_IMPL(TLanguage, "Syntax")
QW_CLASS_IMPL(TLanguageAssociation, "Syntax")
QW_PUBLISHED(TLanguageManager, "Syntax", Property("IniFileName", &TLanguageManager::IniFileName),
             Property("SyntaxDirectory", &TLanguageManager::SyntaxDirectory),
             Property("TemplateDirectory", &TLanguageManager::TemplateDirectory),
             Property("SyntaxFileExtension", &TLanguageManager::SyntaxFileExtension),
             Property("TemplateFileExtension", &TLanguageManager::TemplateFileExtension))

namespace {

// Save writes all three sections, but only the associations are read back; the languages
// themselves come from scanning the folders.
constexpr std::string_view cSyntaxSchemes = "SyntaxSchemes";
constexpr std::string_view cCodeTemplates = "CodeTemplates";
constexpr std::string_view cFileAssociations = "FileAssociations";

// The overload with an error code is used so that a file that cannot be examined gives no time
// instead of an exception.
std::optional<std::filesystem::file_time_type> ModificationTime(const AnsiString& Path) {
  std::error_code Error;
  auto Time = std::filesystem::last_write_time(std::filesystem::path(Path), Error);
  if (Error) return std::nullopt;
  return Time;
}

// The name of a file without its folder and extension.
AnsiString BareName(std::string_view FileName) { return ChangeFileExt(ExtractFileName(FileName), ""); }

// Puts all the failures into one exception, a line for each. Callers run it as their last step, so
// the lists are already up to date when it throws.
void RaiseFailures(const std::vector<AnsiString>& Failures) {
  if (Failures.empty()) return;
  AnsiString Text = "The language files could not be changed:";
  for (const AnsiString& F : Failures) Text += "\n" + F;
  throw Exception(Text);
}

}  // namespace

TLanguage::TLanguage(const AnsiString& AName, std::string_view ASyntaxFile, std::string_view ATemplateFile)
    : Name(AName), SyntaxFileName(ExtractFileName(ASyntaxFile)), TemplateFileName(ExtractFileName(ATemplateFile)) {}

TLanguageManager::TLanguageManager() = default;
TLanguageManager::~TLanguageManager() { Clear(); }

// --- Folders -----------------------------------------------------------------------------------

AnsiString TLanguageManager::GetUserFolder() const {
  return IncludeTrailingPathDelimiter(FUserFolder.empty() ? SpecialFolder_VerdaneLocalApplicationData() : FUserFolder);
}

// Callers append file names directly to the result. No separator is added after SyntaxDirectory,
// so that value has to end with its own, as "System/Languages/" does.
AnsiString TLanguageManager::GetSystemFolder() const {
  if (!FSystemFolder.empty()) return IncludeTrailingPathDelimiter(FSystemFolder);
  return IncludeTrailingPathDelimiter(ProgramFolder()) + SyntaxDirectory;
}

// Affects only paths built from now on. The languages already listed stay until a Load finds a
// newer ini.
void TLanguageManager::SetFolders(const AnsiString& UserFolder, const AnsiString& SystemFolder) {
  FUserFolder = UserFolder;
  FSystemFolder = SystemFolder;
}

AnsiString TLanguageManager::ResolveFileName(std::string_view Name) {
  // A language without the file has none: never the system folder itself.
  if (Name.empty()) return {};
  AnsiString User = GetUserFolder() + AnsiString(Name);
  // The system path is answered without checking that it exists, so callers that need the file
  // must test for it.
  return FileExists(User) ? User : GetSystemFolder() + AnsiString(Name);
}

// --- Loading and saving ------------------------------------------------------------------------

void TLanguageManager::Load() {
  AnsiString Path = ResolveFileName(IniFileName);
  if (Path.empty() || !FileExists(Path)) return;
  auto Age = ModificationTime(Path);
  if (!Age) return;
  // An ini no newer than the one last read leaves the lists alone, which also keeps the language
  // objects handed out earlier alive.
  if (FIniFileAge && !(*FIniFileAge < *Age)) return;
  FIniFileAge = Age;
  Clear();
  // The order matters. The user folder comes before the system folder because the first file found
  // for a language is kept, and the associations come last because AddAssociation ignores
  // languages that are not listed yet.
  ScanFiles(GetUserFolder(), false);
  ScanFiles(GetSystemFolder(), false);
  ScanFiles(GetUserFolder(), true);
  ScanFiles(GetSystemFolder(), true);
  ReadAssociations();
}

// The files of a folder are taken in name order (letter case ignored), so that the languages are
// listed alike on every file system.
void TLanguageManager::ScanFiles(const AnsiString& Folder, bool Templates) {
  const AnsiString& Ext = Templates ? TemplateFileExtension : SyntaxFileExtension;
  std::vector<AnsiString> Files;
  TSearchRec F;
  if (FindFirst(Folder + "*." + Ext, faAnyFile, F) != 0) return;
  do {
    if (!(F.Attr & faDirectory)) Files.push_back(F.Name);
  } while (FindNext(F) == 0);
  FindClose(F);
  std::ranges::sort(Files, [](const AnsiString& A, const AnsiString& B) { return CompareText(A, B) < 0; });
  for (const AnsiString& File : Files) {
    AnsiString Name = BareName(File);
    // Does nothing when the language is known, so a template joins the language its scheme made,
    // and a template without a scheme makes a language of its own.
    AddLanguage(Name);
    // The user folder is scanned first, and its file stays the language's also where the system
    // folder's copy is spelt in another letter case.
    TLanguage* L = FindLanguage(Name);
    if (!L) continue;  // a file named by blanks only
    AnsiString& Own = Templates ? L->TemplateFileName : L->SyntaxFileName;
    // The first file wins: with "Pascal.syn" in the user folder and "pascal.syn" in the system
    // folder there is one language, "Pascal", using the user's file.
    if (Own.empty()) Own = File;
  }
}

void TLanguageManager::ReadAssociations() {
  AnsiString Path = ResolveFileName(IniFileName);
  if (Path.empty() || !FileExists(Path)) return;
  TMemIniFile Ini(Path);
  TStringList Keys;
  Ini.ReadSection(cFileAssociations, &Keys);
  // Each key is an extension and its value a language name; entries for languages without any file
  // are dropped by AddAssociation.
  for (Integer I = 0; I < Keys.Count(); ++I) {
    AnsiString Key = Keys.Strings(I);
    AddAssociation(Key, Ini.ReadString(cFileAssociations, Key, ""));
  }
}

void TLanguageManager::Save() {
  // Opening the user's existing ini first keeps its other sections. The three sections are erased
  // before being written so that removed languages and associations do not linger, and the file on
  // disk changes only at UpdateFile.
  TMemIniFile Ini(GetUserFolder() + IniFileName);
  Ini.EraseSection(cSyntaxSchemes);
  for (const auto& L : FLanguages) Ini.WriteString(cSyntaxSchemes, L->Name, ResolveFileName(L->SyntaxFileName));
  Ini.EraseSection(cCodeTemplates);
  for (const auto& L : FLanguages) Ini.WriteString(cCodeTemplates, L->Name, ResolveFileName(L->TemplateFileName));
  Ini.EraseSection(cFileAssociations);
  for (const auto& A : FAssociations) Ini.WriteString(cFileAssociations, A->Extension, A->Language);
  Ini.UpdateFile();
}

// --- Queries -----------------------------------------------------------------------------------

AnsiString TLanguageManager::GetLanguageOfExtension(std::string_view Extension, std::string_view) {
  // Associations hold extensions without the dot, so "pas" finds its entry where ".pas" would not.
  AnsiString Ext = Trim(Extension);
  if (Ext.empty()) return {};
  for (const auto& A : FAssociations)
    if (StringsEqual(A->Extension, Ext)) return A->Language;
  return {};
}

// The pointer belongs to the manager and lasts until the language is removed or the lists are
// cleared.
TLanguage* TLanguageManager::FindLanguage(std::string_view Name) const {
  AnsiString Trimmed = Trim(Name);
  if (Trimmed.empty()) return nullptr;
  for (const auto& L : FLanguages)
    if (StringsEqual(L->Name, Trimmed)) return L.get();
  return nullptr;
}

AnsiString TLanguageManager::GetSyntaxFileName(std::string_view Language) {
  TLanguage* L = FindLanguage(Language);
  return L ? ResolveFileName(L->SyntaxFileName) : AnsiString();
}

AnsiString TLanguageManager::GetTemplateFileName(std::string_view Language) {
  TLanguage* L = FindLanguage(Language);
  return L ? ResolveFileName(L->TemplateFileName) : AnsiString();
}

// Only builds the path, whether or not the file exists: for "Pascal" it is the user folder
// followed by "Pascal.syn".
AnsiString TLanguageManager::GetUserSyntaxFileName(std::string_view Language) {
  return ChangeFileExt(GetUserFolder() + AnsiString(Language), "." + SyntaxFileExtension);
}

AnsiString TLanguageManager::GetUserTemplateFileName(std::string_view Language) {
  return ChangeFileExt(GetUserFolder() + AnsiString(Language), "." + TemplateFileExtension);
}

// Compares the name as passed, whereas FindLanguage trims it first.
bool TLanguageManager::IsLanguage(std::string_view Name) {
  return std::any_of(FLanguages.begin(), FLanguages.end(), [&](const auto& L) { return StringsEqual(L->Name, Name); });
}

TLanguage* TLanguageManager::Languages(Integer Index) const {
  return Index >= 0 && Index < LanguageCount() ? FLanguages[size_t(Index)].get() : nullptr;
}

TLanguageAssociation* TLanguageManager::Associations(Integer Index) const {
  return Index >= 0 && Index < AssociationCount() ? FAssociations[size_t(Index)].get() : nullptr;
}

void TLanguageManager::GetExtensionsOfLanguage(std::string_view Language, TStrings* Extensions) {
  for (const auto& A : FAssociations)
    if (StringsEqual(A->Language, Language)) Extensions->Add(A->Extension);
}

// --- Changes -----------------------------------------------------------------------------------

void TLanguageManager::AddLanguage(const AnsiString& Name) {
  if (!IsLanguage(Name)) FLanguages.push_back(std::make_unique<TLanguage>(Name, "", ""));
}

// Records the name only; the file is neither copied nor checked, and the ini is not written until
// Save.
void TLanguageManager::SetSyntaxFile(const AnsiString& Name, std::string_view FileName) {
  for (const auto& L : FLanguages)
    if (StringsEqual(L->Name, Name)) {
      L->SyntaxFileName = ExtractFileName(FileName);
      return;
    }
  FLanguages.push_back(std::make_unique<TLanguage>(Name, FileName, ""));
}

void TLanguageManager::SetTemplateFile(std::string_view Name, std::string_view FileName) {
  for (const auto& L : FLanguages)
    if (StringsEqual(L->Name, Name)) {
      L->TemplateFileName = ExtractFileName(FileName);
      return;
    }
}

// A file that is not there counts as deleted, since a language often has a copy in just one of the
// folders.
void TLanguageManager::DeleteIfExists(const AnsiString& Path, std::vector<AnsiString>& Failures) {
  if (FileExists(Path) && !DeleteFile(Path)) Failures.push_back("cannot delete " + Path);
}

void TLanguageManager::RemoveLanguage(std::string_view Name) { RemoveLanguageAndFiles(Name, true); }

void TLanguageManager::RemoveUserLanguage(std::string_view Name) { RemoveLanguageAndFiles(Name, false); }

void TLanguageManager::RemoveLanguageAndFiles(std::string_view Name, bool Shipped) {
  std::vector<AnsiString> Failures;
  // A copy, because Name may view the text of the very language object that is destroyed below,
  // and it is needed again for the associations.
  AnsiString Removed(Name);
  // The language leaves the list even when one of its files cannot be deleted; the failure is only
  // noted here.
  std::erase_if(FLanguages, [&](const std::unique_ptr<TLanguage>& L) {
    if (!StringsEqual(L->Name, Removed)) return false;
    for (const AnsiString* File : {&L->SyntaxFileName, &L->TemplateFileName}) {
      // Without a file name the path would be the folder itself.
      if (File->empty()) continue;
      DeleteIfExists(GetUserFolder() + *File, Failures);
      if (Shipped) DeleteIfExists(GetSystemFolder() + *File, Failures);
    }
    return true;
  });
  RemoveAssociationsOfLanguage(Removed);
  RaiseFailures(Failures);
}

AnsiString TLanguageManager::MoveToUser(const AnsiString& Name, const AnsiString& Target,
                                        std::vector<AnsiString>& Failures) {
  // The source may be in either folder, so renaming a language moves a shipped file out of the
  // system folder when the user has no copy.
  AnsiString Source = ResolveFileName(Name);
  // With nothing to move the language keeps the name it had, which may be empty.
  if (Source.empty() || !FileExists(Source)) return Name;
  if (RenameFile(Source, Target)) return ExtractFileName(Target);
  // Across file systems a move is a copy and a deletion.
  if (!FileExists(Target) && CopyFile(Source, Target, true)) {
    // The copy is in place, so the language uses it even if the old file stays behind; that is
    // reported as a failure all the same.
    if (!DeleteFile(Source)) Failures.push_back("cannot delete " + Source);
    return ExtractFileName(Target);
  }
  Failures.push_back("cannot move " + Source + " to " + Target);
  return Name;
}

void TLanguageManager::RenameLanguage(std::string_view OldName, const AnsiString& NewName) {
  // Names compare without letter case, so changing "pascal" to "Pascal" finds the new name taken
  // and does nothing.
  if (!IsLanguage(OldName) || IsLanguage(NewName)) return;
  std::vector<AnsiString> Failures;
  for (const auto& L : FLanguages) {
    if (!StringsEqual(L->Name, OldName)) continue;
    L->Name = NewName;
    // The file name recorded is the one MoveToUser answers: "Delphi.syn" after a move for the new
    // name "Delphi", or the old name if the move failed, so the language still points at the
    // existing file.
    L->SyntaxFileName = MoveToUser(L->SyntaxFileName, GetUserSyntaxFileName(NewName), Failures);
    L->TemplateFileName = MoveToUser(L->TemplateFileName, GetUserTemplateFileName(NewName), Failures);
    break;
  }
  // Associations refer to languages by name, not by pointer, and would be orphaned if they were
  // not renamed too.
  for (const auto& A : FAssociations)
    if (StringsEqual(A->Language, OldName)) A->Language = NewName;
  RaiseFailures(Failures);
}

void TLanguageManager::AddAssociation(const AnsiString& Extension, const AnsiString& Language) {
  if (!IsLanguage(Language)) return;
  // Changing the entry in place keeps at most one association per extension, so the lookup by
  // extension has a single answer.
  for (const auto& A : FAssociations)
    if (StringsEqual(A->Extension, Extension)) {
      A->Language = Language;
      return;
    }
  FAssociations.push_back(std::make_unique<TLanguageAssociation>(Extension, Language));
}

void TLanguageManager::RemoveAssociationsOfLanguage(std::string_view Language) {
  std::erase_if(FAssociations, [&](const auto& A) { return StringsEqual(A->Language, Language); });
}

// Destroys the objects, so pointers obtained from Languages or Associations must not be used
// afterwards. FIniFileAge is kept, so clearing alone does not make the next Load read an unchanged
// ini again.
void TLanguageManager::Clear() {
  FAssociations.clear();
  FLanguages.clear();
}

// --- The single manager ------------------------------------------------------------------------

namespace {
// No static destructor: the module's shut-down table frees the manager.
TLanguageManager* Manager = nullptr;
}  // namespace

TLanguageManager* GetLanguageManager() {
  if (!Manager) {
    Manager = new TLanguageManager;
    // These values must be set before Load, which builds its paths and search patterns from them
    // and returns at once if the ini name is empty.
    Manager->SyntaxDirectory = "System/Languages/";
    Manager->TemplateDirectory = "System/Languages/";
    Manager->SyntaxFileExtension = "syn";
    Manager->TemplateFileExtension = "tpl";
    Manager->IniFileName = "Languages.ini";
    Manager->Load();
  }
  return Manager;
}

std::unique_ptr<TSyntaxScheme> CreateBlankSyntaxScheme() {
  auto Scheme = std::make_unique<TSyntaxScheme>();
  TSyntaxBlock* B = Scheme->MainBlock();
  B->Name.clear();
  // The font numbers are reset together with the font table, so that none of them refers to an
  // entry of the emptied table.
  for (Integer* Font :
       {&B->FIText, &B->FIIntNum, &B->FIFloatNum, &B->FIHexNum, &B->FIDirective, &B->FISymbol, &B->FIIdentifier})
    *Font = -1;
  Scheme->FontTable.Clear();
  return Scheme;
}

// The pointer is cleared as the manager is deleted, so a second call does nothing and a later
// GetLanguageManager would build a new manager instead of using a freed one.
void Finalize_Syntax() { delete std::exchange(Manager, nullptr); }

}  // namespace qw
