// The language manager: the module's single store of editor languages. A language is a name
// with at most one syntax-scheme file ("syn") and at most one code-template file ("tpl"); file
// associations map extensions to language names.
//
// Two folders hold the files: the user folder (the product's local application-data folder),
// where everything the user changes is written, and the system folder ("System/Languages/"
// beside the host program), which holds the shipped files. A file is looked for in the user
// folder first. The language list is rebuilt from the files found; "Languages.ini" supplies the
// associations (section "FileAssociations") and lists the resolved scheme and template paths.
// The manager only finds, resolves, moves and deletes the files; their content belongs to the
// editor control's scheme and template classes.
#pragma once

#include <filesystem>
#include <optional>
#include <memory>
#include <vector>

#include "base/Persistent.h"

namespace qw {

class TStrings;
class TSyntaxScheme;

class TLanguage : public TObject {
  QW_CLASS(TLanguage, TObject)
public:
  /// Keeps only the file-name part of each file.
  TLanguage(const AnsiString& AName, std::string_view ASyntaxFile, std::string_view ATemplateFile);
  AnsiString Name;
  /// Bare file names (no folder); empty when the language has no such file.
  AnsiString SyntaxFileName;
  AnsiString TemplateFileName;
};

class TLanguageAssociation : public TObject {
  QW_CLASS(TLanguageAssociation, TObject)
public:
  TLanguageAssociation(const AnsiString& AExtension, const AnsiString& ALanguage)
      : Extension(AExtension), Language(ALanguage) {}
  /// Without its dot, as spelled when the association was made.
  AnsiString Extension;
  AnsiString Language;
};

/// The store of languages. Names and extensions compare without regard to letter case. Main
/// thread only. Failed deletions, moves and writes raise an exception naming the files, after
/// everything else the operation does has been done.
class TLanguageManager : public TPersistent {
  QW_CLASS(TLanguageManager, TPersistent)
public:
  TLanguageManager();
  ~TLanguageManager() override;

  /// Rebuilds everything from the folders and the ini when "Languages.ini" changed since the
  /// last load (its full modification time); nothing when neither folder has one.
  void Load();
  /// Writes "Languages.ini" into the user folder.
  void Save();
  /// The language of the first association of Extension (trimmed, without its dot); empty when
  /// none. FileName is not consulted.
  virtual AnsiString GetLanguageOfExtension(std::string_view Extension, std::string_view FileName);
  /// The resolved path of the language's scheme file; empty for an unknown language or one
  /// without a scheme.
  AnsiString GetSyntaxFileName(std::string_view Language);
  AnsiString GetTemplateFileName(std::string_view Language);
  /// Where an edited or new scheme of Language is saved: the user folder.
  AnsiString GetUserSyntaxFileName(std::string_view Language);
  AnsiString GetUserTemplateFileName(std::string_view Language);
  bool IsLanguage(std::string_view Name);
  /// Appends a language without files unless one of that name exists.
  void AddLanguage(const AnsiString& Name);
  /// The language gets the file (its name part); a new language is made for an unknown name.
  void SetSyntaxFile(const AnsiString& Name, std::string_view FileName);
  /// The language gets the file (its name part); nothing for an unknown name.
  void SetTemplateFile(std::string_view Name, std::string_view FileName);
  /// Deletes the language's files from both folders, the language and its associations.
  void RemoveLanguage(std::string_view Name);
  /// The same, deleting only the user folder's copies: shipped files stay in the system folder.
  void RemoveUserLanguage(std::string_view Name);
  /// Renames a language when OldName exists and NewName does not; its files move to the user
  /// folder under the new name and its associations follow.
  void RenameLanguage(std::string_view OldName, const AnsiString& NewName);
  /// Associates Extension with Language when Language exists; an extension associated already
  /// keeps its spelling and changes language.
  void AddAssociation(const AnsiString& Extension, const AnsiString& Language);
  void RemoveAssociationsOfLanguage(std::string_view Language);
  /// Appends the extensions of Language, in list order.
  void GetExtensionsOfLanguage(std::string_view Language, TStrings* Extensions);
  Integer LanguageCount() const { return Integer(FLanguages.size()); }
  /// Nil outside the range.
  TLanguage* Languages(Integer Index) const;
  Integer AssociationCount() const { return Integer(FAssociations.size()); }
  TLanguageAssociation* Associations(Integer Index) const;
  void Clear();

  /// User folder + Name when that file exists, else system folder + Name; empty for no name.
  AnsiString ResolveFileName(std::string_view Name);
  /// Both end with a path separator.
  AnsiString GetUserFolder() const;
  AnsiString GetSystemFolder() const;
  /// Puts the two folders elsewhere (empty: the defaults).
  void SetFolders(const AnsiString& UserFolder, const AnsiString& SystemFolder);

  AnsiString IniFileName;
  /// The system folder relative to the host program's folder.
  AnsiString SyntaxDirectory;
  /// Kept with the others; templates are looked for where schemes are.
  AnsiString TemplateDirectory;
  /// Without their dots.
  AnsiString SyntaxFileExtension;
  AnsiString TemplateFileExtension;

private:
  /// The first language of the trimmed name; nil for a blank or unknown one.
  TLanguage* FindLanguage(std::string_view Name) const;
  void ScanFiles(const AnsiString& Folder, bool Templates);
  void RemoveLanguageAndFiles(std::string_view Name, bool Shipped);
  void ReadAssociations();
  /// Deletes Path when it exists; a failure is added to Failures.
  void DeleteIfExists(const AnsiString& Path, std::vector<AnsiString>& Failures);
  /// Moves the resolved file of Name to Target; answers the name part of the file now in use.
  AnsiString MoveToUser(const AnsiString& Name, const AnsiString& Target, std::vector<AnsiString>& Failures);

  std::vector<std::unique_ptr<TLanguageAssociation>> FAssociations;
  std::vector<std::unique_ptr<TLanguage>> FLanguages;
  /// The modification time of the ini read at the last load; unset before one.
  std::optional<std::filesystem::file_time_type> FIniFileAge;
  AnsiString FUserFolder;
  AnsiString FSystemFolder;
};

/// The single manager, created and loaded on first use.
TLanguageManager* GetLanguageManager();

/// A new, empty scheme to load a file into or to start a language with: its first block has no
/// name and no fonts (all seven font numbers -1), and its font table is empty.
std::unique_ptr<TSyntaxScheme> CreateBlankSyntaxScheme();

}  // namespace qw
