/*
 * Drives the browser manager over the shared test design. Browse takes an object, makes it current
 * and fills the four related lists, which the getters then read by index. Browsing nil or an
 * object without a browsed kind must clear that state again.
 */
#include "design/BrowserManager.h"

#include <gtest/gtest.h>

#include "ConnectivityDesign.h"

namespace qw {
namespace {

struct BrowserManagerTest : ::testing::Test {
  TConnectivityDesign D;
  TBrowserManager Manager{&D.Project, WideString()};
};

TEST_F(BrowserManagerTest, BrowsingAPinFillsTheFourListsWithCurrentDocuments) {
  Manager.Browse(&D.U2_1);
  ASSERT_TRUE(Manager.GetCurrent());
  EXPECT_EQ(Listing(Manager.ParentInstances()), (std::vector<std::string>{"U2", "  U2A", "  U2B"}));
  EXPECT_EQ(Listing(Manager.ChildInstances()), (std::vector<std::string>{"U2-1"}));
  EXPECT_EQ(Listing(Manager.ParentNets()), (std::vector<std::string>{"DATA"}));
  EXPECT_EQ(Manager.GetChildNetCount(), 5);
  EXPECT_EQ(Manager.GetParentNetsCaption(), u"U2-1 belongs to net");
  // Objects made directly by a kind get their current document from the manager's refresh.
  for (const TBrowsedList* List :
       {&Manager.ParentInstances(), &Manager.ChildInstances(), &Manager.ParentNets(), &Manager.ChildNets()})
    for (const auto& Object : *List) EXPECT_EQ(Object->CurrentDocument().Get(), &D.A);
  EXPECT_EQ(Manager.GetCurrentDocument().Get(), &D.A);
  EXPECT_EQ(Manager.GetTopLevelDocument().Get(), &D.Top);
}

TEST_F(BrowserManagerTest, GettersAnswerNilOutsideTheLists) {
  Manager.Browse(&D.U2_1);
  // The count is one past the last valid index, so this line and the -1 below probe both ends of
  // the range.
  EXPECT_EQ(Manager.GetChildNet(Manager.GetChildNetCount()), nullptr);
  EXPECT_EQ(Manager.GetParentInstance(-1), nullptr);
  EXPECT_EQ(Manager.GetChildInstance(0)->GetObject(), static_cast<RT_Workspace::IDMObject*>(&D.U2_1));
}

TEST_F(BrowserManagerTest, BrowsingNothingOrAnUnknownKindEmptiesTheManager) {
  for (RT_Workspace::IDMObject* Object :
       {static_cast<RT_Workspace::IDMObject*>(nullptr), static_cast<RT_Workspace::IDMObject*>(&D.Project)}) {
    // DATA is browsed first in both rounds so that there is something to clear; without the check
    // that its child nets exceed 0, the empty result could pass by accident.
    Manager.Browse(&D.Data);
    ASSERT_GT(Manager.GetChildNetCount(), 0);
    Manager.Browse(Object);
    EXPECT_EQ(Manager.GetCurrent(), nullptr);
    // Counts are not negative, so a sum of 0 means four empty lists.
    EXPECT_EQ(Manager.GetParentInstanceCount() + Manager.GetChildInstanceCount() + Manager.GetParentNetCount() +
                  Manager.GetChildNetCount(),
              0);
    EXPECT_EQ(Manager.GetChildNetsCaption(), u"");
  }
}

}  // namespace
}  // namespace qw
