#include "HostScripting.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <optional>

#include "Host.h"
#include "base/Files.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/SpecialFolders.h"
#include "base/StringList.h"
#include "base/Streams.h"
#include "base/Strings.h"
#include "base/Threads.h"
#include "bindings/HostUnits.h"
#include "dbui/Startup.h"
#include "instruments/Startup.h"
#include "platform/Window.h"
#include "ui/Controls.h"
#include "ui/Dialogs.h"
#include "ui/Forms.h"
#include "ui/Startup.h"
#include "module/ScriptModule.idl.h"
#include "module/Startup.h"
#include "host-contract/ClientServerInterface.h"
#include "server/ScriptingSystem.h"
#include "runtime/Startup.h"
#include "controls/Startup.h"
#include "script-engine/Startup.h"
#include "script-engine/core/EngineBase.h"
#include "script-engine/pascal/BinProg.h"
#include "script-engine/pascal/ExprParser.h"
#include "script-engine/pascal/PascalRunner.h"
#include "script-engine/pascal/FileIO.h"
#include "script-engine/scripter/Scripter.h"

namespace qwhost {

using namespace qw;
using namespace qw::RT_ClientServerInterface;
using qw::ScriptModule::IScriptDebuggerUI;

namespace {

bool SamePlace(const WideString& FileA, Integer LineA, const WideString& FileB, Integer LineB) {
  return LineA == LineB && WideSameText(FileA, FileB);
}

/// A breakpoint of the host's list.
class THostBreakPoint : public TInterfacedObject, public IBreakPoint {
  QW_CLASS(THostBreakPoint, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IBreakPoint)
public:
  THostBreakPoint(const WideString& AFileName, Integer ALine, const WideString& ACondition, bool AEnabled)
      : FileName(AFileName), Line(ALine), Condition(ACondition), Enabled(AEnabled) {}
  HRESULT GetFileName(WideString* Result) override {
    return SafeCall([&] { *Result = FileName; });
  }
  HRESULT GetLine(Integer* Result) override {
    return SafeCall([&] { *Result = Line; });
  }
  HRESULT GetCondition(WideString* Result) override {
    return SafeCall([&] { *Result = Condition; });
  }
  HRESULT GetEnabled(LongBool* Result) override {
    return SafeCall([&] { *Result = Enabled ? -1 : 0; });
  }
  WideString FileName;
  Integer Line;
  WideString Condition;
  bool Enabled;
};

class TBreakPointNotification : public TInterfacedObject, public IBreakPointNotification {
  QW_CLASS(TBreakPointNotification, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IBreakPointNotification, INotification)
public:
  TBreakPointNotification(Integer ACode, IBreakPoint* ABreakPoint) : FCode(ACode), FBreakPoint(ABreakPoint) {}
  HRESULT GetCode(Integer* Result) override {
    return SafeCall([&] { *Result = FCode; });
  }
  HRESULT GetBreakPoint(IBreakPoint** Result) override {
    return SafeCall([&] { *Result = ComPtr<IBreakPoint>(FBreakPoint).Detach(); });
  }

private:
  Integer FCode;
  ComPtr<IBreakPoint> FBreakPoint;
};

class TWatchNotification : public TInterfacedObject, public IWatchNotification {
  QW_CLASS(TWatchNotification, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IWatchNotification, INotification)
public:
  TWatchNotification(Integer ACode, const WideString& AExpression, Integer AId)
      : FCode(ACode), FExpression(AExpression), FId(AId) {}
  HRESULT GetCode(Integer* Result) override {
    return SafeCall([&] { *Result = FCode; });
  }
  HRESULT GetExpression(WideString* Result) override {
    return SafeCall([&] { *Result = FExpression; });
  }
  HRESULT GetWatchId(Integer* Result) override {
    return SafeCall([&] { *Result = FId; });
  }

private:
  Integer FCode;
  WideString FExpression;
  Integer FId;
};

/// The breakpoints of one file at the time they were asked for.
class TFileBreakPoints : public TInterfacedObject, public IFileBreakPointList {
  QW_CLASS(TFileBreakPoints, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IFileBreakPointList)
public:
  std::vector<ComPtr<IBreakPoint>> Items;
  HRESULT GetCount(Integer* Result) override {
    return SafeCall([&] { *Result = Integer(Items.size()); });
  }
  HRESULT GetItem(Integer AIndex, IInterface** Result) override {
    return SafeCall([&] {
      if (AIndex < 0 || size_t(AIndex) >= Items.size()) throw EListError("List index out of bounds");
      *Result = ComPtr<IInterface>(static_cast<IInterface*>(Items[size_t(AIndex)].Get())).Detach();
    });
  }
};

QW_CLASS_IMPL(THostBreakPoint, "HostScripting")
QW_CLASS_IMPL(TBreakPointNotification, "HostScripting")
QW_CLASS_IMPL(TWatchNotification, "HostScripting")
QW_CLASS_IMPL(TFileBreakPoints, "HostScripting")

/// A Pascal-syntax unit as the script-file service shows it: the routines it declares, in order.
class THostScriptUnit : public TInterfacedObject, public IScriptUnit {
  QW_CLASS(THostScriptUnit, TInterfacedObject)
  QW_INTERFACES(TInterfacedObject, IScriptUnit)
public:
  explicit THostScriptUnit(const AnsiString& Text) {
    TStringList Lines;
    Lines.SetText(Text);
    for (Integer I = 0; I < Lines.Count(); ++I) {
      const AnsiString Line = Trim(Lines.Strings(I));
      for (const char* Word : {"procedure ", "function "}) {
        const size_t N = std::strlen(Word);
        if (Line.size() <= N || !SameText(std::string_view(Line).substr(0, N), Word)) continue;
        size_t End = N;
        while (End < Line.size() && (std::isalnum(static_cast<unsigned char>(Line[End])) || Line[End] == '_')) ++End;
        if (End > N) FRoutines.push_back(Line.substr(N, End - N));
      }
    }
  }
  HRESULT IndexOfProcedure(const WideString& AText, Integer* Result) override {
    return SafeCall([&] {
      const AnsiString Name = Trim(WideToUtf8(AText));
      *Result = -1;
      for (size_t I = 0; I < FRoutines.size(); ++I)
        if (SameText(FRoutines[I], Name)) *Result = Integer(I);
    });
  }

private:
  std::vector<AnsiString> FRoutines;
};

QW_CLASS_IMPL(THostScriptUnit, "HostScripting")

enum : Integer { cAdded = 0, cRemoved = 1, cChanged = 2 };

/// The text of the file as the user sees it: the current text of its open script document, else
/// nothing (the file on disk is the text).
bool EditedText(THost& Host, const AnsiString& FileName, AnsiString& Text) {
  ComPtr<IServerDocument> Document;
  if (FAILED(Host.Client.GetDocumentByPath(Utf8ToWide(FileName), Document.Put())) || !Document) return false;
  ComPtr<qw::ScriptModule::IScriptText> Script;
  if (!Supports(Document, Script)) return false;
  WideString Current;
  if (FAILED(Script->GetScriptText(&Current))) return false;
  Text = WideToUtf8(Current);
  return true;
}

/// The design of the form file as the user sees it: the current form text of the module's open
/// form or data-module document, saved or not; else nothing (the file on disk is the form).
bool OpenFormText(THost& Host, const AnsiString& FormFile, AnsiString& Text) {
  for (const ComPtr<IServerModule>& Module : Host.Modules) {
    ComPtr<qw::ScriptModule::IOpenFormTexts> Forms;
    if (!Supports(Module, Forms)) continue;
    WideString Current;
    LongBool Found = 0;
    if (FAILED(Forms->GetOpenFormText(Utf8ToWide(FormFile), Current, &Found)) || !Found) continue;
    Text = WideToUtf8(Current);
    return true;
  }
  return false;
}

}  // namespace

/// What a run writes with Write and Writeln: each line goes to the messages panel as soon as it
/// is complete; the end of the run (or an error) shows what is left of a line.
class THostScriptingSystem::TOutput : public TStream {
public:
  explicit TOutput(TMessages& Messages) : FMessages(Messages) {}
  Integer Read(void*, Integer) override { return 0; }
  Integer Write(const void* Buffer, Integer Count) override {
    FPending.append(static_cast<const char*>(Buffer), size_t(std::max<Integer>(Count, 0)));
    for (size_t End; (End = FPending.find('\n')) != std::string::npos; FPending.erase(0, End + 1))
      Show(std::string_view(FPending).substr(0, End));
    return Count;
  }
  Int64 Seek(Int64, TSeekOrigin) override { return 0; }
  void Flush() {
    if (!FPending.empty()) Show(FPending);
    FPending.clear();
  }

private:
  void Show(std::string_view Line) {
    if (!Line.empty() && Line.back() == '\r') Line.remove_suffix(1);
    FMessages.Add("Output", Line);
  }
  TMessages& FMessages;
  std::string FPending;
};

namespace {

std::atomic<int> EngineUsers{0};

}  // namespace

// -- the scripter of a run ------------------------------------------------------------------------

/// A scripter whose errors go to the scripting system; the units of a run are scripters of the
/// same class, made by the engine, and find the scripting system through the run's main scripter.
class THostScripter : public TDCScripter {
  QW_CLASS(THostScripter, TDCScripter)
public:
  using TDCScripter::TDCScripter;
  THostScriptingSystem* System = nullptr;

  THostScriptingSystem* OwnerSystem() {
    auto* Main = dynamic_cast<THostScripter*>(MainScripter);
    return System ? System : Main ? Main->System : nullptr;
  }
  // An error no handler of the script takes ends the run: it is shown once, where it happened.
  void HandleError(TObject*, const EXCEPINFO& ExcepInfo, Integer CharNo, Integer LineNo, bool& Handled) override;
  // A file open in the editor runs as the user sees it, unsaved changes included, so that marks
  // drawn on the edited text (breakpoints, execution point, errors) meet the lines that run.
  void LoadScriptFile() override {
    AnsiString Text;
    THostScriptingSystem* S = OwnerSystem();
    if (S && EditedText(S->FHost, ScriptFile, Text)) Script()->SetText(Text);
    else TDCScripter::LoadScriptFile();
  }
  // A form being designed runs as the designer shows it; the form file is left as it is.
  bool ReadModuleForm(const AnsiString& AFilerID, const AnsiString& FormFile, TMemoryStream& Stream) override {
    AnsiString Text;
    THostScriptingSystem* S = OwnerSystem();
    if (!AFilerID.empty() || !S || !OpenFormText(S->FHost, FormFile, Text))
      return TDCScripter::ReadModuleForm(AFilerID, FormFile, Stream);
    Stream.Clear();
    Stream.WriteBuffer(Text.data(), Integer(Text.size()));
    Stream.SetPosition(0);
    return true;
  }
};

QW_CLASS_IMPL(THostScripter, "HostScripting")

// -- the engine's debugger ------------------------------------------------------------------------

/// What the virtual machines of a run ask. Stepping over a call into another unit must not stop
/// inside it: the step belongs to the script where it began until that script's step returns.
class THostScriptingSystem::TEngineDebugger : public TObject, public TScriptDebugger {
public:
  explicit TEngineDebugger(THostScriptingSystem& System) : FSystem(System) {}
  bool Stepping = false;
  bool Terminated = false;
  TComponent* StepScript = nullptr;
  TComponent* Current = nullptr;
  /// The scripts of the run that are running or have called into another, outermost first.
  std::vector<TComponent*> Chain;
  /// An evaluation (a watch, the Evaluate dialog, a breakpoint's condition) runs script code
  /// while the run is paused or deciding to pause: breakpoints and steps are off meanwhile, so
  /// that a routine it calls never pauses inside the pause.
  Integer Evaluating = 0;
  /// The scripts of the run whose breakpoints were moved onto lines with code: each with its file
  /// and the lines of its program that have code (kept, so that a breakpoint added later in the
  /// run moves without a look at a script that may be gone).
  struct TSettled {
    TComponent* Script = nullptr;
    WideString File;
    std::vector<Integer> Lines;
  };
  std::vector<TSettled> Settled;

  void Start() {
    Stepping = Terminated = false;
    StepScript = Current = nullptr;
    Chain.clear();
    Settled.clear();
  }
  bool IsStepping() override { return !Evaluating && Stepping && (!StepScript || StepScript == Current); }
  void SetStepping(bool Value) override {
    Stepping = Value;
    if (!Value) StepScript = nullptr;
  }
  bool IsTerminated() override { return Terminated; }
  void SetPaused(bool Value) override {
    if (Value && !Evaluating) FSystem.Paused(Current);
  }
  bool IsBreakpoint(TComponent* Script, Integer Line) override {
    if (Evaluating) return false;
    Enter(Script);
    return FSystem.IsBreakpoint(Script, Line);
  }
  void BeforeInstruction(TComponent* Script) override {
    if (!Evaluating) Enter(Script);
    if ((++FTicks & 0xFFFF) == 0) FSystem.KeepAlive();
  }
  void StepReturned() override { StepScript = nullptr; }
  // A Python or Perl script polls here while it runs, as often as ours keeps the host alive.
  bool QueryContinue() override {
    FSystem.KeepAlive();
    return !Terminated;
  }

private:
  // A script not yet in the chain was called by the one before; one already there has been
  // returned to. A script whose program has no frame open (a used unit's main block that has run)
  // is in it no more.
  void Enter(TComponent* Script) {
    if (Current == Script) return;
    Current = Script;
    if (std::none_of(Settled.begin(), Settled.end(), [&](const TSettled& S) { return S.Script == Script; })) {
      TSettled& S = Settled.emplace_back(TSettled{Script, {}, {}});
      auto* Scripter = dynamic_cast<THostScripter*>(Script);
      auto* Runner = Scripter ? dynamic_cast<TDelphiRunner*>(Scripter->Runner()) : nullptr;
      if (Runner && Runner->Program()) {
        S.File = Utf8ToWide(Scripter->GetScriptFile());
        S.Lines = Runner->Program()->CodeLines();
        FSystem.MoveBreakPointsToCode(S.File, S.Lines);
      }
    }
    std::erase_if(Chain, [&](TComponent* C) {
      auto* S = dynamic_cast<THostScripter*>(C);
      auto* Runner = S ? dynamic_cast<TDelphiRunner*>(S->Runner()) : nullptr;
      return C != Script && (!Runner || !Runner->Program() || Runner->Program()->FrameStackCount() == 0);
    });
    auto It = std::find(Chain.begin(), Chain.end(), Script);
    if (It == Chain.end()) Chain.push_back(Script);
    else Chain.erase(It + 1, Chain.end());
  }

  THostScriptingSystem& FSystem;
  UInt64 FTicks = 0;
};

void THostScripter::HandleError(TObject*, const EXCEPINFO& ExcepInfo, Integer CharNo, Integer LineNo, bool& Handled) {
  Handled = false;
  THostScriptingSystem* S = OwnerSystem();
  if (!S) return;
  // A debugged run tells every error here first, also one that a `try` of the script will take:
  // that one goes on to its handler unseen.
  auto* Runner = dynamic_cast<TDelphiRunner*>(this->Runner());
  if (Runner && Runner->Program() && Runner->Program()->InProtectedBlock()) {
    Handled = true;
    return;
  }
  if (S->FLastError.Message.empty())
    S->ReportError(Utf8ToWide(ScriptFile), LineNo, CharNo, WideToUtf8(ExcepInfo.Description));
  // The whole run ends, also when the error arose in a unit that another one called.
  S->Terminate();
}

// -- breakpoint list ------------------------------------------------------------------------------

class THostScriptingSystem::TBreakPointList : public TFakeIScriptBreakPointList {
public:
  explicit TBreakPointList(THostScriptingSystem& System) : FSystem(System) {}
  std::vector<ComPtr<THostBreakPoint>> Items;

  THostBreakPoint* Find(const WideString& File, Integer Line) const {
    for (const auto& B : Items)
      if (SamePlace(B->FileName, B->Line, File, Line)) return B.Get();
    return nullptr;
  }
  void Tell(Integer Code, THostBreakPoint* B) {
    ComPtr<INotification> N(new TBreakPointNotification(Code, B));
    FSystem.Broadcast(N.Get());
  }

  // A place that has a breakpoint keeps it: adding there changes its condition and state.
  HRESULT Add(const WideString& AFileName, Integer ALine, const WideString& ACondition, LongBool AEnabled) override {
    return SafeCall([&] {
      if (Find(AFileName, ALine)) {
        OleCheck(Update(AFileName, ALine, ACondition, AEnabled));
        return;
      }
      Items.push_back(ComPtr<THostBreakPoint>(new THostBreakPoint(AFileName, ALine, ACondition, AEnabled != 0)));
      Tell(cAdded, Items.back().Get());
      // One added to a script of the run that is under way moves to code at once.
      if (FSystem.FInRun)
        for (const auto& S : FSystem.FEngine->Settled)
          if (!S.File.empty() && WideSameText(S.File, AFileName)) MoveToCode(S.File, S.Lines);
    });
  }
  // The file's breakpoints on lines that are not in Lines (ascending) go to the next line that is;
  // one whose next line has a breakpoint already goes; one after the last line with code stays.
  void MoveToCode(const WideString& File, const std::vector<Integer>& Lines) {
    for (size_t I = 0; I < Items.size(); ++I) {
      ComPtr<THostBreakPoint> B = Items[I];
      if (!WideSameText(B->FileName, File) || std::binary_search(Lines.begin(), Lines.end(), B->Line)) continue;
      const auto Next = std::upper_bound(Lines.begin(), Lines.end(), B->Line);
      if (Next == Lines.end()) continue;
      Tell(cRemoved, B.Get());
      if (Find(File, *Next)) {
        Items.erase(Items.begin() + std::ptrdiff_t(I--));
        continue;
      }
      B->Line = *Next;
      Tell(cAdded, B.Get());
    }
  }
  HRESULT Find(const WideString& AFileName, Integer ALine, LongBool* Result) override {
    return SafeCall([&] { *Result = Find(AFileName, ALine) ? -1 : 0; });
  }
  HRESULT Remove(const WideString& AFileName, Integer ALine) override {
    return SafeCall([&] {
      auto It = std::find_if(Items.begin(), Items.end(),
                             [&](const auto& B) { return SamePlace(B->FileName, B->Line, AFileName, ALine); });
      if (It == Items.end()) return;
      ComPtr<THostBreakPoint> B = *It;
      Items.erase(It);
      Tell(cRemoved, B.Get());
    });
  }
  HRESULT Update(const WideString& AFileName, Integer ALine, const WideString& ACondition, LongBool AEnabled) override {
    return SafeCall([&] {
      THostBreakPoint* B = Find(AFileName, ALine);
      if (!B) return;
      B->Condition = ACondition;
      B->Enabled = AEnabled != 0;
      Tell(cChanged, B);
    });
  }
  // A line inserted at ALine moves the file's breakpoints from ALine on down; a line deleted at
  // ALine moves those after it up (the editor removes one on the deleted line first).
  HRESULT LinesShifted(const WideString& AFileName, Integer ALine, LongBool AInserted) override {
    return SafeCall([&] {
      std::vector<THostBreakPoint*> Moved;
      for (const auto& B : Items) {
        if (!WideSameText(B->FileName, AFileName)) continue;
        if (AInserted && B->Line >= ALine) {
          ++B->Line;
          Moved.push_back(B.Get());
        } else if (!AInserted && B->Line > ALine) {
          --B->Line;
          Moved.push_back(B.Get());
        }
      }
      for (THostBreakPoint* B : Moved) Tell(cChanged, B);
    });
  }
  HRESULT GetFileBreakPoints(const WideString& AFileName, IFileBreakPointList** Result) override {
    return SafeCall([&] {
      ComPtr<TFileBreakPoints> List(new TFileBreakPoints);
      for (const auto& B : Items)
        if (WideSameText(B->FileName, AFileName)) List->Items.emplace_back(B.Get());
      *Result = ComPtr<IFileBreakPointList>(List.Get()).Detach();
    });
  }

private:
  THostScriptingSystem& FSystem;
};

// -- watch list -----------------------------------------------------------------------------------

class THostScriptingSystem::TWatchList : public TFakeIScriptWatchList {
public:
  explicit TWatchList(THostScriptingSystem& System) : FSystem(System) {}
  std::map<Integer, WideString> Items;

  HRESULT Add(const WideString& AExpression, Integer* Result) override {
    return SafeCall([&] {
      *Result = FNextId++;
      Items[*Result] = AExpression;
      Tell(cAdded, *Result);
    });
  }
  HRESULT Change(Integer AId, const WideString& AExpression) override {
    return SafeCall([&] {
      auto It = Items.find(AId);
      if (It == Items.end()) return;
      It->second = AExpression;
      Tell(cChanged, AId);
    });
  }
  HRESULT Remove(Integer AId) override {
    return SafeCall([&] {
      auto It = Items.find(AId);
      if (It == Items.end()) return;
      const WideString Expression = It->second;
      Items.erase(It);
      ComPtr<INotification> N(new TWatchNotification(cRemoved, Expression, AId));
      FSystem.Broadcast(N.Get());
    });
  }

private:
  void Tell(Integer Code, Integer Id) {
    ComPtr<INotification> N(new TWatchNotification(Code, Items[Id], Id));
    FSystem.Broadcast(N.Get());
  }
  THostScriptingSystem& FSystem;
  Integer FNextId = 1;
};

// -- script-file service --------------------------------------------------------------------------

class THostScriptingSystem::TFileService : public TFakeIScriptFileService {
public:
  explicit TFileService(THost& Host) : FHost(Host) {}
  HRESULT GetFormFileName(const WideString& AUnitFileName, WideString* Result) override {
    return SafeCall([&] {
      AnsiString Form;
      qw::GetFormFileName(WideToUtf8(AUnitFileName), "", Form);
      *Result = Utf8ToWide(Form);
    });
  }
  HRESULT HasFormFile(const WideString& AUnitFileName, LongBool* Result) override {
    return SafeCall([&] {
      AnsiString Form;
      qw::GetFormFileName(WideToUtf8(AUnitFileName), "", Form);
      *Result = FileExists(Form) ? -1 : 0;
    });
  }
  // The routines of the text that would run: the editor's, else the file's.
  HRESULT GetScriptUnit(const WideString& AFileName, IScriptUnit** Result) override {
    return SafeCall([&] {
      const AnsiString File = WideToUtf8(AFileName);
      AnsiString Text;
      if (!EditedText(FHost, File, Text) && FileExists(File)) {
        TStringList Lines;
        Lines.LoadFromFile(File);
        Text = Lines.Text();
      }
      *Result = ComPtr<IScriptUnit>(new THostScriptUnit(Text)).Detach();
    });
  }
  // Procedures of a project run under the project file's name.
  HRESULT GetProjectName(RT_Workspace::IProject* AProject, WideString* Result) override {
    return SafeCall([&] {
      Result->clear();
      if (!AProject) return;
      const AnsiString Path = WideToUtf8(OleCheck(&RT_Workspace::IProject::DM_ProjectFullPath, AProject));
      *Result = Utf8ToWide(ChangeFileExt(ExtractFileName(Path), ""));
    });
  }

private:
  THost& FHost;
};

// -- debugger -------------------------------------------------------------------------------------

class THostScriptingSystem::TDebugger : public TFakeIScriptDebugger {
public:
  explicit TDebugger(THostScriptingSystem& System) : FSystem(System) {}

  HRESULT GetState(Byte* Result) override {
    return SafeCall([&] { *Result = FSystem.FState; });
  }
  // Every frame of the run, innermost first: those of the paused script, then those of the
  // scripts that called into it, each named "Unit.Routine" (the main block by its unit alone)
  // with the file and the zero-based line where it stands.
  HRESULT EnumCallStack(ICallStackReceiver* AReceiver) override {
    return SafeCall([&] {
      if (!PausedRunner() || !AReceiver) return;
      const std::vector<TComponent*>& Chain = FSystem.FEngine->Chain;
      auto Innermost = std::find(Chain.begin(), Chain.end(), FSystem.FPausedScript);
      std::vector<TComponent*> Scripts{FSystem.FPausedScript};
      if (Innermost != Chain.end()) Scripts.assign(std::make_reverse_iterator(Innermost + 1), Chain.rend());
      Integer Level = 0;
      for (TComponent* Script : Scripts) {
        auto* S = dynamic_cast<THostScripter*>(Script);
        auto* Runner = S ? dynamic_cast<TDelphiRunner*>(S->Runner()) : nullptr;
        if (!Runner || !Runner->Program()) continue;
        const WideString File = Utf8ToWide(S->GetScriptFile());
        const AnsiString Unit = S->UnitItemName();
        for (const TBinProg::TCallFrame& F : Runner->Program()->CallStack()) {
          const AnsiString Text = (F.Routine.empty() ? Unit : Unit + "." + F.Routine) +
                                  (F.Line >= 0 ? " (line " + std::to_string(F.Line + 1) + ")" : std::string());
          OleCheck(AReceiver->AddCallStackEntry(Level++, File, Utf8ToWide(Text), F.Line));
        }
      }
    });
  }
  HRESULT Evaluate(const WideString& AExpression, Integer, WideString* Result) override {
    return SafeCall([&] {
      TDelphiRunner* Runner = PausedRunner();
      if (!Runner) {
        *Result = u"Process not accessible";
        return;
      }
      Variant Value;
      AnsiString Text = FSystem.Evaluate(*Runner, WideToUtf8(AExpression), Value);
      // A value that has no text (an array) answers why, as a failed evaluation does.
      if (Text.empty()) try {
          Text = ValueText(Value);
        } catch (const Exception& E) {
          Text = E.Message;
        }
      *Result = Utf8ToWide(Text);
    });
  }
  HRESULT Run(const Variant&) override {
    return SafeCall([&] { FSystem.Request(TAction::Run); });
  }
  HRESULT RunToCursor(const WideString& AFileName, Integer ALine) override {
    return SafeCall([&] {
      FSystem.FCursor = {AFileName, ALine};
      FSystem.Request(TAction::Run);
    });
  }
  HRESULT StepInto() override {
    return SafeCall([&] { FSystem.Request(TAction::StepInto); });
  }
  HRESULT StepOver() override {
    return SafeCall([&] { FSystem.Request(TAction::StepOver); });
  }
  HRESULT Stop() override {
    return SafeCall([&] { FSystem.Request(TAction::Stop); });
  }

private:
  TDelphiRunner* PausedRunner() const {
    if (FSystem.FState != dsPaused || !FSystem.FPausedScript) return nullptr;
    return dynamic_cast<TDelphiRunner*>(FSystem.FPausedScript->Runner());
  }
  THostScriptingSystem& FSystem;
};

// -- the scripting system -------------------------------------------------------------------------

THostScriptingSystem::THostScriptingSystem(THost& Host)
    : FHost(Host),
      FBreakPoints(std::make_unique<TBreakPointList>(*this)),
      FWatches(std::make_unique<TWatchList>(*this)),
      FFiles(std::make_unique<TFileService>(Host)),
      FDebugger(std::make_unique<TDebugger>(*this)),
      FEngine(std::make_unique<TEngineDebugger>(*this)),
      FOutput(std::make_unique<TOutput>(Host.Messages)) {
  auto& O = FormDesignerOptions.Results;
  O.GetGridStepX = O.GetGridStepY = 8;
  O.GetSnapToGrid = O.GetShowGrid = O.GetShowCaptions = O.GetShowHints = -1;
  LoopTurn = [this](bool) {
    FHost.Idle();
    return true;
  };
  Confirm = [](const std::string& Question) {
    return MessageBox(0, Question.c_str(), "Run script", MB_YESNO | MB_ICONQUESTION) == IDYES;
  };
  for (const char* Process : {"ScriptingSystem:RunScript", "ScriptingSystem:RunScriptText"}) {
    const std::string Name = Process;
    FHost.Launcher.Register(Name, [this, Name](AnsiChar* Params, Integer) { RunDropped(Name, Params ? Params : ""); });
  }
}

THostScriptingSystem::~THostScriptingSystem() {
  if (Client().Get() == &FHost.Client) SetClient(nullptr);
  if (FSetScriptingSystem) FSetScriptingSystem(nullptr);
  if (FLibrary) dlclose(FLibrary);
  if (FEngineStarted) StopEngine();
}

// The host's copy of the engine knows what the module's copy knows: the class library's and the
// host's binding units, zip archives, and the controls a script form may name beside those the
// host's own windows register (the program's start-up registers forms, menus, standard, extended
// and common controls, buttons and dialogs): the rest of the class library's, the control
// library's and the instrument controls.
void THostScriptingSystem::StartEngine() {
  if (EngineUsers++ > 0) return;
  for (void (*Start)() : {Initialize_Mask, Initialize_Grids, Initialize_FileCtrl, Initialize_DBCtrls, Initialize_DBGrids,
                              Initialize_StdActns, Initialize_MPlayer,
                              Initialize_OleCtnrs})
    Start();
  Initialize_ControlLibrary();
  Initialize_Instruments();
  Initialize_dcscript();
  Initialize_dcAxScript();
  Initialize_dcDelphiRunner();
  Initialize_dcScripter();
  Initialize_ScriptBindings();
  Initialize_XCeedApi();
  Initialize_CodeDesigners();
}

void THostScriptingSystem::StopEngine() {
  if (--EngineUsers > 0) return;
  Finalize_XCeedApi();
  Finalize_dcRunner();
  Finalize_dcBuiltins();
  Finalize_dcEvents();
  Finalize_ScriptBindings();
  Finalize_dcscript();
  Finalize_dchook();
  Finalize_ControlLibrary();
}

bool THostScriptingSystem::Publish() {
  std::string Lib = IncludeTrailingPathDelimiter(ProgramFolder()) + cScriptingSystemLibraryName;
  FLibrary = dlopen(Lib.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!FLibrary) return false;
  FSetScriptingSystem = reinterpret_cast<void (*)(IInterface*)>(dlsym(FLibrary, "QuillworkHost_SetScriptingSystem"));
  if (!FSetScriptingSystem) return false;
  FSetScriptingSystem(static_cast<IScriptingSystem*>(this));
  return true;
}

HRESULT THostScriptingSystem::PrepareScript(const WideString& AFileName) {
  return SafeCall([&] {
    if (FState != dsIdle && FState != dsPrepared) return;
    // A new script not saved yet runs from its open document.
    AnsiString Text;
    if (!FileExists(WideToUtf8(AFileName)) && !EditedText(FHost, WideToUtf8(AFileName), Text)) return;
    FFileName = AFileName;
    FState = dsPrepared;
  });
}

HRESULT THostScriptingSystem::GetProjectStartupProc(const WideString& AProjectFullPath, WideString* Result) {
  return SafeCall([&] {
    auto It = FStartupProcs.find(AnsiLowerCase(WideToUtf8(AProjectFullPath)));
    *Result = It == FStartupProcs.end() ? WideString() : It->second;
  });
}

HRESULT THostScriptingSystem::StoreProjectStartupProc(const WideString& AProjectFullPath, const WideString& AProcName) {
  return SafeCall([&] { FStartupProcs[AnsiLowerCase(WideToUtf8(AProjectFullPath))] = AProcName; });
}

HRESULT THostScriptingSystem::GetBreakPointList(IScriptBreakPointList** Result) {
  return SafeCall([&] { *Result = ComPtr<IScriptBreakPointList>(FBreakPoints.get()).Detach(); });
}

HRESULT THostScriptingSystem::GetWatchList(IScriptWatchList** Result) {
  return SafeCall([&] { *Result = ComPtr<IScriptWatchList>(FWatches.get()).Detach(); });
}

HRESULT THostScriptingSystem::GetScriptFileService(IScriptFileService** Result) {
  return SafeCall([&] { *Result = ComPtr<IScriptFileService>(FFiles.get()).Detach(); });
}

HRESULT THostScriptingSystem::GetDebugger(IScriptDebugger** Result) {
  return SafeCall([&] { *Result = ComPtr<IScriptDebugger>(FDebugger.get()).Detach(); });
}

HRESULT THostScriptingSystem::GetFormDesignerOptions(IFormDesignerOptions** Result) {
  return SafeCall([&] { *Result = ComPtr<IFormDesignerOptions>(&FormDesignerOptions).Detach(); });
}

void THostScriptingSystem::Broadcast(INotification* Notification) {
  OleCheck(FHost.Client.BroadcastNotification(Notification));
}

namespace {

/// The module's debugger-UI, when a loaded module answers it.
ComPtr<IScriptDebuggerUI> DebuggerUI(THost& Host) {
  for (const ComPtr<IServerModule>& Module : Host.Modules) {
    ComPtr<IScriptDebuggerUI> UI;
    if (Supports(Module, UI)) return UI;
  }
  return {};
}

}  // namespace

// A request while paused ends the pause with that action; one while nothing runs starts a run
// (from a prepared script) from the host's next loop turn; Stop also drops a run not yet begun.
void THostScriptingSystem::Request(TAction Action) {
  switch (FState) {
    case dsPaused: FAction = Action; break;
    case dsPrepared:
      if (Action == TAction::Stop) {
        FState = dsIdle;
        FAction = TAction::None;
        FCursor = {};
        break;
      }
      FAction = Action;
      FState = dsRunning;
      break;
    case dsRunning:
      // Stop drops a run that has not begun, and ends one that has at its next instruction; a
      // step asked for while the script runs pauses it at the next line.
      if (Action == TAction::Stop) {
        if (FInRun) Terminate();
        else EndRun();
      } else if (Action == TAction::StepInto || Action == TAction::StepOver) {
        Pause();
      }
      break;
    case dsIdle: break;
  }
}

void THostScriptingSystem::Pause() {
  if (FState != dsRunning || !FInRun) return;
  FEngine->Stepping = true;
  FEngine->StepScript = nullptr;
}

namespace {

/// The value of Name in "Name=Value|Name=Value" parameters (names ignore case); empty when absent.
std::string ParameterValue(const std::string& Params, std::string_view Name) {
  std::size_t Start = 0;
  while (Start <= Params.size()) {
    std::size_t End = Params.find('|', Start);
    if (End == std::string::npos) End = Params.size();
    const std::string_view Item(Params.data() + Start, End - Start);
    const std::size_t Eq = Item.find('=');
    if (Eq != std::string_view::npos && SameText(Item.substr(0, Eq), Name)) return std::string(Item.substr(Eq + 1));
    if (End == Params.size()) break;
    Start = End + 1;
  }
  return {};
}

}  // namespace

// Script text dropped on the host runs only when the user agrees: a drop can come from anywhere.
void THostScriptingSystem::RunDropped(const std::string& Process, const std::string& Params) {
  if (FState != dsIdle) throw EInvalidOperation("A script is running already");
  AnsiString File, Proc, Text;
  if (SameText(Process, "ScriptingSystem:RunScriptText")) {
    // Text is all that follows "Text=": it may hold '|' itself.
    if (!SameText(std::string_view(Params).substr(0, 5), "Text=")) throw EInvalidOperation("No script text to run");
    Text = Params.substr(5);
  } else {
    const std::string Name = ParameterValue(Params, "ProcName");
    const std::size_t Sep = Name.find('>');
    if (Sep == std::string::npos) throw EInvalidOperation("No procedure to run: " + Params);
    File = Name.substr(0, Sep);
    Proc = Name.substr(Sep + 1);
    // A file named without its folder is one of the named project's documents.
    if (ExtractFilePath(File).empty()) {
      const std::string Project = ParameterValue(Params, "ProjectName");
      for (const auto& P : FHost.Workspace.Projects)
        if (SameText(ChangeFileExt(ExtractFileName(WideToUtf8(P->Results.DM_ProjectFullPath)), ""), Project))
          for (const auto& D : P->Documents)
            if (SameText(ExtractFileName(D->Path), File)) File = D->Path;
    }
    if (!FileExists(File)) throw EInvalidOperation("No script file " + File);
  }
  const std::string What =
      Text.empty() ? "the procedure " + Proc + " of " + ExtractFileName(File) : "this script text:\n" + Text;
  if (!Confirm || !Confirm("Run " + What + "?")) {
    FHost.Messages.Add("Script", "Not run: " + What);
    return;
  }
  FFileName = Utf8ToWide(File);
  FProcName = Proc;
  FText = Text;
  FState = dsPrepared;
  Request(TAction::Run);
}

bool THostScriptingSystem::RunPending() {
  if (FState != dsRunning || FAction == TAction::None || FInRun) return false;
  const TAction Start = std::exchange(FAction, TAction::None);
  FInRun = true;
  if (!FEngineStarted) {
    StartEngine();
    FEngineStarted = true;
  }
  FLastError = {};
  if (ComPtr<IScriptDebuggerUI> UI = DebuggerUI(FHost)) UI->ClearErrorLine();
  FEngine->Start();
  FFocusBeforeRun = GetFocus();
  FWindowsBeforeRun.clear();
  EnumThreadWindows(GetCurrentThreadId(), [&](HWND H) {
    FWindowsBeforeRun.push_back(H);
    return BOOL(1);
  });
  FEngine->Stepping = Start == TAction::StepInto || Start == TAction::StepOver;
  // The script's `Client` is this host's.
  if (!Client()) SetClient(&FHost.Client);
  // Write and Writeln go to the messages panel while the script runs.
  TScriptTextRec& Output = StandardOutput();
  const std::shared_ptr<TStream> Console =
      std::exchange(Output.Stream, std::shared_ptr<TStream>(FOutput.get(), [](TStream*) {}));
  auto* Scripter = new THostScripter(nullptr);
  Scripter->System = this;
  Scripter->MainScripter = Scripter;
  Scripter->Debugger = FEngine.get();
  Scripter->SetSilentRun(true);
  // A script with a form shows it and runs its handlers until it is closed.
  Scripter->SetModalRun(true);
  try {
    Variant Result;
    if (!FText.empty()) {
      Scripter->SetLanguage("QuillPascal");
      Scripter->Script()->SetText("begin\n" + FText + "\nend.\n");
      Scripter->RunScript(Result);
    } else {
      Scripter->SetScriptFile(WideToUtf8(FFileName));
      if (FProcName.empty()) Scripter->RunScript(Result);
      else Scripter->RunMain(FProcName, Result);
    }
  } catch (const EAbort&) {
  } catch (const Exception& E) {
    if (FLastError.Message.empty()) ReportError(FFileName, -1, -1, E.Message);
  }
  try {
    Scripter->Stop();
  } catch (const Exception& E) {
    FHost.Messages.Add("Script", E.Message);
  }
  Scripter->Release();
  FlushText(Output);
  FOutput->Flush();
  Output.Stream = Console;
  FInRun = false;
  EndRun();
  return true;
}

void THostScriptingSystem::EndRun() {
  FState = dsIdle;
  FProcName.clear();
  FText.clear();
  FAction = TAction::None;
  FCursor = {};
  FExecutionPoint = {};
  FPausedScript = nullptr;
  if (ComPtr<IScriptDebuggerUI> UI = DebuggerUI(FHost)) {
    UI->ClearExecutionPoint();
    UI->RefreshDebugPanels();
  }
}

void THostScriptingSystem::MoveBreakPointsToCode(const WideString& File, const std::vector<Integer>& Lines) {
  FBreakPoints->MoveToCode(File, Lines);
}

bool THostScriptingSystem::IsBreakpoint(TComponent* Script, Integer Line) {
  auto* S = dynamic_cast<THostScripter*>(Script);
  if (!S) return false;
  const WideString File = Utf8ToWide(S->GetScriptFile());
  if (SamePlace(FCursor.FileName, FCursor.Line, File, Line)) {
    FCursor = {};
    return true;
  }
  THostBreakPoint* B = FBreakPoints->Find(File, Line);
  if (!B || !B->Enabled) return false;
  if (B->Condition.empty()) return true;
  // A condition that cannot be evaluated stops the script, so that the user sees it.
  auto* Runner = dynamic_cast<TDelphiRunner*>(S->Runner());
  if (!Runner) return true;
  Variant Value;
  AnsiString Error = Evaluate(*Runner, WideToUtf8(B->Condition), Value);
  if (Error.empty()) {
    try {
      return Value.AsBoolean();
    } catch (const Exception& E) {
      Error = E.Message;
    }
  }
  FHost.Messages.Add("Script", "Breakpoint condition " + WideToUtf8(B->Condition) + ": " + Error);
  return true;
}

AnsiString THostScriptingSystem::Evaluate(TDelphiRunner& Runner, const AnsiString& Expression, Variant& Value) {
  ++FEngine->Evaluating;
  TScopeExit Done([&] { --FEngine->Evaluating; });
  try {
    Runner.Evaluate(Expression, Value);
    return {};
  } catch (const Exception& E) {
    return E.Message.empty() ? AnsiString("Error") : E.Message;
  }
}

namespace {

/// While a run is paused the program's own windows take input and the script's do not. A script's
/// modal form disabled every other window, which would leave the debugger's commands and panels
/// out of reach while one of its handlers is paused; and a click on a script's window would run
/// script code inside the pause. When the run goes on, each window is as it was, and the keyboard
/// goes back to the script's control that had it.
class TPausedInput {
public:
  TPausedInput(const std::vector<HWND>& ProgramWindows, HWND ProgramFocus) {
    const HWND Focus = GetFocus();
    EnumThreadWindows(GetCurrentThreadId(), [&](HWND H) {
      const bool Own = std::find(ProgramWindows.begin(), ProgramWindows.end(), H) != ProgramWindows.end();
      if (Own && !IsWindowEnabled(H)) {
        EnableWindow(H, true);
        FEnabled.push_back(H);
      } else if (!Own && IsWindowVisible(H) && IsWindowEnabled(H)) {
        EnableWindow(H, false);
        FDisabled.push_back(H);
      }
      if (!Own && Focus && GetAncestor(Focus, GA_ROOT) == H) FScriptFocus = Focus;
      return BOOL(1);
    });
    // The keys go to the program again: to the control that had them when the run began.
    if (FScriptFocus || !Focus) RestoreFocus(ProgramFocus);
  }
  ~TPausedInput() {
    for (HWND H : FEnabled)
      if (IsWindow(H)) EnableWindow(H, false);
    for (HWND H : FDisabled)
      if (IsWindow(H)) EnableWindow(H, true);
    RestoreFocus(FScriptFocus);
  }
  TPausedInput(const TPausedInput&) = delete;
  TPausedInput& operator=(const TPausedInput&) = delete;

private:
  std::vector<HWND> FEnabled, FDisabled;
  HWND FScriptFocus = 0;
};

}  // namespace

void THostScriptingSystem::Paused(TComponent* Script) {
  auto* S = dynamic_cast<THostScripter*>(Script);
  auto* Runner = S ? dynamic_cast<TDelphiRunner*>(S->Runner()) : nullptr;
  if (!Runner || !Runner->Program()) return;
  FState = dsPaused;
  FPausedScript = S;
  FAction = TAction::None;
  FExecutionPoint = {Utf8ToWide(S->GetScriptFile()), Runner->GetCurrentLine()};
  std::optional<TPausedInput> Input(std::in_place, FWindowsBeforeRun, FFocusBeforeRun);
  if (ComPtr<IScriptDebuggerUI> UI = DebuggerUI(FHost)) {
    LongBool Found = 0;
    UI->ShowExecutionPoint(FExecutionPoint.FileName, FExecutionPoint.Line, &Found);
    UI->RefreshDebugPanels();
  }
  if (OnPaused) OnPaused();
  while (FAction == TAction::None)
    if (!LoopTurn(true)) FAction = TAction::Stop;
  const TAction Resume = std::exchange(FAction, TAction::None);
  FPausedScript = nullptr;
  FExecutionPoint = {};
  FState = dsRunning;
  if (ComPtr<IScriptDebuggerUI> UI = DebuggerUI(FHost)) UI->ClearExecutionPoint();
  Input.reset();
  switch (Resume) {
    case TAction::StepInto: Runner->Program()->StepInto(); break;
    case TAction::StepOver:
      Runner->Program()->StepOver();
      FEngine->StepScript = Script;
      break;
    case TAction::Stop: Terminate(); break;
    default: break;
  }
}

void THostScriptingSystem::KeepAlive() {
  if (!LoopTurn(false)) Terminate();
}

void THostScriptingSystem::Terminate() {
  FEngine->Terminated = true;
  // The modal loops the run opened (its forms, the dialogs it showed) end with it: no handler of
  // the script answers in them any more, and they would hold the program's windows disabled.
  for (Integer I = 0; Screen && I < Screen->FormCount(); ++I) {
    TCustomForm* Form = Screen->Forms(I);
    const bool Own = Form->HandleAllocated() &&
                     std::find(FWindowsBeforeRun.begin(), FWindowsBeforeRun.end(), Form->Handle()) != FWindowsBeforeRun.end();
    if (!Own && Form->FormState().Contains(fsModal) && Form->ModalResult() == mrNone) Form->SetModalResult(mrCancel);
  }
}

void THostScriptingSystem::ReportError(const WideString& FileName, Integer Line, Integer Column,
                                       const std::string& Message) {
  FLastError = {FileName, Line, Column, Message};
  // What the script wrote before the error comes first.
  FlushText(StandardOutput());
  FOutput->Flush();
  const std::string Where = (FileName.empty() ? std::string("script text") : WideToUtf8(FileName)) +
                            (Line >= 0 ? "(" + std::to_string(Line + 1) + ")" : "");
  FHost.Messages.Add("Script", Where + ": " + Message);
  if (Line < 0 || FileName.empty()) return;
  if (ComPtr<IScriptDebuggerUI> UI = DebuggerUI(FHost)) {
    LongBool Found = 0;
    UI->ShowErrorLine(FileName, Line, std::max<Integer>(Column, 0), &Found);
  }
}

}  // namespace qwhost
