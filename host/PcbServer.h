// The test host's PCB server: the "PCB" server module, whose PCB server interface hands scripts
// the boards the host opened (host/PcbBoard.h) through the PCB object model: the board, its
// iterators, the primitives, nets, components and clearance rules, with the editor's undo and
// notification protocol (PreProcess/PostProcess, SendMessageToRobots).
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PcbBoard.h"
#include "base/Com.h"

namespace qw::RT_ClientServerInterface {
struct IServerModule;
}
namespace qw::RT_PCB {
struct IPCB_ServerInterface;
struct IPCB_Board;
}  // namespace qw::RT_PCB

namespace qwhost {

class TPcbBoardFace;

/// A board notification a script sent the server.
struct TPcbMessage {
  const void* Source;
  const void* Destination;
  qw::Word Id;
  const void* Data;
};

class TPcbServer {
public:
  TPcbServer();
  ~TPcbServer();
  TPcbServer(const TPcbServer&) = delete;
  TPcbServer& operator=(const TPcbServer&) = delete;

  /// The module the host lists ("PCB"); it answers the PCB server interface.
  qw::RT_ClientServerInterface::IServerModule* Module() const;
  qw::RT_PCB::IPCB_ServerInterface* Interface() const;

  /// Loads the board file and makes it the current board; throws std::runtime_error when it
  /// cannot be read. A board already open is made current again as it is.
  TPcbBoard& Open(const std::string& FileName);
  /// Loads the library file (a board file whose components are its footprints, their members
  /// their primitives) and makes it the current library; throws std::runtime_error when it
  /// cannot be read. A library already open is made current again as it is.
  TPcbBoard& OpenLibrary(const std::string& FileName);
  /// Takes a board made in memory as the current one.
  TPcbBoard& Adopt(std::unique_ptr<TPcbBoard> Board);
  /// The current board; nil when none is open.
  TPcbBoard* Current() const;
  qw::RT_PCB::IPCB_Board* CurrentInterface() const;
  /// Writes every open board and library to its file.
  void SaveAll() const;

  /// The editor's system options, by name as text ("UndoRedoStackSize", "DrawMode.4"), kept in
  /// the host's options store when it has one: the section "SystemOptions" of File.
  class TOptions {
  public:
    /// The option's value; Default when it was never set.
    std::string Get(std::string_view Name, std::string_view Default) const;
    void Set(std::string_view Name, const std::string& Value);
    /// Every option set, by name; the others are at their defaults.
    const std::map<std::string, std::string, std::less<>>& Values() const { return FValues; }
    /// Makes the options those of Values: an option it leaves out goes back to its default.
    void Replace(std::map<std::string, std::string, std::less<>> Values);
    /// The store's file; empty keeps the options in memory only. Setting it reads the file.
    void SetFile(const std::string& FileName);
    qw::Integer UndoRedoStackSize() const;
    double RotationStep() const;
    qw::RT_PCB::TPolygonRepourMode PolygonRepour() const;
    qw::Integer PolygonThreshold() const;

  private:
    std::map<std::string, std::string, std::less<>> FValues;
    std::string FFile;
  } Options;

  /// The notifications received, oldest first.
  std::vector<TPcbMessage> Messages;
  /// How deep PreProcess calls nest (PostProcess closes one).
  int ProcessDepth = 0;

private:
  friend class TPcbServerInterface;
  std::vector<std::unique_ptr<TPcbBoardFace>> FBoards;
  TPcbBoardFace* FCurrent = nullptr;
  std::vector<std::unique_ptr<TPcbBoardFace>> FLibraries;
  TPcbBoardFace* FCurrentLibrary = nullptr;
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace qwhost
