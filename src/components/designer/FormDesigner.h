// The form designer: a designed root (a form, or a data module shown on a wrapper window), its
// document and command stack, the selection, and the surface that takes the mouse and the keys of
// the designed windows. A person selects by click, Shift/Ctrl-click and rubber band (inside a
// container with Ctrl), moves and resizes with the mouse (snapped to the grid) and the arrow keys
// (Ctrl: by a pixel; Shift: resize), places the armed class by a click or a dragged rectangle into
// the container under the mouse, double-clicks for the component editor, deletes, cuts, copies
// and pastes as form text, undoes and redoes every change.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "base/Com.h"
#include "base/Events.h"
#include "base/Set.h"
#include "base/Strings.h"
#include "base/TypInfo.h"
#include "components/designer/FormText.h"
#include "platform/Geometry.h"

namespace qw {

class TComponent;
class TControl;
class TDesignDocument;
class TDesignCodeLink;
class TDesignSurface;
class TPersistent;
class TStream;
class TStrings;
class TWinControl;
struct TPropInfo;

QW_ENUM(TDCFormDesignerOption, fdAllowDelete, fdAllowInsert, fdCloseFormIgnored)
QW_SET(TDCFormDesignerOptions, TDCFormDesignerOption)

/// Align and size commands of the selection.
enum class TDesignAlign { Lefts, HorzCentres, Rights, Tops, VertCentres, Bottoms, ToGrid };
enum class TDesignSize { ShrinkWidth, GrowWidth, ShrinkHeight, GrowHeight };

QW_EVENT(TDesignComponentEvent, void(TObject* Sender, TComponent* Component),
         "procedure(Sender: TObject; AControl: TComponent) of object");
QW_EVENT(TGetRootClassNameEvent, void(TObject* Sender, AnsiString& RootClassName),
         "procedure(Sender: TObject; var RootClassName: string) of object");

/// What the pre-save check asks: "Referenced method %s (%s) does not exist. Remove the
/// reference?", the method and the component's event (Button2.OnClick).
/// Answers mrYes, mrNo or mrCancel.
using TDesignAsk = std::function<Integer(const AnsiString& Question)>;

class TDCFormDesigner : public TObject {
  QW_CLASS(TDCFormDesigner, TObject)
public:
  TDCFormDesigner();
  ~TDCFormDesigner() override;

  // --- The root
  /// Starts designing Root (nil stops): it and its components are marked designing and its
  /// windows' input comes to the designer. Surface is the window that shows it (the root itself
  /// for a form; the wrapper for a data module).
  void Design(TComponent* Root, TWinControl* Surface);
  TComponent* Root() const { return FRoot; }
  TWinControl* Surface() const { return FSurface; }
  TDesignDocument* Document() const { return FDocument.get(); }
  void SetCodeLink(TDesignCodeLink* Link);
  TDesignCodeLink* CodeLink() const;

  // --- Settings
  Integer GridX = 8, GridY = 8;
  bool SnapToGrid = true, ShowGrid = true, ShowCaptions = false, ShowHints = true;
  /// Controls cannot be moved or resized with the mouse or the keys.
  bool LockControls = false;
  TDCFormDesignerOptions Options{fdAllowDelete, fdAllowInsert};
  /// Shows or hides the grid and the component captions after a settings change.
  void SettingsChanged();

  // --- Events
  /// After every change of the design (a command, an undo or a redo).
  TNotifyEvent OnChange;
  TNotifyEvent OnSelectionChanged;
  TGetRootClassNameEvent OnGetRootClassName;
  TDesignComponentEvent OnAfterInsertComponent;
  TDesignComponentEvent OnDeleteComponent;
  /// The designer became the active one.
  TNotifyEvent OnActivated;
  /// A component of a form being read that fails to start (its connection does not open): with
  /// a handler the form is read all the same and the component left closed; without, the read
  /// fails.
  TLoadFailure OnLoadFailure;
  /// Further listeners of every change (editor windows such as the menu designer), by key. Gone
  /// is called when the designer is destroyed while the listener is still there (the listener
  /// is removed then, and must not call RemoveChangeListener).
  void AddChangeListener(const void* Key, std::function<void()> Listener, std::function<void()> Gone = nullptr);
  void RemoveChangeListener(const void* Key);

  // --- Activation: the active designer hears the palette and shows its selection.
  void Activate();
  /// No designer is active after it (when this one was): what showed its selection shows nothing.
  void Deactivate();
  bool Active() const;
  static TDCFormDesigner* ActiveDesigner();

  // --- Selection
  const std::vector<TComponent*>& Selection() const { return FSelection; }
  TComponent* Primary() const { return FSelection.empty() ? nullptr : FSelection.front(); }
  bool IsSelected(const TComponent* Component) const;
  void SelectComponent(TComponent* Component);
  void SetSelection(std::vector<TComponent*> Components);
  void ToggleSelected(TComponent* Component);
  void ClearSelection();
  /// Selects the components that lie directly on the root: its controls and the non-visual
  /// components (a menu's items stay with their menu).
  void SelectAll();
  /// Tells the bus and OnSelectionChanged once, after a batch of selection changes.
  void SelectionChanged();

  // --- Changes (each one command, so each can be undone)
  /// A new component of Class named by the root's default-name rule, placed into Parent (nil: the
  /// root) at Bounds (an empty size takes the class's default size) and selected.
  TComponent* InsertComponent(TClass Class, TComponent* Parent, TRect Bounds);
  /// A new component of the named class, placed at the root's free spot (the palette's double
  /// click); nil when fdAllowInsert is off or the class is unknown.
  TComponent* InsertComponentByClassName(const AnsiString& ClassName);
  bool CanDelete() const;
  void DeleteSelection();
  void CopySelection();
  void CutSelection();
  /// Pastes the clipboard's form text into the container of the selection (or the root), with
  /// names made unique and the components moved by a grid step when they would land on copies.
  void Paste();
  bool CanPaste() const;
  void Undo();
  void Redo();
  void Align(TDesignAlign Kind);
  void SameSize(bool Width, bool Height);
  void BringToFront();
  void SendToBack();
  /// Moves (or, with Resize, sizes) the selected controls by a distance.
  void Nudge(Integer DX, Integer DY, bool Resize);
  /// New bounds for components of the root, as one command.
  void SetBounds(const std::vector<TComponent*>& Components, const std::vector<TRect>& Bounds,
                 const AnsiString& Caption = "Move");
  /// Components dragged to Bounds and let go of at Drop (a point of the surface), as one step:
  /// a control whose container does not hold Drop goes to the container under it (the root at
  /// least) at the same place, moved into its client area where it would lie outside; the others
  /// take their bounds.
  void DropMoved(const std::vector<TComponent*>& Components, const std::vector<TRect>& Bounds, TPoint Drop);
  /// Sets a property of components (names for handlers and component references).
  void SetProperty(const std::vector<TComponent*>& Components, const AnsiString& PropPath, const Variant& Value);
  void RenameComponent(TComponent* Component, const AnsiString& NewName);
  /// The tab order of the selected controls' container, front to back.
  void SetTabOrder(const std::vector<TWinControl*>& Order);
  void SetCreationOrder(const std::vector<TComponent*>& Order);
  /// Moves a menu item to another place among its siblings.
  void MoveMenuItem(TComponent* Item, Integer NewIndex);
  /// Tells the document's listeners that the form was changed outside a command (an editor's
  /// dialog); it makes the document modified and cannot be undone.
  void Modified();

  // --- Handlers
  /// The handler name for an event: the component's name (the root: "Form", or its name without
  /// the class prefix) and the event's name without "On" (Button1Click).
  AnsiString MethodNameFor(TComponent* Component, const TPropInfo* Event) const;
  /// Shows the event's handler, writing it into the unit (and linking the event) first when the
  /// event has none.
  void EditEvent(TComponent* Component, const TPropInfo* Event);
  /// The double-click: the component editor's Edit.
  void EditComponent(TComponent* Component);
  /// Every handler the root references is looked up in the unit before a save: an empty one goes
  /// from the unit with every reference to it; for each reference to a missing one Ask decides (Yes
  /// drops the reference, No writes the method into the unit again). False after a Cancel, which
  /// comes before anything changed: the save stops.
  bool CheckReferencedMethods(const TDesignAsk& Ask);

  // --- Lookup
  /// The names of the root's components (and of the referenced modules', as Module.Name) that
  /// are of Type (a class type), in component order.
  void GetComponentNames(const TTypeInfo* Type, const std::function<void(const AnsiString&)>& Proc) const;
  /// The component of a name (Module.Name for a referenced module's); nil when none.
  TComponent* GetComponent(const AnsiString& Name) const;
  /// A default name for a new component of the class.
  AnsiString UniqueName(const AnsiString& ClassName) const;
  /// Roots of other designers (data modules) whose components the root may reference.
  void AddReferencedModule(TComponent* Module);
  const std::vector<TComponent*>& ReferencedModules() const { return FModules; }

  // --- Form text
  /// Reads the root from a form stream; answers the root's name there.
  AnsiString LoadFromStream(TStream& Stream);
  /// Writes the root as form text (or binary), its class named by OnGetRootClassName.
  void SaveToStream(TStream& Stream, bool AsText = true);
  /// Writes the form text to the file atomically; raises EWriteError naming the file and the
  /// cause when it cannot (the old file then stays whole).
  void SaveToFile(const AnsiString& FileName);
  AnsiString RootClassName();

  // --- Pending insertion (the palette's click arms a class for the next click on the surface)
  AnsiString PendingClassName;

  /// The input surface (for tests and the benchmark).
  TDesignSurface* DesignSurface() const { return FSurfaceInput.get(); }
  /// The bounds of a component in the surface's client area.
  TRect SurfaceRect(TComponent* Component) const;
  /// Where a container's client area starts in the surface's client area (the root's: 0, 0).
  TPoint ClientOriginOf(TWinControl* Container) const;
  /// The container under a point of the surface that accepts controls (the root at least).
  TWinControl* ContainerAt(TPoint SurfacePoint, const std::vector<TComponent*>& Excluding = {}) const;
  /// The designed component under a point of the surface (the root when none).
  TComponent* ComponentAt(TPoint SurfacePoint) const;
  /// The selection without the components whose container is selected too.
  std::vector<TComponent*> TopSelection() const;
  std::vector<AnsiString> Paths(const std::vector<TComponent*>& Components) const;

private:
  void DocumentInserted(TComponent* Component);
  void DocumentRemoving(TComponent* Component);
  void DocumentChanged(TObject* Sender);

  TComponent* FRoot = nullptr;
  TWinControl* FSurface = nullptr;
  std::unique_ptr<TDesignDocument> FDocument;
  /// What the designed form sees of the designer (its designer hook); nil while no form is designed.
  class THook;
  ComPtr<THook> FHook;
  std::unique_ptr<TDesignSurface> FSurfaceInput;
  /// Told when a designed component goes by any way (freed outside the commands too).
  class TWatcher;
  std::unique_ptr<TWatcher> FWatcher;
  std::vector<TComponent*> FSelection;
  std::vector<TComponent*> FModules;
  struct TListener {
    const void* Key;
    std::function<void()> Changed, Gone;
  };
  std::vector<TListener> FListeners;
  Integer FSelectionUpdates = 0;
  bool FSelectionDirty = false;
};

}  // namespace qw
