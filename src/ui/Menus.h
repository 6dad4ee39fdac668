// Menus: menu items in trees, main menus (a bar above a form's client area) and pop-up menus,
// shortcuts and their texts, and the menu loop that runs while a menu is open.
#pragma once

#include <memory>
#include <span>
#include <vector>

#include "ui/ActnList.h"
#include "ui/Controls.h"

namespace qw {

class TMenu;
class TMenuItem;
class TCustomImageList;

QW_EXCEPTION(EMenuError, Exception)

inline constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
inline constexpr char cHotkeyPrefix = '&';
inline constexpr const char* cLineCaption = "-";
inline constexpr const char* cDialogSuffix = "...";

/// The shortcut of a key with a shift state (0 for keys beyond a byte).
TShortCut ShortCut(Word Key, TShiftState Shift);
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift);
/// "Ctrl+S", "Shift+F5", "Shift+Ctrl+Del"; empty for keys without a name.
AnsiString ShortCutToText(TShortCut ShortCut);
/// The shortcut of a text ShortCutToText gives (prefixes in any order and case; "^" is Ctrl+);
/// 0 when the text names no key.
TShortCut TextToShortCut(std::string_view Text);
/// The accelerator character of a caption ("&Open" gives "O"), empty when there is none.
AnsiString GetHotkey(std::string_view Text);
/// Whether two captions are the same without their accelerator marks (letter case ignored).
bool AnsiSameCaption(std::string_view Text1, std::string_view Text2);

QW_ENUM(TMenuBreak, mbNone, mbBreak, mbBarBreak)
QW_ENUM(TMenuItemAutoFlag, maAutomatic, maManual, maParent)
/// A menu's automatic hotkeys or line reduction: on (maAutomatic) or off (maManual).
using TMenuAutoFlag = TMenuItemAutoFlag;
QW_ENUM(TFindItemKind, fkCommand, fkHandle, fkShortCut)
QW_ENUM(TPopupAlignment, paLeft, paRight, paCenter)
QW_ENUM(TTrackButton, tbRightButton, tbLeftButton)

QW_EVENT(TMenuChangeEvent, void(TObject* Sender, TMenuItem* Source, bool Rebuild),
         "procedure(Sender: TObject; Source: TMenuItem; Rebuild: Boolean) of object");
QW_EVENT(TMenuDrawItemEvent, void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected),
         "procedure(Sender: TObject; ACanvas: TCanvas; ARect: TRect; Selected: Boolean) of object");
QW_EVENT(TMenuMeasureItemEvent, void(TObject* Sender, TCanvas* ACanvas, Integer& Width, Integer& Height),
         "procedure(Sender: TObject; ACanvas: TCanvas; var Width, Height: Integer) of object");

/// Links a menu item to its action.
class TMenuActionLink : public TActionLink {
  QW_CLASS(TMenuActionLink, TActionLink)
public:
  explicit TMenuActionLink(TObject* AClient);
  /// Makes AClient (a menu item) the link's client; anything else raises EInvalidCast.
  void AssignClient(TObject* AClient) override;
  virtual bool IsAutoCheckLinked();
  bool IsCaptionLinked() override;
  bool IsCheckedLinked() override;
  bool IsEnabledLinked() override;
  bool IsGroupIndexLinked() override;
  bool IsHelpContextLinked() override;
  bool IsHintLinked() override;
  bool IsImageIndexLinked() override;
  bool IsShortCutLinked() override;
  bool IsVisibleLinked() override;
  bool IsOnExecuteLinked() override;
  void SetAutoCheck(bool Value) override;
  void SetCaption(const AnsiString& Value) override;
  void SetChecked(bool Value) override;
  void SetEnabled(bool Value) override;
  void SetGroupIndex(Integer Value) override;
  void SetHelpContext(THelpContext Value) override;
  void SetHint(const AnsiString& Value) override;
  void SetImageIndex(Integer Value) override;
  void SetShortCut(TShortCut Value) override;
  void SetVisible(bool Value) override;
  void SetOnExecute(const TNotifyEvent& Value) override;

protected:
  TMenuItem* FClient;
};

/// One menu item, with its sub-items.
class TMenuItem : public TComponent {
  QW_CLASS(TMenuItem, TComponent)
public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;
  /// A freed item leaves its parent, its merged partner and the open menus at once.
  void BeforeDestruction() override;

  // The tree
  Integer Count() const { return Integer(FItems.size()); }
  TMenuItem* Items(Integer Index) const;
  TMenuItem* operator[](Integer Index) const { return Items(Index); }
  TMenuItem* Parent() const { return FParent; }
  Integer MenuIndex() const;
  void SetMenuIndex(Integer Value);
  void Add(TMenuItem* Item);
  void Insert(Integer Index, TMenuItem* Item);
  void Delete(Integer Index);
  void Remove(TMenuItem* Item);
  /// Removes and frees every sub-item.
  void Clear();
  Integer IndexOf(const TMenuItem* Item) const;
  /// The sub-item whose caption is ACaption, accelerator marks and letter case ignored.
  TMenuItem* Find(std::string_view ACaption) const;
  TMenu* GetParentMenu() const;
  /// A number unique among menu items, for WM_COMMAND.
  Word Command() const { return FCommand; }
  /// The item's menu handle: a number of ours, unique among the items, that FindItem(fkHandle)
  /// and FindMenuHandle find the item by.
  HMENU Handle() const;
  bool IsLine() const { return FCaption == cLineCaption; }
  TCustomImageList* GetImageList() const;

  // Separators
  /// Makes the first item a visible line (adding one when it is not a line); answers its index.
  Integer NewTopLine();
  /// Makes the last item a visible line (adding one when it is not a line); answers its index.
  Integer NewBottomLine();
  /// A visible line just before (after) AItem, a sub-item of this one: the line there shown
  /// again, or a new one; answers its index.
  Integer InsertNewLineBefore(TMenuItem* AItem);
  Integer InsertNewLineAfter(TMenuItem* AItem);

  // Automatic hotkeys and line reduction (maParent: as the parent item, or the menu, says)
  TMenuItemAutoFlag AutoHotkeys() const { return FAutoHotkeys; }
  void SetAutoHotkeys(TMenuItemAutoFlag Value);
  TMenuItemAutoFlag AutoLineReduction() const { return FAutoLineReduction; }
  void SetAutoLineReduction(TMenuItemAutoFlag Value);
  bool IsAutoHotkeys() const;
  bool IsAutoLineReduction() const;
  /// Gives the sub-items accelerators that differ from each other: an item without one, or with
  /// one a sibling already has, gets the first character of its caption that is one of
  /// ValidMenuHotkeys and still free. Answers whether a caption changed.
  bool RethinkHotkeys();
  /// Hides the lines among the sub-items that separate nothing (first, last, or after another
  /// line among the visible items) and shows the others. Answers whether one changed.
  bool RethinkLines();

  // Owner drawing
  /// The size the item takes in an open menu; OnMeasureItem may change it.
  virtual void MeasureItem(TCanvas* ACanvas, Integer& Width, Integer& Height);
  virtual void DrawItem(TCanvas* ACanvas, const TRect& ARect, bool Selected);
  /// Draws the item as DrawItem does, selected when State (a TOwnerDrawState's bits) holds
  /// odSelected.
  virtual void AdvancedDrawItem(TCanvas* ACanvas, const TRect& ARect, Integer State, bool TopLevel);

  // State
  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value);
  Byte GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(Byte Value);
  TShortCut ShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut Value);
  TImageIndex ImageIndex() const { return FImageIndex; }
  void SetImageIndex(TImageIndex Value);
  const AnsiString& Hint() const { return FHint; }
  void SetHint(const AnsiString& Value) { FHint = Value; }
  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  TMenuBreak Break() const { return FBreak; }
  void SetBreak(TMenuBreak Value);
  bool AutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool Value) { FAutoCheck = Value; }
  THelpContext HelpContext() const { return FHelpContext; }
  void SetHelpContext(THelpContext Value) { FHelpContext = Value; }
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* Value);
  bool IsBitmapStored() const { return FBitmap && !FBitmap->Empty(); }

  // Actions
  TBasicAction* Action() const;
  void SetAction(TBasicAction* Value);
  TMenuActionLink* ActionLink() const { return FActionLink.get(); }
  virtual void InitiateAction();
  bool IsCaptionStored() const;
  bool IsCheckedStored() const;
  bool IsEnabledStored() const;
  bool IsHintStored() const;
  bool IsShortCutStored() const;
  bool IsVisibleStored() const;
  bool IsOnClickStored() const;

  /// The item's command: AutoCheck, then the action or OnClick (enabled items only).
  virtual void Click();
  virtual void ActionChange(TObject* Sender, bool CheckDefaults);

  // Streams
  TComponent* GetParentComponent() const override;
  bool HasParent() const override { return true; }
  void SetParentComponent(TComponent* Value) override;
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;

  TNotifyEvent OnClick;
  TMenuDrawItemEvent OnDrawItem;
  TMenuMeasureItemEvent OnMeasureItem;

protected:
  friend class TMenu;
  friend class TMainMenu;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  virtual void MenuChanged(bool Rebuild);
  /// Raises the group indexes from Position on that are below Value, keeping siblings' groups
  /// in ascending order.
  void VerifyGroupIndex(Integer Position, Byte Value);
  void DoActionChange(TObject* Sender);
  void TurnSiblingsOff();

private:
  std::vector<TMenuItem*> FItems;
  TMenuItem* FParent = nullptr;
  TMenu* FMenu = nullptr;  // set on the root item of a menu
  void Leave();
  TMenuItem* FMerged = nullptr;      // on a root item: the root of the menu merged into it
  TMenuItem* FMergedWith = nullptr;  // on a root item: the root it is merged into
  TMenuItemAutoFlag FAutoHotkeys = maParent;
  TMenuItemAutoFlag FAutoLineReduction = maParent;
  AnsiString FCaption;
  bool FChecked = false;
  bool FEnabled = true;
  bool FVisible = true;
  bool FRadioItem = false;
  bool FDefault = false;
  bool FAutoCheck = false;
  Byte FGroupIndex = 0;
  TShortCut FShortCut = 0;
  TImageIndex FImageIndex = -1;
  TMenuBreak FBreak = mbNone;
  THelpContext FHelpContext = 0;
  AnsiString FHint;
  Word FCommand = 0;
  std::unique_ptr<TBitmap> FBitmap;
  std::unique_ptr<TMenuActionLink> FActionLink;
};

/// A menu: a tree of items below its root item, with images and shortcuts.
class TMenu : public TComponent {
  QW_CLASS(TMenu, TComponent)
public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;

  TMenuItem* Items() const { return FItems; }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  /// Clicks the item (and its parents first) whose shortcut the key message is.
  virtual bool IsShortCut(TMessage& Message);
  TMenuItem* FindItem(Integer Value, TFindItemKind Kind);
  /// Clicks the item of a WM_COMMAND number; false when it is not in this menu.
  bool DispatchCommand(Word ACommand);
  bool OwnerDraw() const { return FOwnerDraw; }
  void SetOwnerDraw(bool Value) { FOwnerDraw = Value; }
  /// The menu's handle: its root item's.
  HMENU Handle() const { return FItems->Handle(); }
  virtual HMENU GetHandle() { return Handle(); }
  /// The window the menu's commands go to.
  HWND WindowHandle() const { return FWindowHandle; }
  void SetWindowHandle(HWND Value) { FWindowHandle = Value; }
  /// Clicks the item whose sub-menu has handle AHandle (its sub-items are about to show).
  bool DispatchPopup(HMENU AHandle);
  /// The help context of the item of a command (or of a handle), or of its nearest parent that
  /// has one.
  THelpContext GetHelpContext(Integer Value, bool ByCommand);
  /// The item a menu makes for itself.
  virtual TMenuItem* CreateMenuItem();
  /// A menu key typed while a sub-menu shows: the sub-item of LParam's handle whose accelerator
  /// the key is (ASCII in WParam's low word) is executed (Result MNC_EXECUTE << 16 | its index),
  /// else ignored.
  void ProcessMenuChar(TMessage& Message);

  TMenuAutoFlag AutoHotkeys() const;
  void SetAutoHotkeys(TMenuAutoFlag Value);
  TMenuAutoFlag AutoLineReduction() const;
  void SetAutoLineReduction(TMenuAutoFlag Value);
  /// Reading right to left: BiDiMode is the owner control's while ParentBiDiMode is set, and
  /// setting it clears ParentBiDiMode.
  TBiDiMode BiDiMode() const;
  void SetBiDiMode(TBiDiMode Value);
  bool ParentBiDiMode() const { return FParentBiDiMode; }
  void SetParentBiDiMode(bool Value);
  bool IsRightToLeft() const { return BiDiMode() != bdLeftToRight; }
  bool IsBiDiModeStored() const { return !FParentBiDiMode; }
  /// The owner's reading order changed: the menu shows it again.
  void ParentBiDiModeChanged();

  /// The top items shown: its own, with those of a menu merged into it (a merged item replaces
  /// the items of its group index and goes in group order).
  std::vector<TMenuItem*> MergedItems() const;

  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
  void SetChildOrder(TComponent* Child, Integer Order) override;

  TMenuChangeEvent OnChange;

protected:
  friend class TMenuItem;
  virtual void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild);
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TMenuItem* FItems;
  TCustomImageList* FImages = nullptr;
  HWND FWindowHandle = 0;
  TBiDiMode FBiDiMode = bdLeftToRight;
  bool FParentBiDiMode = true;
  bool FOwnerDraw = false;
};

/// The menu bar of a form.
class TMainMenu : public TMenu {
  QW_CLASS(TMainMenu, TMenu)
public:
  explicit TMainMenu(TComponent* AOwner) : TMenu(AOwner) {}
  ~TMainMenu() override;
  bool AutoMerge() const { return FAutoMerge; }
  void SetAutoMerge(bool Value) { FAutoMerge = Value; }
  /// Shows Menu's top items in this one's (nil: none): an item of Menu replaces this menu's
  /// items of the same group index, and one of a new group goes in group order.
  void Merge(TMainMenu* Menu);
  /// Undoes the merge of Menu (nothing when another menu is merged).
  void Unmerge(TMainMenu* Menu);
  /// The menu merged into this one, or nil.
  TMainMenu* MergedMenu() const;

protected:
  void MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) override;

private:
  bool FAutoMerge = false;
};

/// A menu shown at a point, for a control's context menu or on demand.
class TPopupMenu : public TMenu {
  QW_CLASS(TPopupMenu, TMenu)
public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;

  /// Shows the menu at a screen point and runs the menu loop; the chosen item's click runs once
  /// the message loop handles the WM_COMMAND the loop posts.
  virtual void Popup(Integer X, Integer Y);
  TPoint PopupPoint() const { return FPopupPoint; }
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* Value);
  TPopupAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }
  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool Value) { FAutoPopup = Value; }
  TTrackButton TrackButton() const { return FTrackButton; }
  void SetTrackButton(TTrackButton Value) { FTrackButton = Value; }

  TNotifyEvent OnPopup;

protected:
  virtual void DoPopup(TObject* Sender) { OnPopup(Sender); }
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TPoint FPopupPoint;
  TComponent* FPopupComponent = nullptr;
  TPopupAlignment FAlignment = paLeft;
  bool FAutoPopup = true;
  TTrackButton FTrackButton = tbRightButton;
};

/// The pop-up menus of the application and the window their commands go to.
class TPopupList : public TList {
  QW_CLASS(TPopupList, TList)
public:
  TPopupList();
  ~TPopupList() override;
  HWND Window();
  void Add(TPopupMenu* Popup) { TList::Add(Popup); }
  void Remove(TPopupMenu* Popup) { TList::Remove(Popup); }

protected:
  virtual void WndProc(TMessage& Message);

private:
  HWND FWindow = 0;
};

extern TPopupList* PopupList;

/// Walks the items of a menu item: MoveNext, then GetCurrent, until MoveNext answers false.
class TMenuItemEnumerator : public TObject {
  QW_CLASS(TMenuItemEnumerator, TObject)
public:
  explicit TMenuItemEnumerator(TMenuItem* AMenuItem) : FMenuItem(AMenuItem) {}
  TMenuItem* GetCurrent() const { return FMenuItem->Items(FIndex); }
  bool MoveNext() { return FMenuItem && ++FIndex < FMenuItem->Count(); }

private:
  TMenuItem* FMenuItem;
  Integer FIndex = -1;
};

/// The items whose shortcuts are being gathered; an item that goes away is cleared from it.
class TMenuItemStack : public TStack {
  QW_CLASS(TMenuItemStack, TStack)
public:
  /// Puts nil where the stack holds AItem.
  void ClearItem(TMenuItem* AItem);
};

extern TMenuItemStack* ShortCutItems;
/// The characters automatic hotkeys are chosen from.
extern AnsiString ValidMenuHotkeys;

/// A main menu of Owner named AName (when not empty) with Items as its top items; items without
/// an owner come to belong to Owner.
TMainMenu* NewMenu(TComponent* Owner, std::string_view AName, std::span<TMenuItem* const> Items);
TPopupMenu* NewPopupMenu(TComponent* Owner, std::string_view AName, TPopupAlignment Alignment, bool AutoPopup,
                         std::span<TMenuItem* const> Items);
/// An item with Items below it.
TMenuItem* NewSubMenu(std::string_view ACaption, THelpContext hCtx, std::string_view AName,
                      std::span<TMenuItem* const> Items, bool AEnabled = true);
/// A separator item.
TMenuItem* NewLine();
/// Whether the right Alt key (AltGr) is down.
bool IsAltGRPressed();

/// The item of a WM_COMMAND number, or nil.
TMenuItem* FindMenuCommand(Word Command);
/// Readies the sub-items of Parent to show, as their menu builds its handles: where they are on,
/// automatic line reduction and automatic hotkeys.
void PrepareMenuLevel(TMenuItem* Parent);
/// The item of a menu handle, or nil.
TMenuItem* FindMenuHandle(HMENU Handle);

// ---- The menu loop and the menu bar

/// Runs the menu loop for the items of Root shown at a screen point: keys (arrows, Enter,
/// Escape, accelerators) and the mouse (moves, clicks outside to cancel) answer it, whichever
/// window of the thread they were sent to. Answers the chosen item, or nil.
TMenuItem* TrackMenu(TMenuItem* Root, TPoint At, TPopupAlignment Alignment = paLeft);
/// Draws Item in ARect of ACanvas as an open menu shows it; the item's OnDrawItem draws it when
/// assigned.
void DrawMenuItem(TMenuItem* Item, TCanvas* ACanvas, const TRect& ARect, bool Selected);
/// Tells the thread's menu loops that an item is being freed: one showing it ends with no choice.
void MenuItemFreed(TMenuItem* Item);
/// Where the loop shows an item of a menu opened at a point (screen coordinates).
TRect MenuItemScreenRect(TMenuItem* Item, TPoint At, TPopupAlignment Alignment = paLeft);
/// The height of a form's menu bar.
Integer MenuBarHeight();
bool HasVisibleItems(TMenu* Menu);
/// Draws a menu bar in Rect (window coordinates of DC), HotIndex highlighted (-1: none).
void PaintMenuBar(TMenu* Menu, HDC DC, const TRect& Rect, Integer HotIndex);
/// The top item under a screen point of the bar (Bar in screen coordinates), or -1.
Integer MenuBarItemAt(TMenu* Menu, const TRect& Bar, TPoint Screen);
/// How the bar's menu loop starts: the item's menu dropped by the mouse (nothing selected in
/// it), dropped by the keyboard (its first item selected), or only the bar item selected.
enum TMenuBarStart : Byte { mbsMouse, mbsKeyboard, mbsSelect };
/// Runs the menu loop on the bar from its item Index (Left and Right move along the bar, Escape
/// goes back from a menu to the bar); the chosen item's click is posted.
void TrackMenuBar(TMenu* Menu, TCustomForm* Form, const TRect& Bar, Integer Index, TMenuBarStart Start = mbsMouse);
/// The bar's first visible item whose caption has Key as its accelerator, or -1.
Integer MenuBarAccelItem(TMenu* Menu, WideChar Key);
/// The first visible item of the bar, or -1.
Integer MenuBarFirstItem(TMenu* Menu);
/// The bar item the thread's menu loop shows selected for Menu, or -1.
Integer MenuBarHotIndex(TMenu* Menu);

}  // namespace qw
