// The test host's board model: the objects of one printed circuit board (nets, components, tracks,
// arcs, pads, vias, texts, fills, coordinates, regions, polygons and clearance rules) in memory, read from and written to the
// board text file (docs/board-files.md), with grouped undo of what changes them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "design/RT_PCB.idl.h"

namespace qwhost {

using qw::RT_PCB::TObjectId;
using qw::RT_PCB::TV6_Layer;

using TPoints = std::vector<std::pair<int, int>>;

/// How a polygon pours its copper: hatch lines (or solid copper, or only the border) of track
/// width TrackSize, Grid apart, kept a clearance away from the objects it avoids.
struct TPourSettings {
  qw::RT_PCB::TPolyHatchStyle Hatch = qw::RT_PCB::ePolyHatch90;
  qw::RT_PCB::TPolygonPourOver PourOver = qw::RT_PCB::ePolygonPourOver_SameNet;
  int Grid = 200000, TrackSize = 100000;
  /// Pieces shorter than this are left out.
  int MinTrack = 0;
  /// Whether pieces that reach no object of the polygon's net are left out.
  bool RemoveDead = false;
  /// Whether the pour keeps clear of the other objects at all.
  bool AvoidObstacles = true;
  /// Polygons pour in the order of their index (lower first); later pours avoid earlier ones.
  int PourIndex = 0;
};

/// What a dimension measures and how it shows the value: its text is the prefix, the value in
/// the unit with the precision and format, and the suffix; or the text set in its place.
struct TDimensionSettings {
  qw::RT_PCB::TDimensionKind Kind = qw::RT_PCB::eLinearDimension;
  qw::RT_PCB::TDimensionUnit Unit = qw::RT_PCB::eMils;
  int Precision = 2;
  std::string Format = "10mil", Prefix, Suffix;
  /// Shown instead of the measure when not empty.
  std::string Text;
  int TextHeight = 600000, TextLineWidth = 60000;
};

/// An edge of an outline that is an arc: about (CX, CY) with its radius, counter-clockwise from
/// Angle1 to Angle2 (degrees).
struct TOutlineArc {
  int CX = 0, CY = 0, Radius = 0;
  double Angle1 = 0, Angle2 = 0;
  bool operator==(const TOutlineArc&) const = default;
};

/// One object of a board. Which fields mean something depends on Kind: a track spans
/// (X1, Y1)-(X2, Y2), a fill covers that rectangle (turned by Rotation about its centre); an arc is centred at (X1, Y1) with radius Size from angle StartAngle to
/// EndAngle; pads, vias, texts, coordinates and components stand at (X1, Y1). Width is a track's,
/// arc's or coordinate's line width, a text's stroke; Size a pad's or via's diameter, a text's
/// height, the size of a coordinate's cross. A dimension measures between its Points (the
/// first a centre for the angular and radial kinds), along Rotation for the linear kinds, with its
/// text at (X2, Y2), its lines Width wide and Size its height.
struct TPcbObject {
  TObjectId Kind = qw::RT_PCB::eNoObject;
  TV6_Layer Layer = qw::RT_PCB::eV6_NoLayer;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
  int Width = 0, Size = 0, HoleSize = 0;
  double StartAngle = 0, EndAngle = 0, Rotation = 0;
  /// A net's, pad's, component's or rule's name; a text's text. A component's footprint is Pattern.
  std::string Name, Pattern;
  /// The net and component the object belongs to, and the polygon whose pour it is; nil for none.
  TPcbObject* Net = nullptr;
  TPcbObject* Component = nullptr;
  TPcbObject* Polygon = nullptr;
  /// A region's or polygon's outline, its corners in order.
  TPoints Points;
  /// The outline's edges that are arcs, by the corner they start at (its edge runs from that
  /// corner along the arc to the next corner); no entry, or a radius of 0, is a straight edge.
  std::vector<TOutlineArc> Arcs;
  /// A polygon's pour, and whether a change of the board left it out of date.
  TPourSettings Pour;
  bool PourInvalid = false;
  TDimensionSettings Dimension;
  /// A dimension's references, one for each of its Points: the object whose point it measures
  /// (nil for a point of its own) and which point of it (0 its location, 1 its second corner).
  /// A referenced point follows its object; the Points entry keeps where it was last set.
  struct TReference {
    TPcbObject* Object = nullptr;
    int Anchor = 0;
  };
  std::vector<TReference> References;
  /// A clearance rule's gap and scope expression.
  int Gap = 0;
  std::string Scope;
  /// A library component's height and description.
  int Height = 0;
  std::string Description;
  bool Selected = false;
  /// Whether the object is on the board (removed objects live on for undo and for scripts that
  /// still hold them).
  bool Placed = false;
  /// The interface the PCB server hands out for the object, made on first use.
  void* Face = nullptr;

  /// Moves the object's location, second corner and outline by (DX, DY). A point the move would
  /// take past the coordinates a board holds is std::out_of_range, and nothing moves.
  void MoveBy(std::int64_t DX, std::int64_t DY);
  /// Throws what MoveBy would, without moving.
  void CheckMove(std::int64_t DX, std::int64_t DY) const;
  /// Whether (X2, Y2) is a point of the object too (a track's end, a fill's corner).
  bool HasSecondCorner() const {
    return Kind == qw::RT_PCB::eTrackObject || Kind == qw::RT_PCB::eFillObject || Kind == qw::RT_PCB::eDimensionObject;
  }
  /// Whether a dimension can measure the object's point of the anchor: 0 the location of a
  /// track, arc, pad, via, text, fill, coordinate or component, 1 a track's or fill's second end.
  bool HasAnchor(int Anchor) const;
  /// The object's point of the anchor.
  std::pair<int, int> AnchorPoint(int Anchor) const {
    return Anchor == 1 ? std::pair{X2, Y2} : std::pair{X1, Y1};
  }
  /// A dimension's points where they are now: a referenced point where its object's is.
  TPoints MeasuredPoints() const;
  /// The arc of the outline's edge from corner K; nil for a straight edge.
  const TOutlineArc* ArcAt(size_t K) const {
    return K < Arcs.size() && Arcs[K].Radius > 0 ? &Arcs[K] : nullptr;
  }
  /// The outline with its arcs as short straight steps (none more than a tenth of a mil off the
  /// arc), for whatever works on corners.
  TPoints Outline() const;
  /// The area the outline encloses, its arcs exactly, in square internal units.
  double Area() const;
};

/// One step of undo: the objects a change touched, as they were before it, and the objects it
/// added or removed.
struct TPcbUndoStep {
  std::vector<std::pair<TPcbObject*, TPcbObject>> Before;
  std::vector<TPcbObject*> Added, Removed;
};

/// What a polygon's outline and settings make of its pour, counted in one pass: the hatch lines
/// across its extent, and the most pieces (see PourPieces).
struct TPourCount {
  double Lines = 0, Pieces = 0;
};
TPourCount CountPour(const TPcbObject& Polygon);

class TPcbBoard {
public:
  TPcbBoard() = default;
  TPcbBoard(const TPcbBoard&) = delete;
  TPcbBoard& operator=(const TPcbBoard&) = delete;

  /// The board in the file; throws std::runtime_error naming the line of the first fault.
  static std::unique_ptr<TPcbBoard> Load(const std::string& FileName);
  static std::unique_ptr<TPcbBoard> Parse(std::string_view Text, const std::string& FileName = {});
  /// The board as text: every object on it, nets and components before the objects that name them.
  std::string Text() const;
  void Save(const std::string& FileName) const;

  std::string FileName;
  /// The comment lines of the file it was read from, written back at the top of the file.
  std::vector<std::string> Comments;
  /// The objects on the board, in the order they were placed.
  std::vector<TPcbObject*> Objects;

  /// A new object owned by the board, not placed on it yet.
  TPcbObject& Create(TObjectId Kind);
  void Place(TPcbObject& Object);
  void Remove(TPcbObject& Object);
  /// The net or component of that name on the board; nil when there is none.
  TPcbObject* Find(TObjectId Kind, std::string_view Name) const;
  /// Names the object; a net or component needs a name that no other one of its kind has
  /// (std::invalid_argument otherwise), as the file names them.
  void Rename(TPcbObject& Object, std::string Name);
  /// The clearance rule that governs the object: the narrowest scope wins ("InNet('X')" and
  /// "InComponent('X')" over "All"), among equals the first; nil when none does.
  TPcbObject* DominantClearance(const TPcbObject& Object) const;

  /// Pours the polygon's copper afresh: its old pour goes, the new one avoids the other objects
  /// on its layer by their clearance. One step of undo with whatever change is open. A pour that
  /// would take more than a pour, or the board's pours together, may is left out, and the polygon
  /// stays out of date.
  void Repour(TPcbObject& Polygon);
  /// Repours every polygon, in the order of their pour index.
  void RepourAll();
  /// The PourPieces of the polygons on the board but Except.
  double PourPieces(const TPcbObject* Except = nullptr) const;
  /// Marks the polygons whose pour the object's change may have spoiled.
  void Spoiled(const TPcbObject& Object);

  // Undo: changes between BeginUndo and EndUndo (nested pairs count as one) form one step; a
  // change outside them is a step of its own. Touch records an object before it changes.
  void BeginUndo();
  void EndUndo();
  void Touch(TPcbObject& Object);
  /// Reverts the last step; false when there is none.
  bool Undo();
  void ClearUndo() { FSteps.clear(); }
  size_t UndoSteps() const { return FSteps.size(); }

private:
  /// Repour, with the polygon's count and the PourPieces of the others already known.
  void Repour(TPcbObject& Polygon, const TPourCount& Count, double Others);
  TPcbUndoStep& Step();
  void Closed();

  std::vector<std::unique_ptr<TPcbObject>> FOwned;
  std::vector<TPcbUndoStep> FSteps;
  int FUndoDepth = 0;
  bool FStepOpen = false;
};

/// The value a dimension measures: a distance in internal units, an angle in degrees.
double DimensionValue(const TPcbObject& Dimension);
/// The dimension's text: prefix, value and suffix as its settings format them.
std::string DimensionText(const TPcbObject& Dimension);

/// The coordinate V moved by D; std::out_of_range when the sum passes the coordinates a board
/// holds (those of a 32-bit whole number).
int MovedCoordinate(int V, std::int64_t D);
/// The coordinate a turn takes a point to, rounded; std::out_of_range when it passes the
/// coordinates a board holds (or is no number).
int TurnedCoordinate(double V);

/// Whether the value is one of the layers a board object can be on (eV6_NoLayer among them).
bool IsBoardLayer(int Value);
/// The most pieces the polygon's outline cuts its pour into: each stretch of a hatch line inside
/// the outline, and each edge of its border (the objects the pour keeps clear of may cut them
/// further).
double PourPieces(const TPcbObject& Polygon);
/// Why pouring the polygon with its settings would be more work than a pour may take: more hatch
/// lines than one pour may have (its outline's extent against the hatch's spacing), or more
/// pieces than the board's pours may have together, with the Others of its other polygons; empty
/// when it is not.
std::string PourFault(const TPcbObject& Polygon, double Others);
/// PourFault, with the polygon's count already made.
std::string PourFault(const TPcbObject& Polygon, const TPourCount& Count, double Others);

/// Whether the point is inside the outline (even-odd).
bool InsideOutline(const TPoints& Corners, double X, double Y);

}  // namespace qwhost
