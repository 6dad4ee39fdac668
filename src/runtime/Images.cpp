/*
 * Supplies a shared list of small images with an index for each document kind, and recolours
 * bitmaps to the system colours. A kind's bitmap is loaded from disk on first request, added to
 * the list, and its index cached by name; the list itself is created when first needed.
 * Recolouring runs a table of colour pairs through one of two methods: repainting the pixels of a
 * bitmap handle through a mask, or editing the colour table of a TBitmap.
 */
#include "runtime/Images.h"

#include <map>
#include <memory>

#include "base/Files.h"
#include "base/Strings.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "runtime/SpecialFolders.h"
#include "runtime/Startup.h"
#include "ui/Graphics.h"
#include "ui/ImgList.h"

namespace qw {

QW_CLASS_IMPL(TImageListForm, "Images")

TImageListForm::TImageListForm(TComponent* AOwner) : TDataModule(AOwner, 0) {
  Main_ImageList = new TImageList(this, 16, 16);
  Main_ImageList->SetName("Main_ImageList");
  Main_ImageList->SetMasked(true);
}

namespace {

TImageListForm* ImageListForm = nullptr;

struct TKindCache {
  std::map<AnsiString, Integer> Indexes;  // by the upper-cased kind name
};

// Held by pointer so that Finalize_Images can drop the cache and a later lookup can build a new
// one.
std::unique_ptr<TKindCache>& KindCache() {
  static std::unique_ptr<TKindCache> Cache;
  return Cache;
}

/// A kind name is one plain file name: no folders, no way out of the images folder.
bool PlainKindName(std::string_view Kind) {
  // An empty name would look for a file called just ".bmp", and an embedded zero byte would end
  // the path early in a call that takes a C string.
  return !Kind.empty() && Kind.find_first_of("/\\") == std::string_view::npos && Kind != "." && Kind != ".." &&
         Kind.find('\0') == std::string_view::npos;
}

}  // namespace

TImageListForm* CreateImageListForm() {
  // Overwrites the pointer without freeing an earlier form, so call it only when there is none, as
  // GetMainImageList does.
  ImageListForm = new TImageListForm(nullptr);
  return ImageListForm;
}

void FreeImageListForm() {
  delete ImageListForm;
  ImageListForm = nullptr;
}

TImageList* GetMainImageList() {
  if (!ImageListForm) CreateImageListForm();
  return ImageListForm->Main_ImageList;
}

Integer GetDocumentKindImageIndex(std::string_view KindName) {
  auto& Cache = KindCache();
  if (!Cache) Cache = std::make_unique<TKindCache>();
  // Note and NOTE share one cached image, while the file name below keeps the case of the request.
  const AnsiString Key = UpperCase(KindName);
  if (auto It = Cache->Indexes.find(Key); It != Cache->Indexes.end()) return It->second;
  // Unknown kinds would take the shell's icon for their extension; there is no shell icon list
  // here, so they are looked up among the bitmap files like any other kind.
  if (!PlainKindName(KindName)) return -1;
  AnsiString File = SpecialFolder_VerdaneSystemDocumentImages() + AnsiString(KindName) + ".bmp";
  if (!FileExists(File)) File = SpecialFolder_VerdaneSystemButtons() + AnsiString(KindName) + ".bmp";
  if (!FileExists(File)) return -1;
  TBitmap Bitmap;
  try {
    Bitmap.LoadFromFile(File);
  } catch (const Exception&) {
    return -1;
  }
  const Integer Index = GetMainImageList()->AddMasked(&Bitmap, Bitmap.TransparentColor());
  // Only successes are cached, so a kind whose bitmap appears later is found by the next call.
  if (Index >= 0) Cache->Indexes[Key] = Index;
  return Index;
}

void ChangeBitmapColor(HBITMAP Bitmap, TColor OldColor, TColor NewColor) {
  BITMAP Info;
  if (!Bitmap || !GetObject(Bitmap, sizeof Info, &Info)) return;
  const HDC Screen = GetDC(0);
  const HDC DC = CreateCompatibleDC(Screen), MaskDC = CreateCompatibleDC(Screen);
  ReleaseDC(0, Screen);
  const HBITMAP Mask = CreateBitmap(Info.bmWidth, Info.bmHeight, 1, 1, nullptr);
  if (DC && MaskDC && Mask) {
    // GDI lets a bitmap be selected into one DC at a time, so the caller must not hold it selected
    // elsewhere.
    const HGDIOBJ OldBitmap = SelectObject(DC, Bitmap), OldMask = SelectObject(MaskDC, Mask);
    // Pixels of the old colour become 1 in the mask.
    SetBkColor(DC, COLORREF(OldColor));
    BitBlt(MaskDC, 0, 0, Info.bmWidth, Info.bmHeight, DC, 0, 0, SRCCOPY);
    // Where the mask is 1 the pixel takes the brush: D xor (S and (P xor D)).
    SetBkColor(DC, COLORREF(clWhite));
    // A one-bit source takes the target's background colour for 1 and its text colour for 0, so
    // white and black make S all ones or all zeros.
    SetTextColor(DC, COLORREF(clBlack));
    const HBRUSH Brush = CreateSolidBrush(COLORREF(NewColor));
    const HGDIOBJ OldBrush = SelectObject(DC, Brush);
    // For a channel with D = C0 and P = F0 in hex, P xor D is 30. With S all ones the result is C0
    // xor 30 = F0, the brush; with S zero it stays C0.
    BitBlt(DC, 0, 0, Info.bmWidth, Info.bmHeight, MaskDC, 0, 0, 0xE20746);
    // The old objects go back first: GDI does not delete a brush or bitmap that is still selected,
    // and the caller needs its bitmap free again.
    SelectObject(DC, OldBrush);
    DeleteObject(Brush);
    SelectObject(MaskDC, OldMask);
    SelectObject(DC, OldBitmap);
  }
  // Outside the block, so that what was created is freed even when one of the three could not be.
  if (Mask) DeleteObject(Mask);
  if (MaskDC) DeleteDC(MaskDC);
  if (DC) DeleteDC(DC);
}

namespace {

constexpr TColor Magenta = 0xFF00FF, LightGrey = 0xBFBFBF, Silver = 0xC0C0C0, Grey = 0x808080, White = 0xFFFFFF;

struct TMapping {
  TColor From;
  int To;  // a system colour index
};

constexpr TMapping ButtonFaceMappings[] = {{Magenta, COLOR_BTNFACE},
                                           {LightGrey, COLOR_BTNFACE},
                                           {Silver, COLOR_BTNFACE},
                                           {Grey, COLOR_BTNSHADOW},
                                           {White, COLOR_BTNHIGHLIGHT}};
constexpr TMapping TreeMappings[] = {
    {LightGrey, COLOR_BTNFACE}, {Silver, COLOR_BTNFACE}, {Grey, COLOR_BTNSHADOW}, {Magenta, COLOR_WINDOW}};

template <typename F, size_t N>
void ApplyMappings(const TMapping (&Mappings)[N], F Change) {
  // Rows run in order, each on the outcome of the one before. If the button face is white, magenta
  // first turns white and then, by the last row of ButtonFaceMappings, takes the highlight colour.
  for (const TMapping& M : Mappings) Change(M.From, TColor(GetSysColor(M.To)));
}

}  // namespace

void ChangeBitmapToButtonFace(HBITMAP Bitmap) {
  ApplyMappings(ButtonFaceMappings, [&](TColor From, TColor To) { ChangeBitmapColor(Bitmap, From, To); });
}

void ChangeTreeBitmapToCurrentSetting(HBITMAP Bitmap) {
  ApplyMappings(TreeMappings, [&](TColor From, TColor To) { ChangeBitmapColor(Bitmap, From, To); });
}

void ReplaceBitmapColor(TBitmap* Bitmap, TColor OldColor, TColor NewColor) {
  if (!Bitmap || Bitmap->Empty()) return;
  // The bitmap's own canvas holds it selected.
  const HDC DC = Bitmap->Canvas()->Handle();
  RGBQUAD Table[256];
  // A bitmap without a colour table, such as one of 24 bits a pixel, gives 0 here and stays as it
  // is.
  const UINT Count = GetDIBColorTable(DC, 0, 256, Table);
  for (UINT I = 0; I < Count; ++I) {
    RGBQUAD& E = Table[I];
    // TColor has red in its low byte, so 0x0000FF matches an entry with rgbRed 255 and the other
    // two 0.
    if (E.rgbRed == (OldColor & 0xFF) && E.rgbGreen == ((OldColor >> 8) & 0xFF) &&
        E.rgbBlue == ((OldColor >> 16) & 0xFF)) {
      E.rgbRed = Byte(NewColor), E.rgbGreen = Byte(NewColor >> 8), E.rgbBlue = Byte(NewColor >> 16);
      // Writing one entry recolours every pixel that refers to it. Only the first matching entry
      // is changed.
      SetDIBColorTable(DC, I, 1, &E);
      break;
    }
  }
}

// Needs a bitmap with a colour table, unlike ChangeBitmapToButtonFace, which repaints pixels.
void UpdateBitmapWithSchemeColors(TBitmap* Bitmap) {
  ApplyMappings(ButtonFaceMappings, [&](TColor From, TColor To) { ReplaceBitmapColor(Bitmap, From, To); });
}

void UpdateTreeBitmapWithSchemeColors(TBitmap* Bitmap) {
  ApplyMappings(TreeMappings, [&](TColor From, TColor To) { ReplaceBitmapColor(Bitmap, From, To); });
}

void Finalize_Images() {
  FreeImageListForm();
  // The cached indexes belong to the list just freed and would mean nothing in a new one.
  KindCache().reset();
}

}  // namespace qw
