// The cool bar: bands in rows, each with a gripper, an optional text and one control that the
// band sizes; a band with Break starts a new row.
#pragma once

#include <memory>

#include "base/Collection.h"
#include "base/OwnerRef.h"
#include "ui/Controls.h"

namespace qw {

class TBitmap;
class TCoolBar;

class TCoolBand : public TCollectionItem {
  QW_CLASS(TCoolBand, TCollectionItem)
public:
  explicit TCoolBand(TCollection* Collection);
  ~TCoolBand() override;
  void Assign(TPersistent* Source) override;

  bool Break() const { return FBreak; }
  void SetBreak(bool Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TWinControl* Control() const { return FControl; }
  void SetControl(TWinControl* Value);
  bool FixedSize() const { return FFixedSize; }
  void SetFixedSize(bool Value) { FFixedSize = Value; }
  TImageIndex ImageIndex() const { return FImageIndex; }
  void SetImageIndex(TImageIndex Value);
  Integer MinHeight() const { return FMinHeight; }
  void SetMinHeight(Integer Value);
  Integer MinWidth() const { return FMinWidth; }
  void SetMinWidth(Integer Value);
  bool ParentColor() const { return FParentColor; }
  void SetParentColor(bool Value);
  const AnsiString& Text() const { return FText; }
  void SetText(const AnsiString& Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  /// The width the band asks for; the last band of a row takes the rest of the row.
  Integer Width() const { return FWidth; }
  void SetWidth(Integer Value);
  /// The height of the band's row part: MinHeight, or its control's height when taller.
  Integer Height() const;
  TCoolBar* CoolBar() const;
  /// Where the band lies in its cool bar, after the last layout.
  const TRect& BoundsRect() const { return FRect; }

  /// The picture tiled behind the band: its own, or the cool bar's while ParentBitmap.
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* Value);
  bool ParentBitmap() const { return FParentBitmap; }
  void SetParentBitmap(bool Value);
  /// Takes the cool bar's colour when ParentColor.
  virtual void ParentColorChanged();
  /// Takes the cool bar's bitmap when ParentBitmap.
  virtual void ParentBitmapChanged();

protected:
  AnsiString GetDisplayName() override;

private:
  friend class TCoolBar;
  bool FBreak = true, FFixedSize = false, FParentColor = true, FVisible = true, FParentBitmap = true;
  std::unique_ptr<TBitmap> FBitmap;
  TColor FColor = clBtnFace;
  TWinControl* FControl = nullptr;
  TImageIndex FImageIndex = -1;
  Integer FMinHeight = 25, FMinWidth = 0, FWidth = 0;
  AnsiString FText;
  TRect FRect;
};

class TCoolBands : public TCollection {
  QW_CLASS(TCoolBands, TCollection)
public:
  explicit TCoolBands(TCoolBar* CoolBar);
  /// A new band; refused once the cool bar has been freed.
  TCoolBand* Add() {
    FCoolBar.Needed();
    return static_cast<TCoolBand*>(TCollection::Add());
  }
  /// The band at Index; nil while it is still being made (a new item joins its collection
  /// before its own constructor runs).
  TCoolBand* Items(Integer Index) const { return dynamic_cast<TCoolBand*>(TCollection::Items(Index)); }
  /// The band that holds AControl; nil when none does.
  TCoolBand* FindBand(TControl* AControl) const;
  /// The cool bar; refused once it has been freed.
  TCoolBar* CoolBar() const { return FCoolBar; }
  /// The cool bar has been freed (bands a script made for it): they refuse from then on, and
  /// their bands have no cool bar.
  void OwnerFreed() { FCoolBar.Release(); }

protected:
  TPersistent* GetOwner() override;
  void Update(TCollectionItem* Item) override;

private:
  friend class TCoolBand;
  TOwnerRef<TCoolBar> FCoolBar;
};

class TCoolBar : public TCustomControl {
  QW_CLASS(TCoolBar, TCustomControl)
public:
  explicit TCoolBar(TComponent* AOwner);
  ~TCoolBar() override;

  TCoolBands* Bands() const { return FBands.get(); }
  void SetBands(TCoolBands* Value) { FBands->Assign(Value); }
  bool FixedOrder() const { return FFixedOrder; }
  void SetFixedOrder(bool Value) { FFixedOrder = Value; }
  bool FixedSize() const { return FFixedSize; }
  void SetFixedSize(bool Value) { FFixedSize = Value; }
  bool ShowText() const { return FShowText; }
  void SetShowText(bool Value);
  /// The picture tiled behind the bands that take it (ParentBitmap).
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* Value);
  /// Lays the bands out again (after their sizes, controls or breaks changed) and tells OnChange.
  void UpdateBands();

  void Paint() override;

  TNotifyEvent OnChange;

  virtual void Change() { OnChange(this); }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void Resize() override;
  /// A band's gripper drags it: along its row it sizes the band before it, onto another row it
  /// moves there, below the last row it starts a row of its own.
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  void MouseMove(TShiftState Shift, Integer X, Integer Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  /// Moves Band to follow Target in its row (a row of its own at the end for nil).
  void MoveBand(TCoolBand* Band, TCoolBand* Target);

private:
  std::unique_ptr<TCoolBands> FBands;
  std::unique_ptr<TBitmap> FBitmap;
  TCoolBand* FDragBand = nullptr;
  bool FFixedOrder = false, FFixedSize = false, FShowText = true, FLaying = false;
};

}  // namespace qw
