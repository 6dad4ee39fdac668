// The extended unit's controls: the splitter's dots, the link labels, the collapse panels' button
// and the web browser's host answers, streaming and a picture of their looks.
#include <gtest/gtest.h>

#include <memory>

#include "base/ClassRegistry.h"
#include "base/Streams.h"
#include "platform/Input.h"
#include "platform/Screenshot.h"
#include "controls/Startup.h"
#include "controls/ExtCtrls.h"
#include "controls/Utils.h"
#include "ControlsTestKit.h"
#include "support/FormTestKit.h"

namespace qw::test {
namespace {

// Drives the controls from outside and reads the outcome back as pixels, property values, recorded
// calls or return codes. The notch test draws on a bare surface, and the collapse test puts two
// buttons on a TCollapsePanel whose Switches list keeps the calls they make. The gallery builds
// one form per look, saves its picture and counts colours inside the named controls. Where a test
// injects clicks or takes a window's picture, it shows the form and pumps messages first, because
// both need a window that has been laid out.
void StartLabelsAndExtCtrls() {
  Initialize_XPLabels();
  Initialize_XPExtCtrls();
}

class XPExtCtrls : public XPControlTest<StartLabelsAndExtCtrls> {};

/// A panel that collapses, recording what its caption button asks of it.
class TCollapsePanel : public TPanel, public IXPPanelCollapse {
  QW_CLASS(TCollapsePanel, TPanel)
public:
  explicit TCollapsePanel(TComponent* AOwner) : TPanel(AOwner) {}
  // A failed query also writes null to *Obj, so the caller is not left with an old pointer. No
  // reference is added on success, which fits the constant AddRef and Release below.
  HRESULT QueryInterface(const GUID& IID, void** Obj) override {
    *Obj = InterfaceOf(IID);
    return *Obj ? S_OK : E_NOINTERFACE;
  }
  // The fixed -1 from both calls means nothing is counted: the panel's life is set by its owner,
  // and letting go of an interface does not delete it.
  Integer AddRef() override { return -1; }
  Integer Release() override { return -1; }
  bool GetExpanded() override { return Expanded; }
  void SetExpanded(bool Value) override { Expanded = Value; }
  // Just records the value and leaves the height alone, so the test can read both the number and
  // the order of the calls.
  void SwitchHeight(bool Value) override { Switches.push_back(Value); }
  bool Expanded = true;
  std::vector<bool> Switches;

protected:
  // Adds the collapse interface in front of what TPanel answers. The static_cast has to stay: with
  // two bases the interface part may lie at another address than the panel, and a void* carries no
  // type to correct that later.
  void* InterfaceOf(const GUID& IID) override {
    if (IID == IXPPanelCollapse::IID) return static_cast<IXPPanelCollapse*>(this);
    return TPanel::InterfaceOf(IID);
  }
};
QW_CLASS_IMPL(TCollapsePanel, "XPExtCtrls_test")

TEST_F(XPExtCtrls, NotchDotsSitCentredInAColumnOrRow) {
  TSurfaceCanvas S(5, 100);
  S.Canvas.Brush()->SetColor(clSilver);
  S.Canvas.FillRect({0, 0, 5, 100});
  // Nine dots, four pixels apart, take 36 rows, so the column starts at (100 - 36) / 2 = 32 and
  // ends before 68. Across, three pixels in a width of 5 leave one free on either side, hence x
  // from 1 to 3.
  XPDrawNotch(&S.Canvas, 5, 100, 9, true);
  int Dots = 0;
  for (int Y = 0; Y < 100; ++Y)
    for (int X = 0; X < 5; ++X) {
      const bool Ink = S.Surface.At(X, Y) != COLORREF(ColorToRGB(clSilver));
      Dots += Ink;
      if (Ink) {
        EXPECT_GE(X, 1);
        EXPECT_LE(X, 3);
        EXPECT_GE(Y, 32);
        EXPECT_LT(Y, 32 + 36);
      }
    }
  // Seven inked pixels to a dot make 63, the same number the gallery test takes off the splitter's
  // area.
  EXPECT_EQ(Dots, 9 * 7);
  // The next three lines walk down the first dot's diagonal from dark to light. A COLORREF keeps
  // blue in the high byte, so 0x404020 is red 0x20, green 0x40, blue 0x40.
  EXPECT_EQ(S.Surface.At(1, 32), COLORREF(0x404020));
  EXPECT_EQ(S.Surface.At(2, 33), COLORREF(0x808060));
  EXPECT_EQ(S.Surface.At(3, 34), COLORREF(0xFFFFFF));
  EXPECT_EQ(S.Surface.At(1, 36), COLORREF(0x404020)) << "the next dot, four pixels on";
}

TEST_F(XPExtCtrls, LinkLabelsMapOntoTheLabelsLink) {
  TXPURLLabel U(nullptr);
  // The flag has to follow the link style: setting it turns it on, and choosing xlsNavigate
  // afterwards turns it off again without the flag being touched.
  EXPECT_FALSE(U.OpenInInternetExplorer());
  EXPECT_EQ(U.LinkStyle(), xlsNavigateInNewWindow);
  U.SetOpenInInternetExplorer(true);
  EXPECT_TRUE(U.OpenInInternetExplorer());
  U.SetLinkStyle(xlsNavigate);
  EXPECT_FALSE(U.OpenInInternetExplorer());
  U.SetURL("https://example.org/");
  EXPECT_EQ(U.LinkAddress(), "https://example.org/");
  EXPECT_TRUE(U.HotTrack()->TrackCursor());
  EXPECT_FALSE(U.HotTrack()->TrackFontColor());
  TXPHotLink H(nullptr);
  EXPECT_EQ(H.GetTextLeftOffset(), 0);
  TBitmap G;
  G.SetSize(16, 16);
  H.SetGlyph(&G);
  // The glyph's 16 pixels plus a gap of 3; without a glyph the offset was 0.
  EXPECT_EQ(H.GetTextLeftOffset(), 19);
  EXPECT_EQ(H.Cursor(), crHandPoint);
  H.SetHotFontColor(clRed);
  EXPECT_EQ(H.HotTrack()->HotFontColor(), clRed);
  // Streamed by their own names.
  U.SetName("Url");
  TStringStream S("");
  S.WriteComponent(&U);
  // Writing leaves the position at the end, so without this step the read would find nothing.
  S.SetPosition(0);
  TXPURLLabel Copy(nullptr);
  S.ReadComponent(&Copy);
  EXPECT_EQ(Copy.URL(), "https://example.org/");
  EXPECT_FALSE(Copy.OpenInInternetExplorer());
}

TEST_F(XPExtCtrls, CollapseButtonsSwitchTheirPanelOnce) {
  std::unique_ptr<TForm> F(new TForm(Application, 0));
  // The form owns the panel and the panel owns its buttons, so destroying F frees them and no
  // delete is needed.
  auto* Panel = new TCollapsePanel(F.get());
  Panel->SetParent(F.get());
  Panel->SetBounds(10, 10, 200, 100);
  auto* Expand = new TXPTransButton(Panel, cXPPanelExpandBtn, true);
  Expand->SetParent(Panel);
  auto* Close = new TXPTransButton(Panel, cXPPanelExpandBtn, false);
  Close->SetParent(Panel);
  // Moved clear of Expand, which sits at the left edge, so that a click at either centre reaches
  // one button.
  Close->SetLeft(40);
  // Both buttons cut the same 32-pixel strip: the inversible one into four images of 8, the other
  // into two of 16.
  EXPECT_EQ(Expand->Bitmap()->Width(), 32);
  EXPECT_EQ(Expand->Width(), 8);
  EXPECT_EQ(Expand->Height(), 8);
  EXPECT_EQ(Close->Width(), 16) << "a two-image button";
  int Clicks = 0;
  Expand->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  Close->OnClick = TNotifyEvent([&](TObject*) { ++Clicks; });
  F->Show();
  Pump();
  InjectClick(mbLeft, Centre(Expand));
  Pump();
  EXPECT_TRUE(Expand->Inverted());
  // The panel is told the new Inverted value: true after this click, then false once
  // SetInverted(false) turns it back.
  EXPECT_EQ(Panel->Switches, std::vector<bool>{true});
  EXPECT_EQ(Clicks, 1);
  Expand->SetInverted(false);
  EXPECT_EQ(Panel->Switches, (std::vector<bool>{true, false}));
  EXPECT_EQ(Clicks, 2) << "a program's change clicks once too";
  // Inverted is false already, so there is no change to report and no further click.
  Expand->SetInverted(false);
  EXPECT_EQ(Clicks, 2);
  InjectClick(mbLeft, Centre(Close));
  Pump();
  EXPECT_FALSE(Close->Inverted());
  EXPECT_EQ(Clicks, 3);
  EXPECT_EQ(Panel->Switches.size(), 2u) << "a button that is not inversible only clicks";
  // An unknown strip name must raise an exception and not pass quietly.
  EXPECT_THROW(Close->UpdateGlyph("NO SUCH STRIP"), EResNotFound);
}

TEST_F(XPExtCtrls, TheBrowserAnswersItsHostAndShowsThatPagesAreNotAvailable) {
  EXPECT_EQ(FindClass("TxpWebBrowser"), TxpWebBrowser::StaticClass());
  TxpWebBrowser B(nullptr);
  void* P = nullptr;
  // An ASSERT, because P is used right below. P is a void*, so it may be cast to no other type
  // than the interface asked for.
  ASSERT_TRUE(B.GetInterface(IDocHostUIHandler::IID, &P));
  auto* H = static_cast<IDocHostUIHandler*>(P);
  TDocHostUIInfo Info;
  EXPECT_EQ(H->GetHostInfo(&Info), S_OK);
  EXPECT_EQ(Info.cbSize, sizeof(TDocHostUIInfo));
  EXPECT_EQ(Info.dwFlags, DOCHOSTUIFLAG_NO3DBORDER);
  EXPECT_EQ(Info.dwDoubleClick, DOCHOSTUIDBLCLK_DEFAULT);
  EXPECT_EQ(H->ShowContextMenu(0, nullptr, nullptr, nullptr), S_FALSE);
  EXPECT_EQ(H->ShowUI(0, nullptr, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(H->ResizeBorder(nullptr, nullptr, false), S_FALSE);
  EXPECT_EQ(H->TranslateUrl(0, nullptr, nullptr), E_FAIL);
  // Out starts as a live pointer, so the null found afterwards proves that the call cleared it
  // even while failing. The same is done for FilterDataObject.
  IInterface* Out = &B;
  EXPECT_EQ(H->GetExternal(&Out), E_FAIL);
  EXPECT_EQ(Out, nullptr);
  Out = &B;
  EXPECT_EQ(H->FilterDataObject(nullptr, &Out), S_FALSE);
  EXPECT_EQ(Out, nullptr);
  B.Navigate(u"https://example.org/");
  // The address is kept as given, although the control has just a notice to show for it.
  EXPECT_EQ(B.LocationURL(), u"https://example.org/");
  EXPECT_NE(B.NotAvailableText().find(u"not available"), WideString::npos);
}

TEST_F(XPExtCtrls, GalleryInBothLooks) {
  for (bool Themed : {false, true}) {
    // Set before the form is made, so that the controls are created and painted in one look.
    SetXPThemesEnabled(Themed);
    std::unique_ptr<TForm> F(new TForm(Application, 0));
    F->SetCaption(Themed ? "Extended controls (themed)" : "Extended controls (classic)");
    F->SetBounds(20, 20, 420, 260);
    auto* Split = new TXPSplitter(F.get());
    Split->SetName("Split");
    Split->SetParent(F.get());
    Split->SetWidth(6);
    Split->SetDrawNotch(true);
    auto* Solid = new TXPSplitter(F.get());
    Solid->SetName("Solid");
    Solid->SetParent(F.get());
    Solid->SetAlign(alRight);
    Solid->SetWidth(6);
    Solid->SetTransparent(false);
    Solid->SetDrawNotch(true);
    // The name serves as caption too, and it is the key by which Count finds the link later.
    auto Link = [&](const char* Name, Integer Y) {
      auto* L = new TXPHotLink(F.get());
      L->SetName(Name);
      L->SetParent(F.get());
      L->SetLeft(20);
      L->SetTop(Y);
      L->SetCaption(Name);
      return L;
    };
    Link("Normal", 10);
    // Sending the message directly makes the link hot wherever the real pointer stands.
    Link("Hot", 30)->Perform(CM_MOUSEENTER, 0, 0);
    Link("Disabled", 50)->SetEnabled(false);
    auto* Url = new TXPURLLabel(F.get());
    Url->SetParent(F.get());
    Url->SetBounds(20, 70, 150, 16);
    Url->SetCaption("https://example.org/");
    auto Button = [&](const char* Name, Integer X, bool Hot, bool Inverted) {
      auto* B = new TXPTransButton(F.get(), cXPPanelExpandBtn, true);
      B->SetName(Name);
      B->SetParent(F.get());
      B->SetLeft(X);
      B->SetTop(95);
      if (Hot) B->Perform(CM_MOUSEENTER, 0, 0);
      B->SetInverted(Inverted);
      return B;
    };
    Button("Up", 20, false, false);
    Button("UpHot", 40, true, false);
    Button("Down", 60, false, true);
    auto* Web = new TxpWebBrowser(F.get());
    Web->SetName("Web");
    Web->SetParent(F.get());
    Web->SetBounds(20, 120, 360, 90);
    F->Show();
    Pump();
    const std::string Png =
        std::string(QW_DOCS_IMAGES) + (Themed ? "/controls-extctrls-themed.png" : "/controls-extctrls-classic.png");
    ASSERT_TRUE(SaveWindowToPNG(F->Handle(), Png));
    const TWindowShot Shot(F->Handle());
    // Counts the pixels of a named control that lie within Tolerance of the wanted colour. The
    // name must be one set above: FindComponent returns null for an unknown one, and the
    // static_cast does not check.
    auto Count = [&](const char* Name, COLORREF Wanted, int Tolerance) {
      return Shot.Count(static_cast<TControl*>(F->FindComponent(Name)), Wanted, Tolerance);
    };
    auto Sys = SysRGB;
    SCOPED_TRACE(Themed ? "themed" : "classic");
    EXPECT_EQ(Count("Split", 0x404020, 0), 27) << "nine dots, three dark pixels each";
    // Split is left transparent, so apart from its 63 inked pixels the form's face must show
    // through unchanged.
    EXPECT_EQ(Count("Split", Sys(clBtnFace), 0), Split->Width() * Split->Height() - 63) << "otherwise the form";
    EXPECT_EQ(Count("Solid", 0x404020, 0), 27);
    // Letters have no fixed pixel count, so the hot link needs more than 10 pixels near the colour
    // and the cold one must have none.
    EXPECT_GT(Count("Hot", Sys(clHotLight), 60), 10) << "the hot colour";
    EXPECT_EQ(Count("Normal", Sys(clHotLight), 60), 0);
    EXPECT_GT(Count("UpHot", 0xE5A23C, 0), 10) << "the hot image";
    EXPECT_EQ(Count("Up", 0xE5A23C, 0), 0);
    EXPECT_EQ(Count("Up", clFuchsia, 0), 0) << "the strip's corner colour is transparent";
    EXPECT_GT(Count("Web", Sys(clGrayText), 40), 50) << "the not-available text";
  }
}

}  // namespace
}  // namespace qw::test
