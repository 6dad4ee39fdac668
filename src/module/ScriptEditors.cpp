#include "module/ScriptEditors.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "base/Exceptions.h"
#include "base/Files.h"
#include "base/SafeCall.h"
#include "base/SpecialFolders.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "module/ScriptDocuments.h"
#include "module/ScriptingServices.h"
#include "rtl/RT_ScriptingSystem.h"
#include "rtl/XCeedApi.h"

namespace qw {

using namespace RT_ClientServerInterface;

QW_CLASS_IMPL(TScriptEditSource, "ScriptEditors")
QW_CLASS_IMPL(TScriptWindow, "ScriptEditors")
QW_CLASS_IMPL(TCustomScriptEditor, "ScriptEditors")
QW_CLASS_IMPL(TScriptEditor, "ScriptEditors")
QW_CLASS_IMPL(TInstrumentScriptEditor, "ScriptEditors")

// -- Breakpoints on moving lines ------------------------------------------------------------------

void TScriptEditSource::SourceChangedHook(TObject* Sender, const TSourceChange& Change) {
  TTextSource::SourceChangedHook(Sender, Change);
  if (Change.Kind == ckText && Change.LinesDelta != 0 && Change.MarksLine >= 0 && Document)
    ShiftBreakPoints(Change);
}

// Runs inside an edit: a host without a breakpoint list leaves the marks to the editor alone.
void TScriptEditSource::ShiftBreakPoints(const TSourceChange& Change) {
  ComPtr<IScriptingSystem> System = GetScriptingSystem();
  ComPtr<IScriptBreakPointList> List = System ? OleCheck(&IScriptingSystem::GetBreakPointList, System) : nullptr;
  if (!List) return;
  const WideString File = Utf8ToWide(Document->FileName());
  const Integer At = Change.MarksLine;
  struct TSuppress {
    TScriptDocument* Document;
    bool Was;
    ~TSuppress() { Document->SuppressBreakPointNotifications = Was; }
  } Suppress{Document, std::exchange(Document->SuppressBreakPointNotifications, true)};
  if (Change.LinesDelta > 0) {
    for (Integer I = 0; I < Change.LinesDelta; ++I) OleCheck(List->LinesShifted(File, At, -1));
    return;
  }
  const Integer Gone = -Change.LinesDelta;
  for (Integer Line = At; Line < At + Gone; ++Line)
    if (OleCheck(&IScriptBreakPointList::Find, List, File, Line)) OleCheck(List->Remove(File, Line));
  for (Integer I = 0; I < Gone; ++I) OleCheck(List->LinesShifted(File, At, 0));
  // Joined lines leave their marks on the line they joined: it shows the host's breakpoint again.
  if (At > Change.FirstLine) Document->ShowHostBreakPointOf(List.Get(), Change.FirstLine);
}

// -- Instrument archives --------------------------------------------------------------------------

namespace {

constexpr char cCodeMember[] = "code";

/// A folder only this user may enter, under the temporary folder, removed with its content.
class TPrivateFolder {
public:
  TPrivateFolder() {
    std::string Template = (std::filesystem::path(GetTempPath()) / "quillwork-instrument-XXXXXX").string();
    if (!mkdtemp(Template.data())) throw EFCreateError("Cannot create a temporary folder for the instrument");
    FPath = Template;
  }
  ~TPrivateFolder() {
    std::error_code Ignored;
    std::filesystem::remove_all(FPath, Ignored);
  }
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;
  AnsiString operator/(const char* Name) const { return (FPath / Name).string(); }
  const std::filesystem::path& Path() const { return FPath; }

private:
  std::filesystem::path FPath;
};

}  // namespace

bool TInstrumentScriptEditor::LoadFromFile(const AnsiString& FileName) {
  if (!FileExists(FileName)) return false;
  {
    TPrivateFolder Members;
    ExtractFilesFromArchive(FileName, Members.Path().string(), "*");
    if (FileExists(Members / cCodeMember)) TTextWindow::LoadFromFile(Members / cCodeMember);
  }
  return SetupSyntaxParser(FileName);
}

bool TInstrumentScriptEditor::SaveToFile(const AnsiString& Kind, const AnsiString& FileName) {
  const AnsiString Current = Source()->FileName;
  const AnsiString From = FileExists(FileName) ? FileName : Current;
  if (From.empty() || !FileExists(From)) return false;
  TPrivateFolder Members;
  if (!ExtractFilesFromArchive(From, Members.Path().string(), "*"))
    throw EFOpenError("Cannot read the instrument " + From);
  bool Saved = false;
  try {
    Saved = TTextWindow::SaveToFile(Kind, Members / cCodeMember);
  } catch (...) {
    Source()->FileName = Current;
    throw;
  }
  Source()->FileName = FileName;
  TStringList Files;
  for (const auto& Entry : std::filesystem::directory_iterator(Members.Path()))
    if (Entry.is_regular_file()) Files.Add(Entry.path().string());
  // The new archive is written under a name of its own beside the file and takes its place in
  // one step; the text stays modified when that fails.
  std::string Written = FileName + ".XXXXXX";
  const int Handle = mkstemp(Written.data());
  if (Handle < 0) throw EFCreateError("Cannot write the instrument " + FileName);
  ::close(Handle);
  DeleteFile(Written);
  std::error_code Error;
  if (CreateZipFile(Written, &Files, false)) std::filesystem::rename(Written, FileName.c_str(), Error);
  else Error = std::make_error_code(std::errc::io_error);
  if (Error) {
    DeleteFile(Written);
    Source()->SetModified(true);
    throw EFCreateError("Cannot write the instrument " + FileName);
  }
  return Saved;
}

}  // namespace qw
