/*
 * Connects the module to its host: binds the host's procedures, offers small helpers over the
 * client and keeps count of the synchronisation objects lent to the host. Initialize_ClientProcs
 * binds the procedures and creates the pending list. ClientAPI_Synchronize adds an object to that
 * list before handing it over, and ClientAPI_DoneSynchronize takes it out again.
 * Finalize_ClientProcs withdraws whatever is left and deletes the list. Most helpers return
 * quietly when the client or the procedure is absent.
 */
#include "host-contract/ClientProcs.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "base/Files.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "host-contract/ClientServerInterface.h"
#include "host-contract/Startup.h"

namespace qw {

using namespace ClientProcs;
using namespace RT_ClientServerInterface;
using namespace RT_ThreadSync;

namespace {

/// The module's counted references to the synchronisation objects handed to the host and not
/// done yet.
struct TPendingList {
  // Guards Items but not the Pending pointer, which is read without it. Initialize and Finalize
  // must therefore run while no other thread is using these functions.
  std::mutex Lock;
  std::vector<ComPtr<IThreadSynchronize>> Items;
};
TPendingList* Pending = nullptr;

}  // namespace

void SetAllClientApiProcedures() {
  if (ClientApiBound()) return;
  BindClientApiProcedures(&GetHostProcAddress);
}

// Size is tested first because Size - 1 would wrap to a huge count for 0. "hello" with Size 4
// copies "hel" and puts the zero at index 3; Size 1 gives just the zero. The cut counts bytes, so
// it can split a multi-byte character.
void AnswerInBuffer(std::string_view Text, AnsiChar* Buffer, Integer Size) {
  if (!Buffer || Size <= 0) return;
  std::size_t N = std::min(Text.size(), std::size_t(Size) - 1);
  std::memcpy(Buffer, Text.data(), N);
  Buffer[N] = 0;
}

void Initialize_ClientProcs() {
  SetAllClientApiProcedures();
  // A repeated call keeps the existing list together with its entries.
  if (!Pending) Pending = new TPendingList;
}

void Finalize_ClientProcs() {
  if (!Pending) return;
  // Withdraw what the host still holds, so that no Synchronize runs after the module is gone.
  for (;;) {
    // Holds its own reference, so the object outlives its list entry. It is declared before the
    // second guard and so is released after that guard unlocks.
    ComPtr<IThreadSynchronize> First;
    {
      std::lock_guard Guard(Pending->Lock);
      if (Pending->Items.empty()) break;
      First = Pending->Items.front();
    }
    // Called without the lock: std::mutex is not recursive, so a host that answered by calling
    // ClientAPI_DoneSynchronize on this thread would otherwise deadlock.
    ClientAPI_RemoveSynchronize(First.Get());
    std::lock_guard Guard(Pending->Lock);
    // Searched anew because the list may have changed while unlocked. Erasing here also moves the
    // loop forward when the host did not report the object done.
    auto It = std::find(Pending->Items.begin(), Pending->Items.end(), First);
    if (It != Pending->Items.end()) Pending->Items.erase(It);
  }
  // The pointer is cleared before the delete, so later calls find no list and do nothing with it.
  delete std::exchange(Pending, nullptr);
}

// -- helpers over the client ----------------------------------------------------------------------

ComPtr<IServerDocumentView> GetClientCurrentView() {
  ComPtr<IClient> C = Client();
  if (!C) return {};
  return OleCheck(&IClient::GetCurrentView, C);
}

void SendProcessLauncherMessage(std::string_view AProcess, AnsiChar* AParameters, Integer AMaxParameterSize,
                                IServerDocumentView* AContext) {
  ComPtr<IClient> C = Client();
  if (!C) return;
  ComPtr<IProcessLauncher> Launcher = C.As<IProcessLauncher>();
  // A local copy supplies the writable characters that the launcher's parameter asks for.
  AnsiString Process(AProcess);
  OleCheck(Launcher->SendMessage(Process.data(), AParameters, AMaxParameterSize, AContext));
}

HWND GetClientMainWindowHandle() {
  ComPtr<IClient> C = Client();
  if (!C) return 0;
  return HWND(OleCheck(&IClient::GetMainWindowHandle, C));
}

void RunReportEditorWithFile(const AnsiString& FileName, const AnsiString&) {
  if (!FileExists(FileName)) return;
  ComPtr<IClient> C = Client();
  if (!C) return;
  WideString Path = Utf8ToWide(FileName);
  // A document that is already open is loaded again first, so that it shows the file's present
  // content.
  if (ComPtr<IServerDocument> Doc = OleCheck(&IClient::GetDocumentByPath, C, Path)) {
    OleCheck(&IServerDocument::DoFileLoad, Doc);
    OleCheck(&IClient::ShowDocument, C, Doc.Get());
    ComPtr<IServerModule> Module = OleCheck(&IServerDocument::GetServerModule, Doc);
    if (Module && SameText(WideToUtf8(OleCheck(&IServerModule::GetModuleName, Module)), "TextEdit")) {
      ComPtr<ICommandLauncher> Launcher = OleCheck(&IServerModule::GetCommandLauncher, Module);
      ComPtr<IServerDocumentView> View = OleCheck(&IServerDocument::GetView, Doc, 0);
      char Command[] = "TextEdit:MoveCursorToTopOfDocument";
      // The parameters are empty and the size passed is 0, so the command has no room to write an
      // answer.
      char Parameters[1] = "";
      if (Launcher) OleCheck(Launcher->LaunchCommand(Command, Parameters, 0, View.Get()));
      return;
    }
    // A document of another server is opened again by its kind below.
  }
  WideString Kind = OleCheck(&IClient::GetDocumentKindFromDocumentPath, C, Path);
  if (ComPtr<IServerDocument> Doc = OleCheck(&IClient::OpenDocument, C, Kind, Path))
    OleCheck(&IClient::ShowDocument, C, Doc.Get());
}

AnsiString DDB_GetEditModeString(TDDBEditMode EditMode) {
  switch (EditMode) {
    case eDDBCanceled: return "Cancel";
    case eDDBMove: return "Move...";
    case eDDBLink: return "Create Shortcut...";
    default: return "Copy...";
  }
}

// -- the wrappers that are written by hand -------------------------------------------------------

void ClientAPI_GetFavoritesThumbnailSize(TSize& Size) {
  Size.cx = 96;
  Size.cy = 72;
  if (auto* Proc = ClientApiSlots.ClientAPI_GetFavoritesThumbnailSize) Proc(&Size);
}

void ClientAPI_Synchronize(IThreadSynchronize* ASync) {
  auto* Proc = ClientApiSlots.ClientAPI_Synchronize;
  if (!Proc || !ASync) return;
  // The entry is made before the host is called, since the host may report the object done before
  // Proc returns; adding it later would leave an entry nobody removes. The lock ends before the
  // call for the same reason as in Finalize_ClientProcs. Without a list the object is still handed
  // over, but no reference is kept here.
  if (Pending) {
    std::lock_guard Guard(Pending->Lock);
    Pending->Items.emplace_back(ASync);
  }
  Proc(ASync);
}

void ClientAPI_DoneSynchronize(IThreadSynchronize* ASync) {
  if (!ASync || !Pending) return;
  ComPtr<IThreadSynchronize> Dropped;  // released after the lock is let go
  std::lock_guard Guard(Pending->Lock);
  // Removes one entry per call: an object handed over twice needs two calls to leave the list.
  auto It = std::find(Pending->Items.begin(), Pending->Items.end(), ASync);
  if (It == Pending->Items.end()) return;
  Dropped = std::move(*It);
  Pending->Items.erase(It);
}

Integer PendingSynchronizeCount() {
  if (!Pending) return 0;
  std::lock_guard Guard(Pending->Lock);
  return Integer(Pending->Items.size());
}

void GetPCharFromFile(AnsiChar* P, Integer Size, std::string_view FileName, std::string_view UserID) {
  auto* Proc = ClientApiSlots.ClientAPI_GetPCharFromFile;
  if (!Proc || !P || Size <= 0) return;
  Proc(P, Size, idl::TTextArg(FileName), idl::TTextArg(UserID));
  // Ends the text whatever the host wrote: with Size 8 at most 7 bytes of text remain.
  P[Size - 1] = 0;
}

}  // namespace qw
