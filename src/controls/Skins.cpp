#include "controls/Skins.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/Streams.h"
#include "base/Strings.h"
#include "controls/AlphaImage.h"
#include "controls/Startup.h"
#include "controls/Utils.h"
#include "ui/Graphics.h"

namespace qw {

namespace {

/// An RGB triple as written in the skins below.
struct TRgb {
  Byte R, G, B;
};

TRgb Mix(TRgb A, TRgb B, double F) {
  auto C = [F](Byte X, Byte Y) { return Byte(std::lround(X + (Y - X) * F)); };
  return {C(A.R, B.R), C(A.G, B.G), C(A.B, B.B)};
}

/// Straight pixels, top row first, drawn by hand; alpha 0 is transparent.
class TSkin {
public:
  TSkin(int W, int H) : FW(W), FH(H), FPixels(size_t(W) * H, 0) {}
  int Width() const { return FW; }
  int Height() const { return FH; }

  void Put(int X, int Y, TRgb C, Byte A = 255) {
    if (X < 0 || Y < 0 || X >= FW || Y >= FH) return;
    FPixels[size_t(Y) * FW + X] = DWORD(A) << 24 | DWORD(C.R) << 16 | DWORD(C.G) << 8 | C.B;
  }
  void Clear(int X, int Y) { Put(X, Y, {0, 0, 0}, 0); }
  /// Fills [L, R) x [T, B).
  void Fill(int L, int T, int R, int B, TRgb C, Byte A = 255) {
    for (int Y = T; Y < B; ++Y)
      for (int X = L; X < R; ++X) Put(X, Y, C, A);
  }
  void VGradient(int L, int T, int R, int B, TRgb Top, TRgb Bottom) {
    for (int Y = T; Y < B; ++Y) Fill(L, Y, R, Y + 1, Mix(Top, Bottom, B - T > 1 ? double(Y - T) / (B - T - 1) : 0));
  }
  void HGradient(int L, int T, int R, int B, TRgb Left, TRgb Right) {
    for (int X = L; X < R; ++X) Fill(X, T, X + 1, B, Mix(Left, Right, R - L > 1 ? double(X - L) / (R - L - 1) : 0));
  }
  /// The outline of [L, R) x [T, B), its four corner pixels left out when Round.
  void Frame(int L, int T, int R, int B, TRgb C, bool Round = false) {
    for (int X = L; X < R; ++X) Put(X, T, C), Put(X, B - 1, C);
    for (int Y = T; Y < B; ++Y) Put(L, Y, C), Put(R - 1, Y, C);
    if (Round)
      for (auto [X, Y] : {std::pair{L, T}, {R - 1, T}, {L, B - 1}, {R - 1, B - 1}}) Clear(X, Y);
  }
  /// Both end points drawn.
  void Line(int X0, int Y0, int X1, int Y1, TRgb C, Byte A = 255) {
    const int DX = std::abs(X1 - X0), DY = -std::abs(Y1 - Y0), SX = X0 < X1 ? 1 : -1, SY = Y0 < Y1 ? 1 : -1;
    int E = DX + DY;
    for (;;) {
      Put(X0, Y0, C, A);
      if (X0 == X1 && Y0 == Y1) break;
      const int E2 = 2 * E;
      if (E2 >= DY) E += DY, X0 += SX;
      if (E2 <= DX) E += DX, Y0 += SY;
    }
  }
  /// Copies Source's pixels to (X, Y).
  void Paste(const TSkin& Source, int X, int Y) {
    for (int SY = 0; SY < Source.FH; ++SY)
      for (int SX = 0; SX < Source.FW; ++SX) {
        const DWORD P = Source.FPixels[size_t(SY) * Source.FW + SX];
        if (X + SX < FW && Y + SY < FH) FPixels[size_t(Y + SY) * FW + X + SX] = P;
      }
  }
  /// The picture mirrored at its diagonal: columns become rows, so what points down points right
  /// and the light top-left edges stay top-left.
  TSkin Transposed() const {
    TSkin T(FH, FW);
    for (int Y = 0; Y < FH; ++Y)
      for (int X = 0; X < FW; ++X) T.FPixels[size_t(X) * T.FW + Y] = FPixels[size_t(Y) * FW + X];
    return T;
  }
  /// The W x H part at (X, Y).
  TSkin Cell(int X, int Y, int W, int H) const {
    TSkin T(W, H);
    for (int R = 0; R < H; ++R)
      for (int C = 0; C < W; ++C) T.FPixels[size_t(R) * W + C] = FPixels[size_t(Y + R) * FW + X + C];
    return T;
  }
  TSkin Flipped() const {
    TSkin T(FW, FH);
    for (int Y = 0; Y < FH; ++Y) std::copy_n(&FPixels[size_t(Y) * FW], FW, &T.FPixels[size_t(FH - 1 - Y) * FW]);
    return T;
  }

  /// The compressed alpha format of the picture (premultiplied section, bottom row first).
  std::string Compressed() const {
    TAlphaSection S = xp::CreateAlphaDIB(FW, FH);
    for (int Y = 0; Y < FH; ++Y)
      for (int X = 0; X < FW; ++X) {
        const DWORD P = FPixels[size_t(Y) * FW + X];
        const DWORD A = P >> 24;
        auto Pre = [A](DWORD C) { return (C * A + 127) / 255; };
        S.Bits[size_t(FH - 1 - Y) * FW + X] =
            A << 24 | Pre((P >> 16) & 0xFF) << 16 | Pre((P >> 8) & 0xFF) << 8 | Pre(P & 0xFF);
      }
    TStringStream Out("");
    xp::WriteAlphaStream(&Out, S);
    DeleteObject(S.Handle);
    return Out.DataString();
  }

private:
  int FW, FH;
  std::vector<DWORD> FPixels;
};

// ---- The window frame

constexpr TRgb cWhite{255, 255, 255}, cBlack{0, 0, 0}, cSilver{192, 192, 192}, cGrey{128, 128, 128};

/// The two halves of a frame piece: the active one above the inactive one.
TSkin FramePiece(int W, int H, void (*Draw)(TSkin&, int Top, int H, bool Active)) {
  TSkin S(W, 2 * H);
  Draw(S, 0, H, true);
  Draw(S, H, H, false);
  return S;
}

TRgb FrameBlue(bool Active, double F) {
  return Active ? Mix({0, 84, 227}, {0, 61, 204}, F) : Mix({122, 150, 223}, {157, 185, 235}, F);
}

void DrawCaptionHalf(TSkin& S, int Top, int H, bool Active) {
  const int W = S.Width();
  for (int Y = 0; Y < H; ++Y) {
    TRgb C = FrameBlue(Active, double(Y) / (H - 1));
    if (Y == 1 || Y == 2) C = Mix(C, cWhite, Y == 1 ? 0.45 : 0.25);  // the light band under the top edge
    S.Fill(0, Top + Y, W, Top + Y + 1, C);
  }
  const TRgb Edge = Active ? TRgb{0, 25, 207} : TRgb{92, 120, 200};
  S.Fill(0, Top, W, Top + 1, Edge);
  S.Fill(0, Top, 1, Top + H, Edge);
  S.Fill(W - 1, Top, W, Top + H, Edge);
  // The rounded top corners.
  for (auto [X, Y] : {std::pair{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}})
    S.Clear(X, Top + Y), S.Clear(W - 1 - X, Top + Y);
}

void DrawSideHalf(TSkin& S, int Top, int H, bool Active) {
  for (int X = 0; X < S.Width(); ++X) {
    const TRgb C = X == 0 ? (Active ? TRgb{0, 25, 207} : TRgb{92, 120, 200}) : FrameBlue(Active, double(X) / S.Width());
    S.Fill(X, Top, X + 1, Top + H, C);
  }
}

void DrawBottomHalf(TSkin& S, int Top, int H, bool Active) {
  for (int Y = 0; Y < H; ++Y) {
    const TRgb C = Y == H - 1 ? (Active ? TRgb{0, 25, 207} : TRgb{92, 120, 200}) : FrameBlue(Active, double(Y) / H);
    S.Fill(0, Top + Y, S.Width(), Top + Y + 1, C);
  }
}

/// Eight cells of Size x Size (active normal, hot, pressed, disabled, then inactive) of a rounded
/// button face in the four colours.
TSkin ButtonFaces(int Size, const TRgb (&Faces)[4]) {
  TSkin S(Size, 8 * Size);
  for (int Cell = 0; Cell < 8; ++Cell) {
    const bool Active = Cell < 4;
    TRgb Face = Faces[Cell % 4];
    if (!Active) Face = Mix(Face, cWhite, 0.35);
    const int T = Cell * Size;
    S.VGradient(1, T + 1, Size - 1, T + Size - 1, Mix(Face, cWhite, 0.3), Face);
    S.Frame(0, T, Size, T + Size, cWhite, true);
  }
  return S;
}

/// Eight glyph cells of 13 x 13; Draw marks one cell in a colour.
TSkin GlyphCells(void (*Draw)(TSkin&, int Top, TRgb C)) {
  TSkin S(13, 8 * 13);
  for (int Cell = 0; Cell < 8; ++Cell) {
    const bool Disabled = Cell % 4 == 3;
    const TRgb C = Disabled ? TRgb{200, 210, 235} : cWhite;
    Draw(S, Cell * 13, C);
  }
  return S;
}

void CloseGlyph(TSkin& S, int T, TRgb C) {
  for (int D = 0; D < 2; ++D) {
    S.Line(2 + D, T + 2, 9 + D, T + 10, C);
    S.Line(9 + D, T + 2, 2 + D, T + 10, C);
  }
}
void HelpGlyph(TSkin& S, int T, TRgb C) {
  S.Fill(4, T + 2, 9, T + 4, C);
  S.Fill(8, T + 3, 10, T + 6, C);
  S.Fill(6, T + 5, 9, T + 7, C);
  S.Fill(6, T + 7, 8, T + 8, C);
  S.Fill(6, T + 9, 8, T + 11, C);
}
void MaxGlyph(TSkin& S, int T, TRgb C) {
  S.Frame(2, T + 2, 11, T + 11, C);
  S.Fill(2, T + 3, 11, T + 4, C);
}
void MinGlyph(TSkin& S, int T, TRgb C) { S.Fill(2, T + 8, 8, T + 11, C); }
void RestoreGlyph(TSkin& S, int T, TRgb C) {
  S.Frame(4, T + 1, 12, T + 8, C);
  S.Fill(4, T + 2, 12, T + 3, C);
  S.Fill(1, T + 4, 9, T + 12, {0, 0, 0}, 0);
  S.Frame(1, T + 4, 9, T + 12, C);
  S.Fill(1, T + 5, 9, T + 6, C);
}

// ---- Tabs

constexpr TRgb cTabBorder{145, 155, 156}, cTabFace{252, 252, 254}, cTabHot{255, 200, 60}, cTabFocus{33, 161, 33};

/// Five cells of 18 x 18 (normal, hot, selected, disabled, focused); First and Last reach the tab's
/// left or right edge down to the foot of the cell.
TSkin TabCells(bool First, bool Last) {
  TSkin S(18, 90);
  for (int Cell = 0; Cell < 5; ++Cell) {
    const int T = Cell * 18;
    const bool Selected = Cell == 2 || Cell == 4;
    if (Cell == 3) S.Fill(1, T + 1, 17, T + 18, {244, 243, 238});
    else if (Selected) S.Fill(1, T + 1, 17, T + 18, cTabFace);
    else S.VGradient(1, T + 1, 17, T + 18, cWhite, {236, 235, 230});
    S.Frame(0, T, 18, T + 18, Cell == 3 ? TRgb{201, 199, 186} : cTabBorder, true);
    // The foot stays open towards the pane, except where the first or last tab meets its edge.
    S.Fill(First ? 1 : 0, T + 17, Last ? 17 : 18, T + 18, Selected ? cTabFace : TRgb{236, 235, 230});
    if (Cell == 1 || Selected) {
      const TRgb Top = Cell == 4 ? cTabFocus : cTabHot;
      S.Fill(1, T, 17, T + 1, Mix(Top, cBlack, 0.15));
      S.Fill(1, T + 1, 17, T + 3, Top);
    }
  }
  return S;
}

TSkin TabPane() {
  TSkin S(48, 48);
  S.Fill(1, 1, 47, 47, cTabFace);
  S.Frame(0, 0, 48, 48, cTabBorder);
  S.Fill(2, 46, 47, 47, {208, 206, 191});  // the shadow along the bottom and right
  S.Fill(46, 2, 47, 47, {208, 206, 191});
  return S;
}

// ---- Track bar

TSkin SliderTrack() {
  TSkin S(5, 5);
  S.Fill(1, 1, 4, 4, {244, 244, 240});
  S.Frame(0, 0, 5, 5, {176, 176, 167}, true);
  return S;
}

enum TThumbKind { tkDown, tkUp, tkPlain };

/// A horizontal bar's thumb of 11 x 21 in the five states stacked (normal, hot, dragged, focused,
/// disabled); a pointed end below (down) or above (up).
TSkin XPThumbs(TThumbKind Kind) {
  TSkin S(11, 105);
  const TRgb Borders[5] = {{28, 81, 128}, {255, 180, 60}, {28, 81, 128}, {33, 161, 33}, {201, 199, 186}};
  for (int Cell = 0; Cell < 5; ++Cell) {
    TSkin C(11, 21);
    const TRgb Top = Cell == 4 ? TRgb{245, 244, 234} : cWhite;
    const TRgb Bottom = Cell == 2 ? TRgb{206, 206, 195} : Cell == 4 ? TRgb{245, 244, 234} : TRgb{226, 225, 217};
    const int Body = Kind == tkPlain ? 21 : 16;
    C.VGradient(1, 1, 10, Body - 1, Top, Bottom);
    C.Frame(0, 0, 11, Body, Borders[Cell], true);
    if (Kind != tkPlain) {
      // The point: five rows narrowing to the middle.
      C.Fill(0, Body - 1, 11, Body, {0, 0, 0}, 0);
      for (int R = 0; R < 5; ++R) {
        const int L = R + 1, Rt = 9 - R;
        C.Fill(L, Body - 1 + R, Rt + 1, Body + R, Bottom);
        C.Put(L - 1, Body - 1 + R, Borders[Cell]);
        C.Put(Rt + 1, Body - 1 + R, Borders[Cell]);
      }
      C.Put(5, 20, Borders[Cell]);
    }
    if (Kind == tkUp) C = C.Flipped();
    S.Paste(C, 0, Cell * 21);
  }
  return S;
}

/// The classic thumb of a horizontal bar, 9 x 20, in two cells side by side: raised, and with the
/// checked face of a thumb that is dragged or disabled; in white, silver, grey and black, which
/// the library maps to the system's button colours.
TSkin StdThumbs(TThumbKind Kind) {
  TSkin S(18, 20);
  for (int Cell = 0; Cell < 2; ++Cell) {
    TSkin C(9, 20);
    const int Body = Kind == tkPlain ? 20 : 16;
    C.Fill(0, 0, 9, Body, cSilver);
    if (Cell == 1)
      for (int Y = 2; Y < Body - 2; ++Y)
        for (int X = 2 + (Y % 2); X < 7; X += 2) C.Put(X, Y, cWhite);
    C.Fill(0, 0, 8, 1, cWhite);
    C.Fill(0, 0, 1, Body - 1, cWhite);
    C.Fill(8, 0, 9, Body, cBlack);
    C.Fill(7, 1, 8, Body - 1, cGrey);
    if (Kind == tkPlain) {
      C.Fill(0, 19, 9, 20, cBlack);
      C.Fill(1, 18, 8, 19, cGrey);
    } else {
      for (int R = 0; R < 4; ++R) {
        C.Fill(R + 1, Body + R, 8 - R, Body + R + 1, cSilver);
        C.Put(R, Body + R, cWhite);
        C.Put(8 - R, Body + R, cBlack);
        C.Put(7 - R, Body + R, cGrey);
      }
    }
    if (Kind == tkUp) C = C.Flipped();
    S.Paste(C, Cell * 9, 0);
  }
  return S;
}


/// The thumbs of a vertical bar: each cell of the horizontal ones transposed (a W x H cell becomes
/// H x W), the XP cells stacked downwards, the classic ones side by side.
TSkin TransposeCells(const TSkin& Source, int CellW, int CellH, int Count, bool Stacked) {
  TSkin Out(Stacked ? CellH : CellH * Count, Stacked ? CellW * Count : CellW);
  for (int I = 0; I < Count; ++I) {
    const TSkin T = Source.Cell(Stacked ? 0 : I * CellW, Stacked ? I * CellH : 0, CellW, CellH).Transposed();
    Out.Paste(T, Stacked ? 0 : I * CellH, Stacked ? I * CellW : 0);
  }
  return Out;
}

// ---- Progress bar

constexpr TRgb cChunkLight{142, 230, 148}, cChunk{44, 190, 60};

/// A horizontal chunk cell, 10 x 12: 8 columns of green lit in the middle, then 2 clear ones.
TSkin ProgressChunk() {
  TSkin S(10, 12);
  for (int Y = 0; Y < 12; ++Y) {
    const double F = std::abs(Y - 5.5) / 5.5;
    S.Fill(0, Y, 8, Y + 1, Mix(cChunkLight, cChunk, F));
  }
  return S;
}

/// The bar behind the chunks, 9 x 19: a rounded frame around a white trough.
TSkin ProgressBar() {
  TSkin S(9, 19);
  S.VGradient(1, 1, 8, 18, {236, 236, 236}, cWhite);
  S.Frame(0, 0, 9, 19, {104, 104, 104}, true);
  S.Fill(1, 1, 8, 2, {190, 190, 190});
  return S;
}

// ---- Push button

/// Four cells of 20 x 23 (normal, hot, pressed, disabled).
TSkin PushButtonFaces() {
  TSkin S(20, 92);
  for (int Cell = 0; Cell < 4; ++Cell) {
    const int T = Cell * 23;
    const bool Disabled = Cell == 3;
    if (Disabled) S.Fill(1, T + 1, 19, T + 22, {245, 244, 234});
    else if (Cell == 2) S.VGradient(1, T + 1, 19, T + 22, {226, 225, 218}, {242, 241, 238});
    else S.VGradient(1, T + 1, 19, T + 22, cWhite, {236, 235, 230});
    if (Cell == 1) {
      S.Frame(1, T + 1, 19, T + 22, {248, 179, 48});
      S.Frame(2, T + 2, 18, T + 21, {253, 216, 137});
    }
    S.Frame(0, T, 20, T + 23, Disabled ? TRgb{201, 199, 186} : TRgb{0, 60, 116}, true);
  }
  return S;
}

// ---- The scroll box's arrows: 9 x 4, black on white (white is transparent).

TBitmap* Arrow(bool Up) {
  auto* B = new TBitmap();
  B->SetSize(9, 4);
  TCanvas* C = B->Canvas();
  C->Brush()->SetColor(clWhite);
  C->FillRect({0, 0, 9, 4});
  for (int R = 0; R < 4; ++R) {
    const int Y = Up ? 3 - R : R;
    C->Brush()->SetColor(clBlack);
    C->FillRect({1 + R, Y, 8 - R, Y + 1});
  }
  return B;
}

// ---- Registration

std::map<std::string, std::string>& Store() {
  static std::map<std::string, std::string> S;  // the resources point into these
  return S;
}

void Add(const std::string& Name, std::string_view Type, std::string Data) {
  std::string& Kept = Store()[Name + "/" + std::string(Type)] = std::move(Data);
  RegisterResource(Name, Type, {reinterpret_cast<const Byte*>(Kept.data()), Kept.size()});
}

void AddSkin(const std::string& Name, const TSkin& S) { Add(Name, RT_RCDATA, S.Compressed()); }

/// The thumbs pointing down, up and nowhere, and the same turned to point right, left and nowhere.
void AddThumbs(const std::string& Prefix, TSkin (*Make)(TThumbKind), int CellW, int CellH, int Count, bool Stacked) {
  const char* Names[][2] = {{"DOWN", "RIGHT"}, {"UP", "LEFT"}, {"HORZ", "VERT"}};
  for (TThumbKind Kind : {tkDown, tkUp, tkPlain}) {
    const TSkin S = Make(Kind);
    AddSkin(Prefix + "THUMB" + Names[Kind][0], S);
    AddSkin(Prefix + "THUMB" + Names[Kind][1], TransposeCells(S, CellW, CellH, Count, Stacked));
  }
}

struct TCachedImage {
  std::unique_ptr<TAlphaImage> Image;
  bool SysColored = false;
};
std::map<std::string, TCachedImage, std::less<>>& Cache() {
  static std::map<std::string, TCachedImage, std::less<>> C;
  return C;
}

bool GRegistered = false;

}  // namespace

void RegisterXPSkinImages() {
  if (GRegistered) return;
  GRegistered = true;
  AddSkin("FRAMECAPTION", FramePiece(66, 29, DrawCaptionHalf));
  AddSkin("FRAMEBOTTOM", FramePiece(49, 5, DrawBottomHalf));
  AddSkin("FRAMELEFT", FramePiece(5, 31, DrawSideHalf));
  TSkin Right = FramePiece(5, 31, DrawSideHalf);
  AddSkin("FRAMERIGHT", Right.Transposed().Flipped().Transposed());  // the dark edge outside, on the right
  AddSkin("CAPTIONBUTTON", ButtonFaces(21, {{40, 110, 245}, {80, 150, 255}, {20, 70, 200}, {100, 140, 220}}));
  AddSkin("CLOSEBUTTON", ButtonFaces(21, {{224, 80, 40}, {240, 120, 80}, {170, 45, 20}, {150, 160, 190}}));
  AddSkin("CLOSEBUTTONGLYPH", GlyphCells(CloseGlyph));
  AddSkin("HELPBUTTONGLYPH", GlyphCells(HelpGlyph));
  AddSkin("MAXBUTTONGLYPH", GlyphCells(MaxGlyph));
  AddSkin("MINBUTTONGLYPH", GlyphCells(MinGlyph));
  AddSkin("RESTOREBUTTONGLYPH", GlyphCells(RestoreGlyph));

  AddSkin("TABPANEEDGE", TabPane());
  AddSkin("TABITEMTOP", TabCells(false, false));
  AddSkin("TABITEMTOPLEFT", TabCells(true, false));
  AddSkin("TABITEMTOPRIGHT", TabCells(false, true));
  AddSkin("TABITEMTOPBOTH", TabCells(true, true));

  AddSkin("XPSLIDERTRACK", SliderTrack());
  AddThumbs("XP", XPThumbs, 11, 21, 5, true);
  AddThumbs("STD", StdThumbs, 9, 20, 2, false);

  AddSkin("XPPROGRESSCHUNKHORZ", ProgressChunk());
  AddSkin("XPPROGRESSCHUNKVERT", ProgressChunk().Transposed().Flipped());  // the gap above the chunk
  AddSkin("XPPROGRESSBARHORZ", ProgressBar());
  AddSkin("XPPROGRESSBARVERT", ProgressBar().Transposed());
  AddSkin("XPPUSHBUTTON", PushButtonFaces());

  for (bool UpArrow : {true, false}) {
    std::unique_ptr<TBitmap> B(Arrow(UpArrow));
    TStringStream S("");
    B->SaveToStream(&S);
    Add(UpArrow ? "ARROWUP" : "ARROWDOWN", "BITMAP", S.DataString());
  }
}

TAlphaImage* XPSkinImage(std::string_view Name, bool SysColored) {
  auto& C = Cache();
  if (auto It = C.find(Name); It != C.end()) return It->second.Image.get();
  RegisterXPSkinImages();
  TCachedImage Entry;
  Entry.SysColored = SysColored;
  if (SysColored) {
    TAlphaImage* Image = nullptr;
    LoadSysColorAlphaImage(Image, Name);
    Entry.Image.reset(Image);
  } else {
    Entry.Image.reset(TAlphaImage::CreateFromResource(Name));
  }
  return C.emplace(std::string(Name), std::move(Entry)).first->second.Image.get();
}

void Finalize_XPSkins() {
  auto& Images = SysColorImages();
  for (auto& [Name, Entry] : Cache())
    if (Entry.SysColored) std::erase(Images, Entry.Image.get());
  Cache().clear();
}

}  // namespace qw
