// Sample slots of declared interfaces: each named operation sits at its slot with its calling
// convention.
#pragma once

#include <gtest/gtest.h>

#include <span>

#include "base/Idl.h"

namespace qw {

struct TSlotSample {
  const char* Interface;
  const char* Op;
  Integer Slot;
  idl::TCallConv Conv;
};

/// Find answers the interface table of a name (nullptr when there is none).
template <class TFind>
void CheckSlotSamples(TFind Find, std::span<const TSlotSample> Samples) {
  for (const TSlotSample& C : Samples) {
    const idl::TInterfaceDesc* I = Find(C.Interface);
    ASSERT_TRUE(I) << C.Interface;
    const idl::TOperationDesc* Op = I->FindOp(C.Op);
    ASSERT_TRUE(Op) << C.Interface << "." << C.Op;
    EXPECT_EQ(Op->Slot, C.Slot) << C.Interface << "." << C.Op;
    EXPECT_EQ(Op->Conv, C.Conv) << C.Interface << "." << C.Op;
  }
}

}  // namespace qw
