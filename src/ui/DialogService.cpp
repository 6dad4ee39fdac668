// The dialog service: interactive, scripted by a test, unattended, or headless.
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "base/Published.h"
#include "platform/Display.h"
#include "ui/Dialogs.h"
#include "ui/HeadlessDialogs.h"

namespace qw {

// Answers dialogs according to one process-wide mode: a caller describes its dialog in a request
// and gets back either an answer or false, meaning the dialog is to be shown normally. Settings,
// queued answers and recorded requests share one state with a mutex, and callbacks run only after
// that mutex is released. A TDialogScript makes the mode scripted for its lifetime and fills the
// queue that plain and modal dialogs both take from.
QW_CLASS_IMPL(EDialogScriptError, "Dialogs")

namespace {

struct TServiceState {
  std::mutex Lock;
  TDialogServiceMode Mode = dsmInteractive;
  std::deque<TDialogAnswer> Answers;
  std::vector<TDialogRequest> Requests;
  bool Headless = false;
  std::function<void(const AnsiString&)> HeadlessListener;
  Integer HeadlessCount = 0;
  void (*Refuse)(const TDialogRequest&) = nullptr;
};

TServiceState& State() {
  // Allocated once and never destroyed, so a dialog raised by the destructor of a static object at
  // exit still finds a live state.
  static TServiceState* S = new TServiceState;
  return *S;
}

/// Ends the process the way unattended runs end: the line, then exit code 1.
[[noreturn]] void EndUnattended(const AnsiString& Line) {
  std::fwrite(Line.data(), 1, Line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  // Skips destructors and exit handlers, which is why the output is flushed by hand first.
  std::_Exit(1);
}

/// An interactive dialog without headless answers: the program's refusal, when it installed one
/// and no display can be started.
void RefuseUnseen(const TDialogRequest& Request) {
  void (*Refuse)(const TDialogRequest&) = nullptr;
  {
    // Copied under the lock but called without it: the mutex is not recursive, so a refusal that
    // queried the service while it was held would deadlock.
    std::lock_guard<std::mutex> G(State().Lock);
    Refuse = State().Refuse;
  }
  // The display is tried only when a refusal is installed; if it starts, the dialog can be seen
  // and nothing is refused.
  if (Refuse && !StartDisplay()) Refuse(Request);
}

}  // namespace

TDialogServiceMode DialogServiceMode() {
  std::lock_guard<std::mutex> G(State().Lock);
  return State().Mode;
}

void SetDialogServiceMode(TDialogServiceMode Mode) {
  std::lock_guard<std::mutex> G(State().Lock);
  State().Mode = Mode;
}

bool DialogServiceAnswer(const TDialogRequest& Request, const AnsiString& Line, TDialogAnswer& Answer) {
  TServiceState& S = State();
  std::unique_lock<std::mutex> G(S.Lock);
  switch (S.Mode) {
    case dsmInteractive: {
      if (!S.Headless) {
        G.unlock();
        RefuseUnseen(Request);
        return false;
      }
      ++S.HeadlessCount;
      std::function<void(const AnsiString&)> Listener = S.HeadlessListener;
      G.unlock();
      const AnsiString Told = Line + " (no display: answered Cancel)";
      std::fprintf(stderr, "%s\n", Told.c_str());
      std::fflush(stderr);
      if (Listener) Listener(Told);
      Answer = TDialogAnswer();
      Answer.Result = mrCancel;
      return true;
    }
    case dsmUnattended: G.unlock(); EndUnattended(Line);
    case dsmScripted:
      // Recorded before the queue is checked, so a dialog that finds no answer still appears among
      // the requests.
      S.Requests.push_back(Request);
      if (S.Answers.empty())
        throw EDialogScriptError("No scripted answer for the dialog \"" + Request.Caption + "\": " + Request.Text);
      Answer = std::move(S.Answers.front());
      S.Answers.pop_front();
      return true;
  }
  return false;
}

void SetHeadlessDialogs(bool On, std::function<void(const AnsiString& Line)> Listener) {
  std::lock_guard<std::mutex> G(State().Lock);
  State().Headless = On;
  State().HeadlessListener = std::move(Listener);
}

Integer HeadlessDialogCount() {
  std::lock_guard<std::mutex> G(State().Lock);
  return State().HeadlessCount;
}

void SetUnseenDialogRefusal(void (*Refuse)(const TDialogRequest& Request)) {
  std::lock_guard<std::mutex> G(State().Lock);
  State().Refuse = Refuse;
}

void RefuseUnseenMenu(const AnsiString& Name) {
  {
    std::lock_guard<std::mutex> G(State().Lock);
    if (State().Mode != dsmInteractive || State().Headless) return;
  }
  RefuseUnseen({dkModalForm, Name, "a menu"});
}

bool DialogServiceShowModal(TCustomForm* Form, TModalResult& Result) {
  TDialogRequest R{dkModalForm, Form->Caption(), Form->ClassName()};
  {
    std::unique_lock<std::mutex> G(State().Lock);
    // Settled here because DialogServiceAnswer would return false and leave A at its default of
    // mrOk, which the code below would then apply to the form as if it had been answered.
    if (State().Mode == dsmInteractive && !State().Headless) {
      G.unlock();
      RefuseUnseen(R);
      return false;
    }
  }
  TDialogAnswer A;
  DialogServiceAnswer(R, "Running modal dialog " + AnsiString(Form->ClassName()) + " " + Form->Caption(), A);
  // The form goes through what showing and closing it would run: OnShow, the script's changes
  // to its controls, then the close protocol with the answer as its modal result.
  auto Modal = ScopedInclude(Form->FFormState, fsModal);
  Form->Show();
  if (A.Apply) A.Apply(Form);
  // Set after Apply, so the scripted result wins over one that Apply's changes produced.
  Form->SetModalResult(A.Result);
  Form->CloseModal();
  Result = Form->ModalResult();
  if (Form->Visible()) Form->Hide();
  if (Result == mrNone) throw EDialogScriptError("The form " + AnsiString(Form->ClassName()) + " refused to close");
  return true;
}

// ---- TDialogScript

TDialogScript::TDialogScript() : FSavedMode(DialogServiceMode()) {
  // FSavedMode was read before this lock, since DialogServiceMode takes the same mutex. Answers
  // and requests left by an earlier script are dropped.
  TServiceState& S = State();
  std::lock_guard<std::mutex> G(S.Lock);
  S.Answers.clear();
  S.Requests.clear();
  S.Mode = dsmScripted;
}

TDialogScript::TDialogScript(std::initializer_list<TDialogAnswer> Answers) : TDialogScript() {
  for (const TDialogAnswer& A : Answers) Answer(A);
}

TDialogScript::~TDialogScript() {
  TServiceState& S = State();
  // Unused answers go, so none reaches a later script; the requests stay until the next script
  // starts.
  std::lock_guard<std::mutex> G(S.Lock);
  S.Answers.clear();
  S.Mode = FSavedMode;
}

TDialogScript& TDialogScript::Answer(TDialogAnswer A) {
  std::lock_guard<std::mutex> G(State().Lock);
  State().Answers.push_back(std::move(A));
  return *this;
}

TDialogScript& TDialogScript::Answer(TModalResult Result) {
  TDialogAnswer A;
  A.Result = Result;
  return Answer(std::move(A));
}

const std::vector<TDialogRequest>& TDialogScript::Requests() const { return State().Requests; }

size_t TDialogScript::Pending() const {
  std::lock_guard<std::mutex> G(State().Lock);
  return State().Answers.size();
}

}  // namespace qw
