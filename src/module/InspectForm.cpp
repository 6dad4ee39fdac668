/*
 * Fills an object inspector panel from designer messages and keeps its settings and window place
 * in the host's options. A selection message arrives with a list of objects; it is turned into a
 * vector, given to the property grid and used to list the owning form's components in the combo
 * box, from which a choice goes back to the designer. The docked and the floating inspector are
 * the same class and are told apart by two global pointers, which creation, saving and teardown
 * share. Initialize_InspectForm has to run before the show messages have an object to answer them,
 * and Finalize_InspectForm deletes that object and the floating inspector.
 */
#include "module/InspectForm.h"

#include "base/Published.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "base/Collection.h"
#include "components/designer/DesignRegistry.h"
#include "components/designer/DesignerBus.h"
#include "components/designer/InspectorEditors.h"
#include "components/designer/FormDesigner.h"
#include "components/designer/ObjectInspector.h"
#include "instruments/InstrumentClasses.h"
#include "module/CollectionEditor.h"
#include "module/DelayedCalls.h"
#include "module/GradientEditor.h"
#include "module/ScriptModule.idl.h"
#include "host-contract/ClientServerInterface.h"
#include "runtime/Windows.h"
#include "server/ModuleForms.h"
#include "ui/ComCtrls.h"
#include "ui/ExtCtrls.h"
#include "ui/Forms.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace qw {

using RT_ClientServerInterface::IClient;
using RT_ClientServerInterface::IOptionsManager;
using RT_ClientServerInterface::IOptionsReader;
using RT_ClientServerInterface::IOptionsWriter;
using RT_ClientServerInterface::IServerModule;

QW_PUBLISHED(TInspectForm, "InspectForm", Message(dmSelectionChanged, &TInspectForm::DMSelectionChanged),
             Message(dmSelectionListChanged, &TInspectForm::DMSelectionListChanged),
             Message(dmHideInspector, &TInspectForm::DMHideInspector),
             Message(dmIsInspector, &TInspectForm::DMIsInspector))
QW_PUBLISHED(TMyMessageAnswer, "InspectForm", Message(dmShowInspector, &TMyMessageAnswer::DMShowInspector),
             Message(dmShowFloatingInspector, &TMyMessageAnswer::DMShowFloatingInspector))

namespace {

// The name the module goes by at the host: options are read and written under it, and
// DMShowInspector finds the module by it.
constexpr const char* cServer = "Quillwork";
constexpr const char* cSection = "Inspector";
constexpr Integer cDesignedHelpHeight = 60;
/// Every type kind but methods; methods only.
constexpr TTypeKinds cPropertiesPage = 261887, cEventsPage = 256;

// Made by ShowFloatingInspector on first use without an owner, so Finalize_InspectForm deletes it;
// FormDestroy clears the pointer if the form goes earlier.
TInspectForm* gFloating = nullptr;
// The first inspector made: the module's docked panel.
TInspectForm* gPanel = nullptr;
// The floating inspector's reopening at start-up is asked for once.
bool gReopenPosted = false;
TMyMessageAnswer* gAnswer = nullptr;

WideString W(std::string_view S) { return Utf8ToWide(S); }

// Null when there is no host client, so callers test the result and go on with defaults, or save
// nothing.
ComPtr<IOptionsManager> Options() {
  ComPtr<IClient> C = Client();
  return C ? OleCheck(&IClient::GetOptionsManager, C) : nullptr;
}

// Drops single ampersands and halves doubled ones: "&File" gives "File", "A && B" gives "A & B".
AnsiString WithoutAccelerators(const AnsiString& Text) {
  AnsiString R;
  for (size_t I = 0; I < Text.size(); ++I) {
    // A single & before another character is a mark, not text; the character after it is copied on
    // the next round.
    if (Text[I] == '&' && I + 1 < Text.size() && Text[I + 1] != '&') continue;
    // For a doubled &, the index moves to the second one, which is then copied once.
    if (Text[I] == '&') ++I;
    R += Text[I];
  }
  return R;
}

/// The form or data module a component is shown with: the first data module among its owners,
/// else the form that holds it.
TComponent* OwningRoot(TComponent* C) {
  TComponent* Form = nullptr;
  for (TComponent* O = C; O; O = O->Owner()) {
    // Tested before the form and on every owner, so a data module further up wins over a form
    // already found. The walk starts at C itself, which may be the root.
    if (O->Is<TDataModule>()) return O;
    if (O->Is<TCustomForm>() && !Form) Form = O;
  }
  // With neither found, the direct owner stands in; it is null for a component without an owner,
  // and ShowSelection checks for that.
  return Form ? Form : C->Owner();
}

// WParam carries a pointer to a TList, null meaning an empty selection. The entries are read back
// as TObject pointers, and those that are not persistent are left out. The order is kept, because
// the first object decides what the selector lists. The vector holds pointers and does not own the
// objects.
std::vector<TPersistent*> ListObjects(const TMessage& Message) {
  std::vector<TPersistent*> Objects;
  if (auto* L = reinterpret_cast<TList*>(Message.WParam))
    for (Integer I = 0; I < L->Count(); ++I)
      if (auto* P = dynamic_cast<TPersistent*>(static_cast<TObject*>(L->Get(I)))) Objects.push_back(P);
  return Objects;
}

}  // namespace

// ---- Settings

void TInspectorSettings::Read(IOptionsReader* Reader, Integer DesignedHelpHeight) {
  // The defaults come first so that a null Reader still leaves a complete set of settings.
  ShowCategories = true;
  DelphiStyle = true;
  PropertyHelpHeight = DesignedHelpHeight;
  if (!Reader) return;
  ShowCategories = OleCheck(&IOptionsReader::ReadBoolean, Reader, W(cSection), W("ShowCategories"), LongBool(-1));
  // Any stored text other than "Delphi", compared without regard to case, gives the Visual Basic
  // style; a missing value counts as "Delphi".
  DelphiStyle =
      SameText(WideToUtf8(OleCheck(&IOptionsReader::ReadString, Reader, W(cSection), W("Style"), W("Delphi"))),
               "Delphi");
  PropertyHelpHeight =
      OleCheck(&IOptionsReader::ReadInteger, Reader, W(cSection), W("PropertyHelpHeight"), DesignedHelpHeight);
}

// Has to use the same keys and values as Read: -1 or 0 for the boolean, "Delphi" or "VB" for the
// style.
void TInspectorSettings::Write(IOptionsWriter* Writer) const {
  if (!Writer) return;
  OleCheck(&IOptionsWriter::WriteBoolean, Writer, W(cSection), W("ShowCategories"), LongBool(ShowCategories ? -1 : 0));
  OleCheck(&IOptionsWriter::WriteString, Writer, W(cSection), W("Style"), W(DelphiStyle ? "Delphi" : "VB"));
  OleCheck(&IOptionsWriter::WriteInteger, Writer, W(cSection), W("PropertyHelpHeight"), PropertyHelpHeight);
}

// Empty Bounds mean that no usable place is stored, and FormCreate then keeps the size set in the
// constructor.
void TInspectorPlacement::Read(IOptionsReader* Reader) {
  Floating = false;
  Bounds = {};
  if (!Reader) return;
  Floating = OleCheck(&IOptionsReader::ReadBoolean, Reader, W(cSection), W("Floating"), LongBool(0));
  const auto Get = [&](const char* Key) { return OleCheck(&IOptionsReader::ReadInteger, Reader, W(cSection), W(Key), 0); };
  const Integer Left = Get("Left"), Top = Get("Top"), Width = Get("Width"), Height = Get("Height");
  // Missing keys read as 0, so an absent width or height leaves Bounds empty. Left and Top may be
  // negative, as on a monitor left of the main one. Left 100, Top 50, Width 280 and Height 480
  // give the rectangle 100, 50, 380, 530.
  if (Width > 0 && Height > 0) Bounds = {Left, Top, Left + Width, Top + Height};
}

void TInspectorPlacement::Write(IOptionsWriter* Writer) const {
  if (!Writer) return;
  OleCheck(&IOptionsWriter::WriteBoolean, Writer, W(cSection), W("Floating"), LongBool(Floating ? -1 : 0));
  // Empty bounds are not written, so a place stored earlier survives; the Floating flag above is
  // stored either way.
  if (Bounds.IsEmpty()) return;
  OleCheck(&IOptionsWriter::WriteInteger, Writer, W(cSection), W("Left"), Bounds.Left);
  OleCheck(&IOptionsWriter::WriteInteger, Writer, W(cSection), W("Top"), Bounds.Top);
  // Width and height are stored instead of the right and bottom edges, since Read adds them to
  // Left and Top.
  OleCheck(&IOptionsWriter::WriteInteger, Writer, W(cSection), W("Width"), Bounds.Width());
  OleCheck(&IOptionsWriter::WriteInteger, Writer, W(cSection), W("Height"), Bounds.Height());
}

// Each entry is a property path, an equals sign and the help text, the form in which FormCreate
// adds them to the grid's descriptions. A part of a nested property has its full path as key, such
// as Font.Color. The vector is built at the first call and shared by later ones.
const std::vector<const char*>& PropertyHelpTexts() {
  static const std::vector<const char*> Texts = {
      "Name=Returns/sets the name used in code to identify an object.",
      "Caption=Returns/sets the text displayed in an object's title bar or on or beside an object.",
      "BorderStyle=Returns/sets the border style for an object.",
      "Ctl3d=Returns/sets whether the control is drawn with a three-dimensional look.",
      "KeyPreview=Returns/sets whether the form receives keyboard events before its controls.",
      "Height=Returns/sets the height of an object.",
      "Left=Returns/sets the distance between the left edge of an object and its container.",
      "Top=Returns/sets the distance between the top edge of an object and its container.",
      "Width=Returns/sets the width of an object.",
      "WindowState=Returns/sets the visual state of a form window at run time.",
      "Visible=Returns/sets whether an object is visible or hidden.",
      "Position=Returns/sets the position of the form when it first appears.",
      "Cursor=Returns/sets the mouse pointer shown when the mouse is over the object.",
      "Icon=Returns/sets the icon displayed when a form is minimized.",
      "HelpContext=Returns/sets the help topic number of an object.",
      "Enabled=Returns/sets whether an object can respond to user-generated events.",
      "DragMode=Returns/sets whether dragging starts by itself or only from code.",
      "PasswordChar=Returns/sets the character shown in place of each typed character.",
      "ScrollBars=Returns/sets whether an object has horizontal or vertical scroll bars.",
      "Hint=Returns/sets the text shown when the mouse pauses over the object.",
      "DataField=Returns/sets the field of the data source the object is bound to.",
      "DataSource=Returns/sets the data source through which the object is bound to data.",
      "AutoSize=Returns/sets whether the object resizes itself to fit its contents.",
      "Interval=Returns/sets the number of milliseconds between calls to a Timer control's OnTimer event.",
      "Tag=Returns/sets a number stored with the object for use in code.",
      "TabStop=Returns/sets whether the user can move the focus to the object with the Tab key.",
      "TabIndex=Returns/sets the index of the selected tab.",
      "Shape=Returns/sets the appearance of a shape control.",
      "Cancel=Returns/sets whether the button is chosen when the user presses Escape.",
      "Default=Returns/sets whether the button is chosen when the user presses Enter.",
      "Color=Returns/sets the background color of an object.",
      "Font=Returns/sets the font used to display text in the object.",
      "ParentFont=Returns/sets whether the object uses its parent's font.",
      "ShowHint=Returns/sets whether the object shows its hint.",
      "PopupMenu=Returns/sets the pop-up menu shown on a right click over the object.",
      "ActiveControl=Returns/sets the control that has the focus when the form is shown.",
      "Scaled=Returns/sets whether the form is scaled to the screen's pixels per inch.",
      "PrintScale=Returns/sets how the form is scaled when it is printed.",
      "AutoScroll=Returns/sets whether scroll bars appear when the contents do not fit.",
      "BorderIcons=Returns/sets the icons shown in the form's title bar.",
      "ClientHeight=Returns/sets the height of the form's client area.",
      "ClientWidth=Returns/sets the width of the form's client area.",
      "WindowMenu=Returns/sets the menu that lists the child windows of the form.",
      "FormStyle=Returns/sets the style of the form.",
      "HelpFile=Returns/sets the help file used for the form.",
      "Menu=Returns/sets the main menu of the form.",
      "ObjectMenuItem=Returns/sets the menu item that shows the verbs of an embedded object.",
      "PixelsPerInch=Returns/sets the pixels per inch the form was designed with.",
      "HorzScrollBar=Returns/sets the horizontal scroll bar of the form.",
      "VertScrollBar=Returns/sets the vertical scroll bar of the form.",
      "Font.CharSet=Returns/sets the character set of the font.",
      "Font.Color=Returns/sets the color of the text.",
      "Font.Height=Returns/sets the height of the font in pixels.",
      "Font.Name=Returns/sets the name of the typeface.",
      "Font.Pitch=Returns/sets whether the characters of the font have a fixed or a variable width.",
      "Font.Size=Returns/sets the size of the font in points.",
      "Font.Style=Returns/sets whether the font is bold, italic, underlined or struck out.",
      "OnActivate=Occurs when the form becomes the active window.",
      "OnClick=Occurs when the user presses and releases a mouse button over the object.",
      "OnClose=Occurs when the form is closed.",
      "OnCloseQuery=Occurs when the form is about to close; the handler may keep it open.",
      "OnCreate=Occurs when the form is created.",
      "OnDblClick=Occurs when the user double-clicks the object.",
      "OnDestroy=Occurs when the form is destroyed.",
      "OnDeactivate=Occurs when the form stops being the active window.",
      "OnDragDrop=Occurs when the user drops a dragged object on the object.",
      "OnDragOver=Occurs when the user drags an object over the object.",
      "OnHide=Occurs when the object is hidden.",
      "OnHelp=Occurs when the form is asked for help.",
      "OnKeyDown=Occurs when the user presses a key while the object has the focus.",
      "OnKeyPress=Occurs when the user types a character while the object has the focus.",
      "OnKeyUp=Occurs when the user releases a key while the object has the focus.",
      "OnMouseDown=Occurs when the user presses a mouse button over the object.",
      "OnMouseMove=Occurs when the user moves the mouse over the object.",
      "OnMouseUp=Occurs when the user releases a mouse button over the object.",
      "OnPaint=Occurs when the object is repainted.",
      "OnResize=Occurs when the size of the object changes.",
      "OnShow=Occurs when the object is shown.",
  };
  return Texts;
}

// ---- The panel

TInspectForm::TInspectForm(TComponent* AOwner) : TServerPanelForm(AOwner, 0) {
  SetName("InspectForm");
  SetBorderStyle(bsSizeToolWin);
  // The size for a first start; FormCreate replaces it when a place is stored.
  SetBounds(0, 0, 280, 480);

  CompList1 = new TComboBox(this);
  CompList1->SetName("CompList1");
  CompList1->SetParent(this);
  CompList1->SetAlign(alTop);
  CompList1->SetStyle(csDropDownList);
  CompList1->OnChange = [this](TObject* S) { CompList1Change(S); };

  TabControl1 = new TTabControl(this);
  TabControl1->SetName("TabControl1");
  TabControl1->SetParent(this);
  TabControl1->SetAlign(alClient);
  TabControl1->OnChange = [this](TObject* S) { TabControl1Change(S); };

  // Made before the grid, whose focus event writes into this memo.
  PropertyHelp = new TMemo(this);
  PropertyHelp->SetName("PropertyHelp");
  PropertyHelp->SetParent(TabControl1);
  PropertyHelp->SetAlign(alBottom);
  // FormCreate reads this height back as the default for the stored one, so it has to be set
  // before FormCreate runs.
  PropertyHelp->SetHeight(cDesignedHelpHeight);
  PropertyHelp->SetReadOnly(true);
  PropertyHelp->SetWordWrap(true);
  PropertyHelp->SetColor(clBtnFace);

  // Lets the user change the height of the help memo; FormDestroy saves the height it ends up
  // with.
  DCSplitter1 = new TSplitter(this);
  DCSplitter1->SetName("DCSplitter1");
  DCSplitter1->SetParent(TabControl1);
  DCSplitter1->SetAlign(alBottom);

  Properties = new TDCObjectInspector(this);
  Properties->SetName("Properties");
  Properties->SetParent(TabControl1);
  Properties->SetAlign(alClient);
  Properties->SetBorderStyle(bsNone);
  Properties->Columns(0)->SetWidth(101);
  Properties->Columns(1)->SetWidth(148);
  Properties->SetInspectorOptions(
      {oiHorzLine, oiVertLine, oiSunkenEditor, oiVertLine3D, oiUseAliases, oiSmartPopup, oiShowActiveX, oiShowAxHelp});
  Properties->OnFocusedPropertyChanged = [this](TObject* S) { ShowHelp(S); };

  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->SetName("PopupMenu1");
  PopupMenu1->OnPopup = [this](TObject* S) { PopupMenu1Popup(S); };
  // Items appear in the menu in the order of these calls. They get no caption here; FormCreate
  // sets the captions, apart from the separator's.
  auto Item = [&](const char* Name, TNotifyEvent OnClick) {
    auto* M = new TMenuItem(this);
    M->SetName(Name);
    M->OnClick = std::move(OnClick);
    PopupMenu1->Items()->Add(M);
    return M;
  };
  ShowCategories1 = Item("ShowCategories1", [this](TObject* S) { ShowCategories1Click(S); });
  N1 = Item("N1", nullptr);
  N1->SetCaption("-");
  DelphiStyle1 = Item("DelphiStyle1", [this](TObject* S) { DelphiStyle1Click(S); });
  VBStyle = Item("VBStyle", [this](TObject* S) { VBStyleClick(S); });
  DelphiStyle1->SetRadioItem(true);
  VBStyle->SetRadioItem(true);
  // One common group makes the two styles exclude each other as radio items.
  DelphiStyle1->SetGroupIndex(1);
  VBStyle->SetGroupIndex(1);
  Properties->SetPopupMenu(PopupMenu1);
  // Has to stay last: it uses the grid, the help memo, the tabs and the menu items made above.
  FormCreate(this);
}

TInspectForm::~TInspectForm() {
  // Set before anything is torn down, because unbinding the designer may move the grid's focus;
  // ShowHelp then returns without touching the memo.
  FDestroying = true;
  FormDestroy(this);
}

void TInspectForm::FormCreate(TObject*) {
  // The first form made takes this place, even the floating one if no docked panel exists yet.
  // ShowFloatingInspector therefore checks that the two pointers differ before it copies from the
  // panel.
  if (!gPanel) gPanel = this;
  TInspectorSettings S;
  // Stays null without an options manager; both Read calls below accept that and give their
  // defaults.
  ComPtr<IOptionsReader> Reader;
  if (ComPtr<IOptionsManager> M = Options())
    Reader = OleCheck(&IOptionsManager::GetOptionsReader, M, W(cServer), WideString());
  S.Read(Reader.Get(), PropertyHelp->Height());
  // The place of a window of its own (the host's dock sets its own bounds on the docked panel);
  // a place that no monitor shows any more moves onto the nearest one.
  TInspectorPlacement P;
  P.Read(Reader.Get());
  if (!P.Bounds.IsEmpty()) {
    const TRect R = OnSomeMonitor(P.Bounds);
    SetBounds(R.Left, R.Top, R.Width(), R.Height());
  }
  // The floating inspector was open when the program ended: it opens again once the module is up.
  if (P.Floating && !gFloating && !gReopenPosted)
    if (TDelayedCalls* Calls = DelayedCalls()) {
      // Set before the call is posted. While the floating form is being constructed gFloating is
      // still null and the stored flag still says open, so without this its own FormCreate would
      // post again. If there is no queue for delayed calls, the flag stays false and a later panel
      // can try.
      gReopenPosted = true;
      // Posted and not called directly, since ShowFloatingInspector constructs another
      // TInspectForm and this one is not finished yet.
      Calls->Post([](void*) { ShowFloatingInspector(); }, nullptr);
    }
  // The current options are read, changed and set back, so that those given in the constructor are
  // kept.
  TOIOptions O = Properties->InspectorOptions();
  if (S.ShowCategories) O.Include(oiUseGroups);
  else O.Exclude(oiUseGroups);
  Properties->SetInspectorOptions(O);
  Properties->SetStyle(S.DelphiStyle ? isDelphi : isVB);
  PropertyHelp->SetHeight(S.PropertyHelpHeight);
  // From here on selection messages can arrive; FormDestroy has to undo this.
  AddMessageReceiver(this);
  for (const char* Text : PropertyHelpTexts()) Properties->Descriptions()->Add(Text);
  SetCaption(WithoutAccelerators("Object Inspector"));
  // The order matters: TabControl1Change takes index 1 for the events page.
  TabControl1->Tabs()->SetText("Properties\r\nEvents");
  ShowCategories1->SetCaption("Show Categories");
  DelphiStyle1->SetCaption("Delphi Style");
  VBStyle->SetCaption("Visual Basic Style");
}

void TInspectForm::FormDestroy(TObject*) {
  // Comes first, so that no selection message reaches a panel that is being taken apart.
  RemoveMessageReceiver(this);
  BindDesigner(nullptr);
  // The floating inspector's place, and whether it is open, for the next start: written by the
  // first of the panels to go, while the host is still there to keep it.
  if (gFloating) {
    // Runs for a docked panel while the floating one exists and for the floating one itself, since
    // gFloating is cleared only further down.
    TInspectorPlacement P;
    // A hidden inspector is stored as not floating, so it does not reopen at the next start, but
    // its bounds are still kept.
    P.Floating = gFloating->Visible();
    P.Bounds = gFloating->BoundsRect();
    if (ComPtr<IOptionsManager> M = Options())
      if (ComPtr<IOptionsWriter> Writer = OleCheck(&IOptionsManager::GetOptionsWriter, M, W(cServer))) P.Write(Writer.Get());
  }
  // Both tests are needed, as a floating form made without a docked panel is held by both
  // pointers.
  if (gFloating == this) gFloating = nullptr;
  if (gPanel == this) gPanel = nullptr;
  // Every panel writes the same keys, so the settings of the last one destroyed remain.
  TInspectorSettings S;
  S.ShowCategories = Properties->InspectorOptions().Contains(oiUseGroups);
  S.DelphiStyle = Properties->Style() == isDelphi;
  S.PropertyHelpHeight = PropertyHelp->Height();
  if (ComPtr<IOptionsManager> M = Options())
    if (ComPtr<IOptionsWriter> Writer = OleCheck(&IOptionsManager::GetOptionsWriter, M, W(cServer))) S.Write(Writer.Get());
}

// Keeps the form's pointer and the grid's designer in step; null unbinds both, after which a
// choice in the selector does nothing.
void TInspectForm::BindDesigner(TDCFormDesigner* Designer) {
  FDesigner = Designer;
  Properties->SetDesigner(Designer);
}

// The grid takes all the objects, while the selector is built from the first one's root. Called
// for messages, and once by ShowFloatingInspector to copy the docked panel's selection.
void TInspectForm::ShowSelection(const std::vector<TPersistent*>& Objects) {
  Properties->SetSelection(Objects);
  CompList1->Items()->Clear();
  // FListed runs parallel to the combo box items: the same index means the same component. Both
  // are cleared and filled together, because CompList1Change looks up the choice by index.
  FListed.clear();
  auto* First = Objects.empty() ? nullptr : dynamic_cast<TComponent*>(Objects.front());
  if (!First) {
    // Collection items keep the selector as it stands; nothing clears both.
    if (Objects.empty()) CompList1->SetItemIndex(-1);
    return;
  }
  TComponent* Root = OwningRoot(First);
  if (Root) {
    // The root stands at index 0 and its components follow in their own order, so for a form with
    // Button1 and Edit1, Edit1 is at index 2.
    FListed.push_back(Root);
    for (Integer I = 0; I < Root->ComponentCount(); ++I) FListed.push_back(Root->Components(I));
  }
  // A named component is listed as "Button1: TButton", one without a name by its class name alone.
  for (TComponent* C : FListed)
    CompList1->Items()->Add(C->Name().empty() ? AnsiString(C->ClassName()) : C->Name() + ": " + C->ClassName());
  // One component is marked by its entry; several by none.
  Integer Index = -1;
  if (Objects.size() == 1)
    for (size_t I = 0; I < FListed.size(); ++I)
      if (FListed[I] == First) Index = Integer(I);
  // Still -1, no entry marked, when several objects are selected or the single one is not directly
  // owned by the root.
  CompList1->SetItemIndex(Index);
}

void TInspectForm::TabControl1Change(TObject*) {
  // Any index but 1, including -1 for no tab, shows the properties. The two filters do not
  // overlap: 256 is bit 8, and 261887 is 262143 - 256, the other bits of the lowest 18.
  Properties->SetTypeFilter(TabControl1->TabIndex() == 1 ? cEventsPage : cPropertiesPage);
}

void TInspectForm::PopupMenu1Popup(TObject*) {
  // The check marks are taken from the grid each time the menu opens, so the click handlers need
  // not update them. Testing both items against isVB leaves exactly one of them checked.
  VBStyle->SetChecked(Properties->Style() == isVB);
  DelphiStyle1->SetChecked(Properties->Style() != isVB);
  ShowCategories1->SetChecked(Properties->InspectorOptions().Contains(oiUseGroups));
}

void TInspectForm::ShowCategories1Click(TObject*) {
  // Flips the one option and leaves the rest; FormDestroy later saves the state found in the grid.
  TOIOptions O = Properties->InspectorOptions();
  if (O.Contains(oiUseGroups)) O.Exclude(oiUseGroups);
  else O.Include(oiUseGroups);
  Properties->SetInspectorOptions(O);
}

void TInspectForm::DelphiStyle1Click(TObject*) { Properties->SetStyle(isDelphi); }

void TInspectForm::VBStyleClick(TObject*) { Properties->SetStyle(isVB); }

void TInspectForm::CompList1Change(TObject*) {
  // Hands the keyboard from the combo box to the grid, but not when the form is inactive, so that
  // a change does not pull the focus from another window.
  if (Active() && Properties->CanFocus()) Properties->SetFocus();
  const Integer I = CompList1->ItemIndex();
  // Nothing to select without an entry, with an index beyond the list, or when no designer is
  // bound.
  if (I < 0 || size_t(I) >= FListed.size() || !FDesigner) return;
  TComponent* C = FListed[size_t(I)];
  // The designer's own root is set as a selection of one; other entries, including a listed root
  // that is not the designer's, go through SelectComponent.
  if (C == FDesigner->Root()) FDesigner->SetSelection({C});
  else FDesigner->SelectComponent(C);
}

void TInspectForm::ShowHelp(TObject*) {
  // The focus event can come while the form is being built or destroyed, when the memo may not be
  // usable.
  if (FDestroying || !PropertyHelp) return;
  const AnsiString Path = Properties->FocusedPath();
  const AnsiString Text = Properties->DescriptionOf(Path);
  // The path goes on the first line and its description below it; with no property focused the
  // memo is emptied.
  PropertyHelp->SetText(Path.empty() ? AnsiString() : Path + "\r\n" + Text);
}

// LParam carries the designer, WParam the list of objects. The designer is bound first, so the
// grid never gets the new objects while it still has the old designer.
void TInspectForm::DMSelectionChanged(TMessage& Message) {
  BindDesigner(reinterpret_cast<TDCFormDesigner*>(Message.LParam));
  ShowSelection(ListObjects(Message));
}

// Only the list is new here; the designer bound before stays.
void TInspectForm::DMSelectionListChanged(TMessage& Message) { ShowSelection(ListObjects(Message)); }

void TInspectForm::DMHideInspector(TMessage&) {
  // An inspector that is an MDI child stays visible when inspectors are told to hide.
  if (FormStyle() != fsMDIChild) Hide();
}

// The result 1 lets the sender tell an inspector from receivers that do not answer.
void TInspectForm::DMIsInspector(TMessage& Message) { Message.Result = 1; }

// The host gets a pressed key first; if it takes the key, the message ends here and no control of
// the panel sees it.
void TInspectForm::WndProc(TMessage& Message) {
  if ((Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN) && ForwardKeyToHost(Word(Message.WParam))) return;
  TServerPanelForm::WndProc(Message);
}

// Answers true when the key is used up. The form's own shortcuts come first, then the host's,
// except for the editing keys, which are left to the focused edit.
bool TInspectForm::IsShortCut(TMessage& Message) {
  if (TServerPanelForm::IsShortCut(Message)) return true;
  const Word Key = Word(Message.WParam);
  // GetKeyState gives a negative value while the key is down.
  const bool Ctrl = GetKeyState(VK_CONTROL) < 0, Shift = GetKeyState(VK_SHIFT) < 0;
  // Ctrl+C counts as editing and gives false, so the text is copied in the panel; Ctrl+S does not
  // and is offered to the host. Shift matters only without Ctrl, for Shift+Insert and
  // Shift+Delete.
  const bool EditingKey = (Ctrl && (Key == 'Z' || Key == 'X' || Key == 'C' || Key == 'V' || Key == 'A' ||
                                    Key == VK_INSERT)) ||
                          (Shift && !Ctrl && (Key == VK_INSERT || Key == VK_DELETE));
  return !EditingKey && ForwardKeyToHost(Key);
}

// ---- The module's answers

TMyMessageAnswer::TMyMessageAnswer() = default;
TMyMessageAnswer::~TMyMessageAnswer() = default;

void TMyMessageAnswer::DMShowInspector(TMessage&) {
  SafeCall([] {
    // The docked panel is reached through the host: the module is found by name and asked for the
    // interface that shows it. If the client, the module or the interface is missing, nothing
    // happens.
    ComPtr<IClient> C = Client();
    if (!C) return;
    ComPtr<IServerModule> Module = OleCheck(&IClient::GetServerModuleByName, C, W(cServer));
    ComPtr<ScriptModule::IObjectInspectorAccess> Access;
    if (Module && Supports(Module.Get(), Access)) OleCheck(Access->ShowObjectInspector());
  });
}

// Makes the form at the first call and reuses it afterwards, so a hidden inspector comes back with
// its place and selection.
TInspectForm* ShowFloatingInspector() {
  if (!gFloating) {
    gFloating = new TInspectForm(nullptr);
    // It opens on what the docked inspector shows; later selections reach both.
    if (gPanel && gPanel != gFloating) {
      // The designer goes first, as in DMSelectionChanged. Without a separate docked panel there
      // is nothing to copy, and the form stays empty until a selection message comes.
      gFloating->BindDesigner(gPanel->Designer());
      gFloating->ShowSelection(gPanel->Properties->Selection());
    }
  }
  gFloating->Show();
  gFloating->BringToFront();
  return gFloating;
}

// Works as a switch: the first request brings the inspector forward, and one made while it is in
// front brings the inspected form forward.
void TMyMessageAnswer::DMShowFloatingInspector(TMessage&) {
  bool InFront = gFloating && gFloating->Visible();
  if (InFront)
    for (Integer I = 0; I < Screen->FormCount(); ++I) {
      TCustomForm* F = Screen->Forms(I);
      // Reaching the inspector before any other visible form means that it is in front.
      if (F == gFloating) break;
      // The main form is passed over, so it does not count as covering the inspector.
      if (F->Visible() && F != Application->MainForm()) {
        InFront = false;
        break;
      }
    }
  if (!InFront) {
    ShowFloatingInspector();
    return;
  }
  // Asked again while in front: the inspected form comes forward instead.
  const auto& Selection = gFloating->Properties->Selection();
  auto* C = Selection.empty() ? nullptr : dynamic_cast<TComponent*>(Selection.front());
  TComponent* Root = C ? OwningRoot(C) : nullptr;
  // A data module or an empty selection gives no form here, and the request then has no effect.
  if (auto* F = dynamic_cast<TCustomForm*>(Root)) {
    F->Show();
    // Restores a minimised form, which Show and BringToFront would leave minimised. The handle is
    // asked for only if the window already exists.
    if (F->HandleAllocated()) ShowWindow(F->Handle(), SW_RESTORE);
    F->BringToFront();
  }
}

// Null until the floating inspector is first opened and again after it is destroyed.
TInspectForm* FloatingInspector() { return gFloating; }

void Initialize_InspectForm() {
  // The test keeps a repeated call from making a second answering object.
  if (!gAnswer) gAnswer = new TMyMessageAnswer();
  RegisterInspectorEditors();
  RegisterPropertyEditor(TCollection::StaticClass(), nullptr, "", TXPCollectionProperty::StaticClass());
  // Gradient properties get the gradient editor as their dialog, as collections get theirs in the
  // line above.
  RegisterPropertyEditor(TXPGradient::StaticClass(), nullptr, "", TXPGradientProperty::StaticClass());
}

void Finalize_InspectForm() {
  delete gAnswer;
  gAnswer = nullptr;
  // The destructor runs FormDestroy, which saves the place and the settings while gFloating still
  // points to the form, so the pointer must not be cleared before this.
  delete gFloating;
  gFloating = nullptr;
}

}  // namespace qw
