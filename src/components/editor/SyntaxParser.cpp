// The syntax parser: a scheme run over lines, identifier hooks, style resolution, outline queries.
#include "components/editor/SyntaxParser.h"

#include <cstring>

#include "components/editor/SchemeLexer.h"
#include "components/editor/SyntaxScheme.h"
#include "ui/Graphics.h"

namespace qw {

// Lines become style bytes, and style bytes become colours. StyleLine calls NextToken until the
// line is used up, passing the lexer state along so that the next line can go on from it. AttrOf
// answers from a table that Resolve fills one style at a time and that is emptied when Version
// moves. Changes to the scheme, default attribute or options raise FChanges and fire OnChange.
QW_CLASS_IMPL(TEasySyntaxParser, "EasySyntax")

using namespace ed;

TEasySyntaxParser::TEasySyntaxParser(TComponent* AOwner)
    : TComponent(AOwner),
      FScheme(std::make_unique<TSyntaxScheme>()),
      FLexer(std::make_unique<TSchemeLexer>()),
      FFont(std::make_unique<TFont>()) {
  FScheme->OnChange = TNotifyEvent(&TEasySyntaxParser::SchemeChanged, this);
  FFont->SetName("Courier New");
  FFont->SetSize(10);
}

TEasySyntaxParser::~TEasySyntaxParser() = default;

// The contents are copied, so the caller keeps its own scheme and the pointer from Scheme stays
// the same.
void TEasySyntaxParser::SetScheme(TSyntaxScheme* Value) { FScheme->Assign(Value); }

void TEasySyntaxParser::SetDefaultAttr(const TStyleAttr& Value) {
  FDefault = Value;
  FontsChanged();
}

void TEasySyntaxParser::SetUseGlobalOptions(bool Value) {
  if (FUseGlobal == Value) return;
  FUseGlobal = Value;
  FontsChanged();
}

void TEasySyntaxParser::SchemeChanged(TObject*) {
  ++FChanges;
  if (OnChange) OnChange(this);
}

void TEasySyntaxParser::FontsChanged() {
  ++FChanges;
  if (OnChange) OnChange(this);
}

const TSchemeLexer& TEasySyntaxParser::Lexer() {
  // Comparing versions puts the compile off until a token is needed, so several scheme changes in
  // a row cost one compile.
  if (FLexerVersion != FScheme->Version()) {
    FLexer->Compile(FScheme.get());
    FLexerVersion = FScheme->Version();
  }
  return *FLexer;
}

Integer TEasySyntaxParser::NextToken(Integer& State, std::string_view Line, Integer LineIndex, Integer& Pos) {
  (void)LineIndex;
  TToken T = Lexer().Next(Line, Pos, State);
  Integer Style = T.Style;
  // Only identifiers whose style carries the flag reach the handler, and it may change Style
  // before the result is chosen below.
  if (T.Class == tcIdentifier && (Style & cIdentFlag) && OnTokenParsing)
    OnTokenParsing(this, T.Class, Style, AnsiString(Line.substr(size_t(T.Start), size_t(T.End - T.Start))));
  Pos = T.End;
  if (!RawMode) return Style & 0xFF;
  // In raw mode 141 to 146 pass through as they are; other tokens answer their class.
  if (T.Class == tcIdentifier && Style >= 128 + 13 && Style <= 128 + 18) return Style;
  return T.Class;
}

void TEasySyntaxParser::StyleLine(std::string_view Line, Integer LineIndex, Integer& State, Byte* Styles) {
  // Raw mode would put token classes into Styles, so it is switched off for the line and restored
  // at the end.
  bool Raw = RawMode;
  RawMode = false;
  Integer N = Integer(Line.size());
  for (Integer Pos = 0; Pos < N;) {
    Integer Start = Pos;
    Integer Style = NextToken(State, Line, LineIndex, Pos);
    std::memset(Styles + Start, Style, size_t(Pos - Start));
  }
  // An empty line has no token to carry State forward, so the lexer is asked directly.
  if (N == 0) State = Lexer().EndState(Line, State);
  RawMode = Raw;
}

Integer TEasySyntaxParser::LineEndState(std::string_view Line, Integer State) { return Lexer().EndState(Line, State); }

TAttrItem* TEasySyntaxParser::FontOf(Byte Style) const {
  // Dropping bit 7 gives the font index: 0x85 means font 5.
  Byte Base = Style & 0x7F;
  return Base == cNoFont ? nullptr : FScheme->FindFont(Base);
}

AnsiString TEasySyntaxParser::StyleName(Byte Style) const {
  TAttrItem* F = FontOf(Style);
  return F ? F->GlobalAttrID : AnsiString();
}

Integer TEasySyntaxParser::Version() const {
  // Each part only grows, so the sum grows whenever one of them does.
  return FChanges + FScheme->Version() + EditorGlobalStyles().Version;
}

// Later layers win: the default, the scheme's font, the global element if enabled, then the
// OnGetFont handler for flagged styles.
TStyleAttr TEasySyntaxParser::Resolve(Byte Style) {
  TStyleAttr A = FDefault;
  if (TAttrItem* F = FontOf(Style)) {
    A.Color = F->Color;
    A.Background = F->BackgroundColor == clDefault ? clNone : F->BackgroundColor;
    A.FontStyle = F->FontStyle;
    if (FUseGlobal)
      if (TEditorElementStyle* E = EditorGlobalStyles().Find(F->GlobalAttrID)) {
        A.Color = E->ForegroundColor;
        // A background equal to the global one becomes clNone, letting the editor's own show
        // through.
        A.Background = E->BackgroundColor == EditorGlobalStyles().BackgroundColor ? clNone : E->BackgroundColor;
        A.FontStyle = E->FontStyle;
      }
  }
  if ((Style & cIdentFlag) && OnGetFont) {
    Byte FontStyle = A.FontStyle;
    TColor Color = A.Color;
    OnGetFont(this, Style, FontStyle, Color);
    A.FontStyle = FontStyle;
    A.Color = Color;
  }
  return A;
}

// Results are kept per style byte, so OnGetFont runs once per style and version; a handler that
// changes its answers needs FontsChanged to be asked again.
const TStyleAttr& TEasySyntaxParser::AttrOf(Byte Style) {
  Integer V = Version();
  if (V != FAttrVersion) {
    FAttrDone.fill(false);
    FAttrVersion = V;
  }
  if (!FAttrDone[Style]) {
    FAttrs[Style] = Resolve(Style);
    FAttrDone[Style] = true;
  }
  return FAttrs[Style];
}

void TEasySyntaxParser::GetEditColors(TEditColors&, bool) {}

Integer TEasySyntaxParser::GetBlockStartCount() { return -1; }
Integer TEasySyntaxParser::GetBlockEndCount() { return -1; }

}  // namespace qw
