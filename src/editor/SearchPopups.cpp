/*
 * Small tool windows that stay on top in the bottom right corner of the work area and show the
 * state of a running search or replacement. The base constructor builds the rows of labels and the
 * glyph, and the derived one adds two rows and places the window again. Showing the window starts
 * the timer that moves the glyph. Hiding it stops the timer and ends the run, or releases the
 * window when there is no thread.
 */
#include "editor/SearchPopups.h"

#include "editor/InFilesThread.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "ui/ExtCtrls.h"
#include "ui/Graphics.h"

namespace qw {

QW_CLASS_IMPL(TDCPathLabel, "SearchPopups")
QW_CLASS_IMPL(TSearchingPopupForm, "SearchPopups")
QW_CLASS_IMPL(TReplacingPopupForm, "SearchPopups")

namespace {
constexpr Integer cWidth = 360, cLineHeight = 20, cCaptionLeft = 48, cValueLeft = 130, cEdge = 8;
constexpr Integer cFrames = 8;

template <class T>
T* Make(TComponent* Owner, TWinControl* Parent, const char* Name) {
  auto* C = new T(Owner);
  C->SetName(Name);
  C->SetParent(Parent);
  return C;
}
}  // namespace

void TDCPathLabel::Paint() {
  TRect R = ClientRect();
  if (!Transparent()) {
    Canvas()->Brush()->SetColor(Color());
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->FillRect(R);
  }
  // DT_NOPREFIX keeps an ampersand in a path as text instead of underlining the next character.
  DrawControlText(Canvas()->Handle(), Caption(), R, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS, Enabled(),
                  Font()->Color());
}

TSearchingPopupForm::TSearchingPopupForm(TComponent* AOwner) : TForm(AOwner, 0) {
  SetBorderStyle(bsToolWindow);
  SetFormStyle(fsStayOnTop);
  // The form sees Escape before a focused control does.
  SetKeyPreview(true);
  SetCaption("Searching");
  SetClientWidth(cWidth);
  pnlBevel = Make<TPanel>(this, this, "pnlBevel");
  pnlBevel->SetCaption("");
  pnlBevel->SetAlign(alClient);
  aniGlyph = Make<TPaintBox>(this, pnlBevel, "aniGlyph");
  aniGlyph->SetBounds(cEdge, cEdge, 32, 32);
  aniGlyph->OnPaint = TNotifyEvent(&TSearchingPopupForm::PaintGlyph, this);
  FTimer = new TTimer(this);
  FTimer->SetEnabled(false);
  FTimer->SetInterval(120);
  FTimer->SetOnTimer(TNotifyEvent(&TSearchingPopupForm::AnimationTick, this));
  AddLine(cEdge, "lblText", "Text:", lblText, "lblTextValue", lblTextValue);
  lblSearching = Make<TLabel>(this, pnlBevel, "lblSearching");
  lblSearching->SetCaption("Searching:");
  lblSearching->SetLeft(cCaptionLeft);
  lblSearching->SetTop(cEdge + cLineHeight);
  // The path takes the rest of the line and shrinks (in its middle) with the window.
  const Integer Left = lblSearching->Left() + lblSearching->Width() + 4;
  lblSearchValue = Make<TDCPathLabel>(this, pnlBevel, "lblSearchValue");
  lblSearchValue->SetAutoSize(false);
  lblSearchValue->SetBounds(Left, lblSearching->Top(), cWidth - Left - 4, 21);
  lblSearchValue->SetAnchors({akLeft, akTop, akRight});
  lblSearchValue->SetCaption("");
  AddLine(cEdge + 2 * cLineHeight, "lblFound", "Found:", lblFound, "lblFoundValue", lblFoundValue);
  Place(cEdge * 2 + 3 * cLineHeight);
}

// Fills the two label fields passed by reference, so a derived form can add rows with its own
// fields.
void TSearchingPopupForm::AddLine(Integer Top, const char* CaptionName, const char* Caption, TLabel*& CaptionLabel,
                                  const char* ValueName, TLabel*& ValueLabel) {
  CaptionLabel = Make<TLabel>(this, pnlBevel, CaptionName);
  CaptionLabel->SetCaption(Caption);
  CaptionLabel->SetLeft(cCaptionLeft);
  CaptionLabel->SetTop(Top);
  ValueLabel = Make<TLabel>(this, pnlBevel, ValueName);
  ValueLabel->SetCaption("");
  // The value can be text the user searches for, so its ampersands must show as they are.
  ValueLabel->SetShowAccelChar(false);
  ValueLabel->SetLeft(cValueLeft);
  ValueLabel->SetTop(Top);
}

// Height is the client height: 76 for the three search rows (2 * 8 + 3 * 20). It is set first
// because the position needs the outer size, frame included; the parameter hides the method, hence
// this->Height().
void TSearchingPopupForm::Place(Integer Height) {
  SetClientHeight(Height);
  const TRect Work = Screen->WorkAreaRect();
  SetBounds(Work.Right - Width() - 8, Work.Bottom - this->Height() - 8, Width(), this->Height());
}

bool TSearchingPopupForm::Animating() const { return FTimer->Enabled(); }

void TSearchingPopupForm::DoShow() {
  FTimer->SetEnabled(true);
  TForm::DoShow();
}

// Without a thread the window releases itself, so a caller must not keep using it after hiding it.
void TSearchingPopupForm::DoHide() {
  FTimer->SetEnabled(false);
  TForm::DoHide();
  if (Thread) Thread->Cancel();  // the run ends and releases the window
  else Release();
}

void TSearchingPopupForm::KeyDown(Word& Key, TShiftState Shift) {
  if (Key == VK_ESCAPE) {
    // Zero marks the key as handled; hiding then leads to DoHide, which cancels the run.
    Key = 0;
    Hide();
    return;
  }
  TForm::KeyDown(Key, Shift);
}

void TSearchingPopupForm::AnimationTick(TObject*) {
  FFrame = (FFrame + 1) % cFrames;
  aniGlyph->Invalidate();
}

void TSearchingPopupForm::PaintGlyph(TObject*) {
  TCanvas* C = aniGlyph->Canvas();
  C->Brush()->SetColor(clWhite);
  C->Pen()->SetColor(clGray);
  C->Rectangle(4, 2, 24, 30);  // the page
  C->Pen()->SetColor(clSilver);
  for (Integer Y = 8; Y < 28; Y += 4) {
    C->MoveTo(8, Y);
    C->LineTo(20, Y);
  }
  // The glass moves down the page and back.
  const Integer Step = FFrame < cFrames / 2 ? FFrame : cFrames - FFrame;
  const Integer X = 10 + Step * 2, Y = 6 + Step * 4;
  C->Pen()->SetColor(clNavy);
  // A clear brush lets the page's lines show through the glass.
  C->Brush()->SetStyle(bsClear);
  C->Ellipse(X, Y, X + 10, Y + 10);
  C->MoveTo(X + 9, Y + 9);
  C->LineTo(X + 13, Y + 13);
  // The next painting sets only the brush colour before it fills the page, so the solid style is
  // put back here.
  C->Brush()->SetStyle(bsSolid);
}

// The base constructor has already placed a window of three rows; the second Place makes it 116
// high and moves it up to keep the bottom gap.
TReplacingPopupForm::TReplacingPopupForm(TComponent* AOwner) : TSearchingPopupForm(AOwner) {
  SetCaption("Replacing");
  AddLine(cEdge + 3 * cLineHeight, "lblReplWith", "Replace with:", lblReplWith, "lblReplWithValue", lblReplWithValue);
  AddLine(cEdge + 4 * cLineHeight, "lblReplaced", "Replaced:", lblReplaced, "lblReplacedValue", lblReplacedValue);
  Place(cEdge * 2 + 5 * cLineHeight);
}

}  // namespace qw
