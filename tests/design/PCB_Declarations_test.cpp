/*
 * Checks the interface tables of three RT_PCB units against fixed totals, sampled slots and
 * declared identities. Lookups go through Find, which searches the units in PCBUnits in order, so
 * an interface outside that array is invisible to counts and samples alike. The counts and first
 * slots guard the layout as a whole, since one operation added or lost in a parent moves the slots
 * of its descendants. The identity checks concern the C++ types instead and are partly settled at
 * compile time.
 */
#include <gtest/gtest.h>

#include "base/Idl.h"
#include "design/PCB.h"
#include "design/RT_PCB.fakes.h"
#include "design/RT_PCBProcs.fakes.h"
#include "design/RT_PCB_Objects.fakes.h"
#include "design/RT_PCB_Rules.fakes.h"
#include "support/SlotSamples.h"

namespace qw {

using namespace RT_PCB;

namespace {

const idl::TUnitDesc* const PCBUnits[] = {&idl::Unit_RT_PCB, &idl::Unit_RT_PCB_Rules, &idl::Unit_RT_PCB_Objects};

// Gives the first match in the order of PCBUnits, or null when no unit has the name. The tests
// that call it directly dereference the result, so a name passed there must exist in one of the
// units.
const idl::TInterfaceDesc* Find(std::string_view Name) {
  for (const idl::TUnitDesc* U : PCBUnits)
    if (const idl::TInterfaceDesc* I = U->FindInterface(Name)) return I;
  return nullptr;
}

TEST(PCBDeclarations, InterfaceAndOperationCounts) {
  size_t Interfaces = 0, Slots = 0, Named = 0;
  for (const idl::TUnitDesc* U : PCBUnits) {
    EXPECT_STREQ(U->Name, "RT_PCB");
    Interfaces += U->Interfaces.size();
    for (const idl::TInterfaceDesc* I : U->Interfaces) {
      Slots += I->Ops.size();
      // The bool adds 0 or 1, so Named leaves out the reserved slots that Slots still counts.
      for (const idl::TOperationDesc& Op : I->Ops) Named += !Op.IsReserved();
      // SlotCount includes the inherited slots. IPCB_Board starts at 129 and ends at 284, so it
      // must list 155 operations of its own. ASSERT stops at the first broken interface, as later
      // totals would mean nothing.
      ASSERT_EQ(I->FirstSlot + I->Ops.size(), I->SlotCount) << I->Name;
      ASSERT_EQ(I->FirstSlot, I->Parent->SlotCount) << I->Name;
    }
  }
  EXPECT_EQ(idl::Unit_RT_PCB.Interfaces.size(), 40u);
  EXPECT_EQ(idl::Unit_RT_PCB_Rules.Interfaces.size(), 58u);
  EXPECT_EQ(idl::Unit_RT_PCB_Objects.Interfaces.size(), 51u);
  EXPECT_EQ(Interfaces, 149u);
  // The listed slot ranges hold 2294 slots. Six more lie outside them: slot 13 of the layer
  // iterator, 36 and 37 of the layer set, 7 and 8 of the factory and the wide-string list's add
  // method at 3; and one is the mechanical layer's pair query. 2263 operations are script-visible,
  // 17 more are the unlisted operations that the module or the host's PCB server implements or calls.
  EXPECT_EQ(Slots, 2301u);
  // 2263 and 17 make 2280, which leaves 21 of the 2301 slots reserved.
  EXPECT_EQ(Named, 2280u);
  EXPECT_EQ(idl::Unit_RT_PCB.Enums.size(), 91u);
  EXPECT_EQ(idl::Unit_RT_PCB.Sets.size(), 5u);
}

TEST(PCBDeclarations, SampleSlots) {
  using enum idl::TCallConv;
  // Slots are absolute, with inherited operations counted in: GetState_Gap at 161 is the first
  // operation that IPCB_ClearanceConstraint adds itself.
  const TSlotSample Cases[] = {
      {"IPCB_Board", "GetState_FileName", 130, Safecall},
      {"IPCB_Primitive", "GetState_Board", 3, Safecall},
      {"IPCB_Rule", "GetState_Scope1Expression", 129, Safecall},
      {"IPCB_ClearanceConstraint", "GetState_Gap", 161, Safecall},
      {"IPCB_LayerSet", "Contains", 3, Direct},
      {"IPCB_LayerSet", "IncludeA", 7, Direct},
      {"IPCB_LayerSet", "SerializeToString", 35, Direct},
      {"IPCB_LayerIterator", "AddFilter_LayerSet", 12, Direct},
      {"IPCB_LayerListIterator", "GetIndex", 16, Direct},
      {"IPCB_LayerUtils", "LayerIterator_PossibleVelmontLayers", 8, Safecall},
      {"IPCB_Factory", "CreateLayerSet", 3, Safecall},
      {"IPCB_Factory", "AllLayers", 5, Direct},
      {"IPCB_Net", "ConnectivelyInValidate", 171, Direct},
      {"IPCB_Net", "CancelGroupWarehouseRegistration", 172, Safecall},
      {"IPCB_ServerInterface", "CreatePCBWideStringList", 40, Safecall},
      {"IPCB_WideStrings", "BeginUpdate", 4, Safecall},
      {"IPCB_Pad2", "SetState_StackCRPctOnLayer", 214, Safecall},
      {"IPCB_BoardOutline", "GetState_HitPrimitive", 216, Safecall},
  };
  CheckSlotSamples(Find, Cases);
  // A first slot is the number of inherited slots, so a wrong parent or an operation lost further
  // up shows here even when the interface's own list is right.
  const std::pair<const char*, Integer> FirstSlots[] = {
      {"IPCB_Rule", 129},
      {"IPCB_ObjectClass", 129},
      {"IPCB_ClearanceConstraint", 161},
      {"IPCB_CheckNetAntennaeRule", 161},
      {"IPCB_DifferentialPairsRoutingRule2", 169},
      {"IPCB_Board", 129},
      {"IPCB_Net", 147},
      {"IPCB_RadialDiameterDimension", 228},
      {"IPCB_BoardOutline", 216},
      {"IPCB_LayerListIterator", 14},
      {"IPCB_Model", 3},
  };
  for (auto [Name, First] : FirstSlots) EXPECT_EQ(Find(Name)->FirstSlot, First) << Name;
  EXPECT_EQ(Find("IPCB_Board")->SlotCount, 284);
  EXPECT_EQ(Find("IPCB_Primitive")->SlotCount, 129);
  EXPECT_EQ(Find("IPCB_LayerSet")->SlotCount, 38);
  // OpAt takes the absolute slot, here the last but one of 38. Wrapping the expected name in a
  // string_view makes this a comparison of text, not of addresses.
  EXPECT_EQ(Find("IPCB_LayerSet")->OpAt(36)->Name, std::string_view("Include"));
}

TEST(PCBDeclarations, PropertiesReachTheirAccessors) {
  const idl::TInterfaceDesc* I = Find("IPCB_LayerListIterator");
  // Stops the test on a wrong count, so that the two indexed reads below stay in range.
  ASSERT_EQ(I->Props.size(), 2u);
  EXPECT_STREQ(I->Props[0].Name, "Forward");
  EXPECT_STREQ(I->Props[0].Setter, "SetForward");
  EXPECT_STREQ(I->Props[1].Name, "Index");
  EXPECT_EQ(I->Props[1].Setter, nullptr);
  const idl::TInterfaceDesc* Contour = Find("IPCB_Contour");
  // Searched by name, so the place of x among the properties of IPCB_Contour is left open.
  for (const idl::TPropertyDesc& P : Contour->Props)
    if (std::string_view(P.Name) == "x") {
      EXPECT_STREQ(P.Getter, "GetState_PointX");
      EXPECT_EQ(P.IndexCount, 1);
    }
}

TEST(PCBDeclarations, EveryOperationSitsAtItsSlot) {
  std::vector<std::string> Errors;
  idl::CheckSlots_RT_PCB(Errors);
  idl::CheckSlots_RT_PCB_Rules(Errors);
  idl::CheckSlots_RT_PCB_Objects(Errors);
  idl::CheckSlots_RT_PCBProcs(Errors);
  // The message is evaluated only when the expectation fails, which means Errors has an entry, so
  // front() is not called on an empty vector.
  EXPECT_TRUE(Errors.empty()) << Errors.front();
}

TEST(PCBDeclarations, SharedIdentitiesAreKept) {
  // The host answers these GUIDs; each pair shares one, so the module never asks for either by it.
  EXPECT_EQ(IPCB_BoardIterator::IID, IPCB_GroupIterator::IID);
  EXPECT_EQ(IPCB_HoleToHoleClearanceRule::IID, IPCB_MinimumSolderMaskSliverRule::IID);
  // A shared GUID cannot tell its two types apart, so both members of a pair are marked, not just
  // one. As static_asserts, these rules break the build rather than the run.
  static_assert(!HasOwnPCBIdentity<IPCB_GroupIterator>);
  static_assert(!HasOwnPCBIdentity<IPCB_BoardIterator>);
  static_assert(!HasOwnPCBIdentity<IPCB_HoleToHoleClearanceRule>);
  static_assert(!HasOwnPCBIdentity<IPCB_MinimumSolderMaskSliverRule>);
  static_assert(HasOwnPCBIdentity<IPCB_Board>);
  static_assert(HasOwnPCBIdentity<IPCB_EmbeddedBoard>);
}

}  // namespace
}  // namespace qw
