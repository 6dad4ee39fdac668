// The output generator framework: the generator base that answers the host's IOutputGenerator,
// the page renderer that walks documents, page sets and tiles and records each page as a
// metafile (TGeneratedPage), the file maker that builds output file names and folders through
// the host's file system, and the documents of a print job. A concrete generator supplies its
// pieces through creator functions.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "base/StringList.h"
#include "runtime/Metafile.h"
#include "design/RT_OutputGenerator.idl.h"
#include "design/OutputSettings.h"
#include "design/PCBBoard.h"
#include "host-contract/RT_Workspace.idl.h"

namespace qw {

using RT_OutputGenerator::IGeneratedPage;
using RT_OutputGenerator::IOutputGenerator;
using RT_OutputGenerator::TDialogResult;
using RT_OutputGenerator::TOutputNotificationKind;

class TPageRenderer;
class TOutputFileMaker;

/// The host's callbacks.
using TOutputNotifyCallback = Integer (*)(Integer Handle, TOutputNotificationKind Kind, const AnsiChar* Data);
using TOutputAllowCancelCallback = Integer (*)();
using TOutputCheckCancelledCallback = Integer (*)(Byte* Cancelled);

/// The job table in the output-values block: the page-set and document counts, then one 48-byte
/// entry per document (at most cMaxJobDocuments), whose tile counts across and down are the
/// 32-bit values at bytes 24 and 28.
class TOutputJobTable {
public:
  static constexpr Integer cMaxJobDocuments = 1000;
  explicit TOutputJobTable(Byte* ABlock) : FBlock(ABlock) {}
  Integer PageSetCount() const;
  void SetPageSetCount(Integer Value);
  /// The document count, bounded by the room of the table.
  Integer DocumentCount() const;
  void SetDocumentCount(Integer Value);
  Integer Columns(Integer ADocument) const { return EntryValue(ADocument, 24); }
  Integer Rows(Integer ADocument) const { return EntryValue(ADocument, 28); }
  void SetTiles(Integer ADocument, Integer AColumns, Integer ARows);
  /// The 48 bytes of a document's entry.
  RT_OutputGenerator::TOutputDocumentData Entry(Integer ADocument) const;

private:
  Integer EntryValue(Integer ADocument, size_t AOffset) const;
  Byte* FBlock;
};

/// One rendered page: a metafile, and the job values it was rendered with.
class TGeneratedPage : public TInterfacedObjectNoRef, public IGeneratedPage {
  QW_CLASS(TGeneratedPage, TInterfacedObjectNoRef)
  QW_INTERFACES(TInterfacedObjectNoRef, IGeneratedPage)
public:
  explicit TGeneratedPage(TPageRenderer* APageRenderer);
  ~TGeneratedPage() override;
  /// Frees the canvas: the page is complete.
  void ClosePage();

  HRESULT GetDocumentData(RT_OutputGenerator::TOutputDocumentData& Value) override;
  HRESULT GetUniqueKey(WideString* Result) override;
  HRESULT GetTileRectangle(RT_OutputGenerator::TOutputRectangle& Value) override;
  HRESULT GetInputValues(RT_OutputGenerator::TOutputInputValues& Value) override;
  HRESULT GetWindowWidth(Integer* Result) override;
  HRESULT GetWindowHeight(Integer* Result) override;
  HRESULT GetViewPort(RT_OutputGenerator::TOutputRectangle& Value) override;
  HRESULT GetBoardOffSet(RT_OutputGenerator::TOutputOffset& Value) override;

  /// Present while the page is open.
  TPageCanvas* Canvas() const { return FCanvas.get(); }
  TPageMetafile* Metafile() const { return FMetafile.get(); }
  TPageRenderer* PageRenderer() const { return FPageRenderer; }

  RT_OutputGenerator::TOutputDocumentData DocumentData{};
  AnsiString UniqueKey;
  RT_OutputGenerator::TOutputRectangle TileRectangle{};
  RT_OutputGenerator::TOutputInputValues InputValues{};
  Integer WindowWidth = 0, WindowHeight = 0;
  RT_OutputGenerator::TOutputRectangle ViewPort{};
  RT_OutputGenerator::TOutputOffset BoardOffSet{};

private:
  TPageRenderer* FPageRenderer;
  std::unique_ptr<TPageMetafile> FMetafile;
  std::unique_ptr<TPageCanvas> FCanvas;
};

using TGeneratedPageList = std::vector<std::unique_ptr<TGeneratedPage>>;

/// A document that takes part in a print job; one that was not loaded is loaded in the
/// background.
class TDocumentToPrint : public TObject {
  QW_CLASS(TDocumentToPrint, TObject)
public:
  explicit TDocumentToPrint(RT_Workspace::IDocument* ADocument);
  ComPtr<RT_Workspace::IDocument> Document;
  bool BackgroundLoaded = false;
};

/// The blocks of a print job that the host hands over.
struct TOutputJobBlocks {
  Byte* InputValues = nullptr;   // 62 bytes
  Byte* PageOptions = nullptr;   // 335 bytes
  Byte* ExtraValues = nullptr;   // 42 bytes
  Byte* OutputValues = nullptr;  // 48008 bytes: the job table
};

/// Walks the documents of a job, their page sets and tiles, and renders every page.
class TPageRenderer : public TObject {
  QW_CLASS(TPageRenderer, TObject)
public:
  TPageRenderer(TOutputSettings* ASettings, const TOutputJobBlocks& ABlocks, TGeneratedPageList& ARenderedPages);
  ~TPageRenderer() override;

  virtual void Run();
  virtual void SetupPageParameters() {}
  /// Loads the documents of ReturnDocumentKind and sets up the job table; false when there are
  /// none (or no kind).
  virtual bool PreProcessJob();
  virtual bool PostProcessJob();
  virtual bool PreProcessDocument(Integer Index);
  virtual bool PostProcessDocument(Integer Index);
  virtual bool PreProcessPageSet(Integer) { return true; }
  virtual bool PostProcessPageSet(Integer) { return true; }
  virtual bool PreProcessPage(Integer, Integer) { return true; }
  virtual bool PostProcessPage(Integer, Integer) { return true; }
  virtual void RenderPage(TGeneratedPage* /*APage*/, Integer /*ATileX*/, Integer /*ATileY*/, Integer /*ADocument*/,
                          Integer /*APageSet*/, Integer /*APageNumber*/, Integer /*ATotalPages*/) {}
  virtual void GetPageDefaults(IDispatch* /*APageOptions*/) {}
  virtual AnsiString ReturnDocumentKind() { return {}; }
  virtual AnsiString ReturnDocumentSortKey(RT_Workspace::IDocument* ADocument);

  /// The output generator the host reports as running, and its document path and project.
  ComPtr<IOutputGenerator> OutputGenerator();
  WideString DocumentPath();
  ComPtr<RT_Workspace::IProject> Project();
  Integer GetTotalPageCount() const;
  void LoadRequiredDocuments(const AnsiString& ADocumentKind);
  /// The full path of document Index of the job; empty when it has none.
  AnsiString GetDocumentByIndex(Integer Index);
  ComPtr<RT_Workspace::IDocument> GetDMDocumentByIndex(Integer Index);
  void ShowError(std::string_view S);

  TOutputJobTable& JobTable() { return FJobTable; }
  TStringList& Documents() { return FDocuments; }
  TOutputSettings* Settings() const { return FSettings; }

  // Which documents of the project take part.
  bool UseLogicalDocuments = false;
  bool UsePhysicalDocuments = false;
  bool UseGeneratedDocuments = false;
  /// Only the generator's own document.
  bool OwnDocumentOnly = false;
  /// Give every page's metafile MetafileWidth x MetafileHeight.
  bool SetMetafileSize = false;
  Integer MetafileWidth = 0, MetafileHeight = 0;
  /// The device the pages are meant for (0: the screen).
  HDC ReferenceDevice = 0;

protected:
  void FreeDocuments();

  TOutputSettings* FSettings;
  Byte* FInputValues;
  TOutputJobTable FJobTable;
  TGeneratedPageList& FRenderedPages;
  TStringList FDocuments;

private:
  // Room for the blocks the host did not hand over.
  std::vector<Byte> FScratch;
};

class TOutputGenerator : public TInterfacedObject, public IOutputGenerator {
  QW_CLASS(TOutputGenerator, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IOutputGenerator)
public:
  TOutputGenerator() = default;
  ~TOutputGenerator() override;

  // IOutputGenerator.
  HRESULT RunGenerator(WordBool* Result) override;
  HRESULT RunPropertiesForm(WordBool* Result) override;
  HRESULT RunPreferencesForm(WordBool* Result) override;
  HRESULT RunWizard(Integer X, Integer Y, TDialogResult* Result) override;
  HRESULT ParameterTransferBegin() override;
  HRESULT GetParameterCount(Integer* Result) override;
  HRESULT GetParameterValue(Integer Index, WideString* Result) override;
  HRESULT AddParameter(const WideString& Value) override;
  HRESULT ClearParameters() override;
  HRESULT ParameterTransferEnd() override;
  HRESULT GetName(WideString* Result) override;
  HRESULT Initialize(Pointer NotifyCallback, Integer CallBackHandle, RT_Workspace::IProject* Project,
                     const WideString& PredefinedOutput, const WideString& DocumentPath) override;
  HRESULT SetCancelCallbacks(Pointer AllowCancel, Pointer CheckCancelled) override;
  HRESULT SetOutputPath(const WideString& ATargetFolder) override;
  HRESULT SetOutputMediumType(const WideString& OutputMediumType) override;
  HRESULT GeneratePages(Pointer InputValues, Pointer PageOptions, Pointer ExtraValues, Pointer OutputValues,
                        Integer& PageCount) override;
  HRESULT GetPageHandle(Integer PageIndex, Cardinal* Result) override;
  HRESULT SetPageOptionsToDefault(IDispatch* PageOptions) override;
  HRESULT Notify_BeginGeneratingOutputFile(const WideString& GeneratedFileName) override;
  HRESULT Notify_FinishGeneratingOutputFile(const WideString& GeneratedFileName) override;
  HRESULT Notify_BeginPrintingDocument(const WideString& GeneratedFileName) override;
  HRESULT Notify_FinishPrintingDocument(const WideString& GeneratedFileName) override;
  HRESULT GetDocumentPath(WideString* Result) override;
  HRESULT SetDocumentPath(const WideString& Value) override;
  HRESULT GetProject(RT_Workspace::IProject** Result) override;
  HRESULT GetBoard(TObject** Result) override;
  HRESULT GetOutputSettings(TObject** Result) override;
  HRESULT CreateAndLoadPCB() override;
  HRESULT GetBoardHandle(Cardinal* Result) override;
  HRESULT GetPageInterface(Integer APageIndex, IGeneratedPage** Result) override;
  HRESULT GetExplicitTargetFileName(WideString* Result) override;
  HRESULT SetExplicitTargetFileName(const WideString& Value) override;
  HRESULT GetOpenOutputs(WordBool* Result) override;
  HRESULT SetOpenOutputs(WordBool Value) override;
  HRESULT GetAddToProject(WordBool* Result) override;
  HRESULT SetAddToProject(WordBool Value) override;

  // What scripts and concrete generators call.
  /// Calls the host's notify callback; a failing answer raises.
  void Notify(TOutputNotificationKind AKind, std::string_view AData);
  void AllowGenerateCancel();
  bool CheckGenerateCancelled();
  void LoadPCB();
  void UnloadAndFreePCB();
  const AnsiString& GetOutputMediumType() const { return FOutputMediumType; }
  void Export_ToParameterSet(TStringList* AParameterSet);
  void Import_FromParameterSet(TStringList* AParameterSet);

  AnsiString Name;
  const AnsiString& DocumentPathText() const { return FDocumentPath; }
  const AnsiString& TargetFolder() const { return FTargetFolder; }
  const AnsiString& PredefinedOutput() const { return FPredefinedOutput; }
  RT_Workspace::IProject* Project() const { return FProject.Get(); }
  TPcbBoard* Board() const { return FBoard.get(); }
  Integer BoardHandle() const { return FBoardHandle; }
  TOutputSettings* OutputSettings() const { return FOutputSettings.get(); }
  TOutputPreferences* OutputPreferences() const { return FOutputPreferences.get(); }
  TGeneratedPageList& RenderedPages() { return FRenderedPages; }
  /// The parameter set of the transfer that is open; nil outside one.
  TStringList* ParameterSet() const { return FParameterSet.get(); }
  Integer CallBackHandle() const { return FCallBackHandle; }
  /// The print job's blocks as the generator keeps them.
  const Byte* PrintInputValues() const { return FPrintInputValues.data(); }
  const Byte* PrintPageOptions() const { return FPrintPageOptions.data(); }
  const Byte* PrintOutputValues() const { return FPrintOutputValues.data(); }
  AnsiString ExplicitTargetFileName;
  bool OpenOutputs = false;
  bool AddToProject = false;

  // The pieces a concrete generator supplies; each may stay empty.
  std::function<TOutputSettings*(TOutputGenerator*)> SettingsCreator;
  std::function<TOutputPreferences*(TOutputGenerator*)> PreferencesCreator;
  std::function<TOutputFileMaker*(TOutputSettings*)> FileMakerCreator;
  std::function<TOutputPropertiesForm*(TOutputSettings*)> PropertiesFormCreator;
  std::function<TOutputPreferencesForm*(TOutputPreferences*)> PreferencesFormCreator;
  std::function<TOutputWizard*(TOutputSettings*, Integer, Integer)> WizardCreator;
  std::function<TPageRenderer*(TOutputSettings*, const TOutputJobBlocks&, TGeneratedPageList&)> PageRendererCreator;

private:
  /// The parameter set of the transfer that is open; raises when none is.
  TStringList& OpenParameterSet();

  TGeneratedPageList FRenderedPages;
  std::unique_ptr<TStringList> FParameterSet;
  TOutputNotifyCallback FNotifyCallback = nullptr;
  Integer FCallBackHandle = 0;
  TOutputAllowCancelCallback FAllowCancel = nullptr;
  TOutputCheckCancelledCallback FCheckCancelled = nullptr;
  ComPtr<RT_Workspace::IProject> FProject;
  AnsiString FDocumentPath, FTargetFolder, FPredefinedOutput, FOutputMediumType;
  std::unique_ptr<TPcbBoard> FBoard;
  Integer FBoardHandle = 0;
  std::unique_ptr<TOutputSettings> FOutputSettings;
  std::unique_ptr<TOutputPreferences> FOutputPreferences;
  std::array<Byte, RT_OutputGenerator::cOutputInputValuesSize> FPrintInputValues{};
  std::array<Byte, RT_OutputGenerator::cOutputPageOptionsSize> FPrintPageOptions{};
  std::vector<Byte> FPrintOutputValues = std::vector<Byte>(RT_OutputGenerator::cOutputOutputValuesSize);
};

/// Builds output file names and folders through the host's file system, and writes the output.
class TOutputFileMaker : public TObject {
  QW_CLASS(TOutputFileMaker, TObject)
public:
  explicit TOutputFileMaker(TOutputSettings* AOutputSettings);
  /// The settings have been freed (a maker a script made for them): it has none from then on.
  void OwnerFreed() { FOutputSettings = nullptr; }
  /// Writes the output files.
  virtual void Generate() = 0;

  const AnsiString& GetFolderPath() const { return FFolderPath; }
  void SetFolderPath(std::string_view ADirectory) { FFolderPath = AnsiString(ADirectory); }
  bool GetOutputStatus() const { return FOutputStatus; }
  void SetOutputStatus(bool Status) { FOutputStatus = Status; }
  AnsiString MediumType;
  AnsiString TargetFilename;

  /// <target folder>\<Prefix><board file name>.<Extension>, the name before the dot cut to
  /// 49 - length(Extension) characters.
  AnsiString MakeAddressForOutputFile(std::string_view Prefix, std::string_view Extension, std::string_view EditorKind);
  AnsiString MakeOutputFilenameFromName(std::string_view S);
  /// <target folder>\<file name of FileName (empty: the document) with Extension>.
  AnsiString MakeOutputFilename(std::string_view FileName, std::string_view Extension);
  AnsiString MakeOutputFilenameFromExtension(std::string_view Extension);
  bool PrepareOutputFolder(std::string_view FolderName, AnsiString& OutputFolderAddress);
  bool PrepareSubFolder(std::string_view FolderAddress, std::string_view SubFolderName,
                        AnsiString& PreparedSubFolderAddress);

  TOutputGenerator* Generator() const;
  TOutputSettings* OutputSettings() const { return FOutputSettings; }
  AnsiString DocumentPath() const;
  TPcbBoard* Board() const;
  AnsiString TargetFolder() const;
  void Notify_BeginGeneratingOutputFile(std::string_view GeneratedFileName);
  void Notify_FinishGeneratingOutputFile(std::string_view GeneratedFileName);
  void ShowError(std::string_view S);

private:
  TOutputSettings* FOutputSettings;
  bool FOutputStatus = true;
  AnsiString FFolderPath;
};

// Free routines.
void Notify_BeginGeneratingOutputFile(std::string_view GeneratedFileName);
void Notify_FinishGeneratingOutputFile(std::string_view GeneratedFileName);
void SetStatus1(std::string_view S);
void SetStatus2(std::string_view S);
/// To the release manager's outputer log while a release runs, else a message box.
void Log_OutputerError(std::string_view S);
void Log_OutputerWarning(std::string_view S);
/// The document's full path; for a physical document "?" and its physical instance path follow.
AnsiString GetSchUniqueKey(RT_Workspace::IDocument* ADocument);

}  // namespace qw
