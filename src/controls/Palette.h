// The palette: a scrolling container of collapsible categories, each holding items that show a
// glyph and a caption, laid out as an icon grid or a one-column list, categories stacked top to
// bottom or side by side. One item is selected across the palette; items track the mouse;
// categories and items can stay sorted by caption; events let the owner change captions, hints,
// glyphs, category colours and the order. The palette streams no categories or items.
#pragma once

#include <memory>
#include <vector>

#include "controls/ExtPanels.h"
#include "ui/Forms.h"

namespace qw {

class TAlphaBitmap;
class TGraphic;
class TStrings;
class TXPCustomPalette;
class TXPCustomPaletteCategory;
class TXPCustomPaletteItem;

QW_ENUM(TXPPaletteOption, xpoAutoCollapseCategories, xpoListLayout, xpoShowItemCaptions, xpoShowTooltips,
        xpoSortCategories, xpoSortItems, xpoUseGradient, xpoVerticalLayout)
QW_SET(TXPPaletteOptions, TXPPaletteOption)

QW_EVENT(TXPPaletteCategoryColorEvent, void(TObject* Sender, TXPCustomPaletteCategory* ACategory, TColor& AColor),
         "procedure(Sender: TObject; ACategory: TXPCustomPaletteCategory; var AColor: TColor) of object");
QW_EVENT(TXPPaletteItemStringEvent, void(TObject* Sender, TXPCustomPaletteItem* AnItem, AnsiString& AString),
         "procedure(Sender: TObject; AnItem: TXPCustomPaletteItem; var AString: string) of object");
QW_EVENT(TXPPaletteItemGraphicEvent, void(TObject* Sender, TXPCustomPaletteItem* AnItem, TGraphic*& AGlyph),
         "procedure(Sender: TObject; AnItem: TXPCustomPaletteItem; var AGlyph: TGraphic) of object");
QW_EVENT(TXPPaletteItemEvent, void(TObject* Sender, TXPCustomPaletteItem* AnItem),
         "procedure(Sender: TObject; AnItem: TXPCustomPaletteItem) of object");
QW_EVENT(TXPPaletteCompareCategoriesEvent,
         void(TObject* Sender, TXPCustomPaletteCategory* Category1, TXPCustomPaletteCategory* Category2,
              Integer& Compare),
         "procedure(Sender: TObject; Category1, Category2: TXPCustomPaletteCategory; var Compare: Integer) of object");
QW_EVENT(TXPPaletteCompareItemsEvent,
         void(TObject* Sender, TXPCustomPaletteItem* Item1, TXPCustomPaletteItem* Item2, Integer& Compare),
         "procedure(Sender: TObject; Item1, Item2: TXPCustomPaletteItem; var Compare: Integer) of object");

/// The item draw states.
inline constexpr Byte cPaletteItemNormal = 0, cPaletteItemDisabled = 1, cPaletteItemPressed = 2,
                      cPaletteItemSelected = 3;

/// One item: a glyph and a caption in a category. Its owner is its category, whose owner is the
/// palette.
class TXPCustomPaletteItem : public TGraphicControl {
  QW_CLASS(TXPCustomPaletteItem, TGraphicControl)
public:
  explicit TXPCustomPaletteItem(TComponent* AOwner);
  ~TXPCustomPaletteItem() override;

  TXPCustomPaletteCategory* Category() const;
  TXPCustomPalette* Palette() const;
  Integer Data() const { return FData; }
  virtual void SetData(Integer Value) { FData = Value; }
  TAlphaBitmap* Glyph() const { return FGlyph.get(); }
  /// Copies the graphic into the item's glyph; nil empties it.
  void SetGlyph(TGraphic* Value);
  bool Selected() const { return FSelected; }
  void SetSelected(bool Value);
  bool Hot() const { return FHot; }
  bool Pressing() const { return FPressing; }
  Byte DrawState() const { return FDrawState; }
  /// Caption, hint and glyph, each passed through the palette's events first.
  void Setup(const AnsiString& ACaption, const AnsiString& AHint, TGraphic* AGlyph);
  /// Height from the palette: the glyph height + 2 in the list layout, else the item height.
  void UpdateHeight();
  /// Sets Hot from whether the mouse is over the item, telling the palette when it changed.
  void UpdateHot();
  /// Sets Hot; repaints and tells the palette only when it changed.
  void SetHot(bool Value);

  virtual void ItemClick(TObject* Sender);
  virtual void ItemDblClick(TObject* Sender);
  void Paint() override;
  void Click() override {}

protected:
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void CMEnabledChanged(TMessage& Message);
  void CMRepaint(TMessage& Message);
  void CMTextChanged(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);
  void WMMouseMove(TMessage& Message);

private:
  bool Inside(Integer X, Integer Y) const { return X >= 0 && X < Width() && Y >= 0 && Y < Height(); }
  void SetDrawState(Byte Value);

  Integer FData = 0;
  std::unique_ptr<TAlphaBitmap> FGlyph;
  bool FSelected = false, FPressing = false, FHot = false;
  Byte FDrawState = cPaletteItemNormal;
};

/// A category: a collapsible panel whose caption bar names it and whose body holds its items.
class TXPCustomPaletteCategory : public TXPCollapsePanel {
  QW_CLASS(TXPCustomPaletteCategory, TXPCollapsePanel)
public:
  TXPCustomPaletteCategory(TComponent* AOwner, const AnsiString& ACaption);
  explicit TXPCustomPaletteCategory(TComponent* AOwner) : TXPCustomPaletteCategory(AOwner, AnsiString()) {}
  ~TXPCustomPaletteCategory() override;

  TXPCustomPalette* Palette() const;
  Integer ItemCount() const { return Integer(FItems.size()); }
  TXPCustomPaletteItem* Items(Integer Index) const { return FItems[size_t(Index)]; }
  /// Appends an item the category owns (its parent becomes the category).
  void AddItem(TXPCustomPaletteItem* Item);
  void BeginUpdate() { ++FUpdateCount; }
  void EndUpdate();
  void ArrangeItems();
  void SortItems();
  /// The category's size from its items (the size it takes again when expanded).
  void UpdateSize();
  /// Marks hot the items under P (category coordinates), every other one not hot.
  void UpdateHotItems(TPoint P);
  void UpdateHotItemsAtCursor();

  void Loaded() override;
  bool UseRegion() override { return true; }
  void ArrangeButtons() override;
  void ArrangeShield() override {}
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void Resize() override;
  void GetChildren(const TGetChildProc&, TComponent*) override {}

protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void WMEraseBkgnd(TMessage& Message);
  void WMMouseMove(TMessage& Message);
  void CMMouseEnter(TMessage& Message);
  void CMMouseLeave(TMessage& Message);

private:
  friend class TXPCustomPaletteItem;
  void PaintCategory(TObject* Sender);
  void ExpandClicked(TObject* Sender);
  void CaptionDblClick(TObject* Sender);
  void RemoveItem(TXPCustomPaletteItem* Item);

  std::vector<TXPCustomPaletteItem*> FItems;
  Integer FUpdateCount = 0;
  bool FArranging = false, FSizing = false;
};

class TXPPaletteCategory : public TXPCustomPaletteCategory {
  QW_CLASS(TXPPaletteCategory, TXPCustomPaletteCategory)
public:
  using TXPCustomPaletteCategory::TXPCustomPaletteCategory;
};

/// The palette (see the file comment). Its properties are published by descendants.
class TXPCustomPalette : public TScrollingWinControl {
  QW_CLASS(TXPCustomPalette, TScrollingWinControl)
public:
  explicit TXPCustomPalette(TComponent* AOwner);
  ~TXPCustomPalette() override;

  Integer CategoryCount() const { return Integer(FCategories.size()); }
  TXPCustomPaletteCategory* Categories(Integer Index) const { return FCategories[size_t(Index)]; }
  /// The category of that caption (letter case ignored), made and appended when there is none.
  TXPCustomPaletteCategory* AddCategory(const AnsiString& Caption);
  TXPCustomPaletteCategory* FindCategory(const AnsiString& Caption) const;
  void CollapseAll();
  void ExpandAll();
  /// Expands the category and scrolls it into view.
  void ShowCategory(const AnsiString& Caption);
  void GetCategoryNames(TStrings* Strings) const;
  virtual void Clear();
  /// Deselects every item, then OnClearSelection.
  virtual void ClearSelection();
  /// ClearSelection from the message queue.
  void PostClearSelection();
  void BeginUpdate();
  void EndUpdate();
  bool Updating() const { return FUpdateCount > 0; }
  void ArrangeCategories();
  void SortCategories();
  void InvalidateItems();
  void RearrangeItems();
  void UpdateItemSizes();

  TXPPaletteOptions Options() const { return FOptions; }
  void SetOptions(TXPPaletteOptions Value);
  Integer Margin() const { return FMargin; }
  void SetMargin(Integer Value);
  Integer Gap() const { return FGap; }
  void SetGap(Integer Value);
  Integer GlyphWidth() const { return FGlyphWidth; }
  void SetGlyphWidth(Integer Value);
  Integer GlyphHeight() const { return FGlyphHeight; }
  void SetGlyphHeight(Integer Value);
  Integer ItemWidth() const { return FItemWidth; }
  void SetItemWidth(Integer Value);
  Integer ItemHeight() const { return FItemHeight; }
  void SetItemHeight(Integer Value);
  bool SmoothDraw() const { return FSmoothDraw; }
  void SetSmoothDraw(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  TColor HotColor() const { return FHotColor; }
  void SetHotColor(TColor Value);
  TColor SelectedColor() const { return FSelectedColor; }
  void SetSelectedColor(TColor Value);

  TXPPaletteCategoryColorEvent OnGetCategoryColor;
  TXPPaletteItemStringEvent OnGetItemCaption, OnGetItemHint;
  TXPPaletteItemGraphicEvent OnGetItemGlyph;
  TXPPaletteItemEvent OnItemClick, OnItemDblClick, OnHotChanged;
  TNotifyEvent OnClearSelection;
  TXPPaletteCompareCategoriesEvent OnCompareCategories;
  TXPPaletteCompareItemsEvent OnCompareItems;

  virtual TClass GetCategoryClass();
  virtual void DoCompareCategories(TXPCustomPaletteCategory* Category1, TXPCustomPaletteCategory* Category2,
                                   Integer& Compare);
  virtual void DoCompareItems(TXPCustomPaletteItem* Item1, TXPCustomPaletteItem* Item2, Integer& Compare);
  virtual void DoGetCategoryColor(TXPCustomPaletteCategory* Category, TColor& Color);
  virtual void DoGetItemCaption(TXPCustomPaletteItem* Item, AnsiString& S);
  virtual void DoGetItemGlyph(TXPCustomPaletteItem* Item, TGraphic*& Glyph);
  virtual void DoGetItemHint(TXPCustomPaletteItem* Item, AnsiString& S);
  virtual void DoHotChanged(TXPCustomPaletteItem* Item);
  virtual void DoItemClick(TXPCustomPaletteItem* Item);
  virtual void DoItemDblClick(TXPCustomPaletteItem* Item);

  void Loaded() override;
  void Resize() override;
  void AlignControls(TControl* AControl, TRect& Rect) override;
  void GetChildren(const TGetChildProc&, TComponent*) override {}
  static constexpr UINT WM_CLEARSELECTION = WM_USER + 2;

protected:
  void CreateParams(TCreateParams& Params) override;
  void WndProc(TMessage& Message) override;
  void WMEraseBkgnd(TMessage& Message);
  void WMMouseWheel(TMessage& Message);
  void CMEnabledChanged(TMessage& Message);
  void WMClearSelection(TMessage& Message);

private:
  friend class TXPCustomPaletteCategory;
  void RemoveCategory(TXPCustomPaletteCategory* Category);

  std::vector<TXPCustomPaletteCategory*> FCategories;
  TXPPaletteOptions FOptions{xpoListLayout, xpoShowItemCaptions, xpoShowTooltips, xpoUseGradient, xpoVerticalLayout};
  Integer FMargin = 2, FGap = 1, FGlyphWidth = 32, FGlyphHeight = 32, FItemWidth = 75, FItemHeight = 75;
  bool FSmoothDraw = false, FTransparent = true;
  TColor FHotColor = TColor(0xEFBEC6), FSelectedColor = TColor(0xEFD3C6);
  Integer FUpdateCount = 0;
  bool FArranging = false;
};

/// Takes a mouse press as a reason to take the focus, as the palette and its categories do.
void FocusPaletteOnPress(TXPCustomPalette* Palette, const TMessage& Message);

}  // namespace qw
