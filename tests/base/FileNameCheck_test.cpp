#include "base/FileNameCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

#include "base/AtomicFile.h"
#include "base/Exceptions.h"
#include "base/FileHandles.h"
#include "base/Files.h"
#include "base/IniFiles.h"
#include "base/Modules.h"
#include "base/Process.h"
#include "base/StringList.h"
#include "base/Streams.h"
#include "support/MessageOf.h"
#include "support/TestSupport.h"

namespace qw {
namespace {

/// What a routine given a name holding a NUL answered: the message it raised, or the text of the
/// error code it left when it answered a failure ("succeeded" when it did not fail).
using TNulCase = std::function<std::string(const std::string& Cut, const std::string& New)>;

std::string Answer(bool Failed) { return Failed ? SysErrorMessage(errno) : std::string("succeeded"); }

// Each routine is given "<folder>/a" #0 "b" (Cut), which the system would read as the folder's
// file "a", or "<folder>/n" #0 "b" (New), which it would read as a new file "n". The name is
// refused before the system sees it: "a" keeps its content, and nothing else appears.
TEST(FileNameCheck, ANameHoldingANulIsRefusedBeforeTheSystemReadsAnotherFilesName) {
  const std::string Refused = "The file name holds a NUL character (#0)";
  const struct {
    const char* Routine;
    TNulCase Run;
    std::string Expected;  // "" for Refused
  } Cases[] = {
      {"FileCreate", [](auto& Cut, auto&) { return Answer(FileCreate(Cut) < 0); }, ""},
      {"FileOpen", [](auto& Cut, auto&) { return Answer(FileOpen(Cut, fmOpenReadWrite) < 0); }, ""},
      {"FileCreateNew", [](auto&, auto& New) { return Answer(FileCreateNew(New) < 0); }, ""},
      {"TFileStream", [](auto& Cut, auto&) { return MessageOf<EFCreateError>([&] { TFileStream(Cut, fmCreate); }); },
       "Cannot create file \"{cut}\". " + Refused},
      {"SaveToFile",
       [](auto& Cut, auto&) {
         return MessageOf<EFCreateError>([&] {
           TStringList L;
           L.Add("lost");
           L.SaveToFile(Cut);
         });
       },
       "Cannot create file \"{cut}\". " + Refused},
      {"LoadFromFile",
       [](auto& Cut, auto&) { return MessageOf<EFOpenError>([&] { TStringList().LoadFromFile(Cut); }); },
       "Cannot open file \"{cut}\". " + Refused},
      {"WriteFileAtomic", [](auto& Cut, auto&) { return Answer(!WriteFileAtomic(Cut, "lost")); }, ""},
      {"TIniFile",
       [](auto& Cut, auto&) { return MessageOf<EIniFileException>([&] { TIniFile(Cut).WriteString("S", "K", "V"); }); },
       "Unable to write to {cut}: " + Refused},
      {"DeleteFile", [](auto& Cut, auto&) { return Answer(!DeleteFile(Cut)); }, ""},
      {"RenameFile from", [](auto& Cut, auto& New) { return Answer(!RenameFile(Cut, New.substr(0, New.find('\0')))); },
       ""},
      {"RenameFile to", [](auto& Cut, auto& New) { return Answer(!RenameFile(Cut.substr(0, Cut.find('\0')), New)); },
       ""},
      {"CopyFile", [](auto& Cut, auto& New) { return Answer(!CopyFile(Cut.substr(0, Cut.find('\0')), New, false)); },
       ""},
      {"CreateDir", [](auto&, auto& New) { return Answer(!CreateDir(New)); }, ""},
      {"FileExists", [](auto& Cut, auto&) { return Answer(!FileExists(Cut)); }, ""},
      {"FileSetAttr", [](auto& Cut, auto&) { return SysErrorMessage(FileSetAttr(Cut, faReadOnly)); }, ""},
      {"FileSetDate", [](auto& Cut, auto&) { return SysErrorMessage(FileSetDate(Cut, 0x21000000)); }, ""},
      {"TProcess",
       [](auto&, auto&) {
         TProcessStartInfo Info;
         Info.Arguments = {std::string("/bin/true\0x", 11)};
         return MessageOf<EOSError>([&] { TProcess P(Info); });
       },
       "Cannot run \"/bin/true#0x\": " + Refused},
  };
  for (const auto& C : Cases) {
    test::TTempFolder Folder;
    std::ofstream(Folder.Path("a")) << "precious";
    const std::string Cut = Folder.Path("a") + std::string(1, '\0') + "b";
    const std::string New = Folder.Path("n") + std::string(1, '\0') + "b";
    errno = 0;
    std::string Expected = C.Expected.empty() ? Refused : C.Expected;
    if (const size_t At = Expected.find("{cut}"); At != std::string::npos)
      Expected.replace(At, 5, Folder.Path("a") + "#0b");
    EXPECT_EQ(C.Run(Cut, New), Expected) << C.Routine;
    std::set<std::string> Names;
    for (const auto& E : std::filesystem::directory_iterator(Folder.Path())) Names.insert(E.path().filename());
    EXPECT_EQ(Names, std::set<std::string>{"a"}) << C.Routine;
    EXPECT_EQ(test::ReadFileText(Folder.Path("a")), "precious") << C.Routine;
    EXPECT_EQ(std::filesystem::status(Folder.Path("a")).permissions() & std::filesystem::perms::owner_write,
              std::filesystem::perms::owner_write)
        << C.Routine;
  }
  EXPECT_EQ(LoadLibrary(std::string("libm.so.6\0x", 11)), nullptr);
}

}  // namespace
}  // namespace qw
