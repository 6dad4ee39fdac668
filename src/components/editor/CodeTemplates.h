// Code templates: named pieces of code that the editor inserts at the caret ("forb" becomes a for
// statement with a begin-end block). Read from and written to ".tpl" files (docs/syntax-files.md).
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "base/Persistent.h"
#include "platform/Geometry.h"

namespace qw {

class TEasyCodeTemplate : public TObject {
  QW_CLASS(TEasyCodeTemplate, TObject)
public:
  TEasyCodeTemplate() = default;
  TEasyCodeTemplate(AnsiString AName, AnsiString ADesc, std::vector<AnsiString> ACode)
      : Name(std::move(AName)), Desc(std::move(ADesc)), Code(std::move(ACode)) {}

  AnsiString Name;
  AnsiString Desc;
  /// The lines; the first "|" marks where the caret goes ("||" is a "|" of the code).
  std::vector<AnsiString> Code;
};

/// What a template gives at a place: the text to insert and where the caret goes in it.
struct TTemplateExpansion {
  AnsiString Text;
  Integer CaretOffset = 0;  // bytes into Text
};

class TEasyCodeTemplates : public TPersistent {
  QW_CLASS(TEasyCodeTemplates, TPersistent)
public:
  TEasyCodeTemplates() = default;
  ~TEasyCodeTemplates() override;

  Integer Count() const { return Integer(FItems.size()); }
  TEasyCodeTemplate* Items(Integer Index) const { return FItems[size_t(Index)].get(); }
  TEasyCodeTemplate* Add(AnsiString Name, AnsiString Desc, std::vector<AnsiString> Code);
  /// A new template at Index (0..Count).
  TEasyCodeTemplate* Insert(Integer Index, AnsiString Name, AnsiString Desc, std::vector<AnsiString> Code);
  void Delete(Integer Index);
  void Clear() { FItems.clear(); }
  /// The template of that name (letter case ignored), or nullptr.
  TEasyCodeTemplate* Find(std::string_view Name) const;
  /// The templates whose names start with Prefix (letter case ignored), in list order.
  std::vector<TEasyCodeTemplate*> Matching(std::string_view Prefix) const;
  /// How a template shows in the list the editor offers.
  virtual AnsiString EntryText(const TEasyCodeTemplate& Template) const;

  void Assign(TPersistent* Source) override;
  /// Reads a template file; raises EFOpenError or EParserError ("<file>:<line>: <reason>"),
  /// leaving the list as it was.
  void LoadFromFile(std::string_view FileName);
  void SaveToFile(std::string_view FileName) const;
  void LoadFromText(std::string_view Text, std::string_view SourceName = "templates");
  AnsiString SaveToText() const;

private:
  std::vector<std::unique_ptr<TEasyCodeTemplate>> FItems;
};

/// The text a template inserts: lines after the first get Indent in front (the indentation of
/// the line it is inserted into), and the caret mark is taken out.
TTemplateExpansion ExpandTemplate(const TEasyCodeTemplate& Template, std::string_view Indent);

}  // namespace qw
