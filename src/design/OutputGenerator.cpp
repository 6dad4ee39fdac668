// The output generator framework: the generator, the page renderer and its pages, the file maker.
#include "design/OutputGenerator.h"

#include <cstring>

#include "base/Exceptions.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "platform/Window.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/ClientServerInterface.h"
#include "design/PCBApi.h"
#include "host-contract/Workspace.h"
#include "runtime/Dialogs.h"
#include "runtime/StatusBar.h"
#include "host-contract/VFSAPI.h"
#include "ui/Forms.h"

namespace qw {

using namespace RT_Workspace;
using namespace RT_OutputGenerator;

// Carries out output generation for a host, with creator functions supplying the concrete
// settings, forms, file makers and page renderers. Initialize stores the host's callback, project
// and document path, loads the board and creates the settings; after that RunGenerator has a file
// maker write files, and GeneratePages has a renderer fill the generator's page list. The renderer
// walks documents, page sets and tiles by counts kept in a raw block shared with the host. Pages
// outlive their renderer and stay until the next GeneratePages or the generator's end. The
// interface methods run their bodies inside SafeCall and return its HRESULT.
QW_CLASS_IMPL(TGeneratedPage, "RT_OutputGenerator")
QW_CLASS_IMPL(TDocumentToPrint, "RT_OutputGenerator")
QW_CLASS_IMPL(TPageRenderer, "RT_OutputGenerator")
QW_CLASS_IMPL(TOutputGenerator, "RT_OutputGenerator")
QW_CLASS_IMPL(TOutputFileMaker, "RT_OutputGenerator")

namespace {

// Table entries have the layout of TOutputDocumentData, so the struct's size is the distance
// between them, and changing the struct changes the shared block.
constexpr size_t cJobEntrySize = sizeof(TOutputDocumentData);
// Two integers precede the entries: the page set count at offset 0 and the document count at
// offset 4.
constexpr size_t cJobHeaderSize = 8;

// Copies the bytes instead of casting the pointer, so a value in the block needs no alignment.
Integer ReadInt(const Byte* P) {
  Integer V;
  std::memcpy(&V, P, sizeof V);
  return V;
}

void WriteInt(Byte* P, Integer V) { std::memcpy(P, &V, sizeof V); }

WideString W(std::string_view S) { return Utf8ToWide(S); }

// Null when the client has no current generator or the object does not support IOutputGenerator;
// callers test for this.
ComPtr<IOutputGenerator> CurrentOutputGenerator() {
  ComPtr<IOutputGenerator> Result;
  if (ComPtr<IInterface> Current = ClientProcs::ClientAPI_GetCurrentOutputGenerator()) Supports(Current, Result);
  return Result;
}

/// A folder path of the host's file system split into its three parts, the last one replaced.
AnsiString ReplaceLastPart(std::string_view AFolder, std::string_view ALastPart) {
  AnsiString Part1, Part2, Part3;
  // The separator is added before the split, so that the path is split as a folder and not as one
  // ending in a file name.
  VFSAPI::VFS_ProcessPath(VFS_AddPathSeparator(AFolder), Part1, Part2, Part3);
  return VFSAPI::VFS_MakePath(Part1, Part2, ALastPart);
}

}  // namespace

// -- The job table ---------------------------------------------------------------------------------

Integer TOutputJobTable::PageSetCount() const { return std::max(ReadInt(FBlock), 0); }
// Stored as given; a negative count reads back as zero.
void TOutputJobTable::SetPageSetCount(Integer Value) { WriteInt(FBlock, Value); }

// Clamped on reading as well as on writing, because the block can come from the host with any
// number in it. Loops over documents thus stay inside the table.
Integer TOutputJobTable::DocumentCount() const { return std::clamp(ReadInt(FBlock + 4), 0, cMaxJobDocuments); }

void TOutputJobTable::SetDocumentCount(Integer Value) { WriteInt(FBlock + 4, std::clamp(Value, 0, cMaxJobDocuments)); }

// AOffset is a byte offset inside the entry and is not checked; only the document number is.
// Document 2 is read at 8 + 2 * cJobEntrySize + AOffset. A document out of range and a negative
// value both give 0.
Integer TOutputJobTable::EntryValue(Integer ADocument, size_t AOffset) const {
  if (ADocument < 0 || ADocument >= cMaxJobDocuments) return 0;
  return std::max(ReadInt(FBlock + cJobHeaderSize + size_t(ADocument) * cJobEntrySize + AOffset), 0);
}

void TOutputJobTable::SetTiles(Integer ADocument, Integer AColumns, Integer ARows) {
  if (ADocument < 0 || ADocument >= cMaxJobDocuments) return;
  Byte* Entry = FBlock + cJobHeaderSize + size_t(ADocument) * cJobEntrySize;
  // Columns are written at byte 24 of the entry and rows at byte 28, so these offsets have to
  // agree with the fields of TOutputDocumentData.
  WriteInt(Entry + 24, AColumns);
  WriteInt(Entry + 28, ARows);
}

TOutputDocumentData TOutputJobTable::Entry(Integer ADocument) const {
  // Stays zeroed for a document number outside the table.
  TOutputDocumentData Data{};
  if (ADocument >= 0 && ADocument < cMaxJobDocuments)
    std::memcpy(&Data, FBlock + cJobHeaderSize + size_t(ADocument) * cJobEntrySize, cJobEntrySize);
  return Data;
}

// -- Pages -----------------------------------------------------------------------------------------

TGeneratedPage::TGeneratedPage(TPageRenderer* APageRenderer)
    : FPageRenderer(APageRenderer), FMetafile(std::make_unique<TPageMetafile>()) {
  // The size is settled before the canvas is created on the metafile. Without a renderer the
  // metafile keeps its own size and the canvas gets 0 as reference device.
  if (APageRenderer && APageRenderer->SetMetafileSize)
    FMetafile->SetSize(APageRenderer->MetafileWidth, APageRenderer->MetafileHeight);
  FCanvas = std::make_unique<TPageCanvas>(FMetafile.get(), APageRenderer ? APageRenderer->ReferenceDevice : 0);
}

// Frees the canvas while the metafile still exists, whatever the order of the members. Run may
// have closed the page already; a second call does nothing.
TGeneratedPage::~TGeneratedPage() { ClosePage(); }

// Ends the drawing: the canvas goes, while the metafile stays for GetPageHandle.
void TGeneratedPage::ClosePage() { FCanvas.reset(); }

// This and the getters below answer from values stored in the page itself, so the host can call
// them after the renderer is gone.
HRESULT TGeneratedPage::GetDocumentData(TOutputDocumentData& Value) {
  return SafeCall([&] { Value = DocumentData; });
}
HRESULT TGeneratedPage::GetUniqueKey(WideString* Result) {
  return SafeCall([&] { *Result = W(UniqueKey); });
}
HRESULT TGeneratedPage::GetTileRectangle(TOutputRectangle& Value) {
  return SafeCall([&] { Value = TileRectangle; });
}
HRESULT TGeneratedPage::GetInputValues(TOutputInputValues& Value) {
  return SafeCall([&] { Value = InputValues; });
}
HRESULT TGeneratedPage::GetWindowWidth(Integer* Result) {
  return SafeCall([&] { *Result = WindowWidth; });
}
HRESULT TGeneratedPage::GetWindowHeight(Integer* Result) {
  return SafeCall([&] { *Result = WindowHeight; });
}
HRESULT TGeneratedPage::GetViewPort(TOutputRectangle& Value) {
  return SafeCall([&] { Value = ViewPort; });
}
HRESULT TGeneratedPage::GetBoardOffSet(TOutputOffset& Value) {
  return SafeCall([&] { Value = BoardOffSet; });
}

// -- Documents of a job ----------------------------------------------------------------------------

TDocumentToPrint::TDocumentToPrint(IDocument* ADocument) : Document(ADocument) {
  if (!Document || OleCheck(&IDocument::DM_DocumentIsLoaded, Document)) return;
  // Marks a document that this object loads itself, as opposed to one that was loaded before.
  BackgroundLoaded = true;
  SetStatusBarState(1, u"Background Loading " + OleCheck(&IDocument::DM_FileName, Document));
  OleCheck(&IDocument::DM_LoadDocument, Document);
  SetStatusBarState(1, WideString());
}

// -- The page renderer -----------------------------------------------------------------------------

TPageRenderer::TPageRenderer(TOutputSettings* ASettings, const TOutputJobBlocks& ABlocks,
                             TGeneratedPageList& ARenderedPages)
    : FSettings(ASettings),
      FInputValues(ABlocks.InputValues),
      FJobTable(ABlocks.OutputValues),
      FRenderedPages(ARenderedPages) {
  // Either block may be absent. One zeroed buffer, with the input part first and the output part
  // behind it, stands in for what is missing. The buffer must not be resized later, since
  // FInputValues and FJobTable may point into it.
  if (!FInputValues || !ABlocks.OutputValues) {
    FScratch.assign(cOutputInputValuesSize + cOutputOutputValuesSize, 0);
    if (!FInputValues) FInputValues = FScratch.data();
    if (!ABlocks.OutputValues) FJobTable = TOutputJobTable(FScratch.data() + cOutputInputValuesSize);
  }
}

TPageRenderer::~TPageRenderer() { FreeDocuments(); }

// The list holds the objects as plain pointers, so they are deleted before it is cleared. The
// destructor, PostProcessJob and LoadRequiredDocuments all come through here, and an empty list is
// fine.
void TPageRenderer::FreeDocuments() {
  for (Integer I = 0; I < FDocuments.Count(); ++I) delete FDocuments.Objects(I);
  FDocuments.Clear();
}

ComPtr<IOutputGenerator> TPageRenderer::OutputGenerator() { return CurrentOutputGenerator(); }

WideString TPageRenderer::DocumentPath() {
  ComPtr<IOutputGenerator> G = OutputGenerator();
  return G ? OleCheck(&IOutputGenerator::GetDocumentPath, G) : WideString();
}

ComPtr<IProject> TPageRenderer::Project() {
  ComPtr<IOutputGenerator> G = OutputGenerator();
  return G ? OleCheck(&IOutputGenerator::GetProject, G) : nullptr;
}

// Two documents of 3 columns by 2 rows with one page set give 2 * 3 * 2 * 1 = 12 pages.
Integer TPageRenderer::GetTotalPageCount() const {
  Integer Total = 0;
  for (Integer D = 0; D < FJobTable.DocumentCount(); ++D)
    Total += FJobTable.Columns(D) * FJobTable.Rows(D) * FJobTable.PageSetCount();
  return Total;
}

void TPageRenderer::Run() {
  BeginStatusBarMode();
  // Leaves status bar mode on each way out, be it the early return, the normal end or an
  // exception.
  TScopeExit End([] { EndStatusBarMode(); });
  if (!PreProcessJob()) return;
  // Taken once, before the first page, so the tile counts have to be in the table when
  // PreProcessJob returns. The loops below read the table afresh, and a later change would make
  // their pages differ from this total.
  const Integer Total = GetTotalPageCount();
  Integer PageNumber = 1;
  for (Integer D = 0; D < FJobTable.DocumentCount(); ++D) {
    PreProcessDocument(D);
    for (Integer S = 0; S < FJobTable.PageSetCount(); ++S) {
      PreProcessPageSet(S);
      // Rows run from the highest Y down and columns from left to right. With 3 columns and 2
      // rows, pages 1 to 3 have Y = 1 and X = 0, 1, 2, and pages 4 to 6 have Y = 0.
      for (Integer Y = FJobTable.Rows(D) - 1; Y >= 0; --Y)
        for (Integer X = 0; X < FJobTable.Columns(D); ++X) {
          // The page joins the list before it is drawn. The plain pointer stays good while the
          // list grows, since only the owning pointers move and not the pages.
          FRenderedPages.push_back(std::make_unique<TGeneratedPage>(this));
          TGeneratedPage* Page = FRenderedPages.back().get();
          PreProcessPage(X, Y);
          RenderPage(Page, X, Y, D, S, PageNumber, Total);
          PostProcessPage(X, Y);
          // Copied after the drawing, so the page keeps the table entry and input values as
          // RenderPage and PostProcessPage left them.
          Page->DocumentData = FJobTable.Entry(D);
          std::memcpy(&Page->InputValues, FInputValues, cOutputInputValuesSize);
          ++PageNumber;
        }
      PostProcessPageSet(S);
    }
    PostProcessDocument(D);
  }
  // The canvases are freed before the pages' metafile handles are given to the host.
  for (auto& Page : FRenderedPages) Page->ClosePage();
  PostProcessJob();
}

// Prepares the counts that Run loops over. It returns false for an empty document kind or when no
// document matches; Run then ends without pages and without PostProcessJob, and the destructor
// frees what was collected.
bool TPageRenderer::PreProcessJob() {
  const AnsiString Kind = ReturnDocumentKind();
  if (Kind.empty()) return false;
  LoadRequiredDocuments(Kind);
  FJobTable.SetPageSetCount(1);
  // The table caps this number, so documents beyond cMaxJobDocuments get no pages.
  FJobTable.SetDocumentCount(FDocuments.Count());
  return FJobTable.DocumentCount() > 0;
}

bool TPageRenderer::PostProcessJob() {
  FreeDocuments();
  return true;
}

bool TPageRenderer::PreProcessDocument(Integer Index) {
  if (ComPtr<IOutputGenerator> G = OutputGenerator()) {
    // The document about to be drawn becomes the generator's document path. The notification then
    // reads the path back, so both name the same file.
    OleCheck(&IOutputGenerator::SetDocumentPath, G, W(GetDocumentByIndex(Index)));
    OleCheck(&IOutputGenerator::Notify_BeginPrintingDocument, G, OleCheck(&IOutputGenerator::GetDocumentPath, G));
  }
  return true;
}

bool TPageRenderer::PostProcessDocument(Integer) {
  if (ComPtr<IOutputGenerator> G = OutputGenerator())
    OleCheck(&IOutputGenerator::Notify_FinishPrintingDocument, G, OleCheck(&IOutputGenerator::GetDocumentPath, G));
  return true;
}

// The string under which LoadRequiredDocuments files a document; by default this is its file name
// alone, without the folder.
AnsiString TPageRenderer::ReturnDocumentSortKey(IDocument* ADocument) {
  return WideToUtf8(OleCheck(&IDocument::DM_FileName, ADocument));
}

// Collects the project's documents of the wanted kind, starting from an empty list. Without a
// generator or project the list stays empty, and PreProcessJob returns false.
void TPageRenderer::LoadRequiredDocuments(const AnsiString& ADocumentKind) {
  FreeDocuments();
  ComPtr<IProject> P = Project();
  if (!P) return;
  const WideString Kind = W(ADocumentKind);
  // Read before this job's PreProcessDocument calls replace the generator's path.
  const WideString Own = DocumentPath();
  // The count and item methods come in as member pointers, so one loop serves logical, physical
  // and generated documents. Kinds and paths are compared without regard to case.
  auto Take = [&](HRESULT (IProject::*Count)(Integer*), HRESULT (IProject::*At)(Integer, IDocument**)) {
    const Integer N = OleCheck(Count, P);
    for (Integer I = 0; I < N; ++I) {
      ComPtr<IDocument> D = OleCheck(At, P, I);
      if (!D || !WideSameText(OleCheck(&IDocument::DM_DocumentKind, D), Kind)) continue;
      if (OwnDocumentOnly && !WideSameText(OleCheck(&IDocument::DM_FullPath, D), Own)) continue;
      // Creating the entry also loads a document that is not loaded yet, so the filters above come
      // first and spare the others that cost.
      FDocuments.AddObject(ReturnDocumentSortKey(D.Get()), new TDocumentToPrint(D.Get()));
    }
  };
  if (UseLogicalDocuments) Take(&IProject::DM_LogicalDocumentCount, &IProject::DM_LogicalDocuments);
  if (UsePhysicalDocuments) Take(&IProject::DM_PhysicalDocumentCount, &IProject::DM_PhysicalDocuments);
  if (UseGeneratedDocuments) Take(&IProject::DM_GeneratedDocumentCount, &IProject::DM_GeneratedDocuments);
}

// An index out of range gives null instead of an exception, and GetDocumentByIndex turns that into
// an empty string.
ComPtr<IDocument> TPageRenderer::GetDMDocumentByIndex(Integer Index) {
  if (Index < 0 || Index >= FDocuments.Count()) return {};
  auto* D = static_cast<TDocumentToPrint*>(FDocuments.Objects(Index));
  return D ? D->Document : nullptr;
}

AnsiString TPageRenderer::GetDocumentByIndex(Integer Index) {
  ComPtr<IDocument> D = GetDMDocumentByIndex(Index);
  return D ? WideToUtf8(OleCheck(&IDocument::DM_FullPath, D)) : AnsiString();
}

void TPageRenderer::ShowError(std::string_view S) { Log_OutputerError(S); }

// -- The generator ---------------------------------------------------------------------------------

TOutputGenerator::~TOutputGenerator() {
  // Comes first, so that CurrentOutputGenerator does not return this object while its parts are
  // being freed.
  ClientProcs::ClientAPI_SetCurrentOutputGenerator(nullptr);
  FOutputSettings.reset();
  FOutputPreferences.reset();
  UnloadAndFreePCB();
  FRenderedPages.clear();
  FProject = nullptr;
}

// Without a callback, notifications are dropped silently. A nonzero answer from the host becomes
// an exception, which stops the work that was being reported.
void TOutputGenerator::Notify(TOutputNotificationKind AKind, std::string_view AData) {
  if (!FNotifyCallback) return;
  // A string_view need not end in a zero, but the callback takes a C string, hence the copy.
  const AnsiString Data(AData);
  if (FNotifyCallback(FCallBackHandle, AKind, Data.c_str()) != 0)
    throw Exception("The host refused the output notification");
}

void TOutputGenerator::AllowGenerateCancel() {
  if (FAllowCancel && FAllowCancel() != 0) throw Exception("The host refused to allow cancelling");
}

// The host answers twice: the return code tells whether the question could be answered, and the
// byte tells whether to cancel. Until SetCancelCallbacks has supplied a callback the answer is
// false.
bool TOutputGenerator::CheckGenerateCancelled() {
  if (!FCheckCancelled) return false;
  Byte Cancelled = 0;
  if (FCheckCancelled(&Cancelled) != 0) throw Exception("The host could not tell whether to cancel");
  return Cancelled != 0;
}

void TOutputGenerator::UnloadAndFreePCB() {
  FBoard.reset();
  FBoardHandle = 0;
}

// Looks the board up by FDocumentPath and wraps its handle. The former board is freed first, which
// also sets the handle to zero for the case that no lookup takes place.
void TOutputGenerator::LoadPCB() {
  UnloadAndFreePCB();
  // The editor takes the path as a short string: a longer path names no open board.
  EnsurePcbApiBound();
  // The limit counts bytes: a path of 255 is looked up, one of 256 leaves the handle at zero.
  if (FDocumentPath.size() <= 255) {
    TPcbShortString<255> Path;
    Path.Set(FDocumentPath);
    FBoardHandle = PcbCall(RT_PCBApi::PcbApi_GetBoardHandleFromFullFileName, &Path);
  }
  BindPcbApi();
  // The wrapper is made for a zero handle too, so a non-null FBoard does not mean that a board was
  // found.
  FBoard = std::make_unique<TPcbBoard>(FBoardHandle);
  FBoard->Exchange(1);
}

void TOutputGenerator::Export_ToParameterSet(TStringList* AParameterSet) {
  if (FOutputSettings) FOutputSettings->Export_ToParameterSet(AParameterSet);
}

void TOutputGenerator::Import_FromParameterSet(TStringList* AParameterSet) {
  if (FOutputSettings) FOutputSettings->Import_FromParameterSet(AParameterSet);
}

// The transfer calls go through here, so using them outside ParameterTransferBegin and
// ParameterTransferEnd throws instead of touching a null set.
TStringList& TOutputGenerator::OpenParameterSet() {
  if (!FParameterSet) throw Exception("No parameter transfer is open");
  return *FParameterSet;
}

// Answers false without a creator or when the creator returns null. True is written as -1, which
// sets all bits of a WordBool.
HRESULT TOutputGenerator::RunGenerator(WordBool* Result) {
  return SafeCall([&] {
    *Result = false;
    if (!FileMakerCreator) return;
    std::unique_ptr<TOutputFileMaker> Maker(FileMakerCreator(FOutputSettings.get()));
    if (!Maker) return;
    // Has to be set before Generate, because the maker's constructor leaves it at "None".
    Maker->MediumType = FOutputMediumType;
    Maker->Generate();
    *Result = Maker->GetOutputStatus() ? -1 : 0;
  });
}

HRESULT TOutputGenerator::RunPropertiesForm(WordBool* Result) {
  return SafeCall([&] {
    *Result = false;
    if (!PropertiesFormCreator) return;
    // The form is released through Free and not delete, whichever way the lambda is left.
    std::unique_ptr<TOutputPropertiesForm, void (*)(TObject*)> Form(PropertiesFormCreator(FOutputSettings.get()),
                                                                    &Free);
    // PreProcess can keep the form from being shown, and the result then stays false.
    if (!Form || !Form->PreProcess()) return;
    Form->SetState_Controls();
    const bool Ok = Form->ShowModal() == mrOk;
    *Result = Ok ? -1 : 0;
    // The result reports only that OK was pressed. The controls are read back only if PostProcess
    // agrees as well.
    if (Ok && Form->PostProcess()) Form->GetState_Controls();
  });
}

HRESULT TOutputGenerator::RunPreferencesForm(WordBool* Result) {
  return SafeCall([&] {
    *Result = false;
    if (!PreferencesFormCreator) return;
    std::unique_ptr<TOutputPreferencesForm, void (*)(TObject*)> Form(PreferencesFormCreator(FOutputPreferences.get()),
                                                                     &Free);
    if (!Form) return;
    Form->SetState_Controls();
    const bool Ok = Form->ShowModal() == mrOk;
    *Result = Ok ? -1 : 0;
    // There are no PreProcess and PostProcess steps here, so OK alone decides whether the controls
    // are read back.
    if (Ok) Form->GetState_Controls();
  });
}

HRESULT TOutputGenerator::RunWizard(Integer X, Integer Y, TDialogResult* Result) {
  return SafeCall([&] {
    *Result = eDialogResultCancel;
    if (!WizardCreator) return;
    std::unique_ptr<TOutputWizard, void (*)(TObject*)> Wizard(WizardCreator(FOutputSettings.get(), X, Y), &Free);
    if (!Wizard) return;
    Wizard->SetState_Controls();
    // With Name "Plot" and the path C:\work\main.doc, the caption reads "Plot Output [main.doc]".
    Wizard->SetCaption(Name + " Output [" + ExtractFileName(FDocumentPath) + "]");
    const Integer Modal = Wizard->ShowModal();
    // mrNo stands for going back. The controls are read for OK and for back, so entries survive a
    // step backwards; any other way of closing gives cancel and drops them.
    if (Modal == mrOk || Modal == mrNo) {
      *Result = Modal == mrOk ? eDialogResultOK : eDialogResultBack;
      Wizard->GetState_Controls();
    }
  });
}

// Opens a parameter transfer with a set filled from the settings. The host may read it, or clear
// it and add its own, and ParameterTransferEnd hands the result to the settings. Beginning again
// while one is open discards the earlier set.
HRESULT TOutputGenerator::ParameterTransferBegin() {
  return SafeCall([&] {
    FParameterSet = std::make_unique<TStringList>();
    Export_ToParameterSet(FParameterSet.get());
  });
}

HRESULT TOutputGenerator::GetParameterCount(Integer* Result) {
  return SafeCall([&] { *Result = OpenParameterSet().Count(); });
}

HRESULT TOutputGenerator::GetParameterValue(Integer Index, WideString* Result) {
  return SafeCall([&] {
    TStringList& Set = OpenParameterSet();
    // Valid indexes run from 0 to Count - 1; an empty set rejects every index.
    if (Index < 0 || Index >= Set.Count()) throw EStringListError("List index out of bounds (%d)", {Index});
    *Result = W(Set.Strings(Index));
  });
}

HRESULT TOutputGenerator::AddParameter(const WideString& Value) {
  return SafeCall([&] { OpenParameterSet().Add(WideToUtf8(Value)); });
}

HRESULT TOutputGenerator::ClearParameters() {
  return SafeCall([&] { OpenParameterSet().Clear(); });
}

HRESULT TOutputGenerator::ParameterTransferEnd() {
  return SafeCall([&] {
    // Moved out first, so the transfer is closed even if the import throws.
    std::unique_ptr<TStringList> Set = std::move(FParameterSet);
    if (!Set) throw Exception("No parameter transfer is open");
    Import_FromParameterSet(Set.get());
  });
}

HRESULT TOutputGenerator::GetName(WideString* Result) {
  return SafeCall([&] { *Result = W(Name); });
}

HRESULT TOutputGenerator::Initialize(Pointer NotifyCallback, Integer CallBackHandle, IProject* Project,
                                     const WideString& PredefinedOutput, const WideString& DocumentPath) {
  return SafeCall([&] {
    // Makes the host's main window the application's handle, so that dialogs shown from here
    // belong to it. Without a client, a handle or an Application this step is skipped.
    if (ComPtr<IClient> C = Client())
      if (const HWND Main = HWND(OleCheck(&IClient::GetMainWindowHandle, C)); Main && Application)
        Application->SetHandle(Main);
    BindPcbApi();
    FNotifyCallback = reinterpret_cast<TOutputNotifyCallback>(NotifyCallback);
    FProject = Project;
    FDocumentPath = WideToUtf8(DocumentPath);
    FPredefinedOutput = WideToUtf8(PredefinedOutput);
    FCallBackHandle = CallBackHandle;
    // LoadPCB searches by FDocumentPath, so the path is stored above. The settings are created
    // afterwards and receive a generator that already has its project, path and board.
    LoadPCB();
    // Without a creator the plain base classes are used. A creator may also return null, which is
    // why the settings are tested before they are initialised.
    FOutputSettings.reset(SettingsCreator ? SettingsCreator(this) : TOutputSettings::New<TOutputSettings>(this));
    FOutputPreferences.reset(PreferencesCreator ? PreferencesCreator(this)
                                                : TOutputPreferences::New<TOutputPreferences>(this));
    if (FOutputSettings) FOutputSettings->InitializeFromDefaultOutput();
  });
}

HRESULT TOutputGenerator::SetCancelCallbacks(Pointer AllowCancel, Pointer CheckCancelled) {
  return SafeCall([&] {
    FAllowCancel = reinterpret_cast<TOutputAllowCancelCallback>(AllowCancel);
    FCheckCancelled = reinterpret_cast<TOutputCheckCancelledCallback>(CheckCancelled);
  });
}

HRESULT TOutputGenerator::SetOutputPath(const WideString& ATargetFolder) {
  return SafeCall([&] {
    FTargetFolder = WideToUtf8(ATargetFolder);
    // A folder that does not exist gives way to the document's own: for C:\work\main.doc the
    // target becomes C:\work\. The fallback reads FDocumentPath, so Initialize has to come before
    // this call.
    if (!VFSAPI::VFS_DirectoryExists(FTargetFolder))
      FTargetFolder = VFS_AddPathSeparator(ExtractFileDir(FDocumentPath));
  });
}

HRESULT TOutputGenerator::SetOutputMediumType(const WideString& OutputMediumType) {
  return SafeCall([&] { FOutputMediumType = WideToUtf8(OutputMediumType); });
}

HRESULT TOutputGenerator::GeneratePages(Pointer InputValues, Pointer PageOptions, Pointer ExtraValues,
                                        Pointer OutputValues, Integer& PageCount) {
  return SafeCall([&] {
    // Zeroed before anything else, so a missing creator or an exception during rendering leaves
    // the caller with no pages to ask for.
    PageCount = 0;
    if (!PageRendererCreator) return;
    // Deletes the pages of the previous run, so their handles and interfaces must not be used any
    // more.
    FRenderedPages.clear();
    const TOutputJobBlocks Blocks{static_cast<Byte*>(InputValues), static_cast<Byte*>(PageOptions),
                                  static_cast<Byte*>(ExtraValues), static_cast<Byte*>(OutputValues)};
    // The renderer lives only for this call, but it adds its pages to the generator's own list,
    // which is how they outlast it.
    std::unique_ptr<TPageRenderer> Renderer(PageRendererCreator(FOutputSettings.get(), Blocks, FRenderedPages));
    if (Renderer) Renderer->Run();
    PageCount = Integer(FRenderedPages.size());
  });
}

HRESULT TOutputGenerator::GetPageHandle(Integer PageIndex, Cardinal* Result) {
  // Pages are indexed from 0 here, whereas the number Run passes to RenderPage starts at 1. An
  // index out of range gives handle 0.
  return SafeCall([&] {
    *Result = PageIndex >= 0 && size_t(PageIndex) < FRenderedPages.size()
                  ? FRenderedPages[size_t(PageIndex)]->Metafile()->Handle()
                  : 0;
  });
}

// The pages of the last rendering stay: the host may still ask for them.
HRESULT TOutputGenerator::SetPageOptionsToDefault(IDispatch* PageOptions) {
  return SafeCall([&] {
    if (!PageRendererCreator) return;
    // The renderer works on zeroed local blocks and its own page list, so FRenderedPages is
    // untouched. It is declared after them and is therefore destroyed before the memory it points
    // into.
    std::array<Byte, cOutputInputValuesSize> Input{};
    std::array<Byte, cOutputPageOptionsSize> Options{};
    std::array<Byte, cOutputExtraValuesSize> Extra{};
    std::vector<Byte> Output(cOutputOutputValuesSize);
    TGeneratedPageList Scratch;
    const TOutputJobBlocks Blocks{Input.data(), Options.data(), Extra.data(), Output.data()};
    std::unique_ptr<TPageRenderer> Renderer(PageRendererCreator(FOutputSettings.get(), Blocks, Scratch));
    if (Renderer) Renderer->GetPageDefaults(PageOptions);
  });
}

// This and the next three differ only in the kind they pass to Notify. An exception for a host's
// refusal is left to SafeCall.
HRESULT TOutputGenerator::Notify_BeginGeneratingOutputFile(const WideString& GeneratedFileName) {
  return SafeCall([&] { Notify(RT_OutputGenerator::eNotifyStartedGeneratingFile, WideToUtf8(GeneratedFileName)); });
}
HRESULT TOutputGenerator::Notify_FinishGeneratingOutputFile(const WideString& GeneratedFileName) {
  return SafeCall([&] { Notify(RT_OutputGenerator::eNotifyFinishedGeneratingFile, WideToUtf8(GeneratedFileName)); });
}
HRESULT TOutputGenerator::Notify_BeginPrintingDocument(const WideString& GeneratedFileName) {
  return SafeCall([&] { Notify(RT_OutputGenerator::eNotifyStartedPrintingDocument, WideToUtf8(GeneratedFileName)); });
}
HRESULT TOutputGenerator::Notify_FinishPrintingDocument(const WideString& GeneratedFileName) {
  return SafeCall([&] { Notify(RT_OutputGenerator::eNotifyFinishedPrintingDocument, WideToUtf8(GeneratedFileName)); });
}

HRESULT TOutputGenerator::GetDocumentPath(WideString* Result) {
  return SafeCall([&] { *Result = W(FDocumentPath); });
}
// Changes the path alone. The board stays the one loaded for the earlier path until
// CreateAndLoadPCB is called.
HRESULT TOutputGenerator::SetDocumentPath(const WideString& Value) {
  return SafeCall([&] { FDocumentPath = WideToUtf8(Value); });
}
// Detach hands over a counted reference, which the caller has to release.
HRESULT TOutputGenerator::GetProject(IProject** Result) {
  return SafeCall([&] { *Result = ComPtr<IProject>(FProject).Detach(); });
}
// A borrowed pointer: the generator keeps ownership, and the next load of a board or the
// generator's end makes it invalid.
HRESULT TOutputGenerator::GetBoard(TObject** Result) {
  return SafeCall([&] { *Result = FBoard.get(); });
}
HRESULT TOutputGenerator::GetOutputSettings(TObject** Result) {
  return SafeCall([&] { *Result = FOutputSettings.get(); });
}
// Frees the current board and looks one up again by the present document path, so pointers from
// GetBoard have to be fetched anew.
HRESULT TOutputGenerator::CreateAndLoadPCB() {
  return SafeCall([&] { LoadPCB(); });
}
HRESULT TOutputGenerator::GetBoardHandle(Cardinal* Result) {
  return SafeCall([&] { *Result = Cardinal(FBoardHandle); });
}
// Gives null for an index out of range. The page belongs to FRenderedPages, so the interface is
// good only until that list is cleared.
HRESULT TOutputGenerator::GetPageInterface(Integer APageIndex, IGeneratedPage** Result) {
  return SafeCall([&] {
    *Result = APageIndex >= 0 && size_t(APageIndex) < FRenderedPages.size()
                  ? ComPtr<IGeneratedPage>(FRenderedPages[size_t(APageIndex)].get()).Detach()
                  : nullptr;
  });
}
HRESULT TOutputGenerator::GetExplicitTargetFileName(WideString* Result) {
  return SafeCall([&] { *Result = W(ExplicitTargetFileName); });
}
HRESULT TOutputGenerator::SetExplicitTargetFileName(const WideString& Value) {
  return SafeCall([&] { ExplicitTargetFileName = WideToUtf8(Value); });
}
HRESULT TOutputGenerator::GetOpenOutputs(WordBool* Result) {
  return SafeCall([&] { *Result = OpenOutputs ? -1 : 0; });
}
HRESULT TOutputGenerator::SetOpenOutputs(WordBool Value) {
  return SafeCall([&] { OpenOutputs = Value != 0; });
}
HRESULT TOutputGenerator::GetAddToProject(WordBool* Result) {
  return SafeCall([&] { *Result = AddToProject ? -1 : 0; });
}
HRESULT TOutputGenerator::SetAddToProject(WordBool Value) {
  return SafeCall([&] { AddToProject = Value != 0; });
}

// -- The file maker --------------------------------------------------------------------------------

TOutputFileMaker::TOutputFileMaker(TOutputSettings* AOutputSettings)
    : MediumType("None"), FOutputSettings(AOutputSettings) {
  // A copy taken at creation, used by MakeOutputFilenameFromName and PrepareOutputFolder.
  // MakeOutputFilename asks the generator each time and so follows a later SetOutputPath.
  FFolderPath = TargetFolder();
}

// Null when there are no settings. The accessors below then return empty values or null, and the
// notifications do nothing, so a maker can also run without a generator.
TOutputGenerator* TOutputFileMaker::Generator() const {
  return FOutputSettings ? FOutputSettings->OutputGenerator() : nullptr;
}
AnsiString TOutputFileMaker::DocumentPath() const {
  return Generator() ? Generator()->DocumentPathText() : AnsiString();
}
TPcbBoard* TOutputFileMaker::Board() const { return Generator() ? Generator()->Board() : nullptr; }
AnsiString TOutputFileMaker::TargetFolder() const { return Generator() ? Generator()->TargetFolder() : AnsiString(); }

// Reports to the generator that the settings belong to, while the free routine of the same name
// goes to the client's current generator.
void TOutputFileMaker::Notify_BeginGeneratingOutputFile(std::string_view GeneratedFileName) {
  if (Generator()) Generator()->Notify(RT_OutputGenerator::eNotifyStartedGeneratingFile, GeneratedFileName);
}
void TOutputFileMaker::Notify_FinishGeneratingOutputFile(std::string_view GeneratedFileName) {
  if (Generator()) Generator()->Notify(RT_OutputGenerator::eNotifyFinishedGeneratingFile, GeneratedFileName);
}
void TOutputFileMaker::ShowError(std::string_view S) { Log_OutputerError(S); }

AnsiString TOutputFileMaker::MakeAddressForOutputFile(std::string_view Prefix, std::string_view Extension,
                                                      std::string_view /*EditorKind*/) {
  const AnsiString BoardFile = Board() ? ClientProcs::ExtractFileNameFromPath(Board()->FileName.Get()) : AnsiString();
  // Keeps name and extension together within 49 bytes, or 50 with the dot. An extension of 3
  // leaves 46 for prefix and board file name, and the rest is cut off; one of 49 or more leaves no
  // name at all. The dot is added below, so the extension comes without one.
  const size_t Room = Extension.size() < 49 ? 49 - Extension.size() : 0;
  const AnsiString Name = (AnsiString(Prefix) + BoardFile).substr(0, Room);
  return ReplaceLastPart(TargetFolder(), Name + "." + AnsiString(Extension));
}

// Only the file name in S is used; a folder in it is replaced by FFolderPath.
AnsiString TOutputFileMaker::MakeOutputFilenameFromName(std::string_view S) {
  return VFS_AddPathSeparator(FFolderPath) + ExtractFileName(S);
}

AnsiString TOutputFileMaker::MakeOutputFilename(std::string_view FileName, std::string_view Extension) {
  AnsiString Ext(Extension);
  // ChangeFileExt expects the dot as part of the extension, so "txt" becomes ".txt", while ".txt"
  // and an empty extension stay as they are.
  if (!Ext.empty() && Ext.find('.') == AnsiString::npos) Ext = "." + Ext;
  // An empty file name means the document's own. For C:\work\main.doc and "txt" the result is
  // main.txt in the target folder.
  const AnsiString Source = FileName.empty() ? DocumentPath() : AnsiString(FileName);
  return VFS_AddPathSeparator(TargetFolder()) + ChangeFileExt(ExtractFileName(Source), Ext);
}

AnsiString TOutputFileMaker::MakeOutputFilenameFromExtension(std::string_view Extension) {
  return MakeOutputFilename(DocumentPath(), Extension);
}

bool TOutputFileMaker::PrepareSubFolder(std::string_view FolderAddress, std::string_view SubFolderName,
                                        AnsiString& PreparedSubFolderAddress) {
  const AnsiString Folder = ReplaceLastPart(FolderAddress, SubFolderName);
  // An existing folder is accepted as it is and a missing one is created. If that fails, the
  // caller's address stays unchanged, so it must be used only after a true result.
  if (!VFSAPI::VFS_DirectoryExists(Folder) && !VFSAPI::VFS_CreateDir(Folder)) return false;
  PreparedSubFolderAddress = Folder;
  return true;
}

bool TOutputFileMaker::PrepareOutputFolder(std::string_view FolderName, AnsiString& OutputFolderAddress) {
  return PrepareSubFolder(FFolderPath, FolderName, OutputFolderAddress);
}

// -- Free routines ---------------------------------------------------------------------------------

void Notify_BeginGeneratingOutputFile(std::string_view GeneratedFileName) {
  if (ComPtr<IOutputGenerator> G = CurrentOutputGenerator())
    OleCheck(&IOutputGenerator::Notify_BeginGeneratingOutputFile, G, W(GeneratedFileName));
}

void Notify_FinishGeneratingOutputFile(std::string_view GeneratedFileName) {
  if (ComPtr<IOutputGenerator> G = CurrentOutputGenerator())
    OleCheck(&IOutputGenerator::Notify_FinishGeneratingOutputFile, G, W(GeneratedFileName));
}

// SetStatus1 writes to position 0 and SetStatus2 to position 1. TDocumentToPrint uses position 1
// as well and empties it after loading, so a text set there does not survive a background load.
void SetStatus1(std::string_view S) { SetStatusBarState(0, W(S)); }
void SetStatus2(std::string_view S) { SetStatusBarState(1, W(S)); }

namespace {
/// Logs to the release manager while a release runs; false otherwise.
bool LogToRelease(std::string_view S) {
  ComPtr<IReleaseManager> Release = GetReleaseManager();
  // False tells the caller to show the message itself. While a release runs the message goes to
  // its log instead, and no dialog holds the release up.
  if (!Release || !OleCheck(&IReleaseManager::IsReleaseRunning, Release)) return false;
  OleCheck(&IReleaseManager::Log_OutputerMessage, Release, W(S));
  return true;
}
}  // namespace

void Log_OutputerError(std::string_view S) {
  // This calls the free ShowError. The members named ShowError in the renderer and the file maker
  // lead here, so their messages follow the same choice between log and dialog.
  if (!LogToRelease(S)) ShowError(S);
}

void Log_OutputerWarning(std::string_view S) {
  if (!LogToRelease(S)) ShowWarning(S);
}

AnsiString GetSchUniqueKey(IDocument* ADocument) {
  AnsiString Key = WideToUtf8(OleCheck(&IDocument::DM_FullPath, ADocument));
  // A physical document adds its instance path, so several instances of one file get different
  // keys, such as C:\work\main.doc?A and C:\work\main.doc?B. Windows file names cannot contain
  // "?", so the two parts stay separable.
  if (OleCheck(&IDocument::DM_IsPhysicalDocument, ADocument))
    Key += "?" + WideToUtf8(OleCheck(&IDocument::DM_PhysicalInstancePath, ADocument));
  return Key;
}

}  // namespace qw
