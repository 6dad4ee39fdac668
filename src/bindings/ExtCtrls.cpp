// The extended controls unit for scripts: shapes, paint boxes, images, bevels, timers, plain,
// flow and grid panels with their collections, notebooks, headers, radio groups, splitters,
// control bars, labeled edits, colour boxes and tray icons, with Frame3D.
//
// Rectangles cross in record wrappers; a method or routine given nil where it takes one is not
// called. A wrapper's own record is what Frame3D and the control bar's methods change, so a script
// sees the inner rectangle or the band's insets in its wrapper afterwards.
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/Dependents.h"
#include "bindings/EventBinding.h"
#include "bindings/MessageRecords.h"
#include "bindings/Units.h"
#include "ui/Docking.h"
#include "ui/ExtControls.h"
#include "ui/GridPanels.h"
#include "ui/ImgList.h"
#include "ui/Menus.h"

namespace qw {

namespace {

using namespace bind;

// The steps the class library keeps protected.
struct TTimerAccess : TTimer {
  using TTimer::Timer;
};
// This struct exists only to bring a protected member within reach, and no object of it is ever
// made. The using-declaration makes CanModify public here, yet `&TRadioGroupAccess::CanModify`
// still has the type of a pointer to a member of TCustomRadioGroup. That is why the table entry
// can apply it to a plain TCustomRadioGroup pointer without a cast. Should CanModify be virtual, a
// call through the pointer still reaches a descendant's override.
struct TRadioGroupAccess : TCustomRadioGroup {
  using TCustomRadioGroup::CanModify;
};

/// A colour box's style as the integer of its bits, and back.
template <class B>
Variant StyleOf(B* Box) {
  // Each flag takes the bit of its ordinal, and the cbXxx constants registered below are those
  // ordinals, not masks. A box with cbStandardColors (0) and cbCustomColor (5) therefore reads as
  // 1 + 32 = 33.
  return Integer(Box->Style().ToInteger());
}
// A template because TCustomColorBox and TCustomColorListBox both bind it through the property
// macro. It relies on the two classes sharing TColorBoxStyle as the type of their style.
template <class B>
void SetStyleOf(B* Box, const Variant& Value) {
  // The value replaces the whole style and is not merged into it. To add cbIncludeDefault (ordinal
  // 4, bit value 16) to a style of 33, a script has to write 49; writing 16 alone would drop the
  // two flags already set.
  Box->SetStyle(TColorBoxStyle::FromInteger(SetBits(Value)));
}

/// The properties the colour box and the colour list box share.
#define QW_COLOR_BOX_PROPERTIES(B)                                                                                 \
  Property<B, &StyleOf<B>, &SetStyleOf<B>>("Style", "TColorBoxStyle"),                                            \
      Property<B, &B::Colors>("Colors", "TColor"), Property<B, &B::ColorNames>("ColorNames", "string"),           \
      Property<B, &B::Selected, &B::SetSelected>("Selected", "TColor"),                                           \
      Property<B, &B::DefaultColorColor, &B::SetDefaultColorColor>("DefaultColorColor", "TColor"),                \
      Property<B, &B::NoneColorColor, &B::SetNoneColorColor>("NoneColorColor", "TColor")

// Bound once for TGridPanel and once for TPanel, each of which gets a DockManager property of its
// own in the table.
template <class P>
Variant DockManagerOf(P* Panel) {
  // The manager is an interface, not a class instance, so it needs InterfaceValue to become a
  // Variant a script can hold.
  return InterfaceValue(Panel->DockManager());
}
// The counterpart of DockManagerOf. It takes the raw Variant, since the interface has to be drawn
// out of the script's value before the panel can be given it.
template <class P>
void SetDockManagerOf(P* Panel, const Variant& Value) {
  // Get hands over a bare pointer, used within this one statement while the holder that
  // DockManagerArg returned still exists. Keeping the pointer in a variable for a later statement
  // could leave it outliving a temporary holder.
  Panel->SetDockManager(DockManagerArg(Value).Get());
}

// The table runs from routines and methods through event types, classes and constants to
// properties. A member is bound by its address where its signature suits scripts, and through a
// lambda where a record, set or enumeration must be converted. Enumerated properties such as
// FlowStyle cross as integers by a plain cast, so the constants must keep the ordinals of the
// native types: fsTopBottomLeftRight reads as 4. Numbers repeat between enumerations, as with
// bsLowered and bsBox, both 0. A property given no setter here, such as CellCount, can only be
// read.
const TEntry cEntries[] = {
    Routine<+[](TCanvas* Canvas, const Variant& Rect, Integer TopColor, Integer BottomColor, Integer Width) {
      // R points at the record inside the script's wrapper and not at a copy, so the frame's
      // narrowing of the rectangle stays there. With 0, 0, 100, 50 and a Width of 2, the wrapper
      // holds 2, 2, 98, 48 afterwards, and a second call with the same wrapper draws its frame
      // inside the first.
      if (TRect* R = RecordArg<TRect>(Rect)) Frame3D(Canvas, *R, TopColor, BottomColor, Width);
    }>("Frame3D",
       "procedure(Canvas: TCanvas; var Rect: IDispatch; TopColor: TColor; BottomColor: TColor; Width: Integer)"),
    Routine<&NotebookHandlesNeeded>("NotebookHandlesNeeded", "procedure(Notebook: TNotebook)"),

    // TCellCollection
    Method<TCellCollection, &TCellCollection::Owner>("Owner", "function: TCustomGridPanel"),
    // TColumnCollection
    Constructor<TColumnCollection, &NewAround<TColumnCollection, TPersistent>>(
        "Create", "constructor(AOwner: TPersistent)"),
    Method<TColumnCollection, &TColumnCollection::Add>("Add", "function: TColumnItem"),
    // TControlCollection
    Constructor<TControlCollection, &NewAround<TControlCollection, TPersistent>>(
        "Create", "constructor(AOwner: TPersistent)"),
    Method<TControlCollection, &TControlCollection::Add>("Add", "function: TControlItem"),
    MethodByCount<TControlCollection,
                  +[](TControlCollection* C, TControl* AControl, Integer AColumn, Integer ARow) {
                    // The two -1 values after this lambda are the defaults for AColumn and ARow
                    // when the script leaves them off. They belong to the trailing parameters in
                    // order, so a parameter added at the end needs a default of its own.
                    // SetLocation and DragControl use the same scheme, with false for their last
                    // argument.
                    C->AddControl(AControl, AColumn, ARow);
                  },
                  -1, -1>("AddControl", "procedure(AControl: TControl; AColumn: Integer; ARow: Integer)"),
    Method<TControlCollection, &TControlCollection::RemoveControl>("RemoveControl", "procedure(AControl: TControl)"),
    Method<TControlCollection, &TControlCollection::IndexOf>("IndexOf", "function(AControl: TControl): Integer"),
    Method<TControlCollection, &TControlCollection::Owner>("Owner", "function: TCustomGridPanel"),
    // TControlItem
    MethodByCount<TControlItem, &TControlItem::SetLocation, false>(
        "SetLocation", "procedure(AColumn: Integer; ARow: Integer; APushed: Boolean)"),
    // TCustomColorBox, TCustomColorListBox
    Method<TCustomColorBox, &TCustomColorBox::PickCustomColor>("PickCustomColor", "function: Boolean"),
    Method<TCustomColorListBox, &TCustomColorListBox::PickCustomColor>("PickCustomColor", "function: Boolean"),
    // TCustomControlBar
    Method<TCustomControlBar, +[](TCustomControlBar* B, TControl* Control, const Variant& ARect) {
      // The const in the script signature covers the wrapper reference only. DoBandMove receives
      // the record itself, so a rectangle it adjusts is what the script reads from ARect next.
      if (TRect* R = RecordArg<TRect>(ARect)) B->DoBandMove(Control, *R);
    }>("DoBandMove", "procedure(Control: TControl; const ARect: IDispatch)"),
    Method<TCustomControlBar,
           +[](TCustomControlBar* B, TControl* Control, TCanvas* Canvas, const Variant& ARect, const Variant& Options) {
             // The rectangle is looked up first because the call depends on it: the painter takes
             // a rectangle by reference and has no form for a missing one.
             TRect* R = RecordArg<TRect>(ARect);
             // Leaving here also means that Options is not converted when there is no rectangle,
             // so an unsuitable value in it goes unnoticed in that case.
             if (!R) return;
             // Options arrive as the bits of a set, again by ordinal: bpoGrabber (0) and bpoFrame
             // (1) together are 1 + 2 = 3.
             TBandPaintOptions O = TBandPaintOptions::FromInteger(SetBits(Options));
             // The control comes before the canvas here, whereas PaintControlFrame below takes the
             // canvas first. Both orders follow the script signatures and have to be kept when
             // either entry is edited.
             B->DoBandPaint(Control, Canvas, *R, O);
           }>("DoBandPaint",
              "procedure(Control: TControl; Canvas: TCanvas; const ARect: IDispatch; var Options: TBandPaintOptions)"),
    Method<TCustomControlBar, +[](TCustomControlBar* B, TControl* AControl, const Variant& Insets,
                                  Integer& PreferredSize, Integer& RowCount) {
      // The results come back by two routes: the insets through the wrapper's record, and
      // PreferredSize and RowCount through the integer references. When Insets is nil nothing is
      // asked, and both integers keep the values the script passed in.
      if (TRect* R = RecordArg<TRect>(Insets)) B->GetControlInfo(AControl, *R, PreferredSize, RowCount);
    }>("GetControlInfo",
       "procedure(AControl: TControl; var Insets: IDispatch; var PreferredSize: Integer; var RowCount: Integer)"),
    Method<TCustomControlBar, +[](TCustomControlBar* B, TCanvas* Canvas, TControl* AControl, const Variant& ARect) {
      // The canvas leads the arguments here, and the frame is drawn for the rectangle given, which
      // need not be the control's present bounds.
      if (TRect* R = RecordArg<TRect>(ARect)) B->PaintControlFrame(Canvas, AControl, *R);
    }>("PaintControlFrame", "procedure(Canvas: TCanvas; AControl: TControl; const ARect: IDispatch)"),
    Method<TCustomControlBar, &TCustomControlBar::StickControls>("StickControls", "procedure"),
    Method<TCustomControlBar, &TCustomControlBar::DoBeginBandMove>("DoBeginBandMove",
                                                                   "function(Control: TControl): Boolean"),
    Method<TCustomControlBar, &TCustomControlBar::DoEndBandMove>("DoEndBandMove", "procedure(Control: TControl)"),
    TakesNil(MethodByCount<TCustomControlBar, &TCustomControlBar::DragControl, false>(
                 "DragControl", "function(AControl: TControl; X: Integer; Y: Integer; KeepCapture: Boolean): Boolean"),
             "AControl"),
    // TCustomFlowPanel
    Method<TCustomFlowPanel, &TCustomFlowPanel::GetControlIndex>("GetControlIndex",
                                                                 "function(AControl: TControl): Integer"),
    Method<TCustomFlowPanel, &TCustomFlowPanel::SetControlIndex>("SetControlIndex",
                                                                 "procedure(AControl: TControl; Index: Integer)"),
    // TCustomGridPanel
    Method<TCustomGridPanel, &TCustomGridPanel::IsColumnEmpty>("IsColumnEmpty", "function(AColumn: Integer): Boolean"),
    Method<TCustomGridPanel, &TCustomGridPanel::IsRowEmpty>("IsRowEmpty", "function(ARow: Integer): Boolean"),
    // TCustomLabeledEdit
    Method<TCustomLabeledEdit, &TCustomLabeledEdit::SetupInternalLabel>("SetupInternalLabel", "procedure"),
    // TCustomRadioGroup
    Method<TCustomRadioGroup, +[](TCustomRadioGroup* G) { return (G->*&TRadioGroupAccess::CanModify)(); }>(
        "CanModify", "function: Boolean"),
    // TCustomTrayIcon
    Method<TCustomTrayIcon, &TCustomTrayIcon::SetVisible>("SetVisible", "procedure(Value: Boolean)"),
    Method<TCustomTrayIcon, &TCustomTrayIcon::SetIconIndex>("SetIconIndex", "procedure(Value: Integer)"),
    Method<TCustomTrayIcon, +[](TCustomTrayIcon* T, const Variant& Message) {
      // Scripts hold a message as a record of bytes, while WindowProc wants a native TMessage. The
      // lines from here convert it, run the procedure and convert it back.
      TMessageBytes* Record = MessageArg(Message);
      // With no message record there is nothing to dispatch and nowhere to store an answer, so the
      // tray icon is left untouched.
      if (!Record) return;
      // M is a separate native copy. Until StoreMessage runs, nothing done to it shows in the
      // script's record.
      TMessage M = NativeMessage(*Record);
      // M goes in as a variable because the window procedure answers by changing the message, for
      // example by setting its Result.
      T->WindowProc(M);
      // This has to follow WindowProc. Without it the script would still see the message as it was
      // sent, with the Result lost. If WindowProc throws, this step is skipped and the script's
      // record stays as it was.
      StoreMessage(*Record, M);
    }>("WindowProc", "procedure(var Message: IDispatch)"),
    Method<TCustomTrayIcon, &TCustomTrayIcon::DoOnAnimate>("DoOnAnimate", "procedure(Sender: TObject)"),
    Method<TCustomTrayIcon, &TCustomTrayIcon::ShowBalloonHint>("ShowBalloonHint", "procedure"),
    Method<TCustomTrayIcon, &TCustomTrayIcon::Refresh>("Refresh", "procedure"),
    Method<TCustomTrayIcon, &TCustomTrayIcon::SetDefaultIcon>("SetDefaultIcon", "procedure"),
    // THeader
    Method<THeader, &THeader::Sizing>("Sizing", "procedure(ASection: Integer; AWidth: Integer)"),
    Method<THeader, &THeader::Sized>("Sized", "procedure(ASection: Integer; AWidth: Integer)"),
    // TImage
    Method<TImage, +[](TImage* I, TObject*, Integer, Integer, bool RedrawNow, const Variant& R, const AnsiString&) {
      // Two conditions must hold: R carries a rectangle record and RedrawNow is true. The
      // rectangle serves only as a test, since the image is invalidated as a whole and not just
      // within R. The sender, stage, percentage and message are ignored, so a call at 50 percent
      // with RedrawNow false does nothing at all.
      if (RecordArg<TRect>(R) && RedrawNow) I->Invalidate();
    }>("Progress",
       "procedure(Sender: TObject; Stage: TProgressStage; PercentDone: Byte; RedrawNow: Boolean; const R: IDispatch;"
       " const Msg: string)"),
    // TRowCollection
    Constructor<TRowCollection, &NewAround<TRowCollection, TPersistent>>(
        "Create", "constructor(AOwner: TPersistent)"),
    Method<TRowCollection, &TRowCollection::Add>("Add", "function: TRowItem"),
    // TShape
    Method<TShape, +[](TShape* S, TObject*) { S->Invalidate(); }>("StyleChanged", "procedure(Sender: TObject)"),
    // TSplitter
    Method<TSplitter, +[](TSplitter* S, Integer& NewSize) {
      // The answer starts as true, so a handler that never touches Accept agrees to the new size;
      // refusing takes an explicit false.
      bool Accept = true;
      // NewSize is the script's own variable by reference. If a script passes 40 and the handler
      // changes it to 60, the script finds 60 there after the call.
      S->OnCanResize(S, NewSize, Accept);
      // The Boolean and NewSize have to be read together: true accepts the size as the handler
      // left it, not necessarily the one first proposed.
      return Accept;
    }>("CanResize", "function(var NewSize: Integer): Boolean"),
    Method<TSplitter, +[](TSplitter* S, Integer& NewSize) {
      // The same access device as TRadioGroupAccess, kept local because only this lambda needs it.
      // The CanResize entry above puts the question straight to the OnCanResize handler, while
      // this one runs the splitter's own DoCanResize step.
      struct TAccess : TSplitter {
        using TSplitter::DoCanResize;
      };
      // The member pointer belongs to TSplitter, so it applies to S as it is. NewSize is passed on
      // by reference, and a size corrected inside DoCanResize gets back to the script.
      return (S->*&TAccess::DoCanResize)(NewSize);
    }>("DoCanResize", "function(var NewSize: Integer): Boolean"),
    Method<TSplitter, &TSplitter::StopSizing>("StopSizing", "procedure"),
    // TTimer
    Method<TTimer, +[](TTimer* T) { (T->*&TTimerAccess::Timer)(); }>("Timer", "procedure"),

    Event<TBandDragEvent>("TBandDragEvent"),
    HandlerType<TBandInfoEvent>("TBandInfoEvent"),
    HandlerType<TBandMoveEvent>("TBandMoveEvent"),
    HandlerType<TBandPaintEvent>("TBandPaintEvent"),
    Event<TBeginBandMoveEvent>("TBeginBandMoveEvent"),
    Event<TEndBandMoveEvent>("TEndBandMoveEvent"),
    Event<TGetColorsEvent>("TGetColorsEvent"),
    Event<TLBGetColorsEvent>("TLBGetColorsEvent"),
    Event<TSectionEvent>("TSectionEvent"),
    Event<TCanResizeSplitterEvent>("TSplitterCanResizeEvent"),

    Class<EGridPanelException>(),
    Class<TBevel>(),
    Class<TBoundLabel>(),
    Class<TCellCollection>(),
    Class<TCellItem>(),
    Class<TColorBox>(),
    Class<TColorListBox>(),
    Class<TColumnCollection>(),
    Class<TColumnItem>(),
    Class<TControlBar>(),
    Class<TControlCollection>(),
    Class<TControlItem>(),
    Class<TCustomColorBox>(),
    Class<TCustomColorListBox>(),
    Class<TCustomControlBar>(),
    Class<TCustomFlowPanel>(),
    Class<TCustomGridPanel>(),
    Class<TCustomLabeledEdit>(),
    Class<TCustomPanel>(),
    Class<TCustomRadioGroup>(),
    Class<TCustomTrayIcon>(),
    Class<TFlowPanel>(),
    Class<TGridPanel>(),
    Class<THeader>(),
    Class<TImage>(),
    Class<TLabeledEdit>(),
    Class<TNotebook>(),
    Class<TPage>(),
    Class<TPaintBox>(),
    Class<TPanel>(),
    Class<TRadioGroup>(),
    Class<TRowCollection>(),
    Class<TRowItem>(),
    Class<TShape>(),
    Class<TSplitter>(),
    Class<TTimer>(),
    Class<TTrayIcon>(),

    TypedConstant("stRectangle", 0, varByte),
    TypedConstant("stSquare", 1, varByte),
    TypedConstant("stRoundRect", 2, varByte),
    TypedConstant("stRoundSquare", 3, varByte),
    TypedConstant("stEllipse", 4, varByte),
    TypedConstant("stCircle", 5, varByte),
    TypedConstant("bsLowered", 0, varByte),
    TypedConstant("bsRaised", 1, varByte),
    TypedConstant("bsBox", 0, varByte),
    TypedConstant("bsFrame", 1, varByte),
    TypedConstant("bsTopLine", 2, varByte),
    TypedConstant("bsBottomLine", 3, varByte),
    TypedConstant("bsLeftLine", 4, varByte),
    TypedConstant("bsRightLine", 5, varByte),
    TypedConstant("bsSpacer", 6, varByte),
    TypedConstant("fsLeftRightTopBottom", 0, varByte),
    TypedConstant("fsRightLeftTopBottom", 1, varByte),
    TypedConstant("fsLeftRightBottomTop", 2, varByte),
    TypedConstant("fsRightLeftBottomTop", 3, varByte),
    TypedConstant("fsTopBottomLeftRight", 4, varByte),
    TypedConstant("fsBottomTopLeftRight", 5, varByte),
    TypedConstant("fsTopBottomRightLeft", 6, varByte),
    TypedConstant("fsBottomTopRightLeft", 7, varByte),
    TypedConstant("ssAbsolute", 0, varByte),
    TypedConstant("ssPercent", 1, varByte),
    TypedConstant("ssAuto", 2, varByte),
    TypedConstant("emAddRows", 0, varByte),
    TypedConstant("emAddColumns", 1, varByte),
    TypedConstant("emFixedSize", 2, varByte),
    TypedConstant("rsNone", 0, varByte),
    TypedConstant("rsLine", 1, varByte),
    TypedConstant("rsUpdate", 2, varByte),
    TypedConstant("rsPattern", 3, varByte),
    TypedConstant("bpoGrabber", 0, varByte),
    TypedConstant("bpoFrame", 1, varByte),
    TypedConstant("bpoGradient", 2, varByte),
    TypedConstant("bpoRoundRect", 3, varByte),
    TypedConstant("dsNormal", 0, varByte),
    TypedConstant("dsGradient", 1, varByte),
    TypedConstant("ceNone", 0, varByte),
    TypedConstant("ceSmall", 1, varByte),
    TypedConstant("ceMedium", 2, varByte),
    TypedConstant("ceLarge", 3, varByte),
    TypedConstant("lpAbove", 0, varByte),
    TypedConstant("lpBelow", 1, varByte),
    TypedConstant("lpLeft", 2, varByte),
    TypedConstant("lpRight", 3, varByte),
    TypedConstant("NoColorSelected", Int64(Integer(NoColorSelected)), varInteger),
    TypedConstant("cbStandardColors", 0, varByte),
    TypedConstant("cbExtendedColors", 1, varByte),
    TypedConstant("cbSystemColors", 2, varByte),
    TypedConstant("cbIncludeNone", 3, varByte),
    TypedConstant("cbIncludeDefault", 4, varByte),
    TypedConstant("cbCustomColor", 5, varByte),
    TypedConstant("cbPrettyNames", 6, varByte),
    TypedConstant("cbCustomColors", 7, varByte),
    TypedConstant("WM_SYSTEM_TRAY_MESSAGE", WM_SYSTEM_TRAY_MESSAGE, varWord),
    TypedConstant("bfNone", 0, varByte),
    TypedConstant("bfInfo", 1, varByte),
    TypedConstant("bfWarning", 2, varByte),
    TypedConstant("bfError", 3, varByte),

    // TCellCollection
    Property<TCellCollection, &TCellCollection::Items>("Items", "TCellItem", true),
    // TControlCollection: the column first, as declared.
    Property<TControlCollection, &TControlCollection::Controls, &TControlCollection::SetControls>("Controls",
                                                                                                  "TControl"),
    Property<TControlCollection, &TControlCollection::ControlItems>("ControlItems", "TControlItem"),
    Property<TControlCollection, &TControlCollection::Items>("Items", "TControlItem", true),
    // Canvases
    Property<TControlBar, +[](TControlBar* B) { return B->Canvas(); }>("Canvas", "TCanvas"),
    Property<TImage, &TImage::Canvas>("Canvas", "TCanvas"),
    Property<TPaintBox, +[](TPaintBox* B) { return B->Canvas(); }>("Canvas", "TCanvas"),
    Property<TSplitter, +[](TSplitter* S) { return S->Canvas(); }>("Canvas", "TCanvas"),
    // TCustomColorBox, TCustomColorListBox
    QW_COLOR_BOX_PROPERTIES(TCustomColorBox),
    QW_COLOR_BOX_PROPERTIES(TCustomColorListBox),
    // TCustomControlBar
    Property<TCustomControlBar, &TCustomControlBar::Picture, &TCustomControlBar::SetPicture>("Picture", "TPicture"),
    // TCustomFlowPanel
    Property<TCustomFlowPanel, &TCustomFlowPanel::AutoWrap, &TCustomFlowPanel::SetAutoWrap>("AutoWrap", "Boolean"),
    Property<TCustomFlowPanel, +[](TCustomFlowPanel* P) { return Integer(P->FlowStyle()); },
             +[](TCustomFlowPanel* P, Integer Value) { P->SetFlowStyle(TFlowStyle(Value)); }>("FlowStyle",
                                                                                              "TFlowStyle"),
    // TCustomGridPanel
    Property<TCustomGridPanel, &TCustomGridPanel::ColumnSpanIndex>("ColumnSpanIndex", "Integer"),
    Property<TCustomGridPanel, &TCustomGridPanel::CellCount>("CellCount", "Integer"),
    Property<TCustomGridPanel, +[](TCustomGridPanel* P, Integer AColumn, Integer ARow) {
      // The size is put in a new record for each read, so a script that changes the X or Y of the
      // result alters its own record and not the grid. The indexes are column first, then row, as
      // in CellRect.
      return NewRecord<WPoint>(P->CellSize(AColumn, ARow));
    }>("CellSize", "TPoint"),
    Property<TCustomGridPanel, +[](TCustomGridPanel* P, Integer AColumn, Integer ARow) {
      // As with CellSize, the rectangle is a snapshot. Once the grid is laid out afresh, a record
      // read earlier still holds the old bounds, and the property has to be read again.
      return NewRecord<WRect>(P->CellRect(AColumn, ARow));
    }>("CellRect", "TRect"),
    Property<TCustomGridPanel, &TCustomGridPanel::ColumnCollection, &TCustomGridPanel::SetColumnCollection>(
        "ColumnCollection", "TColumnCollection"),
    Property<TCustomGridPanel, &TCustomGridPanel::ControlCollection, &TCustomGridPanel::SetControlCollection>(
        "ControlCollection", "TControlCollection"),
    Property<TCustomGridPanel, +[](TCustomGridPanel* P) { return Integer(P->ExpandStyle()); },
             +[](TCustomGridPanel* P, Integer Value) { P->SetExpandStyle(TExpandStyle(Value)); }>("ExpandStyle",
                                                                                                  "TExpandStyle"),
    Property<TCustomGridPanel, &TCustomGridPanel::RowCollection, &TCustomGridPanel::SetRowCollection>(
        "RowCollection", "TRowCollection"),
    Property<TCustomGridPanel, &TCustomGridPanel::RowSpanIndex>("RowSpanIndex", "Integer"),
    // TCustomLabeledEdit
    Property<TCustomLabeledEdit, &TCustomLabeledEdit::EditLabel>("EditLabel", "TBoundLabel"),
    Property<TCustomLabeledEdit, +[](TCustomLabeledEdit* E) { return Integer(E->LabelPosition()); },
             +[](TCustomLabeledEdit* E, Integer Value) { E->SetLabelPosition(TLabelPosition(Value)); }>(
        "LabelPosition", "TLabelPosition"),
    Property<TCustomLabeledEdit, &TCustomLabeledEdit::LabelSpacing, &TCustomLabeledEdit::SetLabelSpacing>(
        "LabelSpacing", "Integer"),
    // TCustomPanel
    Property<TCustomPanel, +[](TCustomPanel* P) { return P->ControlStyle().Contains(csParentBackground); },
             +[](TCustomPanel* P, bool Value) {
               // S is a local copy of the style set. Changing it has no effect on the panel until
               // SetControlStyle hands it back.
               TControlStyle S = P->ControlStyle();
               // Only this one flag is added or removed, so the other style flags of the panel go
               // back as they were read. Building a new set here instead would lose them.
               if (Value) S.Include(csParentBackground);
               else S.Exclude(csParentBackground);
               // The getter tests this same flag in ControlStyle, so a script reads back what it
               // wrote from this point on.
               P->SetControlStyle(S);
               // The flag decides how the background is drawn, so the panel is repainted after the
               // new style is in place. This happens on each write, even one that sets the value
               // the panel already had.
               P->Invalidate();
             }>("ParentBackground", "Boolean"),
    // TCustomRadioGroup
    Property<TCustomRadioGroup, &TCustomRadioGroup::Buttons>("Buttons", "TRadioButton"),
    // TCustomTrayIcon
    Property<TCustomTrayIcon, &TCustomTrayIcon::Animate, &TCustomTrayIcon::SetAnimate>("Animate", "Boolean"),
    Property<TCustomTrayIcon, &TCustomTrayIcon::AnimateInterval, &TCustomTrayIcon::SetAnimateInterval>(
        "AnimateInterval", "Cardinal"),
    Property<TCustomTrayIcon, &TCustomTrayIcon::Hint, &TCustomTrayIcon::SetHint>("Hint", "string"),
    Property<TCustomTrayIcon, &TCustomTrayIcon::BalloonHint, &TCustomTrayIcon::SetBalloonHint>("BalloonHint",
                                                                                              "string"),
    Property<TCustomTrayIcon, &TCustomTrayIcon::BalloonTitle, &TCustomTrayIcon::SetBalloonTitle>("BalloonTitle",
                                                                                                "string"),
    Property<TCustomTrayIcon, &TCustomTrayIcon::BalloonTimeout, &TCustomTrayIcon::SetBalloonTimeout>(
        "BalloonTimeout", "Integer"),
    Property<TCustomTrayIcon, &TCustomTrayIcon::Icon, &TCustomTrayIcon::SetIcon>("Icon", "TIcon"),
    Property<TCustomTrayIcon, +[](TCustomTrayIcon* T) { return static_cast<TImageList*>(T->Icons()); },
             +[](TCustomTrayIcon* T, TCustomImageList* Value) { T->SetIcons(Value); }>("Icons", "TImageList"),
    Property<TCustomTrayIcon, &TCustomTrayIcon::IconIndex, &TCustomTrayIcon::SetIconIndex>("IconIndex", "Integer"),
    Property<TCustomTrayIcon, &TCustomTrayIcon::PopupMenu, &TCustomTrayIcon::SetPopupMenu>("PopupMenu",
                                                                                          "TPopupMenu"),
    Property<TCustomTrayIcon, &TCustomTrayIcon::Visible, &TCustomTrayIcon::SetVisible>("Visible", "Boolean"),
    // TGridPanel, TPanel
    Property<TGridPanel, &DockManagerOf<TGridPanel>, &SetDockManagerOf<TGridPanel>>("DockManager", "IDockManager"),
    Property<TPanel, &DockManagerOf<TPanel>, &SetDockManagerOf<TPanel>>("DockManager", "IDockManager"),
    // THeader
    Property<THeader, &THeader::SectionWidth, &THeader::SetSectionWidth>("SectionWidth", "Integer"),
};

}  // namespace

// The one name of this file visible outside it. The table and its helpers sit in the unnamed
// namespace, so other bindings can use the same names, such as cEntries, without a clash.
const bind::TUnit& ExtCtrls_2007() {
  // Being a function static, the unit is built on the first call and once only, even when several
  // threads make that call together.
  static const bind::TUnit Unit{"ExtCtrls_2007", cEntries};
  // The reference stays valid until the program shuts down, and each call returns the same object,
  // so callers may keep it and must not free it.
  return Unit;
}

}  // namespace qw
