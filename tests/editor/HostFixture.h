// This test program plays the host: it exports the host's synchronize service (a queue that
// ClientAPI_CheckSynchronize runs on the main thread) and gives the module a client whose open
// documents answer their whole text. The fixture starts the class library and the script engine.
#pragma once

#include <atomic>
#include <map>
#include <memory>

#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "support/FormTestKit.h"

namespace qw::test {

/// While set, ClientAPI_CheckSynchronize runs nothing: the host keeps the work queued.
extern std::atomic<bool> HoldSynchronize;

class TOpenDocument;

class HostFixture : public FormTest {
protected:
  HostFixture();
  ~HostFixture() override;
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  /// Opens (or changes) the document of Path with Text.
  void OpenDocument(const AnsiString& Path, const AnsiString& Text);
  void CloseDocument(const AnsiString& Path);
  /// The open document of Path answers Intf for IID as well.
  void AnswerFor(const AnsiString& Path, const GUID& IID, IInterface* Intf);

  RT_ClientServerInterface::TFakeIClient Client;
  std::map<AnsiString, std::unique_ptr<TOpenDocument>> Documents;
};

}  // namespace qw::test
