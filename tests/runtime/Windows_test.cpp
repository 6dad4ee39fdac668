/*
 * Covers window helpers on a simulated screen: message objects, form placements kept in the
 * registry, parent backgrounds and clip regions. Placement tests save from one form and load into
 * another of the same class, so what arrives must have gone through the registry. Drawing tests
 * paint in contrasting colours and read single pixels back. Clip tests follow a strict save, draw,
 * restore sequence, because one variable holds the saved region throughout.
 */
#include "runtime/Windows.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/Registry.h"
#include "platform/Gdi.h"
#include "platform/Messages.h"
#include "platform/Screen.h"
#include "support/FormTestKit.h"
#include "support/TestSupport.h"
#include "runtime/Startup.h"
#include "ui/Forms.h"
#include "ui/ExtCtrls.h"
#include "ui/Graphics.h"

namespace qw {

namespace {

// Two classes that differ in nothing but name, since placements are stored under the class name.
class TPlacedA : public TForm {
  QW_CLASS(TPlacedA, TForm)
public:
  explicit TPlacedA(TComponent* AOwner) : TForm(AOwner, 0) {}
};
class TPlacedB : public TForm {
  QW_CLASS(TPlacedB, TForm)
public:
  explicit TPlacedB(TComponent* AOwner) : TForm(AOwner, 0) {}
};

}  // namespace

QW_CLASS_IMPL(TPlacedA, "Rt_Util_Windows_test")
QW_CLASS_IMPL(TPlacedB, "Rt_Util_Windows_test")

namespace {

class WindowsTest : public test::FormTest {
protected:
  void TearDown() override {
    // The monitor layout is shared by all tests, so the plain single screen comes back before the
    // form fixture shuts down.
    ConfigureScreen({{{0, 0, 1920, 1080}, {}}});
    Finalize_Rt_Util_Windows();
    test::FormTest::TearDown();
  }
  // Must stay above Home, whose initial value is a path inside this folder; members are
  // initialised in the order they are declared.
  test::TTempFolder Temp;
  test::TEnvScope Home{"QUILLWORK_HOME", Temp.Path("home").c_str()};
};

TEST_F(WindowsTest, WndProcObjectsHandTheirMessagesToTheEvent) {
  TCustomWndProcObject Plain;
  ASSERT_NE(Plain.Handle, 0u);
  SendMessage(Plain.Handle, WM_SETTEXT, 0, LPARAM("abc"));
  EXPECT_EQ(SendMessage(Plain.Handle, WM_GETTEXTLENGTH, 0, 0), 3) << "the default window procedure answers";

  TCustomWndProcObject Object;
  std::vector<UINT> Seen;
  Object.OnMessage = [&](TMessage& M, bool& Handled) {
    Seen.push_back(M.Msg);
    // Setting Handled ends the matter, and the result goes back to the sender. Other messages are
    // noted but fall through to the default procedure.
    if (M.Msg == WM_USER + 1) M.Result = 42, Handled = true;
  };
  EXPECT_EQ(SendMessage(Object.Handle, WM_USER + 1, 0, 0), 42);
  SendMessage(Object.Handle, WM_SETTEXT, 0, LPARAM("xy"));
  EXPECT_EQ(SendMessage(Object.Handle, WM_GETTEXTLENGTH, 0, 0), 2) << "unhandled ones go on";
  EXPECT_EQ(Seen.size(), 3u);
  // Creating and destroying another object must leave this window alive.
  const HWND Handle = Object.Handle;
  { TCustomWndProcObject Gone; }
  EXPECT_TRUE(IsWindow(Handle));
}

TEST_F(WindowsTest, MonitorsAndStoredPlacements) {
  // The first monitor keeps a strip of 40 at the bottom out of its work area. An empty work area
  // stands for the whole monitor, as the centring on the second one shows.
  ConfigureScreen({{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}, {{1920, 0, 3200, 1024}, {}}});
  MONITORINFO Info;
  GetMonitorInfoForPoint({9000, 500}, Info);
  EXPECT_EQ(Info.cbSize, sizeof(MONITORINFO));
  EXPECT_EQ(Info.rcMonitor, (TRect{1920, 0, 3200, 1024})) << "the nearest monitor";
  GetMonitorInfoForPoint({-50, 2000}, Info);
  EXPECT_EQ(Info.rcWork, (TRect{0, 0, 1920, 1040}));

  SetFormsRegistryKey("Software\\Verdane2004\\Orrery\\Forms");
  std::unique_ptr<TPlacedA> A(new TPlacedA(nullptr));
  A->SetBounds(100, 120, 300, 200);
  // The flags choose size and position, in that order, for saving as well as loading.
  SaveFormPlacement(A.get(), true, true);
  TRegistry Reg;
  ASSERT_TRUE(Reg.OpenKeyReadOnly("\\Software\\Verdane2004\\Orrery\\Forms\\TPlacedA"));
  EXPECT_EQ(Reg.ReadInteger("Width"), 300);

  std::unique_ptr<TPlacedA> Again(new TPlacedA(nullptr));
  Again->SetBounds(10, 20, 50, 60);
  LoadFormPlacement(Again.get(), true, false);
  EXPECT_EQ(Again->BoundsRect(), (TRect{10, 20, 310, 220})) << "size only";
  LoadFormPlacement(Again.get(), true, true);
  EXPECT_EQ(Again->BoundsRect(), (TRect{100, 120, 400, 320}));
  std::unique_ptr<TPlacedB> B(new TPlacedB(nullptr));
  B->SetBounds(30, 40, 70, 80);
  LoadFormPlacement(B.get(), true, true);
  // Nothing is stored for this class, so the form keeps its bounds: 30 + 70 = 100 and 40 + 80 =
  // 120.
  EXPECT_EQ(B->BoundsRect(), (TRect{30, 40, 100, 120})) << "another class shares nothing";

  // A placement stored on a monitor that is gone comes back centred on the nearest one.
  A->SetBounds(5000, 900, 300, 200);
  SaveFormPlacement(A.get(), false, true);
  LoadFormPlacement(Again.get(), true, true);
  // The second monitor is 1280 by 1024: left is 1920 + (1280 - 300) / 2 = 2410, top is (1024 -
  // 200) / 2 = 412.
  EXPECT_EQ(Again->BoundsRect(), (TRect{2410, 412, 2710, 612}));
  A->SetBounds(-900, -700, 300, 200);
  SaveFormPlacement(A.get(), false, true);
  LoadFormPlacement(Again.get(), true, true);
  // The height used is 1040, not 1080: (1040 - 200) / 2 = 420.
  EXPECT_EQ(Again->BoundsRect(), (TRect{810, 420, 1110, 620})) << "centred in the work area";
  A->SetBounds(-5000, 0, 300, 2000);
  SaveFormPlacement(A.get(), true, true);
  LoadFormPlacement(Again.get(), true, true);
  // Centring would give (1040 - 2000) / 2 = -480, which would put the caption out of reach, so the
  // top is held at 0.
  EXPECT_EQ(Again->BoundsRect(), (TRect{810, 0, 1110, 2000})) << "taller than the monitor: from its top";
  // Puts the stored size back to 300 by 200. The next save writes the position alone and would
  // otherwise leave the height of 2000 in place.
  A->SetBounds(0, 0, 300, 200);
  SaveFormPlacement(A.get(), true, true);
  A->SetBounds(1800, 500, 300, 200);
  SaveFormPlacement(A.get(), false, true);
  LoadFormPlacement(Again.get(), true, true);
  EXPECT_EQ(Again->BoundsRect(), (TRect{1800, 500, 2100, 700})) << "across two monitors it stays";
}

TEST_F(WindowsTest, ParentBackgroundsShowBehindAControl) {
  std::unique_ptr<TPlacedB> Form(new TPlacedB(nullptr));
  Form->SetBounds(0, 0, 200, 200);
  Form->SetColor(clRed);
  auto* Panel = new TPanel(Form.get());
  Panel->SetParent(Form.get());
  Panel->SetBounds(10, 20, 30, 30);
  Form->Show();
  TBitmap B;
  B.SetSize(30, 30);
  // White first, so that red pixels can only come from the parent's painting. Opposite corners are
  // checked to show that it fills the whole bitmap.
  B.Canvas()->Brush()->SetColor(clWhite);
  B.Canvas()->FillRect({0, 0, 30, 30});
  PaintParentBackground(Panel, B.Canvas()->Handle());
  EXPECT_EQ(B.Canvas()->Pixels(0, 0), clRed);
  EXPECT_EQ(B.Canvas()->Pixels(29, 29), clRed);
  // Starts at a value the check rejects, so a call that fills in nothing can't pass.
  TPoint Org{-1, -1};
  GetWindowOrgEx(B.Canvas()->Handle(), &Org);
  EXPECT_EQ(Org, (TPoint{0, 0})) << "the origin is put back";
}

TEST(ClipRegions, SaveNarrowAndRestore) {
  TBitmap B;
  B.SetSize(10, 10);
  // Read past the clip region, straight from the pixels.
  const auto At = [&](Integer X, Integer Y) {
    // Bitmap pixels hold red in the high byte and TColor holds it in the low one, so the outer
    // bytes swap: 0xFF0000 becomes 0x0000FF, which is clRed.
    const auto P = static_cast<const LongWord*>(B.ScanLine(Y))[X];
    return TColor((P >> 16 & 0xFF) | (P & 0xFF00) | (P & 0xFF) << 16);
  };
  const HDC DC = B.Canvas()->Handle();
  const auto Fill = [&](TColor C) {
    const HBRUSH Brush = CreateSolidBrush(COLORREF(C));
    FillRect(DC, {0, 0, 10, 10}, Brush);
    DeleteObject(Brush);
  };
  Fill(clWhite);
  // A nonzero start value proves that the save writes zero when there is no region.
  HRGN Saved = HRGN(1);
  ClipRectSave(DC, {2, 2, 5, 5}, Saved, true);
  EXPECT_EQ(Saved, HRGN(0)) << "no clip region before";
  Fill(clRed);
  EXPECT_EQ(At(3, 3), clWhite) << "excluded";
  EXPECT_EQ(At(7, 7), clRed);
  ClipRegionRestore(DC, Saved);
  Fill(clBlue);
  EXPECT_EQ(At(3, 3), clBlue) << "clipping removed";

  IntersectClipRect(DC, 0, 0, 6, 6);
  // False narrows instead of excluding: 4 to 10 within the caller's 0 to 6 leaves 4 to 6, so (5,
  // 5) is painted and (3, 3) is not.
  ClipRectSave(DC, {4, 4, 10, 10}, Saved, false);
  EXPECT_NE(Saved, HRGN(0));
  Fill(clLime);
  EXPECT_EQ(At(5, 5), clLime);
  EXPECT_EQ(At(3, 3), clBlue);
  ClipRegionRestore(DC, Saved);
  Fill(clRed);
  EXPECT_EQ(At(3, 3), clRed) << "the caller's region is back";
  EXPECT_EQ(At(5, 5), clRed);
  EXPECT_EQ(At(7, 7), clBlue) << "outside both";

  const HRGN Region = CreateRectRgn(0, 0, 2, 2);
  ClipRegionSave(DC, Region, Saved, RGN_AND);
  // The device context works on its own copy of a clip region, so the caller can delete this one
  // at once.
  DeleteObject(Region);
  Fill(clWhite);
  EXPECT_EQ(At(1, 1), clWhite);
  EXPECT_EQ(At(3, 3), clRed);
  ClipRegionRestore(DC, Saved);
  // Restoring brought back the 0 to 6 region set earlier in the test; this removes it as well.
  SelectClipRgn(DC, 0);
}

}  // namespace

}  // namespace qw
