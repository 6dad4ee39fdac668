/*
 * Exercises layer sets, their iterators and the layer services, mainly by building sets with
 * chained include and exclude calls and reading them back through membership, iteration, equality
 * and text. A set has signal, mechanical, internal plane and standard partitions, each either a
 * list of layers or everything but a list, and many cases sit on the border between the two forms.
 * Fixed examples pin single rules, while random sets over a small pool check the algebra and the
 * stored text. Include and exclude calls change the set they are called on and hand it back for
 * chaining.
 */
#include <gtest/gtest.h>

#include <random>

#include "base/SafeCall.h"
#include "design/RT_PCB.fakes.h"
#include "design/PCBProcs.h"

namespace qw {

using namespace RT_PCB;
using namespace RT_PCBProcs;

namespace {

using L = TV7_Layer;
using SetPtr = ComPtr<IPCB_LayerSet>;

// The tests change the result in place, so they rely on a new set from each call; a shared one
// would carry layers from one test into the next. In a chain, the temporary pointer lives until
// the full expression ends, by which time the receiving SetPtr holds its own reference.
SetPtr Empty() { return LayerSetUtils()->EmptySet(); }

/// Layers that exercise every partition, both layer forms and the numbered kinds beyond 16.
std::vector<L> ProbeLayers() {
  std::vector<L> Out;
  for (Cardinal V = 0; V <= 82; ++V) Out.push_back(L(V));
  // The list of possible layers checked at the end of the file stops at 32 signal and 16 plane
  // layers, so these signal numbers and the plane numbers below lie past it. Sets must still hold
  // them.
  for (Int64 N : {33, 64, 65534}) Out.push_back(L::SignalLayer(N));
  for (Int64 N : {17, 18, 40000}) {
    Out.push_back(L::InternalPlaneLayer(N));
    Out.push_back(L::MechanicalLayer(N));
  }
  Out.insert(Out.end(), {L::TopPadMaster(), L::BottomPadMaster(), L::DRCDetails()});
  return Out;
}

// Works for finite sets only, since LayerIterator throws on a set with an all-but-listed
// partition. A new iterator stands before its first layer, hence Next before Layer. The result
// keeps the iterator's order, and the tests compare that order too.
std::vector<L> Members(IPCB_LayerSet* S) {
  std::vector<L> Out;
  ComPtr<IPCB_LayerIterator> It = S->LayerIterator();
  while (It->Next()) Out.push_back(It->Layer());
  return Out;
}

TEST(LayerSet, IncludeThenExcludeLeavesAnEmptySetWithItsTable) {
  SetPtr S = Empty();
  S->Include_5(L::MechanicalLayer(3))->Exclude(L::MechanicalLayer(3));
  EXPECT_TRUE(S->IsEmpty());
  const TSetPartition& P = TPCB_LayerSetBase::Of(S.Get())->Partition(TPCB_LayerSetBase::piMechanical);
  // The emptied table stays in place, so emptiness has to be judged by its count; a test for a
  // null table would call this set non-empty. The assertion stops the test before the next line
  // dereferences a null pointer.
  ASSERT_TRUE(P.Includes);
  EXPECT_EQ(P.Includes->Count(), 0);
  EXPECT_TRUE(S->IsFinite());
  EXPECT_EQ(S->GetFirstLayer(), L::NoLayer());
}

TEST(LayerSet, SignalLayersButTheTop) {
  SetPtr S = Empty()->IncludeSignalLayers()->Exclude(L::TopLayer());
  EXPECT_FALSE(S->Contains(L::TopLayer()));
  EXPECT_TRUE(S->Contains(L::BottomLayer()));
  // Layer 4000 was never named. It belongs to the set because the signal partition is stored as
  // "all but the top layer", and whatever is not an exception is a member.
  EXPECT_TRUE(S->Contains(L::SignalLayer(4000)));
  EXPECT_FALSE(S->IsAllLayers());
  // All signal layers but one are as infinite as all of them: no iteration, a member as first layer.
  EXPECT_FALSE(S->IsFinite());
  EXPECT_THROW(S->LayerIterator(), EPCB_LayerSetException);
  EXPECT_EQ(S->GetFirstLayer(), L::MidLayer(1));

  SetPtr All = Empty()->IncludeAllLayers()->Exclude(L::TopLayer());
  EXPECT_FALSE(All->IsFinite());
  // The top layer is missing here as it is above, yet the answer is a plane and not mid layer 1,
  // because the other partitions are filled as well. Callers get a member of the set, not
  // necessarily the one next to the excluded layer.
  EXPECT_EQ(All->GetFirstLayer(), L::InternalPlaneLayer(1));
  EXPECT_EQ(Empty()->IncludeMechanicalLayers()->GetFirstLayer(), L::MechanicalLayer(1));
  EXPECT_EQ(Empty()->Include_5(L::SignalLayers())->Exclude(L::BottomLayer())->GetFirstLayer(), L::TopLayer());
}

TEST(LayerSet, LayerClasses) {
  SetPtr Mid = Empty()->Include_5(L::MidLayers());
  EXPECT_TRUE(Mid->Contains(L::MidLayer(1)));
  // Mid layers are the signal layers other than top and bottom, whatever their number, so 900
  // counts as one.
  EXPECT_TRUE(Mid->Contains(L::SignalLayer(900)));
  EXPECT_FALSE(Mid->Contains(L::TopLayer()));
  EXPECT_FALSE(Mid->Contains(L::BottomLayer()));
  EXPECT_TRUE(Mid->Contains(L::MidLayers()));
  // Asking for a class is true only if the whole class is in the set. Top and bottom are missing,
  // so the signal class fails, and with it the electrical class that includes it.
  EXPECT_FALSE(Mid->Contains(L::SignalLayers()));
  EXPECT_FALSE(Mid->Contains(L::ElectricalLayers()));

  SetPtr Electrical = Empty()->Include_5(L::ElectricalLayers());
  EXPECT_TRUE(Electrical->Contains(L::ElectricalLayers()));
  // The electrical class is made of the signal and the internal plane layers, so one include fills
  // two partitions and leaves the mechanical one empty.
  EXPECT_TRUE(Electrical->Contains(L::InternalPlaneLayers()));
  EXPECT_FALSE(Electrical->Contains(L::MechanicalLayers()));
  EXPECT_FALSE(Electrical->Contains(L::AllLayers()));

  SetPtr All = Empty()->Include_5(L::AllLayers());
  EXPECT_TRUE(All->IsAllLayers());
  EXPECT_TRUE(All->Contains(L::AllLayers()));  // answered by class
  // Emptying one partition is enough to make the all-layers answer false, while the electrical
  // class, which does not touch that partition, still answers true.
  All->Exclude(L::MechanicalLayers());
  EXPECT_FALSE(All->Contains(L::MechanicalLayer(1)));
  EXPECT_FALSE(All->Contains(L::AllLayers()));
  EXPECT_TRUE(All->Contains(L::ElectricalLayers()));
}

TEST(LayerSet, ExcludingWholeClasses) {
  // Excluding All Layers empties the set; excluding Mid Layers keeps the top and bottom layers.
  SetPtr S = Empty()->IncludeAllLayers()->Exclude(L::AllLayers());
  EXPECT_TRUE(S->IsEmpty());
  SetPtr Sig = Empty()->IncludeSignalLayers()->Exclude(L::MidLayers());
  EXPECT_TRUE(Sig->Contains(L::TopLayer()));
  EXPECT_TRUE(Sig->Contains(L::BottomLayer()));
  EXPECT_FALSE(Sig->Contains(L::MidLayer(2)));
  EXPECT_FALSE(Sig->Contains(L::SignalLayer(500)));
  // Excluding the mid layers turned an infinite partition into a list of two, so the set can be
  // iterated again. Without that change of form, Members would throw here.
  EXPECT_EQ(Members(Sig.Get()), (std::vector<L>{L::TopLayer(), L::BottomLayer()}));
  SetPtr TopOnly = Empty()->Include_5(L::TopLayer())->Include_5(L::MidLayer(5))->Exclude(L::MidLayers());
  EXPECT_EQ(Members(TopOnly.Get()), std::vector<L>{L::TopLayer()});

  // ExcludeAllLayers leaves nothing, mid layers and display layers included.
  SetPtr Full = Empty()->IncludeAllLayers()->ExcludeAllLayers();
  EXPECT_TRUE(Full->IsEmpty());
  SetPtr Some = Empty()->Include_5(L::MidLayer(3))->Include_5(L::GridColor1())->ExcludeAllLayers();
  EXPECT_TRUE(Some->IsEmpty());
}

TEST(LayerSet, ComplementAndEquality) {
  SetPtr E = Empty();
  SetPtr C = E->Complement();
  EXPECT_TRUE(C->IsAllLayers());
  SetPtr CC = C->Complement();
  EXPECT_TRUE(CC->IsEmpty());
  // CC became empty through two flips, while E never held a layer. Equality has to compare what
  // the sets contain and not how they got there, and it has to hold from both sides.
  EXPECT_TRUE(CC->EqualTo(E.Get()));
  EXPECT_TRUE(E->EqualTo(CC.Get()));
  EXPECT_TRUE(C->EqualTo(LayerSetUtils()->AllLayers().Get()));
  EXPECT_FALSE(C->EqualTo(E.Get()));
  TLayerPartitionSet P{eV7_TopLayer, eV7_KeepOutLayer};
  EXPECT_TRUE(Empty()->Include_5(L::TopLayer())->Include_5(L::KeepOutLayer())->EqualTo_34(P));
}

TEST(LayerSet, UnionFillsTheException) {
  SetPtr A = Empty()->IncludeSignalLayers()->Exclude(L::MidLayer(1));
  SetPtr B = LayerSetUtils()->Factory(L::MidLayer(1));
  EXPECT_FALSE(A->Contains(L::MidLayer(1)));
  // A stores "all but mid layer 1" and B lists just that layer, so the union must cancel the
  // exception. What remains is a full signal partition, which is why the whole class answers true
  // on the next line.
  EXPECT_TRUE(A->Union(B.Get())->Contains(L::MidLayer(1)));
  EXPECT_TRUE(A->Union(B.Get())->Contains(L::SignalLayers()));
  EXPECT_TRUE(A->Include_8(B.Get())->Contains(L::MidLayer(1)));  // in place
}

TEST(LayerSet, PredefinedSets) {
  SetPtr N = LayerSetUtils()->NonEditableLayers();
  std::vector<L> Expected;
  for (Cardinal V = 75; V <= 82; ++V) Expected.push_back(L(V));
  EXPECT_EQ(Members(N.Get()), Expected);
  EXPECT_TRUE(LayerSetUtils()->StandardLayers()->Contains(L::DRCDetails()));
  EXPECT_FALSE(LayerSetUtils()->StandardLayers()->Contains(L::TopLayer()));
  // The number 999 is far past the listed layers, so this and the next checks show that the
  // predefined sets cover their kind by rule and not by a fixed list.
  EXPECT_TRUE(LayerSetUtils()->InternalPlaneLayers()->Contains(L::InternalPlaneLayer(999)));
  EXPECT_TRUE(LayerSetUtils()->MechanicalLayers()->Contains(L::MechanicalLayer(999)));
  EXPECT_TRUE(PCBFactory()->SignalLayers()->Contains(L::SignalLayer(999)));
  EXPECT_TRUE(PCBFactory()->AllLayers()->IsAllLayers());

  TV6_LayerSet V6{eV6_TopLayer, eV6_Mechanical16, eV6_ViaHoleLayer};
  // The expected order goes by partition: signal first, then mechanical, then standard.
  EXPECT_EQ(Members(LayerSetUtils()->Factory_6(V6).Get()),
            (std::vector<L>{L::TopLayer(), L::MechanicalLayer(16), L::ViaHoleLayer()}));
  L Arr[] = {L::BottomLayer(), L::DrillGuide()};
  EXPECT_EQ(Members(LayerSetUtils()->FactoryA(Arr).Get()), (std::vector<L>{L::BottomLayer(), L::DrillGuide()}));
  // A partition set can mix one layer with a whole class: the first value adds the top overlay
  // alone, the second fills the internal plane partition.
  TLayerPartitionSet P{eV7_TopOverlay, eInternalPlaneLayers};
  SetPtr FromP = LayerSetUtils()->Factory_4(P);
  EXPECT_TRUE(FromP->Contains(L::TopOverlay()));
  EXPECT_TRUE(FromP->Contains(L::InternalPlaneLayers()));
  EXPECT_FALSE(FromP->Contains(L::BottomOverlay()));
  EXPECT_TRUE(FromP->ContainsInternalPlaneLayers());
  EXPECT_FALSE(Empty()->ContainsInternalPlaneLayers());
  // One plane is enough for this question, whereas Contains with the InternalPlaneLayers class
  // asks for the whole class.
  EXPECT_TRUE(Empty()->Include_5(L::InternalPlaneLayer(2))->ContainsInternalPlaneLayers());

  IPCB_LayerSet* Raw = nullptr;
  EXPECT_EQ(PCBFactory()->CreateLayerSet(&Raw), S_OK);
  SetPtr Created = SetPtr::Take(Raw);
  EXPECT_TRUE(Created->IsEmpty());
}

TEST(LayerSet, NilStandsForAllLayersAndForeignSetsAreRefused) {
  SetPtr Top = LayerSetUtils()->Factory(L::TopLayer());
  // A null operand counts as the set of all layers. Hence a union with it is everything, an
  // intersection with it gives back the other operand, and its complement is empty.
  EXPECT_TRUE(LayerSetUtils()->Union(Top.Get(), nullptr)->IsAllLayers());
  EXPECT_TRUE(LayerSetUtils()->Intersection(Top.Get(), nullptr)->EqualTo(Top.Get()));
  EXPECT_TRUE(LayerSetUtils()->Intersection(nullptr, nullptr)->IsAllLayers());
  EXPECT_TRUE(LayerSetUtils()->Complement(nullptr)->IsEmpty());
  EXPECT_FALSE(Top->EqualTo(nullptr));
  EXPECT_TRUE(LayerSetUtils()->AllLayers()->EqualTo(nullptr));

  // A set of another implementation cannot be combined: every operation says so.
  TFakeIPCB_LayerSet ForeignSet;
  SetPtr Foreign(&ForeignSet);
  EXPECT_THROW(Top->Union(Foreign.Get()), EPCB_LayerSetException);
  EXPECT_THROW(Top->Intersection(Foreign.Get()), EPCB_LayerSetException);
  EXPECT_THROW(LayerSetUtils()->Complement(Foreign.Get()), EPCB_LayerSetException);
  EXPECT_THROW(Top->EqualTo(Foreign.Get()), EPCB_LayerSetException);
  EXPECT_THROW(Top->Include_8(Foreign.Get()), EPCB_LayerSetException);
  EXPECT_THROW(LayerSetUtils()->AreDisjoint(Foreign.Get(), Top.Get()), EPCB_LayerSetException);
  // Include_8 works in place, so its refusal must come before it changes anything: Top still holds
  // its one layer.
  EXPECT_EQ(Members(Top.Get()), std::vector<L>{L::TopLayer()});
}

/// A random set: each partition empty, listed or all-but-listed, over a small pool of layers.
SetPtr RandomSet(std::mt19937& Rng, const std::vector<L>& Pool) {
  SetPtr S = Empty();
  // Each partition is filled with a chance of one in three. This comes before the single layers
  // are changed, because a later fill would swallow the exclusions already made.
  for (auto Include : {&IPCB_LayerSet::IncludeSignalLayers, &IPCB_LayerSet::IncludeMechanicalLayers,
                       &IPCB_LayerSet::IncludeInternalPlaneLayers, &IPCB_LayerSet::IncludeStandardLayers})
    if (Rng() % 3 == 0) ((*S).*Include)();
  for (L Layer : Pool) {
    // A quarter of the layers are included, a quarter excluded and half left alone. On a filled
    // partition the exclusions become exceptions; on an unfilled one the inclusions become the
    // list.
    switch (Rng() % 4) {
      case 0: S->Include_5(Layer); break;
      case 1: S->Exclude(Layer); break;
      default: break;
    }
  }
  return S;
}

TEST(LayerSet, AlgebraAgreesWithMembership) {
  // The fixed seed makes a failing round repeatable. A is drawn before B, since declarators in one
  // declaration are initialised in order, so the sequence of sets is fixed as well.
  std::mt19937 Rng(20261213);
  std::vector<L> Pool = ProbeLayers();
  for (int Round = 0; Round < 60; ++Round) {
    SetPtr A = RandomSet(Rng, Pool), B = RandomSet(Rng, Pool);
    SetPtr U = A->Union(B.Get()), I = A->Intersection(B.Get()), CA = A->Complement();
    // Membership is checked layer by layer, but only for the pool. The EqualTo checks after this
    // loop compare whole sets, and so also cover layers outside the pool.
    for (L Layer : Pool) {
      bool InA = A->Contains(Layer), InB = B->Contains(Layer);
      ASSERT_EQ(U->Contains(Layer), InA || InB) << Layer.ToString();
      ASSERT_EQ(I->Contains(Layer), InA && InB) << Layer.ToString();
      ASSERT_EQ(CA->Contains(Layer), !InA) << Layer.ToString();
    }
    EXPECT_TRUE(CA->Complement()->EqualTo(A.Get()));
    // De Morgan, both ways.
    EXPECT_TRUE(U->Complement()->EqualTo(CA->Intersection(B->Complement().Get()).Get()));
    EXPECT_TRUE(I->Complement()->EqualTo(CA->Union(B->Complement().Get()).Get()));
    EXPECT_EQ(LayerSetUtils()->Equal(A.Get(), B.Get()), A->EqualTo(B.Get()));
    EXPECT_TRUE(A->Replicate()->EqualTo(A.Get()));
    EXPECT_EQ(LayerSetUtils()->AreDisjoint(A.Get(), B.Get()), I->IsEmpty());
  }
}

TEST(LayerSet, StoredText) {
  // Items are joined by an underscore and each is a name, a tilde and a value. A partition without
  // exceptions writes only its flag, and 0 means that it holds nothing beyond its list.
  EXPECT_EQ(Empty()->SerializeToString(), "Signal.All~0_Mechanical.All~0_Internal.All~0_Standard.All~0");
  SetPtr Top = LayerSetUtils()->Factory(L::TopLayer());
  AnsiString Text = Top->SerializeToString();
  EXPECT_EQ(Text,
            "Signal.All~0_Signal.Include~SerializeLayerHash.Version=2,ClassName=TLayerHash,16777217=1_"
            "Mechanical.All~0_Internal.All~0_Standard.All~0");
  EXPECT_TRUE(LayerSetUtils()->SerializeFromString(Text)->EqualTo(Top.Get()));

  std::mt19937 Rng(7);
  std::vector<L> Pool = ProbeLayers();
  for (int Round = 0; Round < 20; ++Round) {
    SetPtr S = RandomSet(Rng, Pool);
    SetPtr Back = LayerSetUtils()->SerializeFromString(LayerSetUtils()->SerializeToString(S.Get()));
    EXPECT_TRUE(Back->EqualTo(S.Get())) << S->SerializeToString();
    // Equal text is asked for besides equal content, so loading and saving a set again leaves the
    // stored form as it was.
    EXPECT_EQ(Back->SerializeToString(), S->SerializeToString());
  }

  // An unreadable ".All" leaves its partition empty and ignores its other items.
  SetPtr Odd = LayerSetUtils()->SerializeFromString(
      "Signal.All~maybe_Signal.Include~SerializeLayerHash.Version=2,16777217=1_Mechanical.All~TRUE");
  EXPECT_FALSE(Odd->Contains(L::TopLayer()));
  // Unlike "maybe", the word TRUE is read as a set flag, so the partition is filled and layer 77
  // belongs to it without being listed.
  EXPECT_TRUE(Odd->Contains(L::MechanicalLayer(77)));
}

TEST(LayerSet, BadStoredTextChangesNothing) {
  auto* Set = new TPCB_LayerSetBase();
  // ReadFromString is called through the class pointer, so the test keeps Set beside Ref. Ref
  // holds the reference that keeps the object alive.
  SetPtr Ref(static_cast<IPCB_LayerSet*>(Set));
  Set->Include_5(L::BottomLayer());
  AnsiString Before = Set->SerializeToString();
  // The text starts with a readable flag and fails further on. The comparison below requires that
  // no part of it has reached the set, so the bottom layer must survive.
  EXPECT_THROW(Set->ReadFromString("Signal.All~0_Signal.Include~16777217=1,5=1_Mechanical.All~-1"), ELayerException);
  EXPECT_EQ(Set->SerializeToString(), Before);
  EXPECT_THROW(LayerSetUtils()->SerializeFromString("Standard.All~0_Standard.Include~x=1,33=1"), ELayerException);
}

TEST(LayerSet, DisplayText) {
  SetPtr S = Empty()->Include_5(L::TopLayer())->IncludeMechanicalLayers()->Exclude(L::MechanicalLayer(2));
  // Every partition gets a heading even when it has no exceptions. A plus marks a layer added to
  // an empty partition, a minus one taken out of a full partition.
  EXPECT_EQ(S->ToString(),
            u"Signal Layers Exclude All : Exceptions\r\n"
            u" + Top Layer\r\n"
            u"Mechanical Layers Include All : Exceptions\r\n"
            u" - Mechanical Layer 2\r\n"
            u"Internal Plane Layers Exclude All : Exceptions\r\n"
            u"Standard Layers Exclude All : Exceptions\r\n");
}

TEST(LayerIterators, ListIteratorDirections) {
  ComPtr<IPCB_LayerListIterator> Ref = CreateLayerListIterator({L(1), L(2), L(3)});
  // The iterator starts on the last index and runs backwards by default. The first Next delivers
  // the current entry without moving, so index 2 gives L(3).
  EXPECT_EQ(Ref->GetIndex(), 2);
  std::vector<L> Seen;
  while (Ref->Next()) Seen.push_back(Ref->Layer());
  EXPECT_EQ(Seen, (std::vector<L>{L(3), L(2), L(1)}));
  Ref->SetForward(true);
  Seen.clear();
  for (bool More = Ref->First(); More; More = Ref->Next()) Seen.push_back(Ref->Layer());
  EXPECT_EQ(Seen, (std::vector<L>{L(1), L(2), L(3)}));
  EXPECT_FALSE(Ref->Next());
  // Next had already failed once at the end of the loop. A further call leaves the index one past
  // the last entry and does not push it on.
  EXPECT_EQ(Ref->GetIndex(), 3);
}

TEST(LayerIterators, Filters) {
  SetPtr S = Empty()->Include_5(L::TopLayer())->Include_5(L::MechanicalLayer(1))->Include_5(L::TopOverlay());
  ComPtr<IPCB_LayerIterator> It = S->LayerIterator()->AddFilter_SignalLayers();
  auto Walk = [&] {
    std::vector<L> Seen;
    for (bool More = It->First(); More; More = It->Next()) Seen.push_back(It->Layer());
    return Seen;
  };
  EXPECT_EQ(Walk(), std::vector<L>{L::TopLayer()});
  // Filters by kind add up: signal and mechanical layers now both pass. Walk restarts with First,
  // so each new filter is applied from the beginning.
  It->AddFilter_MechanicalLayers();
  EXPECT_EQ(Walk(), (std::vector<L>{L::TopLayer(), L::MechanicalLayer(1)}));
  It->AddFilter_LayerSet(nullptr);
  EXPECT_EQ(Walk().size(), 3u);
  // The null set removed the earlier filters instead of joining them as "everything"; otherwise
  // three layers would still pass here. A filter by partition set, used further down, also
  // replaces what was there.
  It->AddFilter_MiscLayers();
  EXPECT_EQ(Walk(), std::vector<L>{L::TopOverlay()});
  It->AddFilter_LayerSet(nullptr)->AddFilter_ElectricalLayers();
  EXPECT_EQ(Walk(), std::vector<L>{L::TopLayer()});
  It->AddFilter_LayerSet_13(TLayerPartitionSet{eMechanicalLayers});
  EXPECT_EQ(Walk(), std::vector<L>{L::MechanicalLayer(1)});
  EXPECT_FALSE(Empty()->LayerIterator()->Next());
}

TEST(LayerIterators, ChangingTheSetWhileWalkingIsSafe) {
  SetPtr S = Empty();
  for (Int64 N = 1; N <= 20; ++N) S->Include_5(L::MidLayer(N));
  S->Include_5(L::MechanicalLayer(4));
  ComPtr<IPCB_LayerIterator> It = S->LayerIterator();
  ASSERT_TRUE(It->Next());
  S->ExcludeSignalLayers();  // drops the table being walked
  for (Int64 N = 1; N <= 2000; ++N) S->Include_5(L::MechanicalLayer(N + 100));
  // Starts at 1 for the layer already taken by the Next above.
  int Count = 1;
  while (It->Next()) ++Count;
  // The set held 21 layers when the walk began. The bound is loose because the test does not fix
  // whether layers added during the walk are seen.
  EXPECT_GE(Count, 20);
  S->IncludeAllLayers();
  // The set is infinite by now, and asking it for a new iterator would throw, but the existing one
  // can still be restarted.
  It->SetBeforeFirst();
  EXPECT_TRUE(It->Next());
}

TEST(LayerIterators, HashIteratorReadsAndWritesValues) {
  TLayerHash H;
  H.SetValue(L::TopLayer(), 3);
  H.SetValue(L::BottomLayer(), 3);
  H.SetValue(L::MechanicalLayer(1), 3);
  EXPECT_TRUE(IsUniform(&H, nullptr));
  H.SetValue(L::MechanicalLayer(2), 4);
  EXPECT_FALSE(IsUniform(&H, nullptr));
  // The value 4 sits on a mechanical layer. With the signal filter only the two 3s are compared,
  // so the hash counts as uniform again.
  EXPECT_TRUE(IsUniform(&H, LayerSetUtils()->SignalLayers().Get()));
  TLayerHash Empty;
  EXPECT_TRUE(IsUniform(&Empty, nullptr));

  ComPtr<ILayerValueIterator> It = CreateLayerHashIterator(&H);
  // The filter limits writing as well as reading: both mechanical entries become 9 while the top
  // layer keeps its 3. Values travel as pointers, so the integer is widened to pointer size before
  // the cast.
  It->AddFilter_MechanicalLayers();
  while (It->Next()) It->SetValue(reinterpret_cast<Pointer>(NativeInt(9)));
  EXPECT_EQ(H.GetValue(L::MechanicalLayer(2)), 9);
  EXPECT_EQ(H.GetValue(L::TopLayer()), 3);

  TLayerHash Copy;
  CopyLayerHash(&H, &Copy, LayerSetUtils()->SignalLayers().Get());
  EXPECT_EQ(Copy.Count(), 2);
  CopyLayerHash(&H, &Copy, nullptr);
  // The null filter copies the four entries of H. Two of them were already in Copy and are
  // overwritten, not added a second time.
  EXPECT_EQ(Copy.Count(), 4);
}

TEST(LayerServices, SharedObjects) {
  // Pointers are compared, so repeated calls must return the same object, and LayerSet and
  // LayerSetUtils must share one.
  EXPECT_EQ(LayerSet(), LayerSet());
  EXPECT_EQ(LayerSet(), LayerSetUtils());
  EXPECT_EQ(ILayer(), LayerUtils());
  EXPECT_EQ(PCBFactory(), PCBFactory());
}

TEST(LayerServices, FirstLayerInRange) {
  IPCB_LayerUtils* U = LayerUtils();
  SetPtr Used = LayerSetUtils()->Factory(L::InternalPlaneLayer(1))->Include_5(L::InternalPlaneLayer(2));
  // The result is the first layer of the range that the given set does not hold: planes 1 and 2
  // are taken, so 3 is free. A null set again means all layers, which leaves none free.
  EXPECT_EQ(OleCheck(&IPCB_LayerUtils::FirstLayerInRange, U, eInternalPlaneLayers, Used.Get()),
            L::InternalPlaneLayer(3));
  EXPECT_EQ(OleCheck(&IPCB_LayerUtils::FirstLayerInRange, U, eInternalPlaneLayers, nullptr), L::NoLayer());
  // A single layer is not a range to search, so the answer is NoLayer even though nothing is
  // taken.
  EXPECT_EQ(OleCheck(&IPCB_LayerUtils::FirstLayerInRange, U, eV7_TopLayer, Empty().Get()), L::NoLayer());
  EXPECT_EQ(OleCheck(&IPCB_LayerUtils::FirstLayerInRange, U, eMechanicalLayers,
                     LayerSetUtils()->MechanicalLayers()->Exclude(L::MechanicalLayer(32)).Get()),
            L::MechanicalLayer(32));
  EXPECT_EQ(OleCheck(&IPCB_LayerUtils::FirstLayerInRange, U, eMidLayers, Empty().Get()), L::MidLayer(1));
  EXPECT_EQ(OleCheck(&IPCB_LayerUtils::ToString, U, L::MidLayer(4)), u"Mid Layer 4");
  EXPECT_TRUE(OleCheck(&IPCB_LayerUtils::IsMidLayer, U, L::MidLayer(4)));
  EXPECT_FALSE(OleCheck(&IPCB_LayerUtils::IsMechanicalLayer, U, L::MidLayer(4)));
  EXPECT_TRUE(OleCheck(&IPCB_LayerUtils::IsInternalPlaneLayer, U, L::InternalPlaneLayer(40)));
}

TEST(LayerServices, PossibleLayers) {
  ComPtr<IPCB_LayerListIterator> It = OleCheck(&IPCB_LayerUtils::LayerIterator_PossibleVelmontLayers, LayerUtils());
  EXPECT_EQ(It->GetIndex(), 0);
  std::vector<L> Seen;
  while (It->Next()) Seen.push_back(It->Layer());
  // The 102 entries are NoLayer, 32 signal layers, 16 planes, 32 mechanical layers and 21 others.
  // The assertion also protects the subscripts below.
  ASSERT_EQ(Seen.size(), 102u);
  EXPECT_EQ(Seen.front(), L::NoLayer());
  EXPECT_EQ(Seen[1], L::TopLayer());
  EXPECT_EQ(Seen[2], L::MidLayer(1));
  EXPECT_EQ(Seen[32], L::BottomLayer());
  EXPECT_EQ(Seen[33], L::InternalPlaneLayer(1));
  EXPECT_EQ(Seen[49], L::MechanicalLayer(1));
  EXPECT_EQ(Seen[80], L::MechanicalLayer(32));
  EXPECT_EQ(Seen.back(), L::DRCDetails());
}

}  // namespace
}  // namespace qw
