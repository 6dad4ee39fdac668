// The extended combo box: a combo box whose items carry an image, a selected and an overlay
// image, an indent and a pointer of data, drawn from an image list before each item's text.
#pragma once

#include <memory>

#include "base/Collection.h"
#include "base/OwnerRef.h"
#include "ui/ComCtrls.h"
#include "ui/StdCtrls.h"

namespace qw {

class TCustomImageList;
class TCustomComboBoxEx;

QW_ENUM(TComboBoxExStyle, csExDropDown, csExSimple, csExDropDownList)
QW_ENUM(TComboBoxExStyleEx, csExCaseSensitive, csExNoEditImage, csExNoEditImageIndent, csExNoSizeLimit,
        csExPathWordBreak)
QW_SET(TComboBoxExStyles, TComboBoxExStyleEx)
QW_ENUM(TAutoCompleteOption, acoAutoSuggest, acoAutoAppend, acoSearch, acoFilterPrefixes, acoUseTab,
        acoUpDownKeyDropsList, acoRtlReading)
QW_SET(TAutoCompleteOptions, TAutoCompleteOption)
/// How the strings of an extended combo box keep their items in order.
using TListItemsSortType = TSortType;

/// One item of an extended combo box.
class TComboExItem : public TCollectionItem {
  QW_CLASS(TComboExItem, TCollectionItem)
public:
  explicit TComboExItem(TCollection* Collection) : TCollectionItem(Collection) {}
  void Assign(TPersistent* Source) override;

  const AnsiString& Caption() const { return FCaption; }
  void SetCaption(const AnsiString& Value);
  Pointer Data() const { return FData; }
  void SetData(Pointer Value) { FData = Value; }
  Integer ImageIndex() const { return FImageIndex; }
  void SetImageIndex(Integer Value);
  /// Levels of indent, each as wide as an image (10 pixels without images).
  Integer Indent() const { return FIndent; }
  void SetIndent(Integer Value);
  /// The overlay slot of the image list drawn over the item's image; -1 for none.
  Integer OverlayImageIndex() const { return FOverlayImageIndex; }
  virtual void SetOverlayImageIndex(Integer Value);
  /// The image shown while the item is selected; -1 shows ImageIndex.
  Integer SelectedImageIndex() const { return FSelectedImageIndex; }
  virtual void SetSelectedImageIndex(Integer Value);

protected:
  AnsiString GetDisplayName() override;

private:
  AnsiString FCaption;
  Pointer FData = nullptr;
  Integer FImageIndex = -1, FIndent = 0, FOverlayImageIndex = -1, FSelectedImageIndex = -1;
};

/// The items of an extended combo box; the combo box's strings follow their captions.
class TComboExItems : public TCollection {
  QW_CLASS(TComboExItems, TCollection)
public:
  explicit TComboExItems(TCustomComboBoxEx* Owner);
  TComboExItem* Add() { return static_cast<TComboExItem*>(TCollection::Add()); }
  TComboExItem* AddItem(const AnsiString& Caption, Integer ImageIndex, Integer SelectedImageIndex,
                        Integer OverlayImageIndex, Integer Indent, Pointer Data);
  TComboExItem* Insert(Integer Index) { return static_cast<TComboExItem*>(TCollection::Insert(Index)); }
  /// The item at Index; nil while it is still being made.
  TComboExItem* ComboItems(Integer Index) const { return dynamic_cast<TComboExItem*>(TCollection::Items(Index)); }
  /// Tells the combo box that the item at Index changed.
  virtual void SetItem(Integer Index);
  TCustomComboBoxEx* ComboBox() const { return FCombo; }

protected:
  TPersistent* GetOwner() override;
  void Update(TCollectionItem* Item) override;

private:
  TCustomComboBoxEx* FCombo;
};

/// The captions of an extended combo box's items as a string list.
class TComboBoxExStrings : public TStrings {
  QW_CLASS(TComboBoxExStrings, TStrings)
public:
  explicit TComboBoxExStrings(TCustomComboBoxEx* Owner);
  TComboExItem* AddItem(const AnsiString& Caption, Integer ImageIndex, Integer SelectedImageIndex,
                        Integer OverlayImageIndex, Integer Indent, Pointer Data);
  TComboExItems* ItemsEx() const;
  void SetItemsEx(TComboExItems* Value);
  /// The combo box has been freed (strings a script made for it): they refuse from then on.
  void OwnerFreed() { FCombo.Release(); }
  TListItemsSortType SortType() const { return FSortType; }
  /// Sorts the items by caption for stText and stBoth (by data pointer for stData).
  void SetSortType(TListItemsSortType Value);
  void Clear() override;
  void Delete(Integer Index) override;
  void Insert(Integer Index, const AnsiString& S) override;
  void InsertObject(Integer Index, const AnsiString& S, TObject* AObject) override;

protected:
  AnsiString Get(Integer Index) override;
  Integer GetCount() override;
  TObject* GetObject(Integer Index) override;
  void Put(Integer Index, const AnsiString& S) override;
  void PutObject(Integer Index, TObject* AObject) override;

private:
  TOwnerRef<TCustomComboBoxEx> FCombo;
  TListItemsSortType FSortType = stNone;
};

/// A combo box whose items show images from Images before their text.
class TCustomComboBoxEx : public TCustomComboBox {
  QW_CLASS(TCustomComboBoxEx, TCustomComboBox)
public:
  explicit TCustomComboBoxEx(TComponent* AOwner);
  ~TCustomComboBoxEx() override;

  TComboExItems* ItemsEx() const { return FItemsEx.get(); }
  void SetItemsEx(TComboExItems* Value) { FItemsEx->Assign(Value); }
  /// The items as a string list that makes and removes extended items.
  TComboBoxExStrings* Strings() const { return FStrings.get(); }
  TCustomImageList* Images() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  TComboBoxExStyle Style() const { return FStyleEx0; }
  void SetStyle(TComboBoxExStyle Value);
  TComboBoxExStyles StyleEx() const { return FStyleEx; }
  void SetStyleEx(TComboBoxExStyles Value);
  TAutoCompleteOptions AutoCompleteOptions() const { return FAutoCompleteOptions; }
  void SetAutoCompleteOptions(TAutoCompleteOptions Value) { FAutoCompleteOptions = Value; }
  AnsiString SelText() const { return TCustomComboBox::SelText(); }
  /// Replaces the selected text of the edit (a list-only combo box has none to replace).
  void SetSelText(const AnsiString& Value);
  /// The item shown in the edit; nil when none is chosen.
  TComboExItem* SelectedItem() const;

  // The class library's protected interface.
  void DrawListItem(Integer Index, TRect Rect, TOwnerDrawState State) override;

protected:
  friend class TComboExItems;
  bool DrawsListItems() const override { return true; }
  Integer EditTextOffset() override;
  TClass GetActionLinkClass() const override;
  bool CanAutoSize(Integer& NewWidth, Integer& NewHeight) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void WMPaint(TMessage& Message);
  /// The strings follow the items, and the items the strings: each side tells the other.
  void ItemsExChanged(TComboExItem* Item);
  void StringsInserted(Integer Index);
  void StringsDeleted(Integer Index);
  void StringsReset();
  /// The width an item's image and indent take before its text.
  Integer ImageSpace(const TComboExItem* Item, bool InEdit) const;
  void DrawItemImage(TCanvas* Canvas, const TComboExItem* Item, Integer X, TRect Rect, bool Selected);

private:
  std::unique_ptr<TComboExItems> FItemsEx;
  std::unique_ptr<TComboBoxExStrings> FStrings;
  TCustomImageList* FImages = nullptr;
  TComboBoxExStyle FStyleEx0 = csExDropDown;
  TComboBoxExStyles FStyleEx;
  TAutoCompleteOptions FAutoCompleteOptions{acoAutoAppend};
  std::function<void(Integer)> FBaseInserted, FBaseDeleted;
  std::function<void()> FBaseReset;
  bool FSyncing = false;
};

class TComboBoxEx : public TCustomComboBoxEx {
  QW_CLASS(TComboBoxEx, TCustomComboBoxEx)
public:
  using TCustomComboBoxEx::TCustomComboBoxEx;
};

/// The link of an extended combo box to its action.
class TComboBoxExActionLink : public TControlActionLink {
  QW_CLASS(TComboBoxExActionLink, TControlActionLink)
public:
  using TControlActionLink::TControlActionLink;
};

}  // namespace qw
