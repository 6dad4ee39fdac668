/*
 * Checks how TV7_Layer converts between layer numbers, legacy numbers, partitions, names and save
 * codes, then the texts for object kinds and some name tables. A layer's ID is its legacy number
 * where one exists and a composed value such as 0x01010020 otherwise, and the round trips depend
 * on the constructors choosing between the two consistently. SampleLayers and LayerClasses feed
 * the name and save tests, so a layer added there is covered by both. Bad input shows in different
 * ways: constructors throw ELayerException, Partition and Implicit report an assertion and fall
 * back, and name parsing answers NoLayer.
 */
#include "design/PCB.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/Assert.h"

namespace qw {

using namespace RT_PCB;

namespace {

using L = TV7_Layer;

/// Collects assertion failures instead of raising, so the fallback results can be checked.
class TAssertionLog {
public:
  // The handler is process-wide. The old one is kept and put back by the destructor, so an early
  // return from a failed ASSERT cannot leave the recorder installed for later tests. The messages
  // outlive each log and are therefore cleared at the start.
  TAssertionLog() : FOld(SetAssertErrorProc(&Record)) { Messages().clear(); }
  ~TAssertionLog() { SetAssertErrorProc(FOld); }
  // Static because Record is installed as a plain function pointer and has no object to write to.
  // Two logs alive at once would share this list.
  static std::vector<AnsiString>& Messages() {
    static std::vector<AnsiString> M;
    return M;
  }

private:
  static void Record(std::string_view Msg) { Messages().emplace_back(Msg); }
  TAssertErrorProc FOld;
};

/// Every kind of identifier the constructors and constants produce.
std::vector<L> SampleLayers() {
  std::vector<L> Out;
  // 82 is the highest legacy number; FromV6(83) already gives NoLayer.
  for (Integer V = 0; V <= 82; ++V) Out.push_back(L::FromV6(V));
  // 32 is the first signal number without a legacy ID and 65534 the last before 65535, which means
  // the bottom layer.
  for (Int64 N : {32, 33, 1000, 65534}) Out.push_back(L::SignalLayer(N));
  // 17 is the first plane and mechanical number past the sixteen legacy ones, and 65535 the
  // largest that the constructors accept.
  for (Int64 N : {17, 100, 65535}) {
    Out.push_back(L::InternalPlaneLayer(N));
    Out.push_back(L::MechanicalLayer(N));
  }
  Out.insert(Out.end(), {L::TopPadMaster(), L::BottomPadMaster(), L::DRCDetails()});
  return Out;
}

// Kept apart from SampleLayers so that a test can choose: the save test joins both lists, while
// the name test gives classes a shorter loop.
std::vector<L> LayerClasses() {
  return {L::MidLayers(),           L::AllLayers(),        L::SignalLayers(),
          L::InternalPlaneLayers(), L::ElectricalLayers(), L::MechanicalLayers()};
}

TEST(V7Layer, Constructors) {
  struct Case {
    L (*Create)(Int64);
    Int64 N;
    Cardinal ID;
  };
  // Mid Layer n is signal layer n + 1, because signal number 1 is the top layer: MidLayer(31) and
  // SignalLayer(32) both give 0x01010020. Signal number 65535 folds back to ID 32, the bottom
  // layer, so ID 32 and signal number 32 are different layers. Planes use 38 + n up to 16,
  // mechanical layers 56 + n, and from 17 on the number sits in the low bits of a composed ID.
  const Case Cases[] = {
      {&L::SignalLayer, 1, 1},
      {&L::SignalLayer, 31, 31},
      {&L::SignalLayer, 32, 0x01010020},
      {&L::SignalLayer, 65534, 0x0101FFFE},
      {&L::SignalLayer, 65535, 32},
      {&L::MidLayer, 1, 2},
      {&L::MidLayer, 30, 31},
      {&L::MidLayer, 31, 0x01010020},
      {&L::InternalPlaneLayer, 1, 39},
      {&L::InternalPlaneLayer, 16, 54},
      {&L::InternalPlaneLayer, 17, 0x01040011},
      {&L::MechanicalLayer, 1, 57},
      {&L::MechanicalLayer, 16, 72},
      {&L::MechanicalLayer, 17, 0x04000011},
  };
  for (const Case& C : Cases) EXPECT_EQ(C.Create(C.N).ID, C.ID) << C.N;
}

TEST(V7Layer, ConstructorsRejectNumbersOutOfRange) {
  struct Case {
    L (*Create)(Int64);
    Int64 N;
    const char* Message;
  };
  // Signal layer 0 and Mid Layers 0 and -1 would alias the Signal Layers class or the top layer.
  const Case Cases[] = {
      {&L::SignalLayer, 65536, "Creating SignalLayer(65536)"},
      {&L::SignalLayer, 0, "Creating SignalLayer(0)"},
      {&L::SignalLayer, -3, "Creating SignalLayer(-3)"},
      {&L::MidLayer, 0, "Creating MidLayer(0)"},
      {&L::MidLayer, -1, "Creating MidLayer(-1)"},
      {&L::MidLayer, 65534, "Creating MidLayer(65534)"},
      {&L::InternalPlaneLayer, 0, "Creating InternalPlaneLayer(0)"},
      {&L::InternalPlaneLayer, 65536, "Creating InternalPlaneLayer(65536)"},
      {&L::MechanicalLayer, 0, "Creating MechanicalLayer(0)"},
      {&L::MechanicalLayer, 65536, "Creating MechanicalLayer(65536)"},
  };
  // MidLayer(65534) is refused although SignalLayer(65534) is valid, since the shift by one would
  // make it signal number 65535, the bottom layer. The message names the number as the caller gave
  // it, not the shifted one.
  for (const Case& C : Cases) {
    try {
      // Returning at all is the failure, so the result is dropped. Exceptions of another type are
      // not caught here and fail the test on their own.
      C.Create(C.N);
      ADD_FAILURE() << C.Message;
    } catch (const ELayerException& E) {
      EXPECT_EQ(E.Message, C.Message);
    }
  }
}

TEST(V7Layer, Classification) {
  struct Case {
    L Layer;
    bool Signal, Plane, Mech, Mid;
    Integer Index;
    TLayerPartition Partition;
    L Parent;
  };
  // Index is the number within the layer's kind: ID 39 is plane 1 and 0x04000014 is mechanical
  // layer 20. Layers outside the numbered kinds give their partition instead. Bottom has two IDs,
  // 32 and 0x0101FFFF, which must answer alike, with index 65535. Top and bottom are signal layers
  // but not mid layers, so their parent is SignalLayers rather than MidLayers.
  const Case Cases[] = {
      {L(0), false, false, false, false, 0, eV7_NoLayer, L::AllLayers()},
      {L(1), true, false, false, false, 1, eV7_TopLayer, L::SignalLayers()},
      {L(2), true, false, false, true, 2, eMidLayers, L::MidLayers()},
      {L(32), true, false, false, false, 65535, eV7_BottomLayer, L::SignalLayers()},
      {L(0x0101FFFF), true, false, false, false, 65535, eV7_BottomLayer, L::SignalLayers()},
      {L::SignalLayer(60), true, false, false, true, 60, eMidLayers, L::MidLayers()},
      {L(33), false, false, false, false, eV7_TopOverlay, eV7_TopOverlay, L::AllLayers()},
      {L(39), false, true, false, false, 1, eInternalPlaneLayers, L::InternalPlaneLayers()},
      {L(0x01040011), false, true, false, false, 17, eInternalPlaneLayers, L::InternalPlaneLayers()},
      {L(55), false, false, false, false, eV7_DrillGuide, eV7_DrillGuide, L::AllLayers()},
      {L(56), false, false, false, false, eV7_KeepOutLayer, eV7_KeepOutLayer, L::AllLayers()},
      {L(57), false, false, true, false, 1, eMechanicalLayers, L::MechanicalLayers()},
      {L(0x04000014), false, false, true, false, 20, eMechanicalLayers, L::MechanicalLayers()},
      {L(73), false, false, false, false, eV7_DrillDrawing, eV7_DrillDrawing, L::AllLayers()},
      {L(82), false, false, false, false, eV7_ViaHoleLayer, eV7_ViaHoleLayer, L::AllLayers()},
      {L::TopPadMaster(), false, false, false, false, 24, eV7_TopPadMasterPlot, L::AllLayers()},
      {L::DRCDetails(), false, false, false, false, 26, eV7_DRCDetailLayer, L::AllLayers()},
  };
  for (const Case& C : Cases) {
    // Adds the ID to a failure of any expectation in this pass, as none of them carries a message.
    SCOPED_TRACE(C.Layer.ID);
    EXPECT_EQ(C.Layer.IsSignalLayer(), C.Signal);
    EXPECT_EQ(C.Layer.IsInternalPlaneLayer(), C.Plane);
    EXPECT_EQ(C.Layer.IsMechanicalLayer(), C.Mech);
    EXPECT_EQ(C.Layer.IsMidLayer(), C.Mid);
    EXPECT_EQ(C.Layer.IsElectricalLayer(), C.Signal || C.Plane);
    EXPECT_FALSE(C.Layer.IsLayerClass());
    EXPECT_EQ(C.Layer.Index(), C.Index);
    EXPECT_EQ(C.Layer.Partition(), C.Partition);
    EXPECT_EQ(C.Layer.ParentClass(), C.Parent);
  }
}

TEST(V7Layer, ClassTree) {
  // Read as a chain, Mid Layers lead to Signal, Electrical and All Layers and then to NoLayer,
  // which ends a climb through ParentClass.
  const std::pair<L, L> Parents[] = {
      {L::MidLayers(), L::SignalLayers()},
      {L::SignalLayers(), L::ElectricalLayers()},
      {L::InternalPlaneLayers(), L::ElectricalLayers()},
      {L::ElectricalLayers(), L::AllLayers()},
      {L::MechanicalLayers(), L::AllLayers()},
      {L::AllLayers(), L::NoLayer()},
  };
  for (auto [Class, Parent] : Parents) {
    EXPECT_TRUE(Class.IsLayerClass());
    // A class is not a member of the kind it groups: SignalLayers().IsSignalLayer() is false, so a
    // filter for signal layers passes over the class.
    EXPECT_FALSE(Class.IsSignalLayer() || Class.IsInternalPlaneLayer() || Class.IsMechanicalLayer());
    EXPECT_EQ(Class.ParentClass(), Parent) << Class.ID;
  }
}

TEST(V7Layer, PartitionOfAClassIsAnAssertionFailure) {
  TAssertionLog Log;
  EXPECT_EQ(L::SignalLayers().Partition(), eV7_NoLayer);
  EXPECT_EQ(L(0x05000001).Partition(), eV7_NoLayer);
  ASSERT_EQ(Log.Messages().size(), 2u);
  // 16842752 is 0x01010000, the ID of the Signal Layers class: the base of the composed signal IDs
  // with layer number 0.
  EXPECT_EQ(Log.Messages()[0], "Could not find layer partition ID=16842752");
  // Without the recorder the same kind of failure is raised as EAssertionFailed. The destructor of
  // Log still restores the handler from before the test.
  SetAssertErrorProc(nullptr);
  EXPECT_THROW(L::AllLayers().Partition(), EAssertionFailed);
}

TEST(V7Layer, FromPartitionAndImplicitAreInverse) {
  for (Integer P = 0; P <= eV7_DRCDetailLayer; ++P) {
    L Layer = L::FromPartition(P);
    // These partitions each cover many layers, so FromPartition can only answer with the class,
    // and a class has no partition to compare with.
    if (P == eMidLayers || P == eInternalPlaneLayers || P == eMechanicalLayers) {
      EXPECT_TRUE(Layer.IsLayerClass());
      continue;
    }
    EXPECT_EQ(Layer.Partition(), P);
    // The later partitions stay out of the legacy round trip: DRCDetails, for one, has no legacy
    // number, and Implicit would report an assertion.
    if (P < eV7_TopPadMasterPlot) {
      EXPECT_EQ(L::FromV6(L::Implicit(Layer)), Layer);
    }
  }
  // Starting from the legacy numbers also covers the single mid, plane and mechanical layers that
  // the loop over partitions skips.
  for (Integer V = 0; V <= 82; ++V) EXPECT_EQ(L::Implicit(L::FromV6(V)), V);
  EXPECT_EQ(L::FromV6(83), L::NoLayer());
}

TEST(V7Layer, ImplicitOfLayersWithoutLegacyNumber) {
  TAssertionLog Log;
  // A number past the legacy range falls back to the last legacy layer of its kind: mechanical 20
  // becomes 16, and signal layer 40, which is Mid Layer 39, becomes Mid Layer 30. DRCDetails
  // belongs to no such kind and becomes No Layer.
  EXPECT_EQ(L::Implicit(L::MechanicalLayer(20)), eV6_Mechanical16);
  EXPECT_EQ(L::Implicit(L::InternalPlaneLayer(17)), eV6_InternalPlane16);
  EXPECT_EQ(L::Implicit(L::SignalLayer(40)), eV6_MidLayer30);
  EXPECT_EQ(L::Implicit(L::DRCDetails()), eV6_NoLayer);
  // Four conversions must leave at least four reports; more are allowed. ASSERT also protects the
  // read of the first message.
  ASSERT_GE(Log.Messages().size(), 4u);
  EXPECT_EQ(Log.Messages()[0], "TV7_Layer.Implicit(Mechanical Layer 20)");
}

TEST(V7Layer, NamesBothWaysOverEveryLayer) {
  for (L Layer : SampleLayers()) {
    AnsiString Name = Layer.ToString();
    // The name alone must restore the ID: SignalLayer(33) reads "Mid Layer 32", and parsing has to
    // add the one back.
    EXPECT_EQ(L::FromString(Name), Layer) << Name;
    AnsiString Lower;
    // tolower is undefined for negative arguments other than EOF, and char may be signed, hence
    // the cast.
    for (char C : Name) Lower += char(std::tolower(static_cast<unsigned char>(C)));
    EXPECT_EQ(L::FromString(Lower), Layer) << Lower;
  }
  for (L Class : LayerClasses()) EXPECT_EQ(L::FromString(Class.ToString()), Class);
}

TEST(V7Layer, NameTexts) {
  const std::pair<L, const char*> Cases[] = {
      {L(0), "No Layer"},
      {L(1), "Top Layer"},
      {L(2), "Mid Layer 1"},
      {L(31), "Mid Layer 30"},
      {L(32), "Bottom Layer"},
      {L::SignalLayer(40), "Mid Layer 39"},
      {L(39), "Internal Plane 1"},
      {L(0x01040011), "Internal Plane 17"},
      {L(57), "Mechanical Layer 1"},
      {L(0x04000014), "Mechanical Layer 20"},
      {L(37), "Top Solder Mask"},
      {L(76), "BackGround"},
      {L(77), "DRC Errors"},
      {L::BottomPadMaster(), "Bottom Pad Master"},
      {L::MidLayers(), "Mid Layers"},
      {L::ElectricalLayers(), "Electrical Layers"},
  };
  for (auto [Layer, Name] : Cases) EXPECT_EQ(Layer.ToString(), Name);
  // The functions on legacy numbers share these texts and also read them in any letter case.
  EXPECT_EQ(Layer2String(eV6_MidLayer1), "Mid Layer 1");
  EXPECT_EQ(String2Layer("keep out layer"), eV6_KeepOutLayer);
}

TEST(V7Layer, ParsingOutsideText) {
  // 99999999999 does not fit in 32 bits. A parser that cut it down to size could land on a valid
  // layer number instead of NoLayer.
  const std::pair<const char*, L> Cases[] = {
      {"MECHANICAL LAYER 20", L(0x04000014)},
      {"mechanical layer 20", L(0x04000014)},
      {"signal layers", L::SignalLayers()},
      {"ALL LAYERS", L::AllLayers()},
      {"Mid Layer 2", L(3)},
      {"Bogus", L::NoLayer()},
      {"Mid Layer", L::NoLayer()},
      {"Mid Layer x", L::NoLayer()},
      // Numbers out of range name no layer instead of the top layer, a class or an exception.
      {"Mid Layer 0", L::NoLayer()},
      {"Mid Layer -1", L::NoLayer()},
      {"Internal Plane 0", L::NoLayer()},
      {"Mechanical Layer 70000", L::NoLayer()},
      {"Mid Layer 99999999999", L::NoLayer()},
  };
  for (auto [Text, Layer] : Cases) EXPECT_EQ(L::FromString(Text), Layer) << Text;
}

TEST(V7Layer, SaveFormRoundTrip) {
  std::vector<L> All = SampleLayers();
  for (L Class : LayerClasses()) All.push_back(Class);
  for (L Layer : All) {
    Integer Saved = Layer.ToInteger_ForSave();
    // The bit marks an integer as a save code. A bare 5 lacks it and is refused when read back.
    EXPECT_TRUE(Saved & 0x01000000);
    EXPECT_EQ(L::CreateFromInteger_ForSave(Saved), Layer) << Layer.ToString();
  }
  // Bits 16 to 23 give the group and the low 16 bits the number: group 0 signal, 1 plane, 2
  // mechanical, 3 the remaining layers and 0x80 the classes. A save code is not the ID: Internal
  // Plane 1 has ID 39 but saves as 0x01010001. 16973824 is 0x01030000, so NoLayer is number 0 of
  // group 3.
  const std::pair<L, Integer> Codes[] = {
      {L::TopLayer(), 16777217},      {L::NoLayer(), 16973824},      {L(2), 0x01000002},
      {L::BottomLayer(), 0x0100FFFF}, {L(39), 0x01010001},           {L(57), 0x01020001},
      {L::TopOverlay(), 0x01030006},  {L::DRCDetails(), 0x0103001A}, {L::ElectricalLayers(), 0x01800001},
      {L::MidLayers(), 0x01800006},
  };
  for (auto [Layer, Code] : Codes) EXPECT_EQ(Layer.ToInteger_ForSave(), Code) << Layer.ToString();
}

TEST(V7Layer, SaveFormRejectsBadIntegers) {
  const std::pair<Integer, const char*> Bad[] = {
      {5, "CreateFromInteger_ForSave(5)"},
      {0x01000000, "Creating SignalLayer(0)"},  // would otherwise read as the Signal Layers class
      {0x01010000, "Creating InternalPlaneLayer(0)"},
  };
  for (auto [Value, Message] : Bad) {
    try {
      // A zero number is refused by the constructor that the group leads to, as the message shows:
      // 0x01010000 fails as InternalPlaneLayer(0).
      L::CreateFromInteger_ForSave(Value);
      ADD_FAILURE() << Value;
    } catch (const ELayerException& E) {
      EXPECT_EQ(E.Message, Message);
    }
  }
  // Codes with the marker but an unknown class number, here 9, or an unknown group, here 5, give
  // NoLayer without an exception.
  EXPECT_EQ(L::CreateFromInteger_ForSave(0x01800009), L::NoLayer());
  EXPECT_EQ(L::CreateFromInteger_ForSave(0x01050001), L::NoLayer());
}

TEST(V7Layer, PlotLayerMaps) {
  // Mechanical layers move up by 17, so 57 becomes 74 and 72 becomes 89. The sampled layers after
  // 73 have no plot number and give 0.
  const std::pair<Integer, Integer> ToPlot[] = {{0, 0},   {1, 1},   {54, 54},  {55, 72}, {56, 73},
                                                {57, 74}, {72, 89}, {73, 107}, {74, 0},  {82, 0}};
  for (auto [Layer, Plot] : ToPlot) EXPECT_EQ(LayerTypeToPlot(TV6_Layer(Layer)), Plot) << Layer;
  // Several plot numbers fold onto one layer: 55 and 72 both give 55, 90 and 107 both give 73.
  // Going from plot to layer and back therefore need not return the starting number.
  const std::pair<Integer, Integer> ToLayer[] = {{0, 0},   {1, 1},   {54, 54}, {55, 55},  {72, 55}, {73, 56},
                                                 {74, 57}, {89, 72}, {90, 73}, {107, 73}, {108, 0}, {109, 0}};
  for (auto [Plot, Layer] : ToLayer) EXPECT_EQ(PlotTypeToLayer(TV6_PlotLayer(Plot)), Layer) << Plot;
  // Layer to plot and back is an identity for 1 to 73. It stops there because 74 maps to plot 0,
  // which leads to layer 0.
  for (Integer V = 1; V <= 73; ++V) EXPECT_EQ(PlotTypeToLayer(LayerTypeToPlot(TV6_Layer(V))), V);
}

TObjectSet Kinds(std::initializer_list<TObjectId> Ids) {
  TObjectSet S;
  for (TObjectId Id : Ids) S.Include(Id);
  return S;
}

TEST(ObjectKinds, Texts) {
  struct Case {
    TObjectSet Set;
    bool Plural;
    const char* Text;
  };
  // The order of the text does not follow the order in which kinds were added: Via, Arc, Poly
  // comes out as "Arc, Poly, Via". Plurals are not simply the name with an s, as Poly becomes
  // Polygons.
  const Case Cases[] = {
      {Kinds({eArcObject, ePolyObject, eViaObject}), true, "Arcs, Polygons, Vias"},
      {Kinds({eViaObject, eArcObject, ePolyObject}), false, "Arc, Poly, Via"},
      {Kinds({eClassObject, eComponentBodyObject, eBoardObject}), true, "Boards, Classes, ComponentBodies"},
      {Kinds({eDifferentialPairObject, eFromToObject}), false, "DifferentialPair, FromTo"},
      {Kinds({}), true, ""},
  };
  for (const Case& C : Cases) EXPECT_EQ(ObjectKindsToString(C.Set, C.Plural), C.Text);
  EXPECT_EQ(GetStateString_PcbObjectId(eBoardOutlineObject), "BoardOutline");
  EXPECT_EQ(GetStateString_PcbObjectId(27), "");
}

TEST(ObjectKinds, Parsing) {
  // Track is put in first to show that parsing replaces the set instead of adding to it.
  TObjectSet S = Kinds({eTrackObject});
  // Commas and spaces both separate names, quotes around a name are dropped and letter case is
  // ignored.
  StringToObjectKinds("arc, VIA,\"Poly\" Pad", S);
  EXPECT_EQ(S, Kinds({eArcObject, eViaObject, ePolyObject, ePadObject}));
  StringToObjectKinds("Arcs, Vias", S);  // plural forms are not names
  EXPECT_TRUE(S.Empty());
  // Uses the singular form, the only one that parsing reads, and one kind at a time so that a
  // failure names the kind.
  for (Integer K = 0; K <= eBoardOutlineObject; ++K) {
    TObjectSet One = Kinds({TObjectId(K)});
    StringToObjectKinds(ObjectKindsToString(One, false), S);
    EXPECT_EQ(S, One) << K;
  }
}

TEST(NameTables, IndexedByTheirEnumerations) {
  // The enumeration value is the index, so a name lost or added earlier in a table would shift
  // these answers.
  EXPECT_EQ(ExtendedHoleTypeName(eSlotHole), "Slot");
  EXPECT_EQ(ExtendedDrillTypeName(ePlasmaDrilledHole), "Plasma Drilled");
  EXPECT_EQ(ModelTypeName(e3DModelType_Generic), "Generic Step Model");
  EXPECT_EQ(ModelDisplayModeName(dmNotAssigned), "Not Assigned");
  EXPECT_EQ(PCBMessageKindName(2), "Board Registration");
  EXPECT_EQ(PCBMessageKindName(18), "Recall Robot State");
  // 18 has a text and 19 lies past it, which must give empty text rather than a read outside the
  // table.
  EXPECT_EQ(PCBMessageKindName(19), "");
  EXPECT_EQ(ComponentFilterName(3), "Outside Board Components");
}

}  // namespace
}  // namespace qw
