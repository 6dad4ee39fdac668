// The media player: a wave file the test writes played to a silent sink (no sound card needed),
// its length, position and notification, the errors of what it cannot do, and the unit that
// gives it to scripts.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "ControlFixture.h"
#include "ui/MPlayer.h"

namespace qw {

namespace {

using namespace bind;
using namespace mp;

/// A mono 16-bit wave file of Ms milliseconds of a 440 Hz tone at 8 kHz.
std::string WriteWave(const std::string& Path, Integer Ms) {
  const uint32_t Rate = 8000, Samples = Rate * uint32_t(Ms) / 1000, Data = Samples * 2;
  std::ofstream Out(Path, std::ios::binary);
  auto U32 = [&](uint32_t V) { Out.write(reinterpret_cast<const char*>(&V), 4); };
  auto U16 = [&](uint16_t V) { Out.write(reinterpret_cast<const char*>(&V), 2); };
  Out.write("RIFF", 4);
  U32(36 + Data);
  Out.write("WAVEfmt ", 8);
  U32(16);
  U16(1);
  U16(1);
  U32(Rate);
  U32(Rate * 2);
  U16(2);
  U16(16);
  Out.write("data", 4);
  U32(Data);
  for (uint32_t I = 0; I < Samples; ++I) U16(uint16_t(int16_t(8000 * std::sin(I * 2 * M_PI * 440 / Rate))));
  return Path;
}

class MediaPlayer : public test::ControlScriptTest {
protected:
  void SetUp() override {
    setenv("QUILLWORK_AUDIO_SINK", "fakesink", 1);
    ControlScriptTest::SetUp();
    RegisterUnit(MPlayer_2007());
    Wave = WriteWave((std::filesystem::temp_directory_path() / ("qw-mplayer-" + std::to_string(getpid()) + ".wav")).string(), 400);
    Player = Add<TMediaPlayer>("Player");
  }
  void TearDown() override {
    std::filesystem::remove(Wave);
    ControlScriptTest::TearDown();
  }
  std::string Wave;
  TMediaPlayer* Player = nullptr;
};

}  // namespace

TEST(MPlayerUnit, RegistersThePlayer) {
  const TTotals T = CountEntries(MPlayer_2007());
  EXPECT_EQ(T[size_t(TKind::RecordType)], 1u);
  EXPECT_EQ(T[size_t(TKind::Member)], 19u);
  EXPECT_EQ(T[size_t(TKind::Event)], 2u);
  EXPECT_EQ(T[size_t(TKind::Class)], 2u);
  EXPECT_EQ(T[size_t(TKind::Constant)], 52u);
  EXPECT_EQ(T[size_t(TKind::Property)], 19u + 4u);  // and the button record's fields
}

// A script opens the file, reads its length, plays it to its end (waiting) and hears of the end.
TEST_F(MediaPlayer, PlaysAWaveFileToItsEnd) {
  const std::string Script =
      "var P, Notified;\n"
      "procedure Done(Sender: TObject); begin Notified := Notified + IntToStr(TMediaPlayer(Sender).NotifyValue) end;\n"
      "function Test; begin P := TMediaPlayer(Obj('Player')); P.FileName := '" + Wave + "'; P.Open;"
      " Result := IntToStr(P.Length) + ' ' + IntToStr(P.TrackLength[1]) + ' ' + IntToStr(P.Mode) + ' ';"
      " P.OnNotify := Done; Notified := ''; P.Notify := True; P.Wait := True; P.Play;"
      " Result := Result + IntToStr(P.Mode) + ' ' + IntToStr(P.Position) + ' [' + Notified + '] ' +"
      " BoolToStr(P.Notify, True) end;\nbegin\nend.";
  struct TRunner : test::BindingTest {
    using BindingTest::RunProgram;
  };
  EXPECT_EQ(TRunner::RunProgram(Script), "400 400 1 1 400 [0] False");
  EXPECT_EQ(Player->Mode(), mpStopped);
}

// Played without waiting, the player plays on while the program runs, and notifies at the end.
TEST_F(MediaPlayer, NotifiesWhenPlayEnds) {
  Player->SetFileName(Wave);
  Player->Open();
  Integer Notified = 0;
  Player->OnNotify = TNotifyEvent([&](TObject*) { ++Notified; });
  Player->SetNotify(true);
  Player->Play();
  EXPECT_EQ(Player->Mode(), mpPlaying);
  const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (Player->Mode() == mpPlaying && std::chrono::steady_clock::now() < Deadline) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(Player->Mode(), mpStopped);
  EXPECT_EQ(Notified, 1);
  EXPECT_EQ(Player->NotifyValue(), nvSuccessful);
  Player->SetPosition(100);
  EXPECT_EQ(Player->Position(), 100);
  Player->SetTimeFormat(tfHMS);
  EXPECT_EQ(Player->Length(), 0);  // under a second: 0 h, 0 min, 0 s
}

TEST_F(MediaPlayer, WhatThePlayerCannotDo) {
  const test::TScriptCase Cases[] = {
      {"begin TMediaPlayer(Obj('Player')).Play end", "!The specified device is not open or is not recognized by MCI."},
      {"begin TMediaPlayer(Obj('Player')).DeviceType := dtCDAudio; TMediaPlayer(Obj('Player')).Open end",
       "!The specified device is not open or is not recognized by MCI."},
      {"begin TMediaPlayer(Obj('Player')).DeviceType := dtWaveAudio; TMediaPlayer(Obj('Player')).FileName := '/no/such/file.wav'; TMediaPlayer(Obj('Player')).Open end",
       "!The specified file cannot be found. Make sure the path and filename are correct."},
      {"IntToStr(TMediaPlayer(Obj('Player')).Error)", "275"},
      {"begin TMediaPlayer(Obj('Player')).TimeFormat := tfSMPTE30 end",
       "!The specified parameter is out of range for the specified command."},
      // Each read of DisplayRect is a record of its own; only assigning it back changes the player.
      {"var P, A, B; begin P := TMediaPlayer(Obj('Player')); A := P.DisplayRect; B := P.DisplayRect; A.Right := 50;"
       " Result := IntToStr(B.Right) + ' ' + IntToStr(P.DisplayRect.Right); P.DisplayRect := A;"
       " Result := Result + ' ' + IntToStr(P.DisplayRect.Right); P.DisplayRect := nil;"
       " Result := Result + ' ' + IntToStr(P.DisplayRect.Right) end",
       "0 0 50 50"},
      {"var B; begin B := TMPButton; B.Visible := True; Result := BoolToStr(B.Visible, True) + BoolToStr(B.Auto, True) end",
       "TrueFalse"},
      {"Format('%d %d %d', [mpUsesWindow, tfTMSF, dtWaveAudio])", "4 10 12"},
  };
  for (const auto& C : Cases) EXPECT_EQ(Answer(C.Script), C.Result) << C.Script;
  Player->SetFileName(Wave);
  Player->Open();
  EXPECT_THROW(Player->Eject(), EMCIDeviceError);
  EXPECT_EQ(Player->ErrorMessage(), "The MCI device you are using does not support the specified command.");
}

// The bar's buttons follow the player's state; a click runs OnClick, the command unless the
// handler says not, then OnPostClick.
TEST_F(MediaPlayer, ButtonsFollowThePlayer) {
  EXPECT_FALSE(Player->Button(btPlay).Enabled);
  Player->SetFileName(Wave);
  Player->Open();
  EXPECT_TRUE(Player->Button(btPlay).Enabled);
  EXPECT_FALSE(Player->Button(btStop).Enabled);
  EXPECT_FALSE(Player->Button(btEject).Enabled);
  std::string Heard;
  Player->OnClick = EMPNotify([&](TObject*, TMPBtnType B, bool& DoDefault) {
    Heard += "click" + std::to_string(B);
    DoDefault = false;
  });
  Player->OnPostClick = EMPPostNotify([&](TObject*, TMPBtnType B) { Heard += " post" + std::to_string(B); });
  F->Show();
  Pump();
  EXPECT_EQ(Player->ButtonAt(5, 5), btPlay);
  EXPECT_EQ(Player->ButtonAt(28 * 2 + 3, 5), btStop);
  Player->Perform(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(Heard, "click0 post0");
  EXPECT_EQ(Player->Mode(), mpStopped);  // the handler kept the play from running
}

}  // namespace qw
