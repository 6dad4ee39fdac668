// The Object Inspector panel: the inspector of the designer pack on a Properties and an Events page,
// the component selector above it, the help pane with the focused property's description below,
// and the style and category settings kept in the host's options store. The panel follows the
// designer messages: a changed selection binds it to that designer and shows it; a list of other
// objects (collection items) is shown as it comes. The floating inspector's window keeps its place
// and size, and whether it was open, across runs of the program.
#pragma once

#include <vector>

#include "base/Strings.h"
#include "platform/Geometry.h"
#include "server/ServerImplementation_Views.h"
#include "script-engine/core/Hub.h"

namespace qw {

class TComboBox;
class TDCFormDesigner;
class TDCObjectInspector;
class TMemo;
class TMenuItem;
class TPersistent;
class TPopupMenu;
class TSplitter;
class TTabControl;

namespace RT_ClientServerInterface {
class IOptionsReader;
class IOptionsWriter;
}  // namespace RT_ClientServerInterface

/// The panel's stored settings (server "Quillwork", section "Inspector").
struct TInspectorSettings {
  bool ShowCategories = true;
  /// True for the "Delphi" style (letter case ignored), false for "VB" (any other text).
  bool DelphiStyle = true;
  /// The help pane's height; the designed height when none is stored.
  Integer PropertyHelpHeight = 0;

  void Read(RT_ClientServerInterface::IOptionsReader* Reader, Integer DesignedHelpHeight);
  void Write(RT_ClientServerInterface::IOptionsWriter* Writer) const;
};

/// Where the floating inspector stood (same server and section): "Left", "Top", "Width" and
/// "Height" of its window, and "Floating", whether it was open when the program ended (it opens
/// again at the next start).
struct TInspectorPlacement {
  bool Floating = false;
  /// Empty when none is stored.
  TRect Bounds;

  void Read(RT_ClientServerInterface::IOptionsReader* Reader);
  void Write(RT_ClientServerInterface::IOptionsWriter* Writer) const;
};

/// The property help texts, "Name=Description", in the order the help pane learns them.
const std::vector<const char*>& PropertyHelpTexts();

class TInspectForm : public TServerPanelForm {
  QW_CLASS(TInspectForm, TServerPanelForm)
public:
  explicit TInspectForm(TComponent* AOwner);
  ~TInspectForm() override;

  TTabControl* TabControl1 = nullptr;
  TSplitter* DCSplitter1 = nullptr;
  TDCObjectInspector* Properties = nullptr;
  TMemo* PropertyHelp = nullptr;
  TComboBox* CompList1 = nullptr;
  TPopupMenu* PopupMenu1 = nullptr;
  TMenuItem *ShowCategories1 = nullptr, *N1 = nullptr, *DelphiStyle1 = nullptr, *VBStyle = nullptr;

  /// The designer whose selection is shown; nil when none.
  TDCFormDesigner* Designer() const { return FDesigner; }
  /// Shows Objects (all cleared when empty): the inspector, and the selector with the components
  /// of the first object's form or data module.
  void ShowSelection(const std::vector<TPersistent*>& Objects);
  /// Binds the panel to a designer (its changes refresh the rows).
  void BindDesigner(TDCFormDesigner* Designer);
  /// The components the selector lists, in order.
  const std::vector<TComponent*>& SelectorComponents() const { return FListed; }

  void FormCreate(TObject* Sender);
  void FormDestroy(TObject* Sender);
  void TabControl1Change(TObject* Sender);
  void PopupMenu1Popup(TObject* Sender);
  void ShowCategories1Click(TObject* Sender);
  void DelphiStyle1Click(TObject* Sender);
  void VBStyleClick(TObject* Sender);
  void CompList1Change(TObject* Sender);

  void DMSelectionChanged(TMessage& Message);
  void DMSelectionListChanged(TMessage& Message);
  void DMHideInspector(TMessage& Message);
  void DMIsInspector(TMessage& Message);

protected:
  void WndProc(TMessage& Message) override;
  /// The host's shortcuts (Ctrl+S, F9, F12, ...) work while the inspector has the keyboard; its
  /// edits keep the clipboard, undo and select-all keys.
  bool IsShortCut(TMessage& Message) override;

private:
  void ShowHelp(TObject* Sender);
  TDCFormDesigner* FDesigner = nullptr;
  std::vector<TComponent*> FListed;
  bool FDestroying = false;
};

/// The module's answer to "show the inspector" (docked, through the module object) and "show the
/// floating inspector" (a second panel form of its own).
class TMyMessageAnswer : public TMessageAnswer {
  QW_CLASS(TMyMessageAnswer, TMessageAnswer)
public:
  TMyMessageAnswer();
  ~TMyMessageAnswer() override;
  void DMShowInspector(TMessage& Message);
  void DMShowFloatingInspector(TMessage& Message);
};

/// The floating inspector, once one was asked for; nil before.
TInspectForm* FloatingInspector();
/// Makes the floating inspector (at its stored place) and shows it in front.
TInspectForm* ShowFloatingInspector();

void Initialize_InspectForm();
void Finalize_InspectForm();

}  // namespace qw
