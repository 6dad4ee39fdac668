// Flow nodes for tests: a stage whose output lives in memory and whose job is logged, and a helper
// that turns a failure status into the message it carries.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/SafeCall.h"
#include "rtl/tessel/Rt_ProcessFlow.h"

namespace qw {

/// The message of a failed interface call; empty for success.
inline AnsiString FailureOf(HRESULT Status) {
  try {
    OleCheck(Status);
  } catch (const Exception& E) {
    return E.Message;
  }
  return {};
}

/// A stage that logs its runs into a shared log; a successful run makes its output newer than
/// everything before.
class TLoggedStage : public TProcessFlowStage {
public:
  TLoggedStage(std::string_view AName, std::vector<std::string>& ALog, TDateTime& AClock)
      : TProcessFlowStage(AName, AName, AName), Log(ALog), Clock(AClock) {}

  bool Exists = true;
  TDateTime Date = 1;
  TFlowRunResult Answer = RT_SoftDevices::eFlowRun_Success;
  std::function<void()> OnExecute;

protected:
  TFlowRunResult Execute(IProcessFlowRunner*) override {
    Log.push_back(Name());
    if (OnExecute) OnExecute();
    if (StopRequested()) return RT_SoftDevices::eFlowRun_Cancelled;
    if (Answer == RT_SoftDevices::eFlowRun_Success) {
      Exists = true;
      Date = Clock += 1;
    }
    return Answer;
  }
  AnsiString NodeInputDescription() override { return Name() + ".in"; }
  AnsiString NodeOutputDescription() override { return Name() + ".out"; }
  bool NodeOutputExists() override { return Exists; }
  TDateTime NodeOutputDate() override { return Exists ? Date : 0; }

private:
  std::vector<std::string>& Log;
  TDateTime& Clock;
};

}  // namespace qw
