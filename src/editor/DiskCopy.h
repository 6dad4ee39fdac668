// What a document last read from or wrote to one of its files, so that a change another program
// made to the file since is noticed before the document is saved over it.
#pragma once

#include "base/AtomicFile.h"
#include "base/Types.h"

namespace qw {

class TDiskCopy {
public:
  enum TChange { dcSame, dcChanged, dcDeleted };

  /// Notes the file as it is now (just read or written); a file that is not there is noted so.
  void Take(const AnsiString& FileName);
  /// Nothing noted: no file to compare.
  void Forget();
  const AnsiString& FileName() const { return FFileName; }

  /// How the file differs from what was last read or written.
  TChange SinceRead() { return Compare(FRead); }
  /// How it differs from what the person last saw of it (what was read, or the change they were
  /// told of and chose to keep their text over).
  TChange SinceSeen() { return Compare(FSeen); }
  /// The file as it is now is what the person has seen.
  void MarkSeen();

private:
  struct TState {
    bool Noted = false;
    TFileIdentity Identity;  // Size -1: there was no file
    size_t Hash = 0;
    Int64 NotedAt = 0;       // seconds of the clock when it was noted
  };
  static TState Now(const AnsiString& FileName);
  /// A file whose identity stands as noted is the same, unless it was written in the second it
  /// was noted (a coarse clock of its file system gives a second write the same time): then its
  /// content decides, as it does for a file whose identity moved.
  TChange Compare(TState& State);

  AnsiString FFileName;
  TState FRead, FSeen;
};

}  // namespace qw
