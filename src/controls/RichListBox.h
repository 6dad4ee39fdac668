// The rich list box: an owner-drawn list box of the library whose items carry inline mark-up
// (bold, italic, underline, reset, a colour from six hexadecimal digits, tab stops). The editor
// control drives it as its completion list through IEditorPopupListBox.
#pragma once

#include "controls/Lists.h"

namespace qw {

/// The list-box interface through which the editor control fills and drives its completion list.
struct IEditorPopupListBox : IInterface {
  static constexpr GUID IID{"{13148E57-85A0-415B-B985-99C067BA5595}"};
  virtual TStrings* PopupItems() = 0;
  virtual Integer PopupItemHeight() = 0;
  virtual Integer PopupItemIndex() = 0;
  virtual void SetPopupItemIndex(Integer Value) = 0;
  virtual Integer PopupTopIndex() = 0;
  virtual void SetPopupTopIndex(Integer Value) = 0;
  virtual void PopupClear() = 0;
  virtual void PopupClearItems() = 0;
  virtual Integer PopupAdd(const AnsiString& S) = 0;
};

// The mark-up characters of an item.
inline constexpr char cRichReset = '\x01', cRichBold = '\x02', cRichItalic = '\x03', cRichUnderline = '\x04',
                      cRichColor = '\x05', cRichTab = '\x09';

class TXPRichListBox : public TXPListBox, public IEditorPopupListBox {
  QW_CLASS(TXPRichListBox, TXPListBox)
public:
  explicit TXPRichListBox(TComponent* AOwner);

  /// The distance of the tab stops in pixels (at least 1), measured when the window is made.
  Integer TabWidth() const { return FTabWidth; }
  /// The item painter (OnDrawItem of a new list): the runs of the item's mark-up.
  void DrawRichItem(TWinControl* Control, Integer Index, TRect Rect, TOwnerDrawState State);
  /// Measures the tab stops from the items: 90% of the average width of the characters before the
  /// furthest first tab.
  void UpdateTabWidth();
  /// The rows are not measured: there is no horizontal extent.
  void UpdateItemsAreaWidth() override {}

  // IEditorPopupListBox (no reference counting: the list lives until its creator frees it).
  HRESULT QueryInterface(const GUID& IID, void** Obj) override;
  Integer AddRef() override { return -1; }
  Integer Release() override { return -1; }
  TStrings* PopupItems() override { return Items(); }
  Integer PopupItemHeight() override { return ItemHeight(); }
  Integer PopupItemIndex() override { return ItemIndex(); }
  void SetPopupItemIndex(Integer Value) override { SetItemIndex(Value); }
  Integer PopupTopIndex() override { return TopIndex(); }
  void SetPopupTopIndex(Integer Value) override { SetTopIndex(Value); }
  void PopupClear() override { Items()->Clear(); }
  void PopupClearItems() override { Items()->Clear(); }
  Integer PopupAdd(const AnsiString& S) override { return Items()->Add(S); }

protected:
  void* InterfaceOf(const GUID& IID) override;
  void CreateHandle() override;
  void CreateParams(TCreateParams& Params) override;
  void WMNCCalcSize(TMessage& Message);
  void WMNCPaint(TMessage& Message);

private:
  Integer FTabWidth = 1;
};

}  // namespace qw
