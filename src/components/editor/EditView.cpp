// The editor control: set-up, options, the source and its notifications, fonts and metrics, the
// geometry of rows and columns, scrolling and the caret.
#include <algorithm>
#include <cstring>

#include "base/Exceptions.h"
#include "base/Files.h"
#include "base/Published.h"
#include "base/Strings.h"
#include "components/editor/CodeTemplates.h"
#include "components/editor/EasyEdit.h"
#include "components/editor/EditPopups.h"
#include "components/editor/Folding.h"
#include "components/editor/SyntaxParser.h"
#include "components/editor/TextBuffer.h"
#include "components/editor/ViewLayout.h"
#include "platform/Gdi.h"
#include "platform/ScrollBars.h"
#include "ui/Forms.h"
#include "ui/Graphics.h"
#include "ui/ImgList.h"

namespace qw {

// Ties the names of properties and events, and the window messages, to the control. Where a member
// pointer is given, that member is the one the name or message number stands for.
QW_PUBLISHED(TEasyEdit, "EasyEdit", Property("Align"), Property("Anchors"), Property("Color"), Property("Font"),
             Property("Visible"), Property("Enabled"), Property("TabStop"), Property("TabOrder"),
             Event("OnSourceChanged", &TEasyEdit::OnSourceChanged), Event("OnScroll", &TEasyEdit::OnScroll),
             Event("OnHideHint", &TEasyEdit::OnHideHint), Event("OnHighlightRemoved", &TEasyEdit::OnHighlightRemoved),
             Event("OnBeforeContextMenu", &TEasyEdit::OnBeforeContextMenu),
             Event("OnAfterContextMenu", &TEasyEdit::OnAfterContextMenu), Event("OnKeyDown"), Event("OnKeyUp"),
             Event("OnKeyPress"), Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnEnter"),
             Event("OnExit"), Message(WM_VSCROLL, &TEasyEdit::WMVScroll),
             Message(WM_ERASEBKGND, &TEasyEdit::WMEraseBkgnd), Message(WM_HSCROLL, &TEasyEdit::WMHScroll),
             Message(WM_SETFOCUS, &TEasyEdit::WMSetFocus), Message(WM_KILLFOCUS, &TEasyEdit::WMKillFocus),
             Message(WM_GETDLGCODE, &TEasyEdit::WMGetDlgCode), Message(WM_SETCURSOR, &TEasyEdit::WMSetCursor),
             Message(WM_TIMER, &TEasyEdit::WMTimer), Message(CM_FONTCHANGED, &TEasyEdit::CMFontChanged),
             Message(WM_CONTEXTMENU, &TEasyEdit::WMContextMenu))

using namespace ed;

namespace {
// Both stay nil until SetSearchDialogClasses is called, so whoever asks for a class must be ready
// for nil.
TClass GFindDialog = nullptr, GReplaceDialog = nullptr;
}

void SetSearchDialogClasses(TClass FindDialog, TClass ReplaceDialog) {
  GFindDialog = FindDialog;
  GReplaceDialog = ReplaceDialog;
}

// Kind 0 asks for the find dialog; any other value gives the replace dialog.
TClass SearchDialogClass(Integer Kind) { return Kind == 0 ? GFindDialog : GReplaceDialog; }

// ---- Set-up

TEasyEdit::TEasyEdit(TComponent* AOwner) : TCustomControl(AOwner), FLayouts(std::make_unique<TLayoutCache>()) {
  FControlStyle = {csCaptureMouse, csDoubleClicks, csOpaque, csClickEvents};
  FWidth = 320;
  FHeight = 240;
  FTabStop = true;
  FClickFocus = true;
  FParentColor = false;
  FColor = clWindow;
  FBrush->SetColor(clWindow);
  FParentFont = false;
  FFont->SetName("Courier New");
  FFont->SetSize(10);
  FOptions = {eoEnableDragging,       eoHighlightBrackets, eoShowMargin,  eoOverwriteBlocks,
              eoFindTextAtCursor,     eoSelectFoundText,   eoPaintGutter, eoThumbTracking,
              eoHighlightCurrentLine, eoWantTabs,          eoWantReturns};
  FCollapseOptions = {coPaintLines, coButtonsOnGutter, coPaintCollapsedButtons};
  // The view always starts with a source of its own, which it owns as a component. SetEditSource
  // can show another one and come back to this one.
  FOwnSource = static_cast<TEasyEditSource*>(GetEditSourceClass()->Create(this));
  FSource = FOwnSource;
  FSource->AddWatcher(this);
  // A view becomes the one that follows the caret only if no other view has that role yet.
  if (!FSource->CaretView) FSource->CaretView = this;
  ApplyEditColors(FColors, EditorGlobalStyles().Styles);
  // Needs the font set above and the layout cache made in the initializer list, which it clears.
  UpdateMetrics();
  InitKeyBindings();
}

TEasyEdit::~TEasyEdit() {
  Destroying();
  DestroyHint();
  // The source may be gone already, and a shared one lives on after this view; it must not keep a
  // pointer to it as watcher or caret view.
  if (FSource) {
    FSource->RemoveWatcher(this);
    if (FSource->CaretView == this) FSource->CaretView = nullptr;
  }
  ReleaseFonts();
}

TClass TEasyEdit::GetEditSourceClass() const { return TEasyEditSource::StaticClass(); }
TClass TEasyEdit::GetCodeTemplatesClass() const { return TEasyCodeTemplates::StaticClass(); }

TEasyCodeTemplates* TEasyEdit::CodeTemplates() {
  // Created on first use, so a view that never expands a template never builds the collection.
  if (!FTemplates) FTemplates.reset(static_cast<TEasyCodeTemplates*>(GetCodeTemplatesClass()->Create()));
  return FTemplates.get();
}

void TEasyEdit::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  Params.Style |= WS_CLIPCHILDREN;
  // The scroll bars are window styles fixed at creation, which is why SetScrollBars recreates an
  // existing window.
  if (FScrollBars == esbVertical || FScrollBars == esbBoth) Params.Style |= WS_VSCROLL;
  if (FScrollBars == esbHorizontal || FScrollBars == esbBoth) Params.Style |= WS_HSCROLL;
}

void TEasyEdit::CreateWnd() {
  TCustomControl::CreateWnd();
  UpdateMetrics();
  // Earlier calls did nothing for want of a window handle, so the ranges are set here for the
  // first time.
  UpdateScrollBars();
}

void TEasyEdit::Resize() {
  TCustomControl::Resize();
  UpdateScrollBars();
  // Setting the same row clamps it again. With 100 rows and 20 visible the top may be row 80; when
  // the window grows to 30 rows it has to come down to 70.
  SetTopRow(FTopRow);
}

void TEasyEdit::Notification(TComponent* AComponent, TOperation Operation) {
  TCustomControl::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FGutterImages) FGutterImages = nullptr;
  // A foreign source that is being freed makes the view fall back to its own.
  if (AComponent == FSource && FSource != FOwnSource) SetEditSource(nullptr);
}

void TEasyEdit::SetEditSource(TEasyEditSource* Value) {
  // Nil stands for the view's own source, so callers can detach a shared one without knowing what
  // comes next.
  if (!Value) Value = FOwnSource;
  if (Value == FSource) return;
  if (FSource) {
    FSource->RemoveWatcher(this);
    if (FSource->CaretView == this) FSource->CaretView = nullptr;
    if (FSource != FOwnSource) FSource->RemoveFreeNotification(this);
  }
  FSource = Value;
  FSource->AddWatcher(this);
  // Only a foreign source needs this notice, so that Notification hears when it is freed.
  if (FSource != FOwnSource) FSource->FreeNotification(this);
  if (!FSource->CaretView) FSource->CaretView = this;
  // Layouts are kept by line number alone, so those of the old source would be taken for lines of
  // the new one.
  FLayouts->Clear();
  FTopRow = 0;
  FLeftPixel = 0;
  UpdateScrollBars();
  UpdateCaret();
  Invalidate();
}

void TEasyEdit::SetOptions(TEasyEditOptions Value) {
  FOptions = Value;
  FLayouts->Clear();
  // Options such as the gutter's shift the text sideways, and the system caret has to move along
  // with it.
  UpdateCaret();
  Invalidate();
}

void TEasyEdit::SetFlags2(Byte Value) {
  FFlags2 = Value;
  Invalidate();
}

void TEasyEdit::SetCollapseOptions(TCollapseOptions Value) {
  FCollapseOptions = Value;
  Invalidate();
}

void TEasyEdit::SetScrollBars(TEasyScrollBars Value) {
  if (FScrollBars == Value) return;
  FScrollBars = Value;
  if (HandleAllocated()) RecreateWnd();
}

void TEasyEdit::SetMarginPos(Integer Value) {
  FMarginPos = std::max(Value, 0);
  Invalidate();
}

void TEasyEdit::SetShowLineNumbers(bool Value) {
  FShowLineNumbers = Value;
  UpdateCaret();
  Invalidate();
}

void TEasyEdit::SetLineNumbersOnGutter(bool Value) {
  FNumbersOnGutter = Value;
  UpdateCaret();
  Invalidate();
}

void TEasyEdit::SetAllLineNumbers(bool Value) {
  FAllNumbers = Value;
  Invalidate();
}

void TEasyEdit::SetGutterImages(TCustomImageList* Value) {
  if (!ReplaceReference(FGutterImages, Value)) return;
  UpdateCaret();
  Invalidate();
}

void TEasyEdit::SetKeyMapping(std::string_view Name) {
  FKeyMapping = AnsiString(Name);
  InitKeyBindings();
}

void TEasyEdit::InitKeyBindings() {
  const TEasyKeyMap* Map = FindKeyMap(FKeyMapping);
  // An unknown name falls back to the default map, which therefore has to be registered. The map
  // is copied into the view.
  FKeyMap = Map ? *Map : *FindKeyMap("Default");
  // A stroke pending from the previous map would have no meaning in the new one.
  FPendingStroke = {};
}

Integer TEasyEdit::AddLineStyle(const TEasyLineStyle& Style) {
  // The source keeps a line's styles as bits of one 32-bit value, with the index answered here as
  // the bit number, so a 33rd style has no room.
  if (FLineStyles.size() >= 32) return -1;
  FLineStyles.push_back(Style);
  Invalidate();
  return Integer(FLineStyles.size()) - 1;
}

Integer TEasyEdit::AddLineStyleWithBitmap(TEasyLineStyle Style, std::string_view BitmapFile) {
  // Starts without an image; a missing file or a failed load still adds the style.
  Style.ImageIndex = -1;
  try {
    if (!BitmapFile.empty() && FileExists(BitmapFile)) {
      TBitmap Image;
      Image.LoadFromFile(AnsiString(BitmapFile));
      if (!FGutterImages) SetGutterImages(new TImageList(this, 16, 16));
      Integer W = FGutterImages->Width(), H = FGutterImages->Height();
      // The pixel in the lower left corner names the transparent colour. It also fills the cell,
      // so the border around a small bitmap becomes transparent too.
      TColor Clear =
          Image.Width() > 0 && Image.Height() > 0 ? Image.Canvas()->Pixels(0, Image.Height() - 1) : clFuchsia;
      TBitmap Cell;
      Cell.SetSize(W, H);
      Cell.Canvas()->Brush()->SetColor(Clear);
      Cell.Canvas()->FillRect({0, 0, W, H});
      // Centred: a bitmap 12 pixels wide in a cell of 16 starts at 2, while one of 20 starts at -2
      // and loses two pixels on each side.
      Cell.Canvas()->Draw((W - Image.Width()) / 2, (H - Image.Height()) / 2, &Image);
      Style.ImageIndex = FGutterImages->AddMasked(&Cell, Clear);
    }
  } catch (const Exception&) {
    Style.ImageIndex = -1;  // an unreadable bitmap: the drawn mark shows
  }
  return AddLineStyle(Style);
}

Integer TEasyEdit::FindLineStyle(std::string_view Name) const {
  // The first match wins, and case does not matter.
  for (size_t I = 0; I < FLineStyles.size(); ++I)
    if (SameText(FLineStyles[I].Name, Name)) return Integer(I);
  return -1;
}

// ---- Source notifications

void TEasyEdit::SourceChanged(TEasyEditSource*, const TSourceChange& Change) {
  // An error mark's message goes with its cause: an edit of the text, or the mark gone from
  // under it (the next compile no longer fails there).
  if (FErrorHint && HintShown() &&
      (Change.Kind == ckText || Change.Kind == ckReset ||
       (Change.Kind == ckMarks && !ErrorMarkShown())))
    HideHint();
  switch (Change.Kind) {
    case ckText:
      // Added or removed lines renumber everything below, so all layouts from the first changed
      // line on are dropped and the scroll range is set again. Otherwise only the changed lines
      // are measured and painted anew.
      if (Change.LinesDelta != 0) {
        FLayouts->Invalidate(Change.FirstLine, MaxInt);
        InvalidateLines(Change.FirstLine, MaxInt);
        UpdateScrollBars();
      } else {
        FLayouts->Invalidate(Change.FirstLine, Change.LastLine);
        InvalidateLines(Change.FirstLine, Change.LastLine);
      }
      break;
    // Layouts are measured with the plain font whatever the styles, so a repaint is enough here.
    case ckStyles:
    case ckMarks: InvalidateLines(Change.FirstLine, Change.LastLine); break;
    case ckOutlines:
    case ckReset:
      FLayouts->Clear();
      if (Change.Kind == ckReset) FLeftPixel = 0;
      UpdateScrollBars();
      // Collapsing may leave fewer rows than the current top, so it is clamped again. SetTopRow
      // returns early if nothing moves, hence the explicit caret update and repaint below.
      SetTopRow(FTopRow);
      UpdateCaret();
      Invalidate();
      break;
    case ckStates: SourceStateChanged(Change.States); break;
  }
}

void TEasyEdit::SourceDestroyed(TEasyEditSource* Source) {
  // Cleared first, so that when the own source goes the fallback below is nil and not the source
  // being destroyed.
  if (Source == FOwnSource) FOwnSource = nullptr;
  if (Source == FSource) FSource = FOwnSource;
  if (FSource && FSource != Source) FSource->AddWatcher(this);
}

void TEasyEdit::SourceStateChanged(TEasyEditSourceStates States) {
  if (States.Contains(csPositionChanged) || States.Contains(csSelectionChanged) || States.Contains(csEdit)) {
    // The old and the new selection and caret line repaint; a moved caret is shown when this is
    // the view that follows it.
    if (FSource->CaretView == this && States.Contains(csPositionChanged)) MakeCaretVisible();
    UpdateCaret();
    Invalidate();
    if (FOptions.Contains(eoHighlightBrackets)) UpdateBracketMatch();
  }
  if (States.Contains(csPositionChanged) && !FHighlights.empty() && !FSelecting) {
    // A link or another temporary mark lasts until the caret moves.
  }
  // Told last, so the handler finds the view already scrolled and its caret placed.
  if (OnSourceChanged) OnSourceChanged(this, States);
}

void TEasyEdit::InvalidateLines(Integer First, Integer Last) {
  if (!HandleAllocated()) return;
  First = std::max(First, 0);
  Integer Rows = RowCount();
  Integer R1 = First >= FSource->LineCount() ? Rows : RowOfLine(First);
  // Callers pass MaxInt for "to the end"; any line past the text is turned into the bottom of the
  // window.
  Integer R2 = Last >= FSource->LineCount() ? MaxInt / 2 : RowOfLine(Last);
  // With the top row at 10 and rows 16 pixels high, rows 12 and 13 cover pixels 32 up to 64.
  Integer Y1 = (R1 - FTopRow) * FLineHeight, Y2 = R2 >= MaxInt / 2 ? ClientHeight() : (R2 - FTopRow + 1) * FLineHeight;
  Y1 = std::max(Y1, 0);
  Y2 = std::min(Y2, ClientHeight());
  if (Y2 <= Y1) return;
  TRect R(0, Y1, ClientWidth(), Y2);
  InvalidateRect(FHandle, &R, false);
}

// ---- Fonts and metrics

void TEasyEdit::ReleaseFonts() {
  for (HFONT& F : FFonts)
    if (F) {
      DeleteObject(F);
      // Cleared so that StyleFont creates the font again from the current one.
      F = 0;
    }
}

// One font for each of the eight mixes of bold, italic and underline, created on first use from
// the control's font. The view keeps the handles and deletes them in ReleaseFonts, so callers must
// not.
HFONT TEasyEdit::StyleFont(Byte FontStyle) {
  FontStyle &= 7;
  if (!FFonts[FontStyle]) {
    LOGFONT L;
    GetObject(FFont->Handle(), sizeof L, &L);
    if (FontStyle & efsBold) L.lfWeight = FW_BOLD;
    if (FontStyle & efsItalic) L.lfItalic = 1;
    if (FontStyle & efsUnderline) L.lfUnderline = 1;
    FFonts[FontStyle] = CreateFontIndirect(L);
  }
  return FFonts[FontStyle];
}

void TEasyEdit::UpdateMetrics() {
  ReleaseFonts();
  // The screen's device context serves for measuring, so this works before the window exists.
  HDC DC = GetDC(0);
  HGDIOBJ Old = SelectObject(DC, StyleFont(0));
  TEXTMETRIC TM{};
  GetTextMetrics(DC, &TM);
  TSize W{}, I{}, B{};
  GetTextExtentPoint32(DC, "W", 1, &W);
  GetTextExtentPoint32(DC, "i", 1, &I);
  SelectObject(DC, StyleFont(efsBold));
  GetTextExtentPoint32(DC, "W", 1, &B);
  // The old font goes back before the context is released, so no font of the view stays selected
  // in it.
  SelectObject(DC, Old);
  ReleaseDC(0, DC);
  // At least 1, here and for the character width, because both are used as divisors.
  FLineHeight = std::max(TM.tmHeight + TM.tmExternalLeading, 1);
  FAscent = TM.tmAscent;
  // The font counts as monospaced only if a wide, a narrow and a bold letter are equally wide.
  // Layout then skips measuring single characters.
  FMonospace = W.cx == I.cx && W.cx == B.cx;
  FCharWidth = std::max(FMonospace ? W.cx : TM.tmAveCharWidth, 1);
  FLayouts->Clear();
}

void TEasyEdit::FontChanged() {
  UpdateMetrics();
  UpdateScrollBars();
  UpdateCaret();
  Invalidate();
}

void TEasyEdit::CMFontChanged(TMessage& Message) {
  TCustomControl::CMFontChanged(Message);
  FontChanged();
}

Integer TEasyEdit::LineHeight() { return FLineHeight; }
Integer TEasyEdit::CharWidth() { return FCharWidth; }

// Gives the pixel position of each byte of a line, from the cache when possible. Positions start
// at 0 at the text's left edge, without gutter or scrolling.
const TLineLayout& TEasyEdit::Layout(Integer Line) {
  // Lines below the end of the text (the caret beyond the end) are empty; they are not kept, so
  // a line that typing adds there is measured anew.
  if (Line >= FSource->LineCount()) {
    static TLineLayout Empty{{0}};
    Empty.CharWidth = FCharWidth;
    return Empty;
  }
  // As far as the view can ever show: scrolled to its widest, on a wide screen.
  const Int64 Limit = std::min<Int64>(Int64(std::max(MaxScrollWidth, 0)) * FCharWidth + std::max(ClientWidth(), 4096),
                                      Int64(1) << 30);
  const TLineLayout* Cached = FLayouts->Find(Line);
  // A line measured only in part is good enough while it reaches the present limit; a wider window
  // or scroll range has it measured again.
  if (Cached && (Cached->Complete() || Cached->Limit >= Limit)) return *Cached;
  TLineLayout L;
  std::string_view S = Line >= 0 && Line < FSource->LineCount() ? FSource->Buffer().LineView(Line) : std::string_view();
  L.Length = Integer(S.size());
  L.CharWidth = FCharWidth;
  L.Limit = Limit;
  L.X.reserve(std::min<size_t>(S.size(), size_t(Limit / FCharWidth) + 16) + 1);
  Integer X = 0, Cell = 0;
  HDC DC = 0;
  HGDIOBJ Old = 0;
  // In a monospaced font 8 pixels wide with tab stops every 4, "a", a tab and "b" give the
  // positions 0, 8, 32 and the closing 40, over 5 cells.
  for (size_t I = 0; I < S.size(); ++I) {
    unsigned char C = static_cast<unsigned char>(S[I]);
    if ((C & 0xC0) == 0x80) {
      L.X.push_back(L.X.back());  // inside a character: the lead byte's position holds
      continue;
    }
    if (X > Limit) break;  // past anything the view shows
    L.X.push_back(X);
    if (C == '\t') {
      Integer Next = FSource->NextTabStop(Cell);
      // In a proportional font the text may already be past the stop's nominal place. The tab is
      // then one pixel wide, so positions still grow.
      X = std::max(X + 1, Next * FCharWidth);
      Cell = Next;
    } else if (FMonospace) {
      X += FCharWidth;
      ++Cell;
    } else {
      size_t N = 1;
      while (I + N < S.size() && (static_cast<unsigned char>(S[I + N]) & 0xC0) == 0x80) ++N;
      // Fetched only when a character really has to be measured, then kept for the rest of the
      // line.
      if (!DC) {
        DC = GetDC(0);
        Old = SelectObject(DC, StyleFont(0));
      }
      TSize Sz{};
      GetTextExtentPoint32(DC, S.data() + I, Integer(N), &Sz);
      X += Sz.cx;
      ++Cell;
    }
  }
  // The closing entry is the end of the measured part, so the list has one entry more than bytes
  // measured and is never empty.
  L.X.push_back(X);
  L.Cells = Cell;
  if (DC) {
    SelectObject(DC, Old);
    ReleaseDC(0, DC);
  }
  return FLayouts->Store(Line, std::move(L));
}

namespace {

/// A pixel position as a window coordinate: far-off places stay far off without overflowing.
Integer Saturated(Int64 X) { return Integer(std::clamp<Int64>(X, -(Int64(1) << 30), Int64(1) << 30)); }

}  // namespace

Integer TEasyEdit::XOfColumn(Integer Line, Integer Col) { return Saturated(Layout(Line).At(Col)); }

Integer TEasyEdit::ColumnOfX(Integer Line, Integer X) {
  const TLineLayout& L = Layout(Line);
  const Int64 Width = L.Width(), MeasuredEnd = L.X.back();
  // Right of the text each virtual column is one character wide, rounded to the nearest. With 10
  // bytes ending at pixel 80 and a width of 8, pixel 93 gives 10 + (13 + 4) / 8 = 12.
  if (X >= Width) return Integer(std::min<Int64>(L.Length + (X - Width + FCharWidth / 2) / FCharWidth, MaxInt));
  // In the unmeasured rest of a long line, each byte is taken as one character width.
  if (X >= MeasuredEnd) return Integer(L.Measured() + (X - MeasuredEnd + FCharWidth / 2) / FCharWidth);
  // The nearest character boundary.
  auto It = std::upper_bound(L.X.begin(), L.X.end(), X);
  Integer I = Integer(It - L.X.begin());  // X[I - 1] <= X < X[I]
  // The bytes of one character share a position, so this walks back to its first byte; the column
  // answered never lies inside a character.
  Integer Left = std::max(I - 1, 0);
  while (Left > 0 && L.X[size_t(Left - 1)] == L.X[size_t(Left)]) --Left;
  // With positions 0, 8, 32 and 40, pixel 25 lies 17 from the left boundary and 7 from the right
  // one, so column 2 is answered.
  return X - L.X[size_t(Left)] < L.X[size_t(I)] - X ? Left : I;
}

// ---- Geometry

Integer TEasyEdit::GutterWidth() {
  if (!FOptions.Contains(eoPaintGutter)) return 0;
  Integer W = (FGutterImages ? FGutterImages->Width() : 16) + 2;
  if (FShowLineNumbers && FNumbersOnGutter) {
    Integer Digits = std::max(2, Integer(std::to_string(FSource->LineCount() + LineNumberStart).size()));
    W += Digits * FCharWidth + 4;
  }
  if (FCollapseOptions.Contains(coButtonsOnGutter)) W += 12;
  return W + 3;  // change marks and the dividing line
}

Integer TEasyEdit::TextLeft() {
  Integer L = GutterWidth();
  // Numbers outside the gutter take a column of their own between gutter and text.
  if (FShowLineNumbers && !FNumbersOnGutter)
    L += std::max(2, Integer(std::to_string(FSource->LineCount() + LineNumberStart).size())) * FCharWidth + 6;
  return L + 2;
}

// Rows are what the view scrolls and paints, lines are what the source counts. The two differ only
// where hidden lines are allowed and regions are collapsed.
Integer TEasyEdit::RowCount() const {
  return FSource->Options().Contains(soAllowHiddenLines) ? FSource->Folding().RowCount(FSource->LineCount())
                                                         : FSource->LineCount();
}

// Lines past the end of the text (where the caret may go beyond the end) follow the last row one
// row each.
Integer TEasyEdit::RowOfLine(Integer Line) const {
  if (const Integer Lines = FSource->LineCount(); Line >= Lines) return RowCount() + (Line - Lines);
  return FSource->Options().Contains(soAllowHiddenLines) ? FSource->Folding().RowOfLine(Line) : Line;
}

Integer TEasyEdit::LineOfRow(Integer Row) const {
  if (const Integer Rows = RowCount(); Row >= Rows) return FSource->LineCount() + (Row - Rows);
  return FSource->Options().Contains(soAllowHiddenLines) ? FSource->Folding().LineOfRow(Row) : Row;
}

Integer TEasyEdit::LastCaretRow() {
  const Integer Last = std::max(RowCount() - 1, 0);
  // With room below the text, the caret may go down until the last row of text stands at the top
  // of the window.
  return FSource->Options().Contains(soBeyondEof) ? Last + VisibleRows() - 1 : Last;
}

// Counts whole rows only, and at least one, so that paging always moves.
Integer TEasyEdit::VisibleRows() { return std::max(ClientHeight() / FLineHeight, 1); }

Integer TEasyEdit::TopLine() const { return LineOfRow(FTopRow); }

void TEasyEdit::SetTopLine(Integer Line) { SetTopRow(RowOfLine(std::clamp(Line, 0, FSource->LineCount() - 1))); }

Integer TEasyEdit::LastVisibleLine() {
  // Rounds up to include a row cut off at the bottom: 100 pixels at 16 a row show 7 rows, where
  // VisibleRows says 6.
  Integer Row = FTopRow + (ClientHeight() + FLineHeight - 1) / FLineHeight - 1;
  return std::min(LineOfRow(std::min(Row, RowCount() - 1)), FSource->LineCount() - 1);
}

void TEasyEdit::SetTopRow(Integer Row) {
  // Normally the last page stays full: 100 rows with 20 visible stop at 80. With room beyond the
  // end, the last row may reach the top, so the limit is 99.
  Integer Max = std::max(RowCount() - (FSource->Options().Contains(soBeyondEof) ? 1 : VisibleRows()), 0);
  Row = std::clamp(Row, 0, Max);
  // Without a real move there is no repaint and no event, so handlers that scroll other views in
  // step do not call each other forever.
  if (Row == FTopRow) return;
  FTopRow = Row;
  UpdateScrollBars();
  UpdateCaret();
  Invalidate();
  if (OnScroll) OnScroll(this);
}

void TEasyEdit::ScrollLines(Integer Delta) { SetTopRow(FTopRow + Delta); }

void TEasyEdit::SetLeftPixel(Integer Value) {
  Value = std::clamp(Value, 0, MaxScrollPixels());
  if (Value == FLeftPixel) return;
  FLeftPixel = Value;
  UpdateScrollBars();
  UpdateCaret();
  Invalidate();
  if (OnScroll) OnScroll(this);
}

Integer TEasyEdit::FirstVisibleColumn() { return FLeftPixel / FCharWidth; }

Integer TEasyEdit::MaxScrollPixels() const {
  // Multiplied in 64 bits and cut to 2^30, so a huge scroll width cannot overflow a pixel
  // position.
  return Integer(std::clamp<Int64>(Int64(MaxScrollWidth) * FCharWidth, 0, Int64(1) << 30));
}

bool TEasyEdit::IsLineShown(Integer Line) {
  if (!FSource->IsLineVisible(Line)) return false;
  Integer Row = RowOfLine(Line);
  // A row cut off at the bottom does not count as shown.
  return Row >= FTopRow && Row < FTopRow + VisibleRows();
}

TPoint TEasyEdit::TextToClient(TPoint Pos) {
  // Only the line is clamped; the column is used as given, so places in virtual space get a pixel
  // position as well. The result may lie outside the window.
  Integer Line = FSource->Clamp({0, Pos.Y}).Y;
  Integer Row = RowOfLine(Line);
  return {Saturated(TextLeft() + Layout(Line).At(Pos.X) - FLeftPixel), (Row - FTopRow) * FLineHeight};
}

TRect TEasyEdit::CharRect(TPoint Pos) {
  TPoint P = TextToClient(Pos);
  Integer Line = FSource->Clamp({0, Pos.Y}).Y;
  // A multi-byte character ends where the next one starts.
  const TLineLayout& L = Layout(Line);
  Int64 Next = Int64(Pos.X) + 1;
  while (Next < L.Measured() && Next > 0 && L.X[size_t(Next)] == L.X[size_t(Next - 1)]) ++Next;
  const Integer Right = Saturated(TextLeft() + L.At(Next) - FLeftPixel);
  // At least one pixel wide, so there is always something to paint or to point at.
  return {P.X, P.Y, std::max(Right, P.X + 1), P.Y + FLineHeight};
}

TPoint TEasyEdit::ClientToText(TPoint Client, bool Clip) {
  // Above the window the division has to round down: at 16 pixels a row, -1 must give one row up,
  // where plain division would give row 0.
  Integer Row = FTopRow + (Client.Y >= 0 ? Client.Y / FLineHeight : (Client.Y - FLineHeight + 1) / FLineHeight);
  // Without room beyond the end of the file, a place below the last line is the end of the text.
  const Integer Last = std::max<Integer>(FSource->LineCount() - 1, 0);
  if (!FSource->Options().Contains(soBeyondEof) && Row > RowOfLine(Last))
    return FSource->Clamp({FSource->LineLength(Last), Last});
  if (Clip) Row = std::clamp(Row, 0, LastCaretRow());
  Integer Line = LineOfRow(std::max(Row, 0));
  if (!FSource->Options().Contains(soBeyondEof)) Line = std::clamp(Line, 0, FSource->LineCount() - 1);
  Integer Col = ColumnOfX(Line, Client.X - TextLeft() + FLeftPixel);
  if (Clip) Col = std::max(Col, 0);
  // The source has the last word: it pulls the column back to the line's end if the options demand
  // it.
  return FSource->Clamp({Col, Line});
}

void TEasyEdit::MakeCaretVisible(bool Center) {
  if (!HandleAllocated()) return;
  TPoint C = FSource->Caret();
  Integer Row = RowOfLine(C.Y), Page = VisibleRows();
  // A caret that jumped far away is centred; one that left the view by a little is followed.
  bool Far = Row < FTopRow - Page || Row >= FTopRow + 2 * Page;
  if (Row < FTopRow || Row >= FTopRow + Page)
    SetTopRow(Center || Far ? Row - Page / 2 : ScrollToShow(Row, FTopRow, Page));
  Integer X = XOfColumn(C.Y, C.X), Width = ClientWidth() - TextLeft();
  // Scrolls a third of the width further than needed, so that typing on or moving on does not
  // scroll at every character.
  if (X < FLeftPixel) SetLeftPixel(std::max(X - Width / 3, 0));
  else if (X + FCharWidth > FLeftPixel + Width) SetLeftPixel(X + FCharWidth - Width + Width / 3);
}

// ---- Scroll bars, scrolling messages

void TEasyEdit::UpdateScrollBars() {
  // Without a window there are no bars to set; CreateWnd calls this again once there is one.
  if (!HandleAllocated()) return;
  if (FScrollBars == esbVertical || FScrollBars == esbBoth)
    SetScrollBar(FHandle, SB_VERT, std::max(RowCount() - 1, 0), VisibleRows(), FTopRow);
  if (FScrollBars == esbHorizontal || FScrollBars == esbBoth)
    SetScrollBar(FHandle, SB_HORZ, MaxScrollPixels(), std::max(ClientWidth() - TextLeft(), 1), FLeftPixel);
}

void TEasyEdit::WMEraseBkgnd(TMessage& Message) { Message.Result = 1; }  // Paint covers every pixel

void TEasyEdit::WMVScroll(TMessage& Message) {
  Integer Top = FTopRow;
  // The request works on a copy of the top row; SetTopRow then clamps it, repaints and tells
  // OnScroll. Without thumb tracking the option passed here is false.
  if (!ScrollRequest(Message, Top, 1, VisibleRows(), RowCount(), FOptions.Contains(eoThumbTracking))) return;
  SetTopRow(Top);
}

void TEasyEdit::WMHScroll(TMessage& Message) {
  Integer Left = FLeftPixel;
  // A page is the width of the text area without the gutter, and a step is one character.
  Integer Page = std::max(ClientWidth() - TextLeft(), FCharWidth);
  if (!ScrollRequest(Message, Left, FCharWidth, Page, MaxScrollPixels(), FOptions.Contains(eoThumbTracking)))
    return;
  SetLeftPixel(Left);
}

// ---- Focus and the caret

void TEasyEdit::WMSetFocus(TMessage& Message) {
  DefaultHandler(&Message);
  // Focus decides which view follows the caret from now on, including moves made by code.
  FSource->CaretView = this;
  UpdateCaret();
  Invalidate();
}

void TEasyEdit::WMKillFocus(TMessage& Message) {
  DefaultHandler(&Message);
  if (FCaretCreated) {
    // Windows has one caret per message queue, so it must be given up for the window that gets the
    // focus next.
    DestroyCaret();
    FCaretCreated = false;
  }
  CloseCompletion();
  Invalidate();
}

void TEasyEdit::WMGetDlgCode(TMessage& Message) {
  Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS;
  // Without these options Tab and Enter stay with the dialog, to move the focus and press the
  // default button.
  if (FOptions.Contains(eoWantTabs)) Message.Result |= DLGC_WANTTAB;
  if (FOptions.Contains(eoWantReturns)) Message.Result |= DLGC_WANTALLKEYS;
}

void TEasyEdit::UpdateCaret() {
  // Only the focused window may own the system caret. Calls from other views of the same source
  // end here.
  if (!HandleAllocated() || GetFocus() != FHandle) return;
  TPoint C = FSource->Caret();
  bool Block = EditorOverwriteMode() && FOptions.Contains(eoBlockCaretInOverwrite);
  Integer W = Block ? FCharWidth : 2;
  TPoint P = TextToClient(C);
  // Lines past the end of the text have no region to hide them. The caret is also kept off the
  // gutter when the text is scrolled sideways, with one pixel to spare at the edge.
  bool Shown = (C.Y >= FSource->LineCount() || FSource->IsLineVisible(C.Y)) && P.X >= TextLeft() - 1 && P.Y >= 0 && P.Y < ClientHeight();
  if (Shown) {
    // Creating a caret replaces the old one and leaves the new one hidden, so a single ShowCaret
    // is enough however often the old one was hidden.
    CreateCaret(FHandle, 0, W, FLineHeight);
    FCaretCreated = true;
    SetCaretPos(P.X, P.Y);
    ShowCaret(FHandle);
  } else if (FCaretCreated) {
    HideCaret(FHandle);
  }
}

void TEasyEdit::WMSetCursor(TMessage& Message) {
  bool Handled = false;
  // The hook comes first and can take over the cursor for the whole control, for example over a
  // link.
  if (OnSetCursor) OnSetCursor(this, Handled);
  if (Handled) {
    Message.Result = 1;
    return;
  }
  // Scroll bars and borders are left to the default handler, which sets their own cursors.
  if (LOWORD(Message.LParam) == HTCLIENT) {
    TPoint P;
    GetCursorPos(&P);
    P = ScreenToClient(P);
    SetCursor(LoadCursor(nullptr, P.X < GutterWidth() ? IDC_ARROW : IDC_IBEAM));
    Message.Result = 1;
    return;
  }
  DefaultHandler(&Message);
}

}  // namespace qw
