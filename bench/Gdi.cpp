// Drawing benchmarks: full-screen transfers, text, and lines far longer than the surface.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "platform/Gdi.h"

namespace {

using namespace qw;

// Times drawing calls against 32-bit in-memory bitmaps, so no window takes part. Each benchmark
// builds its surfaces, fonts and regions before the timing loop, leaving only the drawing calls in
// the measurement. A surface pairs a device context with the bitmap selected into it, starts out
// white and frees both when the benchmark returns.
struct TSurface {
  HDC DC;
  HBITMAP Bitmap;
  TSurface(int W, int H) {
    BITMAPINFO BI;
    BI.bmiHeader.biWidth = W;
    // A negative height makes the bitmap top-down, with row 0 at the top.
    BI.bmiHeader.biHeight = -H;
    BI.bmiHeader.biBitCount = 32;
    void* Bits;
    DC = CreateCompatibleDC(0);
    Bitmap = CreateDIBSection(DC, &BI, DIB_RGB_COLORS, &Bits, 0, 0);
    SelectObject(DC, Bitmap);
    PatBlt(DC, 0, 0, W, H, WHITENESS);
  }
  ~TSurface() {
    // The context goes first, because a bitmap still selected into one cannot be deleted.
    DeleteDC(DC);
    DeleteObject(Bitmap);
  }
};

void BitBlt1080p(benchmark::State& State) {
  TSurface Src(1920, 1080), Dst(1920, 1080);
  DWORD Rop = DWORD(State.range(0));
  for (auto _ : State) BitBlt(Dst.DC, 0, 0, 1920, 1080, Src.DC, 0, 0, Rop);
  State.SetItemsProcessed(State.iterations() * 1920 * 1080);
}
BENCHMARK(BitBlt1080p)->Arg(SRCCOPY)->Arg(SRCINVERT)->Arg(0x00E20746)->Unit(benchmark::kMillisecond);

void BitBlt1080pClipped(benchmark::State& State) {
  TSurface Src(1920, 1080), Dst(1920, 1080);
  HRGN R = CreateEllipticRgn(0, 0, 1920, 1080);
  SelectClipRgn(Dst.DC, R);
  for (auto _ : State) BitBlt(Dst.DC, 0, 0, 1920, 1080, Src.DC, 0, 0, SRCCOPY);
  DeleteObject(R);
  // Counts the full rectangle, including the corners outside the ellipse, so the rate compares
  // directly with the unclipped run.
  State.SetItemsProcessed(State.iterations() * 1920 * 1080);
}
BENCHMARK(BitBlt1080pClipped)->Unit(benchmark::kMillisecond);

void TextLines10000(benchmark::State& State) {
  TSurface S(1920, 1080);
  LOGFONT LF;
  LF.lfHeight = -13;
  std::strcpy(LF.lfFaceName, "Courier New");
  HFONT F = CreateFontIndirect(LF);
  SelectObject(S.DC, F);
  SetBkMode(S.DC, TRANSPARENT);
  const std::string Line = "procedure TForm1.Button1Click(Sender: TObject); begin ShowMessage('Hello'); end;";
  // Argument 0 times TextOut, 1 times DrawText with its measuring and ellipsis handling.
  bool Draw = State.range(0) == 0;
  for (auto _ : State) {
    for (int I = 0; I < 10000; ++I) {
      if (Draw) {
        TextOut(S.DC, 4, (I * 16) % 1064, Line.c_str(), int(Line.size()));
      } else {
        TRect R(4, (I * 16) % 1064, 1900, 1080);
        DrawText(S.DC, Line.c_str(), int(Line.size()), &R, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
      }
    }
  }
  // The font must leave the context before it is deleted, as the surface outlives it.
  SelectObject(S.DC, GetStockObject(SYSTEM_FONT));
  DeleteObject(F);
  State.SetItemsProcessed(State.iterations() * 10000);
}
BENCHMARK(TextLines10000)->Arg(0)->Arg(1)->ArgNames({"drawtext"})->Unit(benchmark::kMillisecond);

// A one-pixel line of the given length across a 10x10 surface, centred on it: the surface shows
// the same ten pixels whatever the length.
void LineAcrossSmallSurface(benchmark::State& State) {
  TSurface S(10, 10);
  const Int64 Half = State.range(0) / 2;
  // Computed in 64 bits, then clamped to int: length 1024 runs from -507 to 517, while 2^32 would
  // end at 2147483653 and is cut to 2147483647.
  const int From = int(std::max<Int64>(5 - Half, std::numeric_limits<int>::min()));
  const int To = int(std::min<Int64>(5 + Half, std::numeric_limits<int>::max()));
  for (auto _ : State) {
    // LineTo moves the current position to its end point, so each pass must set the start again.
    MoveToEx(S.DC, From, 0, nullptr);
    LineTo(S.DC, To, 9);
  }
}
BENCHMARK(LineAcrossSmallSurface)->Arg(1 << 10)->Arg(1 << 16)->Arg(1 << 22)->Arg(Int64(1) << 32)->Unit(benchmark::kMicrosecond);

}  // namespace
