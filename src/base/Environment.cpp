/*
 * Reads the process's environment, machine, user and locale through POSIX and C library calls, and
 * answers an empty string or a default when a lookup yields nothing. The locale functions form a
 * chain: ProcessLocaleName picks a name, SplitLocaleName cuts it into views, and the two ISO
 * functions copy one part out. Those views can point into the environment's own storage, so copy
 * them before a variable changes.
 */
#include "base/Environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

namespace qw {

AnsiString GetEnvironmentVariable(std::string_view Name) {
  const char* V = std::getenv(AnsiString(Name).c_str());
  return V ? AnsiString(V) : AnsiString();
}

bool SetEnvironmentVariable(std::string_view Name, std::string_view Value) {
  if (Name.empty() || Name.find('=') != std::string_view::npos) return false;
  // The 1 replaces a value already there; an empty Value leaves the variable set but empty.
  return setenv(AnsiString(Name).c_str(), AnsiString(Value).c_str(), 1) == 0;
}

AnsiString ExpandEnvironmentStrings(std::string_view Text) {
  AnsiString Out;
  size_t I = 0;
  while (I < Text.size()) {
    const size_t Open = Text.find('%', I);
    // A missing first '%' carries over into Close, so one test ends the loop for both no '%' and
    // an unpaired one.
    const size_t Close = Open == std::string_view::npos ? Open : Text.find('%', Open + 1);
    if (Close == std::string_view::npos) break;
    Out.append(Text.substr(I, Open - I));
    const std::string_view Name = Text.substr(Open + 1, Close - Open - 1);
    const char* Value = Name.empty() ? nullptr : std::getenv(AnsiString(Name).c_str());
    if (Value) {
      Out += Value;
      I = Close + 1;
    } else {
      // With only B set, "%A%B%" becomes "%A" followed by B's value.
      Out += '%';  // not a variable: the second '%' may open the next one
      I = Open + 1;
    }
  }
  Out.append(Text.substr(I));
  return Out;
}

AnsiString GetComputerName() {
  char Buf[256] = {};
  // The last byte is kept out of the call and stays zero, so a cut-off name is still terminated.
  return gethostname(Buf, sizeof Buf - 1) == 0 ? AnsiString(Buf) : AnsiString();
}

AnsiString GetUserName() {
  if (const passwd* P = getpwuid(geteuid())) return P->pw_name;
  const char* User = std::getenv("USER");
  return User ? AnsiString(User) : AnsiString();
}

Integer GetNumberOfProcessors() {
  const long N = sysconf(_SC_NPROCESSORS_ONLN);
  return N > 0 ? Integer(N) : Integer(std::max(1u, std::thread::hardware_concurrency()));
}

std::string_view ProcessLocaleName() {
  for (const char* Var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* V = std::getenv(Var);
    // An empty variable counts as unset, and "C.UTF-8" is passed over like plain "C".
    if (V && *V && std::string_view(V) != "C" && std::string_view(V) != "POSIX" &&
        std::string_view(V).substr(0, 2) != "C.")
      return V;
  }
  return "en_US";
}

TLocaleParts SplitLocaleName(std::string_view Name) {
  TLocaleParts Parts;
  Parts.Language = Name.substr(0, Name.find_first_of("_.@"));
  if (size_t P = Name.find('_'); P != std::string_view::npos) {
    Parts.Country = Name.substr(P + 1);
    Parts.Country = Parts.Country.substr(0, Parts.Country.find_first_of(".@"));
  }
  return Parts;
}

AnsiString GetLocaleISOLanguage() {
  const std::string_view Lang = SplitLocaleName(ProcessLocaleName()).Language;
  return Lang.empty() ? AnsiString("en") : AnsiString(Lang);
}

AnsiString GetLocaleISOCountry() {
  const std::string_view Country = SplitLocaleName(ProcessLocaleName()).Country;
  return Country.empty() ? AnsiString("US") : AnsiString(Country);
}

}  // namespace qw
