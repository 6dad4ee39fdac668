/*
 * Checks module loading and symbol lookup against three sources: a real shared library, the test
 * program itself, and modules or symbols registered in process. Handles from LoadLibrary or
 * GetModuleHandle go to GetProcAddress, whose result is cast to the function's real type before
 * the call. Loads are counted, so each successful LoadLibrary is paired with a FreeLibrary.
 */
#include "base/Modules.h"

#include <gtest/gtest.h>

#include "base/SpecialFolders.h"

// Exported by the test program, for the main-program lookup.
extern "C" int QwTestExportedProc(int X) { return X * 3; }

namespace qw {
namespace {

int FakeAdd(int A, int B) { return A + B; }

TEST(Modules, SharedLibraryLoadsAndAnswersSymbols) {
  HMODULE M = LoadLibrary("libm.so.6");
  ASSERT_NE(M, nullptr) << ModuleLoadError();
  auto Cos = reinterpret_cast<double (*)(double)>(GetProcAddress(M, "cos"));
  ASSERT_NE(Cos, nullptr);
  EXPECT_EQ(Cos(0.0), 1.0);
  EXPECT_EQ(GetProcAddress(M, "no_such_symbol_here"), nullptr);
  const AnsiString File = GetModuleFileName(M);
  // The folder depends on the system, so only the part after the last slash is compared.
  EXPECT_EQ(File.substr(File.rfind('/') + 1), "libm.so.6") << File;
  EXPECT_EQ(GetModuleHandle("libm.so.6"), M);
  EXPECT_TRUE(FreeLibrary(M));

  EXPECT_EQ(LoadLibrary("libqw-no-such-library.so"), nullptr);
  EXPECT_NE(ModuleLoadError().find("libqw-no-such-library.so"), AnsiString::npos);
  EXPECT_EQ(GetModuleHandle("libqw-no-such-library.so"), nullptr);  // never loads
}

TEST(Modules, MainProgramAnswersOnlyItsOwnExports) {
  auto Proc = reinterpret_cast<int (*)(int)>(GetProcAddress(GetModuleHandle(nullptr), "QwTestExportedProc"));
  ASSERT_NE(Proc, nullptr);
  EXPECT_EQ(Proc(5), 15);
  EXPECT_EQ(GetProcAddress(nullptr, "printf"), nullptr);  // the C library's, not the program's
  EXPECT_EQ(GetModuleFileName(nullptr), ProgramFileName());

  int Marker = 0;
  RegisterProgramSymbol("ClientAPI_Fake", &Marker);
  EXPECT_EQ(GetProcAddress(nullptr, "ClientAPI_Fake"), &Marker);
  // Marker is a local, so its entry has to go before the test returns and leaves a dangling
  // address.
  UnregisterProgramSymbol("ClientAPI_Fake");
  EXPECT_EQ(GetProcAddress(nullptr, "ClientAPI_Fake"), nullptr);
}

TEST(Modules, ObjectFileOfAnAddressNamesTheObjectThatHoldsIt) {
  HMODULE M = LoadLibrary("libm.so.6");
  ASSERT_NE(M, nullptr) << ModuleLoadError();
  const AnsiString Program = ProgramFileName();
  // A stack address lies in no loaded file, so the expected answer is an empty name.
  int OnTheStack = 0;
  const struct {
    const void* Address;
    AnsiString Expected;  // the file's name without its folder; empty for none
  } Cases[] = {
      {GetProcAddress(M, "cos"), "libm.so.6"},
      {reinterpret_cast<const void*>(&FakeAdd), Program.substr(Program.rfind('/') + 1)},
      {&OnTheStack, ""},
  };
  for (const auto& C : Cases) {
    const AnsiString File = ObjectFileOf(C.Address);
    EXPECT_EQ(File.empty() ? File : File.substr(File.rfind('/') + 1), C.Expected) << File;
  }
  // Freed only after the loop, because the address of cos has to lie in a loaded library while it
  // is looked up.
  FreeLibrary(M);
}

TEST(Modules, InProcessModuleStandsInForALibrary) {
  RegisterInProcessModule("Fake.DLL", {{"Add", reinterpret_cast<void*>(&FakeAdd)}});
  EXPECT_EQ(GetModuleHandle("fake.dll"), nullptr);  // registered, not loaded
  // The folder is ignored and so is the case, so this path reaches the module registered as
  // "Fake.DLL".
  HMODULE A = LoadLibrary("/some/folder/FAKE.dll");
  ASSERT_NE(A, nullptr);
  HMODULE B = LoadLibrary("fake.dll");
  // The second load returns the same handle but counts separately, so it takes two FreeLibrary
  // calls before the module stops being found.
  EXPECT_EQ(A, B);
  EXPECT_EQ(GetModuleHandle("Fake.DLL"), A);
  EXPECT_EQ(GetModuleFileName(A), "Fake.DLL");
  auto Add = reinterpret_cast<int (*)(int, int)>(GetProcAddress(A, "Add"));
  ASSERT_NE(Add, nullptr);
  EXPECT_EQ(Add(2, 3), 5);
  EXPECT_EQ(GetProcAddress(A, "add"), nullptr);  // symbol names keep their case
  EXPECT_TRUE(FreeLibrary(A));
  EXPECT_EQ(GetModuleHandle("fake.dll"), A);  // one load left
  EXPECT_TRUE(FreeLibrary(B));
  EXPECT_EQ(GetModuleHandle("fake.dll"), nullptr);
  UnregisterInProcessModule("fake.dll");
  EXPECT_EQ(LoadLibrary("fake.dll"), nullptr);
}

}  // namespace
}  // namespace qw
