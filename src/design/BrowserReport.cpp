// The browser report: data file and report generator call.
#include "design/BrowserReport.h"

#include <algorithm>
#include <cstring>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/ScopeExit.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "host-contract/ClientProcs.h"
#include "server/FileOwnership.h"
#include "runtime/Param.h"
#include "runtime/SpecialFolders.h"
#include "runtime/System.h"

namespace qw {

namespace {
// Room the report generator may use to answer in the parameter buffer.
constexpr size_t cReportAnswerRoom = 1024;

// Walks depth first, a parent's line before those of its children. The filters decide only whether
// this node gets a line: the walk goes on below a skipped node, so a selected leaf under an
// unselected parent is still written.
void NodeLines(const TReportNode& ANode, bool ASelectedOnly, bool AIncludeParents, std::vector<AnsiString>& ALines) {
  const bool Leaf = ANode.Children.empty();
  if ((Leaf || AIncludeParents) && (!ASelectedOnly || ANode.Selected)) {
    AnsiString Line;
    for (size_t I = 0; I < ANode.Texts.size(); ++I) {
      // The separator goes by index, not by whether Line is empty, so an empty first cell keeps
      // its column: "" and "A" give "|A".
      if (I > 0) Line += '|';
      Line += EscapeReportText(ANode.Texts[I]);
    }
    ALines.push_back(std::move(Line));
  }
  for (const TReportNode& Child : ANode.Children) NodeLines(Child, ASelectedOnly, AIncludeParents, ALines);
}
}  // namespace

// One pass over the source characters, so the added backslashes are not escaped again: a|b~c
// becomes a\|b\~c.
AnsiString EscapeReportText(std::string_view AText) {
  AnsiString Result;
  Result.reserve(AText.size());
  for (char C : AText) {
    switch (C) {
      case '\\': Result += "\\\\"; break;
      case '|': Result += "\\|"; break;
      case '~': Result += "\\~"; break;
      case '\r': Result += "\\r"; break;
      case '\n': Result += "\\n"; break;
      default: Result += C; break;
    }
  }
  return Result;
}

std::vector<AnsiString> ReportDataLines(const TReportTree& ATree, std::string_view ATitle, bool ASelectedOnly,
                                        bool AIncludeParents) {
  AnsiString Header;
  for (const TReportColumn& Column : ATree.Columns) {
    // Testing for an empty header is enough here, since a column adds at least its "Field=" text,
    // even without a caption.
    if (!Header.empty()) Header += '|';
    const AnsiString Caption = EscapeReportText(Column.Caption);
    // A column "Net" 80 pixels wide, with the title "List", gives
    // Field=Net~String~Net~80|Title=List.
    Header += "Field=" + Caption + "~String~" + Caption + "~" + IntToStr(Column.Width);
  }
  if (!ATitle.empty()) {
    if (!Header.empty()) Header += '|';
    Header += "Title=" + EscapeReportText(ATitle);
  }
  // The header takes the first line even when it is empty, so node lines start at the second.
  std::vector<AnsiString> Lines{Header};
  for (const TReportNode& Node : ATree.Nodes) NodeLines(Node, ASelectedOnly, AIncludeParents, Lines);
  return Lines;
}

bool WriteReportDataFile(const TReportTree& ATree, const AnsiString& AFileName, std::string_view ATitle,
                         bool ASelectedOnly, bool AIncludeParents) {
  TStringList Lines;
  for (const AnsiString& Line : ReportDataLines(ATree, ATitle, ASelectedOnly, AIncludeParents)) Lines.Add(Line);
  return SaveStringsToFileChecked(&Lines, AFileName);
}

void RunReportGenerator(std::string_view AProjectFilePath, std::string_view ATemplateFilePath,
                        std::string_view ADataFilePath) {
  AnsiString Params;
  SetState_ParameterInString(Params, "ProjectFilePath", AProjectFilePath);
  SetState_ParameterInString(Params, "TemplateFilePath", ATemplateFilePath);
  SetState_ParameterInString(Params, "DataFilePath", ADataFilePath);
  // The buffer fits the whole text, with room for the generator's answer.
  std::vector<AnsiChar> Buffer(std::max(Params.size() + 1, cReportAnswerRoom), '\0');
  // Copies no terminator; the zero-filled buffer is at least one character longer than the text
  // and supplies it. A text of 300 characters gets a buffer of 1024.
  std::memcpy(Buffer.data(), Params.data(), Params.size());
  // The size passed is that of the whole buffer, not of the text.
  SendProcessLauncherMessage("ReportGenerator:RunReport", Buffer.data(), Integer(Buffer.size()), nullptr);
}

void ExportTreeListReport(const TReportTree& ATree, std::string_view AProjectFilePath,
                          std::string_view ATemplateFilePath, std::string_view ATitle, bool ASelectedOnly,
                          bool AIncludeParents) {
  const AnsiString DataFile = GetTemporaryFileName();
  if (DataFile.empty()) return;
  // Set up before the write, so the file is also removed when the save is refused. It is gone once
  // this function returns, so the generator has to read it during the call below.
  TScopeExit Remove([&] { DeleteFile(DataFile); });
  if (!WriteReportDataFile(ATree, DataFile, ATitle, ASelectedOnly, AIncludeParents)) return;
  AnsiString Project(AProjectFilePath);
  // Only a bare name such as "Main.prj" is moved to the documents folder; a relative path that
  // names a folder stays as it is.
  if (ExtractFilePath(Project).empty()) Project = IncludeTrailingPathDelimiter(SpecialFolder_MyDocuments()) + Project;
  RunReportGenerator(Project, ATemplateFilePath, DataFile);
}

}  // namespace qw
