/*
 * Turns a board into text and back, moves its objects within the range of int, and records changes
 * so that they can be undone. Reading splits a line into keys, fills an object according to its
 * kind and puts it on the board through the same Place that editing uses. Writing lists the
 * objects kind by kind, so that the nets, components and measured objects a line refers to stand
 * above it, and saving reads its own text back before it writes. Place, Remove, Touch and Rename
 * feed one list of undo steps, which BeginUndo and EndUndo group.
 */
#include "PcbBoard.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <type_traits>

#include "base/AtomicFile.h"

namespace qwhost {

using namespace qw::RT_PCB;

// The sum is made in 64 bits, so leaving the range of int shows as a plain comparison: 2147483647
// moved by 1 gives 2147483648 and throws, where an int sum would overflow.
int MovedCoordinate(int V, std::int64_t D) {
  const std::int64_t Sum = V + D;
  if (Sum < std::numeric_limits<int>::min() || Sum > std::numeric_limits<int>::max())
    throw std::out_of_range("moving " + std::to_string(V) + " by " + std::to_string(D) +
                            " is out of the range of a board's coordinates");
  return int(Sum);
}

// The range is tested before rounding, because a value far outside it has no int to round to. At
// the upper end 2147483647.4 passes and rounds to 2147483647.
int TurnedCoordinate(double V) {
  // The condition is written as a negated "inside" test so that a NaN, which fails every
  // comparison, throws as well.
  if (!(V >= std::numeric_limits<int>::min() - 0.5 && V < std::numeric_limits<int>::max() + 0.5)) {
    std::ostringstream Out;
    Out << "turning a point to " << V << " is out of the range of a board's coordinates";
    throw std::out_of_range(Out.str());
  }
  return int(std::lround(V));
}

namespace {

/// Runs Do on every point a move takes along: the outline's corners and arc centres, the
/// location and the second corner.
template <class Object, class F>
void EachPoint(Object& O, F&& Do) {
  // Object is deduced as const for CheckMove and as changeable for MoveBy, so the check and the
  // move visit the same points. A point added here is covered by both.
  for (auto& [X, Y] : O.Points) Do(X, Y);
  for (auto& A : O.Arcs)
    if (A.Radius > 0) Do(A.CX, A.CY);  // an entry of no radius stands for a straight edge
  Do(O.X1, O.Y1);
  if (O.HasSecondCorner()) Do(O.X2, O.Y2);
}

}  // namespace

// Works out each moved coordinate and throws the result away; what counts is the std::out_of_range
// that MovedCoordinate raises when one does not fit.
void TPcbObject::CheckMove(std::int64_t DX, std::int64_t DY) const {
  EachPoint(*this, [&](int X, int Y) { MovedCoordinate(X, DX), MovedCoordinate(Y, DY); });
}

// The whole object is checked before its first point changes, so a move that throws leaves the
// object where it was, not half moved. After the check the casts to int lose nothing.
void TPcbObject::MoveBy(std::int64_t DX, std::int64_t DY) {
  CheckMove(DX, DY);
  EachPoint(*this, [&](int& X, int& Y) { X = int(X + DX), Y = int(Y + DY); });
}

// Tells which point numbers a dimension may refer to: 0 and 1 for tracks and fills, 0 alone for
// the kinds with one location, none for the rest (nets, rules, regions, polygons, dimensions). The
// reader refuses a reference to any other number.
bool TPcbObject::HasAnchor(int Anchor) const {
  if (Polygon) return false;  // poured copper comes and goes with its pour
  switch (Kind) {
    case eTrackObject:
    case eFillObject: return Anchor == 0 || Anchor == 1;
    case eArcObject:
    case ePadObject:
    case eViaObject:
    case eTextObject:
    case eCoordinateObject:
    case eComponentObject: return Anchor == 0;
    default: return false;
  }
}

// Starts from the stored points and replaces those tied to an object by where that object's anchor
// is now, so a dimension follows what it measures. The list of references may be empty or shorter
// than the points; points without an entry stay as stored.
TPoints TPcbObject::MeasuredPoints() const {
  TPoints Out = Points;
  for (size_t K = 0; K < Out.size() && K < References.size(); ++K)
    if (const TReference& R = References[K]; R.Object) Out[K] = R.Object->AnchorPoint(R.Anchor);
  return Out;
}

// ---------------------------------------------------------------------------------------------
// The file format

namespace {

// One table serves both directions: the reader looks a line's first word up in it, and the writer
// goes through it to choose the order of the lines. A kind without an entry is neither read nor
// written.
struct TKindName {
  TObjectId Kind;
  const char* Name;
};

// In the order a saved file lists them: what others name comes first.
constexpr TKindName cKinds[] = {{eNetObject, "net"},   {eComponentObject, "component"}, {eRuleObject, "rule"},
                                {eTrackObject, "track"}, {eArcObject, "arc"},           {ePadObject, "pad"},
                                {eViaObject, "via"},   {eTextObject, "text"},           {eFillObject, "fill"},
                                {eCoordinateObject, "coordinate"}, {eRegionObject, "region"},
                                {ePolyObject, "polygon"}, {eDimensionObject, "dimension"}};

// Enumeration values by their names less a common prefix: layers less "eV6_" ("TopLayer",
// "MultiLayer"), hatch styles less "ePoly" ("Hatch90", "Solid"), pour-over modes less
// "ePolygonPourOver_" ("SameNet").
struct TEnumKey {
  const qw::idl::TEnumDesc& Enum;
  // The number of characters cut from the front of each name. No name of the enumeration may be
  // shorter, since substr throws when it starts past the end.
  size_t Prefix;

  /// The name of the value; throws for a value the enumeration does not have.
  std::string Name(int Value) const {
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
    if (Value < 0 || size_t(Value) >= Enum.Names.size())
      throw std::runtime_error(std::string(Enum.Name) + " has no value " + std::to_string(Value));
    return std::string(Enum.Names[size_t(Value)]).substr(Prefix);
  }
  /// The value of that name; -1 for none.
  int Value(std::string_view Name) const {
    for (size_t K = 0; K < Enum.Names.size(); ++K)
      if (std::string_view(Enum.Names[K]).substr(Prefix) == Name) return int(K);
    return -1;
  }
};

const TEnumKey cLayers{qw::idl::Enum_TV6_Layer, 4};
const TEnumKey cHatches{qw::idl::Enum_TPolyHatchStyle, 5};
const TEnumKey cPourOvers{qw::idl::Enum_TPolygonPourOver, 17};
// Dimension kinds and units lose only their first letter.
const TEnumKey cDimensionKinds{qw::idl::Enum_TDimensionKind, 1};
const TEnumKey cDimensionUnits{qw::idl::Enum_TDimensionUnit, 1};

std::string LayerName(TV6_Layer Layer) { return cLayers.Name(Layer); }

// Answers nullptr for a kind outside the table. The callers here put the result straight into a
// message, so they pass only nets and components.
const char* KindName(TObjectId Kind) {
  for (const TKindName& K : cKinds)
    if (K.Kind == Kind) return K.Name;
  return nullptr;
}

/// The number as the fewest digits that read back as the same number.
std::string RealText(double Value) {
  // The longest shortest-form double takes 24 characters, as in -2.2250738585072014e-308, so 32
  // are enough.
  char Buffer[32];
  const auto [End, Ec] = std::to_chars(Buffer, Buffer + sizeof Buffer, Value);
  return Ec == std::errc() ? std::string(Buffer, End) : std::string("0");
}

// The inverse of the quoted branch in TLine. A line break has to become \n because the reader cuts
// the text into lines before it looks at quotes; a raw one would split the object in two.
std::string Quoted(std::string_view S) {
  std::string Out = "\"";
  for (char C : S) {
    if (C == '"' || C == '\\') Out += '\\';
    if (C == '\n') {
      Out += "\\n";
      continue;
    }
    Out += C;
  }
  return Out + '"';
}

/// One line's key=value pairs.
class TLine {
public:
  // Cuts the line into its first word and its key=value pairs. The line: net name="A B" gives Kind
  // net and one entry, name, holding A B with its blank. Tabs and carriage returns count as
  // blanks, so files with CR LF line ends read the same.
  TLine(std::string_view Text, const std::string& Where) : FWhere(Where) {
    size_t I = 0;
    auto Space = [&] {
      while (I < Text.size() && (Text[I] == ' ' || Text[I] == '\t' || Text[I] == '\r')) ++I;
    };
    Space();
    while (I < Text.size() && Text[I] != ' ' && Text[I] != '\t' && Text[I] != '\r') Kind += Text[I++];
    for (Space(); I < Text.size(); Space()) {
      // The key is everything up to the next equals sign, blanks included. A stray word, as in:
      // foo x=1, therefore gives the key "foo x", which no branch asks for and Done refuses.
      size_t Eq = Text.find('=', I);
      if (Eq == std::string_view::npos) Fail("a value without a key");
      std::string Key(Text.substr(I, Eq - I));
      I = Eq + 1;
      std::string Value;
      if (I < Text.size() && Text[I] == '"') {
        for (++I;; ++I) {
          if (I >= Text.size()) Fail("a text without its closing quote");
          if (Text[I] == '"') break;
          // A backslash that ends the line has nothing to escape and is taken as itself; the next
          // turn then fails for want of the closing quote.
          if (Text[I] == '\\' && I + 1 < Text.size()) {
            ++I;
            // After a backslash, n stands for a line break and any other character for itself,
            // which covers the escaped quote and backslash that Quoted writes.
            Value += Text[I] == 'n' ? '\n' : Text[I];
          } else {
            Value += Text[I];
          }
        }
        ++I;
      } else {
        while (I < Text.size() && Text[I] != ' ' && Text[I] != '\t' && Text[I] != '\r') Value += Text[I++];
      }
      // emplace leaves an existing entry alone and reports it, so a repeated key is an error and
      // neither value silently wins.
      if (!FValues.emplace(Key, Value).second) Fail("the key " + Key + " twice");
    }
  }

  // The line's first word, which ReadBoard looks up in cKinds; empty only for a line of blanks.
  std::string Kind;

  /// The key's text; Default when the key is missing (an empty text written is empty).
  std::string Text(const std::string& Key, std::string_view Default = {}) {
    return Take(Key).value_or(std::string(Default));
  }
  /// The key's whole number; Default when the key is missing.
  int Int(const std::string& Key, int Default = 0) {
    auto V = Take(Key);
    if (!V) return Default;
    int N = 0;
    // from_chars takes no leading blank or plus sign and reports a number beyond int. The
    // comparison with the end refuses leftovers: 12mm stops at the first m.
    auto [End, Ec] = std::from_chars(V->data(), V->data() + V->size(), N);
    if (Ec != std::errc() || End != V->data() + V->size()) Fail(Key + " is no whole number: " + *V);
    return N;
  }
  // A missing key reads as 0, which is why the writer can leave out a rotation of 0. For 90deg
  // stod uses 2 of 5 characters, so control falls to Fail, as it does when stod throws on a text
  // or size it cannot take.
  double Real(const std::string& Key) {
    auto V = Take(Key);
    if (!V) return 0;
    try {
      size_t Used = 0;
      double D = std::stod(*V, &Used);
      if (Used == V->size()) return D;
    } catch (const std::exception&) {
    }
    Fail(Key + " is no number: " + *V);
  }
  /// Corners written "x,y x,y ...".
  std::vector<std::pair<int, int>> Points(const std::string& Key) {
    std::vector<std::pair<int, int>> Out;
    const std::string V = Take(Key).value_or("");
    for (size_t I = 0; I < V.size();) {
      if (V[I] == ' ') {
        ++I;
        continue;
      }
      size_t End = V.find(' ', I);
      if (End == std::string::npos) End = V.size();
      const std::string_view Corner(V.data() + I, End - I);
      // Only the first comma divides the corner. In 1,2,3 the second part is "2,3", where the
      // number stops at the comma, so the corner is refused.
      const size_t Comma = Corner.find(',');
      int X = 0, Y = 0;
      auto Whole = [](std::string_view T, int& N) {
        auto [P, Ec] = std::from_chars(T.data(), T.data() + T.size(), N);
        return Ec == std::errc() && P == T.data() + T.size() && !T.empty();
      };
      if (Comma == std::string_view::npos || !Whole(Corner.substr(0, Comma), X) || !Whole(Corner.substr(Comma + 1), Y))
        Fail(Key + " has a corner that is not x,y: " + std::string(Corner));
      Out.emplace_back(X, Y);
      I = End;
    }
    return Out;
  }
  /// An outline's arc edges: "corner:cx,cy,radius,angle1,angle2" each, for the edge from that
  /// corner; the others are straight.
  std::vector<TOutlineArc> Arcs(const std::string& Key, size_t Corners) {
    // The list is indexed by corner, with entries of no radius for the straight edges between. For
    // an outline of 4 corners, "2:100,0,50,0,90" gives a list of 3 entries whose first two are
    // straight; edges past the end of the list are straight too.
    std::vector<TOutlineArc> Out;
    std::istringstream In(Take(Key).value_or(""));
    for (std::string Each; In >> Each;) {
      TOutlineArc A;
      size_t Corner = 0;
      char C1 = 0, C2 = 0, C3 = 0, C4 = 0, C5 = 0;
      std::istringstream E(Each);
      E >> Corner >> C1 >> A.CX >> C2 >> A.CY >> C3 >> A.Radius >> C4 >> A.Angle1 >> C5 >> A.Angle2;
      // A stream reads a negative number into an unsigned one by wrapping it round, without
      // failing, so a leading minus is looked for by hand. The peek refuses characters after the
      // last angle.
      if (!E || E.peek() != EOF || C1 != ':' || C2 != ',' || C3 != ',' || C4 != ',' || C5 != ',' || Each[0] == '-')
        Fail(Key + " has an entry that is not corner:cx,cy,radius,angle1,angle2: " + Each);
      // Tested before the list grows to the corner, so a huge index is an error in the line and
      // not a demand for memory.
      if (Corner >= Corners) Fail(Key + " names no corner of the outline: " + Each);
      if (A.Radius <= 0) Fail(Key + " has an arc of no radius: " + Each);
      if (Out.size() <= Corner) Out.resize(Corner + 1);
      if (Out[Corner].Radius > 0) Fail(Key + " names corner " + std::to_string(Corner) + " twice");
      Out[Corner] = A;
    }
    return Out;
  }
  /// A dimension's references, one for each point: "-" for a point of its own, "index:anchor"
  /// for the point of the object at that index among the objects above.
  std::vector<TPcbObject::TReference> References(const std::string& Key, const std::vector<TPcbObject*>& Above) {
    // The index counts objects, not lines: comments and empty lines have none. In "- 3:1" the
    // first point is the dimension's own and the second follows anchor 1 of the fourth object
    // above.
    std::vector<TPcbObject::TReference> Out;
    std::istringstream In(Take(Key).value_or(""));
    for (std::string Each; In >> Each;) {
      if (Each == "-") {
        Out.emplace_back();
        continue;
      }
      const size_t Colon = Each.find(':');
      size_t Index = 0;
      int Anchor = 0;
      auto Whole = [](std::string_view T, auto& N) {
        auto [P, Ec] = std::from_chars(T.data(), T.data() + T.size(), N);
        return Ec == std::errc() && P == T.data() + T.size() && !T.empty();
      };
      if (Colon == std::string::npos || !Whole(std::string_view(Each).substr(0, Colon), Index) ||
          !Whole(std::string_view(Each).substr(Colon + 1), Anchor))
        Fail(Key + " has an entry that is neither - nor index:anchor: " + Each);
      if (Index >= Above.size()) Fail(Key + " names no object above this line: " + Each);
      if (!Above[Index]->HasAnchor(Anchor)) Fail(Key + " names a point the object has not: " + Each);
      Out.push_back({Above[Index], Anchor});
    }
    return Out;
  }
  TV6_Layer Layer() {
    auto V = Take("layer");
    if (!V) return eV6_NoLayer;
    const int L = cLayers.Value(*V);
    // Refuses an unknown name, for which Value gives -1, and the name of eV6_NoLayer too: having
    // no layer is said by leaving the key out, as the writer does.
    if (L <= eV6_NoLayer) Fail("no layer is called " + *V);
    return TV6_Layer(L);
  }
  /// A value of the enumeration by its name; Default when the key is missing.
  template <class E>
  E Enum(const std::string& Key, const TEnumKey& Names, E Default) {
    auto V = Take(Key);
    if (!V) return Default;
    const int N = Names.Value(*V);
    if (N < 0) Fail(Key + " has no value called " + *V);
    return E(N);
  }
  bool Flag(const std::string& Key, bool Default) {
    auto V = Take(Key);
    if (!V) return Default;
    if (*V != "0" && *V != "1") Fail(Key + " is neither 0 nor 1: " + *V);
    return *V == "1";
  }
  /// Every key must have been read.
  void Done() {
    // Call it after the branch for the object's kind has asked for its keys: Take removes what it
    // hands out, so whatever remains is a key that kind does not have. With several left, the
    // first in alphabetical order is named.
    if (!FValues.empty()) Fail("an unknown key " + FValues.begin()->first);
  }
  // Marked noreturn so that functions such as Real may end in it without returning a value.
  [[noreturn]] void Fail(const std::string& What) { throw std::runtime_error(FWhere + ": " + What); }

private:
  // Moves the value out and drops the entry, so a key can be read only once; a second read would
  // see it as missing and get the default.
  std::optional<std::string> Take(const std::string& Key) {
    auto It = FValues.find(Key);
    if (It == FValues.end()) return std::nullopt;
    std::string V = std::move(It->second);
    FValues.erase(It);
    return V;
  }

  // The pairs nobody has asked for yet.
  std::map<std::string, std::string> FValues;
  // The file's name and the line's number, put before each message, as in "board:3: ...".
  std::string FWhere;
};

/// The board in the text; with Pour false, its polygons are left unpoured (the check of a text
/// about to be written).
std::unique_ptr<TPcbBoard> ReadBoard(std::string_view Text, const std::string& FileName, bool Pour) {
  // A failure anywhere below throws and takes this half-filled board with it, so a caller gets a
  // whole board or none.
  auto B = std::make_unique<TPcbBoard>();
  B->FileName = FileName;
  int LineNo = 0;
  // The pieces the pours of the polygons above will take, as the bound of a board's pours counts them.
  double Poured = 0;
  while (!Text.empty()) {
    // A last line without a line break gives npos: substr then takes all that is left, and Text
    // becomes empty, which ends the loop.
    size_t End = Text.find('\n');
    std::string_view Line = Text.substr(0, End);
    Text = End == std::string_view::npos ? std::string_view() : Text.substr(End + 1);
    ++LineNo;
    size_t First = Line.find_first_not_of(" \t\r");
    if (First == std::string_view::npos) continue;
    if (Line[First] == '#') {
      // A comment is kept as it stands, leading blanks too, but without the carriage return, since
      // Text adds its own line end. Its place among the objects is not kept: a saved file has the
      // comments first.
      if (Line.ends_with('\r')) Line.remove_suffix(1);
      B->Comments.emplace_back(Line);
      continue;
    }
    TLine L(Line, (FileName.empty() ? std::string("board") : FileName) + ":" + std::to_string(LineNo));
    const TKindName* K = std::find_if(std::begin(cKinds), std::end(cKinds),
                                      [&](const TKindName& N) { return L.Kind == N.Name; });
    if (K == std::end(cKinds)) L.Fail("no object is called " + L.Kind);
    // The object belongs to the board from here but is not on it until Place at the end of the
    // turn, so Find and the list of objects above do not see it while its own line is read.
    TPcbObject& O = B->Create(K->Kind);
    // Finds the owner a line names among the objects already placed. This is what makes the order
    // of lines matter: a net or component must stand above the lines that use it. A missing or
    // empty name means no owner.
    auto Owner = [&](const char* Key, TObjectId Kind) -> TPcbObject* {
      std::string Name = L.Text(Key);
      if (Name.empty()) return nullptr;
      TPcbObject* Found = B->Find(Kind, Name);
      if (!Found) L.Fail(std::string("no ") + KindName(Kind) + " is called " + Name + " above this line");
      return Found;
    };
    O.Net = Owner("net", eNetObject);
    O.Component = Owner("component", eComponentObject);
    O.Layer = L.Layer();
    switch (O.Kind) {
      case eTrackObject:
        O.X1 = L.Int("x1"), O.Y1 = L.Int("y1"), O.X2 = L.Int("x2"), O.Y2 = L.Int("y2");
        O.Width = L.Int("width");
        O.Rotation = L.Real("rotation");
        break;
      case eFillObject:
        O.X1 = L.Int("x1"), O.Y1 = L.Int("y1"), O.X2 = L.Int("x2"), O.Y2 = L.Int("y2");
        O.Rotation = L.Real("rotation");
        break;
      case eCoordinateObject:
        O.X1 = L.Int("x"), O.Y1 = L.Int("y"), O.Size = L.Int("size"), O.Width = L.Int("width");
        break;
      case eRegionObject:
        O.Name = L.Text("name");
        O.Points = L.Points("points");
        O.Arcs = L.Arcs("arcs", O.Points.size());
        break;
      case ePolyObject: {
        O.Name = L.Text("name");
        O.Points = L.Points("points");
        O.Arcs = L.Arcs("arcs", O.Points.size());
        TPourSettings& P = O.Pour;
        const TPourSettings D;
        P.Hatch = L.Enum("hatch", cHatches, D.Hatch);
        P.PourOver = L.Enum("pourover", cPourOvers, D.PourOver);
        // A missing or 0 grid or track keeps the default. A negative one is stored and refused by
        // the test below.
        if (auto G = L.Int("grid")) P.Grid = G;
        if (auto T = L.Int("track")) P.TrackSize = T;
        P.MinTrack = L.Int("mintrack");
        P.RemoveDead = L.Flag("removedead", D.RemoveDead);
        P.AvoidObstacles = L.Flag("avoid", D.AvoidObstacles);
        P.PourIndex = L.Int("pourindex");
        if (P.Grid <= 0 || P.TrackSize <= 0) L.Fail("a polygon's grid and track size must be more than 0");
        // The count needs the outline and a positive grid and track, so it comes after them.
        // Poured carries the pieces of the polygons above, so the bound applies to the whole
        // board, and a pour past it is refused before RepourAll lays any copper.
        const TPourCount Count = CountPour(O);
        if (const std::string Fault = PourFault(O, Count, Poured); !Fault.empty()) L.Fail(Fault);
        Poured += Count.Pieces;
        break;
      }
      case eDimensionObject: {
        TDimensionSettings& D = O.Dimension;
        D.Kind = L.Enum("kind", cDimensionKinds, D.Kind);
        if (D.Kind == eNoDimension) L.Fail("a dimension of no kind");
        O.Points = L.Points("points");
        O.References = L.References("references", B->Objects);
        // No references at all is allowed and leaves all points the dimension's own; otherwise
        // point K belongs to entry K, so the two lists must be equally long.
        if (!O.References.empty() && O.References.size() != O.Points.size())
          L.Fail("references has not one entry for each point");
        // A dimension has no second corner of its own: X2 and Y2 hold textx and texty, and
        // Rotation holds the angle.
        O.X2 = L.Int("textx"), O.Y2 = L.Int("texty"), O.Rotation = L.Real("angle");
        O.Size = L.Int("size"), O.Width = L.Int("width");
        // A key missing takes the default; a value written, 0 or empty too, is the dimension's.
        D.TextHeight = L.Int("textheight", D.TextHeight), D.TextLineWidth = L.Int("textwidth", D.TextLineWidth);
        D.Unit = L.Enum("unit", cDimensionUnits, D.Unit);
        D.Precision = L.Int("precision", D.Precision);
        if (D.Precision < 0 || D.Precision > 6) L.Fail("precision is not 0 to 6");
        D.Format = L.Text("format", D.Format);
        D.Prefix = L.Text("prefix"), D.Suffix = L.Text("suffix"), D.Text = L.Text("text");
        break;
      }
      case eArcObject:
        O.X1 = L.Int("x"), O.Y1 = L.Int("y"), O.Size = L.Int("radius"), O.Width = L.Int("width");
        O.StartAngle = L.Real("start"), O.EndAngle = L.Real("end");
        break;
      case ePadObject:
      case eViaObject:
        O.X1 = L.Int("x"), O.Y1 = L.Int("y"), O.Size = L.Int("size"), O.HoleSize = L.Int("hole");
        // Only a pad takes a rotation; on a via the key is left over and Done refuses it.
        if (O.Kind == ePadObject) O.Rotation = L.Real("rotation");
        O.Name = L.Text("name");
        break;
      case eTextObject:
        O.X1 = L.Int("x"), O.Y1 = L.Int("y"), O.Size = L.Int("height"), O.Width = L.Int("width");
        O.Rotation = L.Real("rotation");
        // A text object keeps what it says in Name.
        O.Name = L.Text("text");
        break;
      case eComponentObject:
        O.X1 = L.Int("x"), O.Y1 = L.Int("y"), O.Rotation = L.Real("rotation");
        O.Name = L.Text("name"), O.Pattern = L.Text("pattern");
        O.Height = L.Int("height"), O.Description = L.Text("description");
        break;
      case eNetObject:
        O.Name = L.Text("name");
        break;
      case eRuleObject:
        // The key is required: missing, it reads as empty and is refused like any other kind.
        if (L.Text("kind") != "Clearance") L.Fail("the only rule kind is Clearance");
        O.Name = L.Text("name"), O.Gap = L.Int("gap"), O.Scope = L.Text("scope");
        break;
      default:
        break;
    }
    // Other lines refer to nets and components by name, so each needs one that no other object of
    // its kind has. The search cannot find O itself, which is not placed yet.
    if ((O.Kind == eNetObject || O.Kind == eComponentObject) && O.Name.empty()) L.Fail("a nameless " + L.Kind);
    if ((O.Kind == eNetObject || O.Kind == eComponentObject) && B->Find(O.Kind, O.Name))
      L.Fail("a second " + L.Kind + " called " + O.Name);
    L.Done();
    B->Place(O);
  }
  // The poured copper is not kept in the file: the board pours it as it reads the polygons.
  if (Pour) B->RepourAll();
  // Place recorded an undo step for each object read, and those are no edits of the user's.
  B->ClearUndo();
  return B;
}

}  // namespace

// Running out of memory is reported as std::runtime_error with the file's name, the same type a
// faulty line raises, so callers need to catch only one.
std::unique_ptr<TPcbBoard> TPcbBoard::Parse(std::string_view Text, const std::string& FileName) {
  try {
    return ReadBoard(Text, FileName, true);
  } catch (const std::bad_alloc&) {
    throw std::runtime_error((FileName.empty() ? std::string("board") : FileName) +
                             ": there is not enough memory to read the board");
  }
}

std::unique_ptr<TPcbBoard> TPcbBoard::Load(const std::string& FileName) {
  // Only a regular file is read: a FIFO would keep the host waiting for a writer for ever.
  std::string Text;
  if (!qw::ReadFileContent(FileName, Text))
    throw std::runtime_error(FileName + ": " + qw::FileErrorText(errno));
  return Parse(Text, FileName);
}

std::string TPcbBoard::Text() const {
  std::string Out;
  for (const std::string& Line : Comments) Out += Line + "\n";
  // Leaves an empty text out, which the reader takes as empty again. A key whose default is not
  // empty must not go through here, or an empty value would come back as that default.
  auto Put = [&](const char* Key, const std::string& Value) {
    if (!Value.empty()) Out += std::string(" ") + Key + "=" + Quoted(Value);
  };
  auto Num = [&](const char* Key, auto Value) {
    // std::to_string would cut a double to six decimals; RealText keeps a value that reads back
    // exactly.
    if constexpr (std::is_floating_point_v<decltype(Value)>) Out += std::string(" ") + Key + "=" + RealText(Value);
    else Out += std::string(" ") + Key + "=" + std::to_string(Value);
  };
  const TPcbObject* O = nullptr;
  auto Corners = [&](const TPoints& Points) {
    std::string C;
    for (const auto& [X, Y] : Points) C += (C.empty() ? "" : " ") + std::to_string(X) + "," + std::to_string(Y);
    Put("points", C);
  };
  // Where each object is among those written, for the references of dimensions.
  std::map<const TPcbObject*, size_t> Written;
  // These loops must keep the order and the filter of the writing loops below, since the numbers
  // have to match the order in which the reader places the lines. With one net and two tracks, the
  // second track is 2, and a dimension on its far end writes 2:1.
  for (const TKindName& K : cKinds)
    for (const TPcbObject* Each : Objects)
      if (Each->Kind == K.Kind && !Each->Polygon) Written.emplace(Each, Written.size());
  for (const TKindName& K : cKinds)
    for (const TPcbObject* Each : Objects) {
      O = Each;
      if (O->Kind != K.Kind || O->Polygon) continue;
      Out += K.Name;
      if (O->Kind == eRuleObject) Out += " kind=Clearance";
      if (O->Layer != eV6_NoLayer) Out += " layer=" + LayerName(O->Layer);
      switch (O->Kind) {
        case eTrackObject:
          Num("x1", O->X1), Num("y1", O->Y1), Num("x2", O->X2), Num("y2", O->Y2), Num("width", O->Width);
          if (O->Rotation != 0) Num("rotation", O->Rotation);
          break;
        case eFillObject:
          Num("x1", O->X1), Num("y1", O->Y1), Num("x2", O->X2), Num("y2", O->Y2);
          if (O->Rotation != 0) Num("rotation", O->Rotation);
          break;
        case eCoordinateObject:
          Num("x", O->X1), Num("y", O->Y1), Num("size", O->Size), Num("width", O->Width);
          break;
        case eRegionObject:
        case ePolyObject: {
          Put("name", O->Name);
          Corners(O->Points);
          std::string Arcs;
          for (size_t K = 0; K < O->Points.size(); ++K)
            if (const TOutlineArc* A = O->ArcAt(K)) {
              Arcs += (Arcs.empty() ? "" : " ") + std::to_string(K) + ':' + std::to_string(A->CX) + ',' +
                      std::to_string(A->CY) + ',' + std::to_string(A->Radius) + ',' + RealText(A->Angle1) + ',' +
                      RealText(A->Angle2);
            }
          Put("arcs", Arcs);
          if (O->Kind == ePolyObject) {
            const TPourSettings& P = O->Pour;
            Out += " hatch=" + cHatches.Name(P.Hatch) + " pourover=" + cPourOvers.Name(P.PourOver);
            Num("grid", P.Grid), Num("track", P.TrackSize), Num("mintrack", P.MinTrack);
            Num("removedead", int(P.RemoveDead)), Num("avoid", int(P.AvoidObstacles)), Num("pourindex", P.PourIndex);
          }
          break;
        }
        case eDimensionObject: {
          const TDimensionSettings& D = O->Dimension;
          Out += " kind=" + cDimensionKinds.Name(D.Kind);
          // The points as measured now, not as stored: if the object is gone from the board and
          // its reference is written as "-", the point still stays where the object had it.
          Corners(O->MeasuredPoints());
          // A reference to an object no longer on the board is a point of the dimension's own.
          std::string Refs;
          bool Any = false;
          // Writes one entry for each point even where the list of references is shorter, because
          // the reader wants as many entries as points.
          for (size_t K = 0; K < O->Points.size(); ++K) {
            const TPcbObject::TReference R = K < O->References.size() ? O->References[K] : TPcbObject::TReference();
            const auto At = R.Object && R.Object->Placed ? Written.find(R.Object) : Written.end();
            Refs += K ? " " : "";
            Refs += At == Written.end() ? "-" : std::to_string(At->second) + ":" + std::to_string(R.Anchor);
            Any |= At != Written.end();
          }
          // With no live reference the key is left out, which reads back as a dimension whose
          // points are all its own.
          if (Any) Put("references", Refs);
          Num("textx", O->X2), Num("texty", O->Y2);
          if (O->Rotation != 0) Num("angle", O->Rotation);
          Num("size", O->Size), Num("width", O->Width), Num("textheight", D.TextHeight), Num("textwidth", D.TextLineWidth);
          Out += " unit=" + cDimensionUnits.Name(D.Unit);
          // The format is written even when empty: a missing one reads as the default.
          Num("precision", D.Precision), Out += " format=" + Quoted(D.Format);
          Put("prefix", D.Prefix), Put("suffix", D.Suffix);
          Put("text", D.Text);
          break;
        }
        case eArcObject:
          Num("x", O->X1), Num("y", O->Y1), Num("radius", O->Size), Num("start", O->StartAngle);
          Num("end", O->EndAngle), Num("width", O->Width);
          break;
        case ePadObject:
        case eViaObject:
          Put("name", O->Name);
          Num("x", O->X1), Num("y", O->Y1), Num("size", O->Size), Num("hole", O->HoleSize);
          if (O->Kind == ePadObject && O->Rotation != 0) Num("rotation", O->Rotation);
          break;
        case eTextObject:
          Num("x", O->X1), Num("y", O->Y1), Num("height", O->Size), Num("width", O->Width);
          if (O->Rotation != 0) Num("rotation", O->Rotation);
          Put("text", O->Name);
          break;
        case eComponentObject:
          Put("name", O->Name), Put("pattern", O->Pattern);
          Num("x", O->X1), Num("y", O->Y1);
          if (O->Rotation != 0) Num("rotation", O->Rotation);
          if (O->Height != 0) Num("height", O->Height);
          Put("description", O->Description);
          break;
        case eRuleObject:
          Put("name", O->Name), Num("gap", O->Gap), Put("scope", O->Scope);
          break;
        // Of the kinds in cKinds only a net gets here.
        default:
          Put("name", O->Name);
          break;
      }
      // An owner removed from the board is not written, so the file stays readable.
      if (O->Component && O->Component->Placed) Put("component", O->Component->Name);
      if (O->Net && O->Net->Placed) Put("net", O->Net->Name);
      Out += '\n';
    }
  return Out;
}

void TPcbBoard::Save(const std::string& Name) const {
  const std::string Content = Text();
  // A file its reader would refuse is never written: the board keeps what the file cannot.
  try {
    // Only whether it throws matters, so the polygons are not poured. A dimension with a precision
    // of 7, for example, is stopped here and the file on disk stays as it was.
    ReadBoard(Content, Name, false);
  } catch (const std::runtime_error& E) {
    throw std::runtime_error("cannot write " + Name + ": it would not read back (" + E.what() + ")");
  }
  if (!qw::WriteFileAtomic(Name, Content))
    throw std::runtime_error("cannot write " + Name + ": " + qw::FileErrorText(errno));
}

// ---------------------------------------------------------------------------------------------
// Objects and undo

TPcbObject& TPcbBoard::Create(TObjectId Kind) {
  // Each object has its own allocation, so its address stays the same as the list grows. Remove
  // does not delete it, so undo steps, owners and references may go on pointing at it.
  FOwned.push_back(std::make_unique<TPcbObject>());
  FOwned.back()->Kind = Kind;
  return *FOwned.back();
}

// Appends to Objects, so the order of placing is the order within a kind in the saved file. An
// object already on the board is left alone and records no step.
void TPcbBoard::Place(TPcbObject& Object) {
  if (Object.Placed) return;
  Step().Added.push_back(&Object);
  Object.Placed = true;
  Objects.push_back(&Object);
  Closed();
}

// Takes the object off the board but keeps it and its fields, so the step needs only the pointer
// to bring it back. Dimensions that refer to it keep their pointer; the writer looks at Placed for
// that reason.
void TPcbBoard::Remove(TPcbObject& Object) {
  if (!Object.Placed) return;
  Step().Removed.push_back(&Object);
  Object.Placed = false;
  std::erase(Objects, &Object);
  Closed();
}

TPcbObject* TPcbBoard::Find(TObjectId Kind, std::string_view Name) const {
  for (TPcbObject* O : Objects)
    if (O->Kind == Kind && O->Name == Name) return O;
  return nullptr;
}

// The name is checked before anything is recorded, so a refused one leaves neither a change nor an
// undo step. Giving an object its present name is allowed.
void TPcbBoard::Rename(TPcbObject& Object, std::string Name) {
  if (Object.Kind == eNetObject || Object.Kind == eComponentObject) {
    const char* Kind = KindName(Object.Kind);
    if (Name.empty()) throw std::invalid_argument(std::string("a ") + Kind + " needs a name");
    if (const TPcbObject* Other = Find(Object.Kind, Name); Other && Other != &Object)
      throw std::invalid_argument(std::string("another ") + Kind + " is called " + Name);
  }
  // Must come before the new name is stored, since the copy it takes is what Undo restores.
  Touch(Object);
  Spoiled(Object);
  Object.Name = std::move(Name);
}

bool IsBoardLayer(int Value) { return Value >= 0 && size_t(Value) < qw::idl::Enum_TV6_Layer.Names.size(); }

// Calls may nest; only the outermost pair starts and ends a step. The step itself is made by the
// first change, so a pair with no change between leaves nothing to undo.
void TPcbBoard::BeginUndo() {
  if (FUndoDepth++ == 0) FStepOpen = false;
}

// A call without its BeginUndo is ignored, so the depth never falls below 0.
void TPcbBoard::EndUndo() {
  if (FUndoDepth > 0 && --FUndoDepth == 0) FStepOpen = false;
}

// Gives the step that changes go into, starting a new one if none is open. Use the reference
// before another step is added, as growing the list may move it.
TPcbUndoStep& TPcbBoard::Step() {
  if (!FStepOpen) {
    FSteps.emplace_back();
    FStepOpen = true;
  }
  return FSteps.back();
}

// Called after each change. Outside BeginUndo and EndUndo it ends the step, so placing and then
// touching an object takes two undos; between them both go into one.
void TPcbBoard::Closed() {
  if (FUndoDepth == 0) FStepOpen = false;
}

// Call it before changing an object on the board: it copies the object as it is. Only the first
// copy in a step is kept, so three changes in one group go back to the state before the first, not
// to one between.
void TPcbBoard::Touch(TPcbObject& Object) {
  if (!Object.Placed) return;  // an object not on the board yet is no change of it
  TPcbUndoStep& S = Step();
  if (std::none_of(S.Before.begin(), S.Before.end(), [&](const auto& P) { return P.first == &Object; }))
    S.Before.emplace_back(&Object, Object);
  Closed();
}

bool TPcbBoard::Undo() {
  if (FSteps.empty()) return false;
  TPcbUndoStep S = std::move(FSteps.back());
  FSteps.pop_back();
  // Without this, a change after an undo in an open group would go into an older step, or ask for
  // the last of an empty list.
  FStepOpen = false;
  // Back in reverse order of what the step did.
  for (auto It = S.Before.rbegin(); It != S.Before.rend(); ++It) {
    // Face and Placed keep their present values through the copy. Placed has to agree with the
    // list Objects, and the loops below change the two together.
    void* Face = It->first->Face;
    const bool Placed = It->first->Placed;
    *It->first = It->second;
    It->first->Face = Face;
    It->first->Placed = Placed;
  }
  for (TPcbObject* O : S.Added) {
    O->Placed = false;
    std::erase(Objects, O);
  }
  // An object removed and placed again in one step was taken off by the loop above and comes back
  // here. The test on Placed keeps one removed twice from entering Objects twice. Objects return
  // at the end of the list, not at their old position.
  for (TPcbObject* O : S.Removed)
    if (!O->Placed) {
      O->Placed = true;
      Objects.push_back(O);
    }
  return true;
}

}  // namespace qwhost
