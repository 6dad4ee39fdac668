// The editor's pop-up windows: the pop-up base (a borderless window that never takes the focus),
// the hint window that shows hover and parameter hints (bold parts marked "\b " and "\b0 "), and
// the completion list.
#pragma once

#include <memory>

#include "components/editor/EasyEdit.h"
#include "ui/Forms.h"

namespace qw {

class TStringList;

/// A pop-up window of the editor: shown without taking the focus, above everything.
class TEasyPopup : public TCustomControl {
  QW_CLASS(TEasyPopup, TCustomControl)
public:
  explicit TEasyPopup(TComponent* AOwner);
  /// Shows the window at a screen rectangle (kept on the screen) without activating it.
  void Popup(TRect ScreenRect);
  void ClosePopup();

protected:
  void CreateParams(TCreateParams& Params) override;

private:
  void WMMouseActivate(TMessage& Message);
};

/// The size a hint needs, step by step (hsBefore, each line with hsBeforeLine and hsAfterLine and
/// its index in StepData, hsAfter); Handled stops the window's own measuring of that step.
QW_EVENT(THintCalcSizeEvent,
         void(TObject* Sender, const AnsiString& Str, TSize& ASize, THintStep Step, Integer StepData, bool& Handled),
         "procedure(Sender: TObject; const Str: string; var ASize: TSize; Step: THintStep; StepData: Integer; var "
         "Handled: Boolean) of object");
QW_EVENT(THintCustomPaintEvent,
         void(TObject* Sender, TCanvas* Canvas, const AnsiString& Str, TRect& DrawRect, THintStep Step,
              Integer StepData, bool& Handled),
         "procedure(Sender: TObject; Canvas: TCanvas; const Str: string; var DrawRect: TRect; Step: THintStep; "
         "StepData: Integer; var Handled: Boolean) of object");

class TEasyHintWindow : public TEasyPopup {
  QW_CLASS(TEasyHintWindow, TEasyPopup)
public:
  explicit TEasyHintWindow(TComponent* AOwner);
  /// Shows Text (its lines separated by line breaks) with its top-left corner at a screen point.
  void ShowAt(const AnsiString& Text, TPoint ScreenPos);
  const AnsiString& HintText() const { return FText; }
  /// Replaces the text and measures again.
  void SetHintText(const AnsiString& Text);
  /// The size the text needs.
  TSize Measure();
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;

  /// No background of its own (a custom painter draws it).
  bool Transparent = false;
  THintCalcSizeEvent OnCalcSize;
  THintCustomPaintEvent OnCustomPaint;

private:
  void WMNCHitTest(TMessage& Message);
  void DrawLine(HDC DC, std::string_view Line, Integer X, Integer Y, bool Draw, Integer& Width);
  AnsiString FText;
  TPoint FPos;
};

/// Characters of the completion list's rows that start and end a bold part of a row, and that
/// start a coloured part (followed by the colour's six hexadecimal digits: blue, green, red).
inline constexpr char cMarkStart = 2, cMarkEnd = 1, cMarkColor = 5;

class TEasyCompletionPopup : public TEasyPopup {
  QW_CLASS(TEasyCompletionPopup, TEasyPopup)
public:
  explicit TEasyCompletionPopup(TComponent* AOwner);
  ~TEasyCompletionPopup() override;

  /// The rows: the list's own, or those it was given to show.
  TStrings* Strings() const;
  /// Shows Rows (kept by the caller while the list shows them) instead of the list's own; nil
  /// goes back to its own. The list reads only the rows in view.
  void ShowStrings(TStrings* Rows);
  Integer ItemIndex() const { return FItemIndex; }
  void SetItemIndex(Integer Value);
  /// The row of a text: the first that starts with it (letter case ignored), or -1.
  Integer FindPrefix(const AnsiString& Text) const;
  /// Shows the list under (or over) a client rectangle of the editor. The parts of its rows after
  /// a tab line up past the widest part before one where it is sized to its rows or LineUpTabs
  /// (else tabs move to columns of 120 pixels).
  void ShowFor(TEasyEdit* Edit, TRect CaretRect, bool LineUpTabs = false);
  void MoveSelection(Integer Delta);
  Integer RowHeight();
  /// Where a tab in a row moves to (a multiple of it).
  Integer TabColumn() const { return FTabColumn; }
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) override;
  bool DoMouseWheel(TShiftState Shift, Integer WheelDelta, TPoint MousePos) override;

  Integer DropDownCount = 8;
  Integer DropDownWidth = 0;  // 0: as wide as the widest row
  bool CloseOnSingleClick = false;
  bool SizeAble = false;
  TPopupWindowPosition Position = pwpBelow;
  /// A row was chosen with the mouse.
  TNotifyEvent OnAccept;

private:
  void WMVScroll(TMessage& Message);
  void WMLButtonDblClk(TMessage& Message);
  void UpdateScroll();
  static constexpr Integer cTabColumn = 120;
  Integer FTabColumn = cTabColumn;
  std::unique_ptr<TStringList> FStrings;
  TStrings* FShown = nullptr;  // the rows shown instead of FStrings
  Integer FItemIndex = -1;
  Integer FTopIndex = 0;
};

}  // namespace qw
