// Code insight in a script editor view: TEditHint joins one view to its code-hints engine. It turns
// the view's events into the completion list (after a typed member separator, or Ctrl+Space), the
// parameter hint of the call around the caret (Ctrl+Shift+Space; Ctrl+Up and Ctrl+Down page
// through overloads), hover hints with the declaration under the mouse (or a language's own hint,
// ICustomHint), and the Ctrl link: with Ctrl held the identifier under the mouse is underlined, and
// Ctrl+click opens its declaration (through Select Symbol when several fit).
//
// The same unit keeps the registry of code-hints classes by file extension and the list of the
// attached TEditHint objects.
#pragma once

#include <memory>

#include "components/editor/EasyEdit.h"
#include "components/editor/EditPopups.h"
#include "editor/CodeHints.h"

namespace qw {

class TStringList;
struct IInterfaceList;

/// Appends a code-hints class for an extension (with its dot; matched without letter case).
void RegisterCodeHints(const AnsiString& Extension, TCodeHintsClass Class);
/// The engine of the class registered for FileName's extension; nil when none is.
std::unique_ptr<TCodeHints> CreateCodeHints(const AnsiString& FileName, TStrings* Lines, TEasyEditSource* Source);
/// Attaches code insight to View when its file's extension has a class and none is attached yet.
void AttachEditHint(TEasyEdit* View, const AnsiString& FileName);
void DetachEditHint(TEasyEdit* View);
class TEditHint;
TEditHint* FindEditHint(TEasyEdit* View);

/// Opens FileName through the host (or finds it open) and, when it is a text document, puts its
/// caret at Position (column, line) and shows it.
void OpenTextDocumentAtPosition(const AnsiString& FileName, const TPoint& Position, bool Center);

class TEditHint : public TObject {
  QW_CLASS(TEditHint, TObject)
public:
  TEditHint(TEasyEdit* AView, const AnsiString& FileName);
  ~TEditHint() override;

  TEasyEdit* View() const { return FView; }
  TCodeHints* CodeHints() const { return FCodeHints.get(); }
  void SetFileName(const AnsiString& FileName);

  // The view's events.
  void AutoComplete(TObject* Sender, TStrings* Strings, WideChar AKey, bool& AllowPopup);
  void BeforeInsertPopup(TObject* Sender, AnsiString& S);
  void FindStringInPopup(TObject* Sender, TStrings* Strings, const AnsiString& S, Integer& Index, bool& Handled);
  void PopupKeyIsDelimiter(TObject* Sender, WideChar Ch, bool& IsDelimiter);
  void PopupShowing(TObject* Sender);
  void PopupClosed(TObject* Sender);
  void KeyDown(TObject* Sender, Word& Key, TShiftState Shift);
  void KeyUp(TObject* Sender, Word& Key, TShiftState Shift);
  void MouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
  void MouseDownEx(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y, bool& Handled);
  void SetCursor(TObject* Sender, bool& Handled);
  void Scroll(TObject* Sender);
  void SourceChanged(TObject* Sender, TEasyEditSourceStates State);
  void HideHint(TObject* Sender);
  void HighlightRemoved(TObject* Sender);
  void AllowHideHintOnKeyPress(TObject* Sender, bool& AllowHide);
  void BeforeContextMenu(TObject* Sender);
  void AfterContextMenu(TObject* Sender);
  /// The view's hint handler: Kind 0 may a hint show, 1 it is about to show, 2 it hides.
  void HintRequest(TObject* Sender, Integer Kind, bool& Handled, TPopupHintDesc& HintInfo);
  // The hint window's events while a candidate hint is shown.
  void HintCalcSize(TObject* Sender, const AnsiString& Str, TSize& ASize, THintStep Step, Integer StepData,
                    bool& Handled);
  void HintCustomPaint(TObject* Sender, TCanvas* Canvas, const AnsiString& Str, TRect& DrawRect, THintStep Step,
                       Integer StepData, bool& Handled);
  void HintMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);

  void ShowCompletionList(bool Explicit, TStrings* Strings, bool& AllowPopup);
  void ShowParamHint();
  void PlaceParamHint();
  AnsiString GetCandidateHint();
  void NextCandidate();
  void PrevCandidate();
  void ResetHint();
  /// The pointer left the view or the hint: a hover hint goes.
  void PointerLeft();
  bool IsHintableAt(const TPoint& Pos);
  bool CustomHintClaims(const TPoint& Pos);
  bool WordAtMouse(TPoint& Pos, AnsiString& Word);
  void ShowLinkAtMouse();
  void SetLink(const AnsiString& Word, const TPoint& Pos);
  void RemoveLink();
  void UpdateLink();
  void GoToDeclaration(const AnsiString& Word, const TPoint& Pos);

  // State (read by tests).
  Integer CandidateIndex = -1;
  TPoint LinkPos{-1, -1};
  TPoint HintAnchor{-1, -1};
  bool ParamHintShown = false;
  bool ListShown = false;
  bool ContextMenuOpen = false;
  bool ReopenParamHint = false;
  IInterfaceList* Candidates() const { return FCandidates.Get(); }
  TStrings* InsertTexts() const;
  TRect NextRect, PrevRect, GlyphRect, CounterRect;
  Integer TextOffsetY = 0, ExtraWidth = 0;

  /// Whether the Ctrl key is down (tests replace it).
  static inline bool (*CtrlDown)() = nullptr;
  /// Where the mouse is on the screen (tests replace it).
  static inline TPoint (*MousePos)() = nullptr;

private:
  void StepCandidate(Integer Delta);
  void WindowProc(TMessage& Message);
  void SetFocusLock(bool Locked);
  void InstallHintDecorations();

  TEasyEdit* FView;
  std::unique_ptr<TCodeHints> FCodeHints;
  ComPtr<IInterfaceList> FCandidates;
  ComPtr<crossinfo::ISymbolRefInfo> FCompletionRef;
  // The open list's rows, read where code insight keeps them (the list shows FDisplayTexts).
  std::unique_ptr<TCompletionTexts> FInsertTexts, FDisplayTexts;
  TSourceChangedEvent FPrevSourceChanged;
  TMouseMoveEvent FPrevMouseMove;
  TWndMethod FPrevViewProc;
  HWND FTopWindow = 0;
  WNDPROC FWindowProcInstance = nullptr;
  WNDPROC FOldWindowProc = nullptr;
  bool FSavedTransparent = false;
  THintCalcSizeEvent FSavedOnCalcSize;
  THintCustomPaintEvent FSavedOnCustomPaint;
  TMouseEvent FSavedOnMouseDown;
  TNotifyEvent FSavedOnMouseLeave;
};

}  // namespace qw
