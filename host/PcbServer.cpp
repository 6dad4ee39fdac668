/*
 * Puts the board model behind the PCB interfaces scripts use. Opening a file wraps its board in a
 * TPcbBoardFace, which makes one face per object and hands out pointers to them; a setter on a
 * face records the object for undo and then edits it, and a change to a polygon's settings also
 * pours it again. Objects come from the server's factories unplaced and join the board through
 * AddPCBObject. PreProcess and PostProcess bracket a script's work into one undo step, with
 * spoiled pours redone at the end. System options are kept as text by name in the server's options
 * store, which the accessors, the parameter strings and the options file share.
 */
#include "PcbServer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "HostOptions.h"
#include "base/ErrorInfo.h"
#include "base/Files.h"
#include "base/SafeCall.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "design/RT_PCB.defaults.h"
#include "design/PCB.h"
#include "design/RT_PCB_Objects.defaults.h"
#include "design/RT_PCB_Rules.defaults.h"
#include "host-contract/RT_Workspace.idl.h"
#include "runtime/Param.h"

namespace qwhost {

using namespace qw;
using namespace qw::RT_PCB;

namespace {

constexpr Word cBeginModify = 1;  // PCBM_BeginModify

/// What every object the server hands out is besides its interfaces: the board object it shows.
class TFace {
public:
  // The virtual destructor lets the board delete its faces through TFace, and it makes the type
  // polymorphic, which the dynamic_cast in ObjectOf depends on.
  virtual ~TFace() = default;
  TPcbObject* Object = nullptr;
};

/// Answers QueryInterface for IInterface and the listed interfaces; the board owns the object,
/// so references count nothing.
template <class Base, class... Intfs>
class TOwned : public Base {
public:
  // The listed interfaces are tried in order and the first match stays, because later ones are
  // skipped once *Obj is set. Each cast starts from this, so every interface gets the address of
  // its own base. On failure *Obj is nil, as COM callers expect.
  HRESULT QueryInterface(const GUID& IID, void** Obj) override {
    *Obj = nullptr;
    if (IID == IInterface::IID) *Obj = static_cast<IInterface*>(this);
    ((IID == Intfs::IID && !*Obj ? (*Obj = static_cast<Intfs*>(this)) : nullptr), ...);
    if (!*Obj) return E_NOINTERFACE;
    this->AddRef();
    return S_OK;
  }
  // A constant answer means a caller that releases too often, or not at all, changes nothing.
  // TIterator overrides both methods, since iterators belong to whoever asked for them.
  Integer AddRef() override { return 1; }
  Integer Release() override { return 1; }
};

/// A value or index refused: E_INVALIDARG, with no error information left over from an earlier
/// failure on the thread to tell the caller something else.
HRESULT Refused() {
  SetErrorInfo(0, nullptr);
  return E_INVALIDARG;
}

// T is deduced from both arguments, so a caller whose value has another type than the result names
// it, as in Put<Boolean>(Result, O().Net != nullptr). Without the explicit type such a call does
// not compile.
template <class T>
HRESULT Put(T* Result, T Value) {
  *Result = Value;
  return S_OK;
}

// Nil is a valid answer and still gives S_OK, so callers have to look at the pointer as well as
// the result. The AddRef here is the caller's reference; for an iterator or string list fresh from
// new it takes the count from 0 to 1.
template <class I>
HRESULT PutIntf(I** Result, I* Value) {
  *Result = Value;
  if (Value) Value->AddRef();
  return S_OK;
}

WideString Wide(const std::string& S) { return Utf8ToWide(S); }

/// The board object behind an interface the server handed out; nil for anything else.
TPcbObject* ObjectOf(IInterface* I) {
  // A cast sideways, from an interface to the unrelated base TFace. It gives nil for a nil pointer
  // and for objects that are no TFace, such as contours. A board face is a TFace but leaves Object
  // nil, so a board passed as a primitive is turned away by Mine too.
  auto* F = dynamic_cast<TFace*>(I);
  return F ? F->Object : nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The board

class TPcbLibraryFace;

class TPcbBoardFace : public TFace,
                      public TOwned<TDefaultImpl_IPCB_Board<IPCB_Board>, IPCB_Primitive, IPCB_Board> {
public:
  TPcbBoardFace(TPcbServer& Server, std::unique_ptr<TPcbBoard> B) : Server(Server), Board(std::move(B)) {}

  /// The interface of an object of this board, made on first use.
  IPCB_Primitive* FaceOf(TPcbObject* O);
  /// Records the object as it is before a change, for undo; the pours it may spoil are marked
  /// for repouring.
  void Changing(TPcbObject& O) {
    // Touch comes before the change because undo needs the old state; calling Changing after an
    // edit would record the new values. Spoiled only sets the PourInvalid flag on the polygons
    // concerned, and the copper stays as it is until something calls Repour.
    Board->Touch(O);
    Board->Spoiled(O);
  }

  TPcbServer& Server;
  std::unique_ptr<TPcbBoard> Board;
  // Declared after Board, so the faces are destroyed before the board whose objects they point to.
  // Owns also searches this list, which makes it the record of which objects belong to the board.
  std::vector<std::unique_ptr<TFace>> Faces;
  /// The library whose board this is; nil for a board of its own.
  std::shared_ptr<TPcbLibraryFace> Library;

  HRESULT GetState_ObjectID(TObjectId* Result) override { return Put(Result, eBoardObject); }
  HRESULT GetState_Board(IPCB_Board** Result) override { return PutIntf<IPCB_Board>(Result, this); }
  HRESULT GetState_FileName(TPCBString* Result) override { return Put(Result, Wide(Board->FileName)); }
  // The address is that of the TPcbBoardFace itself as an untyped pointer. ObjectSupports compares
  // with exactly this address to recognise a board.
  HRESULT I_ObjectAddress(Pointer* Result) override { return Put<Pointer>(Result, this); }
  HRESULT GetState_LayerIsUsed(const TV7_Layer& L, Boolean* Result) override {
    const TV6_Layer Layer = TV7_Layer::Implicit(L);
    return Put<Boolean>(Result, std::any_of(Board->Objects.begin(), Board->Objects.end(),
                                            [&](const TPcbObject* O) { return O->Layer == Layer; }));
  }
  HRESULT BoardIterator_Create(IPCB_BoardIterator** Result) override;
  HRESULT BoardIterator_Destroy(IPCB_BoardIterator** It) override { return Drop(It); }
  HRESULT SpatialIterator_Create(IPCB_SpatialIterator** Result) override;
  HRESULT SpatialIterator_Destroy(IPCB_SpatialIterator** It) override { return Drop(It); }
  HRESULT AddPCBObject(IPCB_Primitive* P) override {
    return SafeCall([&] {
      TPcbObject* O = Mine(P);
      if (O->Kind == eBoardObject) throw std::runtime_error("a board is not an object of a board");
      if (O->Polygon) throw std::runtime_error("the poured copper of a polygon comes and goes with its pour");
      // The fault is looked for before the undo step opens, so a refused polygon leaves the board
      // as it was. PourPieces(O) counts the other polygons only, since PourFault adds this
      // polygon's own pieces itself. A polygon already placed is not checked again here.
      if (O->Kind == ePolyObject && !O->Placed)
        if (const std::string Fault = PourFault(*O, Board->PourPieces(O)); !Fault.empty())
          throw std::invalid_argument(Fault);
      // Placing, marking and pouring share one undo step. Place has to come before Repour, which
      // pours nothing for a polygon whose Placed is false. Repour opens a bracket of its own
      // inside this one.
      Board->BeginUndo();
      Board->Place(*O);
      Board->Spoiled(*O);
      if (O->Kind == ePolyObject) Board->Repour(*O);
      Board->EndUndo();
    });
  }
  HRESULT RemovePCBObject(IPCB_Primitive* P) override {
    return SafeCall([&] {
      TPcbObject* O = Mine(P);
      if (O->Polygon) throw std::runtime_error("the poured copper of a polygon comes and goes with its pour");
      Board->BeginUndo();
      Board->Remove(*O);
      Board->Spoiled(*O);
      // Repour begins by removing the tracks whose Polygon is this one, and lays new ones only
      // while Placed is set. Calling it after Remove therefore clears the copper, inside the same
      // undo step as the polygon itself.
      if (O->Kind == ePolyObject) Board->Repour(*O);  // its pour goes with it
      Board->EndUndo();
    });
  }
  HRESULT FindDominantRuleForObject(IPCB_Primitive* P, TRuleKind Kind, IPCB_Rule** Result) override;
  HRESULT ClearUndoRedo() override { return Board->ClearUndo(), S_OK; }
  HRESULT NewUndo() override { return Board->BeginUndo(), S_OK; }
  HRESULT EndUndo() override { return Board->EndUndo(), S_OK; }
  HRESULT DoUndo() override { return Board->Undo(), S_OK; }
  HRESULT ViewManager_FullUpdate() override { return S_OK; }
  HRESULT GraphicallyInvalidate() override { return S_OK; }

  /// The board object behind a primitive of this board; throws for anything else.
  TPcbObject* Mine(IPCB_Primitive* P) {
    // Nil, a board, a contour or an object of another board all end in the same exception. The
    // result is known to be of this board but may be of any kind, so callers that need a net or a
    // component check Kind themselves.
    TPcbObject* O = ObjectOf(P);
    if (!O || !Owns(O)) throw std::runtime_error("the object is not one of this board's");
    return O;
  }
  // Compares addresses and does not read through O, so SendMessageToRobots can ask about a pointer
  // a script made up. An object counts as soon as it has a face: loading makes one for each object
  // in the list, the factories make one on creation, and poured tracks get theirs when FaceOf is
  // first asked for it.
  bool Owns(const TPcbObject* O) const {
    for (const auto& F : Faces)
      if (F->Object == O) return true;
    return false;
  }

private:
  // The caller's pointer is cleared after the release, so destroying the same iterator variable
  // twice does nothing the second time. For an iterator the Release may delete it, so the pointer
  // must not be used afterwards.
  template <class I>
  HRESULT Drop(I** It) {
    if (It && *It) {
      (*It)->Release();
      *It = nullptr;
    }
    return S_OK;
  }
};

// ---------------------------------------------------------------------------------------------
// Primitives

namespace {

/// What every primitive answers: its board, kind, layer, selection, net and component, its
/// address for notifications, moving, and the modify brackets.
template <class Base, class... Intfs>
class TPrimitive : public TFace, public TOwned<Base, IPCB_Primitive, Intfs...> {
public:
  // Both references are borrowed, so the face must not outlive the board or the object. The object
  // need not be in the board's list: the texts of components and dimensions pass one that their
  // owner's face holds.
  TPrimitive(TPcbBoardFace& B, TPcbObject& O) : B(B) { Object = &O; }

  TPcbBoardFace& B;
  TPcbObject& O() const { return *Object; }

  /// Runs a change of the object so that undo can revert it.
  template <class F>
  HRESULT Change(F&& Do) {
    // SafeCall turns an exception from either step into a failed HRESULT. Changing runs first so
    // that the undo record holds the state before Do. Anything that may be refused should be
    // checked before this call, so that a refusal leaves no record behind.
    return SafeCall([&] {
      B.Changing(O());
      Do(O());
    });
  }

  HRESULT GetState_Board(IPCB_Board** Result) override { return PutIntf<IPCB_Board>(Result, &B); }
  HRESULT GetState_ObjectID(TObjectId* Result) override { return Put(Result, O().Kind); }
  HRESULT GetState_ObjectIDString(TPCBString* Result) override {
    return Put(Result, Wide(std::string(GetStateString_PcbObjectId(O().Kind))));
  }
  HRESULT GetState_Layer(TV6_Layer* Result) override { return Put(Result, O().Layer); }
  HRESULT SetState_Layer(TV6_Layer V) override {
    return SafeCall([&] {
      // The layer is checked before Change, so a bad value is reported without an undo record or a
      // spoiled pour. The inner Change has a SafeCall of its own, and OleCheck carries its failure
      // out to this one.
      if (!IsBoardLayer(V)) throw std::invalid_argument("no layer has the value " + std::to_string(int(V)));
      OleCheck(Change([&](TPcbObject& X) { X.Layer = V; }));
    });
  }
  HRESULT GetState_Selected(Boolean* Result) override { return Put<Boolean>(Result, O().Selected); }
  HRESULT SetState_Selected(Boolean V) override {
    O().Selected = V;  // selection is no change of the board
    return S_OK;
  }
  HRESULT GetState_InNet(Boolean* Result) override { return Put<Boolean>(Result, O().Net != nullptr); }
  HRESULT GetState_InComponent(Boolean* Result) override { return Put<Boolean>(Result, O().Component != nullptr); }
  HRESULT GetState_InPolygon(Boolean* Result) override { return Put<Boolean>(Result, O().Polygon != nullptr); }
  HRESULT GetState_Net(IPCB_Net** Result) override;
  HRESULT GetState_Component(IPCB_Component** Result) override;
  HRESULT GetState_Polygon(IPCB_Polygon** Result) override;
  HRESULT SetState_Net(IPCB_Net* V) override {
    return SafeCall([&] {
      // Nil takes the object out of its net. Mine proves only that the object belongs to this
      // board, and the interface type proves nothing about what a script passed, so the kind is
      // checked separately before anything is recorded.
      TPcbObject* N = V ? B.Mine(V) : nullptr;
      if (N && N->Kind != eNetObject) throw std::runtime_error("not a net");
      B.Changing(O());
      O().Net = N;
    });
  }
  HRESULT SetState_Component(IPCB_Component* V) override {
    return SafeCall([&] {
      TPcbObject* C = V ? B.Mine(V) : nullptr;
      if (C && C->Kind != eComponentObject) throw std::runtime_error("not a component");
      B.Changing(O());
      O().Component = C;
    });
  }
  // The address of the model object, not of its face. SendMessageToRobots casts its Data back to
  // TPcbObject* and ObjectSupports compares with the board's objects, so both need this address.
  HRESULT I_ObjectAddress(Pointer* Result) override { return Put<Pointer>(Result, Object); }
  HRESULT MoveByXY(Integer DX, Integer DY) override { return MoveBy(DX, DY); }
  // The distance is taken in 64 bits because it may not fit in an Integer: from X1 = -2000000000
  // to X = 2000000000 it is 4000000000, which would overflow 32 bits before CheckMove could judge
  // it.
  HRESULT MoveToXY(Integer X, Integer Y) override { return MoveBy(std::int64_t(X) - O().X1, std::int64_t(Y) - O().Y1); }
  /// Moves the object; a move past the coordinates a board holds is refused before anything changes.
  HRESULT MoveBy(std::int64_t DX, std::int64_t DY) {
    return SafeCall([&] {
      O().CheckMove(DX, DY);
      OleCheck(Change([&](TPcbObject& X) { X.MoveBy(DX, DY); }));
    });
  }
  // The state is recorded here, at the start of the script's edits, which is why EndModify has
  // nothing left to do.
  HRESULT BeginModify() override { return B.Changing(O()), S_OK; }
  HRESULT EndModify() override { return S_OK; }
  HRESULT GraphicallyInvalidate() override { return S_OK; }
};

// Accessors of one field.
#define QW_FIELD(Type, Getter, Setter, Field)                                            \
  HRESULT Getter(Type* Result) override { return Put<Type>(Result, this->O().Field); } \
  HRESULT Setter(Type V) override {                                                    \
    return this->Change([&](TPcbObject& X) { X.Field = V; });                          \
  }
// The model keeps its text as UTF-8 while the interfaces speak wide strings, so both accessors
// convert. The setter goes through Change by name, so in a class with a Change of its own, such as
// the polygon's, it uses that one.
#define QW_TEXT_FIELD(Getter, Setter, Field)                                                        \
  HRESULT Getter(TPCBString* Result) override { return Put(Result, Wide(this->O().Field)); }      \
  HRESULT Setter(const TPCBString& V) override {                                                 \
    return this->Change([&](TPcbObject& X) { X.Field = WideToUtf8(V); });                          \
  }
// The name of a net or component: one that no other of its kind has.
#define QW_NAME_FIELD(Getter, Setter)                                                                \
  HRESULT Getter(TPCBString* Result) override { return Put(Result, Wide(this->O().Name)); }        \
  HRESULT Setter(const TPCBString& V) override {                                                  \
    return SafeCall([&] { this->B.Board->Rename(this->O(), WideToUtf8(V)); });                     \
  }

class TTrackFace : public TPrimitive<TDefaultImpl_IPCB_Track<IPCB_Track>, IPCB_Track> {
public:
  using TPrimitive::TPrimitive;
  QW_FIELD(TCoord, GetState_X1, SetState_X1, X1)
  QW_FIELD(TCoord, GetState_Y1, SetState_Y1, Y1)
  QW_FIELD(TCoord, GetState_X2, SetState_X2, X2)
  QW_FIELD(TCoord, GetState_Y2, SetState_Y2, Y2)
  QW_FIELD(TCoord, GetState_Width, SetState_Width, Width)
};

// An arc keeps its centre in X1 and Y1, its radius in Size and its line width in Width. The pour
// reads the same fields when it keeps clear of the arc, so a change of this mapping has to be made
// there too.
class TArcFace : public TPrimitive<TDefaultImpl_IPCB_Arc<IPCB_Arc>, IPCB_Arc> {
public:
  using TPrimitive::TPrimitive;
  QW_FIELD(TCoord, GetState_CenterX, SetState_CenterX, X1)
  QW_FIELD(TCoord, GetState_CenterY, SetState_CenterY, Y1)
  QW_FIELD(TCoord, GetState_Radius, SetState_Radius, Size)
  QW_FIELD(TCoord, GetState_LineWidth, SetState_LineWidth, Width)
  QW_FIELD(TAngle, GetState_StartAngle, SetState_StartAngle, StartAngle)
  QW_FIELD(TAngle, GetState_EndAngle, SetState_EndAngle, EndAngle)
};

// Size is the diameter: the pour takes half of it as the radius of the copper it keeps clear of.
class TViaFace : public TPrimitive<TDefaultImpl_IPCB_Via<IPCB_Via>, IPCB_Via> {
public:
  using TPrimitive::TPrimitive;
  QW_FIELD(TCoord, GetState_XLocation, SetState_XLocation, X1)
  QW_FIELD(TCoord, GetState_YLocation, SetState_YLocation, Y1)
  QW_FIELD(TCoord, GetState_Size, SetState_Size, Size)
  QW_FIELD(TCoord, GetState_HoleSize, SetState_HoleSize, HoleSize)
};

// A pad has one size in the model, held in Size, and the pour treats it as a circle of that
// diameter whatever the Rotation. Its Name is the designator text, with no check that it is
// unique, unlike the names of nets and components.
class TPadFace : public TPrimitive<TDefaultImpl_IPCB_Pad<IPCB_Pad>, IPCB_Pad> {
public:
  using TPrimitive::TPrimitive;
  QW_FIELD(TCoord, GetState_XLocation, SetState_XLocation, X1)
  QW_FIELD(TCoord, GetState_YLocation, SetState_YLocation, Y1)
  QW_FIELD(TCoord, GetState_TopXSize, SetState_TopXSize, Size)
  QW_FIELD(TCoord, GetState_HoleSize, SetState_HoleSize, HoleSize)
  QW_FIELD(TAngle, GetState_Rotation, SetState_Rotation, Rotation)
  QW_TEXT_FIELD(GetState_Name, SetState_Name, Name)
};

// The text itself is held in Name, the height of a line in Size and the stroke in Width. The pour
// builds the box it avoids from these three and the rotation about X1, Y1.
class TTextFace : public TPrimitive<TDefaultImpl_IPCB_Text<IPCB_Text>, IPCB_RectangularPrimitive, IPCB_Text> {
public:
  using TPrimitive::TPrimitive;
  QW_FIELD(TCoord, GetState_XLocation, SetState_XLocation, X1)
  QW_FIELD(TCoord, GetState_YLocation, SetState_YLocation, Y1)
  QW_FIELD(TCoord, GetState_Size, SetState_Size, Size)
  QW_FIELD(TCoord, GetState_Width, SetState_Width, Width)
  QW_FIELD(TAngle, GetState_Rotation, SetState_Rotation, Rotation)
  QW_TEXT_FIELD(GetState_Text, SetState_Text, Name)
};

/// A fill: a rectangle of copper, turned by its rotation about its centre.
class TFillFace : public TPrimitive<TDefaultImpl_IPCB_RectangularPrimitive<IPCB_RectangularPrimitive>,
                                    IPCB_RectangularPrimitive> {
public:
  using TPrimitive::TPrimitive;
  QW_FIELD(TCoord, GetState_X1Location, SetState_X1Location, X1)
  QW_FIELD(TCoord, GetState_Y1Location, SetState_Y1Location, Y1)
  QW_FIELD(TCoord, GetState_X2Location, SetState_X2Location, X2)
  QW_FIELD(TCoord, GetState_Y2Location, SetState_Y2Location, Y2)
  QW_FIELD(TAngle, GetState_Rotation, SetState_Rotation, Rotation)
  // The location is the first corner; moving it moves the whole fill.
  HRESULT GetState_XLocation(TCoord* Result) override { return Put<TCoord>(Result, O().X1); }
  HRESULT GetState_YLocation(TCoord* Result) override { return Put<TCoord>(Result, O().Y1); }
  // Moves by the difference, worked out in 64 bits, so that both corners travel together;
  // QW_FIELD's plain store, as used for X1Location, would stretch the fill instead.
  HRESULT SetState_XLocation(TCoord V) override { return MoveBy(std::int64_t(V) - O().X1, 0); }
  HRESULT SetState_YLocation(TCoord V) override { return MoveBy(0, std::int64_t(V) - O().Y1); }
};

/// A coordinate marker: a cross of the given size and line width at its location.
class TCoordinateFace : public TPrimitive<TDefaultImpl_IPCB_Coordinate<IPCB_Coordinate>, IPCB_Group, IPCB_Coordinate> {
public:
  using TPrimitive::TPrimitive;
  QW_FIELD(TCoord, GetState_XLocation, SetState_XLocation, X1)
  QW_FIELD(TCoord, GetState_YLocation, SetState_YLocation, Y1)
  QW_FIELD(TCoord, GetState_Size, SetState_Size, Size)
  QW_FIELD(TCoord, GetState_LineWidth, SetState_LineWidth, Width)
};

/// The outline of a region: its corners, changed through the region so that undo sees them.
class TContourFace : public TOwned<TDefaultImpl_IPCB_Contour<IPCB_Contour>, IPCB_Contour> {
public:
  // Reads go straight to FObject and writes go through FChange, which records undo first. FObject
  // is a reference, so the contour has to live no longer than the object; it is a member of the
  // region's face for that reason.
  explicit TContourFace(std::function<HRESULT(const std::function<void(TPcbObject&)>&)> Change,
                        const TPcbObject& Object)
      : FChange(std::move(Change)), FObject(Object) {}

  HRESULT GetState_Count(Integer* Result) override { return Put<Integer>(Result, Integer(Corners().size())); }
  // Corners added by a larger count start at (0, 0). Arcs runs parallel to Points by index but may
  // be shorter, so it is cut when it would reach past the last corner and otherwise left alone.
  HRESULT SetState_Count(Integer N) override {
    if (N < 0) return Refused();
    return FChange([&](TPcbObject& O) {
      O.Points.resize(size_t(N));
      if (O.Arcs.size() > size_t(N)) O.Arcs.resize(size_t(N));
    });
  }
  HRESULT GetState_PointX(Integer I, Integer* Result) override {
    return InRange(I) ? Put<Integer>(Result, Corners()[size_t(I)].first) : Refused();
  }
  HRESULT GetState_PointY(Integer I, Integer* Result) override {
    return InRange(I) ? Put<Integer>(Result, Corners()[size_t(I)].second) : Refused();
  }
  HRESULT SetState_PointX(Integer I, Integer V) override {
    return InRange(I) ? FChange([&](TPcbObject& O) { O.Points[size_t(I)].first = V; }) : Refused();
  }
  HRESULT SetState_PointY(Integer I, Integer V) override {
    return InRange(I) ? FChange([&](TPcbObject& O) { O.Points[size_t(I)].second = V; }) : Refused();
  }
  /// The area the outline encloses, its arcs included, in square internal units.
  HRESULT GetState_Area(Double* Result) override { return Put<Double>(Result, FObject.Area()); }
  HRESULT Translate(Integer X, Integer Y) override {
    return FChange([&](TPcbObject& O) {
      // The outline alone moves, as an object of no location would.
      TPcbObject Outline;
      // MoveBy works on copies, and they are moved back only once it has returned. If it throws,
      // the region still has its old outline.
      Outline.Points = O.Points, Outline.Arcs = O.Arcs;
      Outline.MoveBy(X, Y);
      O.Points = std::move(Outline.Points), O.Arcs = std::move(Outline.Arcs);
    });
  }
  HRESULT Clear() override {
    return FChange([](TPcbObject& O) { O.Points.clear(), O.Arcs.clear(); });
  }
  HRESULT AddPoint(Integer X, Integer Y) override {
    return FChange([&](TPcbObject& O) { O.Points.emplace_back(X, Y); });
  }
  // An index equal to the count is allowed and appends. When Arcs reaches past I, a blank entry
  // goes in as well, so that later arcs stay with their corners: with an arc at corner 2,
  // inserting at 1 moves both the corner and its arc to 3.
  HRESULT InsertPoint(Integer I, Integer X, Integer Y) override {
    if (I < 0 || size_t(I) > Corners().size()) return Refused();
    return FChange([&](TPcbObject& O) {
      O.Points.insert(O.Points.begin() + I, {X, Y});
      if (O.Arcs.size() > size_t(I)) O.Arcs.insert(O.Arcs.begin() + I, TOutlineArc{});
    });
  }
  HRESULT DeletePoint(Integer I) override {
    return InRange(I) ? FChange([&](TPcbObject& O) {
      O.Points.erase(O.Points.begin() + I);
      if (O.Arcs.size() > size_t(I)) O.Arcs.erase(O.Arcs.begin() + I);
    })
                      : Refused();
  }

private:
  const std::vector<std::pair<int, int>>& Corners() const { return FObject.Points; }
  bool InRange(Integer I) const { return I >= 0 && size_t(I) < Corners().size(); }

  std::function<HRESULT(const std::function<void(TPcbObject&)>&)> FChange;
  const TPcbObject& FObject;
};

/// A region: a named area of copper (or a cutout) whose outline is its main contour; the host's
/// regions have no holes.
class TRegionFace : public TPrimitive<TDefaultImpl_IPCB_Region<IPCB_Region>, IPCB_Region> {
public:
  // The contour gets a function that calls this region's Change, so an edit of a corner is
  // recorded like any other change of the region. The function captures this, which holds because
  // the contour is part of the face.
  TRegionFace(TPcbBoardFace& B, TPcbObject& O)
      : TPrimitive(B, O), FContour([this](const std::function<void(TPcbObject&)>& Do) { return Change(Do); }, O) {}
  QW_TEXT_FIELD(GetState_Name, SetState_Name, Name)
  HRESULT GetState_Kind(TRegionKind* Result) override { return Put(Result, eRegionKind_Copper); }
  HRESULT GetMainContour(IPCB_Contour** Result) override { return PutIntf<IPCB_Contour>(Result, &FContour); }
  HRESULT GetHoleCount(Integer* Result) override { return Put<Integer>(Result, 0); }
  /// The outline becomes a copy of the contour's corners.
  HRESULT SetOutlineContour(IPCB_Contour* C) override {
    // The whole contour is read through its interface before the change begins. A failing call
    // therefore leaves the region untouched, and passing the region's own contour works as well.
    // The calls used give corners only, so the old arcs are cleared rather than left attached to
    // corners they were not made for.
    return SafeCall([&] {
      if (!C) throw std::runtime_error("a region needs an outline");
      std::vector<std::pair<int, int>> Corners(size_t(OleCheck(&IPCB_Contour::GetState_Count, C)));
      for (size_t K = 0; K < Corners.size(); ++K)
        Corners[K] = {OleCheck(&IPCB_Contour::GetState_PointX, C, Integer(K)),
                      OleCheck(&IPCB_Contour::GetState_PointY, C, Integer(K))};
      OleCheck(Change([&](TPcbObject& O) { O.Points = std::move(Corners), O.Arcs.clear(); }));
    });
  }

private:
  TContourFace FContour;
};

// Scope is the text the board matches against an object: "All" or nothing takes in everything,
// InNet('X') and InComponent('X') one group, and other text matches no object. A match on a group
// outranks "All", and among equals the first rule in the board's list wins.
class TClearanceFace
    : public TPrimitive<TDefaultImpl_IPCB_ClearanceConstraint<IPCB_ClearanceConstraint>, IPCB_Rule,
                        IPCB_ClearanceConstraint> {
public:
  using TPrimitive::TPrimitive;
  HRESULT GetState_RuleKind(TRuleKind* Result) override { return Put(Result, eRule_Clearance); }
  QW_TEXT_FIELD(GetState_Name, SetState_Name, Name)
  QW_TEXT_FIELD(GetState_Scope1Expression, SetState_Scope1Expression, Scope)
  QW_FIELD(TCoord, GetState_Gap, SetState_Gap, Gap)
};

/// Walks a board's objects, or the members of a net or component, through the filters set.
template <class Base, class I>
class TIterator : public TOwned<Base, IPCB_AbstractIterator, I> {
public:
  // A nil Group walks the whole board. The virtual call here reaches TIterator's own version,
  // since a derived class is not yet constructed at this point.
  TIterator(TPcbBoardFace& B, TPcbObject* Group) : B(B), Group(Group) { SetState_FilterAll(); }
  virtual ~TIterator() = default;

  // Iterators are the script's: they go when it lets them go.
  Integer AddRef() override { return ++FRefs; }
  // The count starts at 0 and PutIntf raises it to 1 when the iterator is handed out. It is copied
  // to N first because the members are gone after the delete.
  Integer Release() override {
    const Integer N = --FRefs;
    if (N == 0) delete this;
    return N;
  }

  HRESULT I_ObjectAddress(Pointer* Result) override { return Put<Pointer>(Result, this); }
  // Undoes the filters set before, the area included. The range starts at eV6_TopLayer, so
  // eV6_NoLayer is added separately; Matches tests the layer of each object, and one on
  // eV6_NoLayer would be passed over without it.
  HRESULT SetState_FilterAll() override {
    Kinds = {};
    for (int K = eArcObject; K <= eRuleObject; ++K) Kinds.Include(TObjectId(K));
    Layers = {};
    for (int L = eV6_TopLayer; L <= eV6_MultiLayer; ++L) Layers.Include(TV6_Layer(L));
    Layers.Include(eV6_NoLayer);
    Area = false;
    return S_OK;
  }
  /// The kinds to walk; an empty set (nil among them) finds nothing and is refused.
  HRESULT AddFilter_ObjectSet(const TObjectSet& S) override {
    // The set replaces the one in force, so two calls do not add up: after tracks and then vias,
    // the walk finds vias. The two layer set filters work the same way, whereas
    // AddFilter_AllLayers adds to the layers already there.
    return SafeCall([&] {
      if (S.Empty()) throw std::invalid_argument("AddFilter_ObjectSet needs a set of object kinds, not nil or an empty set");
      Kinds = S;
    });
  }
  HRESULT AddFilter_LayerSet(const TV6_LayerSet& S) override { return Layers = S, S_OK; }
  HRESULT AddFilter_LayerSetA(const TV6_LayerSet& S) override { return Layers = S, S_OK; }
  HRESULT AddFilter_AllLayers() override {
    for (int L = 0; L <= eV6_MultiLayer; ++L) Layers.Include(TV6_Layer(L));
    return S_OK;
  }
  HRESULT AddFilter_Area(Integer X1, Integer Y1, Integer X2, Integer Y2) override {
    Area = true;
    // The corners may come in any order; sorting them here lets Matches assume AX1 <= AX2 and AY1
    // <= AY2.
    AX1 = std::min(X1, X2), AX2 = std::max(X1, X2), AY1 = std::min(Y1, Y2), AY2 = std::max(Y1, Y2);
    return S_OK;
  }
  HRESULT FirstPCBObject(IPCB_Primitive** Result) override {
    Next = 0;
    return NextPCBObject(Result);
  }
  HRESULT NextPCBObject(IPCB_Primitive** Result) override {
    // Next is an index into the board's live list, not into a copy, so changes to the list between
    // two calls shift what comes next. The end of the walk is a nil result with S_OK, and further
    // calls repeat it unless the list grows.
    const std::vector<TPcbObject*>& All = B.Board->Objects;
    while (Next < All.size()) {
      TPcbObject* O = All[Next++];
      if (Matches(*O)) return PutIntf(Result, B.FaceOf(O));
    }
    *Result = nullptr;
    return S_OK;
  }

private:
  bool Matches(const TPcbObject& O) const {
    if (!Kinds.Contains(O.Kind) || !Layers.Contains(O.Layer)) return false;
    // One test serves nets, components and polygons alike: Group is compared with each of the
    // three links, and as an object has a single kind it can fit only the link meant for it.
    if (Group && O.Net != Group && O.Component != Group && O.Polygon != Group) return false;
    if (Area) {
      // A track is tested by the box around its two ends, other kinds by their location alone. For
      // an area from 0 to 100 both ways, a track from (-50, 50) to (150, 50) matches although both
      // ends are outside, as 150 >= 0 and -50 <= 100; an arc whose centre is outside does not
      // match, however large it is.
      const int X2 = O.Kind == eTrackObject ? O.X2 : O.X1;
      const int Y2 = O.Kind == eTrackObject ? O.Y2 : O.Y1;
      if (std::max(O.X1, X2) < AX1 || std::min(O.X1, X2) > AX2 || std::max(O.Y1, Y2) < AY1 ||
          std::min(O.Y1, Y2) > AY2)
        return false;
    }
    return true;
  }

  TPcbBoardFace& B;
  TPcbObject* Group;
  TObjectSet Kinds;
  TV6_LayerSet Layers;
  bool Area = false;
  int AX1 = 0, AY1 = 0, AX2 = 0, AY2 = 0;
  size_t Next = 0;
  Integer FRefs = 0;
};

class TBoardIterator final : public TIterator<TDefaultImpl_IPCB_BoardIterator<IPCB_BoardIterator>, IPCB_BoardIterator> {
public:
  using TIterator::TIterator;
  // Every iteration method walks the same single list here.
  HRESULT AddFilter_Method(TIterationMethod) override { return S_OK; }
};
/// Walks the footprints of a library.
class TLibraryIterator final : public TIterator<TDefaultImpl_IPCB_LibraryIterator<IPCB_LibraryIterator>, IPCB_LibraryIterator> {
public:
  // The base constructor has already set the filters, but with its own version of
  // SetState_FilterAll. The second call applies the one below, which narrows the walk to
  // components.
  explicit TLibraryIterator(TPcbBoardFace& B) : TIterator(B, nullptr) { TLibraryIterator::SetState_FilterAll(); }
  // The base resets the kinds to all of them, so the narrowing has to follow it. A script that
  // calls this to clear its filters still walks footprints and not their primitives.
  HRESULT SetState_FilterAll() override {
    TIterator::SetState_FilterAll();
    return AddFilter_ObjectSet(TObjectSet{eComponentObject});
  }
};
using TGroupIterator = TIterator<TDefaultImpl_IPCB_GroupIterator<IPCB_GroupIterator>, IPCB_GroupIterator>;
using TSpatialIterator = TIterator<TDefaultImpl_IPCB_SpatialIterator<IPCB_SpatialIterator>, IPCB_SpatialIterator>;

/// What nets and components share: their members through a group iterator.
template <class Base, class... Intfs>
class TGroupFace : public TPrimitive<Base, IPCB_Group, Intfs...> {
public:
  using TPrimitive<Base, IPCB_Group, Intfs...>::TPrimitive;
  // The new iterator belongs to the caller, who ends it with GroupIterator_Destroy or its last
  // Release. Nets, components, polygons and dimensions share this code, with the face's own object
  // as the group.
  HRESULT GroupIterator_Create(IPCB_GroupIterator** Result) override {
    return PutIntf<IPCB_GroupIterator>(Result, new TGroupIterator(this->B, this->Object));
  }
  HRESULT GroupIterator_Destroy(IPCB_GroupIterator** It) override {
    if (It && *It) (*It)->Release(), *It = nullptr;
    return S_OK;
  }
  // Counts afresh from the board's list at each call, so there is no stored number to keep up to
  // date. An object created but not yet placed is not in the list and does not count.
  HRESULT GetPrimitiveCount(const TObjectSet& Kinds, Integer* Result) override {
    Integer N = 0;
    for (const TPcbObject* O : this->B.Board->Objects)
      if ((O->Net == this->Object || O->Component == this->Object || O->Polygon == this->Object) && Kinds.Contains(O->Kind))
        ++N;
    return Put(Result, N);
  }
};

class TNetFace : public TGroupFace<TDefaultImpl_IPCB_Net<IPCB_Net>, IPCB_Net> {
public:
  using TGroupFace::TGroupFace;
  QW_NAME_FIELD(GetState_Name, SetState_Name)
  HRESULT GetState_ViaCount(Integer* Result) override { return GetPrimitiveCount(TObjectSet{eViaObject}, Result); }
  HRESULT GetState_PinCount(Integer* Result) override { return GetPrimitiveCount(TObjectSet{ePadObject}, Result); }
};

/// A component's designator: a text whose text is the component's name.
class TDesignatorFace : public TTextFace {
public:
  using TTextFace::TTextFace;
  // Must be set before the face is handed out, as GetState_Name of the component does: the text is
  // read from and written to the owner, not this face's own object. Writing goes through Rename,
  // so the rule that a component's name is unique holds here as well.
  TPcbObject* Owner = nullptr;
  HRESULT GetState_Text(TPCBString* Result) override { return Put(Result, Wide(Owner->Name)); }
  HRESULT SetState_Text(const TPCBString& V) override {
    return SafeCall([&] { B.Board->Rename(*Owner, WideToUtf8(V)); });
  }
};

class TComponentFace : public TGroupFace<TDefaultImpl_IPCB_Component<IPCB_Component>, IPCB_Component> {
public:
  using TGroupFace::TGroupFace;
  QW_FIELD(TCoord, GetState_XLocation, SetState_XLocation, X1)
  QW_FIELD(TCoord, GetState_YLocation, SetState_YLocation, Y1)
  QW_FIELD(TAngle, GetState_Rotation, SetState_Rotation, Rotation)
  QW_TEXT_FIELD(GetState_Pattern, SetState_Pattern, Pattern)
  HRESULT GetState_Name(IPCB_Text** Result) override {
    // Made on the first request and kept, so that each request gives the same interface.
    // FNameObject is in neither the board's list nor its Faces: iterators do not return the
    // designator, and Mine refuses it as an object of the board.
    if (!FName) {
      FNameObject.Kind = eTextObject;
      FNameObject.Component = Object;
      FName = std::make_unique<TDesignatorFace>(B, FNameObject);
      FName->Owner = Object;
    }
    return PutIntf<IPCB_Text>(Result, FName.get());
  }
  /// A component moves with its members; a move that would take one of them past the coordinates
  /// a board holds moves none.
  HRESULT MoveByXY(Integer DX, Integer DY) override {
    return SafeCall([&] {
      // Two passes over the same list: each member is checked before the first one moves. Checking
      // and moving in one loop would leave the component torn apart when a later member is
      // refused. The component itself comes last in the list and moves with the rest.
      std::vector<TPcbObject*> Moved;
      for (TPcbObject* M : B.Board->Objects)
        if (M->Component == Object) Moved.push_back(M);
      Moved.push_back(Object);
      for (const TPcbObject* M : Moved) M->CheckMove(DX, DY);
      for (TPcbObject* M : Moved) {
        B.Changing(*M);
        M->MoveBy(DX, DY);
      }
    });
  }

private:
  TPcbObject FNameObject;
  std::unique_ptr<TDesignatorFace> FName;
};

/// A polygon: its outline and pour settings. Every change of them pours its copper afresh, in
/// the same step of undo as the change.
class TPolygonFace : public TGroupFace<TDefaultImpl_IPCB_Polygon<IPCB_Polygon>, IPCB_Polygon> {
public:
  using TGroupFace::TGroupFace;

  // Hides the Change of TPrimitive, so the field macros and setters of this class come here. Do
  // runs twice, first on a copy and then on the polygon, so it must give the same result both
  // times and must not move anything out of what it captures.
  template <class F>
  HRESULT Change(F&& Do) {
    return SafeCall([&] {
      // A change that would make the pour more work than a pour may take is refused.
      TPcbObject Trial = O();
      // If Do throws on the copy, or the copy's pour would be too large, the polygon has not been
      // touched and no undo step has begun. PourPieces leaves the real polygon out of the sum,
      // since the trial stands in for it.
      Do(Trial);
      TPcbBoard& Board = *B.Board;
      if (const std::string Fault = PourFault(Trial, Board.PourPieces(Object)); !Fault.empty())
        throw std::invalid_argument(Fault);
      Board.BeginUndo();
      // The undo step has to be closed on both ways out; left open, it would take in whatever the
      // script does next. The exception goes on to SafeCall, which reports it to the caller.
      try {
        B.Changing(O());
        Do(O());
        Board.Repour(O());
      } catch (...) {
        Board.EndUndo();
        throw;
      }
      Board.EndUndo();
    });
  }

  QW_TEXT_FIELD(GetState_Name, SetState_Name, Name)
  QW_FIELD(Integer, GetState_PourIndex, SetState_PourIndex, Pour.PourIndex)
  QW_FIELD(Boolean, GetState_RemoveDead, SetState_RemoveDead, Pour.RemoveDead)
  QW_FIELD(Boolean, GetState_AvoidObsticles, SetState_AvoidObsticles, Pour.AvoidObstacles)
  HRESULT GetState_PolygonType(TPolygonType* Result) override { return Put(Result, eSignalLayerPolygon); }
  HRESULT GetState_Grid(TCoord* Result) override { return Put<TCoord>(Result, O().Pour.Grid); }
  // Grid and track size must be above 0 because they are the distance between hatch lines, by
  // which the pour divides; at 0 there would be no end of lines. MinTrack may be 0, since the pour
  // raises it to at least 1 when it uses it.
  HRESULT SetState_Grid(TCoord V) override { return Positive(V, &TPourSettings::Grid); }
  HRESULT GetState_TrackSize(TCoord* Result) override { return Put<TCoord>(Result, O().Pour.TrackSize); }
  HRESULT SetState_TrackSize(TCoord V) override { return Positive(V, &TPourSettings::TrackSize); }
  HRESULT GetState_MinTrack(TCoord* Result) override { return Put<TCoord>(Result, O().Pour.MinTrack); }
  HRESULT SetState_MinTrack(TCoord V) override {
    if (V < 0) return Refused();
    return Change([&](TPcbObject& X) { X.Pour.MinTrack = V; });
  }
  HRESULT GetState_PolyHatchStyle(TPolyHatchStyle* Result) override { return Put(Result, O().Pour.Hatch); }
  HRESULT SetState_PolyHatchStyle(TPolyHatchStyle V) override {
    if (V > ePolySolid) return Refused();
    return Change([&](TPcbObject& X) { X.Pour.Hatch = V; });
  }
  HRESULT GetState_PourOver(TPolygonPourOver* Result) override { return Put(Result, O().Pour.PourOver); }
  HRESULT SetState_PourOver(TPolygonPourOver V) override {
    if (V > ePolygonPourOver_SameNetPolygons) return Refused();
    return Change([&](TPcbObject& X) { X.Pour.PourOver = V; });
  }

  // The outline: a segment per corner, the edge from it to the next corner straight or an arc
  // (its centre, radius and angles, counter-clockwise from the first to the second).
  HRESULT GetState_AreaSize(Extended* Result) override { return Put<Extended>(Result, O().Area()); }
  HRESULT GetState_PointCount(Integer* Result) override { return Put<Integer>(Result, Integer(O().Points.size())); }
  // Added corners start at (0, 0) until their segments are set, and the copper is poured again at
  // each of these calls. With fewer than three corners nothing is poured.
  HRESULT SetState_PointCount(Integer N) override {
    if (N < 0) return Refused();
    return Change([&](TPcbObject& X) {
      X.Points.resize(size_t(N));
      if (X.Arcs.size() > size_t(N)) X.Arcs.resize(size_t(N));
    });
  }
  // The corner is filled in for both kinds. The centre, radius and angles are set only for an arc
  // and stay zero for a straight edge.
  HRESULT GetState_Segments(Integer I, TPolySegment* Result) override {
    if (I < 0 || size_t(I) >= O().Points.size()) return Refused();
    *Result = {};
    Result->Kind = ePolySegmentLine;
    Result->vx = O().Points[size_t(I)].first, Result->vy = O().Points[size_t(I)].second;
    if (const TOutlineArc* A = O().ArcAt(size_t(I))) {
      Result->Kind = ePolySegmentArc;
      Result->cx = A->CX, Result->cy = A->CY, Result->Radius = A->Radius;
      Result->Angle1 = A->Angle1, Result->Angle2 = A->Angle2;
    }
    return S_OK;
  }
  HRESULT SetState_Segments(Integer I, const TPolySegment& V) override {
    return SafeCall([&] {
      if (I < 0 || size_t(I) >= O().Points.size()) throw std::invalid_argument("no segment has that index");
      if (V.Kind != ePolySegmentLine && V.Kind != ePolySegmentArc) throw std::invalid_argument("no segment is of that kind");
      const bool Arc = V.Kind == ePolySegmentArc;
      // The angles go into the sine, cosine and remainder behind the outline, whose results are
      // rounded to whole coordinates; an infinite or undefined angle would have no such result, so
      // it is refused first.
      if (Arc && (V.Radius <= 0 || !std::isfinite(V.Angle1) || !std::isfinite(V.Angle2)))
        throw std::invalid_argument("an arc needs a radius and its angles");
      OleCheck(Change([&](TPcbObject& X) {
        X.Points[size_t(I)] = {V.vx, V.vy};
        // Arcs may be shorter than Points and is grown just far enough. Setting segment 3 of a
        // polygon without arcs gives four entries, 0 to 2 blank, which means straight. A straight
        // segment writes a blank entry too, so that an arc that was there before disappears.
        if (X.Arcs.size() <= size_t(I)) X.Arcs.resize(size_t(I) + 1);
        X.Arcs[size_t(I)] = Arc ? TOutlineArc{V.cx, V.cy, V.Radius, V.Angle1, V.Angle2} : TOutlineArc{};
      }));
    });
  }
  // The test runs on the outline with its arcs drawn as short chords, so close to an arc the
  // answer follows the chord and not the true curve.
  HRESULT PointInPolygon(Integer X, Integer Y, Boolean* Result) override {
    const TPoints Outline = O().Outline();
    return Put<Boolean>(Result, Outline.size() >= 3 && InsideOutline(Outline, X, Y));
  }
  /// Whether every point of the primitive is inside the outline; whether any is.
  HRESULT PrimitiveInsidePoly(IPCB_Primitive* P, Boolean* Result) override { return Inside(P, true, Result); }
  HRESULT GetState_HitPrimitive(IPCB_Primitive* P, Boolean* Result) override { return Inside(P, false, Result); }
  HRESULT xBoundingRectangle(TCoordRect* Result) override {
    *Result = {};
    const TPoints Outline = O().Outline();
    if (Outline.empty()) return S_OK;
    // Starts from the first point and not from zero, which would draw the origin into the box: for
    // points with X from 500 to 900, left would otherwise stay 0. Bottom is the least Y and top
    // the greatest. The arcs' bulges count, as Outline includes their steps.
    Result->left = Result->right = Outline[0].first;
    Result->bottom = Result->top = Outline[0].second;
    for (auto [X, Y] : Outline) {
      Result->left = std::min(Result->left, X), Result->right = std::max(Result->right, X);
      Result->bottom = std::min(Result->bottom, Y), Result->top = std::max(Result->top, Y);
    }
    return S_OK;
  }
  HRESULT AcceptsLayer(TV6_Layer L, Boolean* Result) override { return Put<Boolean>(Result, L == O().Layer); }
  HRESULT RotateAroundXY(Integer AX, Integer AY, Double Angle) override {
    const double C = std::cos(Angle * M_PI / 180), S = std::sin(Angle * M_PI / 180);
    auto Turned = [&](int X, int Y) {
      const double DX = double(X) - AX, DY = double(Y) - AY;
      return std::pair{TurnedCoordinate(AX + DX * C - DY * S), TurnedCoordinate(AY + DX * S + DY * C)};
    };
    return Change([&](TPcbObject& P) {
      // Every point is turned before any is set, so that a point turned too far leaves the polygon as it was.
      TPoints Points;
      for (auto [X, Y] : P.Points) Points.push_back(Turned(X, Y));
      std::vector<TOutlineArc> Arcs = P.Arcs;
      // Blank entries have a radius of 0 and are left alone. The angles may pass 360, because the
      // sweep depends on their difference: an arc from 350 to 10 turned by 30 runs from 380 to 40,
      // and both differences of -340 give a sweep of 20.
      for (TOutlineArc& A : Arcs)
        if (A.Radius > 0) std::tie(A.CX, A.CY) = Turned(A.CX, A.CY), A.Angle1 += Angle, A.Angle2 += Angle;
      P.Points = std::move(Points), P.Arcs = std::move(Arcs);
    });
  }
  HRESULT MoveByXY(Integer DX, Integer DY) override {
    return Change([&](TPcbObject& X) { X.MoveBy(DX, DY); });
  }
  /// The polygon's location is its first corner.
  HRESULT MoveToXY(Integer X, Integer Y) override {
    // Without a corner there is no location to move from, and reading Points[0] below would be out
    // of range.
    if (O().Points.empty()) return S_OK;
    return Change([&](TPcbObject& P) {
      P.MoveBy(std::int64_t(X) - P.Points[0].first, std::int64_t(Y) - P.Points[0].second);
    });
  }

  // The pour.
  HRESULT Rebuild() override {
    // A change that alters nothing still passes the size check, opens an undo step and pours the
    // copper again, which is all a rebuild needs. A pour that is too large is reported as a
    // failure.
    return Change([](TPcbObject&) {});
  }
  // Pours only when the flag is set. The two setters after it change the flag alone: marking a
  // pour valid lays no copper, and marking it invalid removes none.
  HRESULT CopperPourValidate() override { return O().PourInvalid ? Rebuild() : S_OK; }
  HRESULT SetState_CopperPourInvalid() override { return O().PourInvalid = true, S_OK; }
  HRESULT SetState_CopperPourValid() override { return O().PourInvalid = false, S_OK; }
  HRESULT GetState_CopperPourInvalid(Boolean* Result) override { return Put<Boolean>(Result, O().PourInvalid); }
  // A pour starts and ends within the call that asks for it.
  HRESULT GetState_InRepour(Boolean* Result) override { return Put<Boolean>(Result, false); }

private:
  HRESULT Positive(TCoord V, int TPourSettings::*Field) {
    if (V <= 0) return Refused();
    return Change([&](TPcbObject& X) { X.Pour.*Field = V; });
  }
  HRESULT Inside(IPCB_Primitive* P, bool Every, Boolean* Result) {
    return SafeCall([&] {
      const TPcbObject* Of = B.Mine(P);
      // Collects the points that stand for the primitive: the measured points of a dimension, the
      // corners of an object that has them, otherwise its location, and the second corner where
      // there is one. Only these points are tested, not the lines between them, so a track that
      // crosses the polygon with both ends outside is not hit.
      TPoints Points = Of->Kind == eDimensionObject ? Of->MeasuredPoints() : Of->Points;
      if (Points.empty()) Points.emplace_back(Of->X1, Of->Y1);
      if (Of->HasSecondCorner()) Points.emplace_back(Of->X2, Of->Y2);
      const TPoints Outline = O().Outline();
      auto In = [&](const std::pair<int, int>& Pt) {
        return Outline.size() >= 3 && InsideOutline(Outline, Pt.first, Pt.second);
      };
      *Result = Every ? std::all_of(Points.begin(), Points.end(), In) : std::any_of(Points.begin(), Points.end(), In);
    });
  }
};

/// A dimension's text: at the dimension's text position, the dimension's value as its settings
/// format it, following the points measured; a text set shows instead until an empty one is.
class TDimensionTextFace : public TTextFace {
public:
  using TTextFace::TTextFace;
  // Must be set before the face is used. Position, text, height and layer are read from the
  // dimension, so the text follows it without anything being copied.
  TPcbObject* Owner = nullptr;
  HRESULT GetState_Text(TPCBString* Result) override { return Put(Result, Wide(DimensionText(*Owner))); }
  HRESULT SetState_Text(const TPCBString& V) override { return Move([&] { Owner->Dimension.Text = WideToUtf8(V); }); }
  HRESULT GetState_XLocation(TCoord* Result) override { return Put<TCoord>(Result, Owner->X2); }
  HRESULT GetState_YLocation(TCoord* Result) override { return Put<TCoord>(Result, Owner->Y2); }
  HRESULT SetState_XLocation(TCoord V) override { return Move([&] { Owner->X2 = V; }); }
  HRESULT SetState_YLocation(TCoord V) override { return Move([&] { Owner->Y2 = V; }); }
  HRESULT GetState_Size(TCoord* Result) override { return Put<TCoord>(Result, Owner->Dimension.TextHeight); }
  HRESULT GetState_Layer(TV6_Layer* Result) override { return Put(Result, Owner->Layer); }

private:
  // Records the dimension for undo, not this face's own text object, because the values these
  // setters change are stored in the dimension. It serves the text as well as the two coordinates.
  template <class F>
  HRESULT Move(F&& Do) {
    return SafeCall([&] {
      B.Changing(*Owner);
      Do();
    });
  }
};

/// What every kind of dimension answers: the points it measures (the references: a reference
/// added is its primitive's point), its lines, and the settings of its text.
template <class Base, class... Intfs>
class TDimensionFace : public TGroupFace<Base, IPCB_Dimension, Intfs...> {
public:
  using TGroupFace<Base, IPCB_Dimension, Intfs...>::TGroupFace;
  using TGroupFace<Base, IPCB_Dimension, Intfs...>::O;

  HRESULT GetState_DimensionKind(TDimensionKind* Result) override { return Put(Result, O().Dimension.Kind); }
  QW_FIELD(TCoord, GetState_TextX, SetState_TextX, X2)
  QW_FIELD(TCoord, GetState_TextY, SetState_TextY, Y2)
  QW_FIELD(TCoord, GetState_Size, SetState_Size, Size)
  QW_FIELD(TCoord, GetState_LineWidth, SetState_LineWidth, Width)
  QW_FIELD(TCoord, GetState_TextHeight, SetState_TextHeight, Dimension.TextHeight)
  QW_FIELD(TCoord, GetState_TextLineWidth, SetState_TextLineWidth, Dimension.TextLineWidth)
  QW_TEXT_FIELD(GetState_TextFormat, SetState_TextFormat, Dimension.Format)
  QW_TEXT_FIELD(GetState_TextPrefix, SetState_TextPrefix, Dimension.Prefix)
  QW_TEXT_FIELD(GetState_TextSuffix, SetState_TextSuffix, Dimension.Suffix)
  HRESULT GetState_TextDimensionUnit(TDimensionUnit* Result) override { return Put(Result, O().Dimension.Unit); }
  HRESULT SetState_TextDimensionUnit(TDimensionUnit V) override {
    if (V > eAutomaticUnit) return Refused();
    return this->Change([&](TPcbObject& X) { X.Dimension.Unit = V; });
  }
  HRESULT GetState_TextPrecision(Integer* Result) override { return Put<Integer>(Result, O().Dimension.Precision); }
  HRESULT SetState_TextPrecision(Integer V) override {
    if (V < 0 || V > 6) return Refused();
    return this->Change([&](TPcbObject& X) { X.Dimension.Precision = V; });
  }
  HRESULT GetState_TextValue(TReal* Result) override { return Put<TReal>(Result, DimensionValue(O())); }
  /// The first point measured; setting it makes it a point of the dimension's own.
  HRESULT GetState_X1Location(TCoord* Result) override { return Put<TCoord>(Result, FirstPoint().first); }
  HRESULT GetState_Y1Location(TCoord* Result) override { return Put<TCoord>(Result, FirstPoint().second); }
  HRESULT SetState_X1Location(TCoord V) override { return First([&](std::pair<int, int>& P) { P.first = V; }); }
  HRESULT SetState_Y1Location(TCoord V) override { return First([&](std::pair<int, int>& P) { P.second = V; }); }
  HRESULT GetState_References_Count(Integer* Result) override { return Put<Integer>(Result, Integer(O().Points.size())); }
  /// The dimension measures the primitive's point from now on, wherever the primitive goes:
  /// anchor 0 is its location (a track's or fill's first end), 1 a track's or fill's second end.
  HRESULT References_Add(const TDimensionReference& R) override {
    return SafeCall([&] {
      // The primitive has to belong to this board, since the dimension keeps a plain pointer to
      // it. The anchor is checked before the change, so a refused reference records nothing.
      TPcbObject* P = this->B.Mine(R.Primitive.Get());
      if (!P->HasAnchor(R.Anchor)) throw std::invalid_argument("the primitive has no point of that anchor");
      OleCheck(this->Change([&](TPcbObject& X) {
        // References runs parallel to Points by index but may be shorter. With two points of the
        // dimension's own and no references, it is first filled to two blank entries, so that the
        // new reference lands at index 2 beside its point. Pushing without the resize would tie
        // the primitive to point 0.
        X.References.resize(X.Points.size());
        X.Points.push_back(P->AnchorPoint(R.Anchor));
        X.References.push_back({P, R.Anchor});
      }));
    });
  }
  HRESULT References_Delete(Integer I) override {
    if (I < 0 || size_t(I) >= O().Points.size()) return Refused();
    return this->Change([&](TPcbObject& X) {
      // Points is brought up to where the references are now before one is dropped, so the stored
      // positions are current. Then the same index is erased from both lists, which keeps each
      // remaining reference beside its point; where References is shorter there is nothing to
      // erase.
      X.Points = X.MeasuredPoints();
      X.Points.erase(X.Points.begin() + I);
      if (size_t(I) < X.References.size()) X.References.erase(X.References.begin() + I);
    });
  }
  HRESULT References_DeleteLast() override {
    if (O().Points.empty()) return S_OK;
    return References_Delete(Integer(O().Points.size()) - 1);
  }
  HRESULT MoveTextByXY(Integer DX, Integer DY) override {
    return this->Change([&](TPcbObject& X) {
      // Both coordinates are worked out before either is stored, so a failure on the second leaves
      // the text where it was.
      const int TX = MovedCoordinate(X.X2, DX), TY = MovedCoordinate(X.Y2, DY);
      X.X2 = TX, X.Y2 = TY;
    });
  }
  HRESULT MoveTextToXY(Integer AX, Integer AY) override {
    return this->Change([&](TPcbObject& X) { X.X2 = AX, X.Y2 = AY; });
  }

private:
  std::pair<int, int> FirstPoint() const {
    const TPoints P = O().MeasuredPoints();
    return P.empty() ? std::pair{0, 0} : P[0];
  }
  template <class F>
  HRESULT First(F&& Do) {
    // The order matters: the measured position is read while the reference still stands, then the
    // reference is dropped, then one coordinate changes. For a reference to a pad at (500, 300),
    // setting X1 to 800 gives the free point (800, 300); dropping the reference first could bring
    // back an older stored Y.
    return this->Change([&](TPcbObject& X) {
      if (X.Points.empty()) X.Points.emplace_back(0, 0);
      X.Points[0] = FirstPoint();
      if (!X.References.empty()) X.References[0] = {};
      Do(X.Points[0]);
    });
  }
};

/// A dimension that shows its value in a text.
template <class Base, class... Intfs>
class TTextDimensionFace : public TDimensionFace<Base, Intfs...> {
public:
  using TDimensionFace<Base, Intfs...>::TDimensionFace;
  HRESULT Text(IPCB_Text** Result) override {
    // As with a component's designator, the text is made once and its object stays outside the
    // board's list, so that a dimension does not add a text for iterators to find.
    if (!FText) {
      FTextObject.Kind = eTextObject;
      FText = std::make_unique<TDimensionTextFace>(this->B, FTextObject);
      FText->Owner = this->Object;
    }
    return PutIntf<IPCB_Text>(Result, FText.get());
  }

private:
  TPcbObject FTextObject;
  std::unique_ptr<TDimensionTextFace> FText;
};

/// A dimension that measures along a direction (its angle) and shows the value in a text.
template <class Base, class... Intfs>
class TAngledDimensionFace : public TTextDimensionFace<Base, Intfs...> {
public:
  using TTextDimensionFace<Base, Intfs...>::TTextDimensionFace;
  QW_FIELD(TAngle, GetState_Angle, SetState_Angle, Rotation)
};

using TLinearDimensionFace = TAngledDimensionFace<TDefaultImpl_IPCB_LinearDimension<IPCB_LinearDimension>, IPCB_LinearDimension>;
using TBaselineDimensionFace = TAngledDimensionFace<TDefaultImpl_IPCB_BaselineDimension<IPCB_BaselineDimension>, IPCB_BaselineDimension>;
using TDatumDimensionFace = TAngledDimensionFace<TDefaultImpl_IPCB_DatumDimension<IPCB_DatumDimension>, IPCB_DatumDimension>;
using TAngularDimensionFace = TTextDimensionFace<TDefaultImpl_IPCB_AngularDimension<IPCB_AngularDimension>, IPCB_AngularDimension>;
using TRadialDimensionFace = TTextDimensionFace<TDefaultImpl_IPCB_RadialDimension<IPCB_RadialDimension>, IPCB_RadialDimension>;
using TRadialDiameterDimensionFace =
    TTextDimensionFace<TDefaultImpl_IPCB_RadialDiameterDimension<IPCB_RadialDiameterDimension>, IPCB_RadialDimension,
                       IPCB_RadialDiameterDimension>;
using TLeaderDimensionFace = TTextDimensionFace<TDefaultImpl_IPCB_LeaderDimension<IPCB_LeaderDimension>, IPCB_LeaderDimension>;
using TOriginalDimensionFace = TTextDimensionFace<TDefaultImpl_IPCB_OriginalDimension<IPCB_OriginalDimension>, IPCB_OriginalDimension>;
using TCenterDimensionFace = TDimensionFace<TDefaultImpl_IPCB_CenterDimension<IPCB_CenterDimension>, IPCB_CenterDimension>;

/// A footprint of a library: its name, height and description, its primitives as its members.
class TLibComponentFace : public TGroupFace<TDefaultImpl_IPCB_LibComponent<IPCB_LibComponent>, IPCB_LibComponent> {
public:
  using TGroupFace::TGroupFace;
  QW_NAME_FIELD(GetState_Pattern, SetState_Pattern)
  QW_TEXT_FIELD(GetState_Description, SetState_Description, Description)
  QW_FIELD(TCoord, GetState_Height, SetState_Height, Height)
};

#undef QW_FIELD
#undef QW_TEXT_FIELD
#undef QW_NAME_FIELD

// FaceOf returns the general primitive, and the dynamic_cast asks that face for the interface
// wanted. The answer is nil with S_OK both when there is no group and when the group's face does
// not offer that interface.
template <class I, class B>
HRESULT PutGroup(I** Result, B& Board, TPcbObject* Group) {
  return PutIntf<I>(Result, Group ? dynamic_cast<I*>(Board.FaceOf(Group)) : nullptr);
}

template <class Base, class... Intfs>
HRESULT TPrimitive<Base, Intfs...>::GetState_Net(IPCB_Net** Result) {
  return PutGroup(Result, B, O().Net);
}

template <class Base, class... Intfs>
HRESULT TPrimitive<Base, Intfs...>::GetState_Component(IPCB_Component** Result) {
  return PutGroup(Result, B, O().Component);
}

template <class Base, class... Intfs>
HRESULT TPrimitive<Base, Intfs...>::GetState_Polygon(IPCB_Polygon** Result) {
  return PutGroup(Result, B, O().Polygon);
}

}  // namespace

IPCB_Primitive* TPcbBoardFace::FaceOf(TPcbObject* O) {
  if (!O) return nullptr;
  // Each object keeps one face for good, so a script that asks twice gets the same interface and
  // can compare pointers. The field is set from an IPCB_Primitive* at the end of this method and
  // has to be read back as that type.
  if (O->Face) return static_cast<IPCB_Primitive*>(O->Face);
  std::unique_ptr<TFace> F;
  IPCB_Primitive* P = nullptr;
  // Takes the concrete type because TFace and IPCB_Primitive are separate bases at different
  // addresses: F owns the face through one, P is handed out through the other, and each conversion
  // needs the full type.
  auto Make = [&]<class T>(T* Face) {
    F.reset(Face);
    P = Face;
  };
  switch (O->Kind) {
    case eTrackObject: Make(new TTrackFace(*this, *O)); break;
    case eArcObject: Make(new TArcFace(*this, *O)); break;
    case eViaObject: Make(new TViaFace(*this, *O)); break;
    case ePadObject: Make(new TPadFace(*this, *O)); break;
    case eTextObject: Make(new TTextFace(*this, *O)); break;
    case eFillObject: Make(new TFillFace(*this, *O)); break;
    case eCoordinateObject: Make(new TCoordinateFace(*this, *O)); break;
    case eRegionObject: Make(new TRegionFace(*this, *O)); break;
    case ePolyObject: Make(new TPolygonFace(*this, *O)); break;
    case eDimensionObject:
      // The class is chosen once, by the dimension's kind at this moment, and then kept. The kind
      // therefore has to be set before the first call.
      switch (O->Dimension.Kind) {
        case eAngularDimension: Make(new TAngularDimensionFace(*this, *O)); break;
        case eRadialDimension: Make(new TRadialDimensionFace(*this, *O)); break;
        case eRadialDiameterDimension: Make(new TRadialDiameterDimensionFace(*this, *O)); break;
        case eLeaderDimension: Make(new TLeaderDimensionFace(*this, *O)); break;
        case eDatumDimension: Make(new TDatumDimensionFace(*this, *O)); break;
        case eBaselineDimension: Make(new TBaselineDimensionFace(*this, *O)); break;
        case eCenterDimension: Make(new TCenterDimensionFace(*this, *O)); break;
        case eOriginalDimension: Make(new TOriginalDimensionFace(*this, *O)); break;
        default: Make(new TLinearDimensionFace(*this, *O)); break;  // linear and linear diameter
      }
      break;
    case eNetObject: Make(new TNetFace(*this, *O)); break;
    case eComponentObject:
      // A component on a library's board is a footprint and gets a different face. Library must be
      // set before any face is made, as OpenLibrary does.
      if (Library) Make(new TLibComponentFace(*this, *O));
      else Make(new TComponentFace(*this, *O));
      break;
    case eRuleObject: Make(new TClearanceFace(*this, *O)); break;
    // A kind without a face gives nil and is not entered in Faces, so Owns answers false for it.
    default: return nullptr;
  }
  Faces.push_back(std::move(F));
  O->Face = P;
  return P;
}

HRESULT TPcbBoardFace::BoardIterator_Create(IPCB_BoardIterator** Result) {
  return PutIntf<IPCB_BoardIterator>(Result, new TBoardIterator(*this, nullptr));
}

HRESULT TPcbBoardFace::SpatialIterator_Create(IPCB_SpatialIterator** Result) {
  return PutIntf<IPCB_SpatialIterator>(Result, new TSpatialIterator(*this, nullptr));
}

HRESULT TPcbBoardFace::FindDominantRuleForObject(IPCB_Primitive* P, TRuleKind Kind, IPCB_Rule** Result) {
  return SafeCall([&] {
    *Result = nullptr;
    // The result is cleared first, as Mine may throw. Rule kinds other than clearance find
    // nothing, which is an answer of nil and not a failure. The casts hold because
    // DominantClearance returns rule objects only, and FaceOf makes a TClearanceFace for each of
    // those.
    const TPcbObject* O = Mine(P);
    if (Kind != eRule_Clearance) return;
    if (TPcbObject* Best = Board->DominantClearance(*O)) PutIntf(Result, static_cast<IPCB_Rule*>(static_cast<TClearanceFace*>(FaceOf(Best))));
  });
}

/// A library: its board holds its footprints (the components) and their primitives; the current
/// footprint is the first until a script picks another.
class TPcbLibraryFace final : public TOwned<TDefaultImpl_IPCB_Library<IPCB_Library>, IPCB_Library> {
public:
  explicit TPcbLibraryFace(TPcbBoardFace& B) : B(B) {}
  TPcbBoardFace& B;
  TPcbObject* Current = nullptr;

  HRESULT GetState_Board(IPCB_Board** Result) override { return PutIntf<IPCB_Board>(Result, &B); }
  HRESULT GetState_CurrentComponent(IPCB_LibComponent** Result) override {
    // The current footprint may have been removed since it was picked, so Placed is checked and
    // the first footprint takes its place. A library without footprints answers nil.
    TPcbObject* C = Current && Current->Placed ? Current : First();
    return PutIntf(Result, C ? dynamic_cast<IPCB_LibComponent*>(B.FaceOf(C)) : nullptr);
  }
  HRESULT SetState_CurrentComponent(IPCB_LibComponent* V) override {
    return SafeCall([&] {
      TPcbObject* C = B.Mine(V);
      if (C->Kind != eComponentObject) throw std::runtime_error("not a footprint");
      Current = C;
    });
  }
  HRESULT Navigate_FirstComponent() override { return Current = First(), S_OK; }
  HRESULT GetComponentByName(const WideString& Name, IPCB_LibComponent** Result) override {
    TPcbObject* C = B.Board->Find(eComponentObject, WideToUtf8(Name));
    return PutIntf(Result, C ? dynamic_cast<IPCB_LibComponent*>(B.FaceOf(C)) : nullptr);
  }
  HRESULT SetBoardToComponentByName(const WideString& Name, Boolean* Result) override {
    TPcbObject* C = B.Board->Find(eComponentObject, WideToUtf8(Name));
    // An unknown name leaves the current footprint as it was and answers False with S_OK.
    if (C) Current = C;
    return Put<Boolean>(Result, C != nullptr);
  }
  HRESULT LibraryIterator_Create(IPCB_LibraryIterator** Result) override {
    return PutIntf<IPCB_LibraryIterator>(Result, new TLibraryIterator(B));
  }
  HRESULT LibraryIterator_Destroy(IPCB_LibraryIterator** It) override {
    if (It && *It) (*It)->Release(), *It = nullptr;
    return S_OK;
  }

private:
  TPcbObject* First() const {
    for (TPcbObject* O : B.Board->Objects)
      if (O->Kind == eComponentObject) return O;
    return nullptr;
  }
};

// ---------------------------------------------------------------------------------------------
// The server

// ---------------------------------------------------------------------------------------------
// System options

std::string TPcbServer::TOptions::Get(std::string_view Name, std::string_view Default) const {
  // The map's transparent comparison finds a string_view without building a string. The comparison
  // is exact in case, so names have to be stored in the spelling the accessors use; the import
  // takes care of that.
  auto It = FValues.find(Name);
  return It == FValues.end() ? std::string(Default) : It->second;
}

void TPcbServer::TOptions::Set(std::string_view Name, const std::string& Value) {
  FValues.insert_or_assign(std::string(Name), Value);
  // Without a file the options live only as long as the server does.
  if (FFile.empty()) return;
  // Through the store's update, so that what another host wrote meanwhile stays.
  TIniStore Store(FFile);
  if (!Store.Update([&](TIniStore& S) { S.Write("SystemOptions", Name, Value); }))
    throw std::runtime_error("cannot write the options to " + FFile);
}

void TPcbServer::TOptions::Replace(std::map<std::string, std::string, std::less<>> Values) {
  // The file is written first, so when that fails the exception leaves the options in memory as
  // they were. Erasing the section inside the same update is what makes options that Values leaves
  // out disappear from the file too.
  if (!FFile.empty()) {
    TIniStore Store(FFile);
    if (!Store.Update([&](TIniStore& S) {
          S.EraseSection("SystemOptions");
          for (const auto& [Name, Value] : Values) S.Write("SystemOptions", Name, Value);
        }))
      throw std::runtime_error("cannot write the options to " + FFile);
  }
  FValues = std::move(Values);
}

// The values held before are dropped even when the new file does not exist, and then the defaults
// apply.
void TPcbServer::TOptions::SetFile(const std::string& FileName) {
  FFile = FileName;
  FValues.clear();
  TIniStore Store(FFile);
  if (!Store.Exists()) return;
  Store.Load();
  const std::string Text = Store.SectionText("SystemOptions");
  for (size_t At = 0; At < Text.size();) {
    const size_t End = Text.find('\n', At);
    const std::string Line = Text.substr(At, End - At);
    // The line is split at its first "=", so a value may contain more of them: A=b=c gives the
    // name A and the value b=c. Lines without one are skipped, and of two lines with the same name
    // the later counts. A last line without a line break is read as well, since substr stops at
    // the end of the text.
    if (const size_t Eq = Line.find('='); Eq != std::string::npos) FValues.insert_or_assign(Line.substr(0, Eq), Line.substr(Eq + 1));
    At = End == std::string::npos ? Text.size() : End + 1;
  }
}

namespace {

// The defaults of the options the server itself reads.
constexpr Integer cUndoRedoStackSize = 30, cPolygonThreshold = 5000;
constexpr double cRotationStep = 90;
constexpr TPolygonRepourMode cPolygonRepour = eAlwaysRepour;

/// How an option of type T is kept as text.
template <class T>
std::string OptionText(const T& V) {
  // Enumerations are kept by number, so their numbering is part of the file format: a renumbered
  // enumeration would read stored options as other values.
  if constexpr (std::is_same_v<T, WideString>) return WideToUtf8(V);
  else if constexpr (std::is_same_v<T, bool>) return V ? "1" : "0";
  else if constexpr (std::is_enum_v<T>) return std::to_string(int(V));
  else if constexpr (std::is_arithmetic_v<T>) {
    std::ostringstream S;
    S << V;
    return S.str();
  } else {
    // Records and sets: their bytes in hexadecimal.
    static_assert(std::is_trivially_copyable_v<T>);
    std::string Out;
    // Two digits per byte, the high half first and in memory order: the byte 47 becomes "2F", from
    // 47 >> 4 = 2 and 47 & 15 = 15. The text is always twice the size of the type, and ParseOption
    // relies on that length. A changed record layout makes stored texts unreadable or gives them
    // another meaning.
    const auto* B = reinterpret_cast<const unsigned char*>(&V);
    for (size_t K = 0; K < sizeof V; ++K) {
      static constexpr char cHex[] = "0123456789ABCDEF";
      Out += cHex[B[K] >> 4];
      Out += cHex[B[K] & 15];
    }
    return Out;
  }
}

template <class T>
T OptionValue(const std::string& Text) {
  // The reverse of OptionText, without checks of its own. Text that is no number gives 0 for an
  // enumeration, and hexadecimal text that is too short leaves the remaining bytes zero: "2F4" for
  // a record of two bytes sets the first to 47 and drops the single 4. Digits that are not
  // hexadecimal can make stoi throw, so text from outside goes through ParseOption first.
  if constexpr (std::is_same_v<T, WideString>) return Utf8ToWide(Text);
  else if constexpr (std::is_same_v<T, bool>) return Text == "1";
  else if constexpr (std::is_enum_v<T>) return T(std::atoi(Text.c_str()));
  else if constexpr (std::is_arithmetic_v<T>) {
    std::istringstream S(Text);
    T V{};
    S >> V;
    return V;
  } else {
    T V{};
    auto* B = reinterpret_cast<unsigned char*>(&V);
    for (size_t K = 0; K < sizeof V && 2 * K + 1 < Text.size(); ++K)
      B[K] = static_cast<unsigned char>(std::stoi(Text.substr(2 * K, 2), nullptr, 16));
    return V;
  }
}

/// Whether the text is one that OptionText writes for some value of T: the value when it is.
template <class T>
bool ParseOption(const std::string& Text, T& Value) {
  // The number has to fill the whole text. from_chars skips no spaces and takes no plus sign, so
  // "12x", " 12", "+12" and empty text are all refused.
  auto Whole = [&](auto& N) {
    auto [End, Ec] = std::from_chars(Text.data(), Text.data() + Text.size(), N);
    return Ec == std::errc() && End == Text.data() + Text.size();
  };
  if constexpr (std::is_same_v<T, WideString>) {
    Value = Utf8ToWide(Text);
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    Value = Text == "1";
    return Text == "0" || Text == "1";
  } else if constexpr (std::is_enum_v<T>) {
    long long N = 0;
    // The limit is applied before the cast: in an enumeration one byte wide, 256 would come out as
    // 0 and pass for a valid value. Whether the enumeration has a value of that number is left to
    // the option's own check.
    if (!Whole(N) || N < 0 || N > 255) return false;
    Value = T(N);
    return true;
  } else if constexpr (std::is_floating_point_v<T>) {
    T N{};
    // from_chars also reads "inf" and "nan" as numbers, so finiteness is tested separately.
    if (!Whole(N) || !std::isfinite(N)) return false;
    Value = N;
    return true;
  } else if constexpr (std::is_arithmetic_v<T>) {
    return Whole(Value);
  } else {
    // With the exact length and only hexadecimal digits, OptionValue below fills each byte and its
    // stoi cannot fail. Small letters are taken too, although OptionText writes capitals.
    if (Text.size() != 2 * sizeof Value || Text.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
      return false;
    Value = OptionValue<T>(Text);
    return true;
  }
}

}  // namespace

/// The buffer a caller hands a parameter export: 131072 characters and the ending zero.
constexpr Integer cParameterBufferSize = 131073;

/// A list of wide strings for scripts (the server's CreatePCBWideStringList): the class
/// library's string list, its duplicates kept out or refused only while it is sorted, and a
/// sorted list's strings not replaced in place.
class TWideStringsFace final : public TDefaultImpl_IPCB_WideStrings<IPCB_WideStrings> {
public:
  HRESULT QueryInterface(const GUID& IID, void** Obj) override {
    *Obj = IID == IInterface::IID || IID == IPCB_WideStrings::IID ? static_cast<IPCB_WideStrings*>(this) : nullptr;
    if (!*Obj) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  Integer AddRef() override { return ++FRefs; }
  // The list belongs to the script that asked for it and goes with its last reference. The count
  // is copied before the delete, as the member is gone afterwards.
  Integer Release() override {
    const Integer N = --FRefs;
    if (N == 0) delete this;
    return N;
  }

  HRESULT Add(const WideString& S, Integer* Result) override {
    return SafeCall([&] { *Result = FList.Add(WideToUtf8(S)); });
  }
  HRESULT BeginUpdate() override { return SafeCall([&] { FList.BeginUpdate(); }); }
  HRESULT EndUpdate() override { return SafeCall([&] { FList.EndUpdate(); }); }
  HRESULT Clear() override { return SafeCall([&] { FList.Clear(); }); }
  HRESULT Get(Integer Index, WideString* Result) override {
    return SafeCall([&] { *Result = Utf8ToWide(FList.Strings(Index)); });
  }
  HRESULT Put(Integer Index, const WideString& Value) override {
    return SafeCall([&] { FList.SetStrings(Index, WideToUtf8(Value)); });
  }
  HRESULT GetCount(Integer* Result) override { return Put(Result, FList.Count()); }
  HRESULT GetDuplicates(TDuplicates* Result) override { return Put(Result, FList.Duplicates()); }
  HRESULT SetDuplicates(TDuplicates Value) override {
    // A script can pass any number for the enumeration; what lies past dupError would be stored as
    // a rule the list does not know.
    if (Value > dupError) return Refused();
    return FList.SetDuplicates(Value), S_OK;
  }
  HRESULT GetSorted(Boolean* Result) override { return Put<Boolean>(Result, FList.Sorted()); }
  HRESULT SetSorted(Boolean Value) override { return SafeCall([&] { FList.SetSorted(Value); }); }

private:
  // The member Put(Integer, WideString) above hides the free function of that name within this
  // class. This overload brings it back for the getters, and the qualified call keeps it from
  // calling itself.
  template <class T>
  static HRESULT Put(T* Result, T Value) {
    return qwhost::Put(Result, Value);
  }
  TStringList FList;
  Integer FRefs = 0;
};

using RT_Workspace::IProject;
using RT_Workspace::ISearchPath;

/// Where the editor looks for 3D models: the project's search paths.
class TModelOptionsFace final : public TOwned<TDefaultImpl_IPCB_ModelOptions<IPCB_ModelOptions>, IPCB_ModelOptions> {
public:
  /// Adds each search path of the project, as an absolute path, to the first list when it is a
  /// folder there is, to the second when it is not (so no model can come from it). A nil project
  /// or list adds nothing to it.
  HRESULT GetSearchPaths(RT_PCB::IProject* Of, IPCB_WideStrings* Absolute, IPCB_WideStrings* Unused) override {
    return SafeCall([&] {
      // The workspace's project, which the PCB declarations name without declaring it.
      auto* Project = reinterpret_cast<IProject*>(Of);
      if (!Project) return;
      const Integer Count = OleCheck(&IProject::DM_SearchPathCount, Project);
      for (Integer K = 0; K < Count; ++K) {
        // The paths are fetched one at a time by index, and an index that yields no path is passed
        // over without ending the walk.
        ComPtr<ISearchPath> Path = OleCheck(&IProject::DM_SearchPaths, Project, K);
        if (!Path) continue;
        const WideString Folder = OleCheck(&ISearchPath::DM_AbsolutePath, Path.Get());
        IPCB_WideStrings* To = DirectoryExists(WideToUtf8(Folder)) ? Absolute : Unused;
        if (To) OleCheck(&IPCB_WideStrings::Add, To, Folder);
      }
    });
  }
};

/// The editor's system options, kept by name in the server's options (and so in the host's
/// options store). A value out of an option's range is refused and changes nothing.
class TSystemOptionsFace final
    : public TOwned<TDefaultImpl_IPCB_SystemOptions<IPCB_SystemOptions>, IPCB_AbstractOptions, IPCB_SystemOptions> {
public:
  explicit TSystemOptionsFace(TPcbServer::TOptions& O) : O(O) {}
  TPcbServer::TOptions& O;
  HRESULT GetState_ObjectID(TOptionsObjectId* Result) override { return Put(Result, eSystemOptions); }

  template <class T>
  HRESULT Read(const std::string& Name, const T& Default, T* Result) {
    // The default is turned into text and read back like a stored value, so both take the same way
    // to the caller. A stored value is not checked against the option's range here; that happens
    // when it is set or imported.
    return SafeCall([&] { *Result = OptionValue<T>(O.Get(Name, OptionText(Default))); });
  }
  template <class T>
  HRESULT Write(const std::string& Name, const T& V, bool Valid) {
    if (!Valid) return Refused();
    return SafeCall([&] { O.Set(Name, OptionText(V)); });
  }
  template <class E>
  static bool InEnum(E V, const idl::TEnumDesc& D) {
    // The conversion to size_t makes a negative value very large, so one comparison covers both
    // ends. It holds for enumerations that number their values from 0 without gaps.
    return size_t(V) < D.Names.size();
  }
  // The record is stored as its raw bytes, and imported text can put any number into any field, so
  // each one is checked against its own enumeration.
  static bool SerialValid(const TSerialParameters& V) {
    return InEnum(V.Parity, idl::Enum_TParity) && InEnum(V.DataBits, idl::Enum_TDataBits) &&
           InEnum(V.StopBits, idl::Enum_TStopBits) && InEnum(V.Baud, idl::Enum_TBaud) &&
           InEnum(V.HandShaking, idl::Enum_THandshaking);
  }

  /// An option as the parameter strings name it: an option with an index is kept as
  /// "Name.Index", one value per index.
  struct TOptionKind {
    const char* Name;
    bool Indexed;
    /// The value of an option without an index that was never set.
    std::string Default;
    /// Whether the text is a value the option takes (at that index).
    std::function<bool(int Index, const std::string& Text)> Takes;
  };
  // The list is a local static because the Register calls run while static members are being
  // initialised. It is built by the first of them, whichever that is, so it cannot be used before
  // it exists.
  static std::vector<TOptionKind>& Kinds() {
    static std::vector<TOptionKind> All;
    return All;
  }
  template <class T>
  static int Register(const char* Name, bool Indexed, const T& Default, bool (*Valid)(int, const T&)) {
    // Keeps the default as text and wraps the check so that it works on text, which lets one list
    // hold options of different types. Valid is a plain function pointer, so nothing captured can
    // go out of scope. The 0 returned only gives the Kind_ members something to be initialised
    // with.
    Kinds().push_back({Name, Indexed, OptionText(Default), [Valid](int Index, const std::string& Text) {
                         T V{};
                         return ParseOption(Text, V) && Valid(Index, V);
                       }});
    return 0;
  }

// An option of type T, its default, and whether a value V is one it takes.
#define QW_OPTION(T, Name, Default, Valid)                                                        \
  static inline const int Kind_##Name =                                                           \
      Register<T>(#Name, false, Default, [](int, [[maybe_unused]] const T& V) -> bool { return Valid; }); \
  HRESULT GetState_##Name(T* Result) override { return Read<T>(#Name, Default, Result); }       \
  HRESULT SetState_##Name(std::conditional_t<std::is_class_v<T>, const T&, T> V) override {     \
    return Write<T>(#Name, V, Valid);                                                             \
  }
// The Valid expression is pasted in two places, the check that imports use and the setter, so that
// both enforce the same rule. It may use V, and Index in an indexed option, but no other local
// name.
#define QW_FLAG(Name, Default) QW_OPTION(Boolean, Name, Default, true)
#define QW_COUNT(Name, Default) QW_OPTION(Integer, Name, Default, V >= 0)
#define QW_ENUM_OPTION(T, Name, Default) QW_OPTION(T, Name, Default, InEnum(V, idl::Enum_##T))
#define QW_COLOR(Name, Default) QW_OPTION(TColor, Name, Default, true)
// An option with one value per index; Valid sees the index as a whole number.
#define QW_INDEXED(T, Name, I, Key, Default, Valid)                                               \
  static inline const int Kind_##Name = Register<T>(                                              \
      #Name, true, Default, [](int Index, [[maybe_unused]] const T& V) -> bool { return Valid; }); \
  HRESULT GetState_##Name(I Index, T* Result) override { return Read<T>(#Name "." + Key, Default, Result); } \
  HRESULT SetState_##Name(I Index, T V) override { return Write<T>(#Name "." + Key, V, Valid); }

  // Options as parameter strings: every option without an index, and the indexed values set.
  // The three forms of the editor's versions are one form here; values are in internal units
  // whatever the display unit.
  HRESULT Export_ToParameters(AnsiChar* Parameters) override {
    return SafeCall([&] {
      // The caller's buffer has to hold cParameterBufferSize characters; its true size cannot be
      // seen from here.
      if (!Parameters) throw std::invalid_argument("no buffer for the options");
      TParameterList List;
      // Options without an index are written even when never set, with their default. Indexed ones
      // have no fixed list of indexes, so the second loop takes the stored names that contain a
      // dot. Values are encoded so that characters with a meaning in parameter strings survive the
      // trip.
      for (const TOptionKind& K : Kinds())
        if (!K.Indexed) List.SetState_AddParameter(K.Name, EncodeParameterString(O.Get(K.Name, K.Default)));
      for (const auto& [Name, Value] : O.Values())
        if (Name.find('.') != std::string::npos) List.SetState_AddParameter(Name, EncodeParameterString(Value));
      if (!List.GetState(Parameters, cParameterBufferSize))
        throw std::length_error("the options do not fit a parameter buffer");
    });
  }
  /// The options become those the text names; an option it leaves out goes back to its default.
  /// A name that is no option's or a value the option does not take changes nothing.
  HRESULT Import_FromParameters(TUnit, AnsiChar* Parameters) override {
    return SafeCall([&] {
      TParameterList List;
      List.SetState(Parameters);
      // Everything is collected and checked here first, and Replace is called once at the end. An
      // exception halfway through the list therefore leaves the options as they were.
      std::map<std::string, std::string, std::less<>> Values;
      for (Integer K = 0; K < List.Count(); ++K) {
        const TParameter& P = *List.Items(K);
        const std::string Value = DecodeParameterString(P.Value);
        const size_t Dot = P.Name.rfind('.');
        int Index = 0;
        // The part after the last dot is the index. An indexed option has to have one and any
        // other must not, and it has to be a whole number: "Name.x" is refused like an unknown
        // name.
        const TOptionKind* Kind = Find(Dot == std::string::npos ? P.Name : P.Name.substr(0, Dot));
        if (Kind && Kind->Indexed != (Dot != std::string::npos)) Kind = nullptr;
        if (Kind && Kind->Indexed && !ParseOption(P.Name.substr(Dot + 1), Index)) Kind = nullptr;
        if (!Kind) throw std::invalid_argument("no system option is called " + P.Name);
        // The same rule the option's setter applies, here on text, with the index passed along for
        // options whose check depends on it.
        if (!Kind->Takes(Index, Value)) throw std::invalid_argument("the option " + P.Name + " takes no value " + Value);
        // The first of two values of one option counts, as parameter strings read.
        Values.emplace(Kind->Indexed ? std::string(Kind->Name) + "." + std::to_string(Index) : Kind->Name, Value);
      }
      O.Replace(std::move(Values));
    });
  }
  HRESULT Export_ToParameters_Version4(AnsiChar* Parameters) override { return Export_ToParameters(Parameters); }
  HRESULT Export_ToParameters_Version3(AnsiChar* Parameters) override { return Export_ToParameters(Parameters); }
  HRESULT Import_FromParameters_Version4(TUnit U, AnsiChar* Parameters) override {
    return Import_FromParameters(U, Parameters);
  }
  HRESULT Import_FromParameters_Version3(TUnit U, AnsiChar* Parameters) override {
    return Import_FromParameters(U, Parameters);
  }
  HRESULT GetState_ModelOptions(IPCB_ModelOptions** Result) override { return PutIntf<IPCB_ModelOptions>(Result, &Model); }

  // The options whose accessors are written out below.
  static inline const int Kind_LayerDrawingOrder =
      Register<Cardinal>("LayerDrawingOrder", true, 0, [](int I, const Cardinal&) { return I >= 0; });
  // The default of 0 given here is not read: the export takes defaults only from options without
  // an index, and the getter has its own, which depends on the unit.
  static inline const int Kind_FractionalDigits = Register<Integer>(
      "FractionalDigits", true, 0, [](int U, const Integer& V) { return InEnum(U, idl::Enum_TUnit) && V >= 0 && V <= 6; });

  // Each line of this table registers an option and defines its two accessors. The name is also
  // its key in the options file and the parameter strings, so renaming one cuts it off from values
  // already stored. The defaults of the options the server reads itself come from shared
  // constants.
  QW_COUNT(UndoRedoStackSize, cUndoRedoStackSize)
  QW_FLAG(SingleLayerMode, false)
  QW_FLAG(LockPreRoutes, false)
  QW_INDEXED(TDrawMode, DrawMode, TObjectId, std::to_string(int(Index)), TDrawMode(0),
             InEnum(V, idl::Enum_TDrawMode) && InEnum(Index, idl::Enum_TObjectId))
  QW_ENUM_OPTION(TFromToDisplayMode, FromTosDisplayMode, TFromToDisplayMode(0))
  QW_ENUM_OPTION(TFromToDisplayMode, PadTypesDisplayMode, TFromToDisplayMode(0))
  QW_OPTION(TCoord, DraftTrackThreshold, 500000, V >= 0)
  QW_FLAG(CleanRedraw, true)
  QW_FLAG(ShowInvisibleObjects, false)
  QW_FLAG(DisplaySpecialStrings, false)
  QW_FLAG(RedrawLayerOnToggle, true)
  QW_FLAG(UseNetColorForHighlight, true)
  QW_FLAG(HighlightFull, true)
  QW_FLAG(ShowAllPrimitivesInHighlightedNets, true)
  QW_FLAG(UseTransparent, false)
  QW_FLAG(UseDithered, false)
  QW_FLAG(ShowPadNets, true)
  QW_FLAG(ShowPadNumbers, true)
  QW_FLAG(ShowTestPoints, false)
  QW_FLAG(ShowViaNets, true)
  QW_FLAG(ShowStatusInfo, true)
  QW_COUNT(ShowStatusInterval, 1000)
  QW_ENUM_OPTION(TGraphicsCursor, BoardCursorType, TGraphicsCursor(0))
  QW_COUNT(TextToRectSize, 5)
  QW_FLAG(AutoPan, true)
  HRESULT GetState_LayerDrawingOrder(Integer I, TV7_Layer* Result) override {
    if (I < 0) return Refused();
    Cardinal Id = 0;
    HRESULT R = Read<Cardinal>("LayerDrawingOrder." + std::to_string(I), Cardinal(I + 1), &Id);
    *Result = TV7_Layer(Id);
    return R;
  }
  HRESULT SetState_LayerDrawingOrder(Integer I, const TV7_Layer& V) override {
    return Write<Cardinal>("LayerDrawingOrder." + std::to_string(I), V.ID, I >= 0);
  }
  QW_COUNT(LayerDrawingOrderCount, int(eV6_MultiLayer))
  QW_FLAG(Paste_InSameClass, false)
  QW_FLAG(Paste_OnSameLayer, true)
  QW_FLAG(Paste_InSameNet, true)
  QW_FLAG(Paste_HasSameDesignator, false)
  QW_FLAG(RepeatRotateItem, false)
  QW_FLAG(RepeatCircular, false)
  QW_OPTION(TGeometry, RepeatDegrees, 90.0, std::isfinite(V))
  QW_OPTION(TGeometry, RepeatX, 0.0, std::isfinite(V))
  QW_OPTION(TGeometry, RepeatY, 0.0, std::isfinite(V))
  QW_ENUM_OPTION(TUnit, RepeatXUnit, eImperial)
  QW_ENUM_OPTION(TUnit, RepeatYUnit, eImperial)
  QW_COUNT(RepeatCountDefault, 1)
  QW_OPTION(TPCBString, RepeatInc, TPCBString(u"1"), true)
  QW_OPTION(TSerialParameters, Com1Parameters, TSerialParameters{}, SerialValid(V))
  QW_OPTION(TSerialParameters, Com2Parameters, TSerialParameters{}, SerialValid(V))
  QW_OPTION(TSerialParameters, Com3Parameters, TSerialParameters{}, SerialValid(V))
  QW_OPTION(TSerialParameters, Com4Parameters, TSerialParameters{}, SerialValid(V))
  QW_FLAG(CheckPatterns, true)
  QW_FLAG(CheckComments, false)
  QW_FLAG(NetlistReportFile, false)
  QW_FLAG(NetlistReportDialog, true)
  QW_FLAG(DeleteUnconnectedComps, false)
  QW_FLAG(DeleteUnconnectedPrims, false)
  QW_FLAG(GlobalEditIncludeArcsWithTracks, true)
  QW_FLAG(ValidateOnLoad, true)
  QW_FLAG(SaveDefs, true)
  QW_FLAG(DoOnlineDRC, true)
  QW_FLAG(LoopRemoval, true)
  QW_FLAG(UseSmartTrackEnds, false)
  QW_FLAG(DeleteDeadEnds, false)
  QW_FLAG(QuestionDelete, true)
  QW_FLAG(QuestionGlobalChange, true)
  QW_FLAG(QuestionDrag, true)
  QW_FLAG(NearestComponent, true)
  QW_FLAG(RemoveDuplicatesOnOutput, true)
  QW_FLAG(DuplicateDesignatorsAllowed, false)
  QW_FLAG(AutoVia, true)
  QW_FLAG(SnapToCentre, true)
  QW_FLAG(ReportsCSV, false)
  QW_FLAG(ClickClearsSelection, true)
  QW_INDEXED(Boolean, HoldShiftToSelectObjectId, TObjectId, std::to_string(int(Index)), false,
             InEnum(Index, idl::Enum_TObjectId))
  QW_FLAG(MustHoldShiftToSelect, false)
  QW_FLAG(DoubleClickRunsInspector, false)
  QW_FLAG(DefaultPrimsPermanent, false)
  QW_ENUM_OPTION(TPcbDragMode, DragMode, TPcbDragMode(0))
  QW_OPTION(TAngle, RotationStep, cRotationStep, V > 0 && V <= 360)
  QW_FLAG(OnlySelectVisible, true)
  QW_COUNT(PlaceShoveDepth, 3)
  QW_INDEXED(Cardinal, LayerColors, TV6_Layer, std::to_string(int(Index)), Cardinal(0),
             InEnum(Index, idl::Enum_TV6_Layer))
  /// A layer's colour by its 32-bit identifier: the same colour as its legacy layer's.
  HRESULT GetState_LayerColors_V7(const TV7_Layer& L, Cardinal* Result) override {
    return GetState_LayerColors(TV7_Layer::Implicit(L), Result);
  }
  HRESULT SetState_LayerColors_V7(const TV7_Layer& L, Cardinal V) override {
    return SetState_LayerColors(TV7_Layer::Implicit(L), V);
  }
  QW_ENUM_OPTION(TAutoPanMode, AutoPanMode, TAutoPanMode(0))
  QW_COUNT(AutoPanSmallStep, 5)
  QW_COUNT(AutoPanLargeStep, 100)
  QW_ENUM_OPTION(TAutoPanUnit, AutoPanUnit, TAutoPanUnit(0))
  QW_COUNT(AutoPanSpeed, 1200)
  QW_ENUM_OPTION(TInteractiveRouteMode, InteractiveRouteMode, TInteractiveRouteMode(0))
  QW_COUNT(PolygonThreshold, cPolygonThreshold)
  QW_ENUM_OPTION(TPolygonRepourMode, PolygonRepour, cPolygonRepour)
  QW_FLAG(PlowThroughPolygons, true)
  QW_FLAG(ProtectLockedPrimitives, true)
  QW_FLAG(ConfirmSelectionMemoryClear, true)
  QW_ENUM_OPTION(TComponentMoveKind, ComponentMoveKind, TComponentMoveKind(0))
  QW_ENUM_OPTION(TSameNamePadstackReplacementMode, SameNamePadstackReplacementMode, TSameNamePadstackReplacementMode(0))
  QW_ENUM_OPTION(TSameNamePadstackReplacementMode, PadstackUpdateFromGlobalsOnLoad, TSameNamePadstackReplacementMode(0))
  QW_ENUM_OPTION(TPlaneDrawMode, PlaneDrawMode, TPlaneDrawMode(0))
  QW_COLOR(BoardAreaColor, 0x000000)
  QW_COLOR(BoardLineColor, 0xC0C0C0)
  QW_COLOR(SheetAreaColor, 0x808080)
  QW_COLOR(SheetLineColor, 0x000000)
  QW_COLOR(WorkspaceColor1, 0x202020)
  QW_COLOR(WorkspaceColor2, 0x404040)
  QW_OPTION(TPCBString, DefaultTTFont, TPCBString(u"Arial"), !V.empty())
  QW_OPTION(TPCBString, PadViaFontName, TPCBString(u"Arial"), !V.empty())
  QW_COLOR(PadViaFontColor, 0xFFFFFF)
  QW_OPTION(TFontStyles, PadViaFontStyle, TFontStyles{}, true)
  QW_COUNT(PadViaMinFontSize, 6)
  QW_COLOR(PadViaFontBkColor, 0x000000)
  QW_COUNT(MinPadViaObjectSizeInPixels, 8)
  QW_COLOR(OriginMarkerColor, 0xFFFFFF)
  QW_FLAG(ShowComponentRefPoint, false)
  QW_COLOR(ComponentRefPointColor, 0xFFFFFF)
  HRESULT GetState_FractionalDigits(TUnit U, Integer* Result) override {
    if (!InEnum(U, idl::Enum_TUnit)) return Refused();
    // The default is worked out here because it differs by unit: 4 digits for metric and 3
    // otherwise. The unit is checked first, so the key is built only from a known one.
    return Read<Integer>("FractionalDigits." + std::to_string(int(U)), U == eMetric ? 4 : 3, Result);
  }
  HRESULT SetState_FractionalDigits(TUnit U, Integer V) override {
    return Write<Integer>("FractionalDigits." + std::to_string(int(U)), V, InEnum(U, idl::Enum_TUnit) && V >= 0 && V <= 6);
  }

#undef QW_OPTION
#undef QW_FLAG
#undef QW_COUNT
#undef QW_ENUM_OPTION
#undef QW_COLOR
#undef QW_INDEXED

private:
  /// The option of that name, its case ignored; nil for none.
  static const TOptionKind* Find(std::string_view Name) {
    for (const TOptionKind& K : Kinds())
      if (SameText(K.Name, Name)) return &K;
    return nullptr;
  }

  TModelOptionsFace Model;
};

// These four read the same names and defaults as the accessors of TSystemOptionsFace, so a value a
// script sets takes effect here at once. The name in quotes has to match the one in the option
// table exactly.
Integer TPcbServer::TOptions::UndoRedoStackSize() const {
  return OptionValue<Integer>(Get("UndoRedoStackSize", OptionText(cUndoRedoStackSize)));
}
double TPcbServer::TOptions::RotationStep() const { return OptionValue<double>(Get("RotationStep", OptionText(cRotationStep))); }
TPolygonRepourMode TPcbServer::TOptions::PolygonRepour() const {
  return OptionValue<TPolygonRepourMode>(Get("PolygonRepour", OptionText(cPolygonRepour)));
}
Integer TPcbServer::TOptions::PolygonThreshold() const {
  return OptionValue<Integer>(Get("PolygonThreshold", OptionText(cPolygonThreshold)));
}

class TPcbServerInterface final
    : public TOwned<TDefaultImpl_IPCB_ServerInterface<IPCB_ServerInterface>, IPCB_ServerInterface> {
public:
  explicit TPcbServerInterface(TPcbServer& S) : S(S), Options(S.Options) {}
  TPcbServer& S;
  TSystemOptionsFace Options;

  HRESULT GetState_SystemOptions(IPCB_SystemOptions** Result) override {
    return PutIntf<IPCB_SystemOptions>(Result, &Options);
  }
  HRESULT CreatePCBWideStringList(IPCB_WideStrings** Result) override {
    return PutIntf<IPCB_WideStrings>(Result, new TWideStringsFace);
  }

  HRESULT GetCurrentPCBBoard(IPCB_Board** Result) override {
    return PutIntf<IPCB_Board>(Result, S.FCurrent);
  }
  HRESULT GetCurrentPCBLibrary(IPCB_Library** Result) override {
    return PutIntf<IPCB_Library>(Result, S.FCurrentLibrary ? S.FCurrentLibrary->Library.get() : nullptr);
  }
  HRESULT GetPCBLibraryByPath(const WideString& Path, IPCB_Library** Result) override {
    // The path is compared as text, case included, with the name the board was opened under. Two
    // spellings of one path count as different files, and a file that is not open gives nil
    // without being opened.
    const std::string P = WideToUtf8(Path);
    for (const auto& L : S.FLibraries)
      if (L->Board->FileName == P) return PutIntf<IPCB_Library>(Result, L->Library.get());
    return PutIntf<IPCB_Library>(Result, nullptr);
  }
  HRESULT GetPCBBoardByPath(const WideString& Path, IPCB_Board** Result) override {
    const std::string P = WideToUtf8(Path);
    for (const auto& B : S.FBoards)
      if (B->Board->FileName == P) return PutIntf<IPCB_Board>(Result, B.get());
    return PutIntf<IPCB_Board>(Result, nullptr);
  }
  HRESULT PCBObjectFactory(TObjectId Kind, TDimensionKind DimensionKind, TObjectCreationMode,
                           IPCB_Primitive** Result) override {
    return SafeCall([&] {
      *Result = nullptr;
      // The object is created on the current board but not placed: iterators do not find it until
      // AddPCBObject puts it into the list. It already has its face, so AddPCBObject accepts it as
      // the board's own.
      if (!S.FCurrent) throw std::runtime_error("no board is open");
      switch (Kind) {
        case eTrackObject: case eArcObject: case ePadObject: case eViaObject: case eTextObject:
        case eFillObject: case eCoordinateObject: case eRegionObject: case ePolyObject:
          break;
        case eDimensionObject:
          // Kinds past eRadialDiameterDimension are refused here, as FaceOf would otherwise make a
          // linear dimension of any kind it does not list.
          if (DimensionKind == eNoDimension || DimensionKind > eRadialDiameterDimension)
            throw std::invalid_argument("a dimension needs its kind");
          break;
        default:
          throw std::runtime_error("the host's PCB server makes no objects of this kind");
      }
      TPcbObject& O = S.FCurrent->Board->Create(Kind);
      // Pads and vias start on the multi-layer, which the pour counts as being on each layer.
      // Scripts can change the layer before or after placing the object.
      O.Layer = Kind == ePadObject || Kind == eViaObject ? eV6_MultiLayer
                : Kind == eDimensionObject             ? eV6_Mechanical1
                                                       : eV6_TopLayer;
      // Has to come before FaceOf, which picks the class of a dimension's face by this value and
      // keeps it.
      O.Dimension.Kind = DimensionKind;
      PutIntf(Result, S.FCurrent->FaceOf(&O));
    });
  }
  HRESULT PCBRuleFactory(TRuleKind Kind, IPCB_Rule** Result) override {
    return SafeCall([&] {
      *Result = nullptr;
      if (!S.FCurrent) throw std::runtime_error("no board is open");
      if (Kind != eRule_Clearance) throw std::runtime_error("the host's PCB server makes clearance rules only");
      TPcbObject& O = S.FCurrent->Board->Create(eRuleObject);
      // "All" makes a new rule apply to each object at the weakest rank, so a rule for one net or
      // component still wins over it. The rule has no effect until AddPCBObject puts it into the
      // board's list, where DominantClearance looks.
      O.Scope = "All";
      PutIntf(Result, static_cast<IPCB_Rule*>(static_cast<TClearanceFace*>(S.FCurrent->FaceOf(&O))));
    });
  }
  HRESULT DestroyPCBObject(IPCB_Primitive** P) override {
    // The board keeps its objects for undo; the script's reference goes.
    if (P && *P) (*P)->Release(), *P = nullptr;
    return S_OK;
  }
  /// The interface IID of the object at the address, which must be one the server handed out
  /// (an object's or a board's I_ObjectAddress); any other address answers False unread.
  HRESULT ObjectSupports(TObject* Instance, const GUID& IID, void* Intf, Boolean* Result) override {
    // Intf is the address of the caller's interface variable. It and the result are cleared first,
    // so an address that matches nothing leaves nil and False.
    auto** Out = static_cast<void**>(Intf);
    *Out = nullptr;
    *Result = false;
    for (const auto& B : S.FBoards) {
      IInterface* Face = nullptr;
      // The addresses are compared as untyped pointers to the objects themselves, as
      // I_ObjectAddress gave them out; a pointer to one of a face's interfaces may differ. Nothing
      // is read through Instance.
      if (static_cast<void*>(Instance) == static_cast<void*>(B.get())) Face = static_cast<IPCB_Board*>(B.get());
      for (const TPcbObject* O : B->Board->Objects)
        if (!Face && static_cast<const void*>(O) == static_cast<void*>(Instance)) Face = B->FaceOf(const_cast<TPcbObject*>(O));
      // The first object at the address settles the answer, also when it lacks the interface; then
      // QueryInterface leaves nil and the result is False.
      if (Face) {
        *Result = Face->QueryInterface(IID, Out) == S_OK;
        return S_OK;
      }
    }
    return S_OK;
  }
  HRESULT PreProcess() override {
    // Only the outermost of nested calls opens the undo step, so a process that runs another
    // remains one step for the user. Each call needs its PostProcess, or the step stays open.
    if (S.ProcessDepth++ == 0 && S.FCurrent) S.FCurrent->Board->BeginUndo();
    return S_OK;
  }
  HRESULT PostProcess() override {
    // A PostProcess without its PreProcess is ignored, as the depth does not go below 0. Only the
    // call that brings it back to 0 pours and closes the step.
    if (S.ProcessDepth > 0 && --S.ProcessDepth == 0 && S.FCurrent) {
      TPcbBoard& Board = *S.FCurrent->Board;
      // The pours the process spoiled are poured again as the repour option says, in the same step.
      std::vector<TPcbObject*> Spoiled;
      // The polygons are gathered before any is poured, because Repour adds and removes tracks in
      // the very list this loop walks.
      for (TPcbObject* O : Board.Objects)
        if (O->Kind == ePolyObject && O->PourInvalid && Repours(Board, *O)) Spoiled.push_back(O);
      // The order changes the result: a polygon keeps clear of copper poured before it, so the one
      // with the lower index gets the space both could fill. Equal indexes keep the board's order.
      std::stable_sort(Spoiled.begin(), Spoiled.end(), [](const TPcbObject* A, const TPcbObject* B) {
        return A->Pour.PourIndex < B->Pour.PourIndex;
      });
      for (TPcbObject* P : Spoiled) Board.Repour(*P);
      Board.EndUndo();
    }
    return S_OK;
  }
  /// Whether a spoiled pour is poured again at the end of a process: always, never, or when it
  /// has fewer pieces than the threshold.
  bool Repours(const TPcbBoard& Board, const TPcbObject& Polygon) const {
    switch (S.Options.PolygonRepour()) {
      case eAlwaysRepour: return true;
      case eNeverRepour: return false;
      default:
        // Counts the tracks left from the last pour, not those the next one would make. With a
        // threshold of 5000, a pour of 4999 pieces is redone and one of 5000 waits; a polygon
        // without copper counts 0.
        return std::count_if(Board.Objects.begin(), Board.Objects.end(),
                             [&](const TPcbObject* O) { return O->Polygon == &Polygon; }) < S.Options.PolygonThreshold();
    }
  }
  HRESULT SendMessageToRobots(Pointer Source, Pointer Destination, Word Id, Pointer Data) override {
    // Each message is kept in the order it was sent, whatever its number, including those nothing
    // here acts on.
    S.Messages.push_back({Source, Destination, Id, Data});
    // An object about to change is recorded for undo; the address must be one of the board's.
    if (Id == cBeginModify && S.FCurrent) {
      auto* O = static_cast<TPcbObject*>(Data);
      // Data is whatever the script passed. Owns compares it by address alone, and only an object
      // found among the board's is then read and recorded. The message has to come before the
      // change, as undo keeps the state of this moment.
      if (O && S.FCurrent->Owns(O)) S.FCurrent->Changing(*O);
    }
    return S_OK;
  }
};

/// The "PCB" module as the host lists it; asked for the PCB server interface it hands the server's.
class TPcbModule final : public RT_ClientServerInterface::TFakeIServerModule {
public:
  explicit TPcbModule(TPcbServerInterface& Server) : FServer(Server) {
    Results.GetModuleName = u"PCB";
  }
  HRESULT QueryInterface(const GUID& IID, void** Obj) override {
    // Tested before the base class so that this interface leads to the server object instead of
    // the module. No AddRef is needed, since TOwned counts no references and the server lives as
    // long as the module.
    if (IID == IPCB_ServerInterface::IID) {
      *Obj = static_cast<IPCB_ServerInterface*>(&FServer);
      return S_OK;
    }
    return RT_ClientServerInterface::TFakeIServerModule::QueryInterface(IID, Obj);
  }

private:
  TPcbServerInterface& FServer;
};

struct TPcbServer::TImpl {
  // Server is declared before Module and so is built first; Module keeps a reference to it. In the
  // initialiser of Module, the name Server means that member.
  explicit TImpl(TPcbServer& S) : Server(S), Module(Server) {}
  TPcbServerInterface Server;
  TPcbModule Module;
};

TPcbServer::TPcbServer() : FImpl(std::make_unique<TImpl>(*this)) {}
// Defined here and not in the header because destroying the pointer to TImpl needs the complete
// type.
TPcbServer::~TPcbServer() = default;

RT_ClientServerInterface::IServerModule* TPcbServer::Module() const { return &FImpl->Module; }
IPCB_ServerInterface* TPcbServer::Interface() const { return &FImpl->Server; }

TPcbBoard& TPcbServer::Open(const std::string& FileName) {
  // A file that is already open becomes current again with its unsaved changes and undo steps, and
  // is not read a second time. The name has to be spelled as before.
  for (const auto& B : FBoards)
    if (B->Board->FileName == FileName) {
      FCurrent = B.get();
      return *B->Board;
    }
  return Adopt(TPcbBoard::Load(FileName));
}

TPcbBoard& TPcbServer::OpenLibrary(const std::string& FileName) {
  for (const auto& L : FLibraries)
    if (L->Board->FileName == FileName) {
      FCurrentLibrary = L.get();
      return *L->Board;
    }
  auto Face = std::make_unique<TPcbBoardFace>(*this, TPcbBoard::Load(FileName));
  // Set before the loop that makes the faces, so that FaceOf gives the components the faces of
  // footprints. The board's face owns the library, which refers back to it by plain reference, so
  // the two go together.
  Face->Library = std::make_shared<TPcbLibraryFace>(*Face);
  // Faces are made for all objects now, as Adopt does for a board, because Owns recognises an
  // object by its face. The current board stays as it is; libraries have a current one of their
  // own.
  for (TPcbObject* O : Face->Board->Objects) Face->FaceOf(O);
  FLibraries.push_back(std::move(Face));
  FCurrentLibrary = FLibraries.back().get();
  return *FCurrentLibrary->Board;
}

TPcbBoard& TPcbServer::Adopt(std::unique_ptr<TPcbBoard> Board) {
  // The list holds pointers, so the address of a face stays the same when the list grows; FCurrent
  // and the interfaces scripts hold depend on that.
  FBoards.push_back(std::make_unique<TPcbBoardFace>(*this, std::move(Board)));
  FCurrent = FBoards.back().get();
  // Every object gets its interface now: the board knows its own by them.
  for (TPcbObject* O : FCurrent->Board->Objects) FCurrent->FaceOf(O);
  return *FCurrent->Board;
}

TPcbBoard* TPcbServer::Current() const { return FCurrent ? FCurrent->Board.get() : nullptr; }
// With no board open the conversion from a nil pointer gives nil, so callers can test the result
// directly.
IPCB_Board* TPcbServer::CurrentInterface() const { return FCurrent; }

void TPcbServer::SaveAll() const {
  // Boards and libraries are both written, each to the file name its board carries, whether or not
  // it changed. The first failure that throws ends the loop, and what comes after it is not
  // written.
  for (const auto* List : {&FBoards, &FLibraries})
    for (const auto& B : *List) B->Board->Save(B->Board->FileName);
}

}  // namespace qwhost
