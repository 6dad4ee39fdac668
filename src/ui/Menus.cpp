// Shortcut texts, menu items and their trees, main and pop-up menus, and the window that
// receives menu commands.
#include "ui/Menus.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "base/ClassRegistry.h"
#include "base/Filer.h"
#include "base/Format.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "ui/Forms.h"
#include "ui/ImgList.h"
#include "ui/Startup.h"

namespace qw {

// Builds menus as trees of items and carries a pick or a key press to the right item's Click. Each
// item takes a command number from one shared, locked table, and its handle is computed from that
// number. Property setters report through MenuChanged, which climbs to the root item, finds the
// owning menu and raises its change event, also for a menu it is merged into. An action link
// copies an action's properties into the item for as long as the two agree. Pop-up picks are
// posted as command numbers to a shared window, while shortcuts are searched in the tree and click
// the parents first.
QW_CLASS_IMPL(EMenuError, "Menus")
QW_CLASS_IMPL(TMenuActionLink, "Menus")
QW_PUBLISHED(
    TMenuItem, "Menus", Property("Action", &TMenuItem::Action, &TMenuItem::SetAction),
    Property("AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck).Default(false),
    Property("Bitmap", &TMenuItem::Bitmap, &TMenuItem::SetBitmap).Stored(&TMenuItem::IsBitmapStored),
    Property("Break", &TMenuItem::Break, &TMenuItem::SetBreak).Default(mbNone),
    Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption).Stored(&TMenuItem::IsCaptionStored),
    Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Stored(&TMenuItem::IsCheckedStored).Default(false),
    Property("Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(false),
    Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Stored(&TMenuItem::IsEnabledStored).Default(true),
    Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0),
    Property("HelpContext", &TMenuItem::HelpContext, &TMenuItem::SetHelpContext).Default(0),
    Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint).Stored(&TMenuItem::IsHintStored),
    Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1),
    Property("AutoHotkeys", &TMenuItem::AutoHotkeys, &TMenuItem::SetAutoHotkeys).Default(maParent),
    Property("AutoLineReduction", &TMenuItem::AutoLineReduction, &TMenuItem::SetAutoLineReduction).Default(maParent),
    Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false),
    Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Stored(&TMenuItem::IsShortCutStored).Default(0),
    Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Stored(&TMenuItem::IsVisibleStored).Default(true),
    Event("OnClick", &TMenuItem::OnClick).Stored(&TMenuItem::IsOnClickStored),
    Event("OnDrawItem", &TMenuItem::OnDrawItem), Event("OnMeasureItem", &TMenuItem::OnMeasureItem))
QW_PUBLISHED(TMenu, "Menus", Property("Images", &TMenu::Images, &TMenu::SetImages).Unpublished(),
             Property("AutoHotkeys", &TMenu::AutoHotkeys, &TMenu::SetAutoHotkeys).Default(maAutomatic).Unpublished(),
             Property("AutoLineReduction", &TMenu::AutoLineReduction, &TMenu::SetAutoLineReduction)
                 .Default(maAutomatic)
                 .Unpublished(),
             Property("BiDiMode", &TMenu::BiDiMode, &TMenu::SetBiDiMode)
                 .Stored(&TMenu::IsBiDiModeStored)
                 .Unpublished(),
             Property("ParentBiDiMode", &TMenu::ParentBiDiMode, &TMenu::SetParentBiDiMode).Default(true).Unpublished(),
             Property("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw).Default(false).Unpublished(),
             Event("OnChange", &TMenu::OnChange).Unpublished())
QW_PUBLISHED(TMainMenu, "Menus", Property("AutoHotkeys"), Property("AutoLineReduction"),
             Property("AutoMerge", &TMainMenu::AutoMerge, &TMainMenu::SetAutoMerge).Default(false),
             Property("BiDiMode"), Property("Images"), Property("ParentBiDiMode"), Property("OwnerDraw"), Event("OnChange"))
QW_PUBLISHED(TPopupMenu, "Menus",
             Property("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).Default(paLeft),
             Property("AutoHotkeys"), Property("AutoLineReduction"),
             Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true),
             Property("BiDiMode"), Property("Images"), Property("ParentBiDiMode"),
             Property("OwnerDraw"),
             Property("TrackButton", &TPopupMenu::TrackButton, &TPopupMenu::SetTrackButton).Default(tbRightButton),
             Event("OnChange"), Event("OnPopup", &TPopupMenu::OnPopup))
QW_CLASS_IMPL(TPopupList, "Menus")

// ---- Shortcut texts

namespace {

// Pairs a virtual key code with its display name. ShortCutToText reads the table directly, and
// TextToShortCut reads it through ShortCutToText, so an entry serves both directions.
struct TKeyName {
  Word Key;
  const char* Name;
};

// Names must stay distinct, also from the digits, letters and F keys that KeyName makes itself.
// TextToShortCut takes the lowest key code whose name matches, so a second key with the same name
// could not be reached from text.
constexpr TKeyName cKeyNames[] = {
    {VK_BACK, "BkSp"},
    {VK_TAB, "Tab"},
    {VK_RETURN, "Enter"},
    {VK_ESCAPE, "Esc"},
    {VK_SPACE, "Space"},
    {VK_PRIOR, "PgUp"},
    {VK_NEXT, "PgDn"},
    {VK_END, "End"},
    {VK_HOME, "Home"},
    {VK_LEFT, "Left"},
    {VK_UP, "Up"},
    {VK_RIGHT, "Right"},
    {VK_DOWN, "Down"},
    {VK_INSERT, "Ins"},
    {VK_DELETE, "Del"},
    {VK_PAUSE, "Pause"},
    {VK_CAPITAL, "Caps Lock"},
    {VK_NUMLOCK, "Num Lock"},
    {VK_SCROLL, "Scroll Lock"},
    {VK_MULTIPLY, "Num *"},
    {VK_ADD, "Num +"},
    {VK_SUBTRACT, "Num -"},
    {VK_DECIMAL, "Num Del"},
    {VK_DIVIDE, "Num /"},
    {VK_OEM_1, ";"},
    {VK_OEM_PLUS, "="},
    {VK_OEM_COMMA, ","},
    {VK_OEM_MINUS, "-"},
    {VK_OEM_PERIOD, "."},
    {VK_OEM_2, "/"},
    {VK_OEM_3, "`"},
    {VK_OEM_4, "["},
    {VK_OEM_5, "\\"},
    {VK_OEM_6, "]"},
    {VK_OEM_7, "'"},
};

// Digits, letters, number pad digits and function keys are computed, and the table covers the
// rest. An empty result means the key has no name, which ShortCutToText passes on as an empty
// text.
AnsiString KeyName(Byte Key) {
  if (Key >= '0' && Key <= '9') return AnsiString(1, char(Key));
  if (Key >= 'A' && Key <= 'Z') return AnsiString(1, char(Key));
  // Number pad digits get the same names as the main digits. Text such as "5" therefore reads back
  // as the main key, whose code is lower.
  if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD0 + 9) return AnsiString(1, char('0' + Key - VK_NUMPAD0));
  // Covers F1 to F24: VK_F1 + 4 gives "F5".
  if (Key >= VK_F1 && Key <= VK_F1 + 23) return "F" + IntToStr(Integer(Key - VK_F1 + 1));
  for (const TKeyName& K : cKeyNames)
    if (K.Key == Key) return K.Name;
  return "";
}

}  // namespace

// Packs a key code and its modifier flags into one number. The key must fit the low byte, because
// ShortCutToText reads it back from there; a larger code gives 0, which stands for no shortcut.
TShortCut ShortCut(Word Key, TShiftState Shift) {
  if (Key > 0xFF) return 0;
  TShortCut Result = Key;
  if (Shift.Contains(ssShift)) Result += scShift;
  if (Shift.Contains(ssCtrl)) Result += scCtrl;
  if (Shift.Contains(ssAlt)) Result += scAlt;
  return Result;
}

// Reverses ShortCut by masking the three modifier flags off to leave the key, then turning each
// flag into a member of the set.
void ShortCutToKey(TShortCut ShortCut, Word& Key, TShiftState& Shift) {
  Key = ShortCut & ~(scShift | scCtrl | scAlt);
  Shift = {};
  if (ShortCut & scShift) Shift.Include(ssShift);
  if (ShortCut & scCtrl) Shift.Include(ssCtrl);
  if (ShortCut & scAlt) Shift.Include(ssAlt);
}

// Writes modifiers in the fixed order Shift, Ctrl, Alt, so Ctrl and Shift with A become
// "Shift+Ctrl+A". A key without a name gives an empty text even when modifiers are set.
AnsiString ShortCutToText(TShortCut ShortCut) {
  AnsiString Name = KeyName(Byte(ShortCut));
  if (Name.empty()) return "";
  AnsiString Result;
  if (ShortCut & scShift) Result += "Shift+";
  if (ShortCut & scCtrl) Result += "Ctrl+";
  if (ShortCut & scAlt) Result += "Alt+";
  return Result + Name;
}

// Strips modifier prefixes in whatever order they come, ignoring case, then looks for a key whose
// name equals the rest. "ctrl+f1" loses "ctrl+", and "f1" matches key 0x70, giving 0x70 with
// scCtrl. Unknown names give 0.
TShortCut TextToShortCut(std::string_view Text) {
  TShortCut Shift = 0;
  // Consumes the prefix from Text only on a match, so a failed test leaves the text intact for the
  // next one.
  auto Front = [&](std::string_view Prefix) {
    if (Text.size() < Prefix.size() || !SameText(Text.substr(0, Prefix.size()), Prefix)) return false;
    Text.remove_prefix(Prefix.size());
    return true;
  };
  for (;;) {
    if (Front("Shift+")) Shift |= scShift;
    else if (Front("^")) Shift |= scCtrl;
    else if (Front("Ctrl+")) Shift |= scCtrl;
    else if (Front("Alt+")) Shift |= scAlt;
    else break;
  }
  // Modifiers alone, such as "Shift+", make no shortcut. The test also keeps an empty rest from
  // matching the empty name of an unnamed key.
  if (Text.empty()) return 0;
  // Starts at 0x08, the lowest code that has a name. The counter is a Word because a Byte could
  // not pass 0xFF and the loop would not end.
  for (Word Key = 0x08; Key <= 0xFF; ++Key)
    if (SameText(Text, ShortCutToText(Key))) return TShortCut(Key | Shift);
  return 0;
}

// Returns the character after the first single prefix, in the case it was written. With & as the
// prefix, "Cut && &Paste" gives "P".
AnsiString GetHotkey(std::string_view Text) {
  // Stopping one short of the end keeps Text[I + 1] in range and makes a prefix at the very end
  // count for nothing.
  for (size_t I = 0; I + 1 < Text.size(); ++I) {
    if (Text[I] != cHotkeyPrefix) continue;
    if (Text[I + 1] == cHotkeyPrefix) {
      // A doubled prefix stands for the character itself, so both are passed over and the second
      // cannot be taken as the start of a hotkey.
      ++I;
      continue;
    }
    return AnsiString(1, Text[I + 1]);
  }
  return "";
}

// Compares without hotkey marks and without regard to case, so "&File" equals "file". Hotkeys that
// RethinkHotkeys adds or moves do not upset a search by caption.
bool AnsiSameCaption(std::string_view Text1, std::string_view Text2) {
  return AnsiSameText(StripHotkey(Text1), StripHotkey(Text2));
}

// ---- Commands

namespace {

// Maps each living item's command number to the item. The entry is made in the item's constructor
// and erased at the end of its destructor.
struct TCommands {
  std::mutex Lock;
  std::map<Word, TMenuItem*> Items;
  // The next number to try. It starts at 1 because 0 is not given to an item.
  Word Next = 1;
};

TCommands& Commands() {
  // Allocated on first use and not deleted, so the table still exists when items are destroyed
  // late, during program exit.
  static TCommands* C = new TCommands;
  return *C;
}

// Numbers are handed out in rising order, so a freed one returns only after the counter has
// wrapped. IsShortCut relies on this when it takes a number that still leads to the same pointer
// as proof that the item lives.
Word NewCommand(TMenuItem* Item) {
  TCommands& C = Commands();
  std::lock_guard<std::mutex> G(C.Lock);
  // Numbers wrap around; one still in use is skipped.
  while (C.Next == 0 || C.Items.count(C.Next)) ++C.Next;
  Word Id = C.Next++;
  C.Items[Id] = Item;
  return Id;
}

void FreeCommand(Word Id) {
  TCommands& C = Commands();
  std::lock_guard<std::mutex> G(C.Lock);
  C.Items.erase(Id);
}

}  // namespace

// An item's handle is its command number above the range of commands.
constexpr HMENU cMenuHandleBase = 0x10000;

// Accepts only handles from 0x10001 to 0x1FFFF, so the cast to Word cannot cut a foreign value
// down to a valid number. Handle 0x10005 leads to command 5.
TMenuItem* FindMenuHandle(HMENU Handle) {
  return Handle > cMenuHandleBase && Handle - cMenuHandleBase <= 0xFFFF ? FindMenuCommand(Word(Handle - cMenuHandleBase))
                                                                         : nullptr;
}

// Command numbers end at 0xFFFF and handles start above 0x10000, so the two ranges do not overlap.
HMENU TMenuItem::Handle() const { return cMenuHandleBase + FCommand; }

// The lock protects the table but not the item, which the caller uses after the lock has been
// released. An unknown or freed number gives null.
TMenuItem* FindMenuCommand(Word Command) {
  TCommands& C = Commands();
  std::lock_guard<std::mutex> G(C.Lock);
  auto It = C.Items.find(Command);
  return It == C.Items.end() ? nullptr : It->second;
}

// ---- TMenuItem

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) { FCommand = NewCommand(this); }

// Sub-items are freed along with their parent, whoever owns them. The command number is given up
// last, after the item has left its menu.
TMenuItem::~TMenuItem() {
  Destroying();
  Leave();
  while (!FItems.empty()) {
    TMenuItem* Item = FItems.back();
    FItems.pop_back();
    // Clearing the parent link before Free keeps the sub-item's own Leave from calling Remove on a
    // list that no longer holds it.
    Item->FParent = nullptr;
    Free(Item);
  }
  FActionLink.reset();
  FreeCommand(FCommand);
}

// Takes the item out of its tree before its destructor runs. Leave clears the parent and merge
// links, so the destructor's second call finds none left to undo.
void TMenuItem::BeforeDestruction() {
  Destroying();
  Leave();
  TComponent::BeforeDestruction();
}

// Cuts the links to the partner menus on both sides, so neither keeps a pointer to this item, and
// then leaves the parent. Remove also clears FParent and reports the change through the parent.
void TMenuItem::Leave() {
  MenuItemFreed(this);
  if (FMergedWith) FMergedWith->FMerged = nullptr;
  if (FMerged) FMerged->FMergedWith = nullptr;
  FMergedWith = FMerged = nullptr;
  if (FParent) FParent->Remove(this);
}

// Checks the range and throws EMenuError, so callers such as Delete need no test of their own.
TMenuItem* TMenuItem::Items(Integer Index) const {
  if (Index < 0 || Index >= Count()) throw EMenuError(Format("Menu index out of range", {}));
  return FItems[size_t(Index)];
}

Integer TMenuItem::IndexOf(const TMenuItem* Item) const {
  auto It = std::find(FItems.begin(), FItems.end(), Item);
  return It == FItems.end() ? -1 : Integer(It - FItems.begin());
}

Integer TMenuItem::MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

// Moves the item among its siblings, with Value as its final position. In A, B, C, D, moving B to
// 2 first leaves A, C, D and then inserts at 2, giving A, C, B, D. Values out of range go to the
// nearest end.
void TMenuItem::SetMenuIndex(Integer Value) {
  if (!FParent) return;
  TMenuItem* P = FParent;
  Integer Cur = MenuIndex();
  Value = std::clamp<Integer>(Value, 0, P->Count() - 1);
  if (Cur == Value) return;
  P->FItems.erase(P->FItems.begin() + Cur);
  P->FItems.insert(P->FItems.begin() + Value, this);
  P->MenuChanged(true);
}

// An item has one parent at a time, so it must be removed from its old parent before it is
// inserted elsewhere. The index is limited to the list, and Count() appends.
void TMenuItem::Insert(Integer Index, TMenuItem* Item) {
  if (Item->FParent) throw EMenuError("Menu inserted twice");
  Index = std::clamp<Integer>(Index, 0, Count());
  // Groups go in ascending order: the item joins at least its predecessor's group, and the
  // items after it at least its own.
  if (Index > 0 && Item->FGroupIndex < FItems[size_t(Index) - 1]->FGroupIndex)
    Item->FGroupIndex = FItems[size_t(Index) - 1]->FGroupIndex;
  // Runs before the insertion, while Index still names the first item that will follow. Inserting
  // group 4 at index 1 among groups 1, 3, 5 raises the 3 to 4 and leaves the 5.
  VerifyGroupIndex(Index, Item->FGroupIndex);
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
  MenuChanged(true);
}

// Writes the fields directly instead of calling SetGroupIndex, so no chain of checks and reports
// starts. The caller reports the change once.
void TMenuItem::VerifyGroupIndex(Integer Position, Byte Value) {
  for (size_t I = size_t(std::max(Position, 0)); I < FItems.size(); ++I)
    if (FItems[I]->FGroupIndex < Value) FItems[I]->FGroupIndex = Value;
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

// Detaches the item without freeing it. The caller then decides whether to free it or insert it
// elsewhere.
void TMenuItem::Delete(Integer Index) {
  TMenuItem* Item = Items(Index);
  FItems.erase(FItems.begin() + Index);
  Item->FParent = nullptr;
  MenuChanged(true);
}

// Throws when the item is not a direct child of this one; items deeper in the tree are not looked
// for.
void TMenuItem::Remove(TMenuItem* Item) {
  Integer I = IndexOf(Item);
  if (I < 0) throw EMenuError("Sub-menu is not in menu");
  Delete(I);
}

void TMenuItem::Clear() {
  // Each item leaves as it is freed; one freed already (its destruction runs) is let go here.
  while (!FItems.empty()) {
    TMenuItem* Item = FItems.back();
    Free(Item);
    // Free normally makes the item remove itself through Leave. Comparing with the last entry
    // again keeps the next item from being dropped by mistake.
    if (!FItems.empty() && FItems.back() == Item) Delete(Count() - 1);
  }
}

// Looks only at direct children and returns the first match, or null.
TMenuItem* TMenuItem::Find(std::string_view ACaption) const {
  for (TMenuItem* I : FItems)
    if (AnsiSameCaption(I->FCaption, ACaption)) return I;
  return nullptr;
}

// Only a menu's root item has FMenu set, so the search climbs to the top. A tree not yet added to
// a menu gives null.
TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* I = this;
  while (I->FParent) I = I->FParent;
  return I->FMenu;
}

TCustomImageList* TMenuItem::GetImageList() const {
  TMenu* M = GetParentMenu();
  return M ? M->Images() : nullptr;
}

// Reuses a line that is already first. It may have been hidden by RethinkLines, so it is shown
// again instead of a second one being added.
Integer TMenuItem::NewTopLine() {
  if (Count() > 0 && Items(0)->IsLine()) {
    Items(0)->SetVisible(true);
    return 0;
  }
  Insert(0, NewLine());
  return 0;
}

Integer TMenuItem::NewBottomLine() {
  if (Count() > 0 && Items(Count() - 1)->IsLine()) {
    Items(Count() - 1)->SetVisible(true);
    return Count() - 1;
  }
  Add(NewLine());
  return Count() - 1;
}

// Returns the index of the line, whether found or new. After an insertion the line stands at the
// old index of AItem, which moves down by one.
Integer TMenuItem::InsertNewLineBefore(TMenuItem* AItem) {
  const Integer I = IndexOf(AItem);
  if (I < 0) throw EMenuError("Sub-menu is not in menu");
  if (I > 0 && Items(I - 1)->IsLine()) {
    Items(I - 1)->SetVisible(true);
    return I - 1;
  }
  Insert(I, NewLine());
  return I;
}

Integer TMenuItem::InsertNewLineAfter(TMenuItem* AItem) {
  const Integer I = IndexOf(AItem);
  if (I < 0) throw EMenuError("Sub-menu is not in menu");
  if (I + 1 < Count() && Items(I + 1)->IsLine()) {
    Items(I + 1)->SetVisible(true);
    return I + 1;
  }
  // For the last item, I + 1 equals Count(), which Insert accepts as an append.
  Insert(I + 1, NewLine());
  return I + 1;
}

void TMenuItem::SetAutoHotkeys(TMenuItemAutoFlag Value) {
  if (FAutoHotkeys == Value) return;
  FAutoHotkeys = Value;
  MenuChanged(true);
}

void TMenuItem::SetAutoLineReduction(TMenuItemAutoFlag Value) {
  if (FAutoLineReduction == Value) return;
  FAutoLineReduction = Value;
  MenuChanged(true);
}

// The nearest item with a setting of its own decides, counting from this one upwards. If the root
// too says maParent, the menu is asked, and it answers automatic. A tree outside a menu gives
// false.
bool TMenuItem::IsAutoHotkeys() const {
  for (const TMenuItem* I = this; I; I = I->FParent) {
    if (I->FAutoHotkeys != maParent) return I->FAutoHotkeys == maAutomatic;
    if (!I->FParent && I->FMenu) return I->FMenu->AutoHotkeys() == maAutomatic;
  }
  return false;
}

bool TMenuItem::IsAutoLineReduction() const {
  for (const TMenuItem* I = this; I; I = I->FParent) {
    if (I->FAutoLineReduction != maParent) return I->FAutoLineReduction == maAutomatic;
    if (!I->FParent && I->FMenu) return I->FMenu->AutoLineReduction() == maAutomatic;
  }
  return false;
}

// Gives the items of this level distinct hotkeys. The first item to use a key keeps it; items
// without a key, or with one already taken, get their first free letter. "&File", "Format",
// "&Find" become "&File", "F&ormat", "F&ind".
bool TMenuItem::RethinkHotkeys() {
  auto Upper = [](char C) { return char(std::toupper(static_cast<unsigned char>(C))); };
  // Tests the upper-case form, so ValidMenuHotkeys has to hold capitals for letters to be
  // accepted.
  auto Valid = [&](char C) { return C && ValidMenuHotkeys.find(Upper(C)) != AnsiString::npos; };
  std::string Used;
  std::vector<TMenuItem*> Needing;
  // All existing hotkeys are gathered before any new one is chosen, so an added key cannot take
  // one that a later item already has. Hidden items count too.
  for (TMenuItem* I : FItems) {
    if (I->IsLine() || I->FCaption.empty()) continue;
    const AnsiString Key = GetHotkey(I->FCaption);
    if (!Key.empty() && Used.find(Upper(Key[0])) == std::string::npos) Used += Upper(Key[0]);
    else Needing.push_back(I);
  }
  bool Changed = false;
  for (TMenuItem* I : Needing) {
    AnsiString Plain = StripHotkey(I->FCaption);
    // When no character is free the loop ends without inserting a prefix, and the item is left
    // without a hotkey.
    for (size_t P = 0; P < Plain.size(); ++P) {
      if (!Valid(Plain[P]) || Used.find(Upper(Plain[P])) != std::string::npos) continue;
      Used += Upper(Plain[P]);
      Plain.insert(P, 1, cHotkeyPrefix);
      break;
    }
    if (Plain != I->FCaption) {
      // Writes the field instead of calling SetCaption, so a whole level causes one report at the
      // end. Running again on the result changes nothing and reports nothing.
      I->FCaption = Plain;
      Changed = true;
    }
  }
  if (Changed) MenuChanged(true);
  return Changed;
}

// Shows a line only between two visible items, and only the first of several in a row. With line,
// Open, line, line, Exit, line, only the second line remains. A line hidden by hand is shown again
// if it falls in such a place.
bool TMenuItem::RethinkLines() {
  bool Changed = false;
  TMenuItem* PendingLine = nullptr;  // a line shown only when a visible item follows
  bool ItemBefore = false;
  // Sets the field without SetVisible, so that the many small changes end in a single MenuChanged.
  auto Show = [&Changed](TMenuItem* I, bool Value) {
    if (I->FVisible == Value) return;
    I->FVisible = Value;
    Changed = true;
  };
  for (TMenuItem* I : FItems) {
    if (I->IsLine()) {
      if (ItemBefore && !PendingLine) PendingLine = I;
      else Show(I, false);
      continue;
    }
    // A hidden item neither counts as the item before a line nor brings out the pending one, so
    // lines around it fall together.
    if (!I->FVisible) continue;
    if (PendingLine) Show(PendingLine, true);
    PendingLine = nullptr;
    ItemBefore = true;
  }
  // No visible item followed the last pending line, so it would stand at the end of the menu and
  // is hidden.
  if (PendingLine) Show(PendingLine, false);
  if (Changed) MenuChanged(true);
  return Changed;
}

// For text 60 wide and 15 high and a system menu height of 20, the height is max(20, 19) = 20 and
// the width 60 + 40 = 100. A shortcut text 40 wide adds 40 + 20, making 160. Without a canvas,
// texts count as having no size.
void TMenuItem::MeasureItem(TCanvas* ACanvas, Integer& Width, Integer& Height) {
  if (IsLine()) {
    Height = 8;
    Width = 16;
  } else {
    const TSize Text = ACanvas ? ACanvas->TextExtent(StripHotkey(FCaption)) : TSize{0, 0};
    Height = std::max<Integer>(GetSystemMetrics(SM_CYMENU), Text.cy + 4);
    Width = Text.cx + 2 * Height;
    if (FShortCut) Width += (ACanvas ? ACanvas->TextWidth(ShortCutToText(FShortCut)) : 0) + Height;
  }
  // Comes last, so a handler starts from the computed sizes.
  OnMeasureItem(this, ACanvas, Width, Height);
}

void TMenuItem::DrawItem(TCanvas* ACanvas, const TRect& ARect, bool Selected) {
  DrawMenuItem(this, ACanvas, ARect, Selected);
}

void TMenuItem::AdvancedDrawItem(TCanvas* ACanvas, const TRect& ARect, Integer State, bool) {
  DrawItem(ACanvas, ARect, (State & 1) != 0);  // odSelected
}

// Reports a change to the menu at the top of the tree. Setters pass true for Rebuild when the
// caption, visibility or structure changes, and false for states such as checked or enabled. An
// item being destroyed stays silent; its removal is reported by its parent.
void TMenuItem::MenuChanged(bool Rebuild) {
  TMenuItem* Root = this;
  while (Root->FParent) Root = Root->FParent;
  if (!Root->FMenu || ComponentState().Contains(csDestroying)) return;
  Root->FMenu->MenuChanged(Root->FMenu, this, Rebuild);
  // A menu merged into another shows there too.
  if (TMenuItem* Host = Root->FMergedWith; Host && Host->FMenu) Host->FMenu->MenuChanged(Host->FMenu, this, Rebuild);
}

void TMenuItem::SetCaption(const AnsiString& Value) {
  if (FCaption == Value) return;
  FCaption = Value;
  MenuChanged(true);
}

// Unchecks the other radio items of the same group under the same parent. SetChecked(false) does
// not call back here, so the two methods cannot loop.
void TMenuItem::TurnSiblingsOff() {
  if (!FParent) return;
  for (TMenuItem* I : FParent->FItems)
    if (I != this && I->FRadioItem && I->FGroupIndex == FGroupIndex) I->SetChecked(false);
}

void TMenuItem::SetChecked(bool Value) {
  if (FChecked == Value) return;
  FChecked = Value;
  // FChecked is already set at this point, and the siblings report their own changes before this
  // item does.
  if (Value && FRadioItem) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetEnabled(bool Value) {
  if (FEnabled == Value) return;
  FEnabled = Value;
  MenuChanged(false);
}

void TMenuItem::SetVisible(bool Value) {
  if (FVisible == Value) return;
  FVisible = Value;
  MenuChanged(true);
}

void TMenuItem::SetRadioItem(bool Value) {
  if (FRadioItem == Value) return;
  FRadioItem = Value;
  // An item that was checked as a plain item now joins a radio group, where it must be the only
  // one checked.
  if (FChecked && Value) TurnSiblingsOff();
  MenuChanged(false);
}

// Raising a group raises the later siblings as well, to keep the ascending order that MergedItems
// needs. With groups 1, 2, 3, setting the second to 5 gives 1, 5, 5. While loading, the siblings
// keep their values.
void TMenuItem::SetGroupIndex(Byte Value) {
  if (FGroupIndex == Value) return;
  if (FParent && !ComponentState().Contains(csLoading)) FParent->VerifyGroupIndex(FParent->IndexOf(this) + 1, Value);
  FGroupIndex = Value;
  // The new group may already have a checked radio item, which gives way to this one.
  if (FChecked && FRadioItem) TurnSiblingsOff();
  MenuChanged(false);
}

void TMenuItem::SetShortCut(TShortCut Value) {
  if (FShortCut == Value) return;
  FShortCut = Value;
  MenuChanged(false);
}

void TMenuItem::SetImageIndex(TImageIndex Value) {
  if (FImageIndex == Value) return;
  FImageIndex = Value;
  MenuChanged(false);
}

// At most one sibling is the default after it is set here. The others are cleared through their
// fields, so only this item reports.
void TMenuItem::SetDefault(bool Value) {
  if (FDefault == Value) return;
  if (Value && FParent)
    for (TMenuItem* I : FParent->FItems)
      if (I != this) I->FDefault = false;
  FDefault = Value;
  MenuChanged(false);
}

void TMenuItem::SetBreak(TMenuBreak Value) {
  if (FBreak == Value) return;
  FBreak = Value;
  MenuChanged(true);
}

// Creates the bitmap on first use, so the result is not null. Reading it is enough to create an
// empty one.
TBitmap* TMenuItem::Bitmap() {
  if (!FBitmap) FBitmap = std::make_unique<TBitmap>();
  return FBitmap.get();
}

void TMenuItem::SetBitmap(TBitmap* Value) {
  // Assigns into the item's own bitmap and does not keep the pointer passed in.
  Bitmap()->Assign(Value);
  MenuChanged(false);
}

TBasicAction* TMenuItem::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }

// Connects the item to an action, or cuts the link when Value is null. Cutting it leaves the
// caption, shortcut and other copied values as they are.
void TMenuItem::SetAction(TBasicAction* Value) {
  if (!Value) {
    FActionLink.reset();
    return;
  }
  if (!FActionLink) {
    FActionLink = std::make_unique<TMenuActionLink>(this);
    // Connected when the link is made, before it gets an action. A later change of action reuses
    // the same link and handler.
    FActionLink->OnChange = TNotifyEvent(&TMenuItem::DoActionChange, this);
  }
  FActionLink->SetAction(Value);
  // While loading, values already read for the item take precedence and only those still at their
  // defaults come from the action.
  ActionChange(Value, ComponentState().Contains(csLoading));
  // Asks to be told when the action is freed; Notification then drops the link.
  Value->FreeNotification(this);
}

void TMenuItem::DoActionChange(TObject* Sender) {
  // Ignores a report from an action that is no longer the item's current one.
  if (Sender == Action()) ActionChange(Sender, false);
}

// Copies the action's properties into the item. With CheckDefaults, only those still at their
// default are filled: a loaded caption "Open" stays, while an empty hint takes the action's.
// Actions that are not TCustomAction have nothing to copy here.
void TMenuItem::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* A = dynamic_cast<TCustomAction*>(Sender);
  if (!A) return;
  if (!CheckDefaults || !FAutoCheck) SetAutoCheck(A->AutoCheck());
  if (!CheckDefaults || FCaption.empty()) SetCaption(A->Caption());
  if (!CheckDefaults || !FChecked) SetChecked(A->Checked());
  if (!CheckDefaults || FEnabled) SetEnabled(A->Enabled());
  if (!CheckDefaults || FHelpContext == 0) SetHelpContext(A->HelpContext());
  if (!CheckDefaults || FHint.empty()) SetHint(A->Hint());
  // The group matters only for radio items, and the action's wider number is cut to a Byte.
  if (FRadioItem && (!CheckDefaults || FGroupIndex == 0)) SetGroupIndex(Byte(A->GroupIndex()));
  if (!CheckDefaults || FImageIndex == -1) SetImageIndex(A->ImageIndex());
  if (!CheckDefaults || FShortCut == 0) SetShortCut(A->ShortCut());
  if (!CheckDefaults || FVisible) SetVisible(A->Visible());
  if (!CheckDefaults || !OnClick) OnClick = A->OnExecute();
}

void TMenuItem::InitiateAction() {
  if (FActionLink) FActionLink->Update();
}

// This and the next six tests keep a property out of the saved form while it equals the action's
// value. ActionChange fills it in again on loading.
bool TMenuItem::IsCaptionStored() const { return !FActionLink || !FActionLink->IsCaptionLinked(); }
bool TMenuItem::IsCheckedStored() const { return !FActionLink || !FActionLink->IsCheckedLinked(); }
bool TMenuItem::IsEnabledStored() const { return !FActionLink || !FActionLink->IsEnabledLinked(); }
bool TMenuItem::IsHintStored() const { return !FActionLink || !FActionLink->IsHintLinked(); }
bool TMenuItem::IsShortCutStored() const { return !FActionLink || !FActionLink->IsShortCutLinked(); }
bool TMenuItem::IsVisibleStored() const { return !FActionLink || !FActionLink->IsVisibleLinked(); }
bool TMenuItem::IsOnClickStored() const { return !FActionLink || !FActionLink->IsOnExecuteLinked(); }

// Runs the item's own handler if it differs from the action's, otherwise the action, and the plain
// handler if there is no action or the form is being designed. Nothing is read from the item
// afterwards, as a handler may free it.
void TMenuItem::Click() {
  if (!FEnabled) return;
  // When the item's AutoCheck agrees with the action's, toggling is left to the action; otherwise
  // the mark could be switched twice.
  if (FAutoCheck && !(FActionLink && FActionLink->IsAutoCheckLinked())) SetChecked(!FChecked);
  TBasicAction* A = Action();
  if (OnClick && A && !(OnClick == A->OnExecute())) OnClick(this);
  else if (!ComponentState().Contains(csDesigning) && FActionLink) FActionLink->Execute(this);
  else OnClick(this);
}

void TMenuItem::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && FActionLink && AComponent == FActionLink->Action()) SetAction(nullptr);
}

// Items at the top level name the menu as their parent, not its root item, which the menu creates
// for itself. SetParentComponent makes the same translation the other way.
TComponent* TMenuItem::GetParentComponent() const {
  if (FParent && FParent->FMenu) return FParent->FMenu;
  return FParent;
}

// Leaves the old parent first, because Insert refuses an item that still has one. A null value or
// one of another kind leaves the item detached.
void TMenuItem::SetParentComponent(TComponent* Value) {
  if (FParent) FParent->Remove(this);
  if (auto* M = dynamic_cast<TMenu*>(Value)) M->Items()->Add(this);
  else if (auto* I = dynamic_cast<TMenuItem*>(Value)) I->Add(this);
}

// Passes on only the items that Root owns, so items added by other owners are left out.
void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  for (TMenuItem* I : FItems)
    if (I->Owner() == Root) Proc(I);
}

void TMenuItem::SetChildOrder(TComponent* Child, Integer Order) {
  if (auto* I = dynamic_cast<TMenuItem*>(Child); I && I->FParent == this) I->SetMenuIndex(Order);
}

// ---- TMenuActionLink

TMenuActionLink::TMenuActionLink(TObject* AClient) : TActionLink(AClient) { TMenuActionLink::AssignClient(AClient); }

// The other methods use FClient without testing it, so a client of another kind is refused here.
void TMenuActionLink::AssignClient(TObject* AClient) {
  auto* Item = dynamic_cast<TMenuItem*>(AClient);
  if (!Item) throw EInvalidCast("The client of a menu item's action link must be a menu item");
  FClient = Item;
}

namespace {

// Gives null both for no action and for an action without these properties, and the tests below
// then answer false.
TCustomAction* AsCustom(TBasicAction* A) { return dynamic_cast<TCustomAction*>(A); }

}  // namespace

// A property is linked while item and action hold the same value; no separate flag is kept. Giving
// the item a different value therefore ends the link for that property alone.
bool TMenuActionLink::IsAutoCheckLinked() {
  auto* A = AsCustom(FAction);
  return A && FClient->AutoCheck() == A->AutoCheck();
}
bool TMenuActionLink::IsCaptionLinked() {
  auto* A = AsCustom(FAction);
  return A && FClient->Caption() == A->Caption();
}
bool TMenuActionLink::IsCheckedLinked() {
  auto* A = AsCustom(FAction);
  return A && FClient->Checked() == A->Checked();
}
bool TMenuActionLink::IsEnabledLinked() {
  auto* A = AsCustom(FAction);
  return A && FClient->Enabled() == A->Enabled();
}
// Only a radio item follows the action's group, matching the condition in ActionChange.
bool TMenuActionLink::IsGroupIndexLinked() {
  auto* A = AsCustom(FAction);
  return A && FClient->RadioItem() && FClient->GroupIndex() == A->GroupIndex();
}
bool TMenuActionLink::IsHelpContextLinked() {
  auto* A = AsCustom(FAction);
  return A && FClient->HelpContext() == A->HelpContext();
}
bool TMenuActionLink::IsHintLinked() {
  auto* A = AsCustom(FAction);
  return A && FClient->Hint() == A->Hint();
}
bool TMenuActionLink::IsImageIndexLinked() {
  auto* A = AsCustom(FAction);
  return A && FClient->ImageIndex() == A->ImageIndex();
}
bool TMenuActionLink::IsShortCutLinked() {
  auto* A = AsCustom(FAction);
  return A && FClient->ShortCut() == A->ShortCut();
}
bool TMenuActionLink::IsVisibleLinked() {
  auto* A = AsCustom(FAction);
  return A && FClient->Visible() == A->Visible();
}
// Needs no cast, since OnExecute is already part of the basic action.
bool TMenuActionLink::IsOnExecuteLinked() { return FAction && FClient->OnClick == FAction->OnExecute(); }

// This and the setters below compare with the action's present value, so they must be called
// before the action stores the new one. If both captions are "Save", a change to "Save all"
// reaches the item; an item renamed "Store" keeps its name.
void TMenuActionLink::SetAutoCheck(bool Value) {
  if (IsAutoCheckLinked()) FClient->SetAutoCheck(Value);
}
void TMenuActionLink::SetCaption(const AnsiString& Value) {
  if (IsCaptionLinked()) FClient->SetCaption(Value);
}
void TMenuActionLink::SetChecked(bool Value) {
  if (IsCheckedLinked()) FClient->SetChecked(Value);
}
void TMenuActionLink::SetEnabled(bool Value) {
  if (IsEnabledLinked()) FClient->SetEnabled(Value);
}
void TMenuActionLink::SetGroupIndex(Integer Value) {
  if (IsGroupIndexLinked()) FClient->SetGroupIndex(Byte(Value));
}
void TMenuActionLink::SetHelpContext(THelpContext Value) {
  if (IsHelpContextLinked()) FClient->SetHelpContext(Value);
}
void TMenuActionLink::SetHint(const AnsiString& Value) {
  if (IsHintLinked()) FClient->SetHint(Value);
}
void TMenuActionLink::SetImageIndex(Integer Value) {
  if (IsImageIndexLinked()) FClient->SetImageIndex(Value);
}
void TMenuActionLink::SetShortCut(TShortCut Value) {
  if (IsShortCutLinked()) FClient->SetShortCut(Value);
}
void TMenuActionLink::SetVisible(bool Value) {
  if (IsVisibleLinked()) FClient->SetVisible(Value);
}
void TMenuActionLink::SetOnExecute(const TNotifyEvent& Value) {
  if (IsOnExecuteLinked()) FClient->OnClick = Value;
}

// ---- TMenu

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(this)) { FItems->FMenu = this; }

// The root item belongs to the menu as a component and outlives this body. Clearing its FMenu
// keeps its destruction from reporting changes to a menu that is already going away.
TMenu::~TMenu() {
  SetImages(nullptr);
  FItems->FMenu = nullptr;
}

void TMenu::SetImages(TCustomImageList* Value) { ReplaceReference(FImages, Value); }

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  // The image list is only referred to, so the pointer is dropped when the list is freed
  // elsewhere.
  if (Operation == opRemove && AComponent == FImages) FImages = nullptr;
}

void TMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) { OnChange(Sender, Source, Rebuild); }

// Tidies one level of the menu: lines first, then hotkeys, each only if its automatic setting
// applies. Sub-menus need a call of their own. In the designer nothing is touched, because
// captions and visibility are published properties.
void PrepareMenuLevel(TMenuItem* Parent) {
  if (!Parent || Parent->Count() == 0) return;
  if (TMenu* M = Parent->GetParentMenu(); !M || M->ComponentState().Contains(csDesigning)) return;
  if (Parent->IsAutoLineReduction()) Parent->RethinkLines();
  if (Parent->IsAutoHotkeys()) Parent->RethinkHotkeys();
}

// A menu has nothing above it to inherit from, so maParent in the root item counts as automatic.
TMenuAutoFlag TMenu::AutoHotkeys() const { return FItems->FAutoHotkeys == maManual ? maManual : maAutomatic; }

void TMenu::SetAutoHotkeys(TMenuAutoFlag Value) { FItems->SetAutoHotkeys(Value == maManual ? maManual : maAutomatic); }

TMenuAutoFlag TMenu::AutoLineReduction() const {
  return FItems->FAutoLineReduction == maManual ? maManual : maAutomatic;
}

void TMenu::SetAutoLineReduction(TMenuAutoFlag Value) {
  FItems->SetAutoLineReduction(Value == maManual ? maManual : maAutomatic);
}

// Follows the owner while ParentBiDiMode is set and the owner is a control. With any other owner
// the menu's own value is used.
TBiDiMode TMenu::BiDiMode() const {
  if (FParentBiDiMode)
    if (auto* C = dynamic_cast<TControl*>(Owner())) return C->BiDiMode();
  return FBiDiMode;
}

void TMenu::SetBiDiMode(TBiDiMode Value) {
  FParentBiDiMode = false;
  if (FBiDiMode == Value) return;
  FBiDiMode = Value;
  FItems->MenuChanged(true);
}

void TMenu::SetParentBiDiMode(bool Value) {
  if (FParentBiDiMode == Value) return;
  FParentBiDiMode = Value;
  ParentBiDiModeChanged();
}

void TMenu::ParentBiDiModeChanged() {
  if (FParentBiDiMode) FItems->MenuChanged(true);
}

// The result tells whether the item was found, not whether a handler ran: Click does nothing on a
// disabled item, and the answer is still true.
bool TMenu::DispatchPopup(HMENU AHandle) {
  TMenuItem* Item = FindItem(Integer(AHandle), fkHandle);
  if (!Item) return false;
  Item->Click();
  return true;
}

// Starts at the item found and climbs until a help context other than 0 turns up, so sub-items
// inherit their parent's help. An unknown item gives 0.
THelpContext TMenu::GetHelpContext(Integer Value, bool ByCommand) {
  for (TMenuItem* Item = FindItem(Value, ByCommand ? fkCommand : fkHandle); Item; Item = Item->Parent())
    if (Item->HelpContext() != 0) return Item->HelpContext();
  return 0;
}

TMenuItem* TMenu::CreateMenuItem() { return new TMenuItem(this); }

// Answers WM_MENUCHAR by finding the item whose hotkey was typed. The action goes in the high word
// and the item's index in the low word, so item 3 gives 0x20003. If nothing matches, the result
// stays 0.
void TMenu::ProcessMenuChar(TMessage& Message) {
  constexpr LRESULT cExecute = 2;  // MNC_EXECUTE
  Message.Result = 0;              // MNC_IGNORE
  TMenuItem* Parent = Message.LParam ? FindItem(Integer(Message.LParam), fkHandle) : FItems;
  // FindItem does not test the root item itself, so the menu's own handle is compared separately.
  if (!Parent && HMENU(Message.LParam) == Handle()) Parent = FItems;
  if (!Parent) return;
  const char Key = char(std::toupper(int(Message.WParam & 0xFF)));
  for (Integer I = 0; I < Parent->Count(); ++I) {
    TMenuItem* Item = Parent->Items(I);
    const AnsiString Hotkey = GetHotkey(Item->Caption());
    if (Item->Visible() && Item->Enabled() && !Hotkey.empty() && char(std::toupper(Hotkey[0])) == Key) {
      Message.Result = (cExecute << 16) | I;
      return;
    }
  }
}

// Combines the top-level items of this menu and the merged one by group, without changing either
// tree. Own groups 0, 1, 2 with merged groups 1, 3 give own 0, merged 1, own 2, merged 3. Both
// lists must be in ascending group order.
std::vector<TMenuItem*> TMenu::MergedItems() const {
  std::vector<TMenuItem*> Own(FItems->FItems), Merged;
  if (FItems->FMerged) Merged = FItems->FMerged->FItems;
  if (Merged.empty()) return Own;
  std::vector<TMenuItem*> Out;
  size_t A = 0, B = 0;
  // One above the highest Byte value, so a list that has run out loses every comparison and the
  // rest of the other is copied.
  constexpr Integer cEnd = 0x100;
  while (A < Own.size() || B < Merged.size()) {
    const Integer GA = A < Own.size() ? Own[A]->GroupIndex() : cEnd;
    const Integer GB = B < Merged.size() ? Merged[B]->GroupIndex() : cEnd;
    if (GA < GB) Out.push_back(Own[A++]);
    else if (GB < GA) Out.push_back(Merged[B++]);
    else {
      // The merged menu's group replaces this menu's.
      while (B < Merged.size() && Merged[B]->GroupIndex() == GB) Out.push_back(Merged[B++]);
      while (A < Own.size() && Own[A]->GroupIndex() == GA) ++A;
    }
  }
  return Out;
}

void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) { FItems->GetChildren(Proc, Root); }

void TMenu::SetChildOrder(TComponent* Child, Integer Order) { FItems->SetChildOrder(Child, Order); }

// Searches depth first, testing an item before its sub-items, and returns the first match. The
// root item is not tested.
TMenuItem* TMenu::FindItem(Integer Value, TFindItemKind Kind) {
  std::function<TMenuItem*(TMenuItem*)> Search = [&](TMenuItem* Parent) -> TMenuItem* {
    for (Integer I = 0; I < Parent->Count(); ++I) {
      TMenuItem* Item = Parent->Items(I);
      if ((Kind == fkCommand && Item->Command() == Value) || (Kind == fkShortCut && Item->ShortCut() == Value) ||
          (Kind == fkHandle && Item->Handle() == HMENU(Value)))
        return Item;
      if (TMenuItem* Found = Search(Item)) return Found;
    }
    return nullptr;
  };
  return Search(FItems);
}

// Builds a shortcut from the key message and the modifier keys, then clicks the item that has it.
// True means an item with this shortcut was found in the last search, even if it was disabled and
// not clicked.
bool TMenu::IsShortCut(TMessage& Message) {
  TShortCut SC = Byte(Message.WParam);
  // GetKeyState sets the high bit of a short while the key is down, which makes the result
  // negative.
  if (GetKeyState(VK_SHIFT) < 0) SC += scShift;
  if (GetKeyState(VK_CONTROL) < 0) SC += scCtrl;
  // This bit of a key message is set while Alt is held down.
  if (Message.LParam & 0x20000000) SC += scAlt;
  enum TClickResult { crDisabled, crClicked, crShortCutMoved };
  TMenuItem* Item = nullptr;
  // Parents are clicked first, once per key (their handlers may fill the sub-menu anew, freeing
  // the item found); a handler that moves the shortcut to another item makes the search start
  // again. An item is known alive by its command number.
  std::vector<Word> Clicked;
  Word ItemCommand = 0;
  auto Alive = [](TMenuItem* I, Word Command) { return FindMenuCommand(Command) == I; };
  // Clicks from the top of the tree down to the item. For Save in File, File is clicked first; if
  // its handler rebuilds the sub-menu, the result asks for a new search, and File, already in
  // Clicked, is not clicked again.
  std::function<TClickResult(TMenuItem*)> DoClick = [&](TMenuItem* I) -> TClickResult {
    Word Command = I->Command();
    if (I->Parent() && I->Parent() != FItems &&
        std::find(Clicked.begin(), Clicked.end(), I->Parent()->Command()) == Clicked.end()) {
      TClickResult R = DoClick(I->Parent());
      if (R != crClicked) return R;
      if (!Alive(I, Command)) return crShortCutMoved;
    }
    if (!I->Enabled()) return crDisabled;
    Clicked.push_back(Command);
    try {
      // Updates the action first, so that Click sees the enabled state the update has just set.
      I->InitiateAction();
      I->Click();
      // The item freed by its own click was clicked; freed by a parent's, it is looked for again.
      if (!Alive(Item, ItemCommand)) return I == Item ? crClicked : crShortCutMoved;
      if (Item->ShortCut() != SC) return crShortCutMoved;
    } catch (...) {
      if (!Application) throw;
      // The exception has been dealt with, so the click counts as done and the search is not
      // repeated.
      Application->HandleException(this);
    }
    return crClicked;
  };
  TClickResult R;
  int Guard = 0;
  do {
    R = crDisabled;
    Item = FindItem(SC, fkShortCut);
    if (Item) {
      ItemCommand = Item->Command();
      R = DoClick(Item);
    }
  } while (R == crShortCutMoved && ++Guard < 16);
  return Item != nullptr;
}

bool TMenu::DispatchCommand(Word ACommand) {
  TMenuItem* Item = FindItem(ACommand, fkCommand);
  if (!Item) return false;
  Item->Click();
  return true;
}

// ---- TMainMenu

TMainMenu::~TMainMenu() {
  // Marks the menu as being destroyed, so that Merge(nullptr) cuts the link without reporting a
  // change from it.
  Destroying();
  Merge(nullptr);
  if (TMenuItem* Host = Items()->FMergedWith) {
    Host->FMerged = nullptr;
    Items()->FMergedWith = nullptr;
    // The host is told only after both links are cut, so it rebuilds without this menu's items.
    Host->MenuChanged(true);
  }
}

// Puts another menu's top-level items into this one, or takes them out when Menu is null. Passing
// the menu itself counts as null. The links run both ways, and MergedItems works out the result
// when asked.
void TMainMenu::Merge(TMainMenu* Menu) {
  TMenuItem* Root = Items();
  TMenuItem* New = Menu && Menu != this ? Menu->Items() : nullptr;
  if (Root->FMerged == New) return;
  // The old partners on both sides are released first, so a menu has at most one host and one
  // merged menu.
  if (Root->FMerged) Root->FMerged->FMergedWith = nullptr;
  if (New && New->FMergedWith) New->FMergedWith->FMerged = nullptr;
  Root->FMerged = New;
  if (New) New->FMergedWith = Root;
  if (!ComponentState().Contains(csDestroying)) MenuChanged(this, nullptr, true);
}

void TMainMenu::Unmerge(TMainMenu* Menu) {
  // Does nothing unless this very menu is the one merged now, so a late call cannot remove its
  // successor.
  if (Menu && Items()->FMerged == Menu->Items()) Merge(nullptr);
}

TMainMenu* TMainMenu::MergedMenu() const {
  // The cast holds because Merge, which sets FMerged to an item, accepts only main menus.
  return Items()->FMerged ? static_cast<TMainMenu*>(Items()->FMerged->FMenu) : nullptr;
}

void TMainMenu::MenuChanged(TObject* Sender, TMenuItem* Source, bool Rebuild) {
  // The form's bar shows the change.
  if (auto* F = dynamic_cast<TCustomForm*>(Owner()); F && F->Menu() == this && F->HandleAllocated())
    F->Perform(CM_MENUCHANGED, 0, 0);
  TMenu::MenuChanged(Sender, Source, Rebuild);
}

// ---- TPopupMenu and the popup list

TPopupList* PopupList = nullptr;

// The first pop-up menu creates the shared list, and each menu enters itself there for its
// lifetime.
TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {
  if (!PopupList) PopupList = new TPopupList;
  PopupList->Add(this);
}

TPopupMenu::~TPopupMenu() {
  if (PopupList) PopupList->Remove(this);
}

// Shows the menu at a point and posts the chosen item's command.
void TPopupMenu::Popup(Integer X, Integer Y) {
  FPopupPoint = {X, Y};
  // Runs before the items are tracked, so changes made to them here appear in the menu being
  // opened.
  DoPopup(this);
  // Read right to left, the menu opens mirrored.
  TPopupAlignment Alignment = FAlignment;
  if (IsRightToLeft() && Alignment != paCenter) Alignment = Alignment == paLeft ? paRight : paLeft;
  TMenuItem* Chosen = TrackMenu(Items(), FPopupPoint, Alignment);
  // Posting lets Popup return before the click is handled. The item travels as a number, so one
  // freed in the meantime is simply not found.
  if (Chosen) PostMessage(PopupList->Window(), WM_COMMAND, Chosen->Command(), 0);
}

void TPopupMenu::SetPopupComponent(TComponent* Value) { ReplaceReference(FPopupComponent, Value); }

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMenu::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPopupComponent) FPopupComponent = nullptr;
}

TPopupList::TPopupList() = default;

TPopupList::~TPopupList() {
  if (FWindow) DeallocateHWnd(FWindow);
}

HWND TPopupList::Window() {
  // The window is made when first needed, and again if it has been destroyed. Its handler captures
  // this list, so the destructor must take the window down.
  if (!FWindow || !IsWindow(FWindow)) FWindow = AllocateHWnd([this](TMessage& M) { WndProc(M); });
  return FWindow;
}

// A WM_COMMAND with a known number clicks the item and is used up. Everything else, including the
// number of a freed item, goes to the default handling.
void TPopupList::WndProc(TMessage& Message) {
  if (Message.Msg == WM_COMMAND) {
    if (TMenuItem* Item = FindMenuCommand(Message.WParamLo())) {
      try {
        Item->Click();
      } catch (...) {
        if (!Application) throw;
        // Reports the handler's exception here, so it does not pass out through the window
        // procedure. Without an application object it is thrown on.
        Application->HandleException(Item);
      }
      return;
    }
  }
  Message.Result = DefWindowProc(FWindow, Message.Msg, Message.WParam, Message.LParam);
}

// ---- Building menus from items

QW_CLASS_IMPL(TMenuItemEnumerator, "Menus")
QW_CLASS_IMPL(TMenuItemStack, "Menus")

TMenuItemStack* ShortCutItems = nullptr;
// RethinkHotkeys chooses only from these characters and compares in upper case, so letters added
// here must be capitals.
AnsiString ValidMenuHotkeys = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Overwrites the entries with null instead of removing them, so the positions of the others do not
// move.
void TMenuItemStack::ClearItem(TMenuItem* AItem) {
  for (Integer I = 0; I < List()->Count(); ++I)
    if (List()->Get(I) == AItem) List()->Put(I, nullptr);
}

namespace {

/// Adds Items below Parent; an item without an owner, and its items, come to belong to Owner.
void AddMenuItems(TComponent* Owner, TMenuItem* Parent, std::span<TMenuItem* const> Items) {
  // Takes itself as a parameter to be able to recurse. It reaches items nested by NewSubMenu,
  // which are built without an owner; items that have one keep it.
  auto Adopt = [Owner](auto& Self, TMenuItem* Item) -> void {
    if (Owner && !Item->Owner()) Owner->InsertComponent(Item);
    for (Integer I = 0; I < Item->Count(); ++I) Self(Self, Item->Items(I));
  };
  for (TMenuItem* Item : Items) {
    // Null entries in the list are skipped.
    if (!Item) continue;
    Adopt(Adopt, Item);
    Parent->Add(Item);
  }
}

}  // namespace

// Passes the owner on to the items as well as to the menu. An empty name leaves the menu unnamed.
TMainMenu* NewMenu(TComponent* Owner, std::string_view AName, std::span<TMenuItem* const> Items) {
  auto* Menu = new TMainMenu(Owner);
  if (!AName.empty()) Menu->SetName(AnsiString(AName));
  AddMenuItems(Owner, Menu->Items(), Items);
  return Menu;
}

TPopupMenu* NewPopupMenu(TComponent* Owner, std::string_view AName, TPopupAlignment Alignment, bool AutoPopup,
                         std::span<TMenuItem* const> Items) {
  auto* Menu = new TPopupMenu(Owner);
  if (!AName.empty()) Menu->SetName(AnsiString(AName));
  Menu->SetAlignment(Alignment);
  Menu->SetAutoPopup(AutoPopup);
  AddMenuItems(Owner, Menu->Items(), Items);
  return Menu;
}

// The item and its sub-items get no owner here. NewMenu or NewPopupMenu gives them one later, and
// until then freeing the item also frees its sub-items.
TMenuItem* NewSubMenu(std::string_view ACaption, THelpContext hCtx, std::string_view AName,
                      std::span<TMenuItem* const> Items, bool AEnabled) {
  auto* Item = new TMenuItem(nullptr);
  if (!AName.empty()) Item->SetName(AnsiString(AName));
  Item->SetCaption(AnsiString(ACaption));
  Item->SetHelpContext(hCtx);
  Item->SetEnabled(AEnabled);
  AddMenuItems(nullptr, Item, Items);
  return Item;
}

// The line caption is what sets a separator apart from other items. It has no owner, and the
// parent it is added to frees it.
TMenuItem* NewLine() {
  auto* Item = new TMenuItem(nullptr);
  Item->SetCaption(cLineCaption);
  return Item;
}

// AltGr is the right Alt key, and the high bit of its state is set while it is held down.
bool IsAltGRPressed() { return (GetKeyState(VK_RMENU) & 0x8000) != 0; }

// Registers the classes so that they can be created by name when a form is loaded.
void Initialize_Menus() {
  RegisterClasses({TMenuItem::StaticClass(), TMainMenu::StaticClass(), TPopupMenu::StaticClass()});
}

}  // namespace qw
