/*
 * Keeps a list of names and a set of page controls in step, and shows one page at a time. The list
 * leads: each entry carries its page as its object, and a change to the list runs PagesChanged,
 * which makes, renames and frees pages and then picks the one to show. Setting the page from code
 * goes to ShowPage without asking OnPageChange, while SelectTab asks first.
 */
#include "ui/TabNotBk.h"

#include "base/Strings.h"
#include "ui/ControlProps.h"

namespace qw {

QW_CLASS_IMPL(TTabPage, "TabNotBk")
QW_PUBLISHED(TTabbedNotebook, "TabNotBk", Property("Pages", &TTabbedNotebook::Pages, &TTabbedNotebook::SetPages),
             Property("PageIndex", &TTabbedNotebook::PageIndex, &TTabbedNotebook::SetPageIndex),
             Property("ActivePage", &TTabbedNotebook::ActivePage, &TTabbedNotebook::SetActivePage),
             Property("TabFont", &TTabbedNotebook::TabFont, &TTabbedNotebook::SetTabFont), Property("Align"),
             QW_CONTROL_PROPS, QW_TAB_PROPS(true), Event("OnChange", &TTabbedNotebook::OnPageChange), Event("OnClick"),
             QW_MOUSE_EVENTS, QW_KEY_EVENTS)

TTabPage::TTabPage(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle = {csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csOpaque};
  SetAlign(alClient);
  // ShowPage makes a page visible, so a new one stays hidden until it is picked.
  SetVisible(false);
}

TTabbedNotebook::TTabbedNotebook(TComponent* AOwner)
    : TCustomTabControl(AOwner),
      FNames(std::make_unique<TStringList>()),
      FTabFont(std::make_unique<TFont>()),
      FTopFont(std::make_unique<TFont>()) {
  FControlStyle.Include(csAcceptsControls);
  FWidth = 300;
  FHeight = 250;
  FNames->OnChange = [this](TObject*) { PagesChanged(); };
  FTabFont->OnChange = [this](TObject* Sender) { TabFontChanged(Sender); };
  // Added after OnChange is set, so that PagesChanged makes this name's page too.
  FNames->Add("Default");
}

// The list outlives this body as a member; without its handler it cannot call PagesChanged on a
// half-destroyed notebook.
TTabbedNotebook::~TTabbedNotebook() { FNames->OnChange = nullptr; }

TStrings* TTabbedNotebook::Pages() const { return FNames.get(); }
void TTabbedNotebook::SetPages(TStrings* Value) { FNames->Assign(Value); }

TTabPage* TTabbedNotebook::Page(Integer Index) const { return static_cast<TTabPage*>(FNames->Objects(Index)); }

void TTabbedNotebook::PagesChanged() {
  // Every name has its page, in the names' order; the pages of names gone go too.
  std::vector<TTabPage*> Old;
  for (Integer I = 0; I < ControlCount(); ++I)
    if (auto* P = dynamic_cast<TTabPage*>(Controls(I))) Old.push_back(P);
  // Storing a page in the list would raise the change again and re-enter this loop.
  FNames->OnChange = nullptr;
  for (Integer I = 0; I < FNames->Count(); ++I) {
    auto* P = static_cast<TTabPage*>(FNames->Objects(I));
    if (!P) {
      P = new TTabPage(this);
      P->SetParent(this);
      FNames->SetObjects(I, P);
    }
    P->SetCaption(FNames->Strings(I));
    std::erase(Old, P);
  }
  FNames->OnChange = [this](TObject*) { PagesChanged(); };
  // What is left in Old has no name: with pages A, B, C and B deleted from the names, only B
  // remains here.
  for (TTabPage* P : Old) Free(P);
  // The index is kept where it still fits: 2 becomes 1 when two names are left, and -1 when none
  // are.
  ShowPage(std::clamp(TabIndex(), FNames->Count() ? 0 : -1, FNames->Count() - 1));
  Invalidate();
}

void TTabbedNotebook::ShowPage(Integer Index) {
  SetTabIndex(Index);
  for (Integer I = 0; I < FNames->Count(); ++I) Page(I)->SetVisible(I == Index);
}

void TTabbedNotebook::SetPageIndex(Integer Value) {
  // An index out of range is ignored, so the -1 that SetActivePage passes for an unknown name
  // leaves the shown page as it is.
  if (Value >= 0 && Value < FNames->Count() && Value != PageIndex()) ShowPage(Value);
}

AnsiString TTabbedNotebook::ActivePage() const {
  return PageIndex() >= 0 ? FNames->Strings(PageIndex()) : AnsiString();
}
void TTabbedNotebook::SetActivePage(const AnsiString& Value) { SetPageIndex(GetIndexForPage(Value)); }

Integer TTabbedNotebook::GetIndexForPage(const AnsiString& PageName) const {
  // Of names that are equal but for case, the first wins.
  for (Integer I = 0; I < FNames->Count(); ++I)
    if (SameText(FNames->Strings(I), PageName)) return I;
  return -1;
}

void TTabbedNotebook::TabFontChanged(TObject*) {
  FTopFont->Assign(FTabFont.get());
  Invalidate();
}

Integer TTabbedNotebook::TabCount() { return FNames->Count(); }
AnsiString TTabbedNotebook::TabCaption(Integer Index) { return FNames->Strings(Index); }

void TTabbedNotebook::SelectTab(Integer Index) {
  if (Index < 0 || Index >= TabCount() || Index == PageIndex()) return;
  bool Allow = true;
  OnPageChange(this, Index, Allow);
  if (!Allow || !CanChange()) return;
  ShowPage(Index);
  Change();
}

}  // namespace qw
