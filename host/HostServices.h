// What the program's exported procedures (HostExports.cpp) ask of the host's services. The
// program holds only the module's engine for `quillwork run`, and every other command loads the
// host's library (libQuillworkHost.so), whose entry fills this table while the host lives.
// An empty entry answers as the host does when it has no host object: the defaults.
#pragma once

#include <string_view>

#include "host-contract/HostExports.h"

namespace qwhost {

struct THostServices {
  /// The host's client, counted for the caller; nullptr without one.
  qw::RT_ClientServerInterface::IClient* (*Client)() = nullptr;
  /// The host's options store, counted for the caller.
  qw::RT_ClientServerInterface::IOptionsManager* (*OptionsManager)() = nullptr;
  /// A preference of the host's own options file; Default while the file holds none.
  qw::Integer (*ReadPreference)(const char* Name, qw::Integer Default) = nullptr;
  void (*WritePreference)(const char* Name, qw::Integer Value) = nullptr;
  /// A line of the messages panel.
  void (*Report)(std::string_view Class, std::string_view Text) = nullptr;
  /// The synchronize service (THost::Synchronize and its kin).
  void (*Synchronize)(qw::RT_ThreadSync::IThreadSynchronize* Sync) = nullptr;
  void (*CheckSynchronize)() = nullptr;
  void (*RemoveSynchronize)(qw::RT_ThreadSync::IThreadSynchronize* Sync) = nullptr;
  /// The output generator that is running (HostOutputs), not counted.
  qw::IInterface* (*CurrentOutputGenerator)() = nullptr;
  void (*SetCurrentOutputGenerator)(qw::IInterface* Generator) = nullptr;
};

/// The program's table, which its exports read (HostExports.cpp).
extern THostServices ExportServices;
/// The table filled with the services of the living host object (THost::Current), for the host's
/// library to hand the program.
THostServices ServicesOfHost();

/// The entry of the host's library: runs the host with the command line (not `run`) and answers
/// the exit code. It fills Services for the program's exports and empties it before it returns.
using THostMain = int (*)(int ArgCount, char** Args, THostServices* Services);
inline constexpr const char* cHostMainName = "QuillworkHostMain";
inline constexpr const char* cHostLibraryName = "libQuillworkHost.so";

}  // namespace qwhost
