// The windows of the signal-link editors over their models (SignalLinkEditors): the links editor
// of a link manager, with the design signals of the FPGA project on one side and the manager's
// links on the other, and the link dialog, which edits one link's name and its structure as a
// column of frames, one bit range of a design signal each.
#pragma once

#include <functional>
#include <vector>

#include "instruments/SignalLinkEditors.h"
#include "server/ModuleForms.h"
#include "ui/Forms.h"

namespace qw {

class TAction;
class TActionList;
class TComboBox;
class TdxTreeList;
class TdxTreeListNode;
class TImageList;
class TLabel;
class TSplitter;
class TToolBar;
class TButton;
class TEdit;
class TGroupBox;
class THeaderControl;
class TPanel;
class TScrollBoxWrapper;
class TSignalChunkManager;

/// One bit range of a design signal in the link dialog.
class TSignalChunkFrame : public TFrame {
  QW_CLASS(TSignalChunkFrame, TFrame)
public:
  TSignalChunkFrame(TComponent* AOwner, TSignalChunkManager* Manager);

  TButton *Button_Delete, *Button_MoveUp, *Button_ModeDown;
  TComboBox *Combo_SignalName, *Combo_High, *Combo_Low;

  /// Shows the frame's signal and range: the signals of the link's direction in the name list,
  /// the frame's own selected (else the first).
  void Fill(const TChunkFrameModel& Chunk);
  /// What the frame shows now.
  const TChunkFrameModel& Chunk() const { return FChunk; }
  void SignalChanged(TObject* Sender);
  void RangeChanged(TObject* Sender);

private:
  void FillRange();
  TSignalChunkManager* FManager;
  TChunkFrameModel FChunk;
  bool FBusy = false;
};

/// The frames of the link dialog, first the most significant.
class TSignalChunkManager : public TObject {
  QW_CLASS(TSignalChunkManager, TObject)
public:
  TSignalChunkManager(TScrollBox* Box, std::vector<const TDesignIOSignal*> Offered);
  const std::vector<TSignalChunkFrame*>& Frames() const { return FFrames; }
  const std::vector<const TDesignIOSignal*>& Offered() const { return FOffered; }
  /// A new frame at the bottom.
  TSignalChunkFrame* AddFrame(const TChunkFrameModel& Chunk);
  void DeleteFrame(TSignalChunkFrame* Frame);
  /// One place towards the top (Up) or the bottom; nothing at the end.
  void MoveFrame(TSignalChunkFrame* Frame, bool Up);
  void Changed() {
    if (OnChange) OnChange();
  }
  /// The frames' chunks in order.
  std::vector<TChunkFrameModel> Chunks() const;
  std::function<void()> OnChange;

private:
  void PlaceFrames();
  TScrollBox* FBox;
  std::vector<const TDesignIOSignal*> FOffered;
  std::vector<TSignalChunkFrame*> FFrames;
  Integer FCounter = 0;
};

/// The dialog that edits one link.
class TEditSignalLinkForm : public TServerDialog {
  QW_CLASS(TEditSignalLinkForm, TServerDialog)
public:
  TEditSignalLinkForm(TComponent* AOwner, TIOSignalLink* Link, const TDesignInstruments& Instruments, Integer Options);
  ~TEditSignalLinkForm() override;

  TPanel *Panel_Main, *Panel_Buttons;
  TGroupBox *Group_Name, *Group_Structure;
  TEdit *Edit_Name, *Edit_Structure;
  TButton *Button_AddSignalChunk, *Button_OK, *Button_Cancel;
  TScrollBox* ScrollBox_SignalChunks;
  THeaderControl* Header_Chunks;
  TSignalChunkManager* ChunkManager() const { return FChunks.get(); }

  /// Takes what the dialog shows into its model; false (with the message shown and the field
  /// focused) when the name or the structure is empty.
  bool CheckInput();
  /// Writes the name and structure into the link.
  bool ApplyToLink();

private:
  void TakeInput();
  void UpdateStructure();
  void OKClick(TObject* Sender);
  void AddChunkClick(TObject* Sender);

  TEditSignalLinkModel FModel;
  std::unique_ptr<TSignalChunkManager> FChunks;
  std::unique_ptr<TScrollBoxWrapper> FWrapper;
};

/// What the links editor asks of the form designer it works for.
struct TSignalLinksDesigner {
  /// Selects a component of the form in the designer.
  std::function<void(TPersistent* Component)> SelectComponent;
  /// The form was changed.
  std::function<void()> Modified;
  /// Makes the project of the script document that holds the form the current project (before
  /// the design signals are read).
  std::function<void()> FocusScriptProject;
};

/// The designer pack's broadcasts the links editor takes part in.
enum : Cardinal {
  DCM_PropertyChanged = 2026,  // WParam: a TList of the objects, LParam: the property's name (const char*)
  DCM_ShowInInspector = 2080,  // LParam: a TList of the objects to show
};

/// The links editor of one link manager.
class TSignalLinksEditorForm : public TForm {
  QW_CLASS(TSignalLinksEditorForm, TForm)
public:
  TSignalLinksEditorForm(TSignalLinkManager* Manager, TSignalLinksDesigner Designer);
  ~TSignalLinksEditorForm() override;

  TSignalLinkManager* Manager() const { return FManager; }
  TSignalLinksEditorModel& Model() { return *FModel; }

  TSplitter* Splitter;
  TPanel *Panel_DesignSignals, *Panel_VirtualSignals;
  TLabel *Label_DesignSignals, *Label_VirtualSignals;
  TToolBar *ToolBar_Design, *ToolBar_Virtual;
  TdxTreeList *List_DesignSignals, *List_VirtualSignals;
  TActionList* ActionList;
  TImageList *ToolImages, *TreeImages;
  TAction *actReimportDesign, *actCopyAll, *actCopySel, *actSplitSel, *actMergeSel, *actAddInputVirtual,
      *actAddOutputVirtual, *actRemoveVirtual, *actEditVirtual;

  /// Reads the design signals of the digital I/O cores of the FPGA project again.
  void ReimportDesign();
  void RebuildDesignTree();
  /// The link nodes again, the selected links staying selected.
  void RebuildLinkTree();
  std::vector<TDesignIOSignal*> SelectedSignals();
  std::vector<TIOSignalLink*> SelectedLinks();
  void SelectSignals(const std::vector<TDesignIOSignal*>& Signals);
  void SelectLinks(const std::vector<TIOSignalLink*>& Links);
  /// The selection changed in the design tree (FromUser: the tree has the focus): the links that
  /// use the selected signals are selected.
  void DesignSelectionChanged(bool FromUser);
  /// The selection changed in the link tree: the links are shown in the object inspector and,
  /// from the user, the signals they use are selected.
  void LinkSelectionChanged(bool FromUser);
  /// Enables the actions for the trees' contents and selections.
  void UpdateActionStates();
  /// Adds a new link of the direction through the link dialog.
  void AddVirtual(bool Input);
  void EditVirtual();

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void DoShow() override;
  void Activate() override;
  void DoClose(TCloseAction& Action) override;
  void DCMPropertyChanged(TMessage& Message);

private:
  void LinksChanged();
  void ShowLinksInInspector(bool FromTree);

  TSignalLinkManager* FManager;
  TCustomForm* FManagerForm = nullptr;
  TSignalLinksDesigner FDesigner;
  std::unique_ptr<TSignalLinksEditorModel> FModel;
  bool FUpdating = false;
};

/// Shows the links editor of AManager (made on first use) in front.
TSignalLinksEditorForm* ShowSignalLinksEditor(TSignalLinksDesigner ADesigner, TSignalLinkManager* AManager);
/// Closes the links editor of AManager, when there is one.
void CloseSignalLinksEditor(TSignalLinkManager* AManager);
/// The open links editor of AManager, or nil.
TSignalLinksEditorForm* FindSignalLinksEditor(TSignalLinkManager* AManager);

/// Runs the link dialog; true when the user confirmed and the link took the input. Bit 1 of
/// Options lets the name be edited.
bool EditSignalLink(TIOSignalLink* ALink, TSignalLinkManager* AManager, const TDesignInstruments& AInstruments,
                    Integer AOptions);

}  // namespace qw
