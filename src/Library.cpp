// The module's entries: what the host sees when it loads libquillwork.so, and what the run program,
// which links the same objects, calls itself (built with QW_RUN_PROGRAM).
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "ui/Startup.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/Startup.h"
#include "runtime/Startup.h"
#include "server/Startup.h"
#include "design/Startup.h"
#include "controls/Startup.h"
#include "fpga/Startup.h"
#include "instruments/Startup.h"
#include "controls/Utils.h"
#include "script-engine/Startup.h"
#include "script-engine/scripter/ScriptRun.h"
#include "editor/Startup.h"
#include "bindings/HostUnits.h"
#include "bindings/Startup.h"
#include "dbui/Startup.h"
#include "module/Startup.h"

extern "C" __attribute__((visibility("default"))) const char* QuillworkModuleName() { return "Quillwork"; }

// `quillwork run`: the host runs one script file through the module's own engine.
extern "C" __attribute__((visibility("default"))) int QuillworkRunScript(const char* File, const char* Proc,
                                                                         int ArgCount, const char* const* Args) {
  std::vector<std::string> Values(Args, Args + (ArgCount > 0 ? ArgCount : 0));
  return qw::RunScriptFile(File ? File : "", Proc ? Proc : "", Values);
}

extern "C" __attribute__((visibility("default"))) void QuillworkStopScript() { qw::StopScriptRun(); }

namespace {

// The control library's look follows the host's Luna preference. The runtime library, which
// reads the preference, sits beside the control library and cannot set it itself.
void ConnectControlLibrary() { qw::UseLunaLook = qw::ClientProcs::ClientAPI_GetPrefUseLuna(); }

// The units with start-up or shut-down work, in the order they start: the class library first
// (the application and screen objects, then the classes form streams name), then the host's flat
// procedures and the client, which everything after them may use, the runtime library, the control
// library and the instrument controls, the script engine and the class library's script bindings, the languages' symbol information (whose parse thread stops
// before the engine does) and code hints, the text editor, the module's code designers, the form designer and its documents, and its deferred-call
// window (gone before the window system stops). They stop in reverse order. A unit that plugs
// hooks into a lower layer installs its table in its start-up and puts the previous one back in
// its shut-down, so the tables nest as the units do (base/Hooks.h).
// Code insight (the languages' symbol information with its parse thread, and code hints) serves
// the editor alone: the run program, which has none, leaves those units out.
struct TUnitStart {
  void (*Initialize)();
  void (*Finalize)();
  bool CodeInsight = false;
};

constexpr TUnitStart cUnits[] = {
    {qw::Initialize_Forms, qw::Finalize_Forms},
    {qw::Initialize_Menus, nullptr},
    {qw::Initialize_StdCtrls, nullptr},
    {qw::Initialize_ExtCtrls, nullptr},
    {qw::Initialize_ComCtrls, nullptr},
    {qw::Initialize_Buttons, nullptr},
    {qw::Initialize_Dialogs, nullptr},
    {qw::Initialize_Mask, nullptr},
    {qw::Initialize_Grids, nullptr},
    {qw::Initialize_DBCtrls, nullptr},
    {qw::Initialize_DBGrids, nullptr},
    {qw::Initialize_FileCtrl, nullptr},
    {qw::Initialize_StdActns, nullptr},
    {qw::Initialize_MPlayer, nullptr},
    {qw::Initialize_OleCtnrs, nullptr},
    {nullptr, qw::Finalize_Printers},
    {qw::Initialize_ClientProcs, qw::Finalize_ClientProcs},
    {qw::Initialize_VFSAPI, qw::Finalize_VFSAPI},
    {qw::Initialize_RT_ClientServerInterface, nullptr},
    {qw::Initialize_RT_ServerImplementation, qw::Finalize_RT_ServerImplementation},
    {nullptr, qw::Finalize_Rt_Param},
    {qw::Initialize_Rt_Util, qw::Finalize_Rt_Util},
    {qw::Initialize_Rt_forms, qw::Finalize_Rt_forms},
    {qw::Initialize_XCeedApi, qw::Finalize_XCeedApi},
    {nullptr, qw::Finalize_Images},
    {nullptr, qw::Finalize_Rt_Util_Windows},
    {qw::Initialize_RT_VHDLSynthesis, nullptr},
    {qw::Initialize_RT_PCBProcs, qw::Finalize_RT_PCBProcs},
    {qw::Initialize_RT_PCBApi, qw::Finalize_RT_PCBApi},
    {qw::Initialize_RT_FilterExpressions, qw::Finalize_RT_FilterExpressions},
    {nullptr, qw::Finalize_RT_NavigationPanel},
    {ConnectControlLibrary, nullptr},
    {qw::Initialize_ControlLibrary, qw::Finalize_ControlLibrary},
    {qw::Initialize_Instruments, nullptr},
    {qw::Initialize_Rt_XilinxFPGA, qw::Finalize_Rt_XilinxFPGA},
    {nullptr, qw::Finalize_Rt_ActelFPGA},
    {nullptr, qw::Finalize_Rt_VHDL},
    {nullptr, qw::Finalize_SmoothText},
    {nullptr, qw::Finalize_dchook},
    {qw::Initialize_dcscript, qw::Finalize_dcscript},
    {qw::Initialize_dcAxScript, nullptr},
    {qw::Initialize_dcDelphiRunner, nullptr},
    {qw::Initialize_dcScripter, nullptr},
    {qw::Initialize_ScriptBindings, qw::Finalize_ScriptBindings},
    {nullptr, qw::Finalize_dcEvents},
    {nullptr, qw::Finalize_dcBuiltins},
    {nullptr, qw::Finalize_dcRunner},
    {nullptr, qw::Finalize_Syntax},
    {nullptr, qw::Finalize_GlobalCrossInfo},
    {qw::Initialize_PascalCrossInfo, qw::Finalize_PascalCrossInfo, true},
    {qw::Initialize_VBCrossInfo, qw::Finalize_VBCrossInfo, true},
    {qw::Initialize_JSCrossInfo, qw::Finalize_JSCrossInfo, true},
    {qw::Initialize_TclCrossInfo, qw::Finalize_TclCrossInfo, true},
    {qw::Initialize_CodeHints, qw::Finalize_CodeHints, true},
    {qw::Initialize_TextEditor, qw::Finalize_TextEditor},
    {qw::Initialize_CodeDesigners, nullptr},
    {qw::Initialize_FormDesigner, qw::Finalize_FormDesigner},
    {qw::Initialize_FormDocuments, qw::Finalize_FormDocuments},
    {qw::Initialize_InspectForm, qw::Finalize_InspectForm},
    {nullptr, qw::Finalize_DelayedCalls},
};

#ifdef QW_RUN_PROGRAM
constexpr bool cCodeInsight = false;
#else
constexpr bool cCodeInsight = true;
#endif

bool Started = false;
bool Stopped = false;

void StartUnits() {
  if (std::exchange(Started, true)) return;
  for (const TUnitStart& U : cUnits)
    if (U.Initialize && (cCodeInsight || !U.CodeInsight)) U.Initialize();
}

#ifndef QW_RUN_PROGRAM
// The library starts its units when it is loaded. The run program, which holds them for its one
// command, starts them when it runs a script (QuillworkStartUnits), not for every command.
__attribute__((constructor)) void StartModule() { StartUnits(); }
#endif

__attribute__((destructor)) void StopUnits() {
  if (!Started || std::exchange(Stopped, true)) return;
  for (auto U = std::rbegin(cUnits); U != std::rend(cUnits); ++U)
    if (U->Finalize && (cCodeInsight || !U->CodeInsight)) U->Finalize();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void QuillworkStartUnits() { StartUnits(); }

// Stops the units while the host is still whole. Unloading the library does not run its ending:
// its C++ names of unique binding keep it loaded until the process ends, when the host's own
// objects (its client, the main thread's queue) are already gone. The host calls this before it
// unloads the library; the ending then finds nothing left to do.
extern "C" __attribute__((visibility("default"))) void QuillworkUnload() { StopUnits(); }
