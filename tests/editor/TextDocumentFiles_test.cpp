// A text document's file: saved in the encoding, byte-order mark and line breaks it was read in,
// replaced only once the new text is wholly on disk, and read only when it is a regular file.
#include <sys/stat.h>

#include <filesystem>

#include "TextDocumentFixture.h"
#include "base/AtomicFile.h"
#include "base/ErrorInfo.h"
#include "support/WorkspaceFixture.h"

namespace qw::test {
namespace {

using namespace std::string_literals;

class TextDocumentFiles : public TextDocumentTest {
protected:
  /// Loads a document of the file Name, which holds Bytes (the file stays as it is when Bytes is
  /// null); answers the load's result.
  HRESULT Load(const AnsiString& Name, const std::string* Bytes, LongBool& Loaded) {
    Doc = nullptr;
    Pump();
    Path = Temp.Path(Name);
    if (Bytes) EXPECT_TRUE(WriteFileAtomic(Path, *Bytes));
    Doc = TServerDocument::New<TPlainTextDocument>(nullptr, AnsiString("QUILLWORKDSUNIT"), Path);
    Loaded = 0;
    return Doc->DoFileLoad(&Loaded);
  }
  void Load(const std::string& Bytes) {
    LongBool Loaded = 0;
    ASSERT_EQ(Load("script.sh", &Bytes, Loaded), S_OK);
    ASSERT_TRUE(Loaded);
  }
  static std::string Bytes(const AnsiString& File) {
    AnsiString Content;
    return ReadFileContent(File, Content) ? Content : AnsiString("<unreadable>");
  }
  static AnsiString LastError() {
    ComPtr<IErrorInfo> Info;
    WideString Description;
    if (GetErrorInfo(0, Info.Put()) == S_OK && Info) Info->GetDescription(&Description);
    return WideToUtf8(Description);
  }
  bool Modified() {
    LongBool M = 0;
    Doc->GetModified(&M);
    return M;
  }
};

TEST_F(TextDocumentFiles, ASaveKeepsTheFilesEncodingByteOrderMarkAndLineBreaks) {
  struct TCase {
    const char* Why;
    std::string Before, After;  // the file, and the file after "x" was typed at the start
  } Cases[] = {
      {"a shell script keeps LF", "#!/bin/sh\necho hi\n", "x#!/bin/sh\necho hi\n"},
      {"CR LF stays", "a\r\nb\r\n", "xa\r\nb\r\n"},
      {"old CR stays", "a\rb", "xa\rb"},
      {"a UTF-8 byte-order mark stays", "\xEF\xBB\xBF" "caf\xC3\xA9\n", "\xEF\xBB\xBF" "xcaf\xC3\xA9\n"},
      {"Windows-1252 stays 8-bit", "caf\xE9 \x80\r\n", "xcaf\xE9 \x80\r\n"},
      {"UTF-16LE stays UTF-16LE", "\xFF\xFE" "a\0\r\0\n\0\xE9\0"s, "\xFF\xFE" "x\0a\0\r\0\n\0\xE9\0"s},
      {"UTF-16BE stays UTF-16BE", "\xFE\xFF\0a\0\n"s, "\xFE\xFF\0x\0a\0\n"s},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Why);
    Load(C.Before);
    EXPECT_FALSE(Text().GetReadOnly());
    LongBool Saved = 0;
    ASSERT_EQ(Doc->DoFileSave(WideString(), &Saved), S_OK);
    EXPECT_EQ(Bytes(Path), C.Before) << "an unchanged text saves as the same bytes";
    Run(&ITextEditorCommands::MoveDocumentStart, "");
    Run(&ITextEditorCommands::InsertText, "x");
    ASSERT_EQ(Doc->DoFileSave(WideString(), &Saved), S_OK);
    EXPECT_TRUE(Saved);
    EXPECT_EQ(Bytes(Path), C.After);
    ASSERT_TRUE(Text().SaveToFile((Path + ".copy").c_str()));
    EXPECT_EQ(Bytes(Path + ".copy"), C.After) << "a copy is written the same way";
  }
}

TEST_F(TextDocumentFiles, AFileWhoseEncodingCannotBeWrittenBackOpensReadOnly) {
  TWorkspaceFixture W;
  const std::string Utf32 = "\xFF\xFE\0\0a\0\0\0"s;
  Load(Utf32);
  EXPECT_TRUE(Text().GetReadOnly());
  EXPECT_NE(W.Messages.FakeJournal().Last().find(
                "'[Read Only]', 'script.sh is open read-only: UTF-32 text cannot be written back.'"),
            std::string::npos)
      << W.Messages.FakeJournal().Last();
  LongBool Saved = 0;
  EXPECT_NE(Doc->DoFileSave(WideString(), &Saved), S_OK);
  EXPECT_EQ(LastError(), "Could not save \"" + Path + "\": UTF-32 text cannot be written back.");
  EXPECT_EQ(Bytes(Path), Utf32);

  // A character that the file's 8-bit encoding has no code for is not saved either.
  Load("caf\xE9\n");
  Run(&ITextEditorCommands::InsertText, "\xE2\x88\x80");
  EXPECT_NE(Doc->DoFileSave(WideString(), &Saved), S_OK);
  EXPECT_EQ(LastError(), "Could not save \"" + Path +
                             "\": the character \"\xE2\x88\x80\" (U+2200) has no code in Windows-1252.");
  EXPECT_EQ(Bytes(Path), "caf\xE9\n");
  EXPECT_TRUE(Modified());
}

// With the disk full (here: a file-size limit) a save fails as a save: the file keeps all of its
// old text, the document keeps its changes and stays modified, and nothing is left beside it.
TEST_F(TextDocumentFiles, ASaveThatDoesNotFitFailsAndKeepsTheFileWhole) {
  std::string Script;
  for (int I = 0; Script.size() < 82 * 1024; ++I) Script += "echo line " + std::to_string(I) + "\n";
  Load(Script);
  Run(&ITextEditorCommands::MoveDocumentStart, "");
  Run(&ITextEditorCommands::InsertText, "# changed\n");
  LongBool Saved = 0;
  HRESULT Result;
  {
    TFileSizeLimit Full(16 * 1024);
    Result = Doc->DoFileSave(WideString(), &Saved);
  }
  EXPECT_NE(Result, S_OK);
  EXPECT_FALSE(Saved);
  EXPECT_EQ(LastError(), "Could not save \"" + Path + "\": File too large.");
  EXPECT_EQ(Bytes(Path), Script);
  EXPECT_TRUE(Modified());
  size_t Entries = 0;
  for ([[maybe_unused]] const auto& E : std::filesystem::directory_iterator(Temp.Path())) ++Entries;
  EXPECT_EQ(Entries, 1u);
  ASSERT_EQ(Doc->DoFileSave(WideString(), &Saved), S_OK);
  EXPECT_EQ(Bytes(Path), "# changed\n" + Script);
  EXPECT_FALSE(Modified());
}

// A named pipe is not waited on (nobody may ever write to it) and is no document.
TEST_F(TextDocumentFiles, ANamedPipeIsNoDocument) {
  ASSERT_EQ(mkfifo(Temp.Path("pipe.pas").c_str(), 0600), 0);
  LongBool Loaded = -1;
  EXPECT_NE(Load("pipe.pas", nullptr, Loaded), S_OK);
  EXPECT_FALSE(Loaded);
  EXPECT_EQ(LastError(), "Cannot open file \"" + Path + "\". not a regular file");
}

}  // namespace
}  // namespace qw::test
