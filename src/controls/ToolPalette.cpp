// The tool palette of registered components, and the designer's class registry it reads.
#include "controls/ToolPalette.h"

#include <algorithm>
#include <memory>

#include "base/ClassRegistry.h"
#include "base/Hooks.h"
#include "base/Published.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "components/designer/DesignRegistry.h"
#include "controls/ComponentGlyphs.h"
#include "controls/Startup.h"
#include "ui/Graphics.h"

namespace qw {

QW_CLASS_IMPL(TXPToolPaletteItem, "KelvoPalette")
QW_PUBLISHED(
    TXPToolPalette, "KelvoPalette", Property("Gap", &TXPToolPalette::Gap, &TXPToolPalette::SetGap).Default(1),
    Property("GlyphSize", &TXPToolPalette::GlyphSize, &TXPToolPalette::SetGlyphSize).Default(pisMedium),
    Property("HotColor", &TXPToolPalette::HotColor, &TXPToolPalette::SetHotColor).Default(0xEFBEC6),
    Property("ItemHeight", &TXPToolPalette::ItemHeight, &TXPToolPalette::SetItemHeight).Default(75),
    Property("ItemWidth", &TXPToolPalette::ItemWidth, &TXPToolPalette::SetItemWidth).Default(75),
    Property("Margin", &TXPToolPalette::Margin, &TXPToolPalette::SetMargin).Default(2),
    Property("Options", &TXPToolPalette::Options, &TXPToolPalette::SetOptions)
        .Default(TXPPaletteOptions{xpoListLayout, xpoShowItemCaptions, xpoShowTooltips, xpoUseGradient,
                                   xpoVerticalLayout}),
    Property("SelectedColor", &TXPToolPalette::SelectedColor, &TXPToolPalette::SetSelectedColor).Default(0xEFD3C6),
    Property("SmoothDraw", &TXPToolPalette::SmoothDraw, &TXPToolPalette::SetSmoothDraw).Default(false),
    Property("Transparent", &TXPToolPalette::Transparent, &TXPToolPalette::SetTransparent).Default(true),
    Event("OnClearSelection", &TXPToolPalette::OnClearSelection),
    Event("OnCompareCategories", &TXPToolPalette::OnCompareCategories),
    Event("OnCompareItems", &TXPToolPalette::OnCompareItems),
    Event("OnGetCategoryColor", &TXPToolPalette::OnGetCategoryColor),
    Event("OnGetItemCaption", &TXPToolPalette::OnGetItemCaption),
    Event("OnGetItemGlyph", &TXPToolPalette::OnGetItemGlyph), Event("OnGetItemHint", &TXPToolPalette::OnGetItemHint),
    Event("OnHotChanged", &TXPToolPalette::OnHotChanged), Event("OnItemClick", &TXPToolPalette::OnItemClick),
    Event("OnItemDblClick", &TXPToolPalette::OnItemDblClick), Property("Align"), Property("Anchors"), Property("Color"),
    Property("Constraints"), Property("DragCursor"), Property("DragMode"), Property("Enabled"), Property("Font"),
    Property("ParentColor"), Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"),
    Property("ShowHint"), Property("TabOrder"), Property("TabStop"), Property("Visible"), Event("OnCanResize"),
    Event("OnClick"), Event("OnConstrainedResize"), Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"),
    Event("OnDragOver"), Event("OnEndDrag"), Event("OnEnter"), Event("OnExit"), Event("OnKeyDown"), Event("OnKeyPress"),
    Event("OnKeyUp"), Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseDown"), Event("OnMouseMove"),
    Event("OnMouseUp"), Event("OnResize"), Event("OnStartDrag"))

namespace {

std::vector<TClassItem>& Registry() {
  static std::vector<TClassItem> Items;
  return Items;
}

// The tool palettes alive, told of the designer's insertions.
std::vector<TXPToolPalette*>& Palettes() {
  static std::vector<TXPToolPalette*> List;
  return List;
}

constexpr Integer cGlyphSizes[] = {16, 24, 32};

}  // namespace

// ---- The designer's side

const std::vector<TClassItem>& ClassItems() { return Registry(); }

void RegisterClassItem(TClass Class, Integer Flags, std::string_view Page) {
  Registry().push_back({Class, Flags, AnsiString(Page)});
}

void UnregisterClassItem(TClass Class) {
  auto& R = Registry();
  R.erase(std::remove_if(R.begin(), R.end(), [Class](const TClassItem& I) { return I.Class == Class; }), R.end());
}

AnsiString& PendingInsertClassName() {
  static AnsiString Name;
  return Name;
}

bool HasComponentBitmap(TClass Class) {
  return !FindResourceData(UpperCase(Class->ClassName()), "BITMAP").empty();
}

TBitmap* LoadComponentBitmap(TClass Class) {
  auto B = std::make_unique<TBitmap>();
  const AnsiString Name = UpperCase(Class->ClassName());
  if (!FindResourceData(Name, "BITMAP").empty()) {
    B->LoadFromResourceName(0, Name);
    return B.release();
  }
  // The default component bitmap: a raised tile with a small square in it.
  B->SetSize(24, 24);
  TCanvas* C = B->Canvas();
  C->Brush()->SetColor(clBtnFace);
  C->FillRect(TRect(0, 0, 24, 24));
  C->Pen()->SetColor(clBtnShadow);
  C->Brush()->SetColor(clWindow);
  C->Rectangle(TRect(3, 3, 21, 21));
  C->Brush()->SetColor(clNavy);
  C->FillRect(TRect(8, 8, 16, 16));
  return B.release();
}

const TToolPaletteHooks& ToolPaletteHooks() { return InstalledHooks<TToolPaletteHooks>; }

void NotifyComponentInserted(TComponent* Component) {
  for (TXPToolPalette* P : std::vector<TXPToolPalette*>(Palettes())) P->ComponentInserted(Component);
}

// ---- Items

void TXPToolPaletteItem::SelectClass(bool InsertNow) {
  TXPCustomPalette* P = Palette();
  if (!P || !FComponentClass) return;
  PendingInsertClassName() = FComponentClass->ClassName();
  // The class reaches the designer by name in a record of its own, never as an address.
  TDesignClassSelected Message;
  Message.Sender = P;
  Message.ClassName = FComponentClass->ClassName();
  Message.InsertNow = InsertNow;
  if (auto Hook = ToolPaletteHooks().ClassSelected) Hook(Message);
}

void TXPToolPaletteItem::ItemClick(TObject* Sender) {
  if (!Palette()) return;
  SelectClass(false);
  TXPCustomPaletteItem::ItemClick(Sender);
}

void TXPToolPaletteItem::ItemDblClick(TObject* Sender) {
  if (!Palette()) return;
  SelectClass(true);
  TXPCustomPaletteItem::ItemDblClick(Sender);
}

// ---- The palette

TXPToolPalette::TXPToolPalette(TComponent* AOwner) : TXPCustomPalette(AOwner) {
  ApplyGlyphSize();
  Palettes().push_back(this);
}

TXPToolPalette::~TXPToolPalette() {
  auto& L = Palettes();
  L.erase(std::remove(L.begin(), L.end(), this), L.end());
}

void TXPToolPalette::AddRegisteredComponents() {
  auto Add = [this](const AnsiString& Page, TClass Class) {
    if (Class && !Page.empty() && Class->InheritsFrom(TComponent::StaticClass())) AddComponent(Page, Class, 0);
  };
  for (const TClassItem& I : ClassItems())
    if ((I.Flags & (cClassOnPalette | cClassNoIcon)) == cClassOnPalette) Add(I.Page, I.Class);
  // The form designer's classes, by their palette page.
  for (const TDesignClassEntry& E : DesignClasses()) Add(E.Page, E.Class);
}

TXPToolPaletteItem* TXPToolPalette::AddComponent(const AnsiString& Category, TClass ComponentClass, Integer Data) {
  TXPCustomPaletteCategory* C = AddCategory(Category);
  auto* Item = new TXPToolPaletteItem(C);
  Item->SetComponentClass(ComponentClass);
  Item->SetData(Data);
  // A class without a bitmap of its own gets a glyph drawn for its place in the category.
  std::unique_ptr<TBitmap> Bitmap(HasComponentBitmap(ComponentClass) ? LoadComponentBitmap(ComponentClass)
                                                                     : MakeComponentGlyph(ComponentClass->ClassName(),
                                                                                          C->ItemCount()));
  Item->Setup(ComponentClass->ClassName(), ComponentClass->ClassName(), Bitmap.get());
  C->AddItem(Item);
  return Item;
}

void TXPToolPalette::SetGlyphSize(TXPPaletteItemGlyphSize Value) {
  if (FGlyphSize == Value) return;
  FGlyphSize = Value;
  ApplyGlyphSize();
}

void TXPToolPalette::ApplyGlyphSize() {
  SetGlyphWidth(cGlyphSizes[FGlyphSize]);
  SetGlyphHeight(GlyphWidth());
}

void TXPToolPalette::ClearSelection() {
  PendingInsertClassName().clear();
  TXPCustomPalette::ClearSelection();
}

void TXPToolPalette::ComponentInserted(TComponent*) { PostClearSelection(); }

// ---- Start-up

void Initialize_XPPalette() {
  RegisterClasses(
      {TXPToolPalette::StaticClass(), TXPToolPaletteItem::StaticClass(), TXPPaletteCategory::StaticClass()});
}

}  // namespace qw
