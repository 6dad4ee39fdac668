// The host's options store: one INI-style file per server module under the settings folder
// ("<settings>/Options/<Server>.ini"), read and written through IOptionsManager.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host-contract/RT_ClientServerInterface.fakes.h"

namespace qwhost {

// The contract's declarations that the options store implements.
using qw::RT_ClientServerInterface::IOptionsReader;
using qw::RT_ClientServerInterface::IOptionsWriter;
using qw::RT_ClientServerInterface::TFakeIOptionsManager;

/// An INI-style file held in memory: sections of name=value lines, names compared without
/// regard to ASCII case, order kept. The file is written through the atomic writer
/// (base/AtomicFile.h), so a crash never leaves half a file.
class TIniStore {
public:
  explicit TIniStore(std::string FileName);

  const std::string& FileName() const { return FFileName; }
  bool Exists() const;
  void Load();
  /// Writes the whole store; false when the file could not be written.
  bool Save() const;
  /// Applies Change to the file as it is now, under the lock every writer of the file takes, and
  /// writes it back when that changed it: another host's changes in the meantime stay. The store
  /// then holds the file's content. False when the file could not be read or written.
  bool Update(const std::function<void(TIniStore&)>& Change);

  bool SectionExists(std::string_view Section) const;
  bool ValueExists(std::string_view Section, std::string_view Name) const;
  /// The value, or Default when the section or the name is missing.
  std::string Read(std::string_view Section, std::string_view Name, std::string_view Default) const;
  void Write(std::string_view Section, std::string_view Name, std::string_view Value);
  void EraseSection(std::string_view Section);
  /// The section's lines "name=value", each ended by a line break.
  std::string SectionText(std::string_view Section) const;

private:
  using TLines = std::vector<std::pair<std::string, std::string>>;
  const TLines* Find(std::string_view Section) const;
  void Parse(std::string_view Text);
  std::string Text() const;

  std::string FFileName;
  std::vector<std::pair<std::string, TLines>> FSections;
};

/// The options store as the host offers it to modules.
class TOptionsManager : public TFakeIOptionsManager {
public:
  /// Folder: where the files go ("<settings>/Options/" by default).
  explicit TOptionsManager(std::string Folder);

  qw::HRESULT GetOptionsReader(const qw::WideString& ServerName, const qw::WideString& OldSettingsPath,
                               IOptionsReader** Result) override;
  qw::HRESULT GetOptionsWriter(const qw::WideString& ServerName, IOptionsWriter** Result) override;
  qw::HRESULT OptionsExist(const qw::WideString& ServerName, const qw::WideString& OldSettingsPath,
                           qw::LongBool* Result) override;

  /// The file that holds a server's options.
  std::string FileOf(const qw::WideString& ServerName) const;

  /// The host's shutdown begins: the modules write their options as they go, from code that
  /// cannot take an error back (a module's teardown). From here a write that fails answers S_FALSE
  /// and is kept for the host to report (ShutdownWriteFailures), and the shutdown goes on.
  void BeginShutdown();
  /// The writes that failed since BeginShutdown, each "Cannot write FILE: REASON" once.
  std::vector<std::string> ShutdownWriteFailures() const;

  /// What the manager's writers share with it.
  struct TShared {
    bool ShuttingDown = false;
    std::vector<std::string> Failures;
  };

private:
  std::string FFolder;
  std::shared_ptr<TShared> FShared = std::make_shared<TShared>();
};

}  // namespace qwhost
