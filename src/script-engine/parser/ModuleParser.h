// The tokenizer the Pascal-syntax compiler reads: TModuleParser obeys the compiler directives
// ({$DEFINE}, {$IFDEF} ... {$ENDIF}, {$I}, {$R}) and decodes string literals; TDCIncludeParser
// reads include files into the token stream with snapshots that survive the switch of files.
#pragma once

#include "script-engine/parser/Parser.h"

namespace qw {

class TModuleParser : public TCustomDCParser {
  QW_CLASS(TModuleParser, TCustomDCParser)
public:
  /// Conditional sections nest at most this deep.
  static constexpr Integer MaxConditionalLevels = 32;

  explicit TModuleParser(TComponent* AOwner = nullptr);

  Integer NextToken() override;
  /// String literals answer their decoded value, every other token its raw text.
  AnsiString GetTokenText() override;
  Integer ScanBraceComment() override;

  /// True for the symbols and the few fixed conditions the compiler knows.
  virtual bool IsDefined(std::string_view Text);
  /// Called after a file directive has been read as a comment; does nothing here.
  virtual void IncludeFile(const AnsiString& Name, bool IsSource);

  /// The conditional symbols, sorted, letter case ignored.
  const std::vector<AnsiString>& Defines() const { return FDefines; }
  void Define(std::string_view Name);
  void Undefine(std::string_view Name);
  bool IsSymbolDefined(std::string_view Name) const;

  /// Nesting level of the open conditional sections; -1 when none is open.
  Integer ConditionalLevel() const { return FCondLevel; }
  /// True while the tokens of the innermost open section are dropped.
  bool IsSkipping() const { return LevelSkipped(FCondLevel); }

  /// The value of a string literal: quoted parts with doubled quotes, #nn and #$hh codes.
  static AnsiString DecodeString(std::string_view Raw);

protected:
  bool LevelSkipped(Integer Level) const { return Level >= 0 && ((FSkipBits >> Level) & 1); }
  void SetLevelSkipped(Integer Level, bool Skipped) {
    if (Skipped) FSkipBits |= Cardinal(1) << Level;
    else FSkipBits &= ~(Cardinal(1) << Level);
  }

private:
  struct TDirectiveOutcome;
  void ProcessDirective(TDirectiveOutcome& Out);
  bool OpenConditional(std::string_view Condition, int Kind);

  std::vector<AnsiString> FDefines;
  bool FInDirective = false;
};

/// The text of one include file being read.
struct TIncludeBuffer {
  AnsiString Text;
  AnsiString Path;
};

/// A snapshot that also undoes the include buffers pushed or popped after it was taken.
class TDCIncludeTokenData : public TTokenData {
public:
  void RestoreHook(TCustomDCParser& Parser) override;

  struct TUndoEntry {
    TIncludeBuffer* Buffer;                 // pushed after the snapshot: the buffer to drop
    std::unique_ptr<TIncludeBuffer> Owned;  // popped after the snapshot: kept here until restored
  };
  std::vector<TUndoEntry> Undo;
  /// For an include marker: the buffer it was taken for.
  TIncludeBuffer* MarkerBuffer = nullptr;
};

class TDCIncludeParser : public TModuleParser {
  QW_CLASS(TDCIncludeParser, TModuleParser)
public:
  explicit TDCIncludeParser(TComponent* AOwner = nullptr);
  ~TDCIncludeParser() override;

  /// The file being compiled; include names are looked up beside it.
  AnsiString FileName;
  virtual AnsiString GetFileName() { return FileName; }

  Integer NextToken() override;
  void IncludeFile(const AnsiString& Name, bool IsSource) override;
  std::unique_ptr<TTokenData> NewTokenData() override;

  /// Number of include files being read (innermost last).
  Integer IncludeDepth() const { return static_cast<Integer>(FBuffers.size()); }

protected:
  [[noreturn]] virtual void FileNotFound(const AnsiString& Name);
  /// Makes Text (the contents of FilePath) the scan buffer until its end.
  void PushInclude(AnsiString Text, AnsiString FilePath);
  /// At the end of an included text: back into the including one. False when none is active.
  bool PopInclude();

private:
  friend class TDCIncludeTokenData;
  void DropBuffer(TIncludeBuffer* Buffer);

  std::vector<std::unique_ptr<TIncludeBuffer>> FBuffers;
};

}  // namespace qw
