// The General and Display pages of the text editor's preferences.
#include "editor/TextOptionPages.h"

#include "base/Strings.h"
#include "editor/TextColorsPage.h"
#include "editor/TextEditorPreferences.h"
#include "host-contract/ClientProcs.h"
#include "server/ServerImplementation.h"
#include "runtime/Dialogs.h"
#include "controls/PushButtons.h"
#include "controls/FlatButtons.h"
#include "controls/Combo.h"
#include "controls/Edits.h"
#include "controls/Groups.h"
#include "controls/Labels.h"
#include "controls/SpinEdits.h"
#include "ui/Dialogs.h"
#include "ui/Graphics.h"
#include "ui/Menus.h"

namespace qw {

QW_CLASS_IMPL(TTextPrefsForm_Base, "TextOptionPages")
QW_CLASS_IMPL(TTextPrefsForm_General, "TextOptionPages")
QW_CLASS_IMPL(TTextPrefsForm_Display, "TextOptionPages")

namespace {

constexpr Integer cRow = 19;  // the height of a check box's row
constexpr Integer cCheckWidth = 200;

/// The preferences every option takes by default.
const TTextEditorPreferences& DefaultPreferences() {
  // Built on the first call and then shared by both pages; it is const, since a change here would
  // alter what "default" means for the rest of the run.
  static const TTextEditorPreferences Defaults;
  return Defaults;
}

}  // namespace

// ---- The base

TTextPrefsForm_Base::TTextPrefsForm_Base(TComponent* AOwner)
    : TOptionsForm(AOwner, 0), Preferences(&EditorPreferences()) {
  // Preferences points at the module's own object and not at a copy, so whatever a page stores
  // there is the module's value at once.
  SetColor(clBtnFace);
  SetBorderStyle(bsNone);
  SetClientWidth(470);
  SetClientHeight(400);
}

// Writes the whole preferences object to the store. A page must move its controls into Preferences
// before calling this, or the old values are saved.
void TTextPrefsForm_Base::DoGetStateControls() { SaveTextEditorPreferences(); }

// The form is both owner and parent of the group, so Left and Top count from the form's corner.
TXPGroupBox* TTextPrefsForm_Base::AddGroup(const char* Caption, Integer Left, Integer Top, Integer Width,
                                           Integer Height) {
  auto* G = new TXPGroupBox(this);
  G->SetParent(this);
  G->SetCaption(Caption);
  G->SetBounds(Left, Top, Width, Height);
  return G;
}

// Left and Top count from Parent, usually a group box. Option is a pointer to a member, which ties
// the box to a field of whichever preferences object LoadChecks or StoreChecks is later given.
TXPCheckBox* TTextPrefsForm_Base::AddCheck(TWinControl* Parent, const char* Name, const char* Caption, Integer Left,
                                           Integer Top, bool TTextEditorPreferences::*Option) {
  auto* C = new TXPCheckBox(this);
  C->SetName(Name);
  C->SetParent(Parent);
  C->SetCaption(Caption);
  C->SetBounds(Left, Top, cCheckWidth, cRow - 2);
  // A null Option leaves the box out of the list, so it is neither loaded nor stored by the shared
  // loops.
  if (Option) FChecks.push_back({C, Option});
  return C;
}

TXPLabel* TTextPrefsForm_Base::AddLabel(TWinControl* Parent, const char* Caption, Integer Left, Integer Top,
                                        Integer Width) {
  auto* L = new TXPLabel(this);
  L->SetParent(Parent);
  L->SetCaption(Caption);
  L->SetBounds(Left, Top, Width, 16);
  return L;
}

void TTextPrefsForm_Base::LoadChecks(const TTextEditorPreferences& From) {
  // From may be any preferences object, the module's or the defaults, because the binding names a
  // field and not an address.
  for (const TBoundCheck& B : FChecks) B.Check->SetChecked(From.*B.Option);
}

void TTextPrefsForm_Base::StoreChecks(TTextEditorPreferences& To) {
  // Overwrites each bound option, including those whose box is disabled at the moment.
  for (const TBoundCheck& B : FChecks) To.*B.Option = B.Check->Checked();
}

// ---- Tab stops

AnsiString TabStopsError(const AnsiString& Text) {
  // Returns an empty string for a valid list, else the message to show. "4, 8,12" gives 4, 8 and
  // 12 and passes. "4,,8" fails at the second item, which counts as 0 and is not above 4. An
  // entirely empty text is one item of value 0 and passes.
  bool First = true;
  long long Previous = 0;
  size_t Start = 0;
  while (true) {
    const size_t Comma = Text.find(',', Start);
    const AnsiString Item = Trim(Text.substr(Start, Comma == AnsiString::npos ? AnsiString::npos : Comma - Start));
    long long Value = 0;
    // An empty item counts as 0.
    if (!Item.empty()) {
      size_t Used = 0;
      // stoll throws when there is no number or it is too large for long long. Used then becomes
      // 0, which can't equal the size of a non-empty item, so both cases end in the same message
      // as bad characters.
      try {
        Value = std::stoll(Item, &Used);
      } catch (...) {
        Used = 0;
      }
      // stoll stops at the first character it can't use: for "8x" Used is 1 and the size 2, so the
      // item is refused. A leading plus sign has to be tested apart because stoll accepts it. The
      // cast keeps isspace defined for characters above 127.
      if (Used != Item.size() || Item[0] == '+' || std::isspace(static_cast<unsigned char>(Item[0])))
        return "Please enter some integer tab stops seperated by commas.";
    }
    // The first item has nothing to be compared with; without First, a single 0 would fail against
    // the initial Previous. Equal neighbours such as "4,4" are refused too.
    if (!First && Value <= Previous) return "Tab stops must be in ascending order.";
    First = false;
    Previous = Value;
    // Leaves only after the last item has been checked. A trailing comma, as in "4,", still opens
    // one more, empty item, which counts as 0 and fails the order test.
    if (Comma == AnsiString::npos) return {};
    Start = Comma + 1;
  }
}

// ---- General

namespace {

// One check box as data: the control's name, its caption with & before the shortcut letter, and
// the option it edits.
struct TCheckRow {
  const char* Name;
  const char* Caption;
  bool TTextEditorPreferences::*Option;
};

// Rows appear in this order. The constructor sizes the group with the literal 11, so adding or
// removing a row means changing that number and the position of the groups below.
constexpr TCheckRow cEditingChecks[] = {
    {"InsertModeCheck", "Insert &mode", &TTextEditorPreferences::InsertMode},
    {"PersistentBlocksCheck", "&Persistent blocks", &TTextEditorPreferences::PersistentBlocks},
    {"OverwriteBlocksCheck", "Over&write blocks", &TTextEditorPreferences::OverwriteBlocks},
    {"CursorOnTabsCheck", "Cursor t&hrough tabs", &TTextEditorPreferences::CursorOnTabs},
    {"DisableDraggingCheck", "Disable &dragging", &TTextEditorPreferences::DisableDragging},
    {"OverwriteCursorCheck", "O&verwrite cursor as block", &TTextEditorPreferences::OverwriteCursorAsBlock},
    {"GroupUndoCheck", "&Group undo", &TTextEditorPreferences::GroupUndo},
    {"CursorBeyondEOFCheck", "Cursor be&yond EOF", &TTextEditorPreferences::CursorBeyondEOF},
    {"CursorBeyondEOLCheck", "Cursor beyond &EOL", &TTextEditorPreferences::CursorBeyondEOL},
    {"UndoAfterSaveCheck", "Remember &undo/redo after save", &TTextEditorPreferences::UndoAfterSave},
    {"SmartHomeKeyCheck", "Smart 'Home' key", &TTextEditorPreferences::SmartHomeKey},
};

// The literal 6 in the constructor counts these rows, both for the group's height and for placing
// the tab stop edit beneath them.
constexpr TCheckRow cTabChecks[] = {
    {"UseTabCheck", "Use ta&b character", &TTextEditorPreferences::UseTabCharacter},
    {"SmartTabCheck", "Sma&rt tab", &TTextEditorPreferences::SmartTab},
    {"AutoIndentCheck", "&Auto indent mode", &TTextEditorPreferences::AutoIndentMode},
    {"chkSmartIndent", "Smar&t indent mode", &TTextEditorPreferences::SmartIndentMode},
    {"BackspaceUnindentsCheck", "Backspace u&nindents", &TTextEditorPreferences::BackspaceUnindents},
    {"OptimalFillCheck", "Optimal fi&ll", &TTextEditorPreferences::OptimalFill},
};

constexpr TCheckRow cAdvancedChecks[] = {
    {"DoubleClickLineCheck", "Double click line", &TTextEditorPreferences::DoubleClickLine},
    {"UnixEOLCheck", "Unix EOL style", &TTextEditorPreferences::UnixEOL},
    {"CompressUndoMotionCheck", "Compress undo motion", &TTextEditorPreferences::CompressUndoMotion},
    {"EmulateUltraEditCheck", "Advanced block editing", &TTextEditorPreferences::EmulateUltraEdit},
};

constexpr TCheckRow cFindChecks[] = {
    {"FindTextAtCursorCheck", "Find te&xt at cursor", &TTextEditorPreferences::FindTextAtCursor},
    {"SelectFoundTextCheck", "Select &found text", &TTextEditorPreferences::SelectFoundText},
    {"FindTextUsingSelectedCheck", "Find &selected text on Find Next", &TTextEditorPreferences::FindTextUsingSelected},
};

// These texts are themselves the stored values of KeyMapping. Changing one makes preferences saved
// under the old text match no entry.
constexpr const char* cKeyMappings[] = {"Default", "Borland Classic", "Brief", "Epsilon", "Visual Studio"};

}  // namespace

TTextPrefsForm_General::TTextPrefsForm_General(TComponent* AOwner) : TTextPrefsForm_Base(AOwner) {
  SetName("TextPrefsForm_General");
  SetCaption("General");
  // Top is taken by value, so the caller's own position is untouched and has to be worked out anew
  // for controls below the rows.
  auto Rows = [&](TWinControl* Group, const auto& Table, Integer Top) {
    for (const TCheckRow& R : Table) {
      AddCheck(Group, R.Name, R.Caption, 10, Top, R.Option);
      Top += cRow;
    }
  };
  // With cRow at 19 the height is 20 + 209 = 229. The last row starts at 18 + 190 = 208 and its
  // box ends at 225, just inside.
  TXPGroupBox* Editing = AddGroup("Editing", 8, 4, 224, 20 + 11 * cRow);
  Rows(Editing, cEditingChecks, 18);

  TXPGroupBox* Tabs = AddGroup("Tabs && Indent", 240, 4, 222, 20 + 6 * cRow + 54);
  Rows(Tabs, cTabChecks, 18);
  // Continues below the six rows: 18 + 114 + 4 = 136. The block indent line follows 25 lower at
  // 161 and ends at 182, within the group's height of 188.
  Integer Top = 18 + 6 * cRow + 4;
  AddLabel(Tabs, "Tab St&ops:", 10, Top + 3);
  TabStopEdit = new TXPEdit(this);
  TabStopEdit->SetName("TabStopEdit");
  TabStopEdit->SetParent(Tabs);
  TabStopEdit->SetBounds(100, Top, 110, 21);
  TabStopEdit->SetText("");
  TabStopEdit->OnExit = TNotifyEvent(&TTextPrefsForm_General::TabStopEditExit, this);
  Top += 25;
  AddLabel(Tabs, "Blo&ck Indent:", 10, Top + 3);
  BlockIndentEdit = new TXPSpinEdit(this);
  BlockIndentEdit->SetName("BlockIndentEdit");
  BlockIndentEdit->SetParent(Tabs);
  BlockIndentEdit->SetBounds(100, Top, 60, 21);

  // The Editing group ends at 4 + 229 = 233, so the second row of groups starts 6 below it, at
  // 239.
  const Integer Below = 4 + 20 + 11 * cRow + 6;
  TXPGroupBox* Advanced = AddGroup("Advanced", 8, Below, 224, 20 + 4 * cRow);
  Rows(Advanced, cAdvancedChecks, 18);

  TXPGroupBox* Keys = AddGroup("&Key Mapping", 240, Below, 222, 20 + 4 * cRow);
  cbKeyMapping = new TXPComboBox(this);
  cbKeyMapping->SetName("cbKeyMapping");
  cbKeyMapping->SetParent(Keys);
  // A pure drop-down list takes no typed text, so Text is either one of the entries or empty.
  cbKeyMapping->SetStyle(csDropDownList);
  cbKeyMapping->SetBounds(10, 20, 200, 21);
  for (const char* M : cKeyMappings) cbKeyMapping->Items()->Add(M);
  ImportButton = new TXPButton(this);
  ImportButton->SetName("ImportButton");
  ImportButton->SetParent(Keys);
  ImportButton->SetCaption("&Import from...");
  ImportButton->SetBounds(10, 50, 100, 23);
  ImportButton->OnClick = TNotifyEvent(&TTextPrefsForm_General::ImportButtonClick, this);
  ImportMenu = new TPopupMenu(this);
  // Each entry is owned by the menu, which the form owns in turn, so none needs freeing by hand.
  auto Item = [&](const char* Caption, void (TTextPrefsForm_General::*Click)(TObject*)) {
    auto* I = new TMenuItem(ImportMenu);
    I->SetCaption(Caption);
    I->OnClick = TNotifyEvent(Click, this);
    ImportMenu->Items()->Add(I);
  };
  Item("Brindle", &TTextPrefsForm_General::ImportBrindleClick);
  Item("Visual Studio", &TTextPrefsForm_General::ImportVisualStudioClick);

  // The two groups above start at 239 and are 96 high, ending at 335; 239 + 26 + 76 gives 341, the
  // same gap of 6.
  TXPGroupBox* Find = AddGroup("Find", 8, Below + 26 + 4 * cRow, 454, 20 + 3 * cRow);
  Rows(Find, cFindChecks, 18);
}

// Unhooks the handler so that an exit event raised while the controls are being torn down can't
// call into a form already on its way out and show a message.
TTextPrefsForm_General::~TTextPrefsForm_General() { TabStopEdit->OnExit = TNotifyEvent(); }

// Fills the controls from any preferences object and writes nothing back. Loading, resetting to
// defaults and importing all pass through here.
void TTextPrefsForm_General::ShowOptions(const TTextEditorPreferences& From) {
  LoadChecks(From);
  TabStopEdit->SetText(From.TabStops);
  BlockIndentEdit->SetValue(From.BlockIndent);
  // A name outside the list selects nothing.
  cbKeyMapping->SetItemIndex(cbKeyMapping->Items()->IndexOf(From.KeyMapping));
}

void TTextPrefsForm_General::LoadControls() {
  ShowOptions(*Preferences);
  // Remembers what the combo box shows, not the stored name. If that name is not in the list the
  // text is empty, and comparing with the stored name would report a change nobody made.
  FLoadedKeyMapping = cbKeyMapping->Text();
}

// Copies the controls into the module's preferences first and calls the base last, as the base
// saves what Preferences holds at that moment. Tab stops are trimmed before the cut to 255
// characters, so outer blanks don't use up the limit.
void TTextPrefsForm_General::DoGetStateControls() {
  StoreChecks(*Preferences);
  Preferences->TabStops = Trim(TabStopEdit->Text()).substr(0, 255);
  Preferences->BlockIndent = BlockIndentEdit->Value();
  Preferences->KeyMapping = cbKeyMapping->Text().substr(0, 255);
  TTextPrefsForm_Base::DoGetStateControls();
}

// Only the controls change; the module keeps its values until the page is stored.
void TTextPrefsForm_General::DoSetDefaultState() { ShowOptions(DefaultPreferences()); }

bool TTextPrefsForm_General::DoGetModified() {
  // Adds the key mapping to the base's own test by comparing the present text with the one last
  // recorded.
  return TTextPrefsForm_Base::DoGetModified() || cbKeyMapping->Text() != FLoadedKeyMapping;
}

void TTextPrefsForm_General::ResetModified() {
  TTextPrefsForm_Base::ResetModified();
  // Makes the present choice the new point of comparison; without it DoGetModified would go on
  // reporting a mapping that has already been dealt with.
  FLoadedKeyMapping = cbKeyMapping->Text();
}

// Returns true for a valid list. On an error it shows the message and puts the focus back in the
// edit, but only if the edit is visible and able to take it.
bool TTextPrefsForm_General::CheckTabStopEdit() {
  const AnsiString Error = TabStopsError(TabStopEdit->Text());
  if (Error.empty()) return true;
  ShowError(Error);
  if (TabStopEdit->Showing() && TabStopEdit->CanFocus()) TabStopEdit->SetFocus();
  return false;
}

// The result is not needed here: the check itself reports the error and returns the focus.
void TTextPrefsForm_General::TabStopEditExit(TObject*) { CheckTabStopEdit(); }

void TTextPrefsForm_General::ImportButtonClick(TObject*) {
  // The point is the button's lower left corner in its own coordinates, turned into screen
  // coordinates for Popup, so the menu opens right under the button.
  const TPoint At = ImportButton->ClientToScreen({0, ImportButton->Height()});
  ImportMenu->Popup(At.X, At.Y);
}

void TTextPrefsForm_General::ImportBrindleClick(TObject*) { ImportFrom("Brindle"); }
// The name carries no space because it becomes the tail of a process name in ImportFrom, unlike
// the menu caption.
void TTextPrefsForm_General::ImportVisualStudioClick(TObject*) { ImportFrom("VisualStudio"); }

void TTextPrefsForm_General::ImportFrom(const AnsiString& Editor) {
  // The import writes into the module's preferences: the page shows what it read, and the
  // module keeps its own values until the user stores the page.
  std::unique_ptr<TTextEditorPreferences> Kept(
      static_cast<TTextEditorPreferences*>(Preferences->ClassType()->Create()));
  // Has to happen before the message is sent, since the import overwrites Preferences. Kept is
  // created from the object's actual class, so a descendant of the preferences class is kept as
  // that same class.
  Kept->Assign(*Preferences);
  char Params[256] = "SendNotification=False";
  // Editor completes the process name: "Brindle" gives "TextEdit:ImportEditorSettingsFromBrindle".
  // The length passed is one less than the buffer's 256 bytes, leaving room for a terminating
  // zero.
  SendProcessLauncherMessage("TextEdit:ImportEditorSettingsFrom" + Editor, Params, 255, GetClientCurrentView().Get());
  // The order of these two lines matters. The page must read the imported values while Preferences
  // still holds them; restoring first would show the old settings again.
  ShowOptions(*Preferences);
  Preferences->Assign(*Kept);
}

// ---- Display

namespace {

constexpr TCheckRow cVisualChecks[] = {
    {"UseSpecialSymbolsCheck", "Use special s&ymbols", &TTextEditorPreferences::UseSpecialSymbols},
    {"PaintLineModificatorsCheck", "Indicate &modified lines", &TTextEditorPreferences::PaintLineModificators},
};

constexpr TCheckRow cSyntaxChecks[] = {
    {"UseSyntaxHighlightCheck", "Use &syntax highlighting", &TTextEditorPreferences::UseSyntaxHighlighting},
    {"HighlightBracketsCheck", "Highlight bra&ckets", &TTextEditorPreferences::HighlightBrackets},
    {"chkHighlightBlocks", "Automatic &delimiter highlighting", &TTextEditorPreferences::HighlightBlocks},
    {"chkUnderlineErrors", "&Underline typing errors", &TTextEditorPreferences::UnderlineErrors},
};

}  // namespace

TTextPrefsForm_Display::TTextPrefsForm_Display(TComponent* AOwner)
    : TTextPrefsForm_Base(AOwner), FEditFont(std::make_unique<TFont>()) {
  SetName("TextPrefsForm_Display");
  SetCaption("Display");
  // One handler serves every box that governs others; it recomputes all the enabled states, so it
  // needn't know which box was clicked.
  const TNotifyEvent Dependency(&TTextPrefsForm_Display::DependencyClick, this);
  TXPGroupBox* Visual = AddGroup("Visual", 8, 4, 224, 20 + 10 * cRow + 30);
  Integer Top = 18;
  // Next and Radio both place a control at the shared Top and move it down one row, so the order
  // of the calls is the order on screen.
  auto Next = [&](Integer Indent, const char* Name, const char* Caption, bool TTextEditorPreferences::*Option) {
    TXPCheckBox* C = AddCheck(Visual, Name, Caption, 10 + Indent, Top, Option);
    Top += cRow;
    return C;
  };
  ShowLineNumbersCheck =
      Next(0, "ShowLineNumbersCheck", "Show &line numbers", &TTextEditorPreferences::ShowLineNumbers);
  chkLineNumbersOnGutter =
      Next(16, "chkLineNumbersOnGutter", "Line numbers on &gutter", &TTextEditorPreferences::LineNumbersOnGutter);
  chkAllLineNumbers = Next(16, "chkAllLineNumbers", "Show &all numbers", &TTextEditorPreferences::ShowAllLineNumbers);
  for (const TCheckRow& R : cVisualChecks) Next(0, R.Name, R.Caption, R.Option);
  WrapCheck = Next(0, "WrapCheck", "Wo&rd wrap", &TTextEditorPreferences::WordWrap);
  // The two radio buttons show the two sides of a single option, WrapAtMargin, so they are not
  // bound like check boxes. ShowOptions and DoGetStateControls handle them by name.
  auto Radio = [&](const char* Name, const char* Caption) {
    auto* R = new TXPRadioButton(this);
    R->SetName(Name);
    R->SetParent(Visual);
    R->SetCaption(Caption);
    R->SetBounds(26, Top, cCheckWidth - 16, cRow - 2);
    Top += cRow;
    return R;
  };
  MarginWrapRadio = Radio("MarginWrapRadio", "Wrap at margi&n");
  WindowWrapRadio = Radio("WindowWrapRadio", "Wrap at wind&ow");
  VisibleMarginCheck = Next(0, "VisibleMarginCheck", "&Visible right margin", &TTextEditorPreferences::VisibleMargin);
  // Nine rows have been placed by now, so Top is 18 + 171 = 189 and the edit ends at 210, inside
  // the group's 240.
  MarginLabel = AddLabel(Visual, "Margin &width:", 26, Top + 3);
  MarginEdit = new TXPSpinEdit(this);
  MarginEdit->SetName("MarginEdit");
  MarginEdit->SetParent(Visual);
  MarginEdit->SetBounds(120, Top, 60, 21);
  for (TXPCheckBox* C : {ShowLineNumbersCheck, WrapCheck, VisibleMarginCheck}) C->OnClick = Dependency;

  TXPGroupBox* Syntax = AddGroup("Syntax Highlighting", 240, 4, 222, 20 + 4 * cRow);
  Top = 18;
  for (const TCheckRow& R : cSyntaxChecks) {
    AddCheck(Syntax, R.Name, R.Caption, 10, Top, R.Option);
    Top += cRow;
  }

  // The syntax group above ends at 4 + 96 = 100; 30 + 76 puts this one at 106.
  TXPGroupBox* Outlining = AddGroup("Code Outlining", 240, 30 + 4 * cRow, 222, 20 + 3 * cRow);
  Top = 18;
  chkOutlining =
      AddCheck(Outlining, "chkOutlining", "Use Code Ou&tlining", 10, Top, &TTextEditorPreferences::Outlining);
  // The two dependent boxes are placed by hand, indented by 16 and one and two rows below the box
  // that governs them.
  chkShowOutlines = AddCheck(Outlining, "chkShowOutlines", "Show Colla&pse Lines", 26, Top + cRow,
                             &TTextEditorPreferences::UseOutLines);
  chkCollapseButtonOnGutter = AddCheck(Outlining, "chkCollapseButtonOnGutter", "&Buttons on Gutter", 26, Top + 2 * cRow,
                                       &TTextEditorPreferences::OutlineButtonsOnGutter);
  chkOutlining->OnClick = Dependency;

  TXPGroupBox* FontGroup = AddGroup("", 8, 40 + 10 * cRow + 30, 454, 60);
  AddLabel(FontGroup, "Editor Font:", 10, 12);
  txtCurrentFont = AddLabel(FontGroup, "", 10, 30, 330);
  // Taller than an ordinary label's 16, because ShowFont draws this one in the chosen editor font.
  txtCurrentFont->SetHeight(24);
  ChangeFont = new TXPButton(this);
  ChangeFont->SetName("ChangeFont");
  ChangeFont->SetParent(FontGroup);
  ChangeFont->SetCaption("C&hange...");
  ChangeFont->SetBounds(360, 24, 80, 23);
  ChangeFont->OnClick = TNotifyEvent(&TTextPrefsForm_Display::ChangeFontClick, this);
  // Gives the label a text straight away, from the page's still untouched font; ShowOptions
  // replaces it.
  ShowFont();
}

TTextPrefsForm_Display::~TTextPrefsForm_Display() = default;

void TTextPrefsForm_Display::ShowOptions(const TTextEditorPreferences& From) {
  LoadChecks(From);
  MarginWrapRadio->SetChecked(From.WrapAtMargin);
  // Set as the exact opposite of the other button, so one of the two is on for either value.
  WindowWrapRadio->SetChecked(!From.WrapAtMargin);
  MarginEdit->SetValue(From.MarginWidth);
  // The page works on a copy of the font, so picking another one leaves the preferences alone
  // until DoGetStateControls copies it back.
  FEditFont->Assign(&From.Font());
  ShowFont();
  // Comes after LoadChecks because it reads the state of the boxes just filled.
  UpdateEnabling();
}

void TTextPrefsForm_Display::LoadControls() {
  ShowOptions(*Preferences);
  // Only the name and size are recorded, the two attributes DoGetModified compares.
  FLoadedFontName = FEditFont->Name();
  FLoadedFontSize = FEditFont->Size();
}

void TTextPrefsForm_Display::DoGetStateControls() {
  StoreChecks(*Preferences);
  // One button is enough to read, as the other only shows the opposite.
  Preferences->WrapAtMargin = MarginWrapRadio->Checked();
  Preferences->MarginWidth = MarginEdit->Value();
  Preferences->Font().Assign(FEditFont.get());
  TTextPrefsForm_Base::DoGetStateControls();
}

void TTextPrefsForm_Display::DoSetDefaultState() { ShowOptions(DefaultPreferences()); }

bool TTextPrefsForm_Display::DoGetModified() {
  // Font names are compared without letter case, so "Courier New" and "courier new" count as the
  // same, while going from size 10 to 11 counts as a change.
  return TTextPrefsForm_Base::DoGetModified() || !SameText(FEditFont->Name(), FLoadedFontName) ||
         FEditFont->Size() != FLoadedFontSize;
}

void TTextPrefsForm_Display::ResetModified() {
  TTextPrefsForm_Base::ResetModified();
  FLoadedFontName = FEditFont->Name();
  FLoadedFontSize = FEditFont->Size();
}

// Derives each dependent control's enabled state from its governing box. Disabled controls keep
// their values and are still stored, so switching word wrap off and on again doesn't lose the wrap
// choice.
void TTextPrefsForm_Display::UpdateEnabling() {
  const bool Numbers = ShowLineNumbersCheck->Checked(), Wrap = WrapCheck->Checked(),
             Margin = VisibleMarginCheck->Checked(), Outlines = chkOutlining->Checked();
  chkLineNumbersOnGutter->SetEnabled(Numbers);
  chkAllLineNumbers->SetEnabled(Numbers);
  MarginWrapRadio->SetEnabled(Wrap);
  WindowWrapRadio->SetEnabled(Wrap);
  MarginLabel->SetEnabled(Margin);
  MarginEdit->SetEnabled(Margin);
  chkShowOutlines->SetEnabled(Outlines);
  chkCollapseButtonOnGutter->SetEnabled(Outlines);
}

void TTextPrefsForm_Display::DependencyClick(TObject*) { UpdateEnabling(); }

void TTextPrefsForm_Display::ShowFont() {
  // The label takes on the font it names, so it doubles as a sample; Courier New at size 10 reads
  // "Courier New, 10 pt".
  txtCurrentFont->Font()->Assign(FEditFont.get());
  txtCurrentFont->SetCaption(FEditFont->Name() + ", " + IntToStr(FEditFont->Size()) + " pt");
}

void TTextPrefsForm_Display::SetEditFont(const TFont& Font) {
  FEditFont->Assign(const_cast<TFont*>(&Font));
  // Must follow Assign, which brings the source's style along: a bold or italic choice is reduced
  // to the plain font.
  FEditFont->SetStyle({});
  ShowFont();
}

void TTextPrefsForm_Display::ChangeFontClick(TObject*) {
  TFontDialog Dialog(this);
  Dialog.SetOptions({fdFixedPitchOnly});
  Dialog.SetFont(FEditFont.get());
  bool Chosen;
  {
    // The inner block confines this scope to the time the dialog runs, so it has ended before the
    // chosen font is applied.
    TApplicationWindowScope Owner(Handle());
    Chosen = Dialog.Execute();
  }
  // Cancelling leaves the page's font and label as they were.
  if (Chosen) SetEditFont(*Dialog.Font());
}

// ---- Registration

void RegisterTextOptionsPages(TServerModule& Module) {
  // Hands over classes, not forms: no page is created at this point. The Colors page is registered
  // here as well, though its class lives in its own header.
  Module.RegisterOptionsPageClass("General", TTextPrefsForm_General::StaticClass());
  Module.RegisterOptionsPageClass("Display", TTextPrefsForm_Display::StaticClass());
  Module.RegisterOptionsPageClass("Colors", TTextPrefsForm_Colors::StaticClass());
}

}  // namespace qw
