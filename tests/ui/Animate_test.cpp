// The animation control without a clip player: it keeps what it is told to play, and every way
// of opening or playing a clip fails with the same clear error.
#include <functional>
#include <memory>

#include "base/Exceptions.h"
#include "support/FormTestKit.h"
#include "ui/Animate.h"

namespace qw::test {
namespace {

class Animate : public FormTest {};

TEST_F(Animate, KeepsItsClipAndRefusesToPlayIt) {
  TForm F(Application, 0);
  auto* A = new TAnimate(&F);
  A->SetParent(&F);
  A->SetFileName("copy.avi");
  A->SetCommonAVI(aviCopyFiles);
  A->SetRepetitions(3);
  EXPECT_EQ(A->FileName(), "copy.avi");
  EXPECT_EQ(A->CommonAVI(), aviCopyFiles);
  EXPECT_EQ(A->FrameCount(), 0);
  const std::function<void()> Attempts[] = {[&] { A->SetActive(true); }, [&] { A->SetOpen(true); },
                                            [&] { A->Play(1, 5, 0); }, [&] { A->Seek(2); }};
  for (const auto& Attempt : Attempts) {
    try {
      Attempt();
      ADD_FAILURE() << "a clip played";
    } catch (const EInvalidOperation& E) {
      EXPECT_EQ(E.Message, "Animations cannot be played: there is no video clip player on this system");
    }
  }
  EXPECT_FALSE(A->Active());
  EXPECT_FALSE(A->Open());
  // Switching off, stopping and resetting have nothing to undo.
  A->SetActive(false);
  A->Stop();
  A->Reset();
}

}  // namespace
}  // namespace qw::test
