// Edits and memos: the text engine on a window, with caret, selection, keys, mouse, clipboard,
// undo, scrolling and the memo's lines.
#include <algorithm>

#include "base/Published.h"
#include "base/Strings.h"
#include "ui/ControlProps.h"
#include "ui/Forms.h"
#include "platform/Gdi.h"
#include "ui/Menus.h"
#include "platform/ScrollBars.h"
#include "ui/StdCtrls.h"
#include "ui/TextEditing.h"

namespace qw {

namespace {

// The edit messages this engine answers, by the platform's numbers.
constexpr UINT EM_GETSEL = 0xB0, EM_SETSEL = 0xB1, EM_SCROLLCARET = 0xB7, EM_GETMODIFY = 0xB8, EM_SETMODIFY = 0xB9,
               EM_GETLINECOUNT = 0xBA, EM_LINEINDEX = 0xBB, EM_REPLACESEL = 0xC2, EM_LIMITTEXT = 0xC5,
               EM_CANUNDO = 0xC6, EM_UNDO = 0xC7, EM_LINEFROMCHAR = 0xC9, EM_EMPTYUNDOBUFFER = 0xCD,
               EM_SETREADONLY = 0xCF;

// The text sits this far inside the client area on each side, and TextArea adds one more pixel on
// the left. A client area of 100 by 20 gives a text area from 2 to 99 across and from 1 to 19
// down.
constexpr Integer cMargin = 1;

// The buffer holds a line break as a single '\n', while callers of a multi-line edit get "\r\n":
// "a\nb" goes out as the four characters "a\r\nb". Text read straight from the buffer needs this
// step before it leaves a memo; a single-line edit's text passes unchanged.
AnsiString ToExternal(const std::u32string& Text, bool MultiLine) {
  AnsiString S = FromCodePoints(Text);
  if (!MultiLine) return S;
  AnsiString R;
  R.reserve(S.size() + 16);
  for (char C : S) {
    if (C == '\n') R += '\r';
    R += C;
  }
  return R;
}

}  // namespace

// The accessors and defaults are given once here and marked unpublished. TEdit, and likewise TMemo
// after TCustomMemo, then publishes the ones it wants by name alone, so a property missing from
// those lists stays hidden there although it works in code.
QW_PUBLISHED(
    TCustomEdit, "StdCtrls",
    Property("AutoSelect", &TCustomEdit::AutoSelect, &TCustomEdit::SetAutoSelect).Default(true).Unpublished(),
    Property("BorderStyle", &TCustomEdit::BorderStyle, &TCustomEdit::SetBorderStyle).Default(bsSingle).Unpublished(),
    Property("CharCase", &TCustomEdit::CharCase, &TCustomEdit::SetCharCase).Default(ecNormal).Unpublished(),
    Property("HideSelection", &TCustomEdit::HideSelection, &TCustomEdit::SetHideSelection).Default(true).Unpublished(),
    Property("MaxLength", &TCustomEdit::MaxLength, &TCustomEdit::SetMaxLength).Default(0).Unpublished(),
    Property("PasswordChar", &TCustomEdit::PasswordChar, &TCustomEdit::SetPasswordChar).Default(0).Unpublished(),
    Property("ReadOnly", &TCustomEdit::ReadOnly, &TCustomEdit::SetReadOnly).Default(false).Unpublished(),
    Event("OnChange", &TCustomEdit::OnChange).Unpublished(), Message(WM_PAINT, &TCustomEdit::WMPaint),
    Message(WM_ERASEBKGND, &TCustomEdit::WMEraseBkgnd), Message(WM_SETFOCUS, &TCustomEdit::WMSetFocus),
    Message(WM_KILLFOCUS, &TCustomEdit::WMKillFocus), Message(WM_GETDLGCODE, &TCustomEdit::WMGetDlgCode),
    Message(WM_LBUTTONDOWN, &TCustomEdit::WMLButtonDown), Message(WM_LBUTTONDBLCLK, &TCustomEdit::WMLButtonDblClk),
    Message(WM_MOUSEMOVE, &TCustomEdit::WMMouseMove), Message(WM_LBUTTONUP, &TCustomEdit::WMLButtonUp),
    Message(WM_SIZE, &TCustomEdit::WMSize), Message(WM_VSCROLL, &TCustomEdit::WMVScroll),
    Message(WM_MOUSEWHEEL, &TCustomEdit::WMMouseWheel), Message(CM_FONTCHANGED, &TCustomEdit::CMFontChanged),
    Message(CM_ENABLEDCHANGED, &TCustomEdit::CMEnabledChanged))
QW_PUBLISHED(TEdit, "StdCtrls", Property("Align"), Property("AutoSelect"), Property("AutoSize").Default(true),
             Property("BorderStyle"), Property("CharCase"), Property("Color"), Property("HideSelection"),
             Property("MaxLength"), Property("PasswordChar"), Property("ReadOnly"), Property("Text"), QW_CONTROL_PROPS,
             Property("ParentColor").Default(false), QW_TAB_PROPS(true), Event("OnChange"), QW_MOUSE_EVENTS,
             QW_KEY_EVENTS)
QW_PUBLISHED(
    TCustomMemo, "StdCtrls",
    Property("Alignment", &TCustomMemo::Alignment, &TCustomMemo::SetAlignment).Default(taLeftJustify).Unpublished(),
    Property("Lines", &TCustomMemo::Lines, &TCustomMemo::SetLines).Unpublished(),
    Property("ScrollBars", &TCustomMemo::ScrollBars, &TCustomMemo::SetScrollBars).Default(ssNone).Unpublished(),
    Property("WantReturns", &TCustomMemo::WantReturns, &TCustomMemo::SetWantReturns).Default(true).Unpublished(),
    Property("WantTabs", &TCustomMemo::WantTabs, &TCustomMemo::SetWantTabs).Default(false).Unpublished(),
    Property("WordWrap", &TCustomMemo::WordWrap, &TCustomMemo::SetWordWrap).Default(true).Unpublished(),
    Message(WM_GETDLGCODE, &TCustomMemo::WMGetDlgCode))
QW_PUBLISHED(TMemo, "StdCtrls", Property("Align"), Property("Alignment"), Property("BorderStyle"), Property("Color"),
             Property("HideSelection"), Property("Lines"), Property("MaxLength"), Property("ReadOnly"),
             Property("ScrollBars"), Property("WantReturns"), Property("WantTabs"), Property("WordWrap"),
             QW_CONTROL_PROPS, Property("ParentColor").Default(false), QW_TAB_PROPS(true), Event("OnChange"),
             QW_MOUSE_EVENTS, QW_KEY_EVENTS)

// ---- TCustomEdit

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner), FBuffer(std::make_unique<TTextBuffer>()) {
  FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight};
  FWidth = 121;
  FHeight = 21;
  FTabStop = true;
  FParentColor = false;
  FColor = clWindow;
  // FColor is assigned directly above, so the brush has to be given the same colour by hand.
  FBrush->SetColor(clWindow);
  FAutoSize = true;
  FClickFocus = true;
  FCursor = crIBeam;
}

TCustomEdit::~TCustomEdit() = default;

void TCustomEdit::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
  Params.WindowClass.hCursor = LoadCursor(0, IDC_IBEAM);
}

void TCustomEdit::SetBorderStyle(TBorderStyle Value) {
  if (FBorderStyle == Value) return;
  FBorderStyle = Value;
  // The border is a window style that CreateParams picks at creation, so an existing window has to
  // be made again to show the change.
  RecreateWnd();
}

void TCustomEdit::SetCharCase(TEditCharCase Value) {
  if (FCharCase == Value) return;
  FCharCase = Value;
  // Going back to normal case leaves the text as it stands, since the letters' former case is not
  // kept. The other two settings convert the present text at once; later text is converted as it
  // is typed or set.
  if (Value == ecNormal) return;
  AnsiString T = FromCodePoints(FBuffer->Text);
  T = Value == ecUpperCase ? AnsiUpperCase(T) : AnsiLowerCase(T);
  SetText(T);
}

void TCustomEdit::SetHideSelection(bool Value) {
  FHideSelection = Value;
  Invalidate();
}

Integer TCustomEdit::MaxLength() const { return FBuffer->MaxLength; }
// A limit of 0 means no limit, which the memo's line insertion relies on, so a negative value
// becomes 0.
void TCustomEdit::SetMaxLength(Integer Value) { FBuffer->MaxLength = std::max(Value, 0); }

void TCustomEdit::SetPasswordChar(WideChar Value) {
  if (FPasswordChar == Value) return;
  FPasswordChar = Value;
  // The rows are measured from the characters shown, and the password character changes their
  // widths, so the layout has to be built again.
  FRows.reset();
  Invalidate();
}

void TCustomEdit::SetReadOnly(bool Value) { FReadOnly = Value; }

// Turns a buffer position into the one callers see, where a break counts at its full outside
// length. In "ab\ncd" with two-character breaks, the 'c' is at 3 in the buffer and one break lies
// before it, so it is reported as 4. Positions outside the text are clamped before the breaks are
// counted; with one-character breaks the position is returned untouched.
Integer TCustomEdit::ToOuter(Integer Pos) const {
  Integer Extra = LineBreakLength() - 1;
  if (Extra == 0) return Pos;
  const std::u32string& T = FBuffer->Text;
  Pos = std::clamp(Pos, 0, Integer(T.size()));
  return Pos + Extra * Integer(std::count(T.begin(), T.begin() + Pos, U'\n'));
}

// The reverse of ToOuter, walking the text until the outside count reaches Pos. A position between
// the two characters of a break moves on to the next line: in "ab\ncd" both 3 and 4 give 3. A
// negative position gives 0 and one past the end gives the text's length. With one-character
// breaks nothing is checked, so callers clamp where it matters.
Integer TCustomEdit::ToInner(Integer Pos) const {
  Integer Break = LineBreakLength();
  if (Break == 1) return Pos;
  const std::u32string& T = FBuffer->Text;
  Integer Outer = 0;
  for (Integer I = 0; I < Integer(T.size()); ++I) {
    if (Outer >= Pos) return I;
    Outer += T[size_t(I)] == '\n' ? Break : 1;
  }
  return Integer(T.size());
}

Integer TCustomEdit::SelStart() const { return ToOuter(FBuffer->SelStart()); }
// Both ends are converted and then subtracted, because the number of breaks inside the selection
// decides the length. Converting the inner length by itself would count the breaks at the start of
// the text instead.
Integer TCustomEdit::SelLength() const {
  return ToOuter(FBuffer->SelStart() + FBuffer->SelLength()) - ToOuter(FBuffer->SelStart());
}

// Setting the start also drops the selection, so a caller that wants a range sets SelStart first
// and SelLength after it.
void TCustomEdit::SetSelStart(Integer Value) {
  FBuffer->Select(ToInner(Value), 0);
  ScrollCaretIntoView();
  Invalidate();
}

void TCustomEdit::SetSelLength(Integer Value) {
  Integer Start = FBuffer->SelStart();
  // The length is added in outside positions and the sum converted back. In "ab\ncd" with the
  // start at 1, a length of 3 reaches outside position 4, which is 3 in the buffer, so two buffer
  // characters are selected: the 'b' and the break.
  FBuffer->Select(Start, ToInner(ToOuter(Start) + Value) - Start);
  ScrollCaretIntoView();
  Invalidate();
}

AnsiString TCustomEdit::SelText() const { return ToExternal(FBuffer->SelText(), IsMultiLine()); }

void TCustomEdit::SetSelText(const AnsiString& Value) {
  // TextEdited, and with it OnChange, runs only when the buffer reports a change. The other
  // editing methods here follow the same pattern.
  if (FBuffer->Replace(ToCodePoints(Value))) TextEdited();
}

bool TCustomEdit::CanUndo() const { return FBuffer->CanUndo(); }

void TCustomEdit::Undo() {
  if (FBuffer->Undo()) TextEdited();
}

void TCustomEdit::ClearUndo() { FBuffer->ClearUndo(); }
void TCustomEdit::Clear() { SetText(""); }

void TCustomEdit::ClearSelection() {
  if (FBuffer->HasSelection() && FBuffer->Replace(U"")) TextEdited();
}

void TCustomEdit::SelectAll() {
  FBuffer->SelectAll();
  Invalidate();
}

void TCustomEdit::CopyToClipboard() {
  // An edit with a password character never puts its text on the clipboard. With no selection the
  // clipboard keeps what it had, since the return comes before EmptyClipboard.
  if (!FBuffer->HasSelection() || FPasswordChar) return;
  AnsiString S = SelText();
  if (!OpenClipboard(FHandle)) return;
  EmptyClipboard();
  // The size takes in the terminating zero, which the CF_TEXT format uses to mark the end of the
  // text.
  SetClipboardData(CF_TEXT, S.c_str(), S.size() + 1);
  CloseClipboard();
}

// Cutting, pasting and clearing go through the edit's messages, so a descendant that takes
// them (a masked edit) sees every way they come.
void TCustomEdit::CutToClipboard() { Perform(WM_CUT, 0, 0); }
void TCustomEdit::PasteFromClipboard() { Perform(WM_PASTE, 0, 0); }

void TCustomEdit::CutText() {
  if (FReadOnly) return;
  CopyToClipboard();
  ClearSelection();
}

void TCustomEdit::PasteText() {
  if (FReadOnly || !OpenClipboard(FHandle)) return;
  std::string S = GetClipboardData(CF_TEXT);
  // The clipboard is closed before the text goes in, because SetSelText can run an OnChange
  // handler, and other programs cannot open the clipboard while it is held.
  CloseClipboard();
  // A clipboard block may be larger than its text, so whatever follows the first zero is dropped.
  if (auto Z = S.find('\0'); Z != std::string::npos) S.resize(Z);
  SetSelText(S);
}

void TCustomEdit::Change() { OnChange(this); }

// The common end of the user's edits and of setting the text. The order matters: the old rows go
// first because scrolling measures the caret in fresh ones, the caret is placed after scrolling
// because its position depends on the scroll offsets, and OnChange comes last so that a handler
// finds the edit in its new state.
void TCustomEdit::TextEdited() {
  FRows.reset();
  FModified = true;
  ScrollCaretIntoView();
  Invalidate();
  UpdateCaret();
  Change();
}

void TCustomEdit::SetAutoSize(bool Value) {
  if (FAutoSize == Value) return;
  FAutoSize = Value;
  AdjustSize();
}

// Only a single-line edit fits its height to its font; the width is left alone. With a font 13
// pixels high and a border the height is 13 + 8 = 21, the same as the constructor's default.
bool TCustomEdit::CanAutoSize(Integer&, Integer& NewHeight) {
  if (IsMultiLine()) return false;
  TEXTMETRIC TM = ScreenTextMetrics(FFont->Handle());
  NewHeight = TM.tmHeight + (FBorderStyle == bsSingle ? 8 : 6);
  return true;
}

// ---- Layout

TRect TCustomEdit::TextArea() {
  // Without a window its bounds stand for the client area: asking for the window's would make the
  // window, and its first WM_SIZE would drop the layout a caller holds (a key sent to an edit whose
  // form was never shown).
  TRect R = FHandle ? ClientRect() : TControl::ClientRect();
  R.Inflate(-cMargin, -cMargin);
  R.Left += 1;
  return R;
}

Integer TCustomEdit::RowHeight() { return ScreenTextMetrics(FFont->Handle()).tmHeight; }

// Lays the text out when first asked and keeps the result until FRows is reset. Whatever alters
// the text, the font, the width, the password character or the wrapping has to reset it. The
// returned reference dies with that reset, so it must not be used after a call such as TextEdited.
const std::vector<TTextRow>& TCustomEdit::Rows() {
  if (!FRows) {
    HDC DC = GetDC(0);
    HGDIOBJ Old = SelectObject(DC, FFont->Handle());
    std::u32string Shown = FBuffer->Text;
    // The mask has one character for each of the text's, so positions in the rows are also
    // positions in the buffer.
    if (FPasswordChar) Shown.assign(Shown.size(), char32_t(FPasswordChar));
    Integer W = FHandle ? TextArea().Width() : FWidth;
    FRows = std::make_unique<std::vector<TTextRow>>(LayoutText(DC, Shown, W));
    // The old font goes back before the device context is released, so that the edit's font is not
    // left selected in it.
    SelectObject(DC, Old);
    ReleaseDC(0, DC);
  }
  return *FRows;
}

std::vector<TTextRow> TCustomEdit::LayoutText(HDC DC, const std::u32string& Shown, Integer Width) {
  return LayoutRows(DC, Shown, IsMultiLine(), WrapsWords(), Width);
}

// Finds the text position nearest a client point, counting rows from the one at the top. With the
// area's top at 1, rows 13 high and FTopRow 4, a Y of 30 gives (30 - 1) / 13 + 4 = row 6. Points
// above or below the text are held to an existing row, which lets a drag go outside the window.
Integer TCustomEdit::PosAtPoint(TPoint P) {
  const auto& R = Rows();
  TRect A = TextArea();
  Integer Row =
      IsMultiLine() ? std::clamp((P.Y - A.Top) / std::max(RowHeight(), 1) + FTopRow, 0, Integer(R.size()) - 1) : 0;
  return PosInRow(R[size_t(Row)], P.X - A.Left + FScrollX);
}

void TCustomEdit::ScrollCaretIntoView() {
  if (!FHandle) return;
  const auto& R = Rows();
  TRect A = TextArea();
  Integer Row = RowOf(R, FBuffer->Caret);
  Integer X = XOfPos(R[size_t(Row)], FBuffer->Caret);
  if (!IsMultiLine() || !WrapsWords()) {
    // Scrolling jumps by a third of the width so that steady typing does not scroll at each
    // character. With a width of 90 and the caret at 200, FScrollX becomes 200 - 90 + 30 = 140 and
    // the caret shows at 60. Moving left to 100 then gives 100 - 30 = 70, with the caret at 30.
    if (X - FScrollX > A.Width() - 1) FScrollX = X - A.Width() + A.Width() / 3;
    if (X < FScrollX) FScrollX = std::max(0, X - A.Width() / 3);
  } else {
    // Wrapped rows are laid out to the width of the area, so an offset left from unwrapped text
    // would only hide their beginnings.
    FScrollX = 0;
  }
  if (IsMultiLine()) {
    Integer Visible = std::max(1, A.Height() / std::max(RowHeight(), 1));
    FTopRow = ScrollToShow(Row, FTopRow, Visible);
    // The window's actual style is asked, so a memo without a vertical bar does not get one from
    // this call. With SIF_DISABLENOSCROLL a bar that has nothing to scroll is greyed instead of
    // hidden.
    if (GetWindowLong(FHandle, GWL_STYLE) & WS_VSCROLL)
      SetScrollBar(FHandle, SB_VERT, Integer(R.size()) - 1, Visible, FTopRow, SIF_ALL | SIF_DISABLENOSCROLL);
  }
}

// The system caret is shared by the windows of a thread, so it is moved only while this edit has
// the focus. The position is worked out from FScrollX and FTopRow, which is why callers scroll
// first.
void TCustomEdit::UpdateCaret() {
  if (!FHandle || !Focused()) return;
  const auto& R = Rows();
  TRect A = TextArea();
  Integer Row = RowOf(R, FBuffer->Caret);
  Integer X = A.Left + XOfPos(R[size_t(Row)], FBuffer->Caret) - FScrollX;
  Integer Y = A.Top + (Row - FTopRow) * RowHeight();
  ::qw::SetCaretPos(X, Y);
}

// ---- Painting

void TCustomEdit::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }

void TCustomEdit::WMPaint(TMessage& Message) {
  PAINTSTRUCT PS;
  // A device context passed in WParam belongs to the sender: it is drawn on as it is, without the
  // BeginPaint and EndPaint pair that a normal paint needs to validate the window.
  HDC DC = Message.WParam ? HDC(Message.WParam) : BeginPaint(FHandle, &PS);
  Paint(DC);
  if (!Message.WParam) EndPaint(FHandle, &PS);
}

// Fills the whole client area first, since WMEraseBkgnd erases nothing, then draws the rows from
// FTopRow down to the bottom of the text area. Each row is drawn in full in the normal colour, and
// its selected part is then painted over with the highlight.
void TCustomEdit::Paint(HDC DC) {
  TRect C = ClientRect();
  TColor Back = FEnabled ? FColor : clBtnFace;
  HBRUSH B = CreateSolidBrush(COLORREF(ColorToRGB(Back)));
  FillRect(DC, C, B);
  DeleteObject(B);
  TDCSaver Saver(DC);
  TRect A = TextArea();
  IntersectClipRect(DC, A.Left - 1, A.Top, A.Right, A.Bottom);
  SelectObject(DC, FFont->Handle());
  SetBkMode(DC, TRANSPARENT);
  const auto& Rows = this->Rows();
  std::u32string Shown = FBuffer->Text;
  // This must mask the text just as Rows does, or the row positions and measured widths would not
  // match what is drawn.
  if (FPasswordChar) Shown.assign(Shown.size(), char32_t(FPasswordChar));
  Integer H = RowHeight();
  bool ShowSel = FBuffer->HasSelection() && (Focused() || !FHideSelection);
  Integer S0 = FBuffer->SelStart(), S1 = S0 + FBuffer->SelLength();
  COLORREF TextC = COLORREF(ColorToRGB(FEnabled ? FFont->Color() : clGrayText));
  for (Integer I = FTopRow; I < Integer(Rows.size()); ++I) {
    Integer Y = A.Top + (I - FTopRow) * H;
    if (Y >= A.Bottom) break;
    const TTextRow& Row = Rows[size_t(I)];
    Integer X0 = A.Left - FScrollX;
    AnsiString Line = FromCodePoints(std::u32string_view(Shown).substr(size_t(Row.Start), size_t(Row.End - Row.Start)));
    SetTextColor(DC, TextC);
    TextOut(DC, X0, Y, Line.c_str(), int(Line.size()));
    if (!ShowSel) continue;
    Integer A0 = std::max(S0, Row.Start), A1 = std::min(S1, Row.End);
    // True when the selection goes on past the end of this row. With rows 0 to 2 and 3 to 5 and a
    // selection from 1 to 4, the first row highlights one character and the extra space, the
    // second only its first character. An empty row has no character to highlight, so this is all
    // that shows it as selected.
    bool BreakSelected = S0 <= Row.End && S1 > Row.End && IsMultiLine();
    if (A0 >= A1 && !BreakSelected) continue;
    Integer XA = X0 + XOfPos(Row, A0), XB = X0 + XOfPos(Row, std::max(A0, A1));
    if (BreakSelected) XB += 4;  // the line break shows as a little selected space
    TRect Sel(XA, Y, XB, Y + H);
    FillRect(DC, Sel, GetSysColorBrush(COLOR_HIGHLIGHT));
    if (A1 > A0) {
      AnsiString Part = FromCodePoints(std::u32string_view(Shown).substr(size_t(A0), size_t(A1 - A0)));
      SetTextColor(DC, GetSysColor(COLOR_HIGHLIGHTTEXT));
      TextOut(DC, XA, Y, Part.c_str(), int(Part.size()));
    }
  }
}

// ---- Messages

void TCustomEdit::DefaultHandler(void* Message) {
  auto& M = *static_cast<TMessage*>(Message);
  bool Multi = IsMultiLine();
  switch (M.Msg) {
    case WM_GETTEXT: M.Result = AnswerGetText(ToExternal(FBuffer->Text, Multi), M.WParam, M.LParam); return;
    case WM_GETTEXTLENGTH: M.Result = LRESULT(ToExternal(FBuffer->Text, Multi).size()); return;
    case WM_SETTEXT: {
      AnsiString S = M.LParam ? reinterpret_cast<const char*>(M.LParam) : "";
      if (FCharCase == ecUpperCase) S = AnsiUpperCase(S);
      else if (FCharCase == ecLowerCase) S = AnsiLowerCase(S);
      FBuffer->SetText(ToCodePoints(S));
      // The old offsets could lie beyond the new text, so the view returns to its beginning before
      // the layout is used again.
      FScrollX = FTopRow = 0;
      TextEdited();
      // TextEdited has just set the flag, so it can be cleared only afterwards; text set as a
      // whole counts as unmodified.
      FModified = false;
      M.Result = 1;
      return;
    }
    case WM_KEYDOWN:
      // A key that EditKey does not take falls through to the inherited handling below.
      if (EditKey(Word(M.WParam), KeyDataToShiftState(M.LParam))) return;
      break;
    case WM_CHAR: TypeChar(WideChar(M.WParam)); return;
    case WM_CUT: CutText(); return;
    case WM_COPY: CopyToClipboard(); return;
    case WM_PASTE: PasteText(); return;
    case WM_CLEAR: ClearSelection(); return;
    case WM_UNDO:
    case EM_UNDO:
      // The answer is taken before the undo, which may change whether another one is possible.
      M.Result = FBuffer->CanUndo();
      Undo();
      return;
    case EM_CANUNDO: M.Result = FBuffer->CanUndo(); return;
    case EM_EMPTYUNDOBUFFER: FBuffer->ClearUndo(); return;
    case EM_GETSEL: {
      DWORD A = DWORD(SelStart()), B = DWORD(SelStart() + SelLength());
      if (M.WParam) *reinterpret_cast<DWORD*>(M.WParam) = A;
      if (M.LParam) *reinterpret_cast<DWORD*>(M.LParam) = B;
      // The packed result has room for only 16 bits of each position. In longer texts the full
      // values come through the two pointers, either of which may be null.
      M.Result = LRESULT(MAKELONG(Word(A), Word(B)));
      return;
    }
    case EM_SETSEL: {
      Integer A = Integer(M.WParam), B = Integer(M.LParam);
      // A negative start drops the selection and leaves the caret in place, while a negative end
      // stands for the end of the text, so 0 and -1 select everything.
      if (A < 0) {
        FBuffer->Select(FBuffer->Caret, 0);
      } else {
        A = ToInner(A);
        B = B < 0 ? FBuffer->Length() : ToInner(B);
        // The two ends are stored without sorting, so the caret lands on the second one: with 5
        // and 2 the anchor is 5 and the caret 2, and extending the selection goes on from 2.
        FBuffer->Anchor = std::clamp(A, 0, FBuffer->Length());
        FBuffer->Caret = std::clamp(B, 0, FBuffer->Length());
      }
      ScrollCaretIntoView();
      Invalidate();
      UpdateCaret();
      return;
    }
    case EM_REPLACESEL: SetSelText(M.LParam ? reinterpret_cast<const char*>(M.LParam) : ""); return;
    case EM_GETMODIFY: M.Result = FModified; return;
    case EM_SETMODIFY: FModified = M.WParam != 0; return;
    case EM_SETREADONLY:
      FReadOnly = M.WParam != 0;
      M.Result = 1;
      return;
    case EM_LIMITTEXT: FBuffer->MaxLength = Integer(M.WParam); return;
    case EM_SCROLLCARET:
      ScrollCaretIntoView();
      Invalidate();
      return;
    case EM_GETLINECOUNT: M.Result = LRESULT(Rows().size()); return;
    case EM_LINEINDEX: {
      // Lines here are the rows as laid out, so a wrapped line counts once for each of its rows.
      // An index of -1 asks for the caret's row, and a row that does not exist gives -1.
      Integer Row = M.WParam == WPARAM(-1) ? RowOf(Rows(), FBuffer->Caret) : Integer(M.WParam);
      M.Result = Row >= 0 && Row < Integer(Rows().size()) ? ToOuter(Rows()[size_t(Row)].Start) : -1;
      return;
    }
    case EM_LINEFROMCHAR:
      M.Result = RowOf(Rows(), M.WParam == WPARAM(-1) ? FBuffer->Caret : ToInner(Integer(M.WParam)));
      return;
    default: break;
  }
  TWinControl::DefaultHandler(Message);
}

void TCustomEdit::TypeChar(WideChar Key) {
  switch (Key) {
    case 3: CopyToClipboard(); return;      // Ctrl+C
    case 22: PasteFromClipboard(); return;  // Ctrl+V
    case 24: CutToClipboard(); return;      // Ctrl+X
    case 26: Undo(); return;                // Ctrl+Z
    case 8:
      if (!FReadOnly && FBuffer->Backspace()) TextEdited();
      return;
    default: break;
  }
  // Control characters that were not answered above are dropped here; the memo takes its returns
  // and tabs before calling this method.
  if (Key < 32 || FReadOnly) return;
  char32_t C = Key;
  if (FCharCase != ecNormal) {
    AnsiString S = FromCodePoints(std::u32string(1, C));
    S = FCharCase == ecUpperCase ? AnsiUpperCase(S) : AnsiLowerCase(S);
    std::u32string U = ToCodePoints(S);
    // Case conversion works on strings, so the character makes a round trip through one. Only the
    // first character of the result is used, and an empty result leaves the typed one.
    if (!U.empty()) C = U[0];
  }
  if (FBuffer->Replace(std::u32string(1, C))) TextEdited();
}

// Returns whether the key was used. Keys that move the caret leave the switch and share the
// refresh at the end; Delete and Insert return at once, because the edits they make refresh
// through TextEdited. Shift extends the selection from its anchor.
bool TCustomEdit::EditKey(Word Key, TShiftState Shift) {
  bool Ext = Shift.Contains(ssShift), Ctrl = Shift.Contains(ssCtrl);
  TTextBuffer& B = *FBuffer;
  const auto& R = Rows();
  Integer Row = RowOf(R, B.Caret);
  switch (Key) {
    case VK_LEFT:
      // Without Shift an arrow first closes a selection at the edge it points to: with 2 to 5
      // selected, Left goes to 2 and Right to 5, wherever the caret was.
      if (!Ext && B.HasSelection()) B.MoveTo(B.SelStart(), false);
      else B.MoveTo(Ctrl ? B.WordLeft(B.Caret) : B.Caret - 1, Ext);
      break;
    case VK_RIGHT:
      if (!Ext && B.HasSelection()) B.MoveTo(B.SelStart() + B.SelLength(), false);
      else B.MoveTo(Ctrl ? B.WordRight(B.Caret) : B.Caret + 1, Ext);
      break;
    // In a memo Home and End stay within the caret's row unless Ctrl is held; a single-line edit
    // has just the one row, so they go to the ends of the text.
    case VK_HOME: B.MoveTo(Ctrl || !IsMultiLine() ? 0 : R[size_t(Row)].Start, Ext); break;
    case VK_END: B.MoveTo(Ctrl || !IsMultiLine() ? B.Length() : R[size_t(Row)].End, Ext); break;
    case VK_DELETE:
      if (Ext) CutToClipboard();
      else if (!FReadOnly && B.DeleteForward()) TextEdited();
      return true;
    case VK_INSERT:
      if (Ctrl) CopyToClipboard();
      else if (Ext) PasteFromClipboard();
      return true;
    default: return false;
  }
  ScrollCaretIntoView();
  Invalidate();
  UpdateCaret();
  return true;
}

void TCustomEdit::WMGetDlgCode(TMessage& Message) {
  Message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
}

void TCustomEdit::WMSetFocus(TMessage& Message) {
  DefaultHandler(&Message);
  // A width of 0 asks for the system's default caret width. The new caret is hidden until
  // ShowCaret, which comes after UpdateCaret so that it first appears in the right place.
  CreateCaret(FHandle, 0, 1, RowHeight());
  // Focus that arrives by a mouse press does not select everything, since the press is about to
  // place the caret itself.
  if (FAutoSelect && !IsMultiLine() && !FControlState.Contains(csLButtonDown)) FBuffer->SelectAll();
  ScrollCaretIntoView();
  UpdateCaret();
  ShowCaret(FHandle);
  Invalidate();
}

void TCustomEdit::WMKillFocus(TMessage& Message) {
  DefaultHandler(&Message);
  DestroyCaret();
  // A drag cannot go on without the focus. The repaint that follows is needed because the
  // selection may be hidden now.
  FSelecting = false;
  Invalidate();
}

void TCustomEdit::WMLButtonDown(TMessage& Message) {
  TWinControl::WMLButtonDown(Message);
  // The inherited handling can run a program's own code, after which the window may no longer
  // exist.
  if (!FHandle) return;
  Integer Pos = PosAtPoint({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
  FBuffer->MoveTo(Pos, (Message.WParam & MK_SHIFT) != 0);
  FSelecting = true;
  ScrollCaretIntoView();
  Invalidate();
  UpdateCaret();
}

void TCustomEdit::WMLButtonDblClk(TMessage& Message) {
  // FSelecting stays off here, so moving the mouse before the button is released does not disturb
  // the selected word.
  TControl::WMLButtonDblClk(Message);
  Integer S, E;
  FBuffer->WordAt(PosAtPoint({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}), S, E);
  FBuffer->Anchor = S;
  FBuffer->Caret = E;
  Invalidate();
  UpdateCaret();
}

void TCustomEdit::WMMouseMove(TMessage& Message) {
  TControl::WMMouseMove(Message);
  // Both tests are needed: the flag says the press began in this edit, and the button state stops
  // a drag whose release never arrived.
  if (!FSelecting || !(Message.WParam & MK_LBUTTON)) return;
  FBuffer->MoveTo(PosAtPoint({GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}), true);
  ScrollCaretIntoView();
  Invalidate();
  UpdateCaret();
}

void TCustomEdit::WMLButtonUp(TMessage& Message) {
  FSelecting = false;
  TControl::WMLButtonUp(Message);
}

void TCustomEdit::WMSize(TMessage& Message) {
  TWinControl::WMSize(Message);
  // Wrapping depends on the width, so the rows are dropped before scrolling measures them again.
  FRows.reset();
  ScrollCaretIntoView();
}

void TCustomEdit::WMVScroll(TMessage& Message) {
  if (!IsMultiLine()) return;
  Integer Visible = std::max(1, TextArea().Height() / std::max(RowHeight(), 1));
  // The last row that may stand at the top: 20 rows with 6 visible give 14, and text that fits
  // gives 0. The caret keeps its place in the text while scrolling, so it may leave the view.
  Integer Max = std::max(0, Integer(Rows().size()) - Visible);
  if (!ScrollRequest(Message, FTopRow, 1, Visible, Max)) return;
  FTopRow = std::clamp(FTopRow, 0, Max);
  if (FHandle) SetScrollPos(FHandle, SB_VERT, FTopRow, true);
  Invalidate();
  UpdateCaret();
}

void TCustomEdit::WMMouseWheel(TMessage& Message) {
  if (MouseWheelHandled(Message)) return;
  if (!IsMultiLine()) return;
  // The wheel's distance is the signed high word: one notch down is -120, which would read as
  // 65416 without the cast. Each message scrolls three rows, whatever the distance.
  TMessage Scroll{WM_VSCROLL, WPARAM(SmallInt(Message.WParamHi()) > 0 ? SB_LINEUP : SB_LINEDOWN), 0, 0};
  for (int I = 0; I < 3; ++I) WMVScroll(Scroll);
}

void TCustomEdit::CMFontChanged(TMessage& Message) {
  InheritedMessage(TCustomEdit::StaticClass(), &Message);
  FRows.reset();
  // The height of a single-line edit follows its font, and a taller font would otherwise be cut
  // off.
  AdjustSize();
  Invalidate();
}

void TCustomEdit::CMEnabledChanged(TMessage& Message) {
  InheritedMessage(TCustomEdit::StaticClass(), &Message);
  Invalidate();
}

// ---- TCustomMemo

/// The lines of a memo as a string list. Where each line starts is worked out once per change of
/// the text and kept; a line added at the end adds its start, so that filling a memo line by line
/// (as reading a form does) costs what the lines are long. A program's edits leave no step to
/// undo.
class TMemoStrings : public TStrings {
public:
  explicit TMemoStrings(TCustomMemo* Memo) : FMemo(Memo) {}

  void Clear() override { FMemo->SetText(""); }

  void Delete(Integer Index) override {
    auto [Start, End] = LineRange(Index);
    TTextBuffer& B = *FMemo->FBuffer;
    // The line up to the start of the next one; a last line without a break leaves the break
    // before it, as the class library's memo does.
    if (End < B.Length()) ++End;
    B.Anchor = Start;
    B.Caret = End;
    B.Replace(U"", false);
    Edited();
  }

  // An index equal to the count appends. Adding "b" to "a\n" gives "a\nb\n", while adding it to
  // "a" gives "a\nb", so the text keeps its way of ending. A string with breaks of its own becomes
  // several lines.
  void Insert(Integer Index, const AnsiString& S) override {
    Integer N = GetCount();
    if (Index < 0 || Index > N) Error("List index out of bounds (%d)", Index);
    TTextBuffer& B = *FMemo->FBuffer;
    std::u32string Line = ToCodePoints(S);
    // The buffer's breaks are '\n' alone, so the other half of a "\r\n" pair is removed.
    std::erase(Line, U'\r');
    Integer At;
    if (Index < N) {
      At = LineRange(Index).first;
      Line += U'\n';
    } else {
      // A new last line ends with a break, unless the text before it has none: then the break
      // goes before it.
      At = B.Length();
      if (At > 0 && B.Text.back() != '\n') Line.insert(Line.begin(), U'\n');
      else Line += U'\n';
    }
    Integer Saved = B.MaxLength;
    // The length limit is lifted for the insertion, so a program can add lines beyond what a user
    // may type, and put back right after it.
    B.MaxLength = 0;
    B.Anchor = B.Caret = At;
    // GetCount above has brought the starts up to date, so the revision taken here tells whether
    // they still describe the text just before the insertion.
    const UInt64 Before = B.Revision();
    B.Replace(Line, false);
    B.MaxLength = Saved;
    // Added at the end, the text before stays as it was: only the new lines' starts are added.
    if (Index == N && FStartsRevision == Before) {
      AddStarts(size_t(At));
      FStartsRevision = B.Revision();
    }
    Edited();
  }

protected:
  AnsiString Get(Integer Index) override {
    auto [Start, End] = LineRange(Index);
    return FromCodePoints(std::u32string_view(FMemo->FBuffer->Text).substr(size_t(Start), size_t(End - Start)));
  }

  Integer GetCount() override { return Integer(Starts().size()); }

  void Put(Integer Index, const AnsiString& S) override {
    auto [Start, End] = LineRange(Index);
    TTextBuffer& B = *FMemo->FBuffer;
    // Only the text between the breaks is replaced, so the line keeps its own break and the lines
    // around it stay apart.
    B.Anchor = Start;
    B.Caret = End;
    std::u32string Line = ToCodePoints(S);
    std::erase(Line, U'\r');
    B.Replace(Line, false);
    Edited();
  }

  void SetTextStr(std::string_view Value) override { FMemo->SetText(AnsiString(Value)); }

  void SetUpdateState(bool Updating) override {
    if (!Updating) FMemo->Invalidate();
  }

private:
  /// Where each line starts: 0, and each position after a break that does not end the text.
  const std::vector<Integer>& Starts() {
    const TTextBuffer& B = *FMemo->FBuffer;
    if (FStartsRevision != B.Revision()) {
      FStarts.clear();
      AddStarts(0);
      FStartsRevision = B.Revision();
    }
    return FStarts;
  }

  /// Adds the starts of the lines after From, the text before From being the one the starts
  /// listed so far were found in.
  void AddStarts(size_t From) {
    const std::u32string& T = FMemo->FBuffer->Text;
    // An empty text has no lines at all, not one empty line. For "a\n" that grew to "a\nb\n", From
    // is 2: the scan begins at the break at 1 and adds 2, and the final break adds nothing because
    // no text follows it.
    if (T.empty()) return;
    if (FStarts.empty()) FStarts.push_back(0);
    // The break that ended the text before From starts a line now if text follows it.
    for (size_t I = From > 0 ? From - 1 : 0; I + 1 < T.size(); ++I)
      if (T[I] == U'\n') FStarts.push_back(Integer(I + 1));
  }

  std::pair<Integer, Integer> LineRange(Integer Index) {
    const std::vector<Integer>& L = Starts();
    // An empty text has a count of 0, so every index fails here and T.back() below is not reached
    // with nothing to read.
    if (Index < 0 || Index >= Integer(L.size())) Error("List index out of bounds (%d)", Index);
    const std::u32string& T = FMemo->FBuffer->Text;
    const Integer Start = L[size_t(Index)];
    // A line ends at the break before the next one, the last one at the break that ends the text
    // or at its end.
    const Integer End = size_t(Index) + 1 < L.size() ? L[size_t(Index) + 1] - 1
                        : T.back() == U'\n'          ? Integer(T.size()) - 1
                                                      : Integer(T.size());
    return {Start, End};
  }

  // Used instead of TextEdited when a program edits lines: the layout is dropped and OnChange
  // runs, but the modified flag and the scroll position stay as they are.
  void Edited() {
    FMemo->FRows.reset();
    FMemo->Invalidate();
    FMemo->Change();
  }

  TCustomMemo* FMemo;
  std::vector<Integer> FStarts;
  /// The text's revision the starts were found in; none yet at first.
  UInt64 FStartsRevision = ~UInt64(0);
};

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner), FLines(std::make_unique<TMemoStrings>(this)) {
  FControlStyle.Exclude(csFixedHeight);
  FBuffer->MultiLine = true;
  FWidth = 185;
  FHeight = 89;
  FAutoSize = false;
}

TCustomMemo::~TCustomMemo() = default;

TStrings* TCustomMemo::Lines() const { return FLines.get(); }
// The strings are copied into the memo's own list, so the caller keeps Value and the pointer that
// Lines returns stays the same.
void TCustomMemo::SetLines(TStrings* Value) { FLines->Assign(Value); }

void TCustomMemo::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
}

void TCustomMemo::SetAlignment(TAlignment Value) {
  if (FAlignment == Value) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomMemo::SetScrollBars(TScrollStyle Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  RecreateWnd();
}

void TCustomMemo::SetWordWrap(bool Value) {
  if (FWordWrap == Value) return;
  FWordWrap = Value;
  FRows.reset();
  Invalidate();
}

// Gives the column in X and the line in Y, both from 0, counting real line breaks and not wrapped
// rows. In "ab\ncd" with the caret at 4, one break lies before it, at 2, so the column is 4 - 2 -
// 1 = 1.
TPoint TCustomMemo::CaretPos() const {
  const std::u32string& T = FBuffer->Text;
  Integer Line = Integer(std::count(T.begin(), T.begin() + FBuffer->Caret, U'\n'));
  // The search starts one before the caret, because a break right at the caret ends its line and
  // does not begin it. At caret 0 the search can still hit a break at 0, which the test below
  // rules out.
  size_t LineStart = T.rfind(U'\n', size_t(std::max(FBuffer->Caret - 1, 0)));
  Integer Col = FBuffer->Caret == 0 || LineStart == std::u32string::npos || Integer(LineStart) >= FBuffer->Caret
                    ? FBuffer->Caret
                    : FBuffer->Caret - Integer(LineStart) - 1;
  return {Col, Line};
}

void TCustomMemo::SetCaretPos(const TPoint& Value) {
  const std::u32string& T = FBuffer->Text;
  size_t Start = 0;
  for (Integer I = 0; I < Value.Y && Start != std::u32string::npos; ++I) {
    Start = T.find(U'\n', Start);
    if (Start != std::u32string::npos) ++Start;
  }
  if (Start == std::u32string::npos) Start = T.size();
  size_t End = T.find(U'\n', Start);
  if (End == std::u32string::npos) End = T.size();
  FBuffer->MoveTo(Integer(std::min(Start + size_t(std::max(Value.X, 0)), End)), false);
  ScrollCaretIntoView();
  Invalidate();
  UpdateCaret();
}

void TCustomMemo::WMGetDlgCode(TMessage& Message) {
  Message.Result = DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
  // Without this the form would keep Enter for itself, and likewise Tab without the flag below, so
  // TypeChar would not see them.
  if (FWantReturns) Message.Result |= DLGC_WANTALLKEYS;
  if (FWantTabs) Message.Result |= DLGC_WANTTAB;
}

void TCustomMemo::TypeChar(WideChar Key) {
  if (Key == 13 || Key == 10) {
    // With WantReturns off, Enter is left to the form, but Ctrl+Enter, which arrives as 10, still
    // breaks the line. Either code is stored as a single '\n'.
    if (FReadOnly || !(FWantReturns || GetKeyState(VK_CONTROL) < 0)) return;
    if (FBuffer->Replace(U"\n")) TextEdited();
    return;
  }
  if (Key == 9) {
    if (FReadOnly || !FWantTabs) return;
    if (FBuffer->Replace(U"\t")) TextEdited();
    return;
  }
  TCustomEdit::TypeChar(Key);
}

// Moves the caret by whole rows and leaves other keys to TCustomEdit. The caret's pixel offset is
// measured before the move and the nearest position in the target row is taken, so the caret goes
// straight up or down even where the letters differ in width.
bool TCustomMemo::EditKey(Word Key, TShiftState Shift) {
  bool Ext = Shift.Contains(ssShift);
  const auto& R = Rows();
  Integer Row = RowOf(R, FBuffer->Caret);
  Integer X = XOfPos(R[size_t(Row)], FBuffer->Caret);
  Integer Visible = std::max(1, TextArea().Height() / std::max(RowHeight(), 1));
  Integer Target;
  switch (Key) {
    case VK_UP: Target = Row - 1; break;
    case VK_DOWN: Target = Row + 1; break;
    case VK_PRIOR: Target = Row - Visible; break;
    case VK_NEXT: Target = Row + Visible; break;
    default: return TCustomEdit::EditKey(Key, Shift);
  }
  // A page from row 2 with 6 visible aims at row 8, and with 7 rows it stops at 6. Up in the first
  // row keeps the caret there.
  Target = std::clamp(Target, 0, Integer(R.size()) - 1);
  FBuffer->MoveTo(PosInRow(R[size_t(Target)], X), Ext);
  ScrollCaretIntoView();
  Invalidate();
  UpdateCaret();
  return true;
}

}  // namespace qw
