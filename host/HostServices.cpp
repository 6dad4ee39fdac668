/*
 * Builds the table of functions through which other code reaches the running host: its client,
 * options, messages, thread synchronization and output generator. Most entries look up the current
 * host at each call, so the table may be filled before a host exists; without one they return null
 * or the default, or do nothing.
 */
#include "HostServices.h"

#include "Host.h"
#include "HostOutputs.h"
#include "base/Strings.h"

using namespace qw;
using namespace qw::RT_ClientServerInterface;
using namespace qw::RT_ThreadSync;

namespace qwhost {

namespace {

/// The preferences the host keeps in its own options file (server "Client").
TIniStore& Preferences() {
  // Built once, at the first call, which needs a current host; the file's path stays fixed from
  // then on. Both callers check for the host first.
  static TIniStore Store = [] {
    TIniStore S(THost::Current()->Options.FileOf(u"Client"));
    S.Load();
    return S;
  }();
  return Store;
}

}  // namespace

THostServices ServicesOfHost() {
  THostServices S;
  S.Client = []() -> IClient* {
    // Detach gives up the pointer without releasing it, so the caller owns that reference.
    return THost::Current() ? ComPtr<IClient>(&THost::Current()->Client).Detach() : nullptr;
  };
  S.OptionsManager = []() -> IOptionsManager* {
    return THost::Current() ? ComPtr<IOptionsManager>(&THost::Current()->Options).Detach() : nullptr;
  };
  S.ReadPreference = [](const char* Name, Integer Default) {
    if (!THost::Current()) return Default;
    // Stored text that is no integer, such as "abc", also yields Default.
    return StrToIntDef(Preferences().Read("Preferences", Name, ""), Default);
  };
  S.WritePreference = [](const char* Name, Integer Value) {
    if (!THost::Current()) return;
    Preferences().Update([&](TIniStore& Store) { Store.Write("Preferences", Name, IntToStr(Value)); });
  };
  S.Report = [](std::string_view Class, std::string_view Text) {
    if (THost* Host = THost::Current()) Host->Messages.Add(Class, Text);
  };
  S.Synchronize = [](IThreadSynchronize* Sync) {
    if (THost* Host = THost::Current()) Host->Synchronize(Sync);
  };
  S.CheckSynchronize = [] {
    if (THost* Host = THost::Current()) Host->CheckSynchronize();
  };
  S.RemoveSynchronize = [](IThreadSynchronize* Sync) {
    if (THost* Host = THost::Current()) Host->RemoveSynchronize(Sync);
  };
  S.CurrentOutputGenerator = &CurrentOutputGenerator;
  S.SetCurrentOutputGenerator = &SetCurrentOutputGenerator;
  return S;
}

}  // namespace qwhost
