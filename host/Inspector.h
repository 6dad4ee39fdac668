// The inspection channel: a Unix socket on which tests ask the running host what a person sees
// (the front document, the open pop-ups, the panels' rows, the windows and the focus, the status
// bar). It only reads; all driving is input. The host opens it only when QUILLWORK_INSPECT names
// the socket's path. The protocol is in docs/architecture.md (host).
#pragma once

#include <memory>
#include <string>

namespace qwhost {

class THost;

class TInspector {
public:
  /// The channel of QUILLWORK_INSPECT, or nil when the variable is unset or empty.
  static std::unique_ptr<TInspector> FromEnvironment(THost& Host);
  /// Listens on the socket at Path (a socket file an earlier run left there is replaced; any
  /// other file there, a socket that takes connections among them, raises std::runtime_error);
  /// answers from a timer of the window system, so any message loop that runs (the host's, a
  /// modal dialog's, a menu's) serves it. Clients past a few are closed as they connect. A client
  /// that asks more while it lets its answers pile up unread, or sends a line past the bound
  /// without its end, is disconnected; one whose answers the host has no memory for too.
  TInspector(THost& Host, std::string Path);
  ~TInspector();
  TInspector(const TInspector&) = delete;
  TInspector& operator=(const TInspector&) = delete;

  /// The answer to one request line, without its closing line.
  std::string Answer(const std::string& Request);

private:
  struct TState;
  struct TClient;
  void Serve();
  /// One turn of a client: reads its requests, answers them and sends what it takes; false when
  /// its connection is to end.
  bool Serve(TClient& Client);
  std::unique_ptr<TState> FState;
};

}  // namespace qwhost
