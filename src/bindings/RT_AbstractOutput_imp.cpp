// The output framework's free routines for scripts: notifying the running generator of the files
// it writes, the status bar, the outputer's error and warning log, and a schematic document's
// unique key.
#include "bindings/Binding.h"
#include "bindings/DeclaredBinding.h"
#include "bindings/HostUnits.h"
#include "rtl/RT_OutputGenerator.h"

namespace qw {

namespace {

using namespace bind;

const TEntry cRoutines[] = {
    HostRoutine<&Notify_BeginGeneratingOutputFile>("Notify_BeginGeneratingOutputFile",
                                                   "procedure(const GeneratedFileName: string)"),
    HostRoutine<&Notify_FinishGeneratingOutputFile>("Notify_FinishGeneratingOutputFile",
                                                    "procedure(const GeneratedFileName: string)"),
    HostRoutine<&SetStatus1>("SetStatus1", "procedure(S: string)"),
    HostRoutine<&SetStatus2>("SetStatus2", "procedure(S: string)"),
    HostRoutine<&Log_OutputerError>("Log_OutputerError", "procedure(S: string)"),
    HostRoutine<&Log_OutputerWarning>("Log_OutputerWarning", "procedure(S: string)"),
    HostRoutine<&GetSchUniqueKey>("GetSchUniqueKey", "function(ADocument: IDocument): string"),
};

const bind::TUnit cUnit{"RT_AbstractOutput_imp", cRoutines};

bool Registered = false;

}  // namespace

const bind::TUnit& RT_AbstractOutput_imp() { return cUnit; }

void Initialize_RT_AbstractOutput_imp() {
  if (Registered) return;
  RegisterUnit(cUnit);
  Registered = true;
}

void Finalize_RT_AbstractOutput_imp() { Registered = false; }

}  // namespace qw
