// Enumerations and sets of the PCB object model.
#pragma once

#include "base/Set.h"

namespace qw {

// Gives the PCB code its vocabulary of one-byte kinds, modes, styles and layer ids. No enumerator
// carries an explicit value, so each type counts up from 0 in declaration order, and inserting,
// removing or moving a member renumbers those after it. The enums are unscoped, so all members
// share namespace qw and a name may be used only once across all the types. Several types describe
// the same things with different numbering, which makes conversion by cast unreliable. The sets at
// the end pair an enum with a bound that must cover its highest value.
enum TObjectCreationMode : Byte {
  eCreate_Default, eCreate_GlobalCopy
};

// Values run from 0 to 26, which fits the bound of 27 in TObjectSet; a kind added at the end needs
// that bound raised. eNoObject has value 0, so a zeroed id names no object, yet it still takes up
// one place in the set's range.
enum TObjectId : Byte {
  eNoObject, eArcObject, ePadObject, eViaObject, eTrackObject, eTextObject, eFillObject,
  eConnectionObject, eNetObject, eComponentObject, ePolyObject, eRegionObject,
  eComponentBodyObject, eDimensionObject, eCoordinateObject, eClassObject, eRuleObject,
  eFromToObject, eDifferentialPairObject, eViolationObject, eEmbeddedObject, eEmbeddedBoardObject,
  eSplitPlaneObject, eTraceObject, eSpareViaObject, eBoardObject, eBoardOutlineObject
};

// Value 0 is a relief connection here, while TPlaneConnectionStyle further down puts no connection
// at 0. The two types hold the same three choices in a different order, so convert by name: a cast
// of eReliefConnectToPlane (0) gives ePlaneNoConnect (0).
enum TPlaneConnectStyle : Byte {
  eReliefConnectToPlane, eDirectConnectToPlane, eNoConnect
};

// There is no member for an unmirrored state. Zero already means eHMirror, so the absence of
// mirroring has to be expressed outside this type.
enum TMirrorOperation : Byte {
  eHMirror, eVMirror
};

// Ordinals 0 to 10 match TObjectId, then the two part: 11 is a linear dimension here and
// eRegionObject there. The real dimension kinds sit at their TDimensionKind value plus 10. Rules
// from clearance to net antennae sit at their TRuleKind value plus 23, so eRule_AcuteAngle (21)
// becomes 44. The two AssyTestPoint rules break the pattern: they are 57 and 58 in TRuleKind but
// 91 and 92 here, and 57 plus 23 would give 80, which is eViewableObject_FromTo.
enum TViewableObjectID : Byte {
  eViewableObject_None, eViewableObject_Arc, eViewableObject_Pad, eViewableObject_Via,
  eViewableObject_Track, eViewableObject_Text, eViewableObject_Fill, eViewableObject_Connection,
  eViewableObject_Net, eViewableObject_Component, eViewableObject_Poly,
  eViewableObject_LinearDimension, eViewableObject_AngularDimension,
  eViewableObject_RadialDimension, eViewableObject_LeaderDimension, eViewableObject_DatumDimension,
  eViewableObject_BaselineDimension, eViewableObject_CenterDimension,
  eViewableObject_OriginalDimension, eViewableObject_LinearDiameterDimension,
  eViewableObject_RadialDiameterDimension, eViewableObject_Coordinate, eViewableObject_Class,
  eViewableObject_Rule_Clearance, eViewableObject_Rule_ParallelSegment,
  eViewableObject_Rule_MaxMinWidth, eViewableObject_Rule_MaxMinLength,
  eViewableObject_Rule_MatchedLengths, eViewableObject_Rule_DaisyChainStubLength,
  eViewableObject_Rule_PowerPlaneConnectStyle, eViewableObject_Rule_RoutingTopology,
  eViewableObject_Rule_RoutingPriority, eViewableObject_Rule_RoutingLayers,
  eViewableObject_Rule_RoutingCornerStyle, eViewableObject_Rule_RoutingViaStyle,
  eViewableObject_Rule_PowerPlaneClearance, eViewableObject_Rule_SolderMaskExpansion,
  eViewableObject_Rule_PasteMaskExpansion, eViewableObject_Rule_ShortCircuit,
  eViewableObject_Rule_BrokenNets, eViewableObject_Rule_ViasUnderSMD,
  eViewableObject_Rule_MaximumViaCount, eViewableObject_Rule_MinimumAnnularRing,
  eViewableObject_Rule_PolygonConnectStyle, eViewableObject_Rule_AcuteAngle,
  eViewableObject_Rule_ConfinementConstraint, eViewableObject_Rule_SMDToCorner,
  eViewableObject_Rule_ComponentClearance, eViewableObject_Rule_ComponentRotations,
  eViewableObject_Rule_PermittedLayers, eViewableObject_Rule_NetsToIgnore,
  eViewableObject_Rule_SignalStimulus, eViewableObject_Rule_Overshoot_FallingEdge,
  eViewableObject_Rule_Overshoot_RisingEdge, eViewableObject_Rule_Undershoot_FallingEdge,
  eViewableObject_Rule_Undershoot_RisingEdge, eViewableObject_Rule_MaxMinImpedance,
  eViewableObject_Rule_SignalTopValue, eViewableObject_Rule_SignalBaseValue,
  eViewableObject_Rule_FlightTime_RisingEdge, eViewableObject_Rule_FlightTime_FallingEdge,
  eViewableObject_Rule_LayerStack, eViewableObject_Rule_MaxSlope_RisingEdge,
  eViewableObject_Rule_MaxSlope_FallingEdge, eViewableObject_Rule_SupplyNets,
  eViewableObject_Rule_MaxMinHoleSize, eViewableObject_Rule_TestPointStyle,
  eViewableObject_Rule_TestPointUsage, eViewableObject_Rule_UnconnectedPin,
  eViewableObject_Rule_SMDToPlane, eViewableObject_Rule_SMDNeckDown,
  eViewableObject_Rule_LayerPair, eViewableObject_Rule_FanoutControl,
  eViewableObject_Rule_MaxMinHeight, eViewableObject_Rule_DifferentialPairs,
  eViewableObject_Rule_HoleToHoleClearance, eViewableObject_Rule_MinimumSolderMaskSliver,
  eViewableObject_Rule_SilkscreenOverComponentPads, eViewableObject_Rule_SilkToSilkClearance,
  eViewableObject_Rule_NetAntennae, eViewableObject_FromTo, eViewableObject_DifferentialPair,
  eViewableObject_Violation, eViewableObject_Board, eViewableObject_BoardOutline,
  eViewableObject_Group, eViewableObject_Clipboard, eViewableObject_SplitPlane,
  eViewableObject_EmbeddedBoard, eViewableObject_Region, eViewableObject_ComponentBody,
  eViewableObject_Rule_AssyTestPointStyle, eViewableObject_Rule_AssyTestPointUsage
};

// Zero is a real topology, eNetTopology_Shortest, so a cleared field can't be told apart from one
// set to it on purpose.
enum TNetTopology : Byte {
  eNetTopology_Shortest, eNetTopology_Horizontal, eNetTopology_Vertical,
  eNetTopology_DaisyChain_Simple, eNetTopology_DaisyChain_MidDriven,
  eNetTopology_DaisyChain_Balanced, eNetTopology_Starburst
};

enum TCornerStyle : Byte {
  eCornerStyle_90, eCornerStyle_45, eCornerStyle_Round
};

// After the none value, formats come in threes per version, in the order binary, library, ASCII.
// The ordinal is 1 + 3 * (version - 3) + position, so the version 5 library is 1 + 6 + 1 = 8. A
// new version appended as another triple keeps this arithmetic valid.
enum TBrevkaFileFormatVersion : Byte {
  ePCBFileFormatNone, eBrevkaFormat_Binary_V3, eBrevkaFormat_Library_V3, eBrevkaFormat_ASCII_V3,
  eBrevkaFormat_Binary_V4, eBrevkaFormat_Library_V4, eBrevkaFormat_ASCII_V4,
  eBrevkaFormat_Binary_V5, eBrevkaFormat_Library_V5, eBrevkaFormat_ASCII_V5,
  eBrevkaFormat_Binary_V6, eBrevkaFormat_Library_V6, eBrevkaFormat_ASCII_V6
};

// Numbered independently of TObjectId: a net is 0 here and 8 there, a component 1 here and 9
// there. Map between the two with a switch, not a cast.
enum TClassMemberKind : Byte {
  eClassMemberKind_Net, eClassMemberKind_Component, eClassMemberKind_FromTo, eClassMemberKind_Pad,
  eClassMemberKind_Layer, eClassMemberKind_DesignChannel, eClassMemberKind_DifferentialPair,
  eClassMemberKind_Polygon, eClassMemberKind_SplitPlane
};

enum TPolygonType : Byte {
  eSignalLayerPolygon, eSplitPlanePolygon
};

// ePolyNoHatch (4) and ePolySolid (5) are separate styles, and neither is the zero value; a zeroed
// style reads as ePolyHatch90.
enum TPolyHatchStyle : Byte {
  ePolyHatch90, ePolyHatch45, ePolyVHatch, ePolyHHatch, ePolyNoHatch, ePolySolid
};

enum TPolygonPourOver : Byte {
  ePolygonPourOver_None, ePolygonPourOver_SameNet, ePolygonPourOver_SameNetPolygons
};

// Two members are cutouts, eRegionKind_Cutout (1) and eRegionKind_BoardCutout (3), with the named
// region between them. A test for cutouts must name both, since neither a single comparison nor a
// range covers just these two.
enum TRegionKind : Byte {
  eRegionKind_Copper, eRegionKind_Cutout, eRegionKind_NamedRegion, eRegionKind_BoardCutout
};

enum TUnitStyle : Byte {
  eNoUnits, eYesUnits, eParenthUnits
};

// Adding 10 to a value from 1 to 10 gives the matching TViewableObjectID, for example
// eDatumDimension (5) to 15. The sum must not be used for eNoDimension, because 10 is
// eViewableObject_Poly.
enum TDimensionKind : Byte {
  eNoDimension, eLinearDimension, eAngularDimension, eRadialDimension, eLeaderDimension,
  eDatumDimension, eBaselineDimension, eCenterDimension, eOriginalDimension,
  eLinearDiameterDimension, eRadialDiameterDimension
};

// Automatic and manual placement stand at the two ends, 0 and 9, with the eight named positions
// between them. A range check from 1 to 8 therefore selects exactly the named positions.
enum TDimensionTextPosition : Byte {
  eTextAuto, eTextCenter, eTextTop, eTextBottom, eTextRight, eTextLeft, eTextInsideRight,
  eTextInsideLeft, eTextUniDirectional, eTextManual
};

// Mixes lengths and angles: values 0 to 3 are length units, 4 and 5 are angle units, and 6 leaves
// the unit open. Code that picks a conversion factor has to settle eAutomaticUnit first, as it
// names no unit of its own.
enum TDimensionUnit : Byte {
  eMils, eInches, eMillimeters, eCentimeters, eDegrees, eRadians, eAutomaticUnit
};

enum TDimensionArrowPosition : Byte {
  eInside, eOutside
};

// Metric is 0 here, whereas TDimensionUnit starts with the imperial units. A zeroed TUnit thus
// means metric, while a zeroed TDimensionUnit means mils.
enum TUnit : Byte {
  eMetric, eImperial
};

enum TBoardSide : Byte {
  eBoardSide_Top, eBoardSide_Bottom
};

// eRounded (1), eRoundRectShape (7) and eRoundedRectangular (9) are three distinct values despite
// their similar names. A switch that handles one of them does not cover the others.
enum TShape : Byte {
  eNoShape, eRounded, eRectangular, eOctagonal, eCircleShape, eArcShape, eTerminator,
  eRoundRectShape, eRotatedRectShape, eRoundedRectangular
};

enum TPadMode : Byte {
  ePadMode_Simple, ePadMode_LocalStack, ePadMode_ExternalStack
};

// Unlike TPlaneConnectStyle, zero means no connection in this type. The values 1 and 2 are relief
// and direct, each one higher than its counterpart there.
enum TPlaneConnectionStyle : Byte {
  ePlaneNoConnect, ePlaneReliefConnect, ePlaneDirectConnect
};

// The nine anchored positions run column by column, left to right, and from top to bottom within a
// column. Ordinal is 1 + 3 * column + row, counting from 0: centre right is column 2, row 1, so 1
// + 6 + 1 = 8. Zero is kept for manual placement, so subtract 1 before splitting a value into
// column and row.
enum TTextAutoposition : Byte {
  eAutoPos_Manual, eAutoPos_TopLeft, eAutoPos_CenterLeft, eAutoPos_BottomLeft, eAutoPos_TopCenter,
  eAutoPos_CenterCenter, eAutoPos_BottomCenter, eAutoPos_TopRight, eAutoPos_CenterRight,
  eAutoPos_BottomRight
};

// Has 59 members, 0 to 58, the bound TRuleSet is declared with. There is no none value, so zero is
// eRule_Clearance. A member put anywhere but at the end also shifts the fixed distance of 23 to
// the rule entries of TViewableObjectID.
enum TRuleKind : Byte {
  eRule_Clearance, eRule_ParallelSegment, eRule_MaxMinWidth, eRule_MaxMinLength,
  eRule_MatchedLengths, eRule_DaisyChainStubLength, eRule_PowerPlaneConnectStyle,
  eRule_RoutingTopology, eRule_RoutingPriority, eRule_RoutingLayers, eRule_RoutingCornerStyle,
  eRule_RoutingViaStyle, eRule_PowerPlaneClearance, eRule_SolderMaskExpansion,
  eRule_PasteMaskExpansion, eRule_ShortCircuit, eRule_BrokenNets, eRule_ViasUnderSMD,
  eRule_MaximumViaCount, eRule_MinimumAnnularRing, eRule_PolygonConnectStyle, eRule_AcuteAngle,
  eRule_ConfinementConstraint, eRule_SMDToCorner, eRule_ComponentClearance,
  eRule_ComponentRotations, eRule_PermittedLayers, eRule_NetsToIgnore, eRule_SignalStimulus,
  eRule_Overshoot_FallingEdge, eRule_Overshoot_RisingEdge, eRule_Undershoot_FallingEdge,
  eRule_Undershoot_RisingEdge, eRule_MaxMinImpedance, eRule_SignalTopValue, eRule_SignalBaseValue,
  eRule_FlightTime_RisingEdge, eRule_FlightTime_FallingEdge, eRule_LayerStack,
  eRule_MaxSlope_RisingEdge, eRule_MaxSlope_FallingEdge, eRule_SupplyNets, eRule_MaxMinHoleSize,
  eRule_TestPointStyle, eRule_TestPointUsage, eRule_UnconnectedPin, eRule_SMDToPlane,
  eRule_SMDNeckDown, eRule_LayerPair, eRule_FanoutControl, eRule_MaxMinHeight,
  eRule_DifferentialPairsRouting, eRule_HoleToHoleClearance, eRule_MinimumSolderMaskSliver,
  eRule_SilkscreenOverComponentPads, eRule_SilkToSilkClearance, eRule_NetAntennae,
  eRule_AssyTestPointStyle, eRule_AssyTestPointUsage
};

enum TNetScope : Byte {
  eNetScope_DifferentNetsOnly, eNetScope_SameNetOnly, eNetScope_AnyNet
};

enum TRuleLayerKind : Byte {
  eRuleLayerKind_SameLayer, eRuleLayerKind_AdjacentLayer
};

// Where a scope exists both for a class and for a single item, the class has the lower value: net
// class 7 before net 8, pad class 11 before pad 15. Sorting by ordinal thus puts the class scope
// ahead of the single one in each such pair. Inserting a kind in the wrong place would break that
// order.
enum TScopeKind : Byte {
  eScopeKindBoard, eScopeKindLayerClass, eScopeKindLayer, eScopeKindObjectKind,
  eScopeKindFootprint, eScopeKindComponentClass, eScopeKindComponent, eScopeKindNetClass,
  eScopeKindNet, eScopeKindFromToClass, eScopeKindFromTo, eScopeKindPadClass, eScopeKindPadSpec,
  eScopeKindViaSpec, eScopeKindFootprintPad, eScopeKindPad, eScopeKindRegion
};

// The none value comes last, as 3, so a zeroed field means eViaThruHole. Testing the value for
// non-zero does not tell whether a via is wanted.
enum TRouteVia : Byte {
  eViaThruHole, eViaBlindBuriedPair, eViaBlindBuriedAny, eViaNone
};

enum TPolygonReliefAngle : Byte {
  ePolygonReliefAngle_45, ePolygonReliefAngle_90
};

enum TLengthenerStyle : Byte {
  eLengthenerStyle_90, eLengthenerStyle_45, eLengthenerStyle_Round, eLengthenerStyle_Mitered90
};

enum TConfinementStyle : Byte {
  eConfineIn, eConfineOut
};

enum TIterationMethod : Byte {
  eProcessAll, eProcessFree, eProcessComponent
};

enum TComponentCollisionCheckMode : Byte {
  eQuickCheck, eMultiLayerCheck, eFullCheck, eComponentBodyCheck
};

enum TDrillSymbol : Byte {
  eSymbols, eNumbers, eLetters
};

// Equal to TV6_Layer from 0 to 54, that is up to internal plane 16, and different after that.
// Where the layer enum has one drill guide, this one has 18 entries for layer pairs (55 to 72),
// and likewise 18 for drill drawings (90 to 107). Keep-out is therefore 73 here and 56 there, and
// mechanical 1 is 74 against 57. Inside the guide block, the pair starting at mid layer 2k is 56 +
// k, so Mid4_Mid5 is 58.
enum TV6_PlotLayer : Byte {
  eV6_NullPlot, eV6_TopLayerPlot, eV6_MidLayer1Plot, eV6_MidLayer2Plot, eV6_MidLayer3Plot,
  eV6_MidLayer4Plot, eV6_MidLayer5Plot, eV6_MidLayer6Plot, eV6_MidLayer7Plot, eV6_MidLayer8Plot,
  eV6_MidLayer9Plot, eV6_MidLayer10Plot, eV6_MidLayer11Plot, eV6_MidLayer12Plot,
  eV6_MidLayer13Plot, eV6_MidLayer14Plot, eV6_MidLayer15Plot, eV6_MidLayer16Plot,
  eV6_MidLayer17Plot, eV6_MidLayer18Plot, eV6_MidLayer19Plot, eV6_MidLayer20Plot,
  eV6_MidLayer21Plot, eV6_MidLayer22Plot, eV6_MidLayer23Plot, eV6_MidLayer24Plot,
  eV6_MidLayer25Plot, eV6_MidLayer26Plot, eV6_MidLayer27Plot, eV6_MidLayer28Plot,
  eV6_MidLayer29Plot, eV6_MidLayer30Plot, eV6_BottomLayerPlot, eV6_TopOverlayPlot,
  eV6_BottomOverlayPlot, eV6_TopPastePlot, eV6_BottomPastePlot, eV6_TopSolderPlot,
  eV6_BottomSolderPlot, eV6_InternalPlane1Plot, eV6_InternalPlane2Plot, eV6_InternalPlane3Plot,
  eV6_InternalPlane4Plot, eV6_InternalPlane5Plot, eV6_InternalPlane6Plot, eV6_InternalPlane7Plot,
  eV6_InternalPlane8Plot, eV6_InternalPlane9Plot, eV6_InternalPlane10Plot, eV6_InternalPlane11Plot,
  eV6_InternalPlane12Plot, eV6_InternalPlane13Plot, eV6_InternalPlane14Plot,
  eV6_InternalPlane15Plot, eV6_InternalPlane16Plot, eV6_DrillGuide_Top_BottomPlot,
  eV6_DrillGuide_Top_Mid1Plot, eV6_DrillGuide_Mid2_Mid3Plot, eV6_DrillGuide_Mid4_Mid5Plot,
  eV6_DrillGuide_Mid6_Mid7Plot, eV6_DrillGuide_Mid8_Mid9Plot, eV6_DrillGuide_Mid10_Mid11Plot,
  eV6_DrillGuide_Mid12_Mid13Plot, eV6_DrillGuide_Mid14_Mid15Plot, eV6_DrillGuide_Mid16_Mid17Plot,
  eV6_DrillGuide_Mid18_Mid19Plot, eV6_DrillGuide_Mid20_Mid21Plot, eV6_DrillGuide_Mid22_Mid23Plot,
  eV6_DrillGuide_Mid24_Mid25Plot, eV6_DrillGuide_Mid26_Mid27Plot, eV6_DrillGuide_Mid28_Mid29Plot,
  eV6_DrillGuide_Mid30_BottomPlot, eV6_DrillGuide_SpecialPlot, eV6_KeepOutLayerPlot,
  eV6_Mechanical1Plot, eV6_Mechanical2Plot, eV6_Mechanical3Plot, eV6_Mechanical4Plot,
  eV6_Mechanical5Plot, eV6_Mechanical6Plot, eV6_Mechanical7Plot, eV6_Mechanical8Plot,
  eV6_Mechanical9Plot, eV6_Mechanical10Plot, eV6_Mechanical11Plot, eV6_Mechanical12Plot,
  eV6_Mechanical13Plot, eV6_Mechanical14Plot, eV6_Mechanical15Plot, eV6_Mechanical16Plot,
  eV6_DrillDrawing_Top_BottomPlot, eV6_DrillDrawing_Top_Mid1Plot, eV6_DrillDrawing_Mid2_Mid3Plot,
  eV6_DrillDrawing_Mid4_Mid5Plot, eV6_DrillDrawing_Mid6_Mid7Plot, eV6_DrillDrawing_Mid8_Mid9Plot,
  eV6_DrillDrawing_Mid10_Mid11Plot, eV6_DrillDrawing_Mid12_Mid13Plot,
  eV6_DrillDrawing_Mid14_Mid15Plot, eV6_DrillDrawing_Mid16_Mid17Plot,
  eV6_DrillDrawing_Mid18_Mid19Plot, eV6_DrillDrawing_Mid20_Mid21Plot,
  eV6_DrillDrawing_Mid22_Mid23Plot, eV6_DrillDrawing_Mid24_Mid25Plot,
  eV6_DrillDrawing_Mid26_Mid27Plot, eV6_DrillDrawing_Mid28_Mid29Plot,
  eV6_DrillDrawing_Mid30_BottomPlot, eV6_DrillDrawing_SpecialPlot, eV6_TopPadMasterPlot,
  eV6_BottomPadMasterPlot
};

enum TPrinterBatch : Byte {
  ePlotPerSheet, ePanelize
};

enum TPrinterComposite : Byte {
  eColorComposite, eMonoComposite
};

// Zero draws in full and the highest value hides, so a non-zero test does not mean visible.
enum TDrawMode : Byte {
  eDrawFull, eDrawDraft, eDrawHidden
};

enum TOutputPort : Byte {
  eOutputPortCom1, eOutputPortCom2, eOutputPortCom3, eOutputPortCom4, eOutputPortFile
};

enum TPlotterLanguage : Byte {
  ePlotterLanguageHPGL, ePlotterLanguageDMPL
};

enum TGraphicsCursor : Byte {
  eCurShapeCross90, eCurShapeBigCross, eCurShapeCross45
};

enum TParity : Byte {
  eParityNone, eParityEven, eParityOdd, eParityMark, eParitySpace
};

// The value is an index and not the number of bits: add 5 to get the count, so eDataBits8 (3)
// gives 8.
enum TDataBits : Byte {
  eDataBits5, eDataBits6, eDataBits7, eDataBits8
};

// An index as well, where 1 stands for one and a half stop bits. The third value is spelled
// eDataBits2 and belongs to this type, not to TDataBits.
enum TStopBits : Byte {
  eStopBits1, eStopBits1_5, eDataBits2
};

// The value is an index into the rates, not the rate. From index 1 upward each rate doubles the
// one before, so index n gives 150 * 2^(n - 1): eBaud9600 is 7, and 150 * 64 = 9600. Index 0, 110
// baud, lies outside that formula.
enum TBaud : Byte {
  eBaud110, eBaud150, eBaud300, eBaud600, eBaud1200, eBaud2400, eBaud4800, eBaud9600, eBaud19200
};

enum THandshaking : Byte {
  eHandshakingNone, eHandshakingXonXOff, eHandshakingHardwire
};

enum TAutoPanMode : Byte {
  eNoAutoPan, eReCentre, eFixedJump, eShiftAccellerator, eShiftDeccellerator, eBallistic, eAdaptive
};

enum TAutoPanUnit : Byte {
  eAutoPanByMils, eAutoPanByPixels
};

enum TInteractiveRouteMode : Byte {
  eIgnoreObstacle, eAvoidObstacle, ePushObstacle
};

enum TPolygonRepourMode : Byte {
  eNeverRepour, eThresholdRepour, eAlwaysRepour
};

enum TPlaceTrackMode : Byte {
  ePlaceTrackNone, ePlaceTrackAny, ePlaceTrack9090, ePlaceTrack4590, ePlaceTrack90Arc
};

// Three states, so it can't be used as a boolean: both eCacheValid (1) and eCacheManual (2) are
// non-zero. A zeroed state reads as invalid.
enum TCacheState : Byte {
  eCacheInvalid, eCacheValid, eCacheManual
};

enum TFPGADisplayMode : Byte {
  peNone, peIOBank, peClkPin, peIODiff, peIOPin
};

enum TTestpointAllowedSide : Byte {
  eAllowTopSide, eAllowBottomSide
};

// eRequire is 0 and eRequireAtLeafs is 3, with eInvalid and eIgnore between them. Code asking
// whether a test point is required has to compare with both values.
enum TTestpointValid : Byte {
  eRequire, eInvalid, eIgnore, eRequireAtLeafs
};

enum TDielectricType : Byte {
  eNoDielectric, eCore, ePrePreg, eSurfaceMaterial
};

enum TLayerStackStyle : Byte {
  eLayerStack_Pairs, eLayerStacks_InsidePairs, eLayerStackBuildup
};

enum TOptionsObjectId : Byte {
  eAbstractOptions, eOutputOptions, ePrinterOptions, eGerberOptions, eAdvancedPlacerOptions,
  eDesignRuleCheckerOptions, eSpecctraRouterOptions, eAdvancedRouterOptions,
  eEngineeringChangeOrderOptions, eInteractiveRoutingOptions, eSystemOptions, ePinSwapOptions,
  eEdgeLayoutOptions, eSplitpPlaneDRCOptions, eTestpointOptions
};

enum TOutputDriverType : Byte {
  eUnknownDriver, eMorvikGerber, eMorvikPlot_Composite, eMorvikPlot_Final,
  eStandardDriver_Composite, eStandardDriver_Final
};

enum TPolySegmentType : Byte {
  ePolySegmentLine, ePolySegmentArc
};

enum TFromToDisplayMode : Byte {
  eFromToDisplayMode_Automatic, eFromToDisplayMode_Hide, eFromToDisplayMode_Show
};

enum TPcbDragMode : Byte {
  eDragNone, eDragAllTracks, eDragConnectedTracks
};

enum TComponentMoveKind : Byte {
  eNoComponentMoveNoAction, eJumpToComponent, eMoveComponentToCursor
};

// After eAskUser, the actions come in pairs, first for one item and then for all. An odd value
// covers a single case and an even one from 2 up covers all: eRenameOne is 3, eRenameAll is 4.
// Adding 1 to an odd value widens the same action.
enum TSameNamePadstackReplacementMode : Byte {
  eAskUser, eReplaceOne, eReplaceAll, eRenameOne, eRenameAll, eKeepOneExisting, eKeepAllExisting
};

enum TPlaneDrawMode : Byte {
  ePlaneDrawoOutlineLayerColoured, ePlaneDrawOutlineNetColoured, ePlaneDrawInvertedNetColoured
};

// From 0 to 4 the ordinal rises while the cost falls, from forbidden to free. eDefaultCost (5) is
// outside this scale, so exclude it before comparing two costs by value.
enum TCCTCost : Byte {
  eForbidden, eHigh, eMedium, eLow, eFree, eDefaultCost
};

enum TCCTSort : Byte {
  eSmart, eRandom, eLength, eArea
};

enum TCCTSortDir : Byte {
  eUp, eDown
};

enum TStimulusType : Byte {
  eConstantLevel, eSinglePulse, ePeriodicPulse
};

enum TSignalLevel : Byte {
  eLowLevel, eHighLevel
};

enum TBGAFanoutViaMode : Byte {
  eBGAFanoutVia_Closest, eBGAFanoutVia_Centered
};

enum TFanoutStyle : Byte {
  eFanoutStyle_Auto, eFanoutStyle_Rows, eFanoutStyle_Staggered, eFanoutStyle_BGA,
  eFanoutStyle_UnderPads
};

// Unlike TBGAFanoutDirection, this type has a none value, at 0. The same number there means
// outward, so the two must not be cast into each other.
enum TFanoutDirection : Byte {
  eFanoutDirection_None, eFanoutDirection_InOnly, eFanoutDirection_OutOnly,
  eFanoutDirection_InThenOut, eFanoutDirection_OutThenIn, eFanoutDirection_Alternating
};

// The four diagonals, 1 to 4, go clockwise from north-east, with out at 0 and in at 5. A quarter
// turn clockwise is +1 within 1 to 4 and has to wrap from NW (4) back to NE (1), not on to 5.
enum TBGAFanoutDirection : Byte {
  eBGAFanoutDirection_Out, eBGAFanoutDirection_NE, eBGAFanoutDirection_SE, eBGAFanoutDirection_SW,
  eBGAFanoutDirection_NW, eBGAFanoutDirection_In
};

enum TConnectionMode : Byte {
  eRatsNestConnection, eBrokenNetMarker
};

enum TEditingAction : Byte {
  eEditAction_Focus, eEditAction_Move, eEditAction_Change, eEditAction_Delete, eEditAction_Select,
  eEditAction_NonGraphicalSelect, eEditAction_Measure, eEditAction_Dimension
};

enum TDesignatorDisplayMode : Byte {
  eDesignatorDisplayMode_Physical, eDesignatorDisplayMode_Logical
};

// Difference is the one operation here whose result depends on the order of the operands, and it
// is also the zero value. For the other three the operands can be swapped.
enum TSetOperation : Byte {
  eSetOperation_Difference, eSetOperation_Intersection, eSetOperation_ExculsiveOr,
  eSetOperation_Union
};

// Says how the hole is made, while TExtendedHoleType says what shape it has. The two are
// independent values, so a slot can be paired with any of these methods.
enum TExtendedDrillType : Byte {
  eDrilledHole, ePunchedHole, eLaserDrilledHole, ePlasmaDrilledHole
};

enum TExtendedHoleType : Byte {
  eRoundHole, eSquareHole, eSlotHole
};

enum TTextKind : Byte {
  eText_StrokeFont, eText_TrueTypeFont, eText_BarCode
};

enum TBarcodeRenderMode : Byte {
  eRender_ByMinWidth, eRender_ByFullWidth
};

enum TBarcodeKind : Byte {
  eBarcode39, eBarCode128
};

// dmNotAssigned is the last value, 4, and zero is dmSolid. A field that should start out
// unassigned must be set explicitly.
enum TModelDisplayMode : Byte {
  dmSolid, dmTransparent, dmWireframe, dmHide, dmNotAssigned
};

enum T3DModelType : Byte {
  e3DModelType_Extruded, e3DModelType_Generic, e3DModelType_Cylinder, e3DModelType_Sphere
};

enum TEmbeddedBoardOriginMode : Byte {
  eOriginMode_BoardOrigin, eOriginMode_BottomLeft
};

enum TDRCReportFileFormat : Byte {
  eDRC_HTML, eDRC_Text
};

// Has 83 members, 0 to 82, matching the bound of TV6_LayerSet. Numbered layers are contiguous, so
// an index can be added to the first of its group: mid layer n is 1 + n, internal plane n is 38 +
// n, mechanical n is 56 + n. Mid layer 30 is 31, just before the bottom layer at 32. Check n
// against the group size (30, 16 and 16) first, since a larger one lands in the next group.
enum TV6_Layer : Byte {
  eV6_NoLayer, eV6_TopLayer, eV6_MidLayer1, eV6_MidLayer2, eV6_MidLayer3, eV6_MidLayer4,
  eV6_MidLayer5, eV6_MidLayer6, eV6_MidLayer7, eV6_MidLayer8, eV6_MidLayer9, eV6_MidLayer10,
  eV6_MidLayer11, eV6_MidLayer12, eV6_MidLayer13, eV6_MidLayer14, eV6_MidLayer15, eV6_MidLayer16,
  eV6_MidLayer17, eV6_MidLayer18, eV6_MidLayer19, eV6_MidLayer20, eV6_MidLayer21, eV6_MidLayer22,
  eV6_MidLayer23, eV6_MidLayer24, eV6_MidLayer25, eV6_MidLayer26, eV6_MidLayer27, eV6_MidLayer28,
  eV6_MidLayer29, eV6_MidLayer30, eV6_BottomLayer, eV6_TopOverlay, eV6_BottomOverlay, eV6_TopPaste,
  eV6_BottomPaste, eV6_TopSolder, eV6_BottomSolder, eV6_InternalPlane1, eV6_InternalPlane2,
  eV6_InternalPlane3, eV6_InternalPlane4, eV6_InternalPlane5, eV6_InternalPlane6,
  eV6_InternalPlane7, eV6_InternalPlane8, eV6_InternalPlane9, eV6_InternalPlane10,
  eV6_InternalPlane11, eV6_InternalPlane12, eV6_InternalPlane13, eV6_InternalPlane14,
  eV6_InternalPlane15, eV6_InternalPlane16, eV6_DrillGuide, eV6_KeepOutLayer, eV6_Mechanical1,
  eV6_Mechanical2, eV6_Mechanical3, eV6_Mechanical4, eV6_Mechanical5, eV6_Mechanical6,
  eV6_Mechanical7, eV6_Mechanical8, eV6_Mechanical9, eV6_Mechanical10, eV6_Mechanical11,
  eV6_Mechanical12, eV6_Mechanical13, eV6_Mechanical14, eV6_Mechanical15, eV6_Mechanical16,
  eV6_DrillDrawing, eV6_MultiLayer, eV6_ConnectLayer, eV6_BackGroundLayer, eV6_DRCErrorLayer,
  eV6_HighlightLayer, eV6_GridColor1, eV6_GridColor10, eV6_PadHoleLayer, eV6_ViaHoleLayer
};

// Groups layers instead of naming each one: eMidLayers, eInternalPlaneLayers and eMechanicalLayers
// each stand for a whole family. A V6 layer therefore can't be cast to it, as the bottom layer is
// 32 there and 3 here. It has 27 members, 0 to 26, while TLayerPartitionSet has a bound of 32,
// which leaves five places without a name.
enum TLayerPartition : Byte {
  eV7_NoLayer, eV7_TopLayer, eMidLayers, eV7_BottomLayer, eInternalPlaneLayers, eMechanicalLayers,
  eV7_TopOverlay, eV7_BottomOverlay, eV7_TopPaste, eV7_BottomPaste, eV7_TopSolder,
  eV7_BottomSolder, eV7_DrillGuide, eV7_KeepOutLayer, eV7_DrillDrawing, eV7_MultiLayer,
  eV7_ConnectLayer, eV7_BackGroundLayer, eV7_DRCErrorLayer, eV7_HighlightLayer, eV7_GridColor1,
  eV7_GridColor10, eV7_PadHoleLayer, eV7_ViaHoleLayer, eV7_TopPadMasterPlot,
  eV7_BottomPadMasterPlot, eV7_DRCDetailLayer
};

using TObjectSet = Set<TObjectId, 27>;
using TRuleSet = Set<TRuleKind, 59>;
using TTestpointAllowedSideSet = Set<TTestpointAllowedSide, 2>;
using TV6_LayerSet = Set<TV6_Layer, 83>;
using TLayerPartitionSet = Set<TLayerPartition, 32>;

}  // namespace qw
