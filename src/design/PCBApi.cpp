// Binding the PCB editor's entry points.
#include "design/PCBApi.h"
#include "design/Startup.h"


#include "base/Modules.h"

namespace qw {

namespace {
// The editor module the entry points were bound from; nil until it is found. Main thread only.
HMODULE GModule = nullptr;

void* LookupInEditor(const char* Name) { return GModule ? GetProcAddress(GModule, Name) : nullptr; }
}  // namespace

void BindPcbApi() {
  GModule = GetModuleHandle(cPcbEditorModuleName);
  if (GModule) RT_PCBApi::BindPcbApiProcedures(&LookupInEditor);
  else RT_PCBApi::ClearPcbApiProcedures();
}

void EnsurePcbApiBound() {
  if (!GModule) BindPcbApi();
}

bool PcbApiModuleFound() { return GModule != nullptr; }

void Initialize_RT_PCBApi() {
  GModule = nullptr;
  BindPcbApi();
}

void Finalize_RT_PCBApi() {
  RT_PCBApi::ClearPcbApiProcedures();
  GModule = nullptr;
}

}  // namespace qw
