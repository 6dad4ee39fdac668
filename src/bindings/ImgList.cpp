// The image list unit for scripts: image lists and the change links controls hear them through.
//
// The lists here keep their images themselves, with no window-system image list behind them:
// Handle, GetImageBitmap and GetMaskBitmap answer 0 and HandleAllocated False. Resources are the
// module's own; the instance a script names is not used. Draw and DrawOverlay take every
// argument, Enabled included.
#include "base/Streams.h"
#include "bindings/Binding.h"
#include "bindings/ControlRecords.h"
#include "bindings/Units.h"
#include "ui/ImgList.h"

namespace qw {

namespace {

using namespace bind;

// The steps the class library keeps protected.
struct TImageListAccess : TCustomImageList {
  using TCustomImageList::Change;
};

// The window-system image-list draw flags DoDraw takes.
constexpr Cardinal cDrawTransparent = 0x1, cDrawFocus = 0x2, cDrawSelected = 0x4, cDrawMask = 0x10;

/// Draws image Index as the flags say.
void DoDraw(TCustomImageList* L, Integer Index, TCanvas* Canvas, Integer X, Integer Y, Cardinal Style, bool Enabled) {
  // Style is a set of bits while Draw takes a single drawing style, so the flags are boiled down
  // to one value. With none of the three style bits set, dsNormal stays; Style 0 therefore draws a
  // plain image.
  TDrawingStyle S = dsNormal;
  // The order of the tests is the precedence when several bits are set: selected wins over focus,
  // and focus over transparent. For example Style 0x5 (transparent and selected) gives dsSelected,
  // and 0x3 (transparent and focus) gives dsFocus.
  if (Style & cDrawSelected) S = dsSelected;
  else if (Style & cDrawFocus) S = dsFocus;
  else if (Style & cDrawTransparent) S = dsTransparent;
  // The mask bit is independent of the style chosen above: Style 0x12 draws the mask with dsFocus.
  // The arguments change places here, since the script passes Index first and Draw expects it
  // after the canvas and the position.
  L->Draw(Canvas, X, Y, Index, S, Style & cDrawMask ? itMask : itImage, Enabled);
}

/// The resource form of the loaders: the image strip Name cut at Width (0: square images).
bool LoadResource(TCustomImageList* L, Integer, const AnsiString& Name, Integer Width, Integer, Integer MaskColor) {
  // The resource type and the load flags are unnamed parameters and have no effect; name, width
  // and mask colour alone decide what is loaded. The Boolean a script sees is the answer of the
  // list's own GetResource.
  return L->GetResource(Name, Width, MaskColor);
}

// Each line ties a script name and its declaration to the C++ function that answers it, so the
// parameters of a lambda must follow the declared order after the object itself. Enumerations
// cross as numbers: DrawingStyle and ImageType are read as a Byte, set from an Integer and cast,
// which is why the ds and it constants below carry ordinals. DoDraw may be called without Enabled,
// which then counts as True. Initialize is accepted and does nothing, and GetHotSpot makes a new
// record holding (0, 0) at each call.
const TEntry cEntries[] = {
    // TChangeLink
    Method<TChangeLink, &TChangeLink::Change>("Change", "procedure"),
    // TCustomImageList
    Method<TCustomImageList, +[](TCustomImageList* L) { (L->*&TImageListAccess::Change)(); }>("Change", "procedure"),
    Method<TCustomImageList, +[](TCustomImageList*) {}>("Initialize", "procedure"),
    Method<TCustomImageList, &TCustomImageList::ReadData>("ReadData", "procedure(Stream: TStream)"),
    Method<TCustomImageList, &TCustomImageList::WriteData>("WriteData", "procedure(Stream: TStream)"),
    MethodByCount<TCustomImageList, &DoDraw, true>(
        "DoDraw", "procedure(Index: Integer; Canvas: TCanvas; X: Integer; Y: Integer; Style: Cardinal; Enabled: Boolean)"),
    Constructor<TCustomImageList, +[](const TMetaClass* Class, Integer AWidth, Integer AHeight) {
      // The class the script named is made, not a fixed one, so a descendant of TCustomImageList
      // comes out as itself. It is created with no owner, so no owning component will free it. The
      // cast relies on this constructor being registered for TCustomImageList.
      auto* L = static_cast<TCustomImageList*>(Class->Create(nullptr));
      // The size is applied through the setters after construction, because Create takes only an
      // owner: CreateSize(24, 16) gives a list of images 24 wide and 16 high.
      L->SetWidth(AWidth);
      L->SetHeight(AHeight);
      return L;
    }>("CreateSize", "constructor(AWidth: Integer; AHeight: Integer)"),
    Method<TCustomImageList, &TCustomImageList::Add>("Add", "function(Image: TBitmap; Mask: TBitmap): Integer"),
    Method<TCustomImageList, &TCustomImageList::AddIcon>("AddIcon", "function(Image: TIcon): Integer"),
    Method<TCustomImageList, &TCustomImageList::AddImage>("AddImage",
                                                          "function(Value: TCustomImageList; Index: Integer): Integer"),
    Method<TCustomImageList, &TCustomImageList::AddImages>("AddImages", "procedure(Value: TCustomImageList)"),
    Method<TCustomImageList, +[](TCustomImageList* L, TBitmap* Image, Integer MaskColor) {
      // The colour comes in as a plain Integer and is handed on as it is. The result goes back to
      // the script as the Integer the declaration promises.
      return L->AddMasked(Image, MaskColor);
    }>("AddMasked", "function(Image: TBitmap; MaskColor: TColor): Integer"),
    Method<TCustomImageList, &TCustomImageList::Clear>("Clear", "procedure"),
    Method<TCustomImageList, &TCustomImageList::Delete>("Delete", "procedure(Index: Integer)"),
    Method<TCustomImageList, +[](TCustomImageList* L, TCanvas* Canvas, Integer X, Integer Y, Integer Index, bool Enabled) {
      // This picks the overload of Draw that takes neither a drawing style nor an image type; a
      // script that wants to choose those per call goes through DoDraw, which uses the longer
      // overload.
      L->Draw(Canvas, X, Y, Index, Enabled);
    }>("Draw", "procedure(Canvas: TCanvas; X: Integer; Y: Integer; Index: Integer; Enabled: Boolean)"),
    Method<TCustomImageList, +[](TCustomImageList* L, TCanvas* Canvas, Integer X, Integer Y, Integer ImageIndex,
                                 Integer Overlay, bool Enabled) {
      // The overlay number arrives as an Integer and is only cast to TOverlay, so the list
      // receives exactly the number the script gave.
      L->DrawOverlay(Canvas, X, Y, ImageIndex, TOverlay(Overlay), Enabled);
    }>("DrawOverlay",
       "procedure(Canvas: TCanvas; X: Integer; Y: Integer; ImageIndex: Integer; Overlay: TOverlay; Enabled: Boolean)"),
    Method<TCustomImageList, +[](TCustomImageList* L, Integer, const AnsiString& Name, Integer MaskColor) {
      // The resource type is accepted to keep the declared parameter list but is not used:
      // FileLoad gets the name and the mask colour alone.
      return L->FileLoad(Name, MaskColor);
    }>("FileLoad", "function(ResType: TResType; const Name: string; MaskColor: TColor): Boolean"),
    TakesNil(Method<TCustomImageList,
                    +[](TCustomImageList* L, Integer Index, TBitmap* Image) {
                      // TakesNil marks Image as a parameter that may come in as nil, hence the
                      // null test. A bad index is answered with False rather than an error: with
                      // three images 0 to 2 pass and 3 or -1 do not, and an empty list refuses
                      // every index. The test has to stay ahead of the call below.
                      if (!Image || Index < 0 || Index >= L->Count()) return false;
                      // The caller's own bitmap is passed in and no new one is made here. The True
                      // that follows says that the arguments passed the test above, not that the
                      // list reported anything.
                      L->GetBitmap(Index, Image);
                      return true;
                    }>("GetBitmap", "function(Index: Integer; Image: TBitmap): Boolean"),
             "Image"),
    Method<TCustomImageList, +[](TCustomImageList*) { return NewRecord<WPoint>(TPoint(0, 0)); }>("GetHotSpot",
                                                                                                "function: TPoint"),
    TakesNil(Method<TCustomImageList, &TCustomImageList::GetIcon>("GetIcon", "procedure(Index: Integer; Image: TIcon)"),
             "Image"),
    Method<TCustomImageList, +[](TCustomImageList*) { return Cardinal(0); }>("GetImageBitmap", "function: HBITMAP"),
    Method<TCustomImageList, +[](TCustomImageList*) { return Cardinal(0); }>("GetMaskBitmap", "function: HBITMAP"),
    Method<TCustomImageList, &LoadResource>("GetResource",
                                            "function(ResType: TResType; const Name: string; Width: Integer; "
                                            "LoadFlags: TLoadResources; MaskColor: TColor): Boolean"),
    Method<TCustomImageList, +[](TCustomImageList* L, Cardinal, Integer ResType, const AnsiString& Name, Integer Width,
                                 Integer Flags, Integer MaskColor) {
      // The instance is dropped here; the type and flags are passed on only to fill the parameters
      // of LoadResource, which ignores them. GetInstRes and GetResource thus do the same thing for
      // the same name, width and mask colour.
      return LoadResource(L, ResType, Name, Width, Flags, MaskColor);
    }>("GetInstRes", "function(Instance: Cardinal; ResType: TResType; const Name: string; Width: Integer; "
                     "LoadFlags: TLoadResources; MaskColor: TColor): Boolean"),
    Method<TCustomImageList, +[](TCustomImageList*) { return false; }>("HandleAllocated", "function: Boolean"),
    Method<TCustomImageList, &TCustomImageList::Insert>("Insert",
                                                        "procedure(Index: Integer; Image: TBitmap; Mask: TBitmap)"),
    Method<TCustomImageList, &TCustomImageList::InsertIcon>("InsertIcon", "procedure(Index: Integer; Image: TIcon)"),
    Method<TCustomImageList, +[](TCustomImageList* L, Integer Index, TBitmap* Image, Integer MaskColor) {
      // Declared as a procedure, so unlike AddMasked it gives the script no index back; the script
      // already knows the place, having named it.
      L->InsertMasked(Index, Image, MaskColor);
    }>("InsertMasked", "procedure(Index: Integer; Image: TBitmap; MaskColor: TColor)"),
    Method<TCustomImageList, &TCustomImageList::Move>("Move", "procedure(CurIndex: Integer; NewIndex: Integer)"),
    Method<TCustomImageList, +[](TCustomImageList* L, Integer ImageIndex, Integer Overlay) {
      // The list's own answer is returned, so a script can tell whether the overlay was accepted.
      // The overlay number is cast in the same way as for DrawOverlay.
      return L->Overlay(ImageIndex, TOverlay(Overlay));
    }>("Overlay", "function(ImageIndex: Integer; Overlay: TOverlay): Boolean"),
    Method<TCustomImageList, &TCustomImageList::RegisterChanges>("RegisterChanges", "procedure(Value: TChangeLink)"),
    Method<TCustomImageList, +[](TCustomImageList* L, Integer, const AnsiString& Name, Integer MaskColor) {
      // There is no width parameter in this form, so the strip is cut at the list's current Width.
      // A script has to set Width first: a strip 64 pixels wide gives four images at Width 16 but
      // two at Width 32.
      return L->GetResource(Name, L->Width(), MaskColor);
    }>("ResourceLoad", "function(ResType: TResType; const Name: string; MaskColor: TColor): Boolean"),
    Method<TCustomImageList,
           +[](TCustomImageList* L, Cardinal, Integer, const AnsiString& Name, Integer MaskColor) {
             // Instance and resource type are both unnamed and unused, which makes this the same
             // call as ResourceLoad, including its dependence on the current Width.
             return L->GetResource(Name, L->Width(), MaskColor);
           }>("ResInstLoad",
              "function(Instance: Cardinal; ResType: TResType; const Name: string; MaskColor: TColor): Boolean"),
    Method<TCustomImageList, &TCustomImageList::Replace>("Replace",
                                                         "procedure(Index: Integer; Image: TBitmap; Mask: TBitmap)"),
    Method<TCustomImageList, &TCustomImageList::ReplaceIcon>("ReplaceIcon", "procedure(Index: Integer; Image: TIcon)"),
    Method<TCustomImageList, +[](TCustomImageList* L, Integer Index, TBitmap* Image, Integer MaskColor) {
      // The index stays first and the colour last, as in InsertMasked; the image already at Index
      // is the one to be exchanged, so the script must name an existing one.
      L->ReplaceMasked(Index, Image, MaskColor);
    }>("ReplaceMasked", "procedure(Index: Integer; NewImage: TBitmap; MaskColor: TColor)"),
    Method<TCustomImageList, &TCustomImageList::UnRegisterChanges>("UnRegisterChanges",
                                                                   "procedure(Value: TChangeLink)"),

    Class<TChangeLink>(),
    Class<TCustomImageList>(),

    TypedConstant("dsFocus", 0, varByte),
    TypedConstant("dsSelected", 1, varByte),
    TypedConstant("dsNormal", 2, varByte),
    TypedConstant("dsTransparent", 3, varByte),
    TypedConstant("itImage", 0, varByte),
    TypedConstant("itMask", 1, varByte),
    TypedConstant("rtBitmap", 0, varByte),
    TypedConstant("rtCursor", 1, varByte),
    TypedConstant("rtIcon", 2, varByte),
    TypedConstant("lrDefaultColor", 0, varByte),
    TypedConstant("lrDefaultSize", 1, varByte),
    TypedConstant("lrFromFile", 2, varByte),
    TypedConstant("lrMap3DColors", 3, varByte),
    TypedConstant("lrTransparent", 4, varByte),
    TypedConstant("lrMonoChrome", 5, varByte),

    Property<TChangeLink, &TChangeLink::Sender, &TChangeLink::SetSender>("Sender", "TCustomImageList"),
    Property<TCustomImageList, &TCustomImageList::Count>("Count", "Integer"),
    Property<TCustomImageList, +[](TCustomImageList*) { return Cardinal(0); }>("Handle", "HImageList"),
    Property<TCustomImageList, &TCustomImageList::AllocBy, &TCustomImageList::SetAllocBy>("AllocBy", "Integer"),
    Property<TCustomImageList, +[](TCustomImageList* L) { return Integer(L->BlendColor()); },
             +[](TCustomImageList* L, Integer Value) { L->SetBlendColor(Value); }>("BlendColor", "TColor"),
    Property<TCustomImageList, +[](TCustomImageList* L) { return Integer(L->BkColor()); },
             +[](TCustomImageList* L, Integer Value) { L->SetBkColor(Value); }>("BkColor", "TColor"),
    Property<TCustomImageList, +[](TCustomImageList* L) { return Byte(L->DrawingStyle()); },
             +[](TCustomImageList* L, Integer Value) { L->SetDrawingStyle(TDrawingStyle(Value)); }>("DrawingStyle",
                                                                                                   "TDrawingStyle"),
    Property<TCustomImageList, &TCustomImageList::Height, &TCustomImageList::SetHeight>("Height", "Integer"),
    Property<TCustomImageList, +[](TCustomImageList* L) { return Byte(L->ImageType()); },
             +[](TCustomImageList* L, Integer Value) { L->SetImageType(TImageType(Value)); }>("ImageType",
                                                                                             "TImageType"),
    Property<TCustomImageList, &TCustomImageList::Masked, &TCustomImageList::SetMasked>("Masked", "Boolean"),
    Property<TCustomImageList, &TCustomImageList::ShareImages, &TCustomImageList::SetShareImages>("ShareImages",
                                                                                                 "Boolean"),
    Property<TCustomImageList, &TCustomImageList::Width, &TCustomImageList::SetWidth>("Width", "Integer"),
};

}  // namespace

// The unit is built at the first call and the same object is returned from then on, so callers may
// keep the reference. It is made from cEntries, which has static storage and so is there for the
// whole run.
const bind::TUnit& ImgList_2007() {
  static const bind::TUnit Unit{"ImgList_2007", cEntries};
  return Unit;
}

}  // namespace qw
