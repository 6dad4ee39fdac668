/*
 * Draws and drives small controls whose look follows a few state flags: a setter stores a changed
 * flag and invalidates, and Paint reads it later. The caption button keeps its images side by side
 * in one bitmap, which UpdateGlyph fills and Paint picks a cell from. Its Click and SetInverted
 * call each other, and two flags end that loop. The link labels mostly set tracking and link
 * options for their base class to act on. The browser control stores an address and paints a
 * message in place of a page.
 */
#include "controls/ExtCtrls.h"

#include "base/ClassRegistry.h"
#include "base/Published.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "controls/Startup.h"
#include "controls/Utils.h"

namespace qw {

// The defaults of DrawNotch, Transparent and UseDefaultColor repeat the field initialisers in the
// header. Change both together, or the declared default is no longer what a new splitter holds.
QW_PUBLISHED(TXPSplitter, "XPExtCtrls", Property("Align").Default(alLeft), Property("AutoSnap"), Property("Color"),
             Property("Cursor").Default(crHSplit),
             Property("DrawNotch", &TXPSplitter::DrawNotch, &TXPSplitter::SetDrawNotch).Default(false),
             Property("MinSize"), Property("ParentColor"), Property("ResizeStyle"),
             Property("Transparent", &TXPSplitter::Transparent, &TXPSplitter::SetTransparent).Default(true),
             Property("UseDefaultColor", &TXPSplitter::UseDefaultColor, &TXPSplitter::SetUseDefaultColor).Default(true),
             Property("Visible"), Event("OnCanResize"), Event("OnMoved"), Event("OnPaint"))

#define QW_XP_LABEL_EVENTS                                                                                          \
  Event("OnClick"), Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"),         \
      Event("OnEndDrag"), Event("OnMouseDown"), Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseMove"), \
      Event("OnMouseUp"), Event("OnStartDrag")
#define QW_XP_LABEL_PROPS                                                                                            \
  Property("Align"), Property("Alignment"), Property("Anchors"), Property("AutoSize").Default(true),                 \
      Property("Caption"), Property("Color"), Property("Constraints"), Property("DragCursor"), Property("DragMode"), \
      Property("Enabled"), Property("FocusControl"), Property("Font"), Property("Layout"), Property("ParentColor"),  \
      Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"), Property("ShowAccelChar"),          \
      Property("ShowHint"), Property("Transparent").Default(true), Property("Visible"), Property("WordWrap")

QW_PUBLISHED(TXPHotLink, "XPExtCtrls", Property("Action"), Property("Align"), Property("Anchors"),
             Property("AutoSize").Default(true), Property("Caption"), Property("Color"), Property("Constraints"),
             Property("Cursor").Default(crHandPoint), Property("DragCursor"), Property("DragMode"), Property("Enabled"),
             Property("Font"), Property("Glyph"),
             Property("HotFontColor", &TXPHotLink::HotFontColor, &TXPHotLink::SetHotFontColor)
                 .As(TypeInfoTColor())
                 .Default(clHotLight),
             Property("ParentColor"), Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"),
             Property("ShowHint"), Property("SmoothDraw"), Property("SunkenDisabled"),
             Property("Transparent").Default(true), Property("Visible"), QW_XP_LABEL_EVENTS)

QW_PUBLISHED(TXPURLLabel, "XPExtCtrls", QW_XP_LABEL_PROPS,
             Property("OpenInInternetExplorer", &TXPURLLabel::OpenInInternetExplorer,
                      &TXPURLLabel::SetOpenInInternetExplorer)
                 .Default(false),
             Property("URL", &TXPURLLabel::URL, &TXPURLLabel::SetURL), QW_XP_LABEL_EVENTS)

QW_PUBLISHED(TXPUnicodeLabel, "XPExtCtrls", QW_XP_LABEL_PROPS, Property("UnicodeText"), QW_XP_LABEL_EVENTS)

QW_PUBLISHED(TXPTransButton, "XPExtCtrls", Message(CM_MOUSEENTER, &TXPTransButton::CMMouseEnter),
             Message(CM_MOUSELEAVE, &TXPTransButton::CMMouseLeave))

QW_PUBLISHED(TxpWebBrowser, "XPExtCtrls", Property("Align"), Property("Anchors"), Property("Constraints"),
             Property("DragCursor"), Property("DragMode"), Property("Enabled"), Property("ParentShowHint"),
             Property("PopupMenu"), Property("ShowHint"), Property("TabOrder"), Property("TabStop"),
             Property("Visible"), Event("OnEnter"), Event("OnExit"))

// ---- TXPSplitter

TXPSplitter::TXPSplitter(TComponent* AOwner) : TSplitter(AOwner) {}

void TXPSplitter::SetDrawNotch(bool Value) {
  if (FDrawNotch == Value) return;
  FDrawNotch = Value;
  Invalidate();
}

// While this is on, Paint fills no face and draws no bevel, so UseDefaultColor, Color and Beveled
// have no visible effect; the dots still show.
void TXPSplitter::SetTransparent(bool Value) {
  if (FTransparent == Value) return;
  FTransparent = Value;
  Invalidate();
}

void TXPSplitter::SetUseDefaultColor(bool Value) {
  if (FUseDefaultColor == Value) return;
  FUseDefaultColor = Value;
  Invalidate();
}

void XPDrawNotch(TCanvas* Canvas, Integer Width, Integer Height, Integer Count, bool Vertical) {
  const Integer Length = Vertical ? Height : Width, Thickness = Vertical ? Width : Height;
  // Each dot takes a step of 4: three pixels and a gap of one. For 9 dots in a column on a 7 x 100
  // area, Start is (100 - 36) / 2 = 32 and Across is (7 - 3) / 2 = 2, so the dots begin at y = 32,
  // 36 and so on to 64. A much shorter area makes Start negative, and the outer dots fall outside
  // it.
  const Integer Start = (Length - 4 * Count) / 2, Across = (Thickness - 3) / 2;
  // Seven pixels, dark at the upper left and white at the lower right, which makes the dot look
  // sunken. The corners (2, 0) and (0, 2) are not set and keep the background.
  static constexpr struct {
    Integer X, Y;
    TColor Color;
  } cDot[] = {{0, 0, 0x404020}, {1, 0, 0x404020}, {0, 1, 0x404020}, {1, 1, 0x808060},
              {2, 1, clWhite},  {1, 2, clWhite},  {2, 2, clWhite}};
  for (Integer I = 0; I < Count; ++I) {
    const Integer Along = Start + 4 * I;
    const Integer X = Vertical ? Across : Along, Y = Vertical ? Along : Across;
    for (const auto& P : cDot) Canvas->SetPixels(X + P.X, Y + P.Y, P.Color);
  }
}

void TXPSplitter::Paint() {
  // A handler replaces the whole painting, face and dots included.
  if (OnPaint) {
    OnPaint(this);
    return;
  }
  const TRect R = ClientRect();
  if (!FTransparent) {
    Canvas()->Brush()->SetColor(FUseDefaultColor ? XPBtnFaceColor : Color());
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->FillRect(R);
    if (Beveled() != bvNone) {
      // Only the long sides show: the edge reaches two pixels past both ends.
      TRect E = R;
      if (Align() == alLeft || Align() == alRight) E.Inflate(0, 2);
      else E.Inflate(2, 0);
      DrawEdge(Canvas()->Handle(), E, BDR_RAISEDOUTER, BF_SOFT | BF_RECT);
    }
  }
  // The dots follow the longer side, chosen by size and not by Align; a square area gets a
  // horizontal row.
  if (FDrawNotch) XPDrawNotch(Canvas(), R.Width(), R.Height(), 9, R.Width() < R.Height());
}

// ---- The link labels

TXPHotLink::TXPHotLink(TComponent* AOwner) : TXPCustomLabel(AOwner) {
  SetSmoothDraw(false);
  SetTransparent(true);
  SetCursor(crHandPoint);
  HotTrack()->SetTrackFontColor(true);
  HotTrack()->SetTrackFontStyle(true);
  HotTrack()->SetTrackCursor(true);
  HotTrack()->SetHotFontColor(clHotLight);
  SetBounds(Left(), Top(), 100, 16);
}

// A glyph 16 pixels wide gives 19. A null glyph and an empty bitmap both count as no glyph.
Integer TXPHotLink::GetTextLeftOffset() const { return Glyph() && !Glyph()->Empty() ? Glyph()->Width() + 3 : 0; }

TXPURLLabel::TXPURLLabel(TComponent* AOwner) : TXPCustomLabel(AOwner) {
  HotTrack()->SetTrackFontStyle(true);
  HotTrack()->SetTrackCursor(true);
  HotTrack()->SetTrackFontColor(false);
  // Sets LinkStyle to xlsNavigateInNewWindow, so that OpenInInternetExplorer reads false, as its
  // published default says.
  SetOpenInInternetExplorer(false);
}

// ---- TXPTransButton

std::unique_ptr<TBitmap> XPPanelButtonStrip(std::string_view Name) {
  enum TGlyph { Up, Down, Left, Right, Cross, Minus, Plus };
  struct TStrip {
    std::string_view Name;
    Integer Size;  // the images are square
    bool Framed;
    std::initializer_list<TGlyph> Glyphs;  // one per pair of normal and hot images
  };
  // The second glyph of a strip is for the inverted state, so two-glyph strips belong to
  // inversible buttons and one-glyph strips to plain ones. UpdateGlyph divides the width by 4 or 2
  // on that ground.
  static const TStrip cStrips[] = {{cXPPanelExpandBtn, 8, false, {Up, Down}},
                                   {cXPPanelExpandBtnHorz, 8, false, {Left, Right}},
                                   {cXPPanelCloseBtn, 8, false, {Cross}},
                                   {cXPPanelPlusMinusBtn, 9, true, {Minus, Plus}},
                                   {cXPPanelXPCloseBtn, 9, true, {Cross}}};
  const TStrip* Found = nullptr;
  for (const TStrip& S : cStrips)
    if (SameText(S.Name, Name)) Found = &S;
  if (!Found) return nullptr;
  const Integer N = Found->Size;
  auto B = std::make_unique<TBitmap>();
  // Two images per glyph: the Up and Down strip is 8 * 2 * 2 = 32 pixels wide, the framed cross 9
  // * 2 * 1 = 18.
  B->SetSize(N * 2 * Integer(Found->Glyphs.size()), N);
  TCanvas* C = B->Canvas();
  C->Brush()->SetColor(clFuchsia);  // the transparent colour, at the bottom-left corner
  C->FillRect({0, 0, B->Width(), N});
  Integer X = 0;
  for (TGlyph G : Found->Glyphs)
    for (bool Hot : {false, true}) {
      // Hot images draw in the highlight colour; framed ones sit in a box.
      const TColor Ink = Hot ? TColor(0xE5A23C) : clBlack;
      if (Found->Framed) {
        C->Brush()->SetColor(Hot ? TColor(0xFBF1E5) : clWhite);
        C->FillRect({X, 0, X + N, N});
        C->Brush()->SetColor(Hot ? TColor(0xE5A23C) : clGray);
        C->FrameRect({X, 0, X + N, N});
      }
      // Takes coordinates within one image and adds X. LineTo leaves out its end point, so the
      // ends given below lie one step past the last pixel drawn.
      auto Line = [&](Integer X1, Integer Y1, Integer X2, Integer Y2) {
        C->Pen()->SetColor(Ink);
        C->MoveTo(X + X1, Y1);
        C->LineTo(X + X2, Y2);
      };
      // The second pass shifts the lines by one pixel to thicken them: down for Up and Down, right
      // for Left, Right and Cross. Minus and Plus do not use D and stay one pixel thick.
      for (Integer D = 0; D < 2; ++D) switch (G) {
          case Up: Line(1, 5 + D, 4, 2 + D), Line(4, 2 + D, 8, 6 + D); break;
          case Down: Line(1, 2 + D, 4, 5 + D), Line(4, 5 + D, 8, 1 + D); break;
          case Left: Line(5 + D, 1, 2 + D, 4), Line(2 + D, 4, 6 + D, 8); break;
          case Right: Line(2 + D, 1, 5 + D, 4), Line(5 + D, 4, 1 + D, 8); break;
          case Cross:
            if (Found->Framed) Line(2 + D, 2, 7 + D, 7), Line(6 + D, 2, 1 + D, 7);
            else Line(1 + D, 1, 7 + D, 7), Line(6 + D, 1, D, 7);
            break;
          case Minus: Line(2, 4, 7, 4); break;
          case Plus: Line(2, 4, 7, 4), Line(4, 2, 4, 7); break;
        }
      X += N;
    }
  return B;
}

// UpdateGlyph sizes the button by FInversible, so that must be set first, as the initialiser list
// does. Without csDoubleClicks a quick second press counts as another click.
TXPTransButton::TXPTransButton(TComponent* AOwner, const AnsiString& AResName, bool AInversible)
    : TGraphicControl(AOwner), FBitmap(std::make_unique<TBitmap>()), FInversible(AInversible) {
  FControlStyle.Exclude(csDoubleClicks);
  SetAnchors(TAnchors{akTop, akRight});
  UpdateGlyph(AResName);
}

TXPTransButton::~TXPTransButton() = default;

// Keeps the position and takes the size of one image: a 32 x 8 strip on an inversible button gives
// 8 x 8. The number of images is not read from the bitmap, so the strip must hold four for an
// inversible button, else two.
void TXPTransButton::UpdateGlyph(const AnsiString& AResName) {
  if (auto Strip = XPPanelButtonStrip(AResName)) FBitmap->Assign(Strip.get());
  else FBitmap->LoadFromResourceName(1, AResName);
  SetBounds(Left(), Top(), FBitmap->Width() / (FInversible ? 4 : 2), FBitmap->Height());
  Invalidate();
}

void TXPTransButton::Paint() {
  const Integer W = Width(), H = FBitmap->Height();
  if (W <= 0 || H <= 0) return;
  // Cells are 0 normal, 1 hot, 2 inverted, 3 inverted and hot; with W = 8 the last is copied from
  // x = 24. The control's width serves as the cell width, so it must stay as UpdateGlyph set it.
  const Integer Cell = 2 * Integer(FInverted) + Integer(FHot);
  TransparentBlit(Canvas()->Handle(), 0, 0, W, H, FBitmap->Canvas()->Handle(), Cell * W, 0,
                  FBitmap->Canvas()->Pixels(0, H - 1));
}

void TXPTransButton::CMMouseEnter(TMessage& Message) {
  InheritedMessage(TXPTransButton::StaticClass(), &Message);
  FHot = true;
  Invalidate();
}

void TXPTransButton::CMMouseLeave(TMessage& Message) {
  InheritedMessage(TXPTransButton::StaticClass(), &Message);
  FHot = false;
  Invalidate();
}

// A user's click first switches an inversible button, then raises the click event. SetInverted
// ends by calling Click, which FClicking turns away here, so the event comes once. When code calls
// SetInverted directly, FSwitching is set and this method raises the event without switching back.
void TXPTransButton::Click() {
  if (FClicking) return;
  FClicking = true;
  TScopeExit Clear([&] { FClicking = false; });
  if (!FSwitching && FInversible) SetInverted(!FInverted);
  TGraphicControl::Click();
}

void TXPTransButton::SetInverted(bool Value) {
  if (FSwitching || !FInversible || FInverted == Value) return;
  FSwitching = true;
  TScopeExit Clear([&] { FSwitching = false; });
  // Set before the panel is called, so that Inverted already gives the new state in SwitchHeight
  // and in the click event.
  FInverted = Value;
  Invalidate();
  void* Found = nullptr;
  // An owner without the interface is simply passed over: the button then changes its image and
  // clicks. Release gives back the reference that came with the pointer.
  if (Owner() && Owner()->GetInterface(IXPPanelCollapse::IID, &Found)) {
    auto* Panel = static_cast<IXPPanelCollapse*>(Found);
    Panel->SwitchHeight(Value);
    Panel->Release();
  }
  Click();
}

// ---- TxpWebBrowser

TxpWebBrowser::TxpWebBrowser(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(Left(), Top(), 300, 150);
  SetParentColor(false);
  SetColor(clWindow);
}

// Loads nothing; an empty URL takes the address off the message again.
void TxpWebBrowser::Navigate(const WideString& URL) {
  FLocationURL = URL;
  Invalidate();
}

WideString TxpWebBrowser::NotAvailableText() const {
  WideString S = u"Web pages are not available: there is no web browser on this system.";
  if (!FLocationURL.empty()) S += u"\r\n" + FLocationURL;
  return S;
}

void TxpWebBrowser::Paint() {
  const TRect R = ClientRect();
  Canvas()->Brush()->SetColor(Color());
  Canvas()->Brush()->SetStyle(bsSolid);
  Canvas()->FillRect(R);
  TRect T = R;
  T.Inflate(-8, -8);
  DrawCaption(Canvas(), T, NotAvailableText(), Font(), clGrayText, taCenter, tlCenter,
              TXPDrawCaptionFlags{dcfMultiline, dcfNoPrefix}, epNone);
}

// The cast picks the interface part of the object, whose address differs from that of the control
// part; a void* could not be adjusted later. Both IIDs give the same pointer.
void* TxpWebBrowser::InterfaceOf(const GUID& IID) {
  if (IID == IDocHostUIHandler::IID || IID == IInterface::IID) return static_cast<IDocHostUIHandler*>(this);
  return TCustomControl::InterfaceOf(IID);
}

// Counts no reference, since AddRef and Release do nothing here and the owner frees the control.
// Obj must not be null; it receives null when the interface is unknown.
HRESULT TxpWebBrowser::QueryInterface(const GUID& IID, void** Obj) {
  *Obj = InterfaceOf(IID);
  return *Obj ? S_OK : E_NOINTERFACE;
}

HRESULT TxpWebBrowser::GetHostInfo(TDocHostUIInfo* Info) {
  Info->cbSize = sizeof(TDocHostUIInfo);
  Info->dwFlags = DOCHOSTUIFLAG_NO3DBORDER;
  Info->dwDoubleClick = DOCHOSTUIDBLCLK_DEFAULT;
  Info->pchHostCss = nullptr;
  Info->pchHostNS = nullptr;
  return S_OK;
}

HRESULT TxpWebBrowser::GetDropTarget(IInterface*, IInterface** Target) {
  *Target = nullptr;
  return E_FAIL;
}

HRESULT TxpWebBrowser::GetExternal(IInterface** Dispatch) {
  *Dispatch = nullptr;
  return E_FAIL;
}

// S_FALSE with a null result tells the browser to use the data object unchanged.
HRESULT TxpWebBrowser::FilterDataObject(IInterface*, IInterface** Out) {
  *Out = nullptr;
  return S_FALSE;
}

// Makes the classes known by name, as loading forms needs. TXPTransButton is not among them: its
// constructor also takes a bitmap name and the inversible flag.
void Initialize_XPExtCtrls() {
  RegisterClasses({TXPSplitter::StaticClass(), TXPHotLink::StaticClass(), TXPURLLabel::StaticClass(),
                   TXPUnicodeLabel::StaticClass(), TxpWebBrowser::StaticClass()});
}

}  // namespace qw
