// Zip archives for scripts and script documents: TXCeedZip wraps one archive of the zip library
// (loaded from the System folder and driven through its flat entry points), and six free routines
// cover the common tasks. Wrappers may be used on several threads at once: the library's callback
// reaches the wrapper whose call is running on the calling thread.
#pragma once

#include <functional>
#include <memory>

#include "base/Object.h"
#include "runtime/ZipLibrary.h"

namespace qw {

class TStrings;
class TStringList;

class TXCeedZip : public TObject {
  QW_CLASS(TXCeedZip, TObject)
public:
  /// Loads and starts the library (the first wrapper) and makes its zip object for the archive.
  explicit TXCeedZip(std::string_view ArchiveFileName);
  /// Destroys the zip object; the last wrapper shuts the library down.
  ~TXCeedZip() override;

  void Abort();
  void AddFilesToProcess(std::string_view Files);
  void AddFilesToExclude(std::string_view Files);
  /// The library's result codes (0 success); xerMissingEntryPoint without the library.
  Integer Zip();
  Integer UnZip();
  /// Empties ListResults, then lists the archive into it.
  Integer List();
  AnsiString GetErrorMessage(Integer Code);

  void SetBasePath(std::string_view Value);
  void SetCompressionLevel(Integer Value);
  void SetEncryptionPassword(std::string_view Value);
  void SetPreservePaths(bool Value);
  void SetProcessSubfolders(bool Value);
  void SetSkipIfExisting(bool Value);
  void SetSkipIfNotExisting(bool Value);
  void SetTempFolder(std::string_view Value);
  void SetUnzipToFolder(std::string_view Value);
  void SetUseTempFile(bool Value);

  /// The names the last listing found.
  TStringList* ListResults() const { return FListResults.get(); }

  /// Told with the library's progress record (TGlobalStatusRec) and its end record
  /// (TProcessCompletedRec).
  std::function<void(const void* Record)> OnGlobalStatus;
  std::function<void(const void* Record)> OnProcessCompleted;

  /// The library's callback: hands a record to the wrapper whose call runs on this thread.
  static void Callback(Integer Kind, void* Record);

private:
  /// Runs an entry of the library on this wrapper's zip object, as the callback's target.
  Integer Run(Integer (*Entry)(TXzHandle));

  TXzHandle FHandle = nullptr;
  std::unique_ptr<TStringList> FListResults;
};

bool ListFilesFromArchive(std::string_view Archive, TStrings* List);
bool ExtractFilesFromArchive(std::string_view Archive, std::string_view Folder, std::string_view Mask);
bool ExtractFilesFromArchiveUsingPassword(std::string_view Archive, std::string_view Folder, std::string_view Mask,
                                          std::string_view Password, bool KeepPaths = false);
bool AddFilesToArchive(std::string_view Archive, std::string_view Files);
bool AddFilesToArchiveUsingPassword(std::string_view Archive, std::string_view Files, std::string_view Password);
/// Builds the archive from the files of the list; true when the library reports success.
bool CreateZipFile(std::string_view Archive, TStrings* Files, bool KeepPaths);

}  // namespace qw
