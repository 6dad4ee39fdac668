// Script forms and data modules: a script unit with a designed root beside it. The editor window
// gets two pages, Code and Form; the Form page shows the form (a data module: a wrapper window
// with its components as icons) in a scroll box, where the form designer edits it. The document
// keeps the unit, the form file beside it and the modified state in step: it loads the form after
// the unit, writes it after the unit, moves it along when a backup save is renamed, and has code
// insight read the unit again when components come and go.
#pragma once

#include <memory>

#include "base/Com.h"
#include "components/designer/LiteDesigner.h"
#include "module/ScriptDocuments.h"
#include "module/ScriptEditors.h"
#include "ui/Forms.h"

namespace qw {

class TCodeDesigner;
class TCodeDesignerLink;
class TDCFormDesigner;
class TDataModuleDocumentData;
class TScriptDocumentWithDesigner;
class TTabSet;

/// The designed root of a form or data-module document, and its form text. Code insight reads
/// the root's components through the designer.
struct IFormDesignerDocument : IInterface {
  static constexpr GUID IID{"{05C6659B-57B1-45C5-96AF-7F18AA86A960}"};
  virtual HRESULT GetFormText(WideString* Result) = 0;
  /// The designer object (a TDCLiteDesigner).
  virtual HRESULT GetDesigner(TComponent** Result) = 0;
};

/// The document a designed form belongs to.
struct IDesignedFormOwner : IInterface {
  static constexpr GUID IID{"{3228FBEE-CB62-43F4-90C9-798BD47A6BE4}"};
  virtual HRESULT GetDesignedFormDocument(RT_ClientServerInterface::IServerDocument** Result) = 0;
};

/// The scroll box that holds the designed form on the Form page.
class TScriptFormPanel : public TScrollBox {
  QW_CLASS(TScriptFormPanel, TScrollBox)
public:
  using TScrollBox::TScrollBox;
  /// The designed window shown in the panel: a window of its own whose parent window is the
  /// panel's (it is no control of the editor window, so focus and keys stay the designer's).
  void SetHosted(TWinControl* Value);

protected:
  void CreateWnd() override;
  /// The wheel scrolls the page down and up; with Shift, or when the form is only wider than
  /// the page, across.
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;

private:
  TWinControl* FHosted = nullptr;
};

/// What the designed roots' windows share: their document, the panel they sit in, and being the
/// one root of their kind that hears the tool palette.
template <class TBase>
class TDesignedWindow : public TBase, public IDesignedFormOwner {
public:
  using TBase::TBase;
  TScriptDocumentWithDesigner* FormDocument = nullptr;
  TScriptFormPanel* FormPanel = nullptr;
  HRESULT GetDesignedFormDocument(RT_ClientServerInterface::IServerDocument** Result) override;
  // The window's lifetime is its document's: the interface counts no references.
  HRESULT QueryInterface(const GUID& IID, void** Obj) override;
  Integer AddRef() override { return -1; }
  Integer Release() override { return -1; }
  /// The palette's choices now come to this root alone.
  void MakeActiveReceiver();
  bool Registered() const { return FRegistered; }

protected:
  void* InterfaceOf(const GUID& IID) override;
  /// Once the window is made, the designed controls in it show.
  void CreateWnd() override;
  /// A child of the form panel, visible.
  void CreateParams(TCreateParams& Params) override;
  /// The designer bus: a palette item double-clicked inserts one of its class into this root.
  void DefaultHandler(void* Message) override;
  /// Keys go to the host's shortcuts; the window leaves the bus when it goes.
  void WndProc(TMessage& Message) override;
  bool FRegistered = false;
  bool FDestroying = false;
};

/// The designed form of a script form document.
class TScriptForm : public TDesignedWindow<TForm> {
  QW_CLASS(TScriptForm, TForm)
public:
  explicit TScriptForm(TComponent* AOwner);
  ~TScriptForm() override;
  /// The form's own Left and Top, what its file and the Object Inspector show: the Form page's
  /// scrolling moves the form's window in the page, never these.
  Integer DesignLeft() const;
  void SetDesignLeft(Integer Value);
  Integer DesignTop() const;
  void SetDesignTop(Integer Value);
  friend class TDesignedWindow<TForm>;

private:
  /// How far the Form page is scrolled (none while the form is not shown there).
  TPoint PageScroll() const;
};

/// The window that shows a data module on the Form page.
class TScriptDataModuleWrapper : public TDesignedWindow<TDCDataModuleWrapper> {
  QW_CLASS(TScriptDataModuleWrapper, TDCDataModuleWrapper)
public:
  explicit TScriptDataModuleWrapper(TComponent* AOwner);
  ~TScriptDataModuleWrapper() override;
};

/// The editor window of form and data-module documents.
class TFormScriptEditor : public TScriptEditor {
  QW_CLASS(TFormScriptEditor, TScriptEditor)
public:
  using TScriptEditor::TScriptEditor;
  TScriptDocumentWithDesigner* FormDocument = nullptr;
  /// The designer becomes the active one; the form (or the wrapper) takes the focus on the Form
  /// page, the active pane on the Code page.
  void SetFocus() override;
};

/// The view of a form document: the text view's state and "|Tab=Code" or "|Tab=Form".
class TScriptDocumentWithDesignerView : public TTextServerDocumentView {
  QW_CLASS(TScriptDocumentWithDesignerView, TTextServerDocumentView)
public:
  using TTextServerDocumentView::TTextServerDocumentView;

protected:
  AnsiString GetViewStateString() override;
  void DoSetViewState(const WideString& State) override;
  /// The host brings the view to the front (its designer becomes the active one, which the
  /// Object Inspector shows) or takes it away (the inspector shows nothing of it any more).
  void DoReceiveNotification(RT_ClientServerInterface::INotification* ANotification) override;
};

class TScriptDocumentWithDesigner : public TScriptDocument,
                                    public IFormDesignerDocument,
                                    public ScriptModule::IDesignerTabs {
  QW_CLASS(TScriptDocumentWithDesigner, TScriptDocument)
  QW_INTERFACES(TScriptDocument, IFormDesignerDocument, ScriptModule::IDesignerTabs)
public:
  TScriptDocumentWithDesigner(IServerModule* Module, const AnsiString& Kind, const AnsiString& FileName);
  ~TScriptDocumentWithDesigner() override;

  // IFormDesignerDocument
  HRESULT GetFormText(WideString* Result) override;
  HRESULT GetDesigner(TComponent** Result) override;
  // IDesignerTabs
  HRESULT GetRootName(WideString* Result) override;
  HRESULT ShowCode() override;
  HRESULT GetDesignerShown(Boolean* Result) override;
  HRESULT ShowDesigner(Boolean Show) override;

  /// The host renames the document: a backup save's form file replaces the form file first.
  HRESULT SetFileName(const WideString& AFileName, WideString* Result) override;
  /// The text or the design changed since the last load or save.
  HRESULT GetModified(LongBool* Result) override;
  void MoveCaretTo(Integer Column, Integer Line) override;
  void HandleNotification(INotification* ANotification) override;
  // Find and replace act on the Code page only.
  void ShowFindDialog(TCommandBuffer Params) override;
  void ShowReplaceDialog(TCommandBuffer Params) override;
  void FindNext(TCommandBuffer Params) override;
  // The Edit commands act on the design while the Form page shows or an object inspector of this
  // design has the keyboard, on the text otherwise.
  void Undo(TCommandBuffer Params) override;
  void Redo(TCommandBuffer Params) override;
  void Cut(TCommandBuffer Params) override;
  void Copy(TCommandBuffer Params) override;
  void Paste(TCommandBuffer Params) override;
  void DeleteSelection(TCommandBuffer Params) override;
  void SelectAll(TCommandBuffer Params) override;
  void UndoState(std::string_view Params, LongBool& Enabled, LongBool& Checked, LongBool& Visible,
                 TCommandBuffer Caption, TCommandBuffer ImageFile) override;
  void RedoState(std::string_view Params, LongBool& Enabled, LongBool& Checked, LongBool& Visible,
                 TCommandBuffer Caption, TCommandBuffer ImageFile) override;
  void CutState(std::string_view Params, LongBool& Enabled, LongBool& Checked, LongBool& Visible,
                TCommandBuffer Caption, TCommandBuffer ImageFile) override;
  void CopyState(std::string_view Params, LongBool& Enabled, LongBool& Checked, LongBool& Visible,
                 TCommandBuffer Caption, TCommandBuffer ImageFile) override;
  void PasteState(std::string_view Params, LongBool& Enabled, LongBool& Checked, LongBool& Visible,
                  TCommandBuffer Caption, TCommandBuffer ImageFile) override;
  void EnabledState1(std::string_view Params, LongBool& Enabled, LongBool& Checked, LongBool& Visible,
                     TCommandBuffer Caption, TCommandBuffer ImageFile) override;
  void EnabledState2(std::string_view Params, LongBool& Enabled, LongBool& Checked, LongBool& Visible,
                     TCommandBuffer Caption, TCommandBuffer ImageFile) override;
  void EnabledState3(std::string_view Params, LongBool& Enabled, LongBool& Checked, LongBool& Visible,
                     TCommandBuffer Caption, TCommandBuffer ImageFile) override;

  // --- The root's lifecycle, per kind of document
  virtual TDCLiteDesigner* Designer() = 0;
  virtual TComponent* GetRootComponent() = 0;
  virtual void CreateRoot() = 0;
  virtual void FreeRoot() = 0;
  virtual void LoadRoot(bool FormFileExists) = 0;
  virtual TCodeDesigner* GetCodeDesigner() = 0;
  virtual void CreateCodeDesigner() = 0;
  virtual void FreeCodeDesigner() = 0;
  virtual void CreateDesigner() = 0;
  virtual void FreeDesigner() = 0;
  virtual void ActivateRoot() = 0;
  /// The root's class in the form file: "T" + the root's name, as the unit declares it (the
  /// same for a form and a data module, whatever the designed object's own class).
  virtual void GetRootClassName(AnsiString& Name);

  /// The window that shows the root on the Form page.
  virtual TWinControl* RootWindow() = 0;

  bool DesignModified = false;
  bool Loading = false;
  /// Why the form file did not load (empty when it did): the document then shows the unit alone
  /// and never writes the form file, so that nothing of it is lost.
  AnsiString FormLoadError;
  bool FormSavedAsBackup = false;
  TScriptFormPanel* FormPanel = nullptr;
  TTabSet* PageTabs = nullptr;

  /// Code insight reads the unit again at its next parse tick.
  void RefreshSymbols();
  /// The design changed: the document is modified and the host told.
  void SetDesignModified(bool Value);
  bool DesignerShown() const;
  /// The form file beside the unit.
  AnsiString FormFileName();
  /// The form designer the Edit commands go to; nil when they go to the text.
  TDCFormDesigner* EditTarget();
  /// The designer is the active one; the root's window (Form page) or the active pane (Code
  /// page) takes the focus.
  void FocusPage();
  /// The designer bus: a component of the root changed.
  void DefaultHandler(void* Message) override;

protected:
  TClass GetWindowClass() override;
  TTextServerDocumentView* CreateEditorView() override;
  /// The unit's text, then (once) the pages, the root, the designers and the form file.
  void LoadFile(LongBool& Success) override;
  /// The unit, then the form file beside it (or its backup name).
  void SaveFile(const WideString& Kind, LongBool& Success) override;
  void CreateWindow() override;
  /// Joins the form documents' data modules; nothing for a data module.
  virtual void LinkDataModules() {}
  /// After a successful load (data modules: the wrapper takes the module's place and name).
  virtual void Loaded() {}
  /// After a failed read of the form file: the root goes back to an unread one, so that nothing
  /// the read applied before the error stays.
  virtual void ResetRoot() {}
  /// The code designer the designer writes through.
  TCodeDesignerLink* CodeLink() const { return FCodeLink.get(); }
  /// The unit, and the form file while the document writes it and can read it again.
  std::vector<TDiskFile> DiskFiles() override;
  /// Whether loading again reads the form file anew (a data module's record keeps its module).
  virtual bool ReloadsDesign() { return false; }

private:
  void SetupDesign(bool FormFileExists);
  void CreateTabSet();
  void CreateFormPanel();
  void LinkCodeDesigner();
  void ConfigureDesigner();
  void LoadRootQuietly(bool FormFileExists);
  void ApplyDesignerOptions();
  /// Shows the Code (0) or the Form (1) page.
  void ShowPage(Integer Page);
  void ShowSourceHandler(TObject* Sender, Integer X, Integer Y);
  void DesignerChanged(TObject* Sender);
  void DesignerActivated(TObject* Sender);
  void ComponentCameOrWent(TObject* Sender, TComponent* Component);
  bool CodeShown() const;

  /// A load after the first: the root and its designer made anew from the form file.
  void ReloadDesign();
  /// Every component of the root has its field in the unit: one without (a field the Code page's
  /// undo took back) gets it again, and the messages say so.
  void RestoreComponentFields();
  bool FDesignSetUp = false;
  TDiskCopy FFormCopy;
  Integer FPage = 0;
  std::unique_ptr<TCodeDesignerLink> FCodeLink;
};

/// A script form: the document owns its form, designer and code designer.
class TScriptFormDocument : public TScriptDocumentWithDesigner {
  QW_CLASS(TScriptFormDocument, TScriptDocumentWithDesigner)
public:
  using TScriptDocumentWithDesigner::TScriptDocumentWithDesigner;
  ~TScriptFormDocument() override;

  TDCLiteDesigner* Designer() override { return FDesigner.get(); }
  TComponent* GetRootComponent() override { return Form; }
  void CreateRoot() override;
  void FreeRoot() override;
  /// The form file's text, or a new form named after the unit (Form3 for Unit3.pas).
  void LoadRoot(bool FormFileExists) override;
  TCodeDesigner* GetCodeDesigner() override { return FCodeDesigner.get(); }
  void CreateCodeDesigner() override;
  void FreeCodeDesigner() override;
  void CreateDesigner() override;
  void FreeDesigner() override;
  void ActivateRoot() override;
  TWinControl* RootWindow() override { return Form; }

  TScriptForm* Form = nullptr;

protected:
  void LinkDataModules() override;
  void ResetRoot() override;
  bool ReloadsDesign() override { return true; }

private:
  std::unique_ptr<TCodeDesigner> FCodeDesigner;
  std::unique_ptr<TDCLiteDesigner> FDesigner;
};

/// A script data module: its root, designer and code designer belong to the data-module
/// manager's record of the unit, which outlives the document.
class TScriptDataModuleDocument : public TScriptDocumentWithDesigner {
  QW_CLASS(TScriptDataModuleDocument, TScriptDocumentWithDesigner)
public:
  using TScriptDocumentWithDesigner::TScriptDocumentWithDesigner;
  ~TScriptDataModuleDocument() override;

  TDCLiteDesigner* Designer() override { return FDesigner; }
  TComponent* GetRootComponent() override;
  void CreateRoot() override;
  void FreeRoot() override;
  void LoadRoot(bool FormFileExists) override;
  TCodeDesigner* GetCodeDesigner() override { return FCodeDesigner; }
  void CreateCodeDesigner() override;
  void FreeCodeDesigner() override;
  void CreateDesigner() override;
  void FreeDesigner() override;
  void ActivateRoot() override;
  TWinControl* RootWindow() override;

  /// The manager's record of this unit (made when there is none).
  TDataModuleDocumentData* GetDataModuleData();

protected:
  void Loaded() override;

private:
  TDataModule* FDataModule = nullptr;
  TCodeDesigner* FCodeDesigner = nullptr;
  TDCLiteDesigner* FDesigner = nullptr;
};

#define QW_FORM_DOCUMENT_CLASS(Name, Base, Start, End)            \
  class Name : public TLanguageDocument<Base, Start, End> {       \
    QW_CLASS(Name, Base)                                          \
  public:                                                         \
    using TLanguageDocument<Base, Start, End>::TLanguageDocument; \
  };
QW_FORM_DOCUMENT_CLASS(TDSScriptFormDocument, TScriptFormDocument, cBraceOpen, cBraceClose)
QW_FORM_DOCUMENT_CLASS(TDSScriptDMDocument, TScriptDataModuleDocument, cBraceOpen, cBraceClose)
QW_FORM_DOCUMENT_CLASS(TVBSScriptFormDocument, TScriptFormDocument, cQuote, cNothing)
QW_FORM_DOCUMENT_CLASS(TVBSScriptDMDocument, TScriptDataModuleDocument, cQuote, cNothing)
QW_FORM_DOCUMENT_CLASS(TJSScriptFormDocument, TScriptFormDocument, cSlashStar, cStarSlash)
QW_FORM_DOCUMENT_CLASS(TJSScriptDMDocument, TScriptDataModuleDocument, cSlashStar, cStarSlash)
#undef QW_FORM_DOCUMENT_CLASS

/// The current form text (saved or not) of the module's open form or data-module document whose
/// form file is FormFile; false when none is open.
bool FindOpenFormText(RT_ClientServerInterface::IServerModule* Module, const AnsiString& FormFile, AnsiString& Text);

/// The designer's settings when the host has no scripting system: grid 8 by 8, snap and grid
/// on, captions off, hints on.
void ApplyDefaultDesignerOptions(TDCLiteDesigner* Designer);

/// Start-up of the form documents: the data-module wrapper's class and the menu editors.
void Initialize_FormDocuments();
void Finalize_FormDocuments();

}  // namespace qw
