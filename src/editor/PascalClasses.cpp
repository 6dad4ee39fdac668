// The class declarations of a Pascal-syntax unit, read with the language's tokenizer:
//
//   TypeDecl   -> Name '=' ['packed'] ('class' ['(' Ancestor {',' Interface} ')'] [Body] | 'record' Body)
//   Body       -> {Visibility | Field | Method | Property | ';'} 'end'
//   Field      -> Name {',' Name} ':' Type ';'
//   Method     -> ['class'] ('procedure' | 'function' | 'constructor' | 'destructor') Name
//                 ['(' Params ')'] [':' Type] ';' {Directive ';'}
//   Property   -> ['class'] 'property' Name ['[' Params ']'] [':' Type] {Specifier} ';'
#include "editor/PascalClasses.h"

#include "base/StringList.h"
#include "base/Strings.h"
#include "script-engine/parser/ParserLanguages.h"

namespace qw::crossinfo {

namespace {

bool IsWord(Integer Token) { return Token == ttIdentifier || Token == ttKeyword; }

class TClassReader {
public:
  explicit TClassReader(const AnsiString& Text) {
    FLines.SetText(Text);
    FParser.SetStrings(&FLines);
  }

  std::vector<TPasClassDecl> Read() {
    std::vector<TPasClassDecl> Classes;
    // A type declaration is a name, "=" and "class" or "record"; the name is the token two before.
    AnsiString Name;
    TPoint NameAt;
    for (Next(); !FParser.IsEOF();) {
      if (FParser.Token() == ttIdentifier) {
        Name = FParser.GetTokenText();
        NameAt = Here();
        Next();
        if (!FParser.IsSymbol('=')) continue;
        Next();
        if (FParser.IsKeyword(kwPacked)) Next();
        if (FParser.IsKeyword(kwClass) || FParser.IsKeyword(kwRecord)) {
          TPasClassDecl Decl{Name, {}, NameAt, {}};
          if (ReadType(Decl)) Classes.push_back(std::move(Decl));
        }
        continue;
      }
      Next();
    }
    return Classes;
  }

private:
  TStringList FLines;
  TDelphiParser FParser;

  void Next() { FParser.NextNonCommentToken(); }
  TPoint Here() const { return TPoint(FParser.GetTokenColumn(), FParser.CurrentLine()); }
  bool AtEnd() const { return FParser.IsEOF() || FParser.IsKeyword(kwEnd); }

  // On "class" or "record"; false for a forward declaration or a class reference type.
  bool ReadType(TPasClassDecl& Decl) {
    const bool IsRecord = FParser.IsKeyword(kwRecord);
    Next();
    if (!IsRecord) {
      if (FParser.IsSymbol(';') || FParser.IsKeyword(kwOf)) return false;
      Decl.ParentName = "TObject";
      if (FParser.IsSymbol('(')) {
        Next();
        // A unit-qualified ancestor (Forms.TForm) is named by its last part.
        for (; IsWord(FParser.Token()) || FParser.IsSymbol('.'); Next())
          if (FParser.Token() != ttSymbol) Decl.ParentName = FParser.GetTokenText();
        SkipPast(')');
        // "TFoo = class(TBar);" declares a class with no members of its own.
        if (FParser.IsSymbol(';')) return true;
      }
    }
    ReadBody(Decl);
    return true;
  }

  void ReadBody(TPasClassDecl& Decl) {
    while (!AtEnd()) {
      if (FParser.IsKeyword(kwClass)) {
        Next();
        if (IsMethodWord()) ReadMethod(Decl, "class ");
        continue;
      }
      if (IsMethodWord()) {
        ReadMethod(Decl, {});
      } else if (FParser.IsKeyword(kwProperty)) {
        ReadProperty(Decl);
      } else if (FParser.IsKeyword(kwCase)) {
        // The variant part of a record runs to the record's end; its fields are not listed.
        SkipToEnd();
      } else if (FParser.Token() == ttIdentifier && SameText(FParser.TokenView(), "strict")) {
        Next();  // "strict private", "strict protected"
      } else if (FParser.Token() == ttIdentifier || (FParser.Token() == ttKeyword && IsNameKeyword(FParser.WordId()))) {
        ReadFields(Decl);
      } else {
        Next();  // a visibility section, a directive, ";"
      }
    }
    if (FParser.IsKeyword(kwEnd)) Next();
  }

  bool IsMethodWord() const {
    return FParser.IsKeyword(kwProcedure) || FParser.IsKeyword(kwFunction) || FParser.IsKeyword(kwConstructor) ||
           FParser.IsKeyword(kwDestructor);
  }

  // Name {',' Name} ':' Type ';' -- or a directive ("override;", "message WM_X;"), which is no field.
  void ReadFields(TPasClassDecl& Decl) {
    std::vector<TPasMemberDecl> Group;
    for (;;) {
      TPasMemberDecl Field;
      Field.Name = FParser.GetTokenText();
      Field.Position = Here();
      Group.push_back(std::move(Field));
      Next();
      if (!FParser.IsSymbol(',')) break;
      Next();
      if (!IsWord(FParser.Token())) break;
    }
    if (!FParser.IsSymbol(':')) {
      SkipStatement();
      return;
    }
    Next();
    AnsiString Type = ReadTypeText(";");
    for (TPasMemberDecl& F : Group) {
      F.TypeName = Type;
      Decl.Members.push_back(std::move(F));
    }
  }

  void ReadMethod(TPasClassDecl& Decl, const AnsiString& Prefix) {
    TPasMemberDecl Method;
    Method.Kind = TPasMemberDecl::mkMethod;
    Method.Heading = Prefix + LowerCase(FParser.GetTokenText());
    Next();
    if (!IsWord(FParser.Token())) return;
    Method.Name = FParser.GetTokenText();
    Method.Position = Here();
    Next();
    if (FParser.IsSymbol('(')) ReadParams(Method.Params, ')');
    if (FParser.IsSymbol(':')) {
      Next();
      Method.TypeName = ReadTypeText(";");
    }
    Decl.Members.push_back(std::move(Method));
    SkipStatement();
  }

  void ReadProperty(TPasClassDecl& Decl) {
    Next();
    if (!IsWord(FParser.Token())) return;
    TPasMemberDecl Property;
    Property.Kind = TPasMemberDecl::mkProperty;
    Property.Name = FParser.GetTokenText();
    Property.Position = Here();
    Next();
    if (FParser.IsSymbol('[')) ReadParams(Property.Params, ']');
    if (FParser.IsSymbol(':')) {
      Next();
      for (; IsWord(FParser.Token()) || FParser.IsSymbol('.'); Next()) {
        // The type ends at the first specifier (read, write, index, default, stored, ...).
        if (FParser.Token() == ttKeyword && FParser.WordId() != kwString) break;
        Property.TypeName += FParser.GetTokenText();
      }
    }
    Decl.Members.push_back(std::move(Property));
    SkipStatement();
  }

  // On the opening bracket: groups of ['var' | 'const' | 'out'] Name {',' Name} [':' Type]
  // ['=' Default] separated by ";", up to Close.
  void ReadParams(std::vector<TPasParamDecl>& Params, char Close) {
    Next();
    while (!FParser.IsEOF() && !FParser.IsSymbol(Close)) {
      Byte Flags = 0;
      if (FParser.IsKeyword(kwVar)) Flags = pfByRef;
      else if (FParser.IsKeyword(kwConst)) Flags = pfConstParam;
      else if (FParser.IsKeyword(kwOut)) Flags = pfOutParam;
      if (Flags) Next();
      size_t First = Params.size();
      while (IsWord(FParser.Token())) {
        Params.push_back({Flags, FParser.GetTokenText(), {}});
        Next();
        if (!FParser.IsSymbol(',')) break;
        Next();
      }
      AnsiString Type;
      if (FParser.IsSymbol(':')) {
        Next();
        Type = ReadTypeText(AnsiString(";=") + Close);
      }
      for (size_t I = First; I < Params.size(); ++I) Params[I].TypeName = Type;
      // A default value, or anything not understood, runs to the next group.
      while (!FParser.IsEOF() && !FParser.IsSymbol(';') && !FParser.IsSymbol(Close)) Next();
      if (FParser.IsSymbol(';')) Next();
      if (Params.size() == First && !FParser.IsSymbol(Close) && !IsWord(FParser.Token())) return;
    }
    if (FParser.IsSymbol(Close)) Next();
  }

  // The text of a type up to one of the symbols Stops outside brackets, or "end" (which closes
  // the body it stands in, unless it closes a record type being read). A word stands apart from
  // the word, closing bracket or separator before it; other tokens are joined.
  AnsiString ReadTypeText(std::string_view Stops) {
    AnsiString Text;
    Integer Depth = 0, Records = 0;
    bool Spaced = false;
    for (; !FParser.IsEOF(); Next()) {
      if (Depth == 0 && Records == 0 && FParser.Token() == ttSymbol && FParser.TokenView().size() == 1 &&
          Stops.find(FParser.TokenView()[0]) != std::string_view::npos)
        break;
      if (FParser.IsKeyword(kwRecord)) ++Records;
      if (FParser.IsKeyword(kwEnd) && Records-- == 0) break;
      if (FParser.IsSymbol('(') || FParser.IsSymbol('[')) ++Depth;
      if (FParser.IsSymbol(')') || FParser.IsSymbol(']')) --Depth;
      const std::string_view Token = FParser.TokenView();
      const bool Word = FParser.Token() != ttSymbol;
      if (Word && Spaced) Text += ' ';
      Text += Token;
      Spaced = Word || Token == ")" || Token == "]" || Token == "," || Token == ";" || Token == ":";
    }
    return Text;
  }

  // Past the next ";" outside brackets; stops before "end".
  void SkipStatement() {
    Integer Depth = 0;
    for (; !AtEnd(); Next()) {
      if (FParser.IsSymbol('(') || FParser.IsSymbol('[')) ++Depth;
      if (FParser.IsSymbol(')') || FParser.IsSymbol(']')) --Depth;
      if (Depth <= 0 && FParser.IsSymbol(';')) {
        Next();
        return;
      }
    }
  }

  void SkipPast(char Close) {
    while (!FParser.IsEOF() && !FParser.IsSymbol(Close)) Next();
    if (!FParser.IsEOF()) Next();
  }

  // To the "end" that closes the body, past the nested "end"s of a variant part.
  void SkipToEnd() {
    Integer Depth = 0;
    for (; !FParser.IsEOF(); Next()) {
      if (FParser.IsKeyword(kwRecord) || FParser.IsKeyword(kwCase)) ++Depth;
      if (FParser.IsKeyword(kwEnd) && Depth-- <= 1) return;
    }
  }
};

// Whether "class" or "record" occurs anywhere, letter case ignored: most scripts declare no type,
// and their text is not read a second time.
bool MayDeclareTypes(std::string_view Text) {
  auto At = [&](size_t I, std::string_view Word) {
    if (Text.size() - I < Word.size()) return false;
    for (size_t K = 1; K < Word.size(); ++K)
      if ((Text[I + K] | 0x20) != Word[K]) return false;
    return true;
  };
  for (size_t I = 0; I < Text.size(); ++I) {
    const char C = char(Text[I] | 0x20);
    if ((C == 'c' && At(I, "class")) || (C == 'r' && At(I, "record"))) return true;
  }
  return false;
}

}  // namespace

std::vector<TPasClassDecl> ReadClassDeclarations(const AnsiString& Text) {
  if (!MayDeclareTypes(Text)) return {};
  return TClassReader(Text).Read();
}

}  // namespace qw::crossinfo
