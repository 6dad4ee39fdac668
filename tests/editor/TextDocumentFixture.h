// A text document on a fake host, in a temporary folder: the tests' way into the document, its
// window and its source.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "editor/TextDocument.h"
#include "editor/TextSource.h"
#include "editor/TextWindow.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "support/FormTestKit.h"
#include "support/LocalFileSystem.h"
#include "support/TestSupport.h"

namespace qw::test {

/// The plain text document the tests open (the script documents name their own view).
class TPlainTextDocument : public TTextDocument {
public:
  TPlainTextDocument(IServerModule* Module, const AnsiString& Kind, const AnsiString& FileName)
      : TTextDocument(Module, Kind, FileName) {}

protected:
  AnsiString GetViewName() override { return "ScriptEditor"; }
};

class TextDocumentTest : public FormTest {
protected:
  void SetUp() override;
  void TearDown() override;

  /// A document of a file in the temporary folder holding Text (no file when Text is null).
  TTextDocument& Open(const char* Text, const AnsiString& Name = "unit.pas") {
    Doc = nullptr;
    Pump();
    Path = Temp.Path(Name);
    if (Text) WriteFileText(Path, Text);
    Doc = TServerDocument::New<TPlainTextDocument>(nullptr, AnsiString("QUILLWORKDSUNIT"), Path);
    LongBool Loaded = 0;
    EXPECT_EQ(Doc->DoFileLoad(&Loaded), S_OK);
    return *Doc;
  }
  /// A document whose text is set directly.
  TTextDocument& WithText(const AnsiString& Text) {
    Open(nullptr, "new.pas");
    Source().SetText(Text);
    return *Doc;
  }
  TTextSource& Source() { return *Doc->Window()->Source(); }
  ITextEditorCommands& Commands() { return *Doc; }
  ITextDocument& Text() { return *Doc; }

  static AnsiString ReadText(const AnsiString& File) {
    TStringList L;
    L.LoadFromFile(File);
    return L.Text();
  }
  static void WriteFileText(const AnsiString& File, const AnsiString& Text) {
    TStringList L;
    L.SetText(Text);
    L.SaveToFile(File);
  }

  /// Runs a parameter-string command on a buffer of Size bytes and answers what it holds after.
  template <class F>
  AnsiString Run(F Command, const AnsiString& Params, Integer Size = 1024) {
    std::vector<AnsiChar> Buffer(size_t(Size), 0);
    std::copy_n(Params.begin(), std::min<size_t>(Params.size(), size_t(Size - 1)), Buffer.begin());
    (Commands().*Command)(TCommandBuffer(Buffer.data(), Size));
    return AnsiString(Buffer.data());
  }

  RT_ClientServerInterface::TFakeIClient Client;
  TTempFolder Temp;
  std::unique_ptr<TLocalFileSystem> FileSystem;
  AnsiString Path;
  ComPtr<TTextDocument> Doc;
};

}  // namespace qw::test
