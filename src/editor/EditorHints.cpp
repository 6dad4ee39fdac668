/*
 * Adds completion lists, parameter hints, hover hints and Ctrl-click navigation to an edit view.
 * AttachEditHint makes a TEditHint for a view whose file extension is registered; its constructor
 * hooks the view's events and its destructor unhooks them. The language object FCodeHints finds
 * the symbols, while TEditHint decides when to ask and how to show the answer. Parameter and hover
 * hints share FCandidates, CandidateIndex and HintAnchor; an index of -1 means no candidate hint,
 * and LinkPos.Y below 0 means no link. Initialize_CodeHints must run before views are attached,
 * and Finalize_CodeHints while they still exist.
 */
#include "editor/EditorHints.h"

#include <algorithm>
#include <array>
#include <vector>

#include "base/Format.h"
#include "base/InterfaceList.h"
#include "base/SafeCall.h"
#include "base/Paths.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "components/editor/TextBuffer.h"
#include "components/editor/SyntaxParser.h"
#include "editor/CodeHintsLanguages.h"
#include "editor/SelectSymbol.h"
#include "editor/Startup.h"
#include "editor/TextDocumentIntf.h"
#include "platform/Window.h"
#include "host-contract/ClientServerInterface.h"
#include "ui/Forms.h"
#include "ui/Graphics.h"

namespace qw {

using namespace crossinfo;
using RT_ClientServerInterface::IClient;
using RT_ClientServerInterface::IGUIManager;
using RT_ClientServerInterface::IServerDocument;

QW_CLASS_IMPL(TEditHint, "HintHelper")

namespace {

struct TRegistration {
  AnsiString Extension;
  TCodeHintsClass Class;
};

// The module's state: the registry, the attached hints and the two glyphs of a candidate hint.
struct THintState {
  std::vector<TRegistration> Registry;
  std::vector<std::unique_ptr<TEditHint>> Attached;
  std::unique_ptr<TBitmap> GlyphEnabled, GlyphDisabled;
};

// Built on first use, so registration does not depend on the order in which static objects are
// constructed.
THintState& State() {
  static THintState S;
  return S;
}

constexpr Integer cGlyphSize = 12;
/// The editor's element style of links.
constexpr Integer cLinkStyle = 10;

// The glyph of a candidate: a routine symbol, drawn in colour for one declared in a unit (its
// declaration can be opened) and grey for one registered with the script engine.
std::unique_ptr<TBitmap> DrawGlyph(bool Enabled) {
  auto B = std::make_unique<TBitmap>();
  B->SetSize(cGlyphSize, cGlyphSize);
  TCanvas* C = B->Canvas();
  C->Brush()->SetColor(clWhite);
  C->FillRect({0, 0, cGlyphSize, cGlyphSize});
  C->Brush()->SetColor(Enabled ? TColor(0x800080) : TColor(0xA0A0A0));
  C->FillRect({2, 2, 10, 10});
  C->Brush()->SetColor(clWhite);
  // FillRect leaves out the right and bottom edges, so these three bars, one pixel thick, form a
  // white F inside the 8 by 8 coloured square.
  C->FillRect({4, 4, 8, 5});
  C->FillRect({4, 4, 5, 9});
  C->FillRect({4, 6, 7, 7});
  return B;
}

// Draws each glyph once, on first demand. State keeps ownership, so the pointer holds good until
// Finalize_CodeHints frees the bitmaps.
TBitmap* Glyph(bool Enabled) {
  THintState& S = State();
  std::unique_ptr<TBitmap>& G = Enabled ? S.GlyphEnabled : S.GlyphDisabled;
  if (!G) G = DrawGlyph(Enabled);
  return G.get();
}

// An index out of range gives a null reference, so callers may pass a CandidateIndex or a picked
// row of -1 without testing it first.
ComPtr<ISymbolRefInfo> RefAt(IInterfaceList* List, Integer Index) {
  ComPtr<ISymbolRefInfo> Ref;
  if (Index >= 0 && Index < List->GetCount()) Supports(List->Get(Index).Get(), Ref);
  return Ref;
}

bool HasModule(ISymbolRefInfo* Ref) { return Ref && Ref->GetModule(); }

/// A list row without its bold marks (what the editor hands back when a row is accepted).
AnsiString WithoutMarks(const AnsiString& S) {
  AnsiString R;
  for (char C : S)
    if (C != cMarkStart && C != cMarkEnd) R += C;
  return R;
}

// GetKeyState reports a key that is down in the high bit, which makes the result negative.
bool DefaultCtrlDown() { return GetKeyState(VK_CONTROL) < 0; }

TPoint DefaultMousePos() {
  TPoint P{};
  GetCursorPos(&P);
  return P;
}

}  // namespace

// ---- The registry

void RegisterCodeHints(const AnsiString& Extension, TCodeHintsClass Class) {
  State().Registry.push_back({Extension, Class});
}

namespace {
// The first match wins, so a later registration of the same extension has no effect. The pointer
// goes into the Registry vector and must not be kept across RegisterCodeHints, which can move the
// entries.
const TRegistration* FindRegistration(const AnsiString& FileName) {
  const AnsiString Ext = ExtractFileExt(FileName);
  for (const TRegistration& R : State().Registry)
    if (SameText(R.Extension, Ext)) return &R;
  return nullptr;
}

// Gives each language class a plain function with the same signature, since the address of a
// constructor cannot be stored in the registry.
template <class T>
TCodeHints* Make(TStrings* Lines, TEasyEditSource* Source) {
  return new T(Lines, Source);
}
}  // namespace

std::unique_ptr<TCodeHints> CreateCodeHints(const AnsiString& FileName, TStrings* Lines, TEasyEditSource* Source) {
  const TRegistration* R = FindRegistration(FileName);
  return std::unique_ptr<TCodeHints>(R ? R->Class(Lines, Source) : nullptr);
}

TEditHint* FindEditHint(TEasyEdit* View) {
  for (const auto& H : State().Attached)
    if (H->View() == View) return H.get();
  return nullptr;
}

void AttachEditHint(TEasyEdit* View, const AnsiString& FileName) {
  // Only registered extensions get a TEditHint, which is why its methods use FCodeHints without a
  // null test. A view that already has one keeps it, so the hooks are not chained twice.
  if (!FindRegistration(FileName) || FindEditHint(View)) return;
  auto* H = new TEditHint(View, FileName);
  State().Attached.emplace_back(H);
  View->AddHintHandler(THintHandler(&TEditHint::HintRequest, H));
}

void DetachEditHint(TEasyEdit* View) {
  auto& A = State().Attached;
  auto It = std::find_if(A.begin(), A.end(), [&](const auto& H) { return H->View() == View; });
  if (It == A.end()) return;
  // The handler holds a bare pointer to the hint, so it must leave the view before erase destroys
  // the object.
  View->RemoveHintHandler(THintHandler(&TEditHint::HintRequest, It->get()));
  A.erase(It);
}

void Initialize_CodeHints() {
  RegisterCodeHints(".pas", &Make<TPasCodeHints>);
  RegisterCodeHints(".Instrument", &Make<TPasCodeHints>);
  RegisterCodeHints(".vbs", &Make<TVBCodeHints>);
  RegisterCodeHints(".js", &Make<TJSCodeHints>);
  RegisterCodeHints(".tcl", &Make<TTclCodeHints>);
}

// Hints are detached first because their destructors write to the views and to the hint windows.
// The loop ends because each pass removes an entry from Attached.
void Finalize_CodeHints() {
  THintState& S = State();
  while (!S.Attached.empty()) DetachEditHint(S.Attached.back()->View());
  S.Registry.clear();
  S.GlyphEnabled.reset();
  S.GlyphDisabled.reset();
}

void OpenTextDocumentAtPosition(const AnsiString& FileName, const TPoint& Position, bool Center) {
  ComPtr<IClient> C = Client();
  if (!C) return;
  const WideString Path = Utf8ToWide(FileName);
  // A document that is already open is reused; otherwise it is opened as the kind its path
  // implies. It is shown before the caret is set, and one that does not support ITextDocument is
  // shown with no caret move.
  ComPtr<IServerDocument> D = OleCheck(&IClient::GetDocumentByPath, C, Path);
  if (!D) D = OleCheck(&IClient::OpenDocument, C, OleCheck(&IClient::GetDocumentKindFromDocumentPath, C, Path), Path);
  if (!D) return;
  OleCheck(C->ShowDocument(D.Get()));
  ComPtr<ITextDocument> Text;
  if (Supports(D, Text)) Text->SetCaretPos(Position.X, Position.Y, Center);
}

// ---- TEditHint

TEditHint::TEditHint(TEasyEdit* AView, const AnsiString& FileName)
    : FView(AView), FCandidates(new TInterfaceList), FInsertTexts(std::make_unique<TCompletionTexts>(false)),
      FDisplayTexts(std::make_unique<TCompletionTexts>(true)) {
  // Filled in only while null, so functions put there earlier stay in force for the keyboard and
  // pointer queries below.
  if (!CtrlDown) CtrlDown = &DefaultCtrlDown;
  if (!MousePos) MousePos = &DefaultMousePos;
  TEasyEdit* V = FView;
  FPrevSourceChanged = V->OnSourceChanged;
  FPrevMouseMove = V->OnMouseMove;
  // A link shows only while the view has the keyboard: the Ctrl that made it may be let go in a
  // window that took the keyboard meanwhile (Ctrl+F4's question, Ctrl+F's dialog).
  FPrevViewProc = V->WindowProc();
  // The link goes before the view handles the loss of focus, while the check for a departed
  // pointer waits until the view has dealt with the leave message.
  V->SetWindowProc([this](TMessage& Message) {
    if (Message.Msg == WM_KILLFOCUS) RemoveLink();
    FPrevViewProc(Message);
    if (Message.Msg == CM_MOUSELEAVE && Message.LParam == 0) PointerLeft();
  });
  TEasyCompletionPopup* P = V->PopupWindow();
  P->DropDownCount = 10;
  P->DropDownWidth = 400;
  P->CloseOnSingleClick = true;
  P->SizeAble = true;
  V->AutoCompletePause = 1;
  V->OnAutoComplete = TAutoCompleteEvent(&TEditHint::AutoComplete, this);
  V->OnBeforeInsertPopup = TBeforeInsertPopupEvent(&TEditHint::BeforeInsertPopup, this);
  V->OnFindStringInPopup = TFindStringInPopupEvent(&TEditHint::FindStringInPopup, this);
  V->OnPopupKeyIsDelimiter = TPopupDelimiterEvent(&TEditHint::PopupKeyIsDelimiter, this);
  V->OnPopupShowing = TNotifyEvent(&TEditHint::PopupShowing, this);
  V->OnPopupClosed = TNotifyEvent(&TEditHint::PopupClosed, this);
  V->OnKeyDown = TKeyEvent(&TEditHint::KeyDown, this);
  V->OnKeyUp = TKeyEvent(&TEditHint::KeyUp, this);
  V->OnMouseMove = TMouseMoveEvent(&TEditHint::MouseMove, this);
  V->OnMouseDownEx = TMouseDownExEvent(&TEditHint::MouseDownEx, this);
  V->OnSetCursor = TEditSetCursorEvent(&TEditHint::SetCursor, this);
  V->OnScroll = TNotifyEvent(&TEditHint::Scroll, this);
  V->OnSourceChanged = TSourceChangedEvent(&TEditHint::SourceChanged, this);
  V->OnHideHint = TNotifyEvent(&TEditHint::HideHint, this);
  V->OnHighlightRemoved = TNotifyEvent(&TEditHint::HighlightRemoved, this);
  V->OnAllowHideHintOnKeyPress = TAllowHideHintEvent(&TEditHint::AllowHideHintOnKeyPress, this);
  V->OnBeforeContextMenu = TNotifyEvent(&TEditHint::BeforeContextMenu, this);
  V->OnAfterContextMenu = TNotifyEvent(&TEditHint::AfterContextMenu, this);
  TEasyHintWindow* W = V->HintWindow();
  FSavedTransparent = W->Transparent;
  FSavedOnCalcSize = W->OnCalcSize;
  FSavedOnCustomPaint = W->OnCustomPaint;
  FSavedOnMouseDown = W->OnMouseDown;
  FSavedOnMouseLeave = W->OnMouseLeave;
  // This hook stays for the life of the object, unlike the other hint window handlers, which
  // InstallHintDecorations sets and ResetHint puts back.
  W->OnMouseLeave = TNotifyEvent([this](TObject*) { PointerLeft(); });
  // One callback serves each opening of the list: PopupShowing installs it in the top window,
  // PopupClosed takes it out, and the destructor frees it.
  FWindowProcInstance = MakeObjectInstance([this](TMessage& M) { WindowProc(M); });
  FCodeHints = CreateCodeHints(FileName, V->Lines(), V->EditSource());
  SetFileName(FileName);
}

TEditHint::~TEditHint() {
  TEasyEdit* V = FView;
  // If the list is still open, the top window still calls FWindowProcInstance. Its old procedure
  // must be back before that callback is freed at the end, or the next message would run freed
  // code.
  if (ListShown && FTopWindow) SetWindowLongPtr(FTopWindow, GWLP_WNDPROC, NativeInt(FOldWindowProc));
  V->OnSourceChanged = FPrevSourceChanged;
  V->OnMouseMove = FPrevMouseMove;
  V->SetWindowProc(std::move(FPrevViewProc));
  V->OnAutoComplete = nullptr;
  V->OnBeforeInsertPopup = nullptr;
  V->OnFindStringInPopup = nullptr;
  V->OnPopupKeyIsDelimiter = nullptr;
  V->OnPopupShowing = nullptr;
  V->OnPopupClosed = nullptr;
  V->OnKeyDown = nullptr;
  V->OnKeyUp = nullptr;
  V->OnMouseDownEx = nullptr;
  V->OnSetCursor = nullptr;
  V->OnScroll = nullptr;
  V->OnHideHint = nullptr;
  V->OnHighlightRemoved = nullptr;
  V->OnAllowHideHintOnKeyPress = nullptr;
  V->OnBeforeContextMenu = nullptr;
  V->OnAfterContextMenu = nullptr;
  if (ListShown) V->PopupWindow()->ShowStrings(nullptr);  // the rows it shows go with this object
  TEasyHintWindow* W = V->HintWindow();
  W->Transparent = FSavedTransparent;
  W->OnCalcSize = FSavedOnCalcSize;
  W->OnCustomPaint = FSavedOnCustomPaint;
  W->OnMouseDown = FSavedOnMouseDown;
  W->OnMouseLeave = FSavedOnMouseLeave;
  FreeObjectInstance(FWindowProcInstance);
}

void TEditHint::SetFileName(const AnsiString& FileName) {
  if (FCodeHints) FCodeHints->FileName = FileName;
}

TStrings* TEditHint::InsertTexts() const { return FInsertTexts.get(); }

// ---- The completion list

void TEditHint::AutoComplete(TObject*, TStrings* Strings, WideChar AKey, bool& AllowPopup) {
  // A key of 0 is an explicit request and goes straight to the list. Characters from 128 up are
  // classified as '\0', because the classifier takes a single char. Classes other than 1 and 2 do
  // nothing here.
  Integer Class = AKey == 0 ? 2 : FCodeHints->ClassifyTypedChar(AKey < 128 ? char(AKey) : '\0');
  if (Class == 1) ShowParamHint();
  else if (Class == 2) ShowCompletionList(AKey == 0, Strings, AllowPopup);
}

void TEditHint::ShowCompletionList(bool Explicit, TStrings* Strings, bool& AllowPopup) {
  TPoint P = FView->EditSource()->Caret();
  // Asked for where no word or member separator ends at the caret (a line's start, after a blank,
  // beyond the line's end), the list holds everything visible: the word on an earlier line or
  // before the blank is not the start of a name.
  const std::string_view Line = FView->EditSource()->Buffer().LineView(P.Y);
  const bool AfterBlank = P.X == 0 || size_t(P.X) > Line.size() || Line[size_t(P.X) - 1] == ' ' ||
                          Line[size_t(P.X) - 1] == '\t';
  // Steps from the caret to the character before it: with the caret at column 7 in "x := ab", the
  // context is resolved from column 6, the "b". At column 0 there is nothing to step back to.
  if (P.X > 0) --P.X;
  ComPtr<ISymbolRefInfo> Ref;
  AnsiString Prefix;
  FCodeHints->BeginCompletion();
  if (!(Explicit && AfterBlank)) FCodeHints->ResolveCompletionContext(Explicit, P, Ref, Prefix);
  FCompletionRef = Ref;
  // A typed character opens the list only when it leads to a symbol; an explicit request goes on
  // with a null reference.
  if (!Ref && !Explicit) {
    AllowPopup = false;
    return;
  }
  FCodeHints->CaretPos = P;
  FCodeHints->FillCompletionList(Ref.Get(), Prefix, FInsertTexts.get(), FDisplayTexts.get());
  AllowPopup = FInsertTexts->Count() > 0;
  if (!AllowPopup) return;
  TEasyCompletionPopup* List = FView->PopupWindow();
  // The list shows the rows where they are kept: nothing is copied for it.
  if (Strings == List->Strings()) {
    List->ShowStrings(FDisplayTexts.get());
  } else {
    Strings->Clear();
    for (Integer I = 0; I < FDisplayTexts->Count(); ++I) Strings->Add(FDisplayTexts->Strings(I));
  }
  // PlaceParamHint puts a candidate hint under its line, so the list opens above while one is
  // active and does not cover it.
  List->Position = CandidateIndex >= 0 ? pwpAbove : pwpBelow;
}

void TEditHint::FindStringInPopup(TObject*, TStrings* Strings, const AnsiString& S, Integer& Index, bool& Handled) {
  if (!ListShown) return;
  // Both text lists are filled anew for the typed text. Their rows must stay parallel, because
  // BeforeInsertPopup goes from a display row to its insert text by index.
  FCodeHints->FillCompletionList(FCompletionRef.Get(), S, FInsertTexts.get(),
                                 Strings == FView->PopupWindow()->Strings() ? FDisplayTexts.get() : Strings);
  Index = 0;
  if (S.empty()) {
    Handled = true;
    return;
  }
  // Picks the first row that does not sort before S. With Copy, Count and Create in the list,
  // "cou" passes over Copy and selects row 1. If every row sorts before S, Index stays 0 and
  // Handled is left as it came in.
  for (Integer I = 0; I < FInsertTexts->Count(); ++I)
    if (CompareText(FInsertTexts->Text(I), S) >= 0) {
      Index = I;
      Handled = true;
      return;
    }
}

// Replaces the accepted row's display text with the text to insert. The row is looked up by its
// text, with or without bold marks, so of two rows that read the same the first decides.
void TEditHint::BeforeInsertPopup(TObject*, AnsiString& S) {
  if (FInsertTexts->Count() == 0) return;
  TStrings* Rows = FView->PopupWindow()->Strings();
  for (Integer I = 0; I < Rows->Count() && I < FInsertTexts->Count(); ++I) {
    AnsiString Row = Rows->Strings(I);
    if (Row != S && WithoutMarks(Row) != S) continue;
    S = FInsertTexts->Strings(I);
    bool HasParams = false;
    // A routine with parameters gets "(", so Foo becomes "Foo("; one without gets "()" only where
    // the language asks for it. PopupClosed reads ReopenParamHint to bring up the parameter hint
    // after the list has gone.
    ReopenParamHint = FCodeHints->NeedsParentheses(Row, HasParams);
    if (ReopenParamHint) {
      if (HasParams) S += "(";
      else if (FCodeHints->AddEmptyParentheses()) S += "()";
    }
    return;
  }
}

void TEditHint::PopupKeyIsDelimiter(TObject*, WideChar Ch, bool& IsDelimiter) {
  // Control characters and 127 are never delimiters and everything from 128 up is one. That test
  // comes before the cast to char, so IsDelimiter sees only codes 32 to 126.
  IsDelimiter = Ch >= 32 && Ch != 127 && (Ch >= 128 || FCodeHints->IsDelimiter(char(Ch)));
}

void TEditHint::PopupShowing(TObject*) {
  ListShown = true;
  ReopenParamHint = false;
  if (FView->HandleAllocated()) {
    // The root window is the one whose caption would turn inactive, so it is the one hooked, and
    // its old procedure is kept for WindowProc and PopupClosed. A view without a handle has no
    // window to hook.
    FTopWindow = GetAncestor(FView->Handle(), GA_ROOT);
    if (FTopWindow)
      FOldWindowProc = WNDPROC(SetWindowLongPtr(FTopWindow, GWLP_WNDPROC, NativeInt(FWindowProcInstance)));
  }
  SetFocusLock(true);
}

void TEditHint::PopupClosed(TObject*) {
  if (FTopWindow && FOldWindowProc) SetWindowLongPtr(FTopWindow, GWLP_WNDPROC, NativeInt(FOldWindowProc));
  FTopWindow = 0;
  FOldWindowProc = nullptr;
  SetFocusLock(false);
  // Empty insert texts also tell KeyDown that Ctrl+Space may start a new completion.
  // BeforeInsertPopup needs these rows, so a choice must be taken over before they are cleared.
  FInsertTexts->Clear();
  FDisplayTexts->Clear();
  FView->PopupWindow()->ShowStrings(nullptr);
  FCompletionRef = nullptr;
  ListShown = false;
  if (ReopenParamHint) ShowParamHint();
}

void TEditHint::WindowProc(TMessage& Message) {
  // The host window keeps its active caption while the list has the focus.
  if (Message.Msg == WM_NCACTIVATE) {
    // Answering 1 lets the activation change go ahead, and since the old procedure is not called,
    // the default repaint of the caption does not happen.
    Message.Result = 1;
    return;
  }
  if (FOldWindowProc)
    Message.Result = CallWindowProc(FOldWindowProc, FTopWindow, Message.Msg, Message.WParam, Message.LParam);
}

void TEditHint::SetFocusLock(bool Locked) {
  ComPtr<IClient> C = Client();
  if (!C) return;
  if (ComPtr<IGUIManager> G = OleCheck(&IClient::GetGUIManager, C)) G->SetFocusLock(LongBool(Locked));
}

// ---- Keys, mouse and the view's state

void TEditHint::KeyDown(TObject*, Word& Key, TShiftState Shift) {
  const TShiftState Ctrl{ssCtrl}, CtrlShift{ssCtrl, ssShift};
  if (Key == VK_UP && Shift == Ctrl && CandidateIndex >= 0) {
    PrevCandidate();
    FView->SwallowNextChar();
    Key = 0;
  } else if (Key == VK_DOWN && Shift == Ctrl && CandidateIndex >= 0) {
    NextCandidate();
    FView->SwallowNextChar();
    Key = 0;
  } else if (Key == VK_SPACE && Shift == Ctrl) {
    if (FInsertTexts->Count() == 0) FView->StartCompletion(0);
    FView->SwallowNextChar();
    Key = 0;
  } else if (Key == VK_SPACE && Shift == CtrlShift) {
    if (CandidateIndex < 0) ShowParamHint();
    FView->SwallowNextChar();
    Key = 0;
  } else if (Key == VK_CONTROL && LinkPos.Y < 0) {
    ShowLinkAtMouse();
  }
}

void TEditHint::KeyUp(TObject*, Word& Key, TShiftState) {
  if (Key == VK_CONTROL) RemoveLink();
}

void TEditHint::MouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y) {
  if (FPrevMouseMove) FPrevMouseMove(Sender, Shift, X, Y);
  if (LinkPos.Y >= 0) UpdateLink();
}

void TEditHint::MouseDownEx(TObject*, TMouseButton Button, TShiftState Shift, Integer, Integer, bool& Handled) {
  // The match is exact: a click with Shift or Alt held as well is left to the view. No link has to
  // be showing, since the word is looked up afresh, and a click on no word stays unhandled.
  if (Button != mbLeft || Shift != TShiftState{ssCtrl, ssLeft}) return;
  TPoint Pos;
  AnsiString Word;
  if (!WordAtMouse(Pos, Word)) return;
  GoToDeclaration(Word, Pos);
  Handled = true;
}

void TEditHint::SetCursor(TObject*, bool& Handled) {
  if (LinkPos.Y < 0) return;
  ::qw::SetCursor(Screen ? Screen->Cursors(crEasyHandPoint) : 0);
  Handled = true;
}

void TEditHint::Scroll(TObject*) {
  // The hint is placed again from its anchor, and the link is looked up again because other text
  // may now lie under a mouse that has not moved.
  if (CandidateIndex >= 0) PlaceParamHint();
  UpdateLink();
}

void TEditHint::SourceChanged(TObject* Sender, TEasyEditSourceStates State) {
  // Each caret move asks again whether the parameter hint still applies, before the handler that
  // was there earlier gets the event.
  if (State.Contains(csPositionChanged) && ParamHintShown) ShowParamHint();
  if (FPrevSourceChanged) FPrevSourceChanged(Sender, State);
}

void TEditHint::HideHint(TObject*) { ResetHint(); }

// The highlights are already gone when this arrives, so only the position is cleared; calling
// RemoveLink would ask the view to remove them again.
void TEditHint::HighlightRemoved(TObject*) { LinkPos = {-1, -1}; }

// Typing must not close a parameter hint in the middle of a call; SourceChanged decides by the new
// caret position instead.
void TEditHint::AllowHideHintOnKeyPress(TObject*, bool& AllowHide) { AllowHide = false; }

void TEditHint::BeforeContextMenu(TObject*) {
  ContextMenuOpen = true;
  RemoveLink();
}

void TEditHint::AfterContextMenu(TObject*) { ContextMenuOpen = false; }

// ---- Parameter hints

void TEditHint::ShowParamHint() {
  TPoint C = FView->EditSource()->Caret();
  Integer R = FCodeHints->UpdateParamHint(C, FCandidates.Get(), HintAnchor);
  if (R == 1) {
    // Hiding through the view ends in the OnHideHint handler, which resets the state; with nothing
    // shown, the reset is called directly. Results other than 1 and 2 leave the hint as it is.
    if (FView->HintShown()) FView->HideHint();
    else ResetHint();
  } else if (R == 2) {
    // Uses the caret's line, so in a call spread over several lines the hint stays below the line
    // being typed.
    HintAnchor.Y = C.Y;
    ParamHintShown = true;
    CandidateIndex = 0;
    PlaceParamHint();
  }
}

void TEditHint::PlaceParamHint() {
  TEasyEdit* V = FView;
  TPoint P = HintAnchor;
  // An anchor scrolled off to the left or above is moved to the first visible column or line. The
  // hint then goes one line lower, but no lower than the client area: a line top at 392 with a
  // height of 16 gives 408, cut to 400 in a view 400 high.
  P.X = std::max(P.X, V->FirstVisibleColumn());
  P.Y = std::max(P.Y, V->TopLine());
  TPoint Pt = V->TextToClient(P);
  Pt.Y = std::min(Pt.Y + V->LineHeight(), V->ClientHeight());
  Pt = V->ClientToScreen(Pt);
  MONITORINFO M;
  if (GetMonitorInfo(MonitorFromPoint(V->ClientOrigin(), MONITOR_DEFAULTTONEAREST), &M)) {
    // The right and bottom edges of the monitor rectangle lie outside it, hence the - 1: from 0 to
    // 1920, the largest X is 1919.
    Pt.X = std::clamp(Pt.X, M.rcMonitor.Left, M.rcMonitor.Right - 1);
    Pt.Y = std::clamp(Pt.Y, M.rcMonitor.Top, M.rcMonitor.Bottom - 1);
  }
  if (!IsHintableAt(HintAnchor)) {
    ResetHint();
    return;
  }
  InstallHintDecorations();
  V->ShowHint(GetCandidateHint(), Pt, false, false);
}

AnsiString TEditHint::GetCandidateHint() {
  AnsiString Text;
  ComPtr<ISymbolRefInfo> Ref = RefAt(FCandidates.Get(), CandidateIndex);
  if (Ref) FCodeHints->GetSymbolHint(Ref.Get(), "\\b ", Text, "\\b0 ");
  return Text;
}

void TEditHint::StepCandidate(Integer Delta) {
  Integer N = FCandidates->GetCount();
  if (N == 0 || CandidateIndex < 0) return;
  // Adding N keeps the left side from going negative. With three candidates, stepping back from 0
  // gives (0 - 1 + 3) % 3 = 2, and stepping on from 2 gives (2 + 1 + 3) % 3 = 0.
  CandidateIndex = (CandidateIndex + Delta + N) % N;
  FView->SetHintText(GetCandidateHint());
}

void TEditHint::NextCandidate() { StepCandidate(1); }
void TEditHint::PrevCandidate() { StepCandidate(-1); }

void TEditHint::ResetHint() {
  HintAnchor = {-1, -1};
  ParamHintShown = false;
  // This switches off the candidate keys, the decorations and the clicks that step through
  // candidates, all of which test for an index below 0.
  CandidateIndex = -1;
  FCodeHints->ResetParamHint();
  FCandidates->Clear();
  TEasyHintWindow* W = FView->HintWindow();
  W->Transparent = FSavedTransparent;
  W->OnCalcSize = FSavedOnCalcSize;
  W->OnCustomPaint = FSavedOnCustomPaint;
  W->OnMouseDown = FSavedOnMouseDown;
}

// ---- Hover hints

void TEditHint::PointerLeft() {
  // A hover hint (an error mark's message, a declaration) tells of the place under the pointer
  // and goes with it: from the view, or from a declaration's hint the pointer went onto to click
  // its glyph or arrows. The parameter hint follows the caret instead.
  if (!FView->HintShown() || ParamHintShown) return;
  const HWND Under = WindowFromPoint(MousePos());
  TEasyHintWindow* W = FView->HintWindow();
  if (CandidateIndex >= 0 && W->HandleAllocated() && Under == W->Handle()) return;
  if (FView->HandleAllocated() && Under == FView->Handle()) return;
  FView->HideHint();
}

bool TEditHint::CustomHintClaims(const TPoint& Pos) {
  ComPtr<ICustomHint> Custom;
  bool Inside = false;
  // A language object without ICustomHint, or one whose call fails, claims nothing, and the style
  // test in IsHintableAt decides.
  return Supports(static_cast<TObject*>(FCodeHints.get()), Custom) &&
         SUCCEEDED(Custom->IsInHintArea(FView, Pos, Inside)) && Inside;
}

bool TEditHint::IsHintableAt(const TPoint& Pos) {
  TEasySyntaxParser* Parser = FView->Parser();
  if (!Parser || CustomHintClaims(Pos)) return true;
  // The top bit of the style byte is masked off before the name lookup. Unnamed styles, whitespace
  // and identifiers pass; any other style gets neither a hint nor a link.
  Byte Style = FView->EditSource()->StyleAt(Pos) & 0x7F;
  AnsiString Name = Parser->StyleName(Style);
  if (Name.empty() || Name == "twhitespace") return true;
  return Name == "tident";
}

void TEditHint::InstallHintDecorations() {
  TEasyHintWindow* W = FView->HintWindow();
  W->Transparent = false;
  W->OnCalcSize = THintCalcSizeEvent(&TEditHint::HintCalcSize, this);
  W->OnCustomPaint = THintCustomPaintEvent(&TEditHint::HintCustomPaint, this);
  W->OnMouseDown = TMouseEvent(&TEditHint::HintMouseDown, this);
}

void TEditHint::HintRequest(TObject*, Integer Kind, bool& Handled, TPopupHintDesc& HintInfo) {
  if (Kind == 1) {
    // The decorations belong to candidate hints only; a custom hint has set the index to -1 and is
    // shown without them.
    if (CandidateIndex >= 0) InstallHintDecorations();
    return;
  }
  if (Kind != 0) return;
  if (ParamHintShown) {
    // Claims the request but leaves HintInfo alone, so hovering does not replace the parameter
    // hint.
    Handled = true;
    return;
  }
  Handled = false;
  if (!ContextMenuOpen && FView->Focused() && LinkPos.Y < 0 && HintInfo.Pos != HintAnchor &&
      IsHintableAt(HintInfo.Pos)) {
    TPoint Pos = HintInfo.Pos;
    AnsiString Word;
    FCodeHints->GetWordAt(Pos, Word);
    HintInfo.Text = Word;
    HintInfo.Pos = Pos;
    ComPtr<ICustomHint> Custom;
    if (Supports(static_cast<TObject*>(FCodeHints.get()), Custom)) {
      bool CustomHandled = false;
      if (SUCCEEDED(Custom->GetHint(FView, FCodeHints.get(), HintInfo, CustomHandled)) && CustomHandled) {
        Handled = true;
        // A custom hint has its own text and no candidates, so the index must say so, or the glyph
        // and arrows would be drawn over it.
        CandidateIndex = -1;
        HintAnchor = HintInfo.Pos;
        HintInfo.UseEditorFont = false;
        HintInfo.AutoHide = true;
        ParamHintShown = false;
        return;
      }
    }
    // The result 2 means that there are candidates to show. The first is shown, and
    // KeepWhileHovered lets the pointer move onto the hint to reach its glyph and arrows.
    if (!Word.empty() && FCodeHints->FindDeclaration(Word, Pos, FCandidates.Get()) == 2) {
      Handled = true;
      CandidateIndex = 0;
      HintAnchor = HintInfo.Pos = Pos;
      HintInfo.Text = GetCandidateHint();
      HintInfo.UseEditorFont = false;
      HintInfo.AutoHide = true;
      HintInfo.KeepWhileHovered = true;
      ParamHintShown = false;
    }
  }
  if (!Handled) ResetHint();
}

// ---- Decorations of a candidate hint

void TEditHint::HintCalcSize(TObject*, const AnsiString&, TSize& ASize, THintStep Step, Integer StepData, bool&) {
  if (Step != hsAfterLine || StepData != 0 || CandidateIndex < 0) return;
  const Integer Gw = cGlyphSize, Gh = cGlyphSize;
  const Integer H = Gh + 4;
  // The row needs 12 + 4 = 16 pixels. Text 13 high is moved down by (16 - 13) / 2 = 1 and the row
  // grows to 16; taller text stays where it is.
  if (ASize.cy < H) {
    TextOffsetY = (H - ASize.cy) / 2;
    ASize.cy = H;
  } else {
    TextOffsetY = 0;
  }
  Integer X = 2;
  GlyphRect = TRect(X, (ASize.cy - Gh) / 2, X + Gw, (ASize.cy - Gh) / 2 + Gh);
  X += Gw + 2;
  if (FCandidates->GetCount() > 1) {
    const Integer T = (ASize.cy - Gh) / 2;
    // With a counter 40 wide, the left arrow spans 16 to 25, the counter 27 to 67 and the right
    // arrow 69 to 78. X ends at 80, which is the room added to the left of the text.
    PrevRect = TRect(X, T, X + 9, T + Gh);
    X += 11;
    TCanvas* C = FView->HintWindow()->Canvas();
    X += C->TextWidth(Format("%d of %d", {CandidateIndex + 1, FCandidates->GetCount()})) + 2;
    NextRect = TRect(X, T, X + 9, T + Gh);
    CounterRect = TRect(PrevRect.Right + 2, 0, NextRect.Left - 2, ASize.cy);
    X += 11;
  }
  ExtraWidth = X;
  ASize.cx += X;
}

void TEditHint::HintCustomPaint(TObject*, TCanvas* Canvas, const AnsiString&, TRect& DrawRect, THintStep Step,
                                Integer StepData, bool&) {
  if (StepData != 0 || CandidateIndex < 0) return;
  if (Step == hsBeforeLine) {
    // Moves the text past the space that HintCalcSize reserved. Painting uses the rectangles
    // stored there, so measuring has to come first.
    DrawRect.Left += ExtraWidth;
    DrawRect.Top += TextOffsetY;
    return;
  }
  if (Step != hsAfterLine) return;
  ComPtr<ISymbolRefInfo> Ref = RefAt(FCandidates.Get(), CandidateIndex);
  Canvas->Draw(GlyphRect.Left, GlyphRect.Top, Glyph(HasModule(Ref.Get())));
  if (FCandidates->GetCount() <= 1) return;
  const TColor OldBrush = Canvas->Brush()->Color();
  auto Arrow = [&](const TRect& R, bool Up) {
    Canvas->Brush()->SetColor(clSilver);
    Canvas->FillRect(R);
    Canvas->Brush()->SetColor(clBlack);
    const Integer L = R.Left, T = R.Top;
    const std::array<TPoint, 3> Points = Up ? std::array<TPoint, 3>{{{L + 1, T + 6}, {L + 4, T + 3}, {L + 7, T + 6}}}
                                            : std::array<TPoint, 3>{{{L + 1, T + 4}, {L + 7, T + 4}, {L + 4, T + 7}}};
    Canvas->Pen()->SetColor(clBlack);
    Canvas->Polygon(Points);
  };
  Arrow(PrevRect, true);
  Arrow(NextRect, false);
  Canvas->Brush()->SetColor(OldBrush);
  const AnsiString Counter = Format("%d of %d", {CandidateIndex + 1, FCandidates->GetCount()});
  // A clear brush keeps TextOut from filling a background behind the counter; the solid style is
  // put back for whatever is painted next.
  Canvas->Brush()->SetStyle(bsClear);
  Canvas->TextOut(CounterRect.Left, CounterRect.Top + (CounterRect.Height() - Canvas->TextHeight(Counter)) / 2,
                  Counter);
  Canvas->Brush()->SetStyle(bsSolid);
}

void TEditHint::HintMouseDown(TObject*, TMouseButton, TShiftState, Integer X, Integer Y) {
  const TPoint P{X, Y};
  if (PtInRect(GlyphRect, P)) {
    ComPtr<ISymbolRefInfo> Ref = RefAt(FCandidates.Get(), CandidateIndex);
    // A candidate without a module has no source to open, so clicking its grey glyph does nothing
    // and the hint stays.
    if (!HasModule(Ref.Get())) return;
    ComPtr<ISymbolInfo> S = Ref->GetSymbol();
    OpenTextDocumentAtPosition(WideToUtf8(Ref->GetModule()->GetName()), S->GetBlockStart(), true);
    FView->HideHint();
  } else if (PtInRect(PrevRect, P)) {
    PrevCandidate();
  } else if (PtInRect(NextRect, P)) {
    NextCandidate();
  }
}

// ---- The Ctrl link and go to declaration

bool TEditHint::WordAtMouse(TPoint& Pos, AnsiString& Word) {
  Pos = FView->ClientToText(FView->ScreenToClient(MousePos()));
  // Pos goes in as the place under the mouse and is used as GetWordAt leaves it: SetLink
  // highlights as many characters from there as the word is long.
  FCodeHints->GetWordAt(Pos, Word);
  return !Word.empty();
}

void TEditHint::ShowLinkAtMouse() {
  TPoint Pos;
  AnsiString Word;
  if (!WordAtMouse(Pos, Word)) return;
  SetLink(Word, Pos);
  FView->HideHint();
}

void TEditHint::SetLink(const AnsiString& Word, const TPoint& Pos) {
  TEasyEdit* V = FView;
  if (!V->Focused() || !V->HandleAllocated()) return;
  TPoint Screen = V->ClientToScreen(V->TextToClient(Pos));
  // Tests the screen point of the word itself, so there is no link where another window covers it.
  if (WindowFromPoint(Screen) != V->Handle() || !IsHintableAt(Pos)) return;
  // Must be set before WM_SETCURSOR is sent, because SetCursor reads it to choose the hand. The
  // message changes the cursor at once, without waiting for the mouse to move.
  LinkPos = Pos;
  V->AddHighlight(Pos, Integer(Word.size()), cLinkStyle);
  V->Perform(WM_SETCURSOR, WPARAM(V->Handle()), LPARAM(HTCLIENT | (WM_MOUSEMOVE << 16)));
}

void TEditHint::RemoveLink() {
  if (LinkPos.Y < 0) return;
  FView->RemoveHighlights();
  // Cleared before WM_SETCURSOR is sent, or SetCursor would put the hand back.
  LinkPos = {-1, -1};
  if (FView->HandleAllocated())
    FView->Perform(WM_SETCURSOR, WPARAM(FView->Handle()), LPARAM(HTCLIENT | (WM_MOUSEMOVE << 16)));
}

void TEditHint::UpdateLink() {
  // Asks for the key's present state, since Ctrl may have been released where this view got no
  // KeyUp.
  if (!CtrlDown() || ContextMenuOpen) {
    RemoveLink();
    return;
  }
  TPoint Pos;
  AnsiString Word;
  if (!WordAtMouse(Pos, Word)) {
    RemoveLink();
  } else if (Pos != LinkPos) {
    // Reached only when the word's position has changed, so moves that give the same position do
    // not redraw the link.
    RemoveLink();
    SetLink(Word, Pos);
  }
}

void TEditHint::GoToDeclaration(const AnsiString& Word, const TPoint& Pos) {
  FCodeHints->FindDeclaration(Word, Pos, FCandidates.Get());
  // Routines without a declaration text get their header, so that Select Symbol can list them.
  for (Integer I = 0; I < FCandidates->GetCount(); ++I) {
    ComPtr<ISymbolRefInfo> Ref = RefAt(FCandidates.Get(), I);
    ComPtr<ISymbolInfo> S = Ref ? Ref->GetSymbol() : ComPtr<ISymbolInfo>();
    ComPtr<IRoutineInfo> R;
    ComPtr<ISetSymbolInfo> Writable;
    if (!S || !S->GetDescription().empty() || !Supports(S, R) || !Supports(S, Writable)) continue;
    AnsiString Header;
    FCodeHints->GetRoutineHint(R.Get(), "", Header, "");
    Writable->SetDescription(Utf8ToWide(Header));
  }
  Integer Picked = -1;
  // A single candidate is opened without asking. With none, or with no choice made, Picked stays
  // out of range, RefAt gives null and the HasModule test ends the jump.
  if (FCandidates->GetCount() == 1) Picked = 0;
  else if (FCandidates->GetCount() > 1) Picked = SelectSymbol(FCodeHints.get(), FCandidates.Get());
  ComPtr<ISymbolRefInfo> Ref = RefAt(FCandidates.Get(), Picked);
  if (!HasModule(Ref.Get())) return;
  OpenTextDocumentAtPosition(WideToUtf8(Ref->GetModule()->GetName()), Ref->GetSymbol()->GetBlockStart(), true);
}

}  // namespace qw
