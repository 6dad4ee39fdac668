// The test application server as a program of its own, for scripts run through `quillwork run`:
// it serves on 127.0.0.1, prints its port and stops when its standard input closes. The password
// of the user "tester" comes from QW_APPSERVER_PASSWORD.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "AppServerFixture.h"

int main() {
  const char* Password = std::getenv("QW_APPSERVER_PASSWORD");
  if (!Password || !*Password) {
    std::fputs("QW_APPSERVER_PASSWORD is not set\n", stderr);
    return 2;
  }
  qw::test::TTestAppServer Server(Password);
  std::printf("%d\n", int(Server.Port()));
  std::fflush(stdout);
  char C;
  while (::read(0, &C, 1) > 0) {
  }
  return 0;
}
