// The graphics unit for scripts: canvases and their drawing, fonts, pens and brushes with their
// recall objects, bitmaps, icons and pictures, the colour, copy-mode and enumeration constants,
// the colour and bitmap routines, the font, pen and brush data records and three variables.
//
// A metafile records what a metafile canvas draws and plays it back on a canvas; the font's and
// picture's adapters are told of their changes through IChangeNotifier.
//
// Rectangles, points and sizes cross in record wrappers: a record argument given as nil calls
// nothing, a copy answered (ClipRect, PenPos, TextExtent) changes nothing when changed. A point
// list is an array of point records. Handles are numbers the window layer checks; no routine
// writes into memory a script gave it (GetDIB answers False: a script has no buffers to give).
#include <cstring>
#include <vector>

#include "base/Format.h"
#include "base/Streams.h"
#include "base/VarArray.h"
#include "bindings/Binding.h"
#include "bindings/Dependents.h"
#include "bindings/ControlRecords.h"
#include "bindings/Units.h"
#include "platform/Gdi.h"
#include "ui/ChangeNotifier.h"
#include "ui/GraphicsParts.h"
#include "ui/Metafile.h"

namespace qw {

namespace {

using namespace bind;

// These names are arrays with their own addresses because a string literal cannot be a template
// argument, while a constant array can. Each address is part of the wrapper type made from it, so
// two records never share a wrapper type even if their layouts agree. A new record needs a name
// here, an alias below, and both a RecordType entry and its RecordField entries in the table.
inline constexpr char cFontDataName[] = "__TFontData__Wrapper", cBrushDataName[] = "__TBrushData__Wrapper",
                      cCursorOrIconName[] = "__TCursorOrIcon__Wrapper", cIconRecName[] = "__TIconRec__Wrapper",
                      cPenDataName[] = "__TPenData__Wrapper", cResDataName[] = "__TResData__Wrapper",
                      cResourceName[] = "__TResource__Wrapper";
using WFontData = TRecordWrapper<TFontData, cFontDataName>;
using WBrushData = TRecordWrapper<TBrushData, cBrushDataName>;
using WCursorOrIcon = TRecordWrapper<TCursorOrIcon, cCursorOrIconName>;
using WIconRec = TRecordWrapper<TIconRec, cIconRecName>;
using WPenData = TRecordWrapper<TPenData, cPenDataName>;
using WResData = TRecordWrapper<TResData, cResDataName>;
using WResource = TRecordWrapper<TResource, cResourceName>;

// The steps the class library keeps protected.
struct TCanvasAccess : TCanvas {
  using TCanvas::Changed;
  using TCanvas::Changing;
  using TCanvas::CreateHandle;
};
// No object of this type is ever made. The using lines only make the protected names reachable,
// and a member pointer such as &TGraphicAccess::Changed still has the type of the class that
// declares the member. The table can therefore apply it directly to a plain TGraphic pointer
// without casting the object, and a virtual member still runs the override of the graphic's real
// class. Data or new methods added here would have no object to live in.
struct TGraphicAccess : TGraphic {
  using TGraphic::Changed;
  using TGraphic::Equals;
  using TGraphic::GetTransparent;
  using TGraphic::ReadData;
  using TGraphic::WriteData;
};
// Works as the two access types above do: it lends its name to form a member pointer, which the
// table's Changed entry then applies to whatever pen, brush or font the script passed as a
// TGraphicsObject.
struct TGraphicsObjectAccess : TGraphicsObject {
  using TGraphicsObject::Changed;
};

/// The points of a script's array of point records, in order; an element that holds no point
/// is refused (the interface-cast error), so nothing is drawn from half a list.
std::vector<TPoint> PointsOf(const Variant& Points) {
  // A script may hand over a reference to its variable instead of the array itself. Following it
  // first lets the array test and the bounds below look at the value and not at the reference.
  const Variant& V = DerefVariant(Points);
  // Stays empty when the value is no array at all, which is not treated as an error. The drawing
  // routines take an empty list as nothing to draw, so a wrong argument of that kind and an array
  // without elements end the same way.
  std::vector<TPoint> Result;
  if (!VarIsArray(V)) return Result;
  // The bounds come from the array, as a script's array need not start at zero: one declared 1 to
  // 3 is read at 1, 2 and 3. In an empty array the high bound lies below the low one, so the loop
  // body does not run.
  for (Integer I = VarArrayLowBound(V, 1), Hi = VarArrayHighBound(V, 1); I <= Hi; ++I) {
    // Only one index is given, so the list is read as an array of one dimension whose elements are
    // the point records themselves, not pairs of numbers.
    const TPoint* P = RecordArg<TPoint>(VarArrayGet(V, {I}));
    // A nil here is stricter than a nil record passed as an argument of its own, which merely
    // skips the call. Leaving out one point would shift all the later ones and give a different
    // figure, so the whole list is given up. The callers collect the points before they touch the
    // canvas, so nothing has been drawn when this raises.
    if (!P) RaiseIntfCastError();
    // The coordinates are copied, so the finished list no longer depends on the script's records
    // and the callers may add to it or pass it on freely.
    Result.push_back(*P);
  }
  return Result;
}

// The drawing method is a template argument, so Polygon, Polyline and PolyBezier share this one
// body and each instance is a plain function the table can name. A further method fits only if it
// takes a span of points and needs nothing else; PolyBezierTo also needs the pen's place and so
// has its own function.
template <void (TCanvas::*Draw)(std::span<const TPoint>)>
void DrawPoints(TCanvas* C, const Variant& Points) {
  // The vector has to be a named local: the drawing method receives only a span, which owns no
  // points, and this keeps them alive until the call is over.
  const std::vector<TPoint> P = PointsOf(Points);
  // An empty list stops here, so the canvas methods reached through this template can count on at
  // least one point. Whether the number of points suits the figure is left to them: a single point
  // is passed on as it is.
  if (!P.empty()) (C->*Draw)(P);
}

/// A Bezier curve from the pen's place through the points: the pen ends on the last one.
void PolyBezierTo(TCanvas* C, const Variant& Points) {
  // Not const, unlike the list in DrawPoints, because the starting point is still to be put in
  // front.
  std::vector<TPoint> P = PointsOf(Points);
  // This test has to come before the insertion. Afterwards the list would hold the pen's own place
  // at least, and a call without points would go on to draw and move.
  if (P.empty()) return;
  // PolyBezier expects the start of the curve as its first point, while the script gives only what
  // follows it. A cubic curve takes one start and then three points for each piece, so a script's
  // three points become four: with the pen at (10,10) and the points (20,0), (30,0), (40,10), the
  // list is (10,10), (20,0), (30,0), (40,10), one piece. Six points given would make seven, two
  // pieces.
  P.insert(P.begin(), C->PenPos());
  // The pen's place was read before this call, so the curve starts where the previous drawing
  // ended whatever the call itself does to the pen.
  C->PolyBezier(P);
  // The pen is moved explicitly, so that a following LineTo or PolyBezierTo joins on without a
  // gap. The last element is the script's own last point, since the insertion was made at the
  // front: in the example above the pen ends at (40,10).
  C->MoveTo(P.back().X, P.back().Y);
}

/// A font's name as the record's short string: at most 31 characters.
AnsiString FontDataName(WFontData* W) { return AnsiString(W->Record.Name, strnlen(W->Record.Name, 31)); }
// The counterpart of FontDataName, and both have to keep the same limit. The reader stops at the
// first zero byte or after 31 bytes, whichever comes first, so a longer name is cut without an
// error: of a name of 40 characters the script reads back the first 31.
void SetFontDataName(WFontData* W, const AnsiString& Value) {
  // The whole field is cleared first, because the copy below writes no more than the new name's
  // own bytes. Without this, setting Arial over Courier New would leave the old tail behind and
  // the name would read back as Arialer New.
  std::memset(W->Record.Name, 0, sizeof(W->Record.Name));
  // The length is the smaller of the name's size and 31, so an empty name copies nothing and
  // leaves the field all zeros, which reads back as an empty string. The copy adds no terminating
  // zero of its own; for a shorter name that zero comes from the clearing above.
  std::memcpy(W->Record.Name, Value.data(), std::min<size_t>(Value.size(), 31));
}

// Works out how much room a bitmap would need as a device-independent one: the header with its
// colour table, and the rows of pixels. The bitmap is only asked for its description, and no
// pixels are read. The two results are set only when the answer is true, so a caller has to test
// it before using them.
bool DIBSizes(Cardinal Bitmap, Cardinal& InfoHeaderSize, Cardinal& ImageSize) {
  // Zeroed at the start, so that no field holds a stray value whatever the query below fills in.
  BITMAP B{};
  // The number comes straight from a script and may name no bitmap. GetObject then answers 0, and
  // the function leaves before either result is written.
  if (!GetObject(HGDIOBJ(Bitmap), sizeof(B), &B)) return false;
  // Up to 8 bits a pixel the header is followed by a colour table with one entry of 4 bytes for
  // each possible pixel value. That gives 40 + 2 * 4 = 48 for 1 bit, 40 + 16 * 4 = 104 for 4 bits
  // and 40 + 256 * 4 = 1064 for 8 bits, while 24 bits need just the 40. The condition also keeps
  // the shift in range: shifting a 32-bit one by 32 places would be undefined.
  InfoHeaderSize = 40 + (B.bmBitsPixel <= 8 ? (1u << B.bmBitsPixel) * 4 : 0);
  // Each row is padded to a multiple of 32 bits, so the width in bytes alone would be too small.
  // With 10 pixels of 24 bits a row has 240 bits, padded to 256, or 32 bytes; 5 such rows take
  // 160. The height is taken without its sign, because a negative one tells the order of the rows
  // and not their number.
  ImageSize = Cardinal(BytesPerScanline(B.bmWidth, B.bmBitsPixel, 32) * std::abs(B.bmHeight));
  return true;
}

/// Copies the source onto the destination leaving out what the mask marks (white in the mask).
bool TransparentStretch(Cardinal Dst, Integer DstX, Integer DstY, Integer DstW, Integer DstH, Cardinal Src,
                        Integer SrcX, Integer SrcY, Integer SrcW, Integer SrcH, Cardinal Mask, Integer MaskX,
                        Integer MaskY) {
  // Scripts hold device contexts as plain numbers, which are turned back into handles here. The
  // contexts stay the caller's: nothing in this function selects an object into them or releases
  // them.
  const HDC D = HDC(Dst), S = HDC(Src), M = HDC(Mask);
  // Zero for the mask means that nothing is to be left out, so one plain copy does the work and
  // MaskX and MaskY are ignored.
  if (!M) return StretchBlt(D, DstX, DstY, DstW, DstH, S, SrcX, SrcY, SrcW, SrcH, SRCCOPY);
  // XOR with the source, AND with the mask, then XOR with the source again. Take a destination
  // byte 0x0F and a source byte 0x33: the first step gives 0x3C. Where the mask is white (0xFF) it
  // stays 0x3C, and the last step gives 0x0F, the old destination. Where the mask is black (0x00)
  // it becomes 0, and the last step gives 0x33, the source. The order matters, and the first and
  // last steps must use the same source area and stretching. The mask is read with the source's
  // width and height, so it has to be drawn to the same scale.
  return StretchBlt(D, DstX, DstY, DstW, DstH, S, SrcX, SrcY, SrcW, SrcH, SRCINVERT) &&
         StretchBlt(D, DstX, DstY, DstW, DstH, M, MaskX, MaskY, SrcW, SrcH, SRCAND) &&
         StretchBlt(D, DstX, DstY, DstW, DstH, S, SrcX, SrcY, SrcW, SrcH, SRCINVERT);
}

// The clipboard unit moves pictures; a graphic reads and writes no clipboard handles itself.
template <class C>
void LoadFromClipboard(C*, Integer, Cardinal, Cardinal) {
  // Thrown before the object is touched, so a graphic or picture keeps the image it had. The
  // parameters have no names because none of them is looked at: each format is refused alike,
  // which agrees with SupportsClipboardFormat answering False for all of them.
  throw EInvalidGraphic("Unsupported clipboard format");
}
// Saving does not raise as loading does. The three results are var parameters in the script, and
// the object is not used, so one template serves both TGraphic and TPicture.
template <class C>
void SaveToClipboard(C*, Integer& Format, Cardinal& Data, Cardinal& Palette) {
  // All three are written so that the script's variables do not keep what they held before the
  // call. Zero is no clipboard format, and a script can test the format to see that it was given
  // no data.
  Format = 0;
  Data = Palette = 0;
}

/// The adapter a script's value holds: nil when it holds none or one without IChangeNotifier.
template <class T, void (*Set)(const T*, IChangeNotifier*)>
void SetAdapter(T* Owner, const Variant& Value) {
  // Set is a template argument, SetFontAdapter for a font and SetPictureAdapter for a picture, so
  // one body serves as the setter of both properties. The matching getters hand the adapter back
  // through InterfaceValue. A value without the interface raises nothing here: it reaches Set as a
  // null pointer, just as an assigned nil does.
  Set(Owner, InterfaceArg<IChangeNotifier>(Value).Get());
}

/// A recall of a brush, font or pen: when that goes first, the recall forgets it.
template <class R, class T>
R* NewRecallOf(const TMetaClass*, T* Reference) {
  // The class argument is not needed, because the template already fixes which recall is made.
  // Forget is named at compile time in the same way, so each recall class used here must have a
  // constructor taking the object and a Forget member. The reference is passed twice on purpose:
  // once for the recall to work on, and once as the object whose end is to be watched. A recall
  // made with new alone would keep its pointer after the object had gone.
  return MadeAround<&R::Forget>(new R(Reference), Reference);
}

// Builds the entry for one system colour from its index alone, so the table lists the indexes and
// the marker is written in one place. The index must stay below 0x01000000, or it would run into
// the marker's byte.
constexpr TEntry SystemColorConstant(const char* Name, Int64 Index) {
  // The two parts are joined as an unsigned number and then read as a signed 32-bit one, so the
  // constant comes out negative. For clWindow, index 5, the bits are 0xFF000005 and the value is
  // -16777211. Widening straight from the unsigned number would give 4278190085 instead, which
  // does not fit the varInteger type stated for the entry. The clSystemColor entry is declared as
  // varLongWord and keeps its positive value.
  return TypedConstant(Name, Int64(Integer(0xFF000000u | Cardinal(Index))), varInteger);
}

// A plus sign before a lambda turns it into a plain function pointer, which a template argument
// needs, so these lambdas cannot capture anything. The text beside each function is its
// declaration as the script sees it: change it together with the C++ parameters. Enumerations
// cross as integers and are cast back, and handles cross as Cardinal. A property given one
// function has no setter; one with an empty setter, such as Palette, accepts an assignment and
// ignores it. Parameters between the object and the value, as in Pixels, are the property's
// indexes.
const TEntry cEntries[] = {
    Interface("IChangeNotifier", IChangeNotifier::IID),
    RecordType<WBrushData>("TBrushData"),
    RecordType<WCursorOrIcon>("TCursorOrIcon"),
    RecordType<WFontData>("TFontData"),
    RecordType<WIconRec>("TIconRec"),
    RecordType<WPenData>("TPenData"),
    RecordType<WResData>("TResData"),
    RecordType<WResource>("TResource"),

    // Routines
    Routine<+[](Integer Color) { return ColorToRGB(TColor(Color)); }>("ColorToRGB", "function(Color: TColor): Longint"),
    Routine<+[](Integer Color) { return ColorToString(TColor(Color)); }>("ColorToString",
                                                                         "function(Color: TColor): string"),
    Routine<+[](std::string_view S) { return Integer(StringToColor(S)); }>("StringToColor",
                                                                           "function(const S: string): TColor"),
    Routine<&ColorToIdent>("ColorToIdent", "function(Color: Longint; var Ident: string): Boolean"),
    Routine<&IdentToColor>("IdentToColor", "function(const Ident: string; var Color: Longint): Boolean"),
    Routine<&CharsetToIdent>("CharsetToIdent", "function(Charset: Longint; var Ident: string): Boolean"),
    Routine<&IdentToCharset>("IdentToCharset", "function(const Ident: string; var Charset: Longint): Boolean"),
    Routine<+[](Cardinal Bitmap, Cardinal& InfoHeaderSize, Cardinal& ImageSize) {
      // The script's routine is a procedure and cannot report failure by a result. DIBSizes leaves
      // both values alone when it fails, so they are set to 0 here; otherwise the script would go
      // on with whatever its variables held before. A header size of 0 is a clear sign, since a
      // successful call gives at least 40.
      if (!DIBSizes(Bitmap, InfoHeaderSize, ImageSize)) InfoHeaderSize = ImageSize = 0;
    }>("GetDIBSizes", "procedure(Bitmap: HBITMAP; var InfoHeaderSize: DWORD; var ImageSize: DWORD)"),
    Routine<+[](Cardinal, Cardinal, const Variant&, const Variant&) { return false; }>(
        "GetDIB", "function(Bitmap: HBITMAP; Palette: HPALETTE; var BitmapInfo: HPALETTE; var Bits): Boolean"),
    Routine<+[] {}>("PaletteChanged", "procedure"),
    Routine<+[] {}>("FreeMemoryContexts", "procedure"),
    Routine<+[] { return Byte(1); }>("GetDefFontCharSet", "function: TFontCharset"),
    Routine<&TransparentStretch>("TransparentStretchBlt",
                                 "function(DstDC: HDC; DstX: Integer; DstY: Integer; DstW: Integer; DstH: Integer; "
                                 "SrcDC: HDC; SrcX: Integer; SrcY: Integer; SrcW: Integer; SrcH: Integer; "
                                 "MaskDC: HDC; MaskX: Integer; MaskY: Integer): Boolean"),
    // The image resources of a program file: this program's images are files, so none is found.
    Routine<+[](Cardinal, const Variant&, const Variant&) { return Cardinal(0); }>(
        "CreateMappedBmp",
        "function(Handle: HBITMAP; const OldColors: array of TColor; const NewColors: array of TColor): HBITMAP"),
    Routine<+[](Cardinal, std::string_view, const Variant&, const Variant&) { return Cardinal(0); }>(
        "CreateMappedRes",
        "function(Instance: THandle; ResName: PChar; const OldColors: array of TColor; const NewColors: array of "
        "TColor): HBITMAP"),
    Routine<+[](Cardinal) { return Cardinal(0); }>("CreateGrayMappedBmp", "function(Handle: HBITMAP): HBITMAP"),
    Routine<+[](Cardinal, std::string_view) { return Cardinal(0); }>(
        "CreateGrayMappedRes", "function(Instance: THandle; ResName: PChar): HBITMAP"),
    Routine<+[](Integer Bk, Integer Fg) { return ScriptOwned(AllocPatternBitmap(TColor(Bk), TColor(Fg))); }>(
        "AllocPatternBitmap", "function(BkColor: TColor; FgColor: TColor): TBitmap"),
    Routine<&BytesPerScanline>(
        "BytesPerScanline", "function(PixelsPerScanline: Longint; BitsPerPixel: Longint; Alignment: Longint): Longint"),

    InterfaceMethod<IChangeNotifier, &IChangeNotifier::Changed>("Changed", "procedure", 3),

    // TBitmap
    Method<TBitmap, +[](TBitmap* B) { return Cardinal(B->Handle()); }>("GetHandle", "function: HBITMAP"),
    Method<TBitmap, +[](TBitmap* B) { return Cardinal(B->MaskHandle()); }>("GetMaskHandle", "function: HBITMAP"),
    // Every bitmap here is device-independent.
    Method<TBitmap, +[](TBitmap*, Integer) {}>("SetHandleType", "procedure(Value: TBitmapHandleType)"),
    Method<TBitmap, &TBitmap::Dormant>("Dormant", "procedure"),
    Method<TBitmap, &TBitmap::FreeImage>("FreeImage", "procedure"),
    Method<TBitmap, +[](TBitmap* B) { return !B->Empty(); }>("HandleAllocated", "function: Boolean"),
    Method<TBitmap, +[](TBitmap* B, Cardinal Instance,
                        std::string_view ResName) { B->LoadFromResourceName(Instance, ResName); }>(
        "LoadFromResourceName", "procedure(Instance: THandle; const ResName: string)"),
    Method<TBitmap, +[](TBitmap* B, Cardinal Instance,
                        Integer ResID) { B->LoadFromResourceName(Instance, "#" + std::to_string(ResID)); }>(
        "LoadFromResourceID", "procedure(Instance: THandle; ResID: Integer)"),
    Method<TBitmap, +[](TBitmap* B, Integer Color) { B->Mask(TColor(Color)); }>("Mask",
                                                                                "procedure(TransparentColor: TColor)"),
    Method<TBitmap, +[](TBitmap* B) { return Cardinal(B->ReleaseHandle()); }>("ReleaseHandle", "function: HBITMAP"),
    Method<TBitmap,
           +[](TBitmap* B) {
             const HBITMAP Mask = B->MaskHandle();
             return Cardinal(Mask);
           }>("ReleaseMaskHandle", "function: HBITMAP"),
    Method<TBitmap, +[](TBitmap*) { return Cardinal(0); }>("ReleasePalette", "function: HPALETTE"),
    // Constructors and recalls
    Constructor<TBrush>(),
    Constructor<TBrushRecall, &NewRecallOf<TBrushRecall, TBrush>>(
        "Create", "constructor(ABrush: TBrush)"),
    // TCanvas
    Method<TCanvas, +[](TCanvas* C) { (C->*&TCanvasAccess::Changed)(); }>("Changed", "procedure"),
    Method<TCanvas, +[](TCanvas* C) { (C->*&TCanvasAccess::Changing)(); }>("Changing", "procedure"),
    Method<TCanvas, +[](TCanvas* C) { (C->*&TCanvasAccess::CreateHandle)(); }>("CreateHandle", "procedure"),
    Constructor<TCanvas>(),
    Method<TCanvas, &TCanvas::Arc>("Arc",
                                   "procedure(X1: Integer; Y1: Integer; X2: Integer; Y2: Integer; X3: Integer; Y3: "
                                   "Integer; X4: Integer; Y4: Integer)"),
    Method<TCanvas,
           +[](TCanvas* C, const Variant& Dest, TBitmap* Bitmap, const Variant& Source, Integer Color) {
             // Both records are looked up before either is used, so the call is made with two
             // rectangles or not at all.
             const TRect* D = RecordArg<TRect>(Dest);
             const TRect* S = RecordArg<TRect>(Source);
             // The rectangles are handed on by reference to the records, without a copy in
             // between. The colour arrives as a plain integer and becomes a TColor only here, as
             // in the other entries that take a colour.
             if (D && S) C->BrushCopy(*D, Bitmap, *S, TColor(Color));
           }>("BrushCopy", "procedure(const Dest: IDispatch; Bitmap: TBitmap; const Source: IDispatch; Color: TColor)"),
    Method<TCanvas, &TCanvas::Chord>("Chord",
                                     "procedure(X1: Integer; Y1: Integer; X2: Integer; Y2: Integer; X3: Integer; Y3: "
                                     "Integer; X4: Integer; Y4: Integer)"),
    Method<TCanvas,
           +[](TCanvas* C, const Variant& Dest, TCanvas* Canvas, const Variant& Source) {
             // The destination belongs to the canvas the method is called on, the source to the
             // canvas passed as an argument. The two rectangles are separate records and may
             // differ in size.
             const TRect* D = RecordArg<TRect>(Dest);
             const TRect* S = RecordArg<TRect>(Source);
             // Three things can be missing here, and any one of them skips the copy without an
             // error: either rectangle or the source canvas. A script that sees nothing drawn
             // should look for a nil among these before anything else.
             if (D && S && Canvas) C->CopyRect(*D, Canvas, *S);
           }>("CopyRect", "procedure(const Dest: IDispatch; Canvas: TCanvas; const Source: IDispatch)"),
    TakesNil(Method<TCanvas, &TCanvas::Draw>("Draw", "procedure(X: Integer; Y: Integer; Graphic: TGraphic)"),
             "Graphic"),
    Method<TCanvas,
           +[](TCanvas* C, const Variant& Rect) {
             // The pointer is declared inside the condition, so it exists only where it is known
             // not to be null. The other methods taking a single rectangle follow the same
             // pattern, and a new one should too, as a nil record must not be dereferenced.
             if (const TRect* R = RecordArg<TRect>(Rect)) C->DrawFocusRect(*R);
           }>("DrawFocusRect", "procedure(const Rect: IDispatch)"),
    Method<TCanvas, +[](TCanvas* C, Integer X1, Integer Y1, Integer X2, Integer Y2) { C->Ellipse(X1, Y1, X2, Y2); }>(
        "Ellipse", "procedure(X1: Integer; Y1: Integer; X2: Integer; Y2: Integer)"),
    Method<TCanvas,
           +[](TCanvas* C, const Variant& Rect) {
             // A nil rectangle does not stand for the whole canvas: nothing is filled. A script
             // that wants everything covered has to pass a rectangle of that size.
             if (const TRect* R = RecordArg<TRect>(Rect)) C->FillRect(*R);
           }>("FillRect", "procedure(const Rect: IDispatch)"),
    Method<TCanvas, +[](TCanvas* C, Integer X, Integer Y, Integer Color,
                        Integer FillStyle) { C->FloodFill(X, Y, TColor(Color), TFillStyle(FillStyle)); }>(
        "FloodFill", "procedure(X: Integer; Y: Integer; Color: TColor; FillStyle: TFillStyle)"),
    Method<TCanvas,
           +[](TCanvas* C, const Variant& Rect) {
             // The record is read at the moment of the call, so a script may change one rectangle
             // and pass it again for several frames.
             if (const TRect* R = RecordArg<TRect>(Rect)) C->FrameRect(*R);
           }>("FrameRect", "procedure(const Rect: IDispatch)"),
    Method<TCanvas, &TCanvas::HandleAllocated>("HandleAllocated", "function: Boolean"),
    Method<TCanvas, &TCanvas::LineTo>("LineTo", "procedure(X: Integer; Y: Integer)"),
    Method<TCanvas, &TCanvas::Lock>("Lock", "procedure"),
    Method<TCanvas, &TCanvas::MoveTo>("MoveTo", "procedure(X: Integer; Y: Integer)"),
    Method<TCanvas, &TCanvas::Pie>("Pie",
                                   "procedure(X1: Integer; Y1: Integer; X2: Integer; Y2: Integer; X3: Integer; Y3: "
                                   "Integer; X4: Integer; Y4: Integer)"),
    Method<TCanvas, &DrawPoints<&TCanvas::Polygon>>("Polygon", "procedure(const Points: array of IDispatch)"),
    Method<TCanvas, &DrawPoints<&TCanvas::Polyline>>("Polyline", "procedure(const Points: array of IDispatch)"),
    Method<TCanvas, &DrawPoints<&TCanvas::PolyBezier>>("PolyBezier", "procedure(const Points: array of IDispatch)"),
    Method<TCanvas, &PolyBezierTo>("PolyBezierTo", "procedure(const Points: array of IDispatch)"),
    Method<TCanvas, +[](TCanvas* C, Integer X1, Integer Y1, Integer X2, Integer Y2) { C->Rectangle(X1, Y1, X2, Y2); }>(
        "Rectangle", "procedure(X1: Integer; Y1: Integer; X2: Integer; Y2: Integer)"),
    Method<TCanvas, &TCanvas::Refresh>("Refresh", "procedure"),
    Method<TCanvas, &TCanvas::RoundRect>(
        "RoundRect", "procedure(X1: Integer; Y1: Integer; X2: Integer; Y2: Integer; X3: Integer; Y3: Integer)"),
    TakesNil(Method<TCanvas,
                    +[](TCanvas* C, const Variant& Rect, TGraphic* Graphic) {
                      // The two arguments treat nil differently. A nil rectangle ends the matter
                      // here, while a nil graphic is let through by the TakesNil around this entry
                      // and reaches StretchDraw as a null pointer, as it does in Draw. Taking the
                      // wrapper away would change what scripts may pass.
                      if (const TRect* R = RecordArg<TRect>(Rect)) C->StretchDraw(*R, Graphic);
                    }>("StretchDraw", "procedure(const Rect: IDispatch; Graphic: TGraphic)"),
             "Graphic"),
    Method<TCanvas, +[](TCanvas* C, std::string_view Text) { return NewRecord<WSize>(C->TextExtent(Text)); }>(
        "TextExtent", "function(const Text: string): IDispatch"),
    Method<TCanvas, +[](TCanvas* C, std::string_view Text) { return C->TextHeight(Text); }>(
        "TextHeight", "function(const Text: string): Integer"),
    Method<TCanvas, +[](TCanvas* C, Integer X, Integer Y, std::string_view Text) { C->TextOut(X, Y, Text); }>(
        "TextOut", "procedure(X: Integer; Y: Integer; const Text: string)"),
    Method<TCanvas,
           +[](TCanvas* C, const Variant& Rect, Integer X, Integer Y, std::string_view Text) {
             // X and Y go on as the script gave them, and no offset from the rectangle's corner is
             // added here. With a nil rectangle the text is not drawn at all, rather than being
             // drawn without a limit; TextOut is the entry that needs no rectangle.
             if (const TRect* R = RecordArg<TRect>(Rect)) C->TextRect(*R, X, Y, Text);
           }>("TextRect", "procedure(Rect: IDispatch; X: Integer; Y: Integer; const Text: string)"),
    Method<TCanvas, +[](TCanvas* C, std::string_view Text) { return C->TextWidth(Text); }>(
        "TextWidth", "function(const Text: string): Integer"),
    Method<TCanvas, &TCanvas::TryLock>("TryLock", "function: Boolean"),
    Method<TCanvas, &TCanvas::Unlock>("Unlock", "procedure"),
    Constructor<TFont>(),
    Constructor<TFontRecall, &NewRecallOf<TFontRecall, TFont>>(
        "Create", "constructor(AFont: TFont)"),
    // TGraphic
    Method<TGraphic, +[](TGraphic* G, TObject* Sender) { (G->*&TGraphicAccess::Changed)(Sender); }>(
        "Changed", "procedure(Sender: TObject)"),
    Method<TGraphic,
           +[](TGraphic* G, TCanvas* Canvas, const Variant& Rect) {
             // The rectangle is looked up first but judged together with the canvas below, so both
             // conditions stand in one place.
             const TRect* R = RecordArg<TRect>(Rect);
             // Here the graphic is the object and the canvas an argument, the reverse of the
             // canvas's own StretchDraw, and the canvas may be nil as well. Draw is called on the
             // graphic the script holds, so a bitmap, an icon and a metafile can each draw in
             // their own way.
             if (R && Canvas) G->Draw(Canvas, *R);
           }>("Draw", "procedure(ACanvas: TCanvas; const Rect: IDispatch)"),
    Method<TGraphic, +[](TGraphic* G, TGraphic* Other) { return (G->*&TGraphicAccess::Equals)(Other); }>(
        "Equals", "function(Graphic: TGraphic): Boolean"),
    Method<TGraphic, &TGraphic::Empty>("GetEmpty", "function: Boolean"),
    Method<TGraphic, &TGraphic::Height>("GetHeight", "function: Integer"),
    Method<TGraphic, +[](TGraphic*) { return Cardinal(0); }>("GetPalette", "function: HPALETTE"),
    Method<TGraphic, +[](TGraphic* G) { return (G->*&TGraphicAccess::GetTransparent)(); }>("GetTransparent",
                                                                                           "function: Boolean"),
    Method<TGraphic, &TGraphic::Width>("GetWidth", "function: Integer"),
    Method<TGraphic, +[](TGraphic* G, TObject* Sender, Integer, Integer, bool, const Variant&,
                         std::string_view) { (G->*&TGraphicAccess::Changed)(Sender); }>(
        "Progress",
        "procedure(Sender: TObject; Stage: TProgressStage; PercentDone: Byte; RedrawNow: Boolean; const R: IDispatch; "
        "const Msg: string)"),
    Method<TGraphic, +[](TGraphic* G, TStream* Stream) { (G->*&TGraphicAccess::ReadData)(Stream); }>(
        "ReadData", "procedure(Stream: TStream)"),
    Method<TGraphic, &TGraphic::SetHeight>("SetHeight", "procedure(Value: Integer)"),
    Method<TGraphic, +[](TGraphic*, Cardinal) {}>("SetPalette", "procedure(Value: HPALETTE)"),
    Method<TGraphic, &TGraphic::SetTransparent>("SetTransparent", "procedure(Value: Boolean)"),
    Method<TGraphic, &TGraphic::SetWidth>("SetWidth", "procedure(Value: Integer)"),
    Method<TGraphic, +[](TGraphic* G, TStream* Stream) { (G->*&TGraphicAccess::WriteData)(Stream); }>(
        "WriteData", "procedure(Stream: TStream)"),
    // Makes the class the script names (TBitmap.Create, TMetafile.Create).
    Constructor<TGraphic>(),
    Method<TGraphic, &TGraphic::LoadFromFile>("LoadFromFile", "procedure(const Filename: string)"),
    Method<TGraphic, &TGraphic::SaveToFile>("SaveToFile", "procedure(const Filename: string)"),
    Method<TGraphic, &TGraphic::LoadFromStream>("LoadFromStream", "procedure(Stream: TStream)"),
    Method<TGraphic, &TGraphic::SaveToStream>("SaveToStream", "procedure(Stream: TStream)"),
    Method<TGraphic, &LoadFromClipboard<TGraphic>>("LoadFromClipboardFormat",
                                                   "procedure(AFormat: Word; AData: THandle; APalette: HPALETTE)"),
    Method<TGraphic, &SaveToClipboard<TGraphic>>(
        "SaveToClipboardFormat", "procedure(var AFormat: Word; var AData: THandle; var APalette: HPALETTE)"),
    Method<TGraphic, &TGraphic::SetSize>("SetSize", "procedure(AWidth: Integer; AHeight: Integer)"),
    // TGraphicsObject
    Method<TGraphicsObject, +[](TGraphicsObject* G) { (G->*&TGraphicsObjectAccess::Changed)(); }>("Changed",
                                                                                                  "procedure"),
    Method<TGraphicsObject, &TGraphicsObject::HandleAllocated>("HandleAllocated", "function: Boolean"),
    // TIcon
    Method<TIcon, +[](TIcon* I) { return !I->Empty(); }>("HandleAllocated", "function: Boolean"),
    Method<TIcon,
           +[](TIcon*, Cardinal, std::string_view ResName) {
             // Raises whatever name is given and ignores the instance, without touching the icon,
             // so an image it already has is kept. The name goes into the message, letting the
             // script's author see which resource was asked for. The entry that loads by number
             // does the same with the number. Bitmaps differ: their two entries do call
             // LoadFromResourceName, with a number written as text after a # sign, so 12 becomes
             // #12.
             throw EResNotFound(Format("Resource %s not found", {AnsiString(ResName)}));
           }>("LoadFromResourceName", "procedure(Instance: THandle; const ResName: string)"),
    Method<TIcon,
           +[](TIcon*, Cardinal, Integer ResID) { throw EResNotFound(Format("Resource %d not found", {ResID})); }>(
        "LoadFromResourceID", "procedure(Instance: THandle; ResID: Integer)"),
    Method<TIcon, +[](TIcon* I) { return Cardinal(I->Image() ? I->Image()->ReleaseHandle() : 0); }>("ReleaseHandle",
                                                                                                    "function: HICON"),
    // TMetafile, TMetafileCanvas
    Method<TMetafile, &TMetafile::Clear>("Clear", "procedure"),
    Method<TMetafile, &TMetafile::HandleAllocated>("HandleAllocated", "function: Boolean"),
    Method<TMetafile, +[](TMetafile* M) { return Cardinal(M->ReleaseHandle()); }>("ReleaseHandle",
                                                                                  "function: HENHMETAFILE"),
    Constructor<TMetafileCanvas, +[](const TMetaClass*, TMetafile* Metafile,
                                     Cardinal Reference) { return new TMetafileCanvas(Metafile, HDC(Reference)); }>(
        "Create", "constructor(AMetafile: TMetafile; ReferenceDevice: HDC)"),
    Constructor<TMetafileCanvas,
                +[](const TMetaClass*, TMetafile* Metafile, Cardinal Reference, std::string_view CreatedBy,
                    std::string_view Description) {
                  // Scripts choose between the two constructors by name, while in C++ they differ
                  // only in their arguments: Create passes the metafile and the reference device,
                  // and this one adds the two texts. The texts arrive as views that own nothing,
                  // so strings are made from them for the call. Their order matters, as both have
                  // the same type and a swap would still compile.
                  return new TMetafileCanvas(Metafile, HDC(Reference), AnsiString(CreatedBy),
                                             AnsiString(Description));
                }>("CreateWithComment",
                   "constructor(AMetafile: TMetafile; ReferenceDevice: HDC; const CreatedBy: string; const "
                   "Description: string)"),
    Constructor<TPen>(),
    Constructor<TPenRecall, &NewRecallOf<TPenRecall, TPen>>(
        "Create", "constructor(APen: TPen)"),
    // TPicture
    Method<TPicture, +[](TPicture* P, TObject*) { P->OnChange(P); }>("Changed", "procedure(Sender: TObject)"),
    Method<TPicture,
           +[](TPicture* P, TObject*, Integer, Integer, bool, const Variant&, std::string_view) { P->OnChange(P); }>(
        "Progress",
        "procedure(Sender: TObject; Stage: TProgressStage; PercentDone: Byte; RedrawNow: Boolean; const R: IDispatch; "
        "const Msg: string)"),
    Constructor<TPicture>(),
    Method<TPicture, &TPicture::LoadFromFile>("LoadFromFile", "procedure(const Filename: string)"),
    Method<TPicture, &TPicture::SaveToFile>("SaveToFile", "procedure(const Filename: string)"),
    Method<TPicture, &LoadFromClipboard<TPicture>>("LoadFromClipboardFormat",
                                                   "procedure(AFormat: Word; AData: THandle; APalette: HPALETTE)"),
    Method<TPicture, &SaveToClipboard<TPicture>>(
        "SaveToClipboardFormat", "procedure(var AFormat: Word; var AData: THandle; var APalette: HPALETTE)"),
    ClassMethod<TPicture, +[](const TMetaClass*, Integer) { return false; }>("SupportsClipboardFormat",
                                                                             "function(AFormat: Word): Boolean"),
    // TSharedImage
    Method<TSharedImage, &TSharedImage::FreeHandle>("FreeHandle", "procedure"),

    Class<EInvalidGraphic>(),
    Class<EInvalidGraphicOperation>(),
    Class<TBitmap>(),
    Class<TBitmapImage>(),
    Class<TBrush>(),
    Class<TBrushRecall>(),
    Class<TCanvas>(),
    Class<TFont>(),
    Class<TFontRecall>(),
    Class<TGraphic>(),
    Class<TGraphicsObject>(),
    Class<TIcon>(),
    Class<TIconImage>(),
    Class<TMetafile>(),
    Class<TMetafileCanvas>(),
    Class<TMetafileImage>(),
    Class<TPen>(),
    Class<TPenRecall>(),
    Class<TPicture>(),
    Class<TSharedImage>(),

    // System colours: the marker in the high byte, the system's colour index in the low one.
    TypedConstant("clSystemColor", 0xFF000000, varLongWord),
    SystemColorConstant("clScrollBar", 0),
    SystemColorConstant("clBackground", 1),
    SystemColorConstant("clActiveCaption", 2),
    SystemColorConstant("clInactiveCaption", 3),
    SystemColorConstant("clMenu", 4),
    SystemColorConstant("clWindow", 5),
    SystemColorConstant("clWindowFrame", 6),
    SystemColorConstant("clMenuText", 7),
    SystemColorConstant("clWindowText", 8),
    SystemColorConstant("clCaptionText", 9),
    SystemColorConstant("clActiveBorder", 10),
    SystemColorConstant("clInactiveBorder", 11),
    SystemColorConstant("clAppWorkSpace", 12),
    SystemColorConstant("clHighlight", 13),
    SystemColorConstant("clHighlightText", 14),
    SystemColorConstant("clBtnFace", 15),
    SystemColorConstant("clBtnShadow", 16),
    SystemColorConstant("clGrayText", 17),
    SystemColorConstant("clBtnText", 18),
    SystemColorConstant("clInactiveCaptionText", 19),
    SystemColorConstant("clBtnHighlight", 20),
    SystemColorConstant("cl3DDkShadow", 21),
    SystemColorConstant("cl3DLight", 22),
    SystemColorConstant("clInfoText", 23),
    SystemColorConstant("clInfoBk", 24),
    SystemColorConstant("clHotLight", 26),
    SystemColorConstant("clGradientActiveCaption", 27),
    SystemColorConstant("clGradientInactiveCaption", 28),
    SystemColorConstant("clMenuHighlight", 29),
    SystemColorConstant("clMenuBar", 30),
    // Standard colours, red in the low byte.
    TypedConstant("clBlack", 0x000000, varInteger),
    TypedConstant("clMaroon", 0x000080, varInteger),
    TypedConstant("clGreen", 0x008000, varInteger),
    TypedConstant("clOlive", 0x008080, varInteger),
    TypedConstant("clNavy", 0x800000, varInteger),
    TypedConstant("clPurple", 0x800080, varInteger),
    TypedConstant("clTeal", 0x808000, varInteger),
    TypedConstant("clGray", 0x808080, varInteger),
    TypedConstant("clSilver", 0xC0C0C0, varInteger),
    TypedConstant("clRed", 0x0000FF, varInteger),
    TypedConstant("clLime", 0x00FF00, varInteger),
    TypedConstant("clYellow", 0x00FFFF, varInteger),
    TypedConstant("clBlue", 0xFF0000, varInteger),
    TypedConstant("clFuchsia", 0xFF00FF, varInteger),
    TypedConstant("clAqua", 0xFFFF00, varInteger),
    TypedConstant("clLtGray", 0xC0C0C0, varInteger),
    TypedConstant("clDkGray", 0x808080, varInteger),
    TypedConstant("clWhite", 0xFFFFFF, varInteger),
    TypedConstant("StandardColorsCount", 16, varByte),
    TypedConstant("clMoneyGreen", 0xC0DCC0, varInteger),
    TypedConstant("clSkyBlue", 0xF0CAA6, varInteger),
    TypedConstant("clCream", 0xF0FBFF, varInteger),
    TypedConstant("clMedGray", 0xA4A0A0, varInteger),
    TypedConstant("ExtendedColorsCount", 4, varByte),
    TypedConstant("clNone", 0x1FFFFFFF, varInteger),
    TypedConstant("clDefault", 0x20000000, varInteger),
    // The web's named colours, at the smallest unsigned width that holds them.
    Constant("clWebSnow", 0xFAFAFF),
    Constant("clWebFloralWhite", 0xF0FAFF),
    Constant("clWebLavenderBlush", 0xF5F0FF),
    Constant("clWebOldLace", 0xE6F5FD),
    Constant("clWebIvory", 0xF0FFFF),
    Constant("clWebCornSilk", 0xDCF8FF),
    Constant("clWebBeige", 0xDCF5F5),
    Constant("clWebAntiqueWhite", 0xD7EBFA),
    Constant("clWebWheat", 0xB3DEF5),
    Constant("clWebAliceBlue", 0xFFF8F0),
    Constant("clWebGhostWhite", 0xFFF8F8),
    Constant("clWebLavender", 0xFAE6E6),
    Constant("clWebSeashell", 0xEEF5FF),
    Constant("clWebLightYellow", 0xE0FFFF),
    Constant("clWebPapayaWhip", 0xD5EFFF),
    Constant("clWebNavajoWhite", 0xADDEFF),
    Constant("clWebMoccasin", 0xB5E4FF),
    Constant("clWebBurlywood", 0x87B8DE),
    Constant("clWebAzure", 0xFFFFF0),
    Constant("clWebMintcream", 0xFAFFF5),
    Constant("clWebHoneydew", 0xF0FFF0),
    Constant("clWebLinen", 0xE6F0FA),
    Constant("clWebLemonChiffon", 0xCDFAFF),
    Constant("clWebBlanchedAlmond", 0xCDEBFF),
    Constant("clWebBisque", 0xC4E4FF),
    Constant("clWebPeachPuff", 0xB9DAFF),
    Constant("clWebTan", 0x8CB4D2),
    Constant("clWebYellow", 0x00FFFF),
    Constant("clWebDarkOrange", 0x008CFF),
    Constant("clWebRed", 0x0000FF),
    Constant("clWebDarkRed", 0x00008B),
    Constant("clWebMaroon", 0x000080),
    Constant("clWebIndianRed", 0x5C5CCD),
    Constant("clWebSalmon", 0x7280FA),
    Constant("clWebCoral", 0x507FFF),
    Constant("clWebGold", 0x00D7FF),
    Constant("clWebTomato", 0x4763FF),
    Constant("clWebCrimson", 0x3C14DC),
    Constant("clWebBrown", 0x2A2AA5),
    Constant("clWebChocolate", 0x1E69D2),
    Constant("clWebSandyBrown", 0x60A4F4),
    Constant("clWebLightSalmon", 0x7AA0FF),
    Constant("clWebLightCoral", 0x8080F0),
    Constant("clWebOrange", 0x00A5FF),
    Constant("clWebOrangeRed", 0x0045FF),
    Constant("clWebFirebrick", 0x2222B2),
    Constant("clWebSaddleBrown", 0x13458B),
    Constant("clWebSienna", 0x2D52A0),
    Constant("clWebPeru", 0x3F85CD),
    Constant("clWebDarkSalmon", 0x7A96E9),
    Constant("clWebRosyBrown", 0x8F8FBC),
    Constant("clWebPaleGoldenrod", 0xAAE8EE),
    Constant("clWebLightGoldenrodYellow", 0xD2FAFA),
    Constant("clWebOlive", 0x008080),
    Constant("clWebForestGreen", 0x228B22),
    Constant("clWebGreenYellow", 0x2FFFAD),
    Constant("clWebChartreuse", 0x00FF7F),
    Constant("clWebLightGreen", 0x90EE90),
    Constant("clWebAquamarine", 0xD4FF7F),
    Constant("clWebSeaGreen", 0x578B2E),
    Constant("clWebGoldenRod", 0x20A5DA),
    Constant("clWebKhaki", 0x8CE6F0),
    Constant("clWebOliveDrab", 0x238E6B),
    Constant("clWebGreen", 0x008000),
    Constant("clWebYellowGreen", 0x32CD9A),
    Constant("clWebLawnGreen", 0x00FC7C),
    Constant("clWebPaleGreen", 0x98FB98),
    Constant("clWebMediumAquamarine", 0xAACD66),
    Constant("clWebMediumSeaGreen", 0x71B33C),
    Constant("clWebDarkGoldenRod", 0x0B86B8),
    Constant("clWebDarkKhaki", 0x6BB7BD),
    Constant("clWebDarkOliveGreen", 0x2F6B55),
    Constant("clWebDarkgreen", 0x006400),
    Constant("clWebLimeGreen", 0x32CD32),
    Constant("clWebLime", 0x00FF00),
    Constant("clWebSpringGreen", 0x7FFF00),
    Constant("clWebMediumSpringGreen", 0x9AFA00),
    Constant("clWebDarkSeaGreen", 0x8FBC8F),
    Constant("clWebLightSeaGreen", 0xAAB220),
    Constant("clWebPaleTurquoise", 0xEEEEAF),
    Constant("clWebLightCyan", 0xFFFFE0),
    Constant("clWebLightBlue", 0xE6D8AD),
    Constant("clWebLightSkyBlue", 0xFACE87),
    Constant("clWebCornFlowerBlue", 0xED9564),
    Constant("clWebDarkBlue", 0x8B0000),
    Constant("clWebIndigo", 0x82004B),
    Constant("clWebMediumTurquoise", 0xCCD148),
    Constant("clWebTurquoise", 0xD0E040),
    Constant("clWebCyan", 0xFFFF00),
    Constant("clWebAqua", 0xFFFF00),
    Constant("clWebPowderBlue", 0xE6E0B0),
    Constant("clWebSkyBlue", 0xEBCE87),
    Constant("clWebRoyalBlue", 0xE16941),
    Constant("clWebMediumBlue", 0xCD0000),
    Constant("clWebMidnightBlue", 0x701919),
    Constant("clWebDarkTurquoise", 0xD1CE00),
    Constant("clWebCadetBlue", 0xA09E5F),
    Constant("clWebDarkCyan", 0x8B8B00),
    Constant("clWebTeal", 0x808000),
    Constant("clWebDeepskyBlue", 0xFFBF00),
    Constant("clWebDodgerBlue", 0xFF901E),
    Constant("clWebBlue", 0xFF0000),
    Constant("clWebNavy", 0x800000),
    Constant("clWebDarkViolet", 0xD30094),
    Constant("clWebDarkOrchid", 0xCC3299),
    Constant("clWebMagenta", 0xFF00FF),
    Constant("clWebFuchsia", 0xFF00FF),
    Constant("clWebDarkMagenta", 0x8B008B),
    Constant("clWebMediumVioletRed", 0x8515C7),
    Constant("clWebPaleVioletRed", 0x9370DB),
    Constant("clWebBlueViolet", 0xE22B8A),
    Constant("clWebMediumOrchid", 0xD355BA),
    Constant("clWebMediumPurple", 0xDB7093),
    Constant("clWebPurple", 0x800080),
    Constant("clWebDeepPink", 0x9314FF),
    Constant("clWebLightPink", 0xC1B6FF),
    Constant("clWebViolet", 0xEE82EE),
    Constant("clWebOrchid", 0xD670DA),
    Constant("clWebPlum", 0xDDA0DD),
    Constant("clWebThistle", 0xD8BFD8),
    Constant("clWebHotPink", 0xB469FF),
    Constant("clWebPink", 0xCBC0FF),
    Constant("clWebLightSteelBlue", 0xDEC4B0),
    Constant("clWebMediumSlateBlue", 0xEE687B),
    Constant("clWebLightSlateGray", 0x998877),
    Constant("clWebWhite", 0xFFFFFF),
    Constant("clWebLightgrey", 0xD3D3D3),
    Constant("clWebGray", 0x808080),
    Constant("clWebSteelBlue", 0xB48246),
    Constant("clWebSlateBlue", 0xCD5A6A),
    Constant("clWebSlateGray", 0x908070),
    Constant("clWebWhiteSmoke", 0xF5F5F5),
    Constant("clWebSilver", 0xC0C0C0),
    Constant("clWebDimGray", 0x696969),
    Constant("clWebMistyRose", 0xE1E4FF),
    Constant("clWebDarkSlateBlue", 0x8B3D48),
    Constant("clWebDarkSlategray", 0x4F4F2F),
    Constant("clWebGainsboro", 0xDCDCDC),
    Constant("clWebDarkGray", 0xA9A9A9),
    Constant("clWebBlack", 0x000000),
    TypedConstant("WebColorsCount", 140, varByte),
    // Copy modes: the raster operations of the same names.
    Constant("cmBlackness", cmBlackness),
    Constant("cmDstInvert", cmDstInvert),
    Constant("cmMergeCopy", cmMergeCopy),
    Constant("cmMergePaint", cmMergePaint),
    Constant("cmNotSrcCopy", cmNotSrcCopy),
    Constant("cmNotSrcErase", cmNotSrcErase),
    Constant("cmPatCopy", cmPatCopy),
    Constant("cmPatInvert", cmPatInvert),
    Constant("cmPatPaint", cmPatPaint),
    Constant("cmSrcAnd", cmSrcAnd),
    Constant("cmSrcCopy", cmSrcCopy),
    Constant("cmSrcErase", cmSrcErase),
    Constant("cmSrcInvert", cmSrcInvert),
    Constant("cmSrcPaint", cmSrcPaint),
    Constant("cmWhiteness", cmWhiteness),
    // Enumerations and the members of sets, each its ordinal.
    TypedConstant("rc3_StockIcon", 0, varByte),
    TypedConstant("rc3_Icon", 1, varByte),
    TypedConstant("rc3_Cursor", 2, varByte),
    TypedConstant("fpDefault", 0, varByte),
    TypedConstant("fpVariable", 1, varByte),
    TypedConstant("fpFixed", 2, varByte),
    TypedConstant("fsBold", 0, varByte),
    TypedConstant("fsItalic", 1, varByte),
    TypedConstant("fsUnderline", 2, varByte),
    TypedConstant("fsStrikeOut", 3, varByte),
    TypedConstant("psSolid", 0, varByte),
    TypedConstant("psDash", 1, varByte),
    TypedConstant("psDot", 2, varByte),
    TypedConstant("psDashDot", 3, varByte),
    TypedConstant("psDashDotDot", 4, varByte),
    TypedConstant("psClear", 5, varByte),
    TypedConstant("psInsideFrame", 6, varByte),
    TypedConstant("psUserStyle", 7, varByte),
    TypedConstant("psAlternate", 8, varByte),
    TypedConstant("pmBlack", 0, varByte),
    TypedConstant("pmWhite", 1, varByte),
    TypedConstant("pmNop", 2, varByte),
    TypedConstant("pmNot", 3, varByte),
    TypedConstant("pmCopy", 4, varByte),
    TypedConstant("pmNotCopy", 5, varByte),
    TypedConstant("pmMergePenNot", 6, varByte),
    TypedConstant("pmMaskPenNot", 7, varByte),
    TypedConstant("pmMergeNotPen", 8, varByte),
    TypedConstant("pmMaskNotPen", 9, varByte),
    TypedConstant("pmMerge", 10, varByte),
    TypedConstant("pmNotMerge", 11, varByte),
    TypedConstant("pmMask", 12, varByte),
    TypedConstant("pmNotMask", 13, varByte),
    TypedConstant("pmXor", 14, varByte),
    TypedConstant("pmNotXor", 15, varByte),
    TypedConstant("bsSolid", 0, varByte),
    TypedConstant("bsClear", 1, varByte),
    TypedConstant("bsHorizontal", 2, varByte),
    TypedConstant("bsVertical", 3, varByte),
    TypedConstant("bsFDiagonal", 4, varByte),
    TypedConstant("bsBDiagonal", 5, varByte),
    TypedConstant("bsCross", 6, varByte),
    TypedConstant("bsDiagCross", 7, varByte),
    TypedConstant("fsSurface", 0, varByte),
    TypedConstant("fsBorder", 1, varByte),
    TypedConstant("fmAlternate", 0, varByte),
    TypedConstant("fmWinding", 1, varByte),
    TypedConstant("csHandleValid", 0, varByte),
    TypedConstant("csFontValid", 1, varByte),
    TypedConstant("csPenValid", 2, varByte),
    TypedConstant("csBrushValid", 3, varByte),
    TypedConstant("coLeftToRight", 0, varByte),
    TypedConstant("coRightToLeft", 1, varByte),
    TypedConstant("tfBottom", 0, varByte),
    TypedConstant("tfCalcRect", 1, varByte),
    TypedConstant("tfCenter", 2, varByte),
    TypedConstant("tfEditControl", 3, varByte),
    TypedConstant("tfEndEllipsis", 4, varByte),
    TypedConstant("tfPathEllipsis", 5, varByte),
    TypedConstant("tfExpandTabs", 6, varByte),
    TypedConstant("tfExternalLeading", 7, varByte),
    TypedConstant("tfLeft", 8, varByte),
    TypedConstant("tfModifyString", 9, varByte),
    TypedConstant("tfNoClip", 10, varByte),
    TypedConstant("tfNoPrefix", 11, varByte),
    TypedConstant("tfRight", 12, varByte),
    TypedConstant("tfRtlReading", 13, varByte),
    TypedConstant("tfSingleLine", 14, varByte),
    TypedConstant("tfTop", 15, varByte),
    TypedConstant("tfVerticalCenter", 16, varByte),
    TypedConstant("tfWordBreak", 17, varByte),
    TypedConstant("psStarting", 0, varByte),
    TypedConstant("psRunning", 1, varByte),
    TypedConstant("psEnding", 2, varByte),
    TypedConstant("bmDIB", 0, varByte),
    TypedConstant("bmDDB", 1, varByte),
    TypedConstant("pfDevice", 0, varByte),
    TypedConstant("pf1bit", 1, varByte),
    TypedConstant("pf4bit", 2, varByte),
    TypedConstant("pf8bit", 3, varByte),
    TypedConstant("pf15bit", 4, varByte),
    TypedConstant("pf16bit", 5, varByte),
    TypedConstant("pf24bit", 6, varByte),
    TypedConstant("pf32bit", 7, varByte),
    TypedConstant("pfCustom", 8, varByte),
    TypedConstant("tmAuto", 0, varByte),
    TypedConstant("tmFixed", 1, varByte),
    // The records' fields
    RecordField<WFontData, &TFontData::Height>("Height", "Integer"),
    RecordField<WFontData, &TFontData::Orientation>("Orientation", "Integer"),
    Property<WFontData, +[](WFontData* W) { return W->Record.Pitch; },
             +[](WFontData* W, Integer V) { W->Record.Pitch = TFontPitch(V); }>("Pitch", "TFontPitch"),
    RecordField<WFontData, &TFontData::Charset>("Charset", "TFontCharset"),
    Property<WFontData, &FontDataName, &SetFontDataName>("Name", "TFontDataName"),
    RecordField<WBrushData, &TBrushData::Color>("Color", "TColor"),
    RecordField<WBrushData, &TBrushData::Bitmap>("Bitmap", "TBitmap"),
    Property<WBrushData, +[](WBrushData* W) { return W->Record.Style; },
             +[](WBrushData* W, Integer V) { W->Record.Style = TBrushStyle(V); }>("Style", "TBrushStyle"),
    RecordField<WBrushData, &TBrushData::OwnsBitmap>("OwnsBitmap", "Boolean"),
    RecordField<WCursorOrIcon, &TCursorOrIcon::Reserved>("Reserved", "Word"),
    RecordField<WCursorOrIcon, &TCursorOrIcon::wType>("wType", "Word"),
    RecordField<WCursorOrIcon, &TCursorOrIcon::Count>("Count", "Word"),
    RecordField<WIconRec, &TIconRec::Width>("Width", "Byte"),
    RecordField<WIconRec, &TIconRec::Height>("Height", "Byte"),
    RecordField<WIconRec, &TIconRec::Colors>("Colors", "Word"),
    RecordField<WIconRec, &TIconRec::Reserved1>("Reserved1", "Word"),
    RecordField<WIconRec, &TIconRec::Reserved2>("Reserved2", "Word"),
    RecordField<WIconRec, &TIconRec::DIBSize>("DIBSize", "Longint"),
    RecordField<WIconRec, &TIconRec::DIBOffset>("DIBOffset", "Longint"),
    RecordField<WPenData, &TPenData::Color>("Color", "TColor"),
    RecordField<WPenData, &TPenData::Width>("Width", "Integer"),
    Property<WPenData, +[](WPenData* W) { return W->Record.Style; },
             +[](WPenData* W, Integer V) { W->Record.Style = TPenStyle(V); }>("Style", "TPenStyle"),
    RecordField<WResData, &TResData::Handle>("Handle", "Cardinal"),
    RecordField<WResource, &TResource::RefCount>("RefCount", "Integer"),
    RecordField<WResource, &TResource::Handle>("Handle", "Cardinal"),
    RecordField<WResource, &TResource::HashCode>("HashCode", "Word"),

    // TBitmap
    Property<TBitmap, &TBitmap::Canvas>("Canvas", "TCanvas"),
    Property<TBitmap, +[](TBitmap* B) { return Cardinal(B->Handle()); },
             +[](TBitmap* B, Cardinal V) { B->SetHandle(HBITMAP(V)); }>("Handle", "HBITMAP"),
    Property<TBitmap, &TBitmap::HandleType, +[](TBitmap*, Integer) {}>("HandleType", "TBitmapHandleType"),
    Property<TBitmap, +[](TBitmap*) { return true; }, +[](TBitmap*, bool) {}>("IgnorePalette", "Boolean"),
    Property<TBitmap, +[](TBitmap* B) { return Cardinal(B->MaskHandle()); },
             +[](TBitmap* B, Cardinal V) { B->SetMaskHandle(HBITMAP(V)); }>("MaskHandle", "HBITMAP"),
    Property<TBitmap, &TBitmap::Monochrome, &TBitmap::SetMonochrome>("Monochrome", "Boolean"),
    Property<TBitmap, &TBitmap::PixelFormat, &TBitmap::SetPixelFormat>("PixelFormat", "TPixelFormat"),
    // The row's address, as a number: scripts cannot follow it.
    Property<TBitmap, +[](TBitmap* B, Integer Row) { return Int64(NativeInt(B->ScanLine(Row))); }>("ScanLine",
                                                                                                   "Pointer"),
    Property<TBitmap, +[](TBitmap* B) { return Integer(B->TransparentColor()); },
             +[](TBitmap* B, Integer V) { B->SetTransparentColor(TColor(V)); }>("TransparentColor", "TColor"),
    Property<TBitmap, &TBitmap::TransparentMode, &TBitmap::SetTransparentMode>("TransparentMode", "TTransparentMode"),
    // TBrush
    Property<TBrush, &TBrush::Bitmap, &TBrush::SetBitmap>("Bitmap", "TBitmap"),
    Property<TBrush, +[](TBrush* B) { return Cardinal(B->Handle()); }>("Handle", "HBrush"),
    // TCanvas
    Property<TCanvas, +[](TCanvas* C) { return NewRecord<WRect>(C->ClipRect()); }>("ClipRect", "TRect"),
    Property<TCanvas, +[](TCanvas* C) { return Cardinal(C->Handle()); },
             +[](TCanvas* C, Cardinal V) { C->SetHandle(HDC(V)); }>("Handle", "HDC"),
    Property<TCanvas, &TCanvas::LockCount>("LockCount", "Integer"),
    Property<TCanvas, +[](TCanvas*) { return Byte(0); }>("CanvasOrientation", "TCanvasOrientation"),
    Property<TCanvas, +[](TCanvas* C) { return NewRecord<WPoint>(C->PenPos()); },
             +[](TCanvas* C, const Variant& V) {
               // Assigning nil leaves the pen where it is. Because the getter answers a copy, a
               // script moves the pen by assigning a whole point: it can read PenPos, change X in
               // that record and assign the record back, and only the last step reaches the
               // canvas.
               if (const TPoint* P = RecordArg<TPoint>(V)) C->SetPenPos(*P);
             }>("PenPos", "TPoint"),
    Property<TCanvas, +[](TCanvas* C, Integer X, Integer Y) { return Integer(C->Pixels(X, Y)); },
             +[](TCanvas* C, Integer X, Integer Y, Integer V) { C->SetPixels(X, Y, TColor(V)); }>("Pixels", "TColor"),
    Property<TCanvas, &TCanvas::TextFlags, &TCanvas::SetTextFlags>("TextFlags", "Longint"),
    // TFont
    Property<TFont, +[](TFont* F) { return InterfaceValue(FontAdapter(F).Get()); },
             &SetAdapter<TFont, &SetFontAdapter>>("FontAdapter", "IChangeNotifier"),
    Property<TFont, +[](TFont* F) { return Cardinal(F->Handle()); },
             +[](TFont* F, Cardinal V) { F->SetHandle(HFONT(V)); }>("Handle", "HFont"),
    Property<TFont, &TFont::PixelsPerInch, &TFont::SetPixelsPerInch>("PixelsPerInch", "Integer"),
    // TGraphic
    Property<TGraphic, &TGraphic::Empty>("Empty", "Boolean"),
    Property<TGraphic, &TGraphic::Height, &TGraphic::SetHeight>("Height", "Integer"),
    Property<TGraphic, &TGraphic::Modified, &TGraphic::SetModified>("Modified", "Boolean"),
    Property<TGraphic, +[](TGraphic*) { return Cardinal(0); }, +[](TGraphic*, Cardinal) {}>("Palette", "HPALETTE"),
    Property<TGraphic, +[](TGraphic*) { return false; }, +[](TGraphic*, bool) {}>("PaletteModified", "Boolean"),
    Property<TGraphic, &TGraphic::Transparent, &TGraphic::SetTransparent>("Transparent", "Boolean"),
    Property<TGraphic, &TGraphic::Width, &TGraphic::SetWidth>("Width", "Integer"),
    // TIcon
    Property<TIcon, +[](TIcon* I) { return Cardinal(I->Image() ? I->Image()->Handle() : 0); }>("Handle", "HICON"),
    // TMetafile
    Property<TMetafile, &TMetafile::CreatedBy>("CreatedBy", "string"),
    Property<TMetafile, &TMetafile::Description>("Description", "string"),
    Property<TMetafile, &TMetafile::Enhanced, &TMetafile::SetEnhanced>("Enhanced", "Boolean"),
    Property<TMetafile, +[](TMetafile* M) { return Cardinal(M->Handle()); },
             +[](TMetafile* M, Cardinal V) { M->SetHandle(HBITMAP(V)); }>("Handle", "HENHMETAFILE"),
    Property<TMetafile, &TMetafile::MMWidth, &TMetafile::SetMMWidth>("MMWidth", "Integer"),
    Property<TMetafile, &TMetafile::MMHeight, &TMetafile::SetMMHeight>("MMHeight", "Integer"),
    Property<TMetafile, &TMetafile::Inch, &TMetafile::SetInch>("Inch", "Word"),
    // TPen
    Property<TPen, +[](TPen* P) { return Cardinal(P->Handle()); }>("Handle", "HPen"),
    // TPicture
    Property<TPicture, &TPicture::Bitmap, &TPicture::SetBitmap>("Bitmap", "TBitmap"),
    Property<TPicture, &TPicture::Graphic, &TPicture::SetGraphic>("Graphic", "TGraphic"),
    Property<TPicture, +[](TPicture* P) { return InterfaceValue(PictureAdapter(P).Get()); },
             &SetAdapter<TPicture, &SetPictureAdapter>>("PictureAdapter", "IChangeNotifier"),
    Property<TPicture, &TPicture::Height>("Height", "Integer"),
    Property<TPicture, &TPicture::Icon, &TPicture::SetIcon>("Icon", "TIcon"),
    Property<TPicture, &PictureMetafile, +[](TPicture* P, TMetafile* M) { P->SetGraphic(M); }>("Metafile",
                                                                                              "TMetafile"),
    Property<TPicture, &TPicture::Width>("Width", "Integer"),

    Variable<+[] { return NewRecord<WFontData>(DefFontData()); }>("DefFontData"),
    Variable<+[] { return SystemPalette16; }, +[](Cardinal V) { SystemPalette16 = V; }>("SystemPalette16"),
    Variable<+[] { return DDBsOnly; }, +[](bool V) { DDBsOnly = V; }>("DDBsOnly"),
};

}  // namespace

// The one name this file offers to the rest of the program; the table and its helpers stay private
// in the unnamed namespace. A caller gets a reference to a single shared unit, which it must not
// delete and cannot change.
const bind::TUnit& Graphics_2007() {
  // Built on the first call and kept until the program ends, so each later call answers the same
  // object and the reference stays good. The language guarantees that this happens once even if
  // two threads make the first call together. The table is a constant of the whole file, so it
  // does not go away when this function returns.
  static const bind::TUnit Unit{"Graphics_2007", cEntries};
  return Unit;
}

}  // namespace qw
