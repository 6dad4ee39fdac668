// The clipboard object: text in and out, opening nested, components through form streams, the
// formats on offer, and replacing the application's clipboard object.
#include <memory>

#include "base/Component.h"
#include "support/FormTestKit.h"
#include "ui/Clipbrd.h"

namespace qw::test {
namespace {

class Clipboards : public FormTest {};

TEST_F(Clipboards, TextGoesInAndComesOut) {
  TClipboard* C = Clipboard();
  C->SetAsText("first");
  EXPECT_EQ(C->AsText(), "first");
  EXPECT_TRUE(C->HasFormat(CF_TEXT));
  // Inside one opening the first write empties the clipboard, the later ones add.
  C->Open();
  C->SetAsText("second");
  C->Open();
  EXPECT_EQ(C->AsText(), "second");
  C->Close();
  C->Close();
  C->Close();  // one close too many does nothing
  C->Clear();
  EXPECT_EQ(C->AsText(), "");
  EXPECT_FALSE(C->HasFormat(CF_TEXT));
  EXPECT_EQ(C->FormatCount(), 0);
  EXPECT_EQ(C->Formats(0), 0);
}

TEST_F(Clipboards, AComponentComesBackAsANewOneOfTheOwner) {
  TComponent Source(nullptr);
  Source.SetName("Part");
  Source.SetTag(7);
  Clipboard()->SetComponent(&Source);
  EXPECT_TRUE(Clipboard()->HasFormat(CF_COMPONENT()));
  EXPECT_GE(Clipboard()->FormatCount(), 1);
  TComponent Owner(nullptr);
  TComponent* Copy = Clipboard()->GetComponent(&Owner, nullptr);
  ASSERT_NE(Copy, nullptr);
  EXPECT_EQ(Copy->Tag(), 7);
  EXPECT_EQ(Copy->Owner(), &Owner);
  Clipboard()->SetAsText("text only");
  EXPECT_EQ(Clipboard()->GetComponent(&Owner, nullptr), nullptr);
}

TEST_F(Clipboards, AnotherClipboardObjectCanBeInstalled) {
  TClipboard* Original = Clipboard();
  auto* Mine = new TClipboard;
  std::unique_ptr<TClipboard> Old(SetClipboard(Mine));
  EXPECT_EQ(Old.get(), Original);
  EXPECT_EQ(Clipboard(), Mine);
  EXPECT_EQ(Clipboard(), Mine);
  Old.reset(SetClipboard(Old.release()));
  EXPECT_EQ(Old.get(), Mine);
  EXPECT_EQ(Clipboard(), Original);
}

}  // namespace
}  // namespace qw::test
