// Class tables lent to one form reader.
#include "script-engine/core/Hub.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "base/ClassRegistry.h"
#include "base/Filer.h"
#include "base/Lists.h"
#include "base/Published.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "base/Threads.h"
#include "base/TypInfo.h"
#include "script-engine/core/EngineBase.h"
#include "platform/Messages.h"
#include "script-engine/Startup.h"

namespace qw {

// --- Class tables of one load ------------------------------------------------------------------

void TLoadClassTable::RenameClass(std::string_view StreamName, TClass Native) {
  // Appended without a check for duplicates. FindClass searches from the front, so the first entry
  // for a name wins and a later one with the same name is not reached.
  FClasses.emplace_back(AnsiString(StreamName), Native);
}

void TLoadClassTable::LendMethod(std::string_view MethodName, const TClosure& Method) {
  FMethods.emplace_back(AnsiString(MethodName), Method);
}

TClass TLoadClassTable::FindClass(std::string_view StreamName) const {
  for (const auto& [Name, Class] : FClasses)
    if (SameText(Name, StreamName)) return Class;
  return nullptr;
}

const TClosure* TLoadClassTable::FindMethod(std::string_view MethodName) const {
  for (const auto& [Name, Method] : FMethods)
    if (SameText(Name, MethodName)) return &Method;
  return nullptr;
}

// Puts this table behind the handlers already set on the reader: the earlier handler is asked
// first, and the table answers just what that one left open. The new handlers capture `this`, so
// the table must outlive the reader's use of them.
void TLoadClassTable::Attach(TReader& Reader) {
  TFindComponentClassEvent PrevClass = Reader.OnFindComponentClass;
  Reader.OnFindComponentClass = [this, PrevClass](TReader* R, const AnsiString& ClassName, TClass& Class) {
    if (PrevClass) PrevClass(R, ClassName, Class);
    if (!Class) Class = FindClass(ClassName);
  };
  TFindMethodEvent PrevMethod = Reader.OnFindMethod;
  Reader.OnFindMethod = [this, PrevMethod](TReader* R, const AnsiString& Name, TClosure& Method, bool& Error) {
    if (PrevMethod) PrevMethod(R, Name, Method, Error);
    // Error still true means that nothing has resolved the name so far. A lent method then fills
    // Method and clears Error; without a match Error stays true for the reader to deal with.
    if (!Error) return;
    if (const TClosure* Lent = FindMethod(Name)) {
      Method = *Lent;
      Error = false;
    }
  };
}

}  // namespace qw
