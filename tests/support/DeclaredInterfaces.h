// The interfaces of a declaration unit against the host's figures: parent, GUID and the number
// of own operations of each, and that the unit declares no others.
#pragma once

#include <gtest/gtest.h>

#include <span>

#include "base/Guid.h"
#include "base/Idl.h"

namespace qw {

struct TDeclaredInterface {
  const char* Name;
  const char* Parent;
  const char* Guid;
  size_t OwnOps;
};

inline void CheckDeclaredInterfaces(const idl::TUnitDesc& Unit, std::span<const TDeclaredInterface> Declared) {
  EXPECT_EQ(Unit.Interfaces.size(), Declared.size());
  for (const TDeclaredInterface& D : Declared) {
    const idl::TInterfaceDesc* I = Unit.FindInterface(D.Name);
    ASSERT_TRUE(I) << D.Name;
    ASSERT_TRUE(I->Parent) << D.Name;
    EXPECT_STREQ(I->Parent->Name, D.Parent) << D.Name;
    EXPECT_EQ(GUIDToString(I->IID), D.Guid) << D.Name;
    EXPECT_EQ(I->Ops.size(), D.OwnOps) << D.Name;
    EXPECT_EQ(I->FirstSlot, I->Parent->SlotCount) << D.Name;
  }
}

}  // namespace qw
