// The Xilinx CPLD flow and the serial-vector stages, also as the PROM routines run them, against
// the fake tools.
#include <gtest/gtest.h>

#include "FlowTestKit.h"
#include "base/Paths.h"
#include "base/Strings.h"
#include "runtime/SpecialFolders.h"
#include "softdevices/XilinxFPGA.h"
#include "fpga/XilinxFPGA.h"
#include "fpga/Startup.h"
#include "support/JtagFakes.h"
#include "support/WorkspaceFixture.h"

namespace qw {

using namespace RT_SoftDevices;

namespace {

// An installed ISE with the CPLD tools and Impact, their option files, the device routines' stage
// runners installed as at start-up, and a chain whose second device is the one programmed.
class XilinxSvfTest : public test::DeviceRoutineTest {
protected:
  XilinxSvfTest() {
    SetInstallationFolder(T.Path("install"));
    for (const char* Tool : {"NGDBuild", "CpldFit", "hprep6", "Impact"})
      T.AddTool("ise/bin/nt64", std::string(Tool) + ".exe");
    T.Write("ise/fileset.txt", "ISE version=10.1i\n");
    T.Write("install/System/XilinxVersions.Txt", "10.1i\n");
    Options("DefaultOptions_Xilinx_NGBuild.xml", "-p .ReplaceCPLDDeviceName .ReplaceInputFile .ReplaceOutputFile");
    Options("DefaultOptions_Xilinx_CPLDFit.xml", "-p .ReplaceCPLDDeviceName .ReplaceInputFile");
    Options("DefaultOptions_Xilinx_Jedec.xml", ".ReplaceInputFile");
    // The three vector file stages share one option text. The command element becomes the content
    // of the file named by command_filename, and the tool gets just that file's name: for the base
    // name design it is started with "-batch design.cmd".
    for (const char* File :
         {"DefaultOptions_Xilinx_SVF.xml", "DefaultOptions_Xilinx_MCS2SVF.xml", "DefaultOptions_Xilinx_EraseSVF.xml"})
      Options(File, "-batch .ReplaceBaseName.cmd",
              "<command pos='head'>setCable -port svf -file .ReplaceOutputFile\n"
              "program -p 1 -file .ReplaceInputFile</command>"
              "<command_filename>.ReplaceBaseName.cmd</command_filename>");
    DescribeDevice(Soft.Driver, u"XC2C64A-7VQ44C", u"CoolRunner2", u"xc2c64a", u"vq44", u"7");
    // Two devices are added so that the index matters. The shifts checked below carry index 1, the
    // second device.
    Chain.AddDevice({8, 0});
    Chain.AddDevice({8, 0});
    Initialize_Rt_XilinxFPGA();
  }
  ~XilinxSvfTest() override {
    Finalize_Rt_XilinxFPGA();
    SetInstallationFolder("");
  }
  void Options(const std::string& File, const std::string& Parameters, const std::string& More = "") {
    T.Write("install/System/" + File, "<o><script pos='head'>" + Parameters + "</script>" + More + "</o>");
  }
  /// The calls of the tools, each as its name, folder and arguments separated by blanks.
  std::vector<std::string> Calls() {
    // Tabs become blanks so that an expected call can be written as one plain string. An argument
    // with a blank inside can no longer be told from two arguments.
    std::vector<std::string> R;
    for (std::string C : T.Calls()) {
      for (char& Ch : C)
        if (Ch == '\t') Ch = ' ';
      R.push_back(C);
    }
    return R;
  }

  /// The first instruction the chain shifted.
  std::string Played() {
    // An empty result means that nothing was shifted, which the failure test relies on.
    const std::vector<std::string> Shifts = Chain.CallsFrom("ShiftIR_String_In");
    return Shifts.empty() ? std::string() : Shifts.front();
  }

  // Declared before the two environment scopes, because their initializers ask it for paths.
  TToolTree T;
  test::TEnvScope Xilinx{"XILINX", T.Path("ise").c_str()};
  test::TEnvScope Home{"QUILLWORK_HOME", T.Path("home").c_str()};
  TWorkspaceFixture W;
};

// Reads in binary mode so that line ends are compared as written. A file that cannot be opened
// gives an empty text.
std::string ReadFileText(const std::string& Path) {
  std::ifstream In(Path, std::ios::binary);
  std::stringstream S;
  S << In.rdbuf();
  return S.str();
}

// Vector files as the fake Impact writes them (lower-case names, as the tools do).
const char* const cProgramSvf = "SIR 8 TDI (EE); SDR 16 TDI (1234);";
// The two texts begin with different instructions, EE (11101110) and ED (11101101), so the first
// shifted instruction tells which file was played.
const char* const cEraseSvf = "SIR 8 TDI (ED); RUNTEST 10 TCK;";

TEST_F(XilinxSvfTest, TheCpldFlowBuildsTheJedecAndVectorFiles) {
  // The fake Impact writes design.svf although its command file asks for design.SVF, so the flow
  // has to accept the result in another case.
  T.Scenario(std::string("NGDBuild write design.ngd\nCpldFit write design.vm6\nhprep6 write design.jed\n") +
             "Impact write design.svf " + cProgramSvf + "\n");
  T.Write("proj/design.EDF", "(edif)");
  TFakeIProcessFlowRunner Runner;
  ComPtr<TProcessFlow_XilinxCPLD> Flow(new TProcessFlow_XilinxCPLD(&Soft.Driver));
  OleCheck(Flow->SetBasePath(Utf8ToWide(T.Path("proj/design"))));
  OleCheck(Flow->ProjectChanged(u""));
  EXPECT_EQ(WideToUtf8(OleCheck(&IProcessFlow::StageDescription, Flow)), "Build JEDEC File");
  EXPECT_EQ(OleCheck(&IProcessFlow::RunAll, Flow, &Runner), eFlowRun_Success);
  const std::string Proj = T.Path("proj");
  // Each stage takes the file that the stage before it made, and the part name has the speed
  // before the package, the reverse of the FPGA form for this version.
  EXPECT_EQ(Calls(), (std::vector<std::string>{
                         "NGDBuild " + Proj + " -p xc2c64a-7-vq44 design.EDF design.ngd",
                         "CpldFit " + Proj + " -p xc2c64a-7-vq44 design.ngd",
                         "hprep6 " + Proj + " design.vm6",
                         "Impact " + Proj + " -batch design.cmd",
                     }));
  EXPECT_EQ(T.Read("proj/design.cmd"), "setCable -port svf -file design.SVF\nprogram -p 1 -file design.jed\n");
  EXPECT_NE(T.Read("proj/design.npl").find("DEVFAM XBR\n"), std::string::npos);
  OleCheck(&IProcessFlow::UpdateFlowState, Flow);
  EXPECT_EQ(FlowStateOf(Flow.Get()), eFlowState_UpToDate);

  // An Impact that fails leaves the flow failed at its last stage.
  T.Write("fake-tool-log.txt", "");
  // The log was emptied just above and only Impact has a line now. If an earlier stage ran again,
  // its tool would show up in the list of called tools.
  T.Scenario("Impact exit 2\n");
  ComPtr<IProcessFlow> Svf = OleCheck(&IProcessFlow::GetChildStage, Flow, 3);
  EXPECT_EQ(FlowStageName(Svf.Get()), "SVF File Generation");
  EXPECT_EQ(OleCheck(&IProcessFlow::Run, Svf, &Runner), eFlowRun_Failure);
  EXPECT_EQ(T.CalledTools(), "Impact") << "the earlier stages are up to date";
  EXPECT_TRUE(Posted(W.Messages, "Impact - Failed To Generate File : design.SVF"))
      << "the earlier file was moved aside first";
  OleCheck(Flow->ClearChildren());
}

TEST_F(XilinxSvfTest, APromImageIsConvertedByTheFlowsStageAndPlayed) {
  T.Scenario(std::string("Impact write prom.svf ") + cProgramSvf + "\n");
  const std::string Mcs = Write("Prom.MCS", ":00000001FF\n");
  // The result is the length of the vector file. The text has 34 characters and the fake tool adds
  // a line end, so 35 is expected.
  EXPECT_EQ(XilinxSerialPROM_ProgramDevice(&Soft.Driver, Utf8ToWide(Mcs)),
            Integer(std::string(cProgramSvf).size() + 1));
  EXPECT_EQ(Errors.Take(), std::vector<std::string>{});
  EXPECT_EQ(Calls(),
            std::vector<std::string>{"Impact " + ExcludeTrailingPathDelimiter(Temp.Path("")) + " -batch Prom.cmd"});
  EXPECT_EQ(ReadFileText(Temp.Path("Prom.cmd")), "setCable -port svf -file Prom.SVF\nprogram -p 1 -file Prom.MCS\n");
  EXPECT_EQ(Played(), "ShiftIR_String_In('11101110', 1)") << "at the device's index";
  EXPECT_EQ(ConvertMcsToSVF(&Soft.Driver, Mcs), Temp.Path("prom.svf")) << "the file the tool made";

  // The tool fails: no file, the box names the image, nothing is played.
  T.Scenario("Impact exit 1\n");
  // The file from the first run has to go, and the recorded shifts are cleared as well, so that no
  // earlier result can pass for one of the failed run.
  std::filesystem::remove(Temp.Path("prom.svf"));
  Chain.Clear();
  EXPECT_EQ(XilinxSerialPROM_ProgramDevice(&Soft.Driver, Utf8ToWide(Mcs)), 0);
  EXPECT_EQ(Errors.Take(), std::vector<std::string>{"Failed To Generate Serial Vector File For\r\r" + Mcs});
  EXPECT_EQ(Played(), "");
}

TEST_F(XilinxSvfTest, APromIsErasedWithTheVectorFileMadeInTheTemporaryFolder) {
  T.Scenario(std::string("Impact write EraseXilinxProm.svf ") + cEraseSvf + "\n");
  EXPECT_EQ(XilinxSerialPROM_EraseDevice(&Soft.Driver), Integer(std::string(cEraseSvf).size() + 1));
  EXPECT_EQ(Errors.Take(), std::vector<std::string>{});
  // The temporary folder follows the QUILLWORK_HOME value set by the fixture, so the erase files
  // stay inside the test's own tree.
  const AnsiString Tmp = SpecialFolder_TemporarySlash();
  EXPECT_EQ(Tmp, T.Path("home/tmp/"));
  EXPECT_EQ(Calls(),
            std::vector<std::string>{"Impact " + ExcludeTrailingPathDelimiter(Tmp) + " -batch EraseXilinxProm.cmd"});
  EXPECT_EQ(ReadFileText(Tmp + "EraseXilinxProm.cmd"),
            "setCable -port svf -file EraseXilinxProm.SVF\nprogram -p 1 -file EraseXilinxProm.xyz\n");
  EXPECT_EQ(Played(), "ShiftIR_String_In('11101101', 1)");

  // The tool ends with code 0 here but writes no file, so success cannot be judged by the exit
  // code alone.
  T.Scenario("Impact print nothing made\n");
  std::filesystem::remove(Tmp + "EraseXilinxProm.svf");
  EXPECT_EQ(XilinxSerialPROM_EraseDevice(&Soft.Driver), 0);
  EXPECT_EQ(Errors.Take(),
            std::vector<std::string>{"Failed To Generate Serial Vector File For\r\rEraseXilinxProm.txt"});
}

}  // namespace
}  // namespace qw
