// The tool palette: the palette filled with the component classes registered with the form
// designer, a category per palette page and an item per class showing its palette bitmap and its
// name. A click arms the designer to create that class at the next click on the designed form, a
// double click asks it to insert one at once, and the designer's notice that it inserted a
// component drops the selection.
//
// What the tool palette needs of the form designer lives here too: its class registry (class,
// registration flags and palette page per entry), the class its next click creates
// (PendingInsertClassName) and the component bitmaps. The designer hears of a chosen class
// through TToolPaletteHooks and tells every tool palette of an insertion with
// NotifyComponentInserted.
#pragma once

#include <string_view>
#include <vector>

#include "controls/Palette.h"

namespace qw {

class TBitmap;

QW_ENUM(TXPPaletteItemGlyphSize, pisSmall, pisMedium, pisLarge)

/// Registration flags of a designer class: on a palette page, and registered without an icon.
inline constexpr Integer cClassOnPalette = 0x08, cClassNoIcon = 0x04;

/// One class registered with the form designer.
struct TClassItem {
  TClass Class = nullptr;
  Integer Flags = 0;
  AnsiString Page;
};

/// The designer's class registry, in registration order.
const std::vector<TClassItem>& ClassItems();
void RegisterClassItem(TClass Class, Integer Flags, std::string_view Page);
void UnregisterClassItem(TClass Class);
/// The class the designer creates at the next click on the designed form; empty when none.
AnsiString& PendingInsertClassName();
/// The palette bitmap of a class: the bitmap resource named after it (upper case), else the
/// default component bitmap. The caller owns it.
TBitmap* LoadComponentBitmap(TClass Class);
/// Whether a class has a palette bitmap resource of its own.
bool HasComponentBitmap(TClass Class);

/// A palette item chosen for the form designer. The first designed form or data module that acts
/// on an insertion sets Handled, so that only one inserts.
struct TDesignClassSelected {
  TObject* Sender = nullptr;
  AnsiString ClassName;
  /// A double click: insert one now; otherwise arm the next click.
  bool InsertNow = false;
  bool Handled = false;
};

/// What the form designer plugs into the tool palette (installed by the designer).
struct TToolPaletteHooks {
  void (*ClassSelected)(TDesignClassSelected& Message) = nullptr;
};
const TToolPaletteHooks& ToolPaletteHooks();

class TXPToolPaletteItem : public TXPCustomPaletteItem {
  QW_CLASS(TXPToolPaletteItem, TXPCustomPaletteItem)
public:
  explicit TXPToolPaletteItem(TComponent* AOwner) : TXPCustomPaletteItem(AOwner) {}
  TClass ComponentClass() const { return FComponentClass; }
  void SetComponentClass(TClass Value) { FComponentClass = Value; }
  void ItemClick(TObject* Sender) override;
  void ItemDblClick(TObject* Sender) override;

private:
  /// Arms the designer with the item's class and tells it.
  void SelectClass(bool InsertNow);
  TClass FComponentClass = nullptr;
};

class TXPToolPalette : public TXPCustomPalette {
  QW_CLASS(TXPToolPalette, TXPCustomPalette)
public:
  explicit TXPToolPalette(TComponent* AOwner);
  ~TXPToolPalette() override;

  /// Adds an item for every component class registered on a palette page with an icon (here and
  /// in the form designer's registry), with its own bitmap or a glyph drawn for it.
  void AddRegisteredComponents();
  TXPToolPaletteItem* AddComponent(const AnsiString& Category, TClass ComponentClass, Integer Data);
  TXPPaletteItemGlyphSize GlyphSize() const { return FGlyphSize; }
  void SetGlyphSize(TXPPaletteItemGlyphSize Value);
  /// Empties the designer's pending class, then deselects every item.
  void ClearSelection() override;
  /// The designer inserted a component: the selection goes once it has finished.
  void ComponentInserted(TComponent* Component);

private:
  void ApplyGlyphSize();
  TXPPaletteItemGlyphSize FGlyphSize = pisMedium;
};

/// Tells every tool palette that the designer inserted Component.
void NotifyComponentInserted(TComponent* Component);

}  // namespace qw
