/*
 * Keeps options in INI files and offers them to modules through reader and writer objects. The
 * manager turns a server name into a file path and makes a reader or writer for it. A reader works
 * on the content loaded when it was made, while a writer holds no content between changes that it
 * relies on: each change goes through TIniStore::Update, which parses the file anew. The manager
 * and its writers share the shutdown flag and the list of failed writes.
 */
#include "HostOptions.h"

#include <algorithm>

#include "base/AtomicFile.h"
#include "base/Exceptions.h"
#include "base/Files.h"
#include "base/Format.h"
#include "base/Paths.h"
#include "base/SafeCall.h"
#include "base/Strings.h"
#include "base/TextFile.h"

namespace qwhost {

using namespace qw;
using namespace qw::RT_ClientServerInterface;

TIniStore::TIniStore(std::string FileName) : FFileName(std::move(FileName)) {}

bool TIniStore::Exists() const { return FileExists(FFileName); }

// A file that cannot be read leaves the store empty and is not reported.
void TIniStore::Load() {
  AnsiString Content;
  Parse(ReadFileContent(FFileName, Content) ? std::string_view(Content) : std::string_view());
}

// Replaces the whole content of the store. Blank lines, lines starting with ';', lines before the
// first section and lines without '=' are not kept, so a later write of Text leaves them out of
// the file.
void TIniStore::Parse(std::string_view Content) {
  FSections.clear();
  TLines* Current = nullptr;
  for (const AnsiString& Line : SplitLines(Content)) {
    std::string Text = Trim(Line);
    if (Text.empty() || Text[0] == ';') continue;
    // One character cannot be both brackets, so the text has at least two here and the size less 2
    // cannot wrap around.
    if (Text.front() == '[' && Text.back() == ']') {
      FSections.emplace_back(Text.substr(1, Text.size() - 2), TLines());
      // Adding a section can move the others in memory, so Current is taken anew after each one.
      Current = &FSections.back().second;
    } else if (Current) {
      std::size_t Eq = Text.find('=');
      if (Eq == std::string::npos) continue;
      // The first '=' splits the line, and blanks after it stay in the value: "Width = 5" gives
      // the name "Width" and the value " 5", and "A=b=c" gives "A" and "b=c".
      Current->emplace_back(TrimRight(Text.substr(0, Eq)), Text.substr(Eq + 1));
    }
  }
}

std::string TIniStore::Text() const {
  std::string Out;
  for (const auto& [Section, Lines] : FSections) {
    Out += '[' + Section + "]\n";
    for (const auto& [Name, Value] : Lines) Out += Name + '=' + Value + '\n';
    // The blank line only parts the sections for a reader of the file; Parse skips it.
    Out += '\n';
  }
  return Out;
}

bool TIniStore::Save() const {
  ForceDirectories(ExtractFileDir(FFileName));
  return WriteFileAtomic(FFileName, Text());
}

// Parse throws away what the store held in memory, so Change has to carry the whole edit and must
// not count on earlier unsaved ones.
bool TIniStore::Update(const std::function<void(TIniStore&)>& Change) {
  ForceDirectories(ExtractFileDir(FFileName));
  bool Unchanged = false;
  const bool Written = UpdateFileLocked(FFileName, [&](AnsiString& Content, bool) {
    Parse(Content);
    Change(*this);
    std::string New = Text();
    // Compared before New is moved away. The comparison is with the raw text, so a file laid out
    // differently from what Text makes is rewritten even when Change altered no value.
    Unchanged = New == Content;
    Content = std::move(New);
    return !Unchanged;
  });
  // Unchanged tells an edit that had nothing to write from a failure. It stays false when the
  // callback never ran.
  return Written || Unchanged;
}

// The pointer leads into FSections and holds only until the sections change.
const TIniStore::TLines* TIniStore::Find(std::string_view Section) const {
  for (const auto& [Name, Lines] : FSections)
    if (SameText(Name, Section)) return &Lines;
  return nullptr;
}

bool TIniStore::SectionExists(std::string_view Section) const { return Find(Section) != nullptr; }

bool TIniStore::ValueExists(std::string_view Section, std::string_view Name) const {
  if (const TLines* Lines = Find(Section))
    for (const auto& Line : *Lines)
      if (SameText(Line.first, Name)) return true;
  return false;
}

std::string TIniStore::Read(std::string_view Section, std::string_view Name, std::string_view Default) const {
  if (const TLines* Lines = Find(Section))
    for (const auto& Line : *Lines)
      if (SameText(Line.first, Name)) return Line.second;
  return std::string(Default);
}

void TIniStore::Write(std::string_view Section, std::string_view Name, std::string_view Value) {
  // Line breaks would start a new line of the file: keep a value on its line.
  std::string Text(Value);
  // Each break character becomes one space, so "a\r\nb" is stored with two spaces between the
  // letters.
  for (char& C : Text)
    if (C == '\r' || C == '\n') C = ' ';
  TLines* Lines = nullptr;
  for (auto& [Name, SectionLines] : FSections)
    if (SameText(Name, Section)) Lines = &SectionLines;
  if (!Lines) {
    FSections.emplace_back(std::string(Section), TLines());
    Lines = &FSections.back().second;
  }
  for (auto& Line : *Lines)
    if (SameText(Line.first, Name)) {
      Line.second = Text;
      return;
    }
  Lines->emplace_back(std::string(Name), Text);
}

void TIniStore::EraseSection(std::string_view Section) {
  std::erase_if(FSections, [&](const auto& S) { return SameText(S.first, Section); });
}

std::string TIniStore::SectionText(std::string_view Section) const {
  std::string Text;
  if (const TLines* Lines = Find(Section))
    for (const auto& [Name, Value] : *Lines) Text += Name + "=" + Value + "\n";
  return Text;
}

namespace {

/// Reads one server's options; the file is read when the reader is made.
class TOptionsReader : public TInterfacedObject, public IOptionsReader {
  QW_INTERFACES(TInterfacedObject, IOptionsReader)
public:
  explicit TOptionsReader(std::string FileName) : FStore(std::move(FileName)) { FStore.Load(); }

  HRESULT ReadBoolean(const WideString& S, const WideString& N, LongBool Default, LongBool* Result) override {
    // Any number but 0 reads as true, so "2" gives -1, the LongBool for true. Text that is no
    // number gives Default, passed on as 1 or 0.
    return SafeCall([&] { *Result = StrToIntDef(Get(S, N), Default ? 1 : 0) != 0 ? -1 : 0; });
  }
  HRESULT ReadDouble(const WideString& S, const WideString& N, Double Default, Double* Result) override {
    return SafeCall([&] { *Result = StrToFloatDef(Get(S, N), Default); });
  }
  HRESULT ReadInteger(const WideString& S, const WideString& N, Integer Default, Integer* Result) override {
    return SafeCall([&] { *Result = StrToIntDef(Get(S, N), Default); });
  }
  HRESULT ReadString(const WideString& S, const WideString& N, const WideString& Default, WideString* Result) override {
    return SafeCall([&] { *Result = Utf8ToWide(FStore.Read(WideToUtf8(S), WideToUtf8(N), WideToUtf8(Default))); });
  }
  HRESULT ReadSection(const WideString& S, WideString* Result) override {
    return SafeCall([&] { *Result = Utf8ToWide(FStore.SectionText(WideToUtf8(S))); });
  }
  HRESULT SectionExists(const WideString& S, LongBool* Result) override {
    return SafeCall([&] { *Result = FStore.SectionExists(WideToUtf8(S)) ? -1 : 0; });
  }
  HRESULT ValueExists(const WideString& S, const WideString& N, LongBool* Result) override {
    return SafeCall([&] { *Result = FStore.ValueExists(WideToUtf8(S), WideToUtf8(N)) ? -1 : 0; });
  }

private:
  std::string Get(const WideString& S, const WideString& N) const {
    return FStore.Read(WideToUtf8(S), WideToUtf8(N), "");
  }
  TIniStore FStore;
};

/// Writes one server's options; every change is saved at once.
class TOptionsWriter : public TInterfacedObject, public IOptionsWriter {
  QW_INTERFACES(TInterfacedObject, IOptionsWriter)
public:
  // The store is not loaded here, as Update reads the file at each change.
  TOptionsWriter(std::string FileName, std::shared_ptr<TOptionsManager::TShared> Manager)
      : FStore(std::move(FileName)), FManager(std::move(Manager)) {}

  HRESULT EraseSection(const WideString& S) override {
    return Change([&](TIniStore& Store) { Store.EraseSection(WideToUtf8(S)); });
  }
  HRESULT WriteBoolean(const WideString& S, const WideString& N, LongBool Value) override {
    return Put(S, N, Value ? "1" : "0");
  }
  HRESULT WriteDouble(const WideString& S, const WideString& N, Double Value) override {
    return Put(S, N, FloatToStr(Value));
  }
  HRESULT WriteInteger(const WideString& S, const WideString& N, Integer Value) override {
    return Put(S, N, IntToStr(Value));
  }
  HRESULT WriteString(const WideString& S, const WideString& N, const WideString& Value) override {
    return Put(S, N, WideToUtf8(Value));
  }

private:
  HRESULT Put(const WideString& S, const WideString& N, const std::string& Value) {
    return Change([&](TIniStore& Store) { Store.Write(WideToUtf8(S), WideToUtf8(N), Value); });
  }
  // Each change is applied to the file as it is now and written at once. While the host shuts
  // down, a write that fails is the host's to report: the module's teardown goes on.
  HRESULT Change(const std::function<void(TIniStore&)>& Apply) {
    // There are three outcomes. A written or needless change returns the status of SafeCall; a
    // failed write before shutdown throws, which SafeCall turns into a failing status; a failed
    // write during shutdown leaves only Error set and goes on to the list below.
    std::string Error;
    const HRESULT Status = SafeCall([&] {
      if (FStore.Update(Apply)) return;
      // The reason comes from errno, so nothing that could change it may come between the failed
      // Update and this line.
      Error = Format("Cannot write %s: %s", {FStore.FileName(), FileErrorText(errno)});
      if (!FManager->ShuttingDown) throw EWriteError(Error);
    });
    if (FAILED(Status) || Error.empty()) return Status;
    // A module that writes many options to the same unwritable file would repeat one message, so
    // each text is kept once.
    if (std::ranges::find(FManager->Failures, Error) == FManager->Failures.end()) FManager->Failures.push_back(Error);
    return S_FALSE;
  }
  TIniStore FStore;
  // Shared ownership keeps the flag and the list alive for a writer that a module holds longer
  // than the manager lives.
  std::shared_ptr<TOptionsManager::TShared> FManager;
};

}  // namespace

TOptionsManager::TOptionsManager(std::string Folder) : FFolder(IncludeTrailingPathDelimiter(Folder)) {}

std::string TOptionsManager::FileOf(const WideString& ServerName) const {
  // A server name becomes a file name: nothing in it may leave the options folder.
  std::string Name = WideToUtf8(ServerName);
  // A dot is replaced only at the front: "../Sch" becomes "_._Sch", which gives the file
  // "_._Sch.ini" in the options folder.
  for (char& C : Name)
    if (C == '/' || C == '\\' || C == ':' || (C == '.' && &C == &Name.front())) C = '_';
  if (Name.empty()) Name.push_back('_');
  std::string File = FFolder;
  File.append(Name).append(".ini");
  return File;
}

HRESULT TOptionsManager::GetOptionsReader(const WideString& ServerName, const WideString&, IOptionsReader** Result) {
  // Detach passes the reference to the caller, who has to release it. If making the reader throws,
  // Result is not set.
  return SafeCall([&] { *Result = ComPtr<IOptionsReader>(new TOptionsReader(FileOf(ServerName))).Detach(); });
}

HRESULT TOptionsManager::GetOptionsWriter(const WideString& ServerName, IOptionsWriter** Result) {
  return SafeCall([&] { *Result = ComPtr<IOptionsWriter>(new TOptionsWriter(FileOf(ServerName), FShared)).Detach(); });
}

// The flag sits in the shared part, so writers handed out earlier follow it too.
void TOptionsManager::BeginShutdown() { FShared->ShuttingDown = true; }

std::vector<std::string> TOptionsManager::ShutdownWriteFailures() const { return FShared->Failures; }

HRESULT TOptionsManager::OptionsExist(const WideString& ServerName, const WideString&, LongBool* Result) {
  return SafeCall([&] { *Result = FileExists(FileOf(ServerName)) ? -1 : 0; });
}

}  // namespace qwhost
