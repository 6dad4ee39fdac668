// Code templates: the list, its ".tpl" text form and the expansion at the caret.
#include "components/editor/CodeTemplates.h"

#include "base/Exceptions.h"
#include "base/Strings.h"
#include "components/editor/DataFileText.h"

namespace qw {

QW_CLASS_IMPL(TEasyCodeTemplate, "EasyCodeTemplates")
QW_CLASS_IMPL(TEasyCodeTemplates, "EasyCodeTemplates")

using namespace ed;

TEasyCodeTemplates::~TEasyCodeTemplates() = default;

// The list owns the template. The returned pointer survives later additions, since the vector
// moves only the owning pointers, and dies when the template is deleted or the list replaced.
TEasyCodeTemplate* TEasyCodeTemplates::Add(AnsiString Name, AnsiString Desc, std::vector<AnsiString> Code) {
  return FItems.emplace_back(std::make_unique<TEasyCodeTemplate>(std::move(Name), std::move(Desc), std::move(Code)))
      .get();
}

// Index must lie between 0 and the number of templates; that number itself appends.
TEasyCodeTemplate* TEasyCodeTemplates::Insert(Integer Index, AnsiString Name, AnsiString Desc,
                                              std::vector<AnsiString> Code) {
  auto It = FItems.emplace(FItems.begin() + Index,
                           std::make_unique<TEasyCodeTemplate>(std::move(Name), std::move(Desc), std::move(Code)));
  return It->get();
}

// Index must name an existing template, which is destroyed along with its code.
void TEasyCodeTemplates::Delete(Integer Index) { FItems.erase(FItems.begin() + Index); }

// Ignores letter case. Duplicate names are not prevented, so the earliest in the list wins.
TEasyCodeTemplate* TEasyCodeTemplates::Find(std::string_view Name) const {
  for (const auto& T : FItems)
    if (SameText(T->Name, Name)) return T.get();
  return nullptr;
}

// Keeps list order and ignores letter case: "if" finds both "IfElse" and "ifb". An empty prefix
// finds every template.
std::vector<TEasyCodeTemplate*> TEasyCodeTemplates::Matching(std::string_view Prefix) const {
  std::vector<TEasyCodeTemplate*> R;
  for (const auto& T : FItems)
    if (T->Name.size() >= Prefix.size() && SameText(std::string_view(T->Name).substr(0, Prefix.size()), Prefix))
      R.push_back(T.get());
  return R;
}

AnsiString TEasyCodeTemplates::EntryText(const TEasyCodeTemplate& Template) const {
  return Template.Name + "\t" + Template.Desc;
}

// Copies each template into a new list before replacing the old one, so pointers to the former
// templates become invalid. Assigning the list to itself changes nothing.
void TEasyCodeTemplates::Assign(TPersistent* Source) {
  auto* S = dynamic_cast<TEasyCodeTemplates*>(Source);
  if (!S) {
    TPersistent::Assign(Source);
    return;
  }
  if (S == this) return;
  std::vector<std::unique_ptr<TEasyCodeTemplate>> Items;
  for (const auto& T : S->FItems) Items.push_back(std::make_unique<TEasyCodeTemplate>(*T));
  FItems = std::move(Items);
}

// A template is a header line `template <name> <description>` followed by its code lines, each
// written after a "|" so that blanks at either end survive.
void TEasyCodeTemplates::LoadFromText(std::string_view Text, std::string_view SourceName) {
  // Parsed into a separate list that replaces FItems only at the end, so a failing text leaves the
  // present templates in place.
  TEasyCodeTemplates New;
  TDataFileReader R(Text, SourceName);
  std::string_view Line;
  TEasyCodeTemplate* Current = nullptr;
  std::vector<TFileWord> Words;
  while (R.NextRawLine(Line)) {
    size_t I = Line.find_first_not_of(" \t");
    // Only a line whose first non-blank is "#" is a comment; code beginning with "#" is kept, as
    // its line starts with "|".
    if (I == std::string_view::npos || Line[I] == '#') continue;
    if (Line[I] == '|') {
      if (!Current) R.Fail("a code line before the first template");
      // Blanks before the bar are dropped, everything after it is kept: "  |  x := 1; " stores "
      // x := 1; ".
      Current->Code.emplace_back(Line.substr(I + 1));
      continue;
    }
    // The header line gets its own reader to split it into words, started at the current line
    // number so that its errors point to the right place.
    TDataFileReader Header(Line, SourceName, R.LineNumber());
    if (!Header.NextLine(Words)) continue;
    if (Words[0].Text != "template" || Words.size() != 3)
      R.Fail("expected `template <name> <description>` or a code line starting with \"|\"");
    if (Words[1].Text.empty()) R.Fail("a template needs a name");
    Current = New.Add(Words[1].Text, Words[2].Text, {});
  }
  FItems = std::move(New.FItems);
}

// Only the first bar of a code line is a marker when read back, so code containing bars needs no
// escaping here: "|x" is written as "||x".
AnsiString TEasyCodeTemplates::SaveToText() const {
  AnsiString S = "# Code templates\n";
  for (const auto& T : FItems) {
    S += "\ntemplate " + QuoteWord(T->Name, true) + " " + QuoteWord(T->Desc, true) + "\n";
    for (const AnsiString& L : T->Code) S += "|" + L + "\n";
  }
  return S;
}

void TEasyCodeTemplates::LoadFromFile(std::string_view FileName) { LoadFromText(ReadDataFile(FileName), FileName); }

void TEasyCodeTemplates::SaveToFile(std::string_view FileName) const { WriteDataFile(FileName, SaveToText()); }

// A single "|" marks the caret and "||" stands for one bar. With an indent of two blanks, the
// lines "if | then" and "end;" give "if  then", a line break and "  end;", with CaretOffset 3. The
// first line gets no indent.
TTemplateExpansion ExpandTemplate(const TEasyCodeTemplate& Template, std::string_view Indent) {
  TTemplateExpansion E;
  E.CaretOffset = -1;
  for (size_t L = 0; L < Template.Code.size(); ++L) {
    if (L > 0) {
      E.Text += '\n';
      E.Text += Indent;
    }
    const AnsiString& Code = Template.Code[L];
    for (size_t I = 0; I < Code.size(); ++I) {
      if (Code[I] != '|') {
        E.Text += Code[I];
      } else if (I + 1 < Code.size() && Code[I + 1] == '|') {
        E.Text += '|';
        ++I;
      } else if (E.CaretOffset < 0) {
        // The offset counts from the start of the expanded text, including line breaks and indents
        // added so far. Later single bars are copied as text.
        E.CaretOffset = Integer(E.Text.size());
      } else {
        E.Text += '|';
      }
    }
  }
  // Without a marker the caret goes to the end; an empty template gives 0.
  if (E.CaretOffset < 0) E.CaretOffset = Integer(E.Text.size());
  return E;
}

}  // namespace qw
