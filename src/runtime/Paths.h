// Wildcard masks, file names and paths: matching names against masks, turning names from one
// form into another, safe characters, default extensions, attributes, unique names and a path
// shortened to fit a width. Paths use "/"; names compare ignoring the case of ASCII letters
// wherever a routine ignores case.
#pragma once

#include <functional>
#include <vector>

#include "base/Object.h"

namespace qw {

class TCanvas;
class TStringList;

/// The matcher behind CheckAgainstWildCard: "*" any run of characters (also none), "?" exactly
/// one character, every other character itself; no character sets, no escape. It keeps the parts
/// of the last mask (the pieces between its "*"s, any number of them), so that testing many names
/// against one mask splits it once.
class TWildCard : public TObject {
  QW_CLASS(TWildCard, TObject)
public:
  /// Splits Mask unless it equals the stored one.
  void SetMask(std::string_view Mask);
  const AnsiString& Mask() const { return FMask; }
  Integer PartCount() const { return Integer(FParts.size()); }
  /// Part Index (1-based).
  const AnsiString& Part(Integer Index) const { return FParts[size_t(Index - 1)]; }
  bool Matches(std::string_view Text) const;

  bool CaseSensitive = false;

private:
  AnsiString FMask = "*";
  std::vector<AnsiString> FParts;
};

/// Mask against Text, letters without regard to case. Safe from any thread.
bool CheckAgainstWildCard(std::string_view Mask, std::string_view Text);
bool CheckAgainstWildCard_CaseSensitive(std::string_view Mask, std::string_view Text);

// ---- Names and paths --------------------------------------------------------------------------

/// "/" + Name + "/" after removing one delimiter at each end; "/" for an empty name.
AnsiString AddBackSlashToFrontAndBack(std::string_view Name);
AnsiString RemoveBackSlashFromFrontAndBack(std::string_view Name);
/// The absolute form of the name; empty for an empty name.
AnsiString GetFullFileName(std::string_view Name);
/// There are no short names here: these answer the name unchanged.
AnsiString GetShortFileName(std::string_view Name);
AnsiString ToShortPath(std::string_view Path);
AnsiString ToLongPath(std::string_view Path);
/// The name rebuilt part by part with the letter case stored on disk; unchanged when a part does
/// not exist.
AnsiString GetLongFileNameThatExists(std::string_view Name);
AnsiString GetUnixFileName(std::string_view Name);
AnsiString GetWindowsFileName(std::string_view Name);
AnsiString GetShortUnixFileName(std::string_view Name);
/// Creates the folder with its missing parents; whether it exists afterwards. Never raises.
bool FindOrCreateFolder(std::string_view Folder);
/// A path that does not start at the root.
bool IsPathRelative(std::string_view Path);
/// The name has a folder part.
bool IsFullPathToFile(std::string_view Name);
bool IsFullPathToExistingFile(std::string_view Name);
/// The file at Path, its name compared without regard to case (installations and tools write
/// names in letter cases of their own); empty when there is none.
AnsiString ExistingFile(std::string_view Path);
/// An existing file in the compound-document (structured storage) format.
bool IsFullPathToExistingStructuredStorage(std::string_view Name);
bool DocumentIsReadOnly(std::string_view Name);
/// A bare name with every character that cannot stand in one replaced by "_".
AnsiString RemoveBadCharactersFromFileName(std::string_view Name);
/// Where the extension of Name begins (its dot), "/" and "\\" both ending a folder's name: the
/// size of Name when it has none.
size_t FileExtAt(std::string_view Name);
/// The name with Ext (a leading "." added when missing) when it has no extension.
AnsiString SupplyFileExt(std::string_view Name, std::string_view Ext);
/// The size of the first entry a search for Path finds, 0 when none.
Integer GetFileSizeByName(std::string_view Path);
/// The file opens and none of its first 1024 bytes is a control character other than tab, line
/// feed, form feed, carriage return and code 26.
bool FileIsTextual(std::string_view Name);

/// Measures a text in pixels.
using TTextWidthFunc = std::function<Integer(std::string_view Text)>;
/// Path shortened with "..." folder by folder, then without its drive and folders, until its
/// width is at most MaxWidth: '/a/b/c/f.txt', '/.../b/c/f.txt', '/.../c/f.txt', '/.../f.txt',
/// '.../f.txt', 'f.txt'.
AnsiString MinimizePath(std::string_view Path, const TTextWidthFunc& TextWidth, Integer MaxWidth);
/// The same, measured in Canvas's font.
AnsiString MinimizePath(std::string_view Path, TCanvas* Canvas, Integer MaxWidth);

/// Asks for one existing file with the open dialog (Title, Filter; every file when Filter is
/// empty). True when confirmed, FileName then the chosen file; otherwise false and empty.
bool GetSingleExistingFileName(std::string_view Title, std::string_view Filter, AnsiString& FileName);

/// The first of Name, base "_1" ext, base "_2" ext, ... that the sorted List does not hold.
AnsiString GetNextUniqueFileName(std::string_view Name, TStringList* List);
/// The first of Base, Base "_1", ... that List does not hold, added to it when asked.
AnsiString GetNextUniqueString(TStringList* List, std::string_view Base, bool AddToList);

// ---- Attributes -------------------------------------------------------------------------------

/// False when the file is missing or its attributes cannot be read.
bool GetFileAttributes(std::string_view Name, bool& ReadOnly, bool& Archive, bool& System, bool& Hidden);
/// Writes the four attributes when they differ; true only when the file then has them.
bool SetFileAttributes(std::string_view Name, bool ReadOnly, bool Archive, bool System, bool Hidden);
/// True only when the read-only state changed.
bool SetFileReadOnly(std::string_view Name, bool ReadOnly);

}  // namespace qw
