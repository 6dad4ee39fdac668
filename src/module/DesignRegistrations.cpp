/*
 * Connects the class library to the form designer, in two parts. At registration,
 * RegisterDesignComponents hands over the palette pages, the page-control editors and the option
 * classes, then runs the registrations of the other libraries and sets the collection editor hook.
 * While a form is being designed, the context menu asks for the selected component's editor and
 * lists its verbs, which is how the page-control verbs reach the user. The palette options hold no
 * values of their own but pass through to the shared tool palette settings, while the new-form
 * options live in one instance kept here.
 */
#include "module/DesignRegistrations.h"

#include <algorithm>

#include "base/Published.h"
#include "components/designer/DesignRegistry.h"
#include "components/designer/DesignerBus.h"
#include "components/designer/FormDesigner.h"
#include "instruments/InstrumentReg.h"
#include "instruments/CustomInstrument.h"
#include "module/CollectionEditor.h"
#include "module/DataDesign.h"
#include "module/ComponentPalette.h"
#include "script-engine/core/Hub.h"
#include "controls/Registration.h"
#include "ui/ActnList.h"
#include "ui/Animate.h"
#include "ui/Buttons.h"
#include "ui/Calendars.h"
#include "ui/CheckLst.h"
#include "ui/ComCtrls.h"
#include "ui/CoolBar.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/FileCtrl.h"
#include "ui/Forms.h"
#include "ui/Grids.h"
#include "ui/HotKey.h"
#include "ui/ImgList.h"
#include "ui/Mask.h"
#include "ui/Menus.h"
#include "ui/PageScroller.h"
#include "ui/StdCtrls.h"
#include "ui/TabNotBk.h"
#include "ui/TabSet.h"

namespace qw {

// The palette properties are published through their getters and setters, so a stored or edited
// GlyphSize passes the clamp in SetGlyphSize; the new-form properties are bound directly to the
// fields.
QW_CLASS_IMPL(TPageControlEditor, "DesignRegistrations")
QW_CLASS_IMPL(TActivePageProperty, "DesignRegistrations")
QW_PUBLISHED(TDesignerVerbMenu, "DesignRegistrations",
             Message(dmDesignerContextMenu, &TDesignerVerbMenu::DMDesignerContextMenu))
QW_PUBLISHED(TPaletteOptions, "DesignRegistrations",
             Property("AutoCollapseCategories", &TPaletteOptions::AutoCollapseCategories,
                      &TPaletteOptions::SetAutoCollapseCategories),
             Property("IncludeCaptions", &TPaletteOptions::IncludeCaptions, &TPaletteOptions::SetIncludeCaptions),
             Property("VerticalLayout", &TPaletteOptions::VerticalLayout, &TPaletteOptions::SetVerticalLayout),
             Property("Gradient", &TPaletteOptions::Gradient, &TPaletteOptions::SetGradient),
             Property("GlyphSize", &TPaletteOptions::GlyphSize, &TPaletteOptions::SetGlyphSize))
QW_PUBLISHED(TNewFormOptions, "DesignRegistrations", Property("GridStepX", &TNewFormOptions::GridStepX),
             Property("GridStepY", &TNewFormOptions::GridStepY), Property("SnapToGrid", &TNewFormOptions::SnapToGrid),
             Property("ShowGrid", &TNewFormOptions::ShowGrid), Property("ShowCaptions", &TNewFormOptions::ShowCaptions),
             Property("ShowHints", &TNewFormOptions::ShowHints))

// --- Page controls -------------------------------------------------------------------------------

AnsiString TPageControlEditor::GetVerb(Integer Index) {
  // The order must agree with the indices ExecuteVerb tests and with the count of 3 from
  // GetVerbCount; an index outside 0 to 2 gives an empty caption.
  static const char* const Verbs[] = {"New Page", "Next Page", "Previous Page"};
  return Index >= 0 && Index < 3 ? AnsiString(Verbs[Index]) : AnsiString();
}

// The editor is registered for page controls and tab sheets alike, so either may be the component.
// A sheet that sits on no page control gives nil, and ExecuteVerb then does nothing.
TPageControl* TPageControlEditor::PageControl() const {
  if (auto* P = dynamic_cast<TPageControl*>(Component())) return P;
  auto* Sheet = dynamic_cast<TTabSheet*>(Component());
  return Sheet ? Sheet->PageControl() : nullptr;
}

void TPageControlEditor::ExecuteVerb(Integer Index) {
  TPageControl* P = PageControl();
  TDCFormDesigner* D = Designer();
  if (!P || !D) return;
  if (Index == 0) {
    // One command, named by the designer's rule (TabSheet1, TabSheet2...).
    auto* Sheet = dynamic_cast<TTabSheet*>(D->InsertComponent(TTabSheet::StaticClass(), P, TRect()));
    // The cast gives nil when the designer inserted nothing, and the page control is then left as
    // it was.
    if (Sheet) {
      // The sheet must belong to P before it can become its active page, so it is attached here if
      // the insertion has not already done so.
      if (Sheet->PageControl() != P) Sheet->SetPageControl(P);
      P->SetActivePage(Sheet);
      D->SelectComponent(Sheet);
    }
  } else if (Index == 1 || Index == 2) {
    // Index 1 searches forward and 2 backward, starting from the active page rather than from the
    // selected sheet. When the search finds no page or the current one, nothing is set.
    TTabSheet* Next = P->FindNextPage(P->ActivePage(), Index == 1, false);
    if (Next && Next != P->ActivePage()) {
      // The change is made through the designer, not on the control, and the page is given by
      // name, the same form in which TActivePageProperty lists its values.
      D->SetProperty({P}, "ActivePage", Variant(Next->Name()));
      // A verb started from a tab sheet moves the selection along to the new page; one started
      // from the page control leaves the control selected.
      if (dynamic_cast<TTabSheet*>(Component())) D->SelectComponent(Next);
    }
  }
  // The control's handler is called after a verb even when the active page stayed the same.
  if (P->OnChange) P->OnChange(P);
}

// Walks the components owned by the designed root and keeps the sheets that lie on this page
// control. Unnamed sheets are left out because the value is chosen by name; without a designer, a
// root or a page control the list stays empty.
void TActivePageProperty::GetValues(const std::function<void(const AnsiString&)>& Proc) {
  auto* P = dynamic_cast<TPageControl*>(Component());
  TComponent* Root = Designer() ? Designer()->Root() : nullptr;
  if (!P || !Root) return;
  for (Integer I = 0; I < Root->ComponentCount(); ++I) {
    auto* Sheet = dynamic_cast<TTabSheet*>(Root->Components(I));
    if (Sheet && !Sheet->Name().empty() && Sheet->PageControl() == P) Proc(Sheet->Name());
  }
}

// --- The designer's context menu ----------------------------------------------------------------

namespace {
TDesignerVerbMenu* gVerbMenu = nullptr;
}

// The popup has no owner component, so the unique_ptr alone decides when it is freed.
TDesignerVerbMenu::TDesignerVerbMenu() : FMenu(std::make_unique<TPopupMenu>(nullptr)) {}

TDesignerVerbMenu::~TDesignerVerbMenu() = default;

// Rebuilds the menu from nothing on each call, so verbs of an earlier selection cannot linger. The
// designed root gets no verbs here, just like an empty selection.
bool TDesignerVerbMenu::Fill(TDCFormDesigner* Designer) {
  FMenu->Items()->Clear();
  TComponent* C = Designer ? Designer->Primary() : nullptr;
  if (!C || C == Designer->Root()) return false;
  auto Editor = GetComponentEditor(C, Designer);
  for (Integer I = 0; I < Editor->GetVerbCount(); ++I) {
    // The item is owned by the popup menu, so it is not freed here.
    auto* Item = new TMenuItem(FMenu.get());
    Item->SetCaption(Editor->GetVerb(I));
    // The choice arrives after the menu has closed: the verb runs on a fresh editor then, and only
    // while the designer still has that component selected.
    Item->OnClick = [Designer, C, I](TObject*) {
      // Until the comparison succeeds C serves merely as an address, so a component that is no
      // longer selected is not touched.
      if (Designer->Primary() == C) GetComponentEditor(C, Designer)->ExecuteVerb(I);
    };
    FMenu->Items()->Add(Item);
  }
  return FMenu->Items()->Count() > 0;
}

// WParam holds the address of the point and LParam the designer, so the sender must keep the point
// alive until the message has been handled. Without a point, or with no verbs to show, no menu
// appears.
void TDesignerVerbMenu::DMDesignerContextMenu(TMessage& Message) {
  const auto* At = reinterpret_cast<const TPoint*>(Message.WParam);
  if (At && Fill(reinterpret_cast<TDCFormDesigner*>(Message.LParam))) FMenu->Popup(At->X, At->Y);
}

void InstallDesignerVerbMenu() {
  if (!gVerbMenu) gVerbMenu = new TDesignerVerbMenu();
}

// Clearing the pointer lets a second call pass harmlessly and lets InstallDesignerVerbMenu make a
// new menu afterwards.
void FreeDesignerVerbMenu() {
  delete gVerbMenu;
  gVerbMenu = nullptr;
}

// --- Designer options ----------------------------------------------------------------------------

bool TPaletteOptions::AutoCollapseCategories() const { return GetToolPaletteOptions().Has(xpoAutoCollapseCategories); }
// Writes straight into the shared palette settings, as the setters below do, so every
// TPaletteOptions object shows the same values.
void TPaletteOptions::SetAutoCollapseCategories(bool Value) {
  GetToolPaletteOptions().SetOption(xpoAutoCollapseCategories, Value);
}
bool TPaletteOptions::IncludeCaptions() const { return GetToolPaletteOptions().Has(xpoShowItemCaptions); }
void TPaletteOptions::SetIncludeCaptions(bool Value) { GetToolPaletteOptions().SetOption(xpoShowItemCaptions, Value); }
bool TPaletteOptions::VerticalLayout() const { return GetToolPaletteOptions().Has(xpoVerticalLayout); }
void TPaletteOptions::SetVerticalLayout(bool Value) { GetToolPaletteOptions().SetOption(xpoVerticalLayout, Value); }
bool TPaletteOptions::Gradient() const { return GetToolPaletteOptions().Has(xpoUseGradient); }
void TPaletteOptions::SetGradient(bool Value) { GetToolPaletteOptions().SetOption(xpoUseGradient, Value); }
Integer TPaletteOptions::GlyphSize() const { return GetToolPaletteOptions().GlyphSize; }
// Values outside the three sizes are pulled to the nearest one: 5 is stored as 2, and -1 as 0.
void TPaletteOptions::SetGlyphSize(Integer Value) { GetToolPaletteOptions().GlyphSize = std::clamp(Value, 0, 2); }

// Made on the first call and shared by all callers, so a change made through the reference is seen
// by later readers.
TNewFormOptions& NewFormOptions() {
  static TNewFormOptions Options;
  return Options;
}

// --- Registration --------------------------------------------------------------------------------

const std::vector<TStandardPage>& StandardPalettePages() {
  // Built once, on the first call, and kept, so the returned reference stays valid. A class added
  // to a list here is also registered by RegisterStandardComponents.
  static const std::vector<TStandardPage> Pages = {
      {"Standard",
       {TMainMenu::StaticClass(), TPopupMenu::StaticClass(), TLabel::StaticClass(), TEdit::StaticClass(),
        TMemo::StaticClass(), TButton::StaticClass(), TCheckBox::StaticClass(), TRadioButton::StaticClass(),
        TListBox::StaticClass(), TComboBox::StaticClass(), TScrollBar::StaticClass(), TGroupBox::StaticClass(),
        TRadioGroup::StaticClass(), TPanel::StaticClass(), TActionList::StaticClass()}},
      {"Additional",
       {TBitBtn::StaticClass(), TSpeedButton::StaticClass(), TMaskEdit::StaticClass(), TStringGrid::StaticClass(),
        TDrawGrid::StaticClass(), TImage::StaticClass(), TShape::StaticClass(), TBevel::StaticClass(),
        TScrollBox::StaticClass(), TCheckListBox::StaticClass(), TSplitter::StaticClass()}},
      {"Win32",
       {TTabControl::StaticClass(), TPageControl::StaticClass(), TImageList::StaticClass(), TRichEdit::StaticClass(),
        TTrackBar::StaticClass(), TProgressBar::StaticClass(), TUpDown::StaticClass(), THotKey::StaticClass(),
        TAnimate::StaticClass(), TDateTimePicker::StaticClass(), TMonthCalendar::StaticClass(),
        TTreeView::StaticClass(), TListView::StaticClass(), THeaderControl::StaticClass(), TStatusBar::StaticClass(),
        TToolBar::StaticClass(), TCoolBar::StaticClass(), TPageScroller::StaticClass()}},
      {"System", {TTimer::StaticClass(), TPaintBox::StaticClass()}},
      {"Dialogs",
       {TOpenDialog::StaticClass(), TSaveDialog::StaticClass(), TFontDialog::StaticClass(),
        TColorDialog::StaticClass(), TPrintDialog::StaticClass(), TPrinterSetupDialog::StaticClass(),
        TFindDialog::StaticClass(), TReplaceDialog::StaticClass()}},
      {"Win 3.1",
       {TTabSet::StaticClass(), TTabbedNotebook::StaticClass(), TFileListBox::StaticClass(),
        TDirectoryListBox::StaticClass(), TDriveComboBox::StaticClass(), TFilterComboBox::StaticClass()}},
  };
  return Pages;
}

void RegisterStandardComponents() {
  for (const TStandardPage& P : StandardPalettePages()) RegisterComponentClasses(P.Name, P.Classes);
  // Pages and tool buttons are made by their containers, never from the palette.
  const TClass NoIcon[] = {TTabSheet::StaticClass(), TToolButton::StaticClass()};
  RegisterNoIcon(NoIcon);
}

void RegisterPageControlEditors() {
  // The editor is bound to the property name as well as the type, so it serves ActivePage of page
  // controls and not other properties that hold a tab sheet.
  RegisterPropertyEditor(TTabSheet::StaticClass(), TPageControl::StaticClass(), "ActivePage",
                         TActivePageProperty::StaticClass());
  RegisterComponentEditor(TPageControl::StaticClass(), TPageControlEditor::StaticClass());
  RegisterComponentEditor(TTabSheet::StaticClass(), TPageControlEditor::StaticClass());
}

void RegisterDesignerOptionClasses() {
  // Once each, however often the registrations run.
  for (TClass C : {TPaletteOptions::StaticClass(), TNewFormOptions::StaticClass()})
    if (!FindRegistrationExact(C, {cEnvironmentOptions}, 0, {Variant(cEnvironmentOptionsValue)}))
      RegisterClassParams(C, {cEnvironmentOptions}, {Variant(cEnvironmentOptionsValue)});
}

// Gathers the separate registrations in one call; the option classes are the step that first looks
// whether it has already been done.
void RegisterDesignComponents() {
  RegisterStandardComponents();
  RegisterDataComponents();
  RegisterPageControlEditors();
  RegisterDesignerOptionClasses();
  XPReg::Register();
  RegisterInstrumentControls();
  RegisterCustomInstrumentClasses();
  // "Edit Signals..." of the instrument graphs opens the collection editor on the signals.
  ShowCollectionEditorHook() = [](TDCFormDesigner* Designer, TComponent* Component, TCollection* Collection,
                                  const AnsiString& PropertyName) {
    // The hook captures nothing and takes all it needs as arguments, so it stays usable after this
    // function has returned.
    ShowCollectionEditor(Designer, Component, Collection, PropertyName);
  };
}

}  // namespace qw
