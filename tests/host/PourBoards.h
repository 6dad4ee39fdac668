// Board texts whose polygons pour more pieces than a board's pours may have together, though
// none passes the bound of one pour's hatch lines.
#pragma once

#include <string>

namespace qwhost {

/// The line of a polygon shaped as a comb: a spine along the bottom and Teeth teeth standing on
/// it, hatched on a grid of a tenth of a mil, under the bound of one pour's hatch lines. Every
/// line across the teeth is cut into a piece for each tooth.
inline std::string CombPolygon(int Teeth = 200) {
  const int Grid = 1000, Pitch = 5 * Grid, Tooth = Pitch / 2, Spine = 10 * Grid, Height = 18900 * Grid;
  const int Width = (Teeth - 1) * Pitch + Tooth;
  std::string Points = "0,0 " + std::to_string(Width) + ",0";
  auto Corner = [&](int X, int Y) { Points += " " + std::to_string(X) + "," + std::to_string(Y); };
  for (int K = Teeth - 1; K >= 0; --K) {
    Corner(K * Pitch + Tooth, Height), Corner(K * Pitch, Height);
    if (K > 0) Corner(K * Pitch, Spine), Corner((K - 1) * Pitch + Tooth, Spine);
  }
  return "polygon layer=TopLayer name=\"Comb\" points=\"" + Points + "\" grid=" + std::to_string(Grid) +
         " track=" + std::to_string(Grid) + "\n";
}

/// Count polygon lines named P1, P2, ... of the most hatch lines a pour may have (squares 9,999
/// grid steps a side, hatched both ways), side by side, keeping clear of nothing.
inline std::string PlainPolygons(int Count) {
  const int Grid = 1000, Side = 9999 * Grid;
  std::string Text;
  for (int K = 0; K < Count; ++K) {
    const std::string X0 = std::to_string(K * (Side + Grid)), X1 = std::to_string(K * (Side + Grid) + Side);
    const std::string Top = std::to_string(Side);
    Text += "polygon layer=TopLayer name=\"P" + std::to_string(K + 1) + "\" points=\"" + X0 + ",0 " + X1 + ",0 " + X1 +
            "," + Top + " " + X0 + "," + Top + "\" grid=" + std::to_string(Grid) + " track=" + std::to_string(Grid) +
            " avoid=0\n";
  }
  return Text;
}

}  // namespace qwhost
