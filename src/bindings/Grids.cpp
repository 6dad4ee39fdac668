// The grids unit for scripts: draw and string grids, their in-place editors, the lines of a
// string grid, the grid's records, options, states and events.
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/Dependents.h"
#include "bindings/EventBinding.h"
#include "bindings/Units.h"
#include "ui/Grids.h"

namespace qw {

namespace {

using namespace bind;

// Describes the grid classes to scripts as one table of entries, each tying a name and a Pascal
// heading to a C++ callable. Plain integers, strings and objects go straight to the grid's
// members, while records, sets, characters and the sizing state need a step between. Records
// travel as IDispatch objects: results are wrapped by NewRecord, and arguments are unwrapped by
// RecordArg into a pointer that may be nil, in which case the grid is not called. Grids_2007 at
// the end hands the finished table out as a unit. The names below are arrays because a string
// literal cannot be a template argument.
inline constexpr char cGridRectName[] = "__TGridRect__Wrapper", cGridCoordName[] = "__TGridCoord__Wrapper",
                      cAxisName[] = "__TGridAxisDrawInfo__Wrapper", cDrawInfoName[] = "__TGridDrawInfo__Wrapper";
using WGridRect = TRecordWrapper<TGridRect, cGridRectName>;
using WGridCoord = TRecordWrapper<TGridCoord, cGridCoordName>;
using WAxis = TRecordWrapper<TGridAxisDrawInfo, cAxisName>;
using WDrawInfo = TRecordWrapper<TGridDrawInfo, cDrawInfoName>;

// The callbacks the grid keeps as plain callables.
inline constexpr char cGetExtents[] = "TGetExtentsFunc",
                      cGetExtentsDecl[] = "function(Index: Longint): Integer of object",
                      cPickList[] = "TOnGetPickListItems",
                      cPickListDecl[] = "procedure(ACol, ARow: Integer; Items: TStrings) of object";
using TGetExtentsEvent = TCallbackEvent<Integer(Integer), cGetExtents, cGetExtentsDecl>;
using TPickListItemsEvent = TCallbackEvent<void(Integer, Integer, TStrings*), cPickList, cPickListDecl>;

// A script's set arrives as a Variant: SetBits reduces it to an integer and FromInteger turns that
// into the typed set the grid expects. DrawCell uses this for its AState argument, whose members
// are the gd constants registered below.
TGridDrawState DrawStateOf(const Variant& V) { return TGridDrawState::FromInteger(SetBits(V)); }
// The same two steps as DrawStateOf, for the shift keys. CanGridAcceptKey and DoDropDownKeys both
// go through here, so a change in how a set is read reaches the two key entries together.
TShiftState ShiftOf(const Variant& V) { return TShiftState::FromInteger(SetBits(V)); }

/// A drag check: the record-argument form, with the point the script gives (nil: not called).
template <bool (TCustomGrid::*Check)(Integer&, Integer&, const TPoint&)>
bool DragCheck(TCustomGrid* G, Integer& Origin, Integer& Destination, const Variant& MousePt) {
  // The point is fetched as a pointer, not a value, so that a missing record can be told apart
  // from a real point such as (0, 0).
  const TPoint* P = RecordArg<TPoint>(MousePt);
  // The && stops at a nil P, so the point is never dereferenced without a record: the script gets
  // False, and Origin and Destination keep the values it passed in. Otherwise the answer is the
  // grid's own. The brackets around G->*Check are required, because a call binds tighter than the
  // ->* operator.
  return P && (G->*Check)(Origin, Destination, *P);
}
// One heading serves all six drag entries, column and row alike, since they share the signature of
// DragCheck. The two var parameters match its Integer references, through which the grid can
// change the script's variables. Changing the parameters of DragCheck means changing this text as
// well.
constexpr const char* cDragHeading =
    "function(var Origin: Integer; var Destination: Integer; const MousePt: IDispatch): Boolean";

/// A rectangle argument the editor moves to: nil skips the call.
template <void (TInplaceEdit::*Move)(const TRect&)>
void MoveTo(TInplaceEdit* E, const Variant& Loc) {
  // R exists only inside the if, so the editor's member cannot be reached without a rectangle. The
  // procedure returns nothing, so a script gets no sign that its call was skipped. Both Move and
  // UpdateLoc are registered through this template, and differ only in the member pointer given.
  if (const TRect* R = RecordArg<TRect>(Loc)) (E->*Move)(*R);
}

// The heading beside each callable is what describes its parameters to scripts, so the two must
// change together: a reference parameter goes with var, a record with IDispatch. The plus before a
// lambda turns it into a function pointer, which the templates take as an argument. Where a
// member's own signature already fits, its pointer is given directly. The constants are ordinals
// and not masks: goTabs is 11, the position of the option in its set, and not 2048, the value of
// bit 11.
const TEntry cEntries[] = {
    RecordType<WAxis>("TGridAxisDrawInfo"),
    RecordType<WGridCoord>("TGridCoord"),
    RecordType<WDrawInfo>("TGridDrawInfo"),
    RecordType<WGridRect>("TGridRect"),

    // TCustomDrawGrid
    Method<TCustomDrawGrid, +[](TCustomDrawGrid* G, Integer ACol, Integer ARow) {
      // The heading promises an IDispatch, so the rectangle is wrapped in a record object before
      // it goes back. WRect is not among the wrappers defined above, which cover only the grid's
      // own records; it comes from the shared bindings.
      return NewRecord<WRect>(G->CellRect(ACol, ARow));
    }>("CellRect", "function(ACol: Integer; ARow: Integer): IDispatch"),
    Method<TCustomDrawGrid, &TCustomDrawGrid::MouseToCell>(
        "MouseToCell", "procedure(X: Integer; Y: Integer; var ACol: Integer; var ARow: Integer)"),
    // TCustomGrid
    Method<TCustomGrid, +[](TCustomGrid* G, Integer X, Integer Y, Integer& State, Integer& Index, Integer& SizingPos,
                            Integer& SizingOfs, const Variant& FixedInfo) {
      // The layout is an input only: it is read through a pointer to const, so nothing computed
      // here goes back to the script through FixedInfo.
      const TGridDrawInfo* Info = RecordArg<TGridDrawInfo>(FixedInfo);
      // This comes before any assignment, so without a layout record all four var arguments keep
      // the values the script passed.
      if (!Info) return;
      // The script's variable is an Integer, and a TGridState reference cannot bind to it, so the
      // state passes through a local of the enumeration type. It starts from the script's value,
      // not from a fixed state, so the grid sees what the script passed in.
      TGridState S = TGridState(State);
      // Index, SizingPos and SizingOfs are already Integer references and go straight through to
      // the grid. Only S needs carrying back afterwards.
      G->CalcSizingState(X, Y, S, Index, SizingPos, SizingOfs, *Info);
      // Without this copy the script would still see its old state, since the call works on S. The
      // number can be compared with the gs constants below: a result of 3 matches gsColSizing.
      State = Integer(S);
    }>("CalcSizingState",
       "procedure(X: Integer; Y: Integer; var State: TGridState; var Index: Integer; var SizingPos: Integer;"
       " var SizingOfs: Integer; const FixedInfo: IDispatch)"),
    Method<TCustomGrid, &TCustomGrid::CreateEditor>("CreateEditor", "function: TInplaceEdit"),
    Method<TCustomGrid, &TCustomGrid::CanEditShow>("CanEditShow", "function: Boolean"),
    Method<TCustomGrid, +[](TCustomGrid* G, Integer ACol, Integer ARow, const Variant& ARect, const Variant& AState) {
      // The rectangle is tested first, and AState is converted only when there is one. With a nil
      // rectangle neither the conversion nor the drawing takes place.
      if (const TRect* R = RecordArg<TRect>(ARect)) G->DrawCell(ACol, ARow, *R, DrawStateOf(AState));
    }>("DrawCell", "procedure(ACol: Integer; ARow: Integer; const ARect: IDispatch; AState: TGridDrawState)"),
    Method<TCustomGrid, &TCustomGrid::SelectCell>("SelectCell", "function(ACol: Integer; ARow: Integer): Boolean"),
    Method<TCustomGrid, &TCustomGrid::DeleteColumn>("DeleteColumn", "procedure(ACol: Integer)"),
    Method<TCustomGrid, &TCustomGrid::DeleteRow>("DeleteRow", "procedure(ARow: Integer)"),
    Method<TCustomGrid, &TCustomGrid::AdjustSize>("AdjustSize",
                                                  "procedure(Index: Integer; Amount: Integer; Rows: Boolean)"),
    Method<TCustomGrid, +[](TCustomGrid* G, const Variant& Key) {
      // The cast to Byte keeps a character above 127 from being widened as a negative number where
      // char is signed. Code 233 held in a signed char is -23: through Byte it becomes 233 again
      // and then the wide character 233, while a direct widening to 16 bits would give 65513.
      return G->CanEditAcceptKey(WideChar(Byte(VariantToChar(Key))));
    }>("CanEditAcceptKey", "function(Key: Char): Boolean"),
    Method<TCustomGrid, +[](TCustomGrid* G, Word Key, const Variant& Shift) {
      // Key comes by value here, so the grid only judges it and the script's own variable stays as
      // it was. DoDropDownKeys below differs in this.
      return G->CanGridAcceptKey(Key, ShiftOf(Shift));
    }>("CanGridAcceptKey", "function(Key: Word; Shift: TShiftState): Boolean"),
    Method<TCustomGrid, &TCustomGrid::CanEditModify>("CanEditModify", "function: Boolean"),
    Method<TCustomGrid, &TCustomGrid::GetEditText>("GetEditText", "function(ACol: Integer; ARow: Integer): string"),
    Method<TCustomGrid, &TCustomGrid::SetEditText>("SetEditText",
                                                   "procedure(ACol: Integer; ARow: Integer; const Value: string)"),
    Method<TCustomGrid, &TCustomGrid::GetEditLimit>("GetEditLimit", "function: Integer"),
    Method<TCustomGrid, &TCustomGrid::GetEditMask>("GetEditMask", "function(ACol: Integer; ARow: Integer): string"),
    Method<TCustomGrid, &TCustomGrid::GetEditStyle>("GetEditStyle",
                                                    "function(ACol: Integer; ARow: Integer): TEditStyle"),
    Method<TCustomGrid, &TCustomGrid::ColumnMoved>("ColumnMoved", "procedure(FromIndex: Integer; ToIndex: Integer)"),
    Method<TCustomGrid, &TCustomGrid::RowMoved>("RowMoved", "procedure(FromIndex: Integer; ToIndex: Integer)"),
    Method<TCustomGrid, &TCustomGrid::SizeChanged>("SizeChanged",
                                                   "procedure(OldColCount: Integer; OldRowCount: Integer)"),
    Method<TCustomGrid, &TCustomGrid::TopLeftChanged>("TopLeftChanged", "procedure"),
    Method<TCustomGrid, +[](TCustomGrid* G, const Variant& Direction) {
      // The direction is a set and not a single value, which is why it goes through SetBits and
      // FromInteger like the draw state. A script can therefore ask for two directions in one
      // call, such as sdRight together with sdDown.
      G->TimedScroll(TGridScrollDirection::FromInteger(SetBits(Direction)));
    }>("TimedScroll", "procedure(Direction: TGridScrollDirection)"),
    Method<TCustomGrid, &TCustomGrid::ColWidthsChanged>("ColWidthsChanged", "procedure"),
    Method<TCustomGrid, &TCustomGrid::RowHeightsChanged>("RowHeightsChanged", "procedure"),
    Method<TCustomGrid, &DragCheck<&TCustomGrid::BeginColumnDrag>>("BeginColumnDrag", cDragHeading),
    Method<TCustomGrid, &DragCheck<&TCustomGrid::BeginRowDrag>>("BeginRowDrag", cDragHeading),
    Method<TCustomGrid, &DragCheck<&TCustomGrid::CheckColumnDrag>>("CheckColumnDrag", cDragHeading),
    Method<TCustomGrid, &DragCheck<&TCustomGrid::CheckRowDrag>>("CheckRowDrag", cDragHeading),
    Method<TCustomGrid, &DragCheck<&TCustomGrid::EndColumnDrag>>("EndColumnDrag", cDragHeading),
    Method<TCustomGrid, &DragCheck<&TCustomGrid::EndRowDrag>>("EndRowDrag", cDragHeading),
    Method<TCustomGrid, +[](TCustomGrid* G, Integer X, Integer Y) { return NewRecord<WGridCoord>(G->MouseCoord(X, Y)); }>(
        "MouseCoord", "function(X: Integer; Y: Integer): IDispatch"),
    // TInplaceEdit
    Method<TInplaceEdit, &TInplaceEdit::BoundsChanged>("BoundsChanged", "procedure"),
    Method<TInplaceEdit, &TInplaceEdit::UpdateContents>("UpdateContents", "procedure"),
    Method<TInplaceEdit, &TInplaceEdit::Deselect>("Deselect", "procedure"),
    Method<TInplaceEdit, &TInplaceEdit::Hide>("Hide", "procedure"),
    Method<TInplaceEdit, +[](TInplaceEdit* E) { E->Invalidate(); }>("Invalidate", "procedure"),
    Method<TInplaceEdit, &MoveTo<&TInplaceEdit::Move>>("Move", "procedure(const Loc: IDispatch)"),
    Method<TInplaceEdit, +[](TInplaceEdit* E, const Variant& Rect) {
      // Unlike the entries made from MoveTo, this one has to give an answer, so a nil rectangle
      // cannot simply skip the call.
      const TRect* R = RecordArg<TRect>(Rect);
      // Without a rectangle the answer is False, the same as for a rectangle at another position.
      // The order of the two operands matters, because the right one dereferences R.
      return R && E->PosEqual(*R);
    }>("PosEqual", "function(const Rect: IDispatch): Boolean"),
    Method<TInplaceEdit, +[](TInplaceEdit* E) { E->SetFocus(); }>("SetFocus", "procedure"),
    Method<TInplaceEdit, &MoveTo<&TInplaceEdit::UpdateLoc>>("UpdateLoc", "procedure(const Loc: IDispatch)"),
    Method<TInplaceEdit, +[](TInplaceEdit* E) { return E->Visible(); }>("Visible", "function: Boolean"),
    // TInplaceEditList
    Method<TInplaceEditList, &TInplaceEditList::CloseUp>("CloseUp", "procedure(Accept: Boolean)"),
    Method<TInplaceEditList, &TInplaceEditList::DoGetPickListItems>("DoGetPickListItems", "procedure"),
    Method<TInplaceEditList, &TInplaceEditList::DropDown>("DropDown", "procedure"),
    Method<TInplaceEditList, +[](TInplaceEditList* E, Word& Key, const Variant& Shift) {
      // Key is a reference, matching var in the heading, so a change the editor makes to the key
      // is seen by the script after the call. Shift is only read, and is converted to a set first.
      E->DoDropDownKeys(Key, ShiftOf(Shift));
    }>("DoDropDownKeys", "procedure(var Key: Word; Shift: TShiftState)"),
    Method<TInplaceEditList, &TInplaceEditList::DoEditButtonClick>("DoEditButtonClick", "procedure"),
    Method<TInplaceEditList, &TInplaceEditList::RestoreContents>("RestoreContents", "procedure"),
    // TStringGridStrings
    Constructor<TStringGridStrings, +[](const TMetaClass*, TStringGrid* AGrid, Integer AIndex) {
      // A constructor has to produce an object, so a nil grid raises an exception here where the
      // record entries quietly skip their call. The test stands before the new below, so nothing
      // has been allocated when it throws.
      if (!AGrid) throw EInvalidGridOperation("A grid's lines need their grid");
      // The new lines object works on a grid it does not own, so it is handed to MadeAround
      // together with that grid and its OwnerFreed member, not returned bare. AIndex is passed on
      // as the script gave it. The class reference is an unnamed, unread parameter: the object
      // made is a TStringGridStrings whichever class the script called Create on.
      return MadeAround<&TStringGridStrings::OwnerFreed>(new TStringGridStrings(AGrid, AIndex), AGrid);
    }>("Create", "constructor(AGrid: TStringGrid; AIndex: Integer)"),

    Event<TGetEditEvent>("TGetEditEvent"),
    Event<TGetExtentsEvent>("TGetExtentsFunc"),
    Event<TMovedEvent>("TMovedEvent"),
    Event<TPickListItemsEvent>("TOnGetPickListItems"),
    Event<TSelectCellEvent>("TSelectCellEvent"),
    Event<TSetEditEvent>("TSetEditEvent"),
    HandlerType<TDrawCellEvent>("TDrawCellEvent"),

    Class<EInvalidGridOperation>(),
    Class<TCustomDrawGrid>(),
    Class<TCustomGrid>(),
    Class<TDrawGrid>(),
    Class<TInplaceEdit>(),
    Class<TInplaceEditList>(),
    Class<TStringGrid>(),
    Class<TStringGridStrings>(),

    TypedConstant("MaxCustomExtents", MaxCustomExtents, varLongWord),
    TypedConstant("MaxShortInt", MaxShortInt, varShortInt),
    TypedConstant("gsNormal", 0, varByte),
    TypedConstant("gsSelecting", 1, varByte),
    TypedConstant("gsRowSizing", 2, varByte),
    TypedConstant("gsColSizing", 3, varByte),
    TypedConstant("gsRowMoving", 4, varByte),
    TypedConstant("gsColMoving", 5, varByte),
    TypedConstant("goFixedVertLine", 0, varByte),
    TypedConstant("goFixedHorzLine", 1, varByte),
    TypedConstant("goVertLine", 2, varByte),
    TypedConstant("goHorzLine", 3, varByte),
    TypedConstant("goRangeSelect", 4, varByte),
    TypedConstant("goDrawFocusSelected", 5, varByte),
    TypedConstant("goRowSizing", 6, varByte),
    TypedConstant("goColSizing", 7, varByte),
    TypedConstant("goRowMoving", 8, varByte),
    TypedConstant("goColMoving", 9, varByte),
    TypedConstant("goEditing", 10, varByte),
    TypedConstant("goTabs", 11, varByte),
    TypedConstant("goRowSelect", 12, varByte),
    TypedConstant("goAlwaysShowEditor", 13, varByte),
    TypedConstant("goThumbTracking", 14, varByte),
    TypedConstant("gdSelected", 0, varByte),
    TypedConstant("gdFocused", 1, varByte),
    TypedConstant("gdFixed", 2, varByte),
    TypedConstant("sdLeft", 0, varByte),
    TypedConstant("sdRight", 1, varByte),
    TypedConstant("sdUp", 2, varByte),
    TypedConstant("sdDown", 3, varByte),
    TypedConstant("esSimple", 0, varByte),
    TypedConstant("esEllipsis", 1, varByte),
    TypedConstant("esPickList", 2, varByte),

    // The records' fields.
    RecordField<WAxis, &TGridAxisDrawInfo::EffectiveLineWidth>("EffectiveLineWidth", "Integer"),
    RecordField<WAxis, &TGridAxisDrawInfo::FixedBoundary>("FixedBoundary", "Integer"),
    RecordField<WAxis, &TGridAxisDrawInfo::GridBoundary>("GridBoundary", "Integer"),
    RecordField<WAxis, &TGridAxisDrawInfo::GridExtent>("GridExtent", "Integer"),
    RecordField<WAxis, &TGridAxisDrawInfo::LastFullVisibleCell>("LastFullVisibleCell", "Integer"),
    RecordField<WAxis, &TGridAxisDrawInfo::FullVisBoundary>("FullVisBoundary", "Integer"),
    RecordField<WAxis, &TGridAxisDrawInfo::FixedCellCount>("FixedCellCount", "Integer"),
    RecordField<WAxis, &TGridAxisDrawInfo::FirstGridCell>("FirstGridCell", "Integer"),
    RecordField<WAxis, &TGridAxisDrawInfo::GridCellCount>("GridCellCount", "Integer"),
    RecordField<WGridCoord, &TGridCoord::X>("X", "Integer"),
    RecordField<WGridCoord, &TGridCoord::Y>("Y", "Integer"),
    RecordField<WGridRect, &TGridRect::Left>("Left", "Integer"),
    RecordField<WGridRect, &TGridRect::Top>("Top", "Integer"),
    RecordField<WGridRect, &TGridRect::Right>("Right", "Integer"),
    RecordField<WGridRect, &TGridRect::Bottom>("Bottom", "Integer"),

    // TCustomDrawGrid
    Property<TCustomDrawGrid, &TCustomDrawGrid::Canvas>("Canvas", "TCanvas"),
    Property<TCustomDrawGrid, &TCustomDrawGrid::Col, &TCustomDrawGrid::SetCol>("Col", "Longint"),
    Property<TCustomDrawGrid, &TCustomDrawGrid::ColWidths, &TCustomDrawGrid::SetColWidths>("ColWidths", "Integer"),
    Property<TCustomDrawGrid, &TCustomDrawGrid::EditorMode, &TCustomDrawGrid::SetEditorMode>("EditorMode", "Boolean"),
    Property<TCustomDrawGrid, &TCustomDrawGrid::GridHeight>("GridHeight", "Integer"),
    Property<TCustomDrawGrid, &TCustomDrawGrid::GridWidth>("GridWidth", "Integer"),
    Property<TCustomDrawGrid, &TCustomDrawGrid::LeftCol, &TCustomDrawGrid::SetLeftCol>("LeftCol", "Longint"),
    Property<TCustomDrawGrid, +[](TCustomDrawGrid* G) { return NewRecord<WGridRect>(G->Selection()); },
             +[](TCustomDrawGrid* G, const Variant& V) {
               // Only a grid rectangle selects: anything else leaves the selection as it is.
               if (auto* W = dynamic_cast<WGridRect*>(bind::detail::RecordObject(V))) G->SetSelection(W->Record);
             }>("Selection", "TGridRect"),
    Property<TCustomDrawGrid, &TCustomDrawGrid::Row, &TCustomDrawGrid::SetRow>("Row", "Longint"),
    Property<TCustomDrawGrid, &TCustomDrawGrid::RowHeights, &TCustomDrawGrid::SetRowHeights>("RowHeights", "Integer"),
    Property<TCustomDrawGrid, &TCustomDrawGrid::TabStops, &TCustomDrawGrid::SetTabStops>("TabStops", "Boolean"),
    Property<TCustomDrawGrid, &TCustomDrawGrid::TopRow, &TCustomDrawGrid::SetTopRow>("TopRow", "Longint"),
    // TInplaceEditList
    Property<TInplaceEditList, &TInplaceEditList::ActiveList, &TInplaceEditList::SetActiveList>("ActiveList",
                                                                                                "TWinControl"),
    Property<TInplaceEditList, &TInplaceEditList::ButtonWidth, &TInplaceEditList::SetButtonWidth>("ButtonWidth",
                                                                                                  "Integer"),
    Property<TInplaceEditList, &TInplaceEditList::DropDownRows, &TInplaceEditList::SetDropDownRows>("DropDownRows",
                                                                                                    "Integer"),
    Property<TInplaceEditList, &TInplaceEditList::EditStyle>("EditStyle", "TEditStyle"),
    Property<TInplaceEditList, &TInplaceEditList::ListVisible, &TInplaceEditList::SetListVisible>("ListVisible",
                                                                                                  "Boolean"),
    Property<TInplaceEditList, &TInplaceEditList::PickList>("PickList", "TCustomListbox"),
    Property<TInplaceEditList, &TInplaceEditList::PickListLoaded, &TInplaceEditList::SetPickListLoaded>(
        "PickListLoaded", "Boolean"),
    Property<TInplaceEditList, &TInplaceEditList::Pressed>("Pressed", "Boolean"),
    // TStringGrid
    Property<TStringGrid, &TStringGrid::Cells, &TStringGrid::SetCells>("Cells", "string"),
    Property<TStringGrid, &TStringGrid::Cols, &TStringGrid::SetCols>("Cols", "TStrings"),
    Property<TStringGrid, &TStringGrid::Objects, &TStringGrid::SetObjects>("Objects", "TObject"),
    Property<TStringGrid, &TStringGrid::Rows, &TStringGrid::SetRows>("Rows", "TStrings"),
};

}  // namespace

// Callers get a reference to one shared, constant unit, so repeated calls give the same object and
// none of them has to free it.
const bind::TUnit& Grids_2007() {
  // A static local is built on the first call and only once, even if several threads arrive
  // together. The table it is given has static storage too, so the entries last as long as the
  // program's code can use them.
  static const bind::TUnit Unit{"Grids_2007", cEntries};
  // Returning a reference is sound because the unit is static and outlives the call.
  return Unit;
}

}  // namespace qw
