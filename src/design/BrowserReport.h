// The browser report: the visible columns of a tree list written as a small delimited data file,
// from which the host's report generator ("ReportGenerator:RunReport") makes a report.
#pragma once

#include <vector>

#include "base/Types.h"

namespace qw {

/// What the export reads of a tree list: its visible columns in visible order and its nodes.
struct TReportColumn {
  AnsiString Caption;
  /// In pixels.
  Integer Width = 0;
};

struct TReportNode {
  /// The node's display text in each visible column.
  std::vector<AnsiString> Texts;
  bool Selected = false;
  std::vector<TReportNode> Children;
};

struct TReportTree {
  std::vector<TReportColumn> Columns;
  std::vector<TReportNode> Nodes;
};

/// Escapes a caption or cell for the data file: "\" "|" "~" as "\\" "\|" "\~", line breaks as
/// "\r" and "\n", so that no text adds a field or a line.
AnsiString EscapeReportText(std::string_view AText);

/// The data file's lines: the header ("Field=caption~String~caption~width" per column, joined by
/// "|", then "Title=..."), then one line per node taken: leaves always, parents before their
/// children when AIncludeParents, only selected nodes when ASelectedOnly.
std::vector<AnsiString> ReportDataLines(const TReportTree& ATree, std::string_view ATitle, bool ASelectedOnly,
                                        bool AIncludeParents);
/// Saves the lines with the ownership-aware save; false when the save was refused.
bool WriteReportDataFile(const TReportTree& ATree, const AnsiString& AFileName, std::string_view ATitle,
                         bool ASelectedOnly, bool AIncludeParents);
/// Runs the host's report generator with ProjectFilePath, TemplateFilePath and DataFilePath.
void RunReportGenerator(std::string_view AProjectFilePath, std::string_view ATemplateFilePath,
                        std::string_view ADataFilePath);
/// Writes the data file to a temporary file, runs the report unless the save was refused (a
/// project path without a folder is taken in the user's documents folder) and deletes the file.
void ExportTreeListReport(const TReportTree& ATree, std::string_view AProjectFilePath,
                          std::string_view ATemplateFilePath, std::string_view ATitle, bool ASelectedOnly,
                          bool AIncludeParents);

}  // namespace qw
