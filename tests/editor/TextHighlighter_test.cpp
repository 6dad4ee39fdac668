/*
 * Runs a document's highlight list through its passes and checks what it holds. Registering an
 * item extends the list with its net, unregistering goes by the owning document, and ending a pass
 * hands the collected methods to the window as highlight kinds. The fakes must be wired before
 * registration, which reads the net from them.
 */
#include "TextDocumentFixture.h"
#include "host-contract/RT_Workspace.fakes.h"

namespace qw::test {
namespace {

using namespace RT_Workspace;

class TextHighlighter : public TextDocumentTest {
protected:
  IHighlightedDocument& HL() { return *Doc; }
  // Starts at -1, so a call that writes nothing is not taken for an empty list.
  Integer Count() {
    Integer N = -1;
    HL().HL_ObjectCount(&N);
    return N;
  }
  // Each is declared before what refers to it (the item to its net, the net to the removed item),
  // so that none is released after it is gone.
  TFakeINetItem Removed;
  TFakeINet Net;
  TFakeINetItem Item, Sibling;
};

TEST_F(TextHighlighter, NetItemsBringTheirWholeNet) {
  WithText("U1 R2");
  HL().HL_Register_NetItem(&Item);
  EXPECT_EQ(Count(), 1) << "an item without a net comes alone";

  Item.Results.DM_OwnerNetLogical = &Net;
  Net.Results.DM_AllNetItemCount = 2;
  // Index 0 answers with Item itself, so two net items and one removed item make 3 only if the
  // registered item is not added again.
  Net.On.DM_AllNetItems = [&](Integer I) { return ComPtr<INetItem>(I == 0 ? &Item : &Sibling); };
  Net.Results.DM_RemovedNetItemCount = 1;
  Net.Results.DM_RemovedNetItems = &Removed;
  HL().HL_Begin();
  EXPECT_EQ(Count(), 0);
  HL().HL_Register_NetItem(&Item);
  EXPECT_EQ(Count(), 3) << "the item, its sibling and the removed item, the item once";
  // A non-null start value shows that an index outside 0 to 2 makes the call write null.
  IDMObject* Outside = reinterpret_cast<IDMObject*>(1);
  for (Integer I : {-1, 3}) {
    HL().HL_Objects(I, &Outside);
    EXPECT_EQ(Outside, nullptr) << I;
  }

  Removed.Results.DM_OwnerDocumentFullPath = u"/elsewhere/other.pas";
  HL().HL_UnRegister_Object(&Removed);
  EXPECT_EQ(Count(), 3) << "an object of another document stays";
  // The upper-cased path still counts as this document, so the match ignores case.
  Sibling.Results.DM_OwnerDocumentFullPath = Utf8ToWide(UpperCase(Path));
  HL().HL_UnRegister_Object(&Sibling);
  EXPECT_EQ(Count(), 2);
}

TEST_F(TextHighlighter, ThePassTurnsIntoTheWindowsHighlights) {
  WithText("U1");
  HL().HL_Begin();
  HL().HL_Register_DMObject(&Item);
  HL().HL_HighlightMethod_Add(eHighlight_Graph);
  HL().HL_HighlightMethod_Add(eHighlight_Dim);
  HL().HL_End();
  EXPECT_EQ(Doc->Window()->HighlightKinds(), hkGraph | hkDim);
  EXPECT_EQ(Count(), 0) << "the end of a pass empties the list";
  HL().HL_HighlightMethod_Clear(eHighlight_Graph);
  EXPECT_EQ(Doc->Window()->HighlightKinds(), hkDim);
  HL().HL_Begin();
  EXPECT_EQ(Doc->Window()->HighlightKinds(), 0);
  IDMObject* Chosen = reinterpret_cast<IDMObject*>(1);
  Boolean Result = true;
  HL().HL_XProbeChooseObject(&Chosen, &Result);
  EXPECT_FALSE(Result);
  EXPECT_EQ(Chosen, nullptr);
}

}  // namespace
}  // namespace qw::test
