// The PCB routines that reach the host: the PCB server, its objects, the fonts and the options.
#include <gtest/gtest.h>

#include "base/StringList.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "design/RT_PCB.fakes.h"
#include "design/PCBProcs.h"
#include "design/RT_PCB_Objects.fakes.h"
#include "design/Startup.h"

namespace qw {

using namespace RT_ClientServerInterface;
using namespace RT_PCB;

namespace {

using L = TV7_Layer;

/// A host whose client knows the modules it is given; the module-wide client is this one's while
/// it lives.
class TFakeHost {
public:
  TFakeHost() {
    Client.On.GetServerModuleByName = [this](const WideString& Name) -> ComPtr<IServerModule> {
      if (Name == u"PCB") return &PCBModule;
      if (Name == u"SpecctraIF" && SpecctraStarted) return &SpecctraModule;
      return nullptr;
    };
    Client.On.StartServer = [this](const WideString& Name) { return SpecctraStarted = Name == u"SpecctraIF"; };
    PCBModule.FakeAnswer(IPCB_ServerInterface::IID, &Server);
    SpecctraModule.FakeAnswer(IPCB_SpecctraDSNFile::IID, &Specctra);
    SetClient(&Client);
  }
  ~TFakeHost() { SetClient(nullptr); }

  TFakeIClient Client;
  TFakeIServerModule PCBModule, SpecctraModule;
  TFakeIPCB_ServerInterface Server;
  TFakeIPCB_SpecctraDSNFile Specctra;
  bool SpecctraStarted = false;
};

TEST(PCBServerLookup, FindsTheServersThroughTheClient) {
  EXPECT_FALSE(PCBServer());  // no client
  TFakeHost Host;
  EXPECT_EQ(PCBServer().Get(), &Host.Server);
  EXPECT_EQ(SpecctraIFServer().Get(), &Host.Specctra);  // started on the way
  EXPECT_EQ(Host.Client.FakeJournal().Count("StartServer"), 1);
  EXPECT_EQ(SpecctraIFServer().Get(), &Host.Specctra);
  EXPECT_EQ(Host.Client.FakeJournal().Count("StartServer"), 1);

  TFakeHost Bare;
  Bare.PCBModule.FakeAnswer(IPCB_ServerInterface::IID, nullptr);  // a "PCB" module that is no PCB server
  Bare.Client.On.StartServer = [](const WideString&) { return false; };
  EXPECT_FALSE(PCBServer());
  EXPECT_FALSE(SpecctraIFServer());
}

/// A text or fill that the fake PCB server recognises at an address.
struct TRectangle {
  TFakeIPCB_RectangularPrimitive Prim;
  TObject Object;  // the address the caller holds
};

void Answer(TFakeHost& Host, TRectangle& R) {
  Host.Server.On.ObjectSupports = [&R](TObject* Instance, const GUID& IID, void* Intf) {
    if (Instance != &R.Object || IID != IPCB_RectangularPrimitive::IID) return false;
    R.Prim.AddRef();
    *static_cast<IPCB_RectangularPrimitive**>(Intf) = &R.Prim;
    return true;
  };
}

TEST(PCBObjects, CornersOfTextsAndFills) {
  TFakeHost Host;
  TRectangle R;
  Answer(Host, R);
  R.Prim.Results.GetState_ObjectID = eFillObject;
  R.Prim.Results.GetState_X1Location = 0;
  R.Prim.Results.GetState_Y1Location = 0;
  R.Prim.Results.GetState_X2Location = 100;
  R.Prim.Results.GetState_Y2Location = 40;
  struct Case {
    Integer (*X)(Pointer, Integer);
    Integer (*Y)(Pointer, Integer);
    Integer EX, EY;
  };
  const Case Unrotated[] = {{&GetFillBLX, &GetFillBLY, -5, -5},
                            {&GetFillTLX, &GetFillTLY, -5, 45},
                            {&GetFillTRX, &GetFillTRY, 105, 45},
                            {&GetFillBRX, &GetFillBRY, 105, -5}};
  for (const Case& C : Unrotated) {
    EXPECT_EQ(C.X(&R.Object, 5), C.EX);
    EXPECT_EQ(C.Y(&R.Object, 5), C.EY);
  }
  // A quarter turn about the centre (50, 20).
  R.Prim.Results.GetState_Rotation = 90;
  EXPECT_EQ(GetFillBLX(&R.Object, 0), 70);
  EXPECT_EQ(GetFillBLY(&R.Object, 0), -30);
  // Only texts and fills have corners; unknown objects have none.
  R.Prim.Results.GetState_ObjectID = eTrackObject;
  EXPECT_EQ(GetFillTRX(&R.Object, 0), 0);
  TObject Other;
  EXPECT_EQ(GetFillTRX(&Other, 0), 0);
}

TEST(PCBObjects, EmbeddedBoardArray) {
  // A fake outlives the fakes whose results hold it.
  TFakeIPCB_EmbeddedBoard Embedded;
  TFakeIPCB_BoardIterator It;
  TFakeIPCB_Board Board;
  TFakeHost Host;
  TObject BoardObject;
  Host.Server.On.ObjectSupports = [&](TObject* Instance, const GUID& IID, void* Intf) {
    if (Instance != &BoardObject || IID != IPCB_Board::IID) return false;
    Board.AddRef();
    *static_cast<IPCB_Board**>(Intf) = &Board;
    return true;
  };
  Board.Results.BoardIterator_Create = &It;
  It.Results.FirstPCBObject = &Embedded;
  EXPECT_TRUE(Board_IsEmbeddedArray(&BoardObject));
  EXPECT_EQ(Board.FakeJournal().Count("BoardIterator_Destroy"), 1);
  EXPECT_EQ(It.FakeJournal().Texts().size(), 4u);  // three filters and the first object
  It.Results.FirstPCBObject = nullptr;
  EXPECT_FALSE(Board_IsEmbeddedArray(&BoardObject));
  It.On.FirstPCBObject = []() -> ComPtr<IPCB_Primitive> { throw Exception("iterator failed"); };
  EXPECT_THROW(Board_IsEmbeddedArray(&BoardObject), Exception);
  EXPECT_EQ(Board.FakeJournal().Count("BoardIterator_Destroy"), 3);  // also after the failure
  TObject NoBoard;
  EXPECT_FALSE(Board_IsEmbeddedArray(&NoBoard));
}

TCoordRect Rect(Integer L, Integer B, Integer R, Integer T) {
  TCoordRect X;
  X.left = L;
  X.bottom = B;
  X.right = R;
  X.top = T;
  return X;
}

TEST(PCBObjects, ZoomRectangle) {
  struct Case {
    TCoordRect Far, Close;
    Integer Precision;
    TCoordRect Zoom;
  };
  const Case Cases[] = {
      // Full precision: the object itself.
      {Rect(0, 0, 1000, 1000), Rect(400, 400, 420, 420), 100, Rect(400, 400, 420, 420)},
      // Half: at least half of the far rectangle, centred on the object.
      {Rect(0, 0, 1000, 1000), Rect(400, 400, 420, 420), 50, Rect(160, 160, 660, 660)},
      // Near an edge: moved back inside, but never so far that the margin round the object goes.
      {Rect(0, 0, 1000, 1000), Rect(0, 0, 20, 20), 50, Rect(-50, -50, 450, 450)},
      {Rect(0, 0, 1000, 1000), Rect(980, 980, 1000, 1000), 50, Rect(550, 550, 1050, 1050)},
      {Rect(0, 0, 1000, 1000), Rect(100, 100, 120, 120), 50, Rect(0, 0, 500, 500)},
      // The object is larger than the frame: it stays covered.
      {Rect(0, 0, 1000, 1000), Rect(100, 100, 900, 900), 90, Rect(90, 90, 910, 910)},
  };
  for (const Case& C : Cases) {
    TCoordRect Z;
    FindZoomRect(C.Far, C.Close, Z, C.Precision);
    EXPECT_EQ(Z.left, C.Zoom.left) << C.Precision;
    EXPECT_EQ(Z.bottom, C.Zoom.bottom) << C.Precision;
    EXPECT_EQ(Z.right, C.Zoom.right) << C.Precision;
    EXPECT_EQ(Z.top, C.Zoom.top) << C.Precision;
  }
}

/// A font system with two families, one with a name in Japanese.
class TFixedFonts : public TFontProvider {
public:
  TFixedFonts() : FOld(SetFontProvider(this)) {}
  ~TFixedFonts() override { SetFontProvider(FOld); }
  bool TrueTypeFaces(std::u16string_view Family, std::vector<WideString>& Faces) override {
    if (Family.empty()) Faces = {u"DejaVu Sans", u"DejaVu Sans", u"\u660E\u671D"};
    if (Family == u"MS Mincho") Faces = {u"\u660E\u671D", u"\u660E\u671D"};
    return true;
  }

private:
  TFontProvider* FOld;
};

TEST(Fonts, NamesIntoListsOfEitherKind) {
  TFixedFonts Fonts;
  TFakeIPCB_WideStrings Wide;
  Integer Count = 0;
  Wide.On.Add = [&](const WideString&) { return Count++; };
  Wide.On.GetCount = [&] { return Count; };
  EXPECT_EQ(LoadFontNamesW(&Wide), 3);
  EXPECT_EQ(Wide.FakeJournal().Texts().front(), "BeginUpdate()");
  EXPECT_EQ(Wide.FakeJournal().Count("EndUpdate"), 1);
  EXPECT_EQ(LoadFontNamesW(nullptr), 0);

  TStringList Ansi;
  Ansi.SetSorted(true);
  EXPECT_EQ(LoadFontNamesA(&Ansi), 2);  // duplicates ignored by the list
  EXPECT_EQ(Ansi[1], "\u660E\u671D");
}

TEST(Fonts, LocalizedName) {
  TFixedFonts Fonts;
  TFakeIPCB_WideStrings List;  // outlives the host's results that hold it
  TFakeHost Host;
  std::vector<WideString> Added;
  List.On.Add = [&](const WideString& S) {
    Added.push_back(S);
    return Integer(Added.size() - 1);
  };
  List.On.GetCount = [&] { return Integer(Added.size()); };
  List.On.Get = [&](Integer I) { return Added[size_t(I)]; };
  Host.Server.Results.CreatePCBWideStringList = &List;
  EXPECT_EQ(GetLocalizedFontName(u"MS Mincho"), u"\u660E\u671D");
  EXPECT_EQ(List.FakeJournal().Count("SetSorted"), 1);
  Added.clear();
  EXPECT_EQ(GetLocalizedFontName(u"Unknown"), u"Unknown");
  EXPECT_EQ(GetLocalizedFontName(u""), u"");
}

TEST(Fonts, CopyingWideLists) {
  TFakeIPCB_WideStrings Wide;
  std::vector<WideString> Items = {u"a\u00E9", u"b"};
  Wide.On.GetCount = [&] { return Integer(Items.size()); };
  Wide.On.Get = [&](Integer I) { return Items[size_t(I)]; };
  TStringList Ansi;
  Ansi.Add("old");
  EXPECT_TRUE(StringListCopy(&Wide, &Ansi));
  ASSERT_EQ(Ansi.Count(), 2);
  EXPECT_EQ(Ansi[0], "a\u00E9");
  Items.clear();
  EXPECT_TRUE(StringListCopy(&Wide, &Ansi));  // an empty source leaves the list alone
  EXPECT_EQ(Ansi.Count(), 2);
  EXPECT_TRUE(StringListCopy(nullptr, &Ansi));
  EXPECT_TRUE(StringListCopy(&Wide, nullptr));
}

TEST(StartUp, FractionalDigitsFromTheEditorOptions) {
  struct TRestore {
    ~TRestore() {
      SetFractionalDigits(eMetric, 5);
      SetFractionalDigits(eImperial, 3);
    }
  } Restore;
  Initialize_RT_PCBProcs();  // no client: the defaults
  EXPECT_EQ(FractionalDigits(eMetric), 5);

  TFakeIOptionsReader Reader;  // each fake outlives the results that hold it
  TFakeIOptionsManager Options;
  TFakeHost Host;
  Host.Client.Results.GetOptionsManager = &Options;
  Options.Results.GetOptionsReader = &Reader;
  Reader.On.ReadInteger = [](const WideString& Section, const WideString& Name, Integer Default) {
    return Section == u"SystemOptions" && Name == u"FractionalDigits_mm" ? 4 : Default;
  };
  SetFractionalDigits(eImperial, 4);
  Initialize_RT_PCBProcs();
  EXPECT_EQ(FractionalDigits(eMetric), 4);
  EXPECT_EQ(FractionalDigits(eImperial), 3);
  EXPECT_NE(Options.FakeJournal().Last().find("'Brevka'"), std::string::npos);
  EXPECT_NE(Options.FakeJournal().Last().find("BREVKA.INI"), std::string::npos);

  Reader.On.ReadInteger = [](const WideString&, const WideString&, Integer) -> Integer {
    throw Exception("options unreadable");
  };
  SetFractionalDigits(eMetric, 5);
  Initialize_RT_PCBProcs();
  EXPECT_EQ(FractionalDigits(eMetric), 5);
}

}  // namespace
}  // namespace qw
