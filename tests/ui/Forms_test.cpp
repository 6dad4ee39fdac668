#include "FormTestKit.h"

#include "ui/ExtCtrls.h"
#include "ui/StdCtrls.h"

namespace qw::test {
namespace {

class Align : public FormTest {};

TEST_F(Align, TopBottomAndClientShareTheClientArea) {
  std::unique_ptr<TForm> F(new TForm(nullptr, 0));
  F->SetBorderStyle(bsSizeable);
  F->SetBounds(10, 10, 300, 200);
  auto* Top = new TPanel(F.get());
  Top->SetParent(F.get());
  Top->SetHeight(41);
  Top->SetAlign(alTop);
  auto* List = new TListBox(F.get());
  List->SetParent(F.get());
  List->SetAlign(alClient);
  auto* Bottom = new TPanel(F.get());
  Bottom->SetParent(F.get());
  Bottom->SetHeight(30);
  Bottom->SetAlign(alBottom);
  F->HandleNeeded();
  TRect C = F->ClientRect();
  EXPECT_EQ(Top->BoundsRect(), TRect(0, 0, C.Right, 41));
  EXPECT_EQ(Bottom->BoundsRect(), TRect(0, C.Bottom - 30, C.Right, C.Bottom));
  EXPECT_EQ(List->BoundsRect(), TRect(0, 41, C.Right, C.Bottom - 30));
  F->SetBounds(10, 10, 400, 300);
  C = F->ClientRect();
  EXPECT_EQ(List->BoundsRect(), TRect(0, 41, C.Right, C.Bottom - 30));
  EXPECT_EQ(Bottom->Top(), C.Bottom - 30);
}

}  // namespace
}  // namespace qw::test
