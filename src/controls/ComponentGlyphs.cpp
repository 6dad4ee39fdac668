/*
 * Draws a 32 by 32 picture for a component class. The class name is searched for keywords to pick
 * a motif, and the index alone picks the accent colour, so two classes with the same motif differ
 * by accent. The background is painted first, then the motif's shapes from back to front, at
 * offsets from the glyph's top-left corner. Nothing is kept between calls; what carries over from
 * one shape to the next is the canvas's pen and brush.
 */
#include "controls/ComponentGlyphs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

#include "base/Strings.h"
#include "ui/Graphics.h"

namespace qw {

namespace {

// The pictures that can be drawn. Each value needs its own case in DrawComponentGlyph, whose
// switch has no default: a value without a case would leave only the plain background.
enum class TMotif {
  Tabs, Menu, Label, Memo, Edit, Button, Check, RadioGroup, Radio, List, Tree, Combo, ScrollBar, ScrollBox,
  Panel, Image, Shape, Timer, Dialog, Progress, Gauge, Slider, Spin, Splitter, Status, Grid, Graph, Digits,
  Terminal, Link, Calendar, Media, Action, Component
};

/// The motif of a class: the first keyword its name holds (letter case ignored).
TMotif MotifOf(std::string_view ClassName) {
  // The keywords are matched by case-sensitive search, so the name is lowered here and the table
  // must stay in lower case.
  const AnsiString N = LowerCase(ClassName);
  // Table order decides, not the position in the name, so a longer or more telling keyword must
  // stand before one it contains or may appear with. "TRadioGroup" stops at "radiogroup" before
  // "radio" and "group" are tried, "TStatusBar" at "status" before "bar", and "TLabeledEdit" at
  // "edit" although "label" comes earlier in the name. Check existing names when inserting a row.
  static constexpr std::pair<const char*, TMotif> Keys[] = {
      {"pagecontrol", TMotif::Tabs}, {"tabcontrol", TMotif::Tabs},   {"tabset", TMotif::Tabs},
      {"notebook", TMotif::Tabs},    {"headercontrol", TMotif::Tabs}, {"menu", TMotif::Menu},
      {"dialog", TMotif::Dialog},    {"memo", TMotif::Memo},         {"richedit", TMotif::Memo},
      {"terminal", TMotif::Terminal}, {"radiogroup", TMotif::RadioGroup}, {"radio", TMotif::Radio},
      {"check", TMotif::Check},      {"combo", TMotif::Combo},       {"historyedit", TMotif::Combo},
      {"spin", TMotif::Spin},        {"updown", TMotif::Spin},       {"edit", TMotif::Edit},
      {"mask", TMotif::Edit},        {"hotkey", TMotif::Edit},       {"datetime", TMotif::Calendar},
      {"calendar", TMotif::Calendar}, {"button", TMotif::Button},    {"btn", TMotif::Button},
      {"treeview", TMotif::Tree},    {"directorylist", TMotif::Tree}, {"list", TMotif::List},
      {"scrollbar", TMotif::ScrollBar}, {"scrollbox", TMotif::ScrollBox}, {"pagescroller", TMotif::ScrollBox},
      {"splitter", TMotif::Splitter}, {"status", TMotif::Status},   {"progress", TMotif::Progress},
      {"gauge", TMotif::Gauge},      {"knob", TMotif::Gauge},        {"track", TMotif::Slider},
      {"grid", TMotif::Grid},        {"graph", TMotif::Graph},       {"led", TMotif::Digits},
      {"numeric", TMotif::Digits},   {"digit", TMotif::Digits},      {"link", TMotif::Link},
      {"manager", TMotif::Link},     {"timer", TMotif::Timer},       {"animate", TMotif::Media},
      {"media", TMotif::Media},      {"action", TMotif::Action},     {"image", TMotif::Image},
      {"paintbox", TMotif::Image},   {"background", TMotif::Image},  {"shape", TMotif::Shape},
      {"bevel", TMotif::Shape},      {"label", TMotif::Label},       {"caption", TMotif::Label},
      {"silkscreen", TMotif::Label}, {"text", TMotif::Label},        {"panel", TMotif::Panel},
      {"group", TMotif::Panel},      {"bar", TMotif::Panel},         {"drive", TMotif::Combo},
      {"filter", TMotif::Combo},
  };
  for (const auto& [Key, Motif] : Keys)
    if (N.find(Key) != AnsiString::npos) return Motif;
  // No keyword matched, which includes an empty name: the generic picture is used.
  return TMotif::Component;
}

// Packs red into the low byte and blue into the third. Nothing is clamped, so each part must be 0
// to 255 or it spills into its neighbour.
TColor Rgb(Integer R, Integer G, Integer B) { return TColor(R | (G << 8) | (B << 16)); }

}  // namespace

// Converts hue, saturation and brightness to RGB; the index is expected to be zero or more. Index
// 0 has hue 0 and brightness 0.80, giving (204, 51, 51). Index 1 has hue 137.508 degrees, which is
// 2.29 sixths of the circle, and brightness 0.62, giving (40, 158, 74).
Integer ComponentGlyphAccent(Integer Index) {
  // Hues a golden angle apart, in three bands of brightness: each index its own colour.
  const double Hue = std::fmod(Index * 137.508, 360.0) / 60.0;
  // Brightness cycles with Index modulo 3, so neighbouring indexes differ in brightness as well as
  // hue.
  const double V = Index % 3 == 0 ? 0.80 : Index % 3 == 1 ? 0.62 : 0.92, S = 0.75;
  // C is the span between the strongest and weakest channel, X the middle channel's height above
  // the weakest, and M the base later added to all three.
  const double C = V * S, X = C * (1 - std::fabs(std::fmod(Hue, 2.0) - 1)), M = V - C;
  double R = 0, G = 0, B = 0;
  // Hue lies from 0 up to but not including 6, so the whole part names one sixth of the colour
  // circle and default stands for 5.
  switch (Integer(Hue)) {
    case 0: R = C, G = X; break;
    case 1: R = X, G = C; break;
    case 2: G = C, B = X; break;
    case 3: G = X, B = C; break;
    case 4: R = X, B = C; break;
    default: R = C, B = X; break;
  }
  // The parameter hides the outer V: here it is one channel before the base is added. The sum
  // never exceeds the brightness, at most 0.92, so the result fits a byte.
  auto Byte8 = [M](double V) { return Integer(std::lround((V + M) * 255)); };
  return Rgb(Byte8(R), Byte8(G), Byte8(B));
}

// The helpers below set their own colours but rely on a solid brush and a pen one pixel wide, so
// the canvas must arrive that way. The pen and brush colours are left changed on return.
void DrawComponentGlyph(TCanvas* Cv, Integer X, Integer Y, std::string_view ClassName, Integer Index) {
  const TColor Accent = ComponentGlyphAccent(Index), Ink = Rgb(48, 48, 48), Paper = clWhite;
  // The right and bottom edges are exclusive: Box(3, 3, 29, 29) has its frame on pixels 3 and 28,
  // so a Fill from 4 to 28 covers exactly the inside.
  auto Box = [&](Integer L, Integer T, Integer R, Integer B, TColor Fill, TColor Line) {
    Cv->Brush()->SetColor(Fill);
    Cv->Pen()->SetColor(Line);
    Cv->Rectangle(X + L, Y + T, X + R, Y + B);
  };
  auto Fill = [&](Integer L, Integer T, Integer R, Integer B, TColor Colour) {
    Cv->Brush()->SetColor(Colour);
    Cv->FillRect(TRect(X + L, Y + T, X + R, Y + B));
  };
  auto Line = [&](Integer X1, Integer Y1, Integer X2, Integer Y2, TColor Colour, Integer Width = 1) {
    Cv->Pen()->SetColor(Colour);
    Cv->Pen()->SetWidth(Width);
    Cv->MoveTo(X + X1, Y + Y1);
    Cv->LineTo(X + X2, Y + Y2);
    // Back to one pixel, since Box and Round draw their outlines with whatever width the pen has.
    Cv->Pen()->SetWidth(1);
  };
  auto Round = [&](Integer L, Integer T, Integer R, Integer B, TColor FillColour, TColor LineColour) {
    Cv->Brush()->SetColor(FillColour);
    Cv->Pen()->SetColor(LineColour);
    Cv->Ellipse(X + L, Y + T, X + R, Y + B);
  };
  // Rows of mock text, each second one 4 pixels shorter. The memo's Lines(6, 8, 22, 5, 4) gives
  // rows at 8, 12, 16, 20 and 24, ending at 22, 18, 22, 18 and 22.
  auto Lines = [&](Integer L, Integer T, Integer R, Integer Count, Integer Step) {
    for (Integer I = 0; I < Count; ++I) Line(L, T + I * Step, R - (I % 2) * 4, T + I * Step, Ink);
  };

  // Covers the whole square, so nothing that was on the canvas shows between the shapes.
  Fill(0, 0, cComponentGlyphSize, cComponentGlyphSize, clBtnFace);
  switch (MotifOf(ClassName)) {
    case TMotif::Tabs:
      Box(3, 10, 29, 29, Paper, Ink);
      // The tabs reach down to row 10, the page's top edge, so they share that line with the page
      // drawn before them.
      Box(3, 4, 12, 11, Accent, Ink);
      Box(12, 6, 20, 11, clBtnFace, Ink);
      Box(20, 6, 28, 11, clBtnFace, Ink);
      break;
    case TMotif::Menu:
      Fill(2, 4, 30, 10, Accent);
      Box(8, 10, 26, 28, Paper, Ink);
      Lines(11, 14, 23, 4, 4);
      break;
    case TMotif::Label:
      Line(7, 27, 16, 4, Accent, 3);
      Line(16, 4, 25, 27, Accent, 3);
      // The crossbar's ends at 10 and 22 are where the two slanted strokes pass row 19.
      Line(10, 19, 22, 19, Accent, 3);
      break;
    case TMotif::Memo:
      Box(3, 3, 29, 29, Paper, Ink);
      Fill(24, 4, 28, 28, Accent);
      Lines(6, 8, 22, 5, 4);
      break;
    case TMotif::Edit:
      Box(2, 9, 30, 23, Paper, Ink);
      Fill(3, 20, 29, 22, Accent);
      Line(8, 12, 8, 20, Ink, 2);
      Line(12, 15, 20, 15, Ink);
      break;
    case TMotif::Button:
      Cv->Brush()->SetColor(Accent);
      Cv->Pen()->SetColor(Ink);
      Cv->RoundRect(X + 2, Y + 8, X + 30, Y + 24, 8, 8);
      Line(9, 16, 23, 16, Paper, 2);
      break;
    case TMotif::Check:
      Box(6, 6, 26, 26, Paper, Ink);
      Line(10, 16, 14, 21, Accent, 3);
      Line(14, 21, 22, 10, Accent, 3);
      break;
    case TMotif::RadioGroup:
      Box(2, 4, 30, 29, clBtnFace, Ink);
      for (Integer I = 0; I < 3; ++I) Round(6, 8 + I * 7, 12, 14 + I * 7, I == 0 ? Accent : Paper, Ink);
      // The rows at 11, 18 and 25 run through the middles of the three circles, whose tops are at
      // 8, 15 and 22.
      Lines(15, 11, 26, 3, 7);
      break;
    case TMotif::Radio:
      Round(5, 5, 27, 27, Paper, Ink);
      Round(11, 11, 21, 21, Accent, Accent);
      break;
    case TMotif::List:
      Box(3, 3, 29, 29, Paper, Ink);
      Fill(4, 10, 28, 15, Accent);
      // Drawn after the accent bar because the second row, at 12, lies on it and would otherwise
      // be covered.
      Lines(7, 7, 25, 5, 5);
      break;
    case TMotif::Tree:
      Box(3, 3, 29, 29, Paper, Ink);
      Line(8, 8, 8, 24, Ink);
      Line(8, 14, 14, 14, Ink);
      Line(8, 22, 14, 22, Ink);
      // The nodes come after the connecting lines so that they hide the line ends.
      Fill(5, 5, 11, 10, Accent);
      Fill(15, 12, 25, 16, Accent);
      Fill(15, 20, 25, 24, Accent);
      break;
    case TMotif::Combo:
      Box(2, 9, 30, 23, Paper, Ink);
      Fill(21, 10, 29, 22, Accent);
      Line(23, 14, 25, 18, Paper, 2);
      Line(25, 18, 27, 14, Paper, 2);
      break;
    case TMotif::ScrollBar:
      Box(3, 11, 29, 21, Paper, Ink);
      Fill(4, 12, 9, 20, clBtnShadow);
      Fill(23, 12, 28, 20, clBtnShadow);
      Fill(12, 12, 19, 20, Accent);
      break;
    case TMotif::ScrollBox:
      Box(3, 3, 29, 29, Paper, Ink);
      Fill(23, 4, 28, 28, clBtnShadow);
      Fill(23, 8, 28, 15, Accent);
      break;
    case TMotif::Panel:
      Box(3, 5, 29, 27, Accent, Ink);
      Line(4, 26, 28, 26, clBtnShadow, 2);
      Line(28, 6, 28, 26, clBtnShadow, 2);
      break;
    case TMotif::Image: {
      Box(3, 5, 29, 27, Paper, Ink);
      Round(20, 8, 26, 14, clYellow, Ink);
      Cv->Brush()->SetColor(Accent);
      Cv->Pen()->SetColor(Accent);
      const TPoint Hill[] = {{X + 4, Y + 26}, {X + 13, Y + 13}, {X + 20, Y + 22}, {X + 23, Y + 18}, {X + 28, Y + 26}};
      Cv->Polygon(Hill);
      break;
    }
    case TMotif::Shape:
      Box(4, 4, 19, 19, Paper, Ink);
      Round(12, 12, 29, 29, Accent, Ink);
      break;
    case TMotif::Timer:
      Round(4, 4, 28, 28, Paper, Ink);
      Line(16, 16, 16, 8, Accent, 2);
      Line(16, 16, 22, 19, Accent, 2);
      break;
    case TMotif::Dialog:
      Box(3, 5, 29, 27, Paper, Ink);
      Fill(4, 6, 28, 11, Accent);
      Box(17, 20, 26, 25, clBtnFace, Ink);
      break;
    case TMotif::Progress:
      Box(2, 11, 30, 21, Paper, Ink);
      // Blocks start at 4, 9, 14 and 19 with a one-pixel gap; the last ends at 22 of an inside
      // that runs to 28, so the bar looks partly filled.
      for (Integer I = 0; I < 4; ++I) Fill(4 + I * 5, 13, 8 + I * 5, 19, Accent);
      break;
    case TMotif::Gauge:
      Round(3, 3, 29, 29, Paper, Ink);
      Line(16, 16, 24, 8, Accent, 2);
      // The hub is painted last to cover the needle's start.
      Round(13, 13, 19, 19, Accent, Ink);
      break;
    case TMotif::Slider:
      Line(3, 16, 29, 16, Ink, 2);
      Box(12, 8, 18, 24, Accent, Ink);
      break;
    case TMotif::Spin:
      Box(2, 9, 22, 23, Paper, Ink);
      Box(22, 9, 30, 16, Accent, Ink);
      Box(22, 16, 30, 23, Accent, Ink);
      break;
    case TMotif::Splitter:
      Fill(3, 4, 13, 28, clBtnShadow);
      Fill(19, 4, 29, 28, clBtnShadow);
      Fill(14, 4, 18, 28, Accent);
      break;
    case TMotif::Status:
      Box(2, 6, 30, 26, Paper, Ink);
      Fill(3, 20, 29, 25, Accent);
      Line(14, 20, 14, 25, Ink);
      break;
    case TMotif::Grid:
      Box(3, 3, 29, 29, Paper, Ink);
      Fill(4, 4, 28, 10, Accent);
      // Lines fall at 9, 15 and 21 both ways; the one at row 9 replaces the last row of the accent
      // header and closes it off.
      for (Integer I = 1; I < 4; ++I) Line(3 + I * 6, 3, 3 + I * 6, 29, Ink);
      for (Integer I = 1; I < 4; ++I) Line(3, 3 + I * 6, 29, 3 + I * 6, Ink);
      break;
    case TMotif::Graph:
      Box(3, 3, 29, 29, Rgb(16, 32, 16), Ink);
      Line(4, 20, 10, 10, Accent, 2);
      Line(10, 10, 17, 22, Accent, 2);
      Line(17, 22, 28, 8, Accent, 2);
      break;
    case TMotif::Digits:
      Box(3, 3, 29, 29, Rgb(16, 16, 16), Ink);
      Line(10, 7, 22, 7, Accent, 2);
      Line(10, 16, 22, 16, Accent, 2);
      Line(10, 25, 22, 25, Accent, 2);
      Line(9, 8, 9, 24, Accent, 2);
      Line(23, 8, 23, 24, Accent, 2);
      break;
    case TMotif::Terminal:
      Box(3, 4, 29, 28, Rgb(16, 16, 16), Ink);
      Line(7, 10, 12, 15, Accent, 2);
      Line(12, 15, 7, 20, Accent, 2);
      Line(14, 22, 22, 22, Accent, 2);
      break;
    case TMotif::Link:
      // The ellipses overlap between 13 and 19, so they are drawn unfilled; Round would fill the
      // second over the first. Width and style are put back afterwards for the next user of the
      // canvas.
      Cv->Brush()->SetStyle(bsClear);
      Cv->Pen()->SetColor(Accent);
      Cv->Pen()->SetWidth(3);
      Cv->Ellipse(X + 3, Y + 10, X + 19, Y + 22);
      Cv->Ellipse(X + 13, Y + 10, X + 29, Y + 22);
      Cv->Pen()->SetWidth(1);
      Cv->Brush()->SetStyle(bsSolid);
      break;
    case TMotif::Calendar:
      Box(4, 5, 28, 28, Paper, Ink);
      Fill(5, 6, 27, 11, Accent);
      // Three rows of four day marks, each 3 by 2 pixels, starting at columns 7, 12, 17 and 22.
      for (Integer R = 0; R < 3; ++R)
        for (Integer C = 0; C < 4; ++C) Fill(7 + C * 5, 14 + R * 4, 10 + C * 5, 16 + R * 4, Ink);
      break;
    case TMotif::Media: {
      Cv->Brush()->SetColor(Accent);
      Cv->Pen()->SetColor(Ink);
      const TPoint Play[] = {{X + 9, Y + 6}, {X + 25, Y + 16}, {X + 9, Y + 26}};
      Cv->Polygon(Play);
      break;
    }
    case TMotif::Action: {
      Cv->Brush()->SetColor(Accent);
      Cv->Pen()->SetColor(Ink);
      const TPoint Bolt[] = {{X + 18, Y + 2}, {X + 7, Y + 18}, {X + 15, Y + 18}, {X + 12, Y + 30}, {X + 25, Y + 12}, {X + 17, Y + 12}};
      Cv->Polygon(Bolt);
      break;
    }
    case TMotif::Component:
      Box(4, 4, 28, 28, Paper, clBtnShadow);
      Fill(10, 10, 22, 22, Accent);
      break;
  }
}

// The bitmap is sized before drawing so that its canvas has pixels to draw on. The smart pointer
// frees it if drawing throws; release then hands it to the caller.
TBitmap* MakeComponentGlyph(std::string_view ClassName, Integer Index) {
  auto B = std::make_unique<TBitmap>();
  B->SetSize(cComponentGlyphSize, cComponentGlyphSize);
  DrawComponentGlyph(B->Canvas(), 0, 0, ClassName, Index);
  return B.release();
}

}  // namespace qw
