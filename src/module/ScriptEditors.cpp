/*
 * Implements the script panes' highlighting, their drag data, the tracking of breakpoints through
 * edits, and the archive storage of instruments. Identifier colours pass through one style number:
 * the token handler stores the symbol kind in it and the font handler reads it back. Text changes
 * reach the source's hook, which queues those that add or remove lines until the running update
 * ends and then replays them on the host's breakpoint list. Parse results come back through a
 * handler on the global code insight and replace the error marks. Instruments are unpacked into a
 * private temporary folder for each load and save, so the ordinary text window code only meets a
 * plain file.
 */
#include "module/ScriptEditors.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "base/Exceptions.h"
#include "base/Files.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/SpecialFolders.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/Paths.h"
#include "components/editor/ElementStyles.h"
#include "editor/CrossInfoClasses.h"
#include "editor/CrossInfoInterfaces.h"
#include "editor/GlobalCrossInfo.h"
#include "editor/PascalCrossInfo.h"
#include "editor/TextDocumentIntf.h"
#include "module/ScriptDocuments.h"
#include "module/ScriptingServices.h"
#include "host-contract/ClientServerInterface.h"
#include "server/ScriptingSystem.h"
#include "host-contract/Workspace.h"
#include "runtime/Dialogs.h"
#include "runtime/ZipWrapper.h"

namespace qw {

using namespace RT_ClientServerInterface;

QW_CLASS_IMPL(TScriptParser, "ScriptEditors")
QW_CLASS_IMPL(TTextParser, "ScriptEditors")
QW_CLASS_IMPL(TProcessLauncherHGlobalData, "ScriptEditors")
QW_CLASS_IMPL(TScriptView, "ScriptEditors")
QW_CLASS_IMPL(TScriptSource, "ScriptEditors")
QW_CLASS_IMPL(TScriptEditSource, "ScriptEditors")
QW_CLASS_IMPL(TScriptWindow, "ScriptEditors")
QW_CLASS_IMPL(TCustomScriptEditor, "ScriptEditors")
QW_CLASS_IMPL(TScriptEditor, "ScriptEditors")
QW_CLASS_IMPL(TInstrumentScriptEditor, "ScriptEditors")

// -- Highlighting --------------------------------------------------------------------------------

TScriptParser::~TScriptParser() = default;

crossinfo::TCrossInfo* TScriptParser::GetCrossInfo() const {
  return crossinfo::GetGlobalCrossInfo()->FindCrossInfo(FileName());
}

Integer TScriptParser::GetBlockStartCount() {
  return CodeCollapsing ? CodeCollapsing->GetBlockStartCount(CurrentLine) : 0;
}
Integer TScriptParser::GetBlockEndCount() { return CodeCollapsing ? CodeCollapsing->GetBlockEndCount(CurrentLine) : 0; }

TTextParser::TTextParser(TComponent* AOwner) : TScriptParser(AOwner) {
  // The two handlers depend on each other: the first writes 128 plus the symbol kind into the
  // style, and the second accepts only styles built that way. A change of the encoding in one has
  // to be made in the other.
  OnTokenParsing = TTokenParsingEvent(&TTextParser::ClassifyToken, this);
  OnGetFont = TGetFontEvent(&TTextParser::GetIdentifierFont, this);
}

namespace {
/// The token kind of identifiers, as the highlighter reports it.
constexpr Integer cIdentifierToken = 10;
}  // namespace

// The highlighter sees a token without its place, so the unit's own declarations count before the
// language's.
void TTextParser::ClassifyToken(TObject*, Integer TokenKind, Integer& Style, const AnsiString& TokenText) {
  // Only identifier tokens whose style already has the high bit (128 or more) are looked up; the
  // rest keep the style they came with.
  if (Style <= 127 || TokenKind != cIdentifierToken) return;
  crossinfo::TCrossInfo* Info = GetCrossInfo();
  if (!Info) return;
  const WideString Name = Utf8ToWide(TokenText);
  Integer Kind = 0;
  ComPtr<crossinfo::IModuleInfo> Unit = Info->GetModuleInfo(FileName());
  // The language is asked only when the unit does not know the name, or when there is no parsed
  // unit yet. If neither knows it, the style stays as it was.
  if ((Unit && Unit->GetSymbolKind(Name, WideString(), Kind)) || Info->GetSymbolKind(Name, WideString(), Kind))
    Style = Kind + 128;
}

void TTextParser::GetIdentifierFont(TObject*, Integer Style, Byte& FontStyle, TColor& Color) {
  const Integer Kind = Style & 0x7F;
  // The low seven bits are the kind, and the high bit says that it is one. Style 142 gives kind
  // 14, index 1 and so "tdefine"; kinds outside 13 to 18 would index past the table and leave the
  // font and colour untouched.
  if (!(Style & 0x80) || Kind < 13 || Kind >= 13 + Integer(std::size(cSymbolStyleNames))) return;
  if (TEditorElementStyle* Element = EditorGlobalStyles().Find(cSymbolStyleNames[Kind - 13])) {
    Color = Element->ForegroundColor;
    FontStyle = Element->FontStyle;
  }
}

// -- Dragging script text --------------------------------------------------------------------------

bool BuildScriptDragCommand(AnsiString& Process, AnsiString& Parameters) {
  // Each step runs only if the one before gave an object, so the single test of Workspace below
  // covers a missing client, view, scripting system or owner document as well.
  ComPtr<IClient> Host = Client();
  ComPtr<IServerDocumentView> View = Host ? OleCheck(&IClient::GetCurrentView, Host) : nullptr;
  ComPtr<IScriptingSystem> System = View ? GetScriptingSystem() : nullptr;
  ComPtr<IServerDocument> Owner = System ? OleCheck(&IServerDocumentView::GetOwnerDocument, View) : nullptr;
  ComPtr<RT_Workspace::IWorkspace> Workspace = Owner ? GetWorkspace() : nullptr;
  if (!Workspace) return false;
  const WideString FileName = OleCheck(&IServerDocument::GetFileName, Owner);
  ComPtr<RT_Workspace::IDocument> Document =
      OleCheck(&RT_Workspace::IWorkspace::DM_GetDocumentFromPath, Workspace, FileName);
  ComPtr<RT_Workspace::IProject> Project =
      Document ? OleCheck(&RT_Workspace::IDocument::DM_Project, Document) : nullptr;
  if (!Project) return false;
  ComPtr<IScriptFileService> Files = OleCheck(&IScriptingSystem::GetScriptFileService, System);
  if (!Files) return false;
  const AnsiString ProjectName = WideToUtf8(OleCheck(&IScriptFileService::GetProjectName, Files, Project.Get()));
  ComPtr<ScriptModule::IScriptText> Script;
  ComPtr<ITextDocument> Text;
  if (!Supports(Owner, Script) || !Supports(Owner, Text)) return false;
  WideString Selected;
  Text->GetSelectedText(Selected);
  if (Selected.empty()) return false;
  const AnsiString Selection = WideToUtf8(Selected);
  ComPtr<RT_ClientServerInterface::IScriptUnit> Unit = OleCheck(&IScriptFileService::GetScriptUnit, Files, FileName);
  // A negative index means that the selection as a whole is not a procedure name of the unit, so
  // the text itself is run. Its line breaks become spaces: "A;\r\nB;" is sent as "Text=A; B;".
  if (!Unit || OleCheck(&RT_ClientServerInterface::IScriptUnit::IndexOfProcedure, Unit, Selected) < 0) {
    Process = "ScriptingSystem:RunScriptText";
    Parameters = "Text=" + StringReplace(Selection, "\r\n", " ", {rfReplaceAll});
    return true;
  }
  AnsiString File = WideToUtf8(FileName);
  // With a project name the bare file name is sent, as in
  // "ProjectName=Demo|ProcName=Main.pas>Init"; without one the full path stays, as nothing else
  // would tell where the unit is.
  if (!ProjectName.empty()) File = ExtractFileName(File);
  Process = "ScriptingSystem:RunScript";
  Parameters = "ProjectName=" + ProjectName + "|ProcName=" + File + ">" + Selection;
  return true;
}

TObject* TScriptView::CreateDragData() {
  AnsiString Process, Parameters;
  try {
    if (!BuildScriptDragCommand(Process, Parameters)) return nullptr;
  } catch (const Exception&) {
    return nullptr;  // a drag of text goes on without the command
  }
  // The process and its parameters are joined by "?" into one string, for example
  // "ScriptingSystem:RunScriptText?Text=A; B;".
  return new TProcessLauncherHGlobalData(Process + "?" + Parameters);
}

// -- Breakpoints on moving lines ------------------------------------------------------------------

void TScriptSource::SourceChangedHook(TObject* Sender, const TSourceChange& Change) {
  TTextSource::SourceChangedHook(Sender, Change);
  if (Change.Kind == ckText && (ChangedFromLine < 0 || ChangedFromLine > Change.FirstLine))
    ChangedFromLine = Change.FirstLine;
}

TScriptEditSource::TScriptEditSource(TComponent* AOwner) : TScriptSource(AOwner) {
  // The handler holds a plain pointer to this source, so the destructor has to take it off again;
  // otherwise a later parse would call into a destroyed object.
  crossinfo::GetGlobalCrossInfo()->AddUnitParsedHandler(
      crossinfo::TUnitParsedEvent(&TScriptEditSource::UnitParsed, this));
}

TScriptEditSource::~TScriptEditSource() {
  // The global code insight can be gone before the last window at shutdown, and then there is no
  // handler list left to remove from.
  if (crossinfo::GlobalCrossInfoExists())
    crossinfo::GetGlobalCrossInfo()->RemoveUnitParsedHandler(
        crossinfo::TUnitParsedEvent(&TScriptEditSource::UnitParsed, this));
}

void TScriptEditSource::UnitParsed(const AnsiString& FileName, crossinfo::IModuleInfo* Info) {
  // The handler hears of every parsed unit, so the paths are expanded and compared without regard
  // to case to pick out the document's own. A result without an error list leaves the present
  // marks alone.
  ComPtr<crossinfo::IScriptErrorList> Errors;
  if (!Document || !SameText(ExpandFileName(FileName), ExpandFileName(Document->FileName())) || !Supports(Info, Errors))
    return;
  // Clearing and adding the marks form one update, which the scope guard ends even when adding a
  // mark throws.
  BeginUpdate();
  TScopeExit Done([&] { EndUpdate(); });
  ClearErrorMarks();
  for (const TScriptError& E : Errors->GetErrors()) AddErrorMark({E.Column, E.Line}, E.Length, E.Message);
}

void TScriptEditSource::SourceChangedHook(TObject* Sender, const TSourceChange& Change) {
  TScriptSource::SourceChangedHook(Sender, Change);
  if (!Document) return;
  const bool Lines = Change.Kind == ckText && Change.LinesDelta != 0 && Change.MarksLine >= 0;
  // Changes are queued even outside an update. In that case the test below lets them through at
  // once; inside one they wait for a call of this hook that finds the update count back at zero.
  if (Lines) FPendingLines.push_back(Change);
  // The changes of one edit arrive inside an update, whose end tells its states.
  if (FPendingLines.empty() || UpdateCount() > 0) return;
  // The queue is emptied before the host is called, so a failure or a nested change cannot replay
  // the same lines.
  const std::vector<TSourceChange> Changes = std::exchange(FPendingLines, {});
  // The edit itself has happened: a failure of the host's list is shown, never let into the editor.
  try {
    ShiftBreakPoints(Changes);
  } catch (const Exception& E) {
    ShowError(E.Message);
  }
}

// Runs after an edit: a host without a breakpoint list leaves the marks to the editor alone.
void TScriptEditSource::ShiftBreakPoints(std::span<const TSourceChange> Changes) {
  ComPtr<IScriptingSystem> System = GetScriptingSystem();
  ComPtr<IScriptBreakPointList> List = System ? OleCheck(&IScriptingSystem::GetBreakPointList, System) : nullptr;
  if (!List) return;
  const WideString File = Utf8ToWide(Document->FileName());
  // Lines that go take their breakpoints with them; the list's own notifications of that are
  // ignored, for the editor's marks have gone already (and the line now at that place may have one).
  auto Gone = [&](Integer From, Integer Count) {
    // No lines are shifted while this loop runs, so the line numbers stay valid throughout.
    // Callers must call it before Shift, or breakpoints from below would move into the range and
    // be removed too.
    for (Integer Line = From; Line < From + Count; ++Line)
      if (OleCheck(&IScriptBreakPointList::Find, List, File, Line)) OleCheck(List->Remove(File, Line));
  };
  // Restores the earlier value rather than false, on normal return and when a host call throws, so
  // an outer suppression stays in force.
  struct TSuppress {
    TScriptDocument* Document;
    bool Was;
    ~TSuppress() { Document->SuppressBreakPointNotifications = Was; }
  } Suppress{Document, std::exchange(Document->SuppressBreakPointNotifications, true)};
  auto Shift = [&](Integer At, Integer Delta) {
    // The host is told once for each line, with -1 for an added line and 0 for a removed one; a
    // delta of 0 makes no call.
    for (Integer I = 0; I < std::abs(Delta); ++I) OleCheck(List->LinesShifted(File, At, Delta > 0 ? -1 : 0));
  };
  // A selection replaced: lines that went and as many that came at the same place are the same
  // lines with new text, and keep their breakpoints; only the difference moves the lines below.
  if (Changes.size() == 2 && Changes[0].LinesDelta < 0 && Changes[1].LinesDelta > 0 &&
      Changes[0].MarksLine == Changes[1].MarksLine) {
    const Integer At = Changes[0].MarksLine, Went = -Changes[0].LinesDelta, Came = Changes[1].LinesDelta;
    const Integer Kept = std::min(Went, Came);
    if (Went > Kept) Gone(At + Kept, Went - Kept);
    Shift(At + Kept, Came - Went);
    // The editor dropped the marks of the kept lines when their old text went, though the host
    // still has the breakpoints, so the marks are drawn again from the list.
    for (Integer Line = At; Line < At + Kept; ++Line) Document->ShowHostBreakPointOf(List.Get(), Line);
    if (At > Changes[0].FirstLine) Document->ShowHostBreakPointOf(List.Get(), Changes[0].FirstLine);
    return;
  }
  for (const TSourceChange& Change : Changes) {
    const Integer At = Change.MarksLine;
    if (Change.LinesDelta < 0) Gone(At, -Change.LinesDelta);
    Shift(At, Change.LinesDelta);
    // Joined lines leave their marks on the line they joined: it shows the host's breakpoint again.
    if (Change.LinesDelta < 0 && At > Change.FirstLine) Document->ShowHostBreakPointOf(List.Get(), Change.FirstLine);
  }
}

// -- Instrument archives --------------------------------------------------------------------------

namespace {

constexpr char cCodeMember[] = "code";

/// A folder only this user may enter, under the temporary folder, removed with its content.
class TPrivateFolder {
public:
  TPrivateFolder() {
    // mkdtemp writes the generated name over the six X characters, so the template must be a
    // modifiable string; the folder is created with access for its owner only.
    std::string Template = (std::filesystem::path(GetTempPath()) / "quillwork-instrument-XXXXXX").string();
    if (!mkdtemp(Template.data())) throw EFCreateError("Cannot create a temporary folder for the instrument");
    FPath = Template;
  }
  ~TPrivateFolder() {
    // The overload with an error code keeps the destructor from throwing, which matters while
    // another exception is unwinding; a folder that cannot be removed is left behind.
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
    // The inner block removes the extracted files as soon as the text is in memory. The parser is
    // then set up with the archive's own name, not the temporary one.
    TPrivateFolder Members;
    ExtractFilesFromArchive(FileName, Members.Path().string(), "*");
    if (FileExists(Members / cCodeMember)) TTextWindow::LoadFromFile(Members / cCodeMember);
  }
  return SetupSyntaxParser(FileName);
}

bool TInstrumentScriptEditor::SaveToFile(const AnsiString& Kind, const AnsiString& FileName) {
  const AnsiString Current = Source()->FileName;
  // An existing target supplies the members; a new name takes them from the file the window has
  // open.
  const AnsiString From = FileExists(FileName) ? FileName : Current;
  if (From.empty() || !FileExists(From)) return false;
  // The old members are unpacked before the text is saved, so the new "code" overwrites the old
  // one and not the other way round.
  TPrivateFolder Members;
  if (!ExtractFilesFromArchive(From, Members.Path().string(), "*"))
    throw EFOpenError("Cannot read the instrument " + From);
  bool Saved = false;
  try {
    Saved = TTextWindow::SaveToFile(Kind, Members / cCodeMember);
  } catch (...) {
    // The base save was given the temporary path, so the source gets its former name back before
    // the error goes on; that path disappears with the folder.
    Source()->FileName = Current;
    throw;
  }
  Source()->FileName = FileName;
  // The list is gathered after the text is saved, so "code" is packed even when the old archive
  // had no such member.
  TStringList Files;
  for (const auto& Entry : std::filesystem::directory_iterator(Members.Path()))
    if (Entry.is_regular_file()) Files.Add(Entry.path().string());
  // The new archive is written under a name of its own beside the file and takes its place in
  // one step; the text stays modified when that fails.
  std::string Written = FileName + ".XXXXXX";
  // The name is made beside the target because a rename replaces a file in one step only within
  // one file system.
  const int Handle = mkstemp(Written.data());
  if (Handle < 0) throw EFCreateError("Cannot write the instrument " + FileName);
  ::close(Handle);
  DeleteFile(Written);
  std::error_code Error;
  // A failed packing is turned into an error code, so it shares the clean-up below with a failed
  // rename; in both cases the target file has not been replaced.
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
