// The test host's readers of design files fed damaged copies of valid ones: board files and
// schematic sheets. None may crash, hang or allocate without bound; what one reads, its writer
// writes as a text that reads back the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "PcbBoard.h"
#include "SchServer.h"
#include "base/Exceptions.h"
#include "support/Mutate.h"

namespace qwhost {
namespace {

using namespace qw;

std::string ReadText(const std::filesystem::path& P) {
  std::ifstream In(P, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

const std::filesystem::path cBoards = std::filesystem::path(QW_SOURCE_DIR) / "tests/host/boards";

TEST(BoardFuzz, DamagedBoardFilesReadOrRefused) {
  // The example board, a pour and a dimension: every kind of line the reader knows.
  const std::string Seed =
      ReadText(cBoards / "example.qwpcb") +
      "fill layer=TopLayer x1=0 y1=0 x2=2000000 y2=1000000 rotation=45 net=\"GND\"\n"
      "coordinate layer=TopOverlay x=5000000 y=5000000 size=100000 width=10000\n"
      "region layer=TopLayer name=\"R\" points=\"0,0 1000000,0 1000000,1000000\" arcs=\"1:1000000,500000,500000,270,90\"\n"
      "dimension layer=Mechanical1 kind=LinearDimension points=\"0,0 5000000,0\" references=\"5:0 -\" textx=2 texty=5\n"
      "polygon layer=TopLayer name=\"P\" points=\"0,0 6000000,0 6000000,4000000 0,4000000\" hatch=Hatch45 grid=500000 "
      "track=100000 removedead=1 net=\"GND\"\n";
  test::TMutator Mutator(Seed, 82,
                         {" ", "=", "\"", "\\", "\n", "#", ",", ":", "-", "layer=", "net=", "component=", "points=",
                          "arcs=", "references=", "grid=1", "track=1", "hatch=Solid", "rotation=1e308", "nan",
                          "polygon ", "net name=\"GND\"\n", "999999999999", "-2147483648"});
  const int Refused = test::FuzzReader(Mutator, 1500, [](const std::string& Input) {
    std::unique_ptr<TPcbBoard> B;
    try {
      B = TPcbBoard::Parse(Input, "fuzz.qwpcb");
    } catch (const std::runtime_error& E) {
      throw Exception(E.what());  // refused, naming its line
    }
    // What was read is written as a text that reads back as the same board.
    const std::string Text = B->Text();
    EXPECT_EQ(TPcbBoard::Parse(Text)->Text(), Text) << test::Escaped(Input);
  });
  EXPECT_GT(Refused, 0);
  EXPECT_LT(Refused, 1500);
}

TEST(SheetFuzz, DamagedSheetFilesReadOrRefused) {
  const std::string Seed = ReadText(std::filesystem::path(QW_SOURCE_DIR) / "tests/host/data/schematic/Main.SchDoc");
  ASSERT_FALSE(Seed.empty());
  test::TMutator Mutator(Seed, 82,
                         {"\t", "  ", "\n", "=", "\\", "\\t", "#", "X=", "Y=", "Name=", "Component", "Pin", "Port",
                          "SheetSymbol", "99999999999", "-2147483648"});
  TSchServerModule Module;
  int Read = 0;
  test::FuzzReader(Mutator, 1500, [&](const std::string& Input) {
    TSchSheet Sheet(Module, u"fuzz.SchDoc");
    std::string Error;
    if (!Sheet.Read(Input, Error)) {
      EXPECT_EQ(Error.rfind("line ", 0), 0u) << Error;
      return;
    }
    ++Read;
    const std::string Text = Sheet.Write();
    TSchSheet Again(Module, u"again.SchDoc");
    ASSERT_TRUE(Again.Read(Text, Error)) << Error << "\n" << test::Escaped(Input);
    EXPECT_EQ(Again.Write(), Text);
  });
  EXPECT_GT(Read, 0);
}

}  // namespace
}  // namespace qwhost
