// File names and file searches of the runtime library for scripts, and the call-back type over a
// file path.
#include "base/StringList.h"
#include "base/TypInfo.h"
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "runtime/FileUtil.h"
#include "runtime/Paths.h"

namespace qw {

namespace {

using namespace bind;

// Publishes the file-name routines and the file search to scripts as one table: each entry pairs a
// native function with the name and signature scripts see, and the unit object holds that table
// under its registered name. Two entries wrap their function in a lambda, one to fill in omitted
// arguments and one to pass the search arguments on. The method type for a file call-back is made
// separately, on demand.
const TEntry cEntries[] = {
    Routine<&ConvertPartialPathToExeFileName>("ConvertPartialPathToExeFileName",
                                              "function(S: ShortString): ShortString"),
    Routine<&CurrentModuleName>("CurrentModuleName", "function: ShortString"),
    Routine<&ConvertFileNameToExeSystemFileName>("ConvertFileNameToExeSystemFileName",
                                                 "function(S: ShortString): ShortString"),
    Routine<&ExistAnyWhere>("ExistAnyWhere", "function(var S: string): Boolean"),
    Routine<&ExistAnyWhereAsTemplate>("ExistAnyWhereAsTemplate", "function(var S: string): Boolean"),
    Routine<&FindFileAnyWhere>("FindFileAnyWhere", "function(var Path: string): Boolean"),
    // A name alone is checked as a full, long file name.
    HostRoutine<&ValidFileName, 1,
                +[](std::span<Variant> Args, size_t Given) {
                  // Given counts the arguments the script passed, FileName included. With 1 given,
                  // both this and the next test hold and both flags become True; with 2, only
                  // IsLong is filled in; with 3, nothing is overwritten.
                  if (Given <= 1) Args[1] = Variant(true);
                  if (Given <= 2) Args[2] = Variant(true);
                }>("ValidFileName", "function(const FileName: string; IsFullPath: Boolean; IsLong: Boolean): Boolean"),
    Routine<&ValidDosFileName>("ValidDosFileName", "function(FileName: ShortString): Boolean"),
    Routine<&GetMacroDescription>("GetMacroDescription", "function(MacroFileName: ShortString): ShortString"),
    Routine<&IsPathRelative>("IsPathRelative", "function(Path: ShortString): Boolean"),
    Routine<+[](TStringList* List, std::string_view Folder, std::string_view Mask, bool Recursive) {
      GetAllFilePathsMatchingMask(List, Folder, Mask, Recursive);
    }>("GetAllFilePathsMatchingMask",
       "procedure(AFilesList: TStringList; AStartDir: string; AFileMask: string; AScanSubFolders: Boolean)"),
};

const TUnit cUnit{"RT_FileUtil_imp", cEntries};

}  // namespace

const bind::TUnit& RT_FileUtil_imp() { return cUnit; }

// The type is made on the first call and kept in a function-local static, so later calls return
// the same pointer.
const TMethodTypeInfo* TFileFunctionType() {
  static const TMethodTypeInfo* Type = NewMethodTypeInfo("TFileFunction", "function(Path: string): Boolean");
  return Type;
}

}  // namespace qw
