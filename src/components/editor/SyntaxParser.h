// The syntax parser: the highlighter an editor source colours its text with. It owns a syntax
// scheme, runs it over lines (its next-token operation, with a raw mode for code insight), lets
// its owner reclassify identifiers and pick their fonts, resolves style bytes to colours, and
// answers the outline queries that folding asks line by line.
#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "base/Component.h"
#include "base/Events.h"
#include "components/editor/ElementStyles.h"

namespace qw {

class TSyntaxScheme;
class TFont;
namespace ed {
class TSchemeLexer;
}

/// An identifier token was read: Style may be changed (128 + a symbol kind classes it).
QW_EVENT(TTokenParsingEvent, void(TObject* Sender, Integer TokenKind, Integer& Style, const AnsiString& TokenText),
         "procedure(Sender: TObject; TokenKind: Integer; var Style: Integer; const TokenText: string) of object");
/// The font of a style byte with the identifier flag (bit 7): FontStyle and Color may be set.
QW_EVENT(TGetFontEvent, void(TObject* Sender, Integer Style, Byte& FontStyle, TColor& Color),
         "procedure(Sender: TObject; Style: Integer; var FontStyle: Byte; var Color: TColor) of object");

/// How a style byte is drawn. Background clNone: the editor's background shows.
struct TStyleAttr {
  TColor Color = clBlack;
  TColor Background = clNone;
  Byte FontStyle = 0;
};

class TEasySyntaxParser : public TComponent {
  QW_CLASS(TEasySyntaxParser, TComponent)
public:
  explicit TEasySyntaxParser(TComponent* AOwner);
  ~TEasySyntaxParser() override;

  /// The scheme the parser runs (owned; assign to copy another one in).
  TSyntaxScheme* Scheme() const { return FScheme.get(); }
  void SetScheme(TSyntaxScheme* Value);
  /// The attribute of text that no font of the scheme covers (font index 0).
  const TStyleAttr& DefaultAttr() const { return FDefault; }
  void SetDefaultAttr(const TStyleAttr& Value);
  TFont* DefaultFont() const { return FFont.get(); }
  /// The file the parser colours (set by whoever creates it).
  const AnsiString& FileName() const { return FFileName; }
  void SetFileName(const AnsiString& Value) { FFileName = Value; }
  /// Fonts take the colours of the global element of their style name.
  bool UseGlobalOptions() const { return FUseGlobal; }
  void SetUseGlobalOptions(bool Value);

  /// Reads the token at Pos of a line (State: the state of the line before, updated): answers its
  /// style byte, or its raw class in raw mode (141..146 for identifiers classed by kind), and
  /// moves Pos past it.
  Integer NextToken(Integer& State, std::string_view Line, Integer LineIndex, Integer& Pos);
  bool RawMode = false;
  /// Styles a whole line from State (updated to the state at its end); Styles gets a byte per
  /// character.
  void StyleLine(std::string_view Line, Integer LineIndex, Integer& State, Byte* Styles);
  /// The state at the end of a line, without styling it.
  Integer LineEndState(std::string_view Line, Integer State);

  /// How a style byte is drawn.
  const TStyleAttr& AttrOf(Byte Style);
  /// The font-table entry behind a style byte (its identifier flag dropped), or nullptr.
  class TAttrItem* FontOf(Byte Style) const;
  /// The element name of a style byte's font ("tcomment"), or empty.
  AnsiString StyleName(Byte Style) const;
  /// Grows when what AttrOf answers may have changed (the scheme, the global styles).
  Integer Version() const;
  /// The scheme's fonts changed: styles are drawn anew.
  void FontsChanged();

  /// Fills the colours an editor draws selections and marks with; Flag true asks only for what
  /// the parser itself keeps. The base leaves them.
  virtual void GetEditColors(TEditColors& Colors, bool Flag);

  /// Outlines: the number of foldable blocks that begin and that end on CurrentLine. The base
  /// answers -1 (no block information: the editor folds by indentation).
  Integer CurrentLine = 0;
  virtual Integer GetBlockStartCount();
  virtual Integer GetBlockEndCount();

  TTokenParsingEvent OnTokenParsing;
  TGetFontEvent OnGetFont;
  /// The parser's colouring changed (scheme, fonts, options): sources restyle and repaint.
  TNotifyEvent OnChange;

private:
  const ed::TSchemeLexer& Lexer();
  void SchemeChanged(TObject* Sender);
  TStyleAttr Resolve(Byte Style);

  std::unique_ptr<TSyntaxScheme> FScheme;
  std::unique_ptr<ed::TSchemeLexer> FLexer;
  Integer FLexerVersion = -1;
  std::unique_ptr<TFont> FFont;
  TStyleAttr FDefault;
  AnsiString FFileName;
  bool FUseGlobal = false;
  Integer FChanges = 0;
  std::array<TStyleAttr, 256> FAttrs;
  std::array<bool, 256> FAttrDone{};
  Integer FAttrVersion = -1;
};

}  // namespace qw
