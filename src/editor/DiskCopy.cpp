/*
 * Tells whether a file differs from two remembered snapshots of it, one set when it was read or
 * written and one that MarkSeen moves on. Identity is compared first, and the content is hashed
 * only where identity leaves doubt.
 */
#include "editor/DiskCopy.h"

#include <ctime>
#include <functional>

namespace qw {

namespace {

Int64 ClockSeconds() { return Int64(std::time(nullptr)); }

}  // namespace

TDiskCopy::TState TDiskCopy::Now(const AnsiString& FileName) {
  TState S;
  S.Noted = true;
  S.NotedAt = ClockSeconds();
  AnsiString Content;
  if (ReadFileContent(FileName, Content, &S.Identity)) S.Hash = std::hash<std::string_view>()(Content);
  else S.Identity = FileIdentity(FileName);
  return S;
}

void TDiskCopy::Take(const AnsiString& FileName) {
  FFileName = FileName;
  FRead = FSeen = Now(FileName);
}

void TDiskCopy::Forget() {
  FFileName.clear();
  FRead = FSeen = TState();
}

void TDiskCopy::MarkSeen() {
  if (FRead.Noted) FSeen = Now(FFileName);
}

TDiskCopy::TChange TDiskCopy::Compare(TState& State) {
  if (!State.Noted) return dcSame;
  const TFileIdentity Identity = FileIdentity(FFileName);
  const bool Was = State.Identity.Size >= 0, Is = Identity.Size >= 0;
  if (!Is) return Was ? dcDeleted : dcSame;
  if (!Was || Identity.Size != State.Identity.Size) return dcChanged;
  // With NotedAt at 100, a write in second 98 gives 99 < 100 and the identity settles it; one in
  // second 99 gives 100, so the content is hashed again.
  if (Identity == State.Identity && Identity.ModifiedNs / 1000000000 + 1 < State.NotedAt) return dcSame;
  const TState Current = Now(FFileName);
  if (Current.Identity.Size != State.Identity.Size || Current.Hash != State.Hash) return dcChanged;
  // The same content under a new date or inode: noted anew, so the next look is quick.
  State.Identity = Current.Identity;
  State.NotedAt = Current.NotedAt;
  return dcSame;
}

}  // namespace qw
