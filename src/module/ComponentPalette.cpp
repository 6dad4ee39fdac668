/*
 * Builds the tool palette panel and carries its state outwards: a chosen class goes to the form
 * designer, while settings go through one shared options object to the palette, the menu marks and
 * the options store. An option's click handler changes that object and then calls ApplyOptions,
 * which pushes the whole state out again. Category states bypass the object: the panel reads them
 * when it is created and writes them when it is destroyed. InstallToolPaletteHooks has to run
 * before a choice can reach ClassSelected, and the settings are stored only when
 * FreeToolPaletteOptions runs.
 */
#include "module/ComponentPalette.h"

#include <memory>

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "components/designer/DesignerBus.h"
#include "components/designer/FormDesigner.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/ClientServerInterface.h"
#include "runtime/System.h"
#include "controls/ToolPalette.h"
#include "controls/SpeedButtons.h"
#include "script-engine/core/Hub.h"
#include "ui/ExtCtrls.h"
#include "ui/Menus.h"

namespace qw {

using namespace RT_ClientServerInterface;

QW_CLASS_IMPL(TToolPaletteOptions, "ComponentPalette")
QW_CLASS_IMPL(TForm_ComponentPalette, "ComponentPalette")

namespace {

const WideString Section = u"Tool Palette Preferences";
// Kept apart from the settings because SaveCategoryStates erases this section whole before it
// writes.
const WideString CategoriesSection = u"Tool Palette Preferences\\Categories";
// Indexed by TToolPaletteOptions::GlyphSize. These words are what the store holds, so a renamed
// entry would no longer match settings saved earlier.
const char* const GlyphSizeNames[] = {"Small", "Medium", "Large"};
// Shares its index with GlyphSizeNames, so both arrays must keep the same order.
constexpr Integer GlyphPixels[] = {16, 24, 32};

/// The stored Booleans, in the order they are read and written.
constexpr std::pair<const char16_t*, TXPPaletteOption> StoredBits[] = {
    {u"AutoCollapseCategories", xpoAutoCollapseCategories},
    {u"IncludeCaptions", xpoShowItemCaptions},
    {u"VerticalLayout", xpoVerticalLayout},
    {u"Gradient", xpoUseGradient},
};

// Null when there is no client or no options manager; callers then keep the values they already
// have.
ComPtr<IOptionsReader> Reader() {
  ComPtr<IClient> C = Client();
  ComPtr<IOptionsManager> M = C ? OleCheck(&IClient::GetOptionsManager, C) : nullptr;
  return M ? OleCheck(&IOptionsManager::GetOptionsReader, M, Utf8ToWide(GetServerName()), WideString()) : nullptr;
}

// Null under the same conditions as Reader, in which case callers leave the store untouched and
// report nothing.
ComPtr<IOptionsWriter> Writer() {
  ComPtr<IClient> C = Client();
  ComPtr<IOptionsManager> M = C ? OleCheck(&IClient::GetOptionsManager, C) : nullptr;
  return M ? OleCheck(&IOptionsManager::GetOptionsWriter, M, Utf8ToWide(GetServerName())) : nullptr;
}

// Null until the first GetToolPaletteOptions and again after FreeToolPaletteOptions, so a
// reference to the object must not be kept beyond that call.
std::unique_ptr<TToolPaletteOptions> gOptions;

/// The palette's choice, handed to the form designer: a click arms the active designer, a
/// double-click asks the root activated last to insert one now.
void ClassSelected(TDesignClassSelected& Message) {
  TDCFormDesigner* D = TDCFormDesigner::ActiveDesigner();
  // The broadcasts below pass the address of this local string, so a receiver has to copy the name
  // and not keep the pointer.
  const AnsiString Name = Message.ClassName;
  if (!Message.InsertNow) {
    // Set before the broadcast, so that receivers already find the active designer armed. Without
    // an active designer only the message goes out.
    if (D) D->PendingClassName = Name;
    DesignerBroadcast(Message.Sender, dmPaletteItemChosen, WPARAM(&Name), 0);
  } else if (D) {
    // The designer activated last is the root's: it inserts one now.
    D->PendingClassName.clear();
    // The pending name was emptied first, so a class armed by an earlier click does not stay armed
    // after this insertion.
    D->InsertComponentByClassName(Name);
  } else {
    // The last argument lets a receiver tell a double-click from a single click, which passes 0
    // there.
    DesignerBroadcast(Message.Sender, dmPaletteItemChosen, WPARAM(&Name), cPaletteDoubleClick);
  }
  // Set on each path, even when no designer was active to take the choice.
  Message.Handled = true;
}

}  // namespace

// --- Options -------------------------------------------------------------------------------------

void TToolPaletteOptions::SetOption(TXPPaletteOption Bit, bool Value) {
  // Touches one bit and leaves the others: with Options at 6, setting bit 0 gives 7, and clearing
  // bit 1 gives 4.
  if (Value) Options |= 1 << Integer(Bit);
  else Options &= ~(1 << Integer(Bit));
}

TXPPaletteOptions TToolPaletteOptions::PaletteOptions() const {
  TXPPaletteOptions Result;
  // The bound treats xpoVerticalLayout as the last option. An option placed after it in the
  // enumeration would not reach the palette until the bound moves.
  for (Integer B = 0; B <= Integer(xpoVerticalLayout); ++B)
    if (Has(TXPPaletteOption(B))) Result.Include(TXPPaletteOption(B));
  return Result;
}

void TToolPaletteOptions::Load() {
  ComPtr<IOptionsReader> R = Reader();
  if (!R) return;
  // The present bit is passed as the default, so a key missing from the store changes nothing.
  // Options that are not in StoredBits keep the value they had before loading.
  for (const auto& [Key, Bit] : StoredBits)
    SetOption(Bit, OleCheck(&IOptionsReader::ReadBoolean, R, Section, WideString(Key), LongBool(Has(Bit) ? -1 : 0)) != 0);
  // The name is matched without regard to letter case; one that matches none of the three leaves
  // GlyphSize as it was.
  const AnsiString Size = WideToUtf8(OleCheck(&IOptionsReader::ReadString, R, Section, u"GlyphSize", WideString()));
  for (Integer I = 0; I < 3; ++I)
    if (SameText(Size, GlyphSizeNames[I])) GlyphSize = I;
}

void TToolPaletteOptions::Save() const {
  ComPtr<IOptionsWriter> W = Writer();
  if (!W) return;
  for (const auto& [Key, Bit] : StoredBits) OleCheck(W->WriteBoolean(Section, WideString(Key), LongBool(Has(Bit) ? -1 : 0)));
  // The clamp keeps the index inside the array: a GlyphSize of 5 would be stored as "Large", one
  // of -1 as "Small".
  OleCheck(W->WriteString(Section, u"GlyphSize", Utf8ToWide(GlyphSizeNames[std::clamp(GlyphSize, 0, 2)])));
}

TToolPaletteOptions& GetToolPaletteOptions() {
  if (!gOptions) {
    gOptions = std::make_unique<TToolPaletteOptions>();
    gOptions->Load();
  }
  return *gOptions;
}

void FreeToolPaletteOptions() {
  // Settings that were never asked for were never loaded, so there is nothing to write and the
  // stored ones stay as they are.
  if (!gOptions) return;
  gOptions->Save();
  gOptions.reset();
}

// --- The panel -----------------------------------------------------------------------------------

TForm_ComponentPalette::TForm_ComponentPalette(TComponent* AOwner) : TServerPanelForm(AOwner, 0) {
  SetName("Form_ComponentPalette");
  SetCaption("Tool Palette");
  SetBorderStyle(bsSizeToolWin);
  SetBounds(0, 0, 200, 480);

  TopPanel = new TPanel(this);
  TopPanel->SetName("TopPanel");
  TopPanel->SetParent(this);
  TopPanel->SetAlign(alTop);
  TopPanel->SetHeight(26);
  TopPanel->SetBevelOuter(bvNone);
  TopPanel->SetCaption("");

  btnCategories = new TXPSpeedButton(this);
  btnCategories->SetName("btnCategories");
  btnCategories->SetParent(TopPanel);
  btnCategories->SetBounds(2, 2, 80, 22);
  btnCategories->SetCaption("Categories");
  btnCategories->OnClick = [this](TObject* S) { btnCategoriesClick(S); };

  btnMouse = new TXPSpeedButton(this);
  btnMouse->SetName("btnMouse");
  btnMouse->SetParent(TopPanel);
  btnMouse->SetBounds(84, 2, 24, 22);
  btnMouse->SetFlat(true);
  // A group of one that may be all up works as an indicator the code can raise and lower: down
  // while no class is chosen, up while one is. Without AllowAllUp the only button of a group could
  // not come up.
  btnMouse->SetGroupIndex(1);
  btnMouse->SetAllowAllUp(true);
  btnMouse->SetDown(true);
  btnMouse->SetCaption("\xE2\x86\x96");  // an arrow: the designer's plain pointer
  btnMouse->SetHint("Deselect the current Tool Palette item");
  btnMouse->SetShowHint(true);
  btnMouse->OnClick = [this](TObject* S) { btnMouseClick(S); };

  ComponentPalette = new TXPToolPalette(this);
  ComponentPalette->SetName("ComponentPalette");
  ComponentPalette->SetParent(this);
  ComponentPalette->SetAlign(alClient);
  ComponentPalette->OnClearSelection = [this](TObject* S) { ComponentPaletteClearSelection(S); };
  ComponentPalette->OnItemClick = [this](TObject* S, TXPCustomPaletteItem* I) { ComponentPaletteItemClick(S, I); };
  ComponentPalette->OnItemDblClick = [this](TObject* S, TXPCustomPaletteItem* I) { ComponentPaletteItemDblClick(S, I); };

  PaletteMenu = new TPopupMenu(this);
  PaletteMenu->SetName("PaletteMenu");
  // Makes an item, adds it to Parent and returns it. Submenu heads and separators pass a null
  // Click and get no handler. The handler captures Click by value because it outlives this
  // constructor.
  auto Item = [this](TMenuItem* Parent, const char* Name, const char* Caption, void (TForm_ComponentPalette::*Click)(TObject*)) {
    auto* I = new TMenuItem(this);
    I->SetName(Name);
    I->SetCaption(Caption);
    if (Click) I->OnClick = [this, Click](TObject* S) { (this->*Click)(S); };
    Parent->Add(I);
    return I;
  };
  using F = TForm_ComponentPalette;
  ButtonSize1 = Item(PaletteMenu->Items(), "ButtonSize1", "Button Size", nullptr);
  IncludeCaptions1 = Item(ButtonSize1, "IncludeCaptions1", "Include Captions", &F::IncludeCaptions1Click);
  Item(ButtonSize1, "N1", "-", nullptr);
  Small1 = Item(ButtonSize1, "Small1", "Small", &F::Small1Click);
  Medium1 = Item(ButtonSize1, "Medium1", "Medium", &F::Medium1Click);
  Large1 = Item(ButtonSize1, "Large1", "Large", &F::Large1Click);
  Options1 = Item(PaletteMenu->Items(), "Options1", "Options", nullptr);
  AutoCollapseCategories1 =
      Item(Options1, "AutoCollapseCategories1", "Auto Collapse Categories", &F::AutoCollapseCategories1Click);
  UseGradient1 = Item(Options1, "UseGradient1", "Use Gradient", &F::UseGradient1Click);
  VerticalFlowLayout1 = Item(Options1, "VerticalFlowLayout1", "Vertical Flow Layout", &F::VerticalFlowLayout1Click);
  Item(PaletteMenu->Items(), "N2", "-", nullptr);
  CollapseAll1 = Item(PaletteMenu->Items(), "CollapseAll1", "Collapse All", &F::CollapseAll1Click);
  ExpandAll1 = Item(PaletteMenu->Items(), "ExpandAll1", "Expand All", &F::ExpandAll1Click);
  // AutoCheck flips the mark before OnClick runs, so the handlers can read Checked() as the new
  // value and need not toggle it.
  for (TMenuItem* I : {IncludeCaptions1, AutoCollapseCategories1, UseGradient1, VerticalFlowLayout1}) I->SetAutoCheck(true);
  // As radio items of one group, checking one clears the other two; ApplyOptions relies on this
  // and only checks the current size.
  for (TMenuItem* I : {Small1, Medium1, Large1}) {
    I->SetRadioItem(true);
    I->SetGroupIndex(1);
  }
  SetPopupMenu(PaletteMenu);
  ComponentPalette->SetPopupMenu(PaletteMenu);

  CategoriesMenu = new TPopupMenu(this);
  CategoriesMenu->SetName("CategoriesMenu");

  // Has to come last: it fills the palette and sets marks on the menu items, which are null until
  // created above.
  FormCreate(this);
}

// Runs in the destructor's body, while the palette still exists, because saving the category
// states reads its categories.
TForm_ComponentPalette::~TForm_ComponentPalette() { FormDestroy(this); }

void TForm_ComponentPalette::FormCreate(TObject*) {
  // The categories must exist before their stored states can be put on them, and the panel starts
  // receiving messages only when it is complete.
  ComponentPalette->AddRegisteredComponents();
  RestoreCategoryStates();
  ApplyOptions();
  AddMessageReceiver(this);
}

void TForm_ComponentPalette::FormDestroy(TObject*) {
  // Messages stop first, so that none reaches the panel while it is being taken down.
  RemoveMessageReceiver(this);
  SaveCategoryStates();
}

void TForm_ComponentPalette::DefaultHandler(void* Message) {
  auto* M = static_cast<TMessage*>(Message);
  // The designer placed the armed class (or dropped it): the palette's choice goes too.
  if (M->Msg == dmSelectionChanged) {
    TDCFormDesigner* D = TDCFormDesigner::ActiveDesigner();
    // A raised arrow means the palette still shows a choice. It is dropped only if no class is
    // pending in the active designer; while one is still armed, a change of selection leaves the
    // palette alone.
    if (!btnMouse->Down() && (!D || D->PendingClassName.empty())) ComponentPalette->ClearSelection();
    return;
  }
  // The other designer messages in this range end here instead of going to the base class. The
  // test depends on the numeric order of the message codes.
  if (M->Msg >= dmComponentChanged && M->Msg <= dmSelectionListChanged) return;
  TServerPanelForm::DefaultHandler(Message);
}

bool TForm_ComponentPalette::IsShortCut(TMessage& Message) {
  // The base class tries the key first; the host is asked only when the base class did not take
  // it.
  return TServerPanelForm::IsShortCut(Message) || ForwardKeyToHost(Word(Message.WParam));
}

void TForm_ComponentPalette::WndProc(TMessage& Message) {
  // Here the host comes first, and a key it takes does not reach the panel's own handling.
  // WM_SYSKEYDOWN is included for combinations with Alt.
  if ((Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN) && ForwardKeyToHost(Word(Message.WParam))) return;
  TServerPanelForm::WndProc(Message);
}

void TForm_ComponentPalette::ApplyOptions() {
  TToolPaletteOptions& O = GetToolPaletteOptions();
  const bool Captions = O.Has(xpoShowItemCaptions);
  // A working copy: the list layout and tooltip choices derived below go to the palette but never
  // into the stored options.
  TXPPaletteOptions P = O.PaletteOptions();
  // With captions: a list without tooltips; without: square icons with their names as tooltips.
  if (Captions) {
    P.Include(xpoListLayout);
    P.Exclude(xpoShowTooltips);
  } else {
    P.Exclude(xpoListLayout);
    P.Include(xpoShowTooltips);
  }
  ComponentPalette->SetOptions(P);
  ComponentPalette->SetGlyphSize(TXPPaletteItemGlyphSize(std::clamp(O.GlyphSize, 0, 2)));
  if (!Captions) {
    // Two pixels more than the glyph, used for both sides: Small, index 0, gives 16 + 2 = 18. With
    // captions shown, the item size is not set here.
    const Integer Side = GlyphPixels[std::clamp(O.GlyphSize, 0, 2)] + 2;
    ComponentPalette->SetItemWidth(Side);
    ComponentPalette->SetItemHeight(Side);
  }
  AutoCollapseCategories1->SetChecked(O.Has(xpoAutoCollapseCategories));
  // Expanding everything is at odds with automatic collapsing, so the command is on offer only
  // while that option is off.
  ExpandAll1->SetEnabled(!O.Has(xpoAutoCollapseCategories));
  IncludeCaptions1->SetChecked(Captions);
  UseGradient1->SetChecked(O.Has(xpoUseGradient));
  VerticalFlowLayout1->SetChecked(O.Has(xpoVerticalLayout));
  // Every font here is an outline font, so vertical flow is always on offer.
  VerticalFlowLayout1->SetEnabled(true);
  TMenuItem* Sizes[] = {Small1, Medium1, Large1};
  Sizes[std::clamp(O.GlyphSize, 0, 2)]->SetChecked(true);
}

// Changes the shared settings only; nothing is visible until the caller runs ApplyOptions.
// SetGlyphSize, by contrast, does both.
void TForm_ComponentPalette::SetOption(TXPPaletteOption Bit, bool Value) { GetToolPaletteOptions().SetOption(Bit, Value); }

void TForm_ComponentPalette::SetGlyphSize(Integer Size) {
  GetToolPaletteOptions().GlyphSize = Size;
  ApplyOptions();
}

void TForm_ComponentPalette::IncludeCaptions1Click(TObject*) {
  SetOption(xpoShowItemCaptions, IncludeCaptions1->Checked());
  ApplyOptions();
}
void TForm_ComponentPalette::AutoCollapseCategories1Click(TObject*) {
  SetOption(xpoAutoCollapseCategories, AutoCollapseCategories1->Checked());
  ApplyOptions();
}
void TForm_ComponentPalette::UseGradient1Click(TObject*) {
  SetOption(xpoUseGradient, UseGradient1->Checked());
  ApplyOptions();
}
void TForm_ComponentPalette::VerticalFlowLayout1Click(TObject*) {
  SetOption(xpoVerticalLayout, VerticalFlowLayout1->Checked());
  ApplyOptions();
}
void TForm_ComponentPalette::Small1Click(TObject*) { SetGlyphSize(0); }
void TForm_ComponentPalette::Medium1Click(TObject*) { SetGlyphSize(1); }
void TForm_ComponentPalette::Large1Click(TObject*) { SetGlyphSize(2); }

void TForm_ComponentPalette::CollapseAll1Click(TObject*) {
  ComponentPalette->CollapseAll();
  ApplyOptions();
}

void TForm_ComponentPalette::ExpandAll1Click(TObject*) { ComponentPalette->ExpandAll(); }

void TForm_ComponentPalette::btnCategoriesClick(TObject*) {
  // The menu is rebuilt from the palette's present categories at each click; without clearing it,
  // the entries would pile up.
  CategoriesMenu->Items()->Clear();
  for (Integer I = 0; I < ComponentPalette->CategoryCount(); ++I) {
    auto* Item = new TMenuItem(CategoriesMenu);
    Item->SetCaption(ComponentPalette->Categories(I)->Caption());
    Item->OnClick = [this](TObject* S) { CategoryMenuClick(S); };
    CategoriesMenu->Items()->Add(Item);
  }
  // The point (0, height) is the button's lower left corner, so the menu drops down right below
  // it.
  const TPoint P = btnCategories->ClientToScreen(TPoint(0, btnCategories->Height()));
  CategoriesMenu->Popup(P.X, P.Y);
}

void TForm_ComponentPalette::CategoryMenuClick(TObject* Sender) {
  // All entries share this handler and are told apart by caption. The menu may have put an
  // accelerator mark into the caption, which must come off for the name to match the category's.
  if (auto* Item = dynamic_cast<TMenuItem*>(Sender)) ComponentPalette->ShowCategory(StripHotkey(Item->Caption()));
}

// The arrow only mirrors the palette's choice. Arming or disarming the designer happens elsewhere,
// in ClassSelected and btnMouseClick.
void TForm_ComponentPalette::ComponentPaletteClearSelection(TObject*) { btnMouse->SetDown(true); }

void TForm_ComponentPalette::ComponentPaletteItemClick(TObject*, TXPCustomPaletteItem*) { btnMouse->SetDown(false); }

// The arrow comes up as for a single click; DefaultHandler drops the choice once a selection
// change finds no class pending.
void TForm_ComponentPalette::ComponentPaletteItemDblClick(TObject*, TXPCustomPaletteItem*) { btnMouse->SetDown(false); }

void TForm_ComponentPalette::btnMouseClick(TObject*) {
  // The arrow stays down; pressing it again drops the palette's choice.
  ComponentPalette->ClearSelection();
  // The designer keeps its own pending name. Clearing the palette alone would leave the next click
  // on the form placing the old class.
  if (TDCFormDesigner* D = TDCFormDesigner::ActiveDesigner()) D->PendingClassName.clear();
  // Since the button may come up, pressing it while it is down would raise it; this puts it down
  // again.
  btnMouse->SetDown(true);
}

void TForm_ComponentPalette::SaveCategoryStates() {
  if (!Client()) return;
  ComPtr<IOptionsWriter> W = Writer();
  if (!W) return;
  // Without this, entries of categories that are no longer in the palette would stay in the store.
  OleCheck(W->EraseSection(CategoriesSection));
  for (Integer I = 0; I < ComponentPalette->CategoryCount(); ++I) {
    TXPCustomPaletteCategory* C = ComponentPalette->Categories(I);
    OleCheck(W->WriteBoolean(CategoriesSection, Utf8ToWide(C->Caption()), LongBool(C->Expanded() ? -1 : 0)));
  }
}

void TForm_ComponentPalette::RestoreCategoryStates() {
  ComPtr<IOptionsReader> R = Reader();
  if (!R) return;
  for (Integer I = 0; I < ComponentPalette->CategoryCount(); ++I) {
    TXPCustomPaletteCategory* C = ComponentPalette->Categories(I);
    // The category's present state is the default, so a category that has no entry yet keeps it.
    const bool Expanded = OleCheck(&IOptionsReader::ReadBoolean, R, CategoriesSection, Utf8ToWide(C->Caption()),
                                   LongBool(C->Expanded() ? -1 : 0)) != 0;
    if (Expanded != C->Expanded()) C->SetExpanded(Expanded);
  }
}

void InstallToolPaletteHooks() {
  // Starts from the hooks already installed and replaces one member, so the others stay in force.
  TToolPaletteHooks H = ToolPaletteHooks();
  H.ClassSelected = &ClassSelected;
  InstallHooks(H);
}

}  // namespace qw
