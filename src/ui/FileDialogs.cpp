// The open and save dialogs and the folder picker: answered through the dialog service, or shown
// as our own forms with a folder's entries, the file name and the file types.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "base/Files.h"
#include "base/Paths.h"
#include "base/Published.h"
#include "base/StringList.h"
#include "base/Strings.h"
#include "ui/ComCtrls.h"
#include "ui/DialogKit.h"
#include "ui/Dialogs.h"
#include "ui/StdCtrls.h"

namespace qw {

using namespace dialogkit;

// ---- TOpenDialog

TOpenDialog::TOpenDialog(TComponent* AOwner)
    : TCommonDialog(AOwner), FFiles(std::make_unique<TStringList>()), FHistoryList(std::make_unique<TStringList>()) {}

TOpenDialog::~TOpenDialog() = default;

// Cuts FFilter at each bar, then pairs the pieces as description and mask. "Text|*.txt|All|*.*"
// gives four pieces and two pairs. An empty filter gives one empty piece and so no pair, which is
// why callers must cope with an empty result.
std::vector<std::pair<AnsiString, AnsiString>> TOpenDialog::FilterItems() const {
  std::vector<std::pair<AnsiString, AnsiString>> Result;
  std::vector<AnsiString> Parts;
  size_t Start = 0;
  // The test is <= so that an empty piece after a final bar is still collected; the pairing below
  // then drops a last piece that has no partner.
  while (Start <= FFilter.size()) {
    size_t Bar = FFilter.find('|', Start);
    if (Bar == AnsiString::npos) Bar = FFilter.size();
    Parts.push_back(FFilter.substr(Start, Bar - Start));
    Start = Bar + 1;
  }
  for (size_t I = 0; I + 1 < Parts.size(); I += 2) Result.emplace_back(Parts[I], Parts[I + 1]);
  return Result;
}

namespace {

/// A name as the dialog returns it: absolute, with the default extension when it has none.
AnsiString CompleteName(const AnsiString& Name, const AnsiString& Dir, const AnsiString& DefaultExt) {
  AnsiString Full = Name;
  if (Full.empty()) return Full;
  // A relative name is taken from Dir, or from the current folder when Dir is empty. With Dir
  // "/home/ann" and DefaultExt "txt", "notes" becomes "/home/ann/notes.txt", while "notes.md"
  // keeps its own extension.
  if (Full[0] != PathDelim) Full = IncludeTrailingPathDelimiter(Dir.empty() ? GetCurrentDir() : Dir) + Full;
  // The dot is added here, so DefaultExt is expected without one.
  if (ExtractFileExt(Full).empty() && !DefaultExt.empty()) Full += "." + DefaultExt;
  return ExpandFileName(Full);
}

/// Whether Name matches one of the masks of a filter entry ("*.txt;*.log").
bool MatchesMasks(const AnsiString& Name, const AnsiString& Masks) {
  size_t Start = 0;
  while (Start <= Masks.size()) {
    size_t Semi = Masks.find(';', Start);
    if (Semi == AnsiString::npos) Semi = Masks.size();
    AnsiString M = Trim(Masks.substr(Start, Semi - Start));
    // "*.*" is taken as every name, including one without a dot such as "Makefile", and is not
    // left to MatchesFileMask. Empty pieces between semicolons match nothing.
    if (!M.empty() && (M == "*.*" || MatchesFileMask(Name, M))) return true;
    Start = Semi + 1;
  }
  return false;
}

/// The names in a file-name box: one, or several in double quotes.
std::vector<AnsiString> SplitNames(const AnsiString& Text) {
  std::vector<AnsiString> Names;
  // Without quotes the whole trimmed text is a single name, so a name with spaces needs no
  // quoting.
  if (Text.find('"') == AnsiString::npos) {
    AnsiString T = Trim(Text);
    if (!T.empty()) Names.push_back(T);
    return Names;
  }
  size_t I = 0;
  // Takes what stands between each pair of quotes and ignores the text outside them: "a.txt" "b
  // c.txt" gives a.txt and b c.txt. A last quote left open runs to the end of the text.
  while ((I = Text.find('"', I)) != AnsiString::npos) {
    size_t End = Text.find('"', I + 1);
    if (End == AnsiString::npos) End = Text.size();
    AnsiString N = Text.substr(I + 1, End - I - 1);
    if (!N.empty()) Names.push_back(N);
    I = End + 1;
  }
  return Names;
}

}  // namespace

// Checks the names that DoExecute has put in FFiles, in order, and stops at the first one refused
// by a check or by the user's answer. OnCanClose is asked last, only once every name has passed.
bool TOpenDialog::ValidateNames(bool Save) {
  for (Integer I = 0; I < FFiles->Count(); ++I) {
    AnsiString Name = FFiles->Strings(I);
    bool Exists = FileExists(Name);
    // ofFileMustExist implies that the folder must exist too. When saving, this folder check is
    // its only effect, since the file check below is skipped.
    if ((FOptions.Contains(ofPathMustExist) || FOptions.Contains(ofFileMustExist)) &&
        !DirectoryExists(ExtractFileDir(Name))) {
      MessageDlg(Name + "\nPath does not exist.\nCheck the path and try again.", mtWarning, {mbOK}, 0);
      return false;
    }
    if (!Save && FOptions.Contains(ofFileMustExist) && !Exists) {
      MessageDlg(Name + "\nFile not found.\nCheck the file name and try again.", mtWarning, {mbOK}, 0);
      return false;
    }
    if (FOptions.Contains(ofCreatePrompt) && !Exists &&
        MessageDlg(Name + "\nThis file does not exist.\nDo you want to create it?", mtConfirmation, mbYesNo, 0) !=
            mrYes)
      return false;
    if (Save && FOptions.Contains(ofOverwritePrompt) && Exists &&
        MessageDlg(Name + " already exists.\nDo you want to replace it?", mtWarning, mbYesNo, 0) != mrYes)
      return false;
  }
  return DoCanClose();
}

// CanClose starts as true, so the dialog is accepted unless a handler clears it.
bool TOpenDialog::DoCanClose() {
  bool CanClose = true;
  OnCanClose(this, CanClose);
  return CanClose;
}

void TOpenDialog::DoSelectionChange() { OnSelectionChange(this); }
void TOpenDialog::DoFolderChange() { OnFolderChange(this); }
void TOpenDialog::DoTypeChange() { OnTypeChange(this); }

// FRunning is set only while our own form is shown; a dialog answered by the service has no form
// and gets a default rectangle.
TRect TOpenDialog::GetStaticRect() { return FRunning ? FRunning->ClientRect() : TRect(); }

// Opening and saving share DoExecute; the flag selects the captions, the kind of request and which
// existence checks apply.
bool TOpenDialog::Execute() { return DoExecute(false); }
bool TSaveDialog::Execute() { return DoExecute(true); }

bool TOpenDialog::DoExecute(bool Save) {
  AnsiString Title = !FTitle.empty() ? FTitle : Save ? "Save As" : "Open";
  // The starting folder is FInitialDir, else the folder part of FFileName, else the current
  // folder. "/home/ann/a.txt" starts in /home/ann, but a bare "a.txt" starts in the current
  // folder.
  AnsiString StartDir = !FInitialDir.empty() ? FInitialDir
                        : !ExtractFileDir(FFileName).empty() && FFileName.find(PathDelim) != AnsiString::npos
                            ? ExtractFileDir(FFileName)
                            : GetCurrentDir();
  // The one way to accept names, used by the service's answers and by the form. It fills FFiles
  // before the checks because ValidateNames reads the names from there, already completed to full
  // paths.
  auto Accept = [&](const std::vector<AnsiString>& Names, const AnsiString& Dir) {
    FFiles->Clear();
    for (const AnsiString& N : Names) FFiles->Add(CompleteName(N, Dir, FDefaultExt));
    if (!FOptions.Contains(ofAllowMultiSelect))
      while (FFiles->Count() > 1) FFiles->Delete(FFiles->Count() - 1);
    FFileName = FFiles->Count() ? FFiles->Strings(0) : AnsiString();
    return FFiles->Count() > 0 && ValidateNames(Save);
  };
  DoShow();
  // Runs DoClose on every return below. Being declared before the form, it acts after the form has
  // been destroyed.
  TScopeExit Closing([this] { DoClose(); });
  TDialogRequest Request{Save ? dkSave : dkOpen, Title, FFileName};
  // Asks the dialog service until it gives acceptable names or cancels. A refused answer leads to
  // another question, and when the service has no answer the loop ends and our own form takes
  // over.
  for (;;) {
    TDialogAnswer A;
    AnsiString Line = (Save ? "Save dialog " : "Open dialog ") + Title + (FFileName.empty() ? "" : ": " + FFileName);
    if (!DialogServiceAnswer(Request, Line, A)) break;
    if (A.Result != mrOk) return false;
    // A negative value leaves FOptions alone. The options must be set before Accept, which reads
    // them for multiple selection and for the checks.
    if (A.Options >= 0) FOptions = TOpenOptions::FromInteger(Cardinal(A.Options));
    if (A.Apply) A.Apply(this);
    std::vector<AnsiString> Names = A.Files.empty() ? std::vector<AnsiString>{A.Text} : A.Files;
    if (Accept(Names, StartDir)) return true;
  }

  // Our own form: the folder, its entries, the name and the type.
  std::unique_ptr<TForm> Form(NewDialogForm(Title, 430, 280));
  auto* Folder = Put<TEdit>(Form.get(), 78, 10, 270, 21, "FolderEdit");
  Folder->SetReadOnly(true);
  PutLabel(Form.get(), 8, 14, "Look &in:", Folder);
  auto* Up = PutButton(Form.get(), 354, 9, "&Up", mrNone, "UpButton");
  Up->SetWidth(66);
  auto* List = Put<TListBox>(Form.get(), 8, 40, 412, 150, "FileList");
  List->SetMultiSelect(FOptions.Contains(ofAllowMultiSelect));
  auto* NameEdit = Put<TEdit>(Form.get(), 96, 200, 240, 21, "FileNameEdit");
  PutLabel(Form.get(), 8, 204, "File &name:", NameEdit);
  auto* Types = Put<TComboBox>(Form.get(), 96, 230, 240, 21, "FileTypeCombo");
  Types->SetStyle(csDropDownList);
  PutLabel(Form.get(), 8, 234, "Files of &type:", Types);
  // The button carries mrNone so that a click does not close the form by itself; TryAccept sets
  // mrOk once the names have passed.
  auto* OK = PutButton(Form.get(), 345, 199, Save ? "&Save" : "&Open", mrNone, "OKButton", true);
  PutButton(Form.get(), 345, 229, "Cancel", mrCancel, "CancelButton", false, true);
  TCheckBox* ReadOnly = nullptr;
  if (!FOptions.Contains(ofHideReadOnly)) {
    ReadOnly = Put<TCheckBox>(Form.get(), 96, 256, 200, 17, "ReadOnlyCheck");
    ReadOnly->SetCaption("Open as &read-only");
    ReadOnly->SetChecked(FOptions.Contains(ofReadOnly));
  }
  auto Filters = FilterItems();
  for (auto& F : Filters) Types->Items()->Add(F.first);
  // FFilterIndex counts from 1 and the combo from 0. With two filters, an index of 0 selects item
  // 0 and an index of 9 selects item 1.
  if (!Filters.empty()) Types->SetItemIndex(std::clamp(FFilterIndex, 1, Integer(Filters.size())) - 1);
  NameEdit->SetText(ExtractFileName(FFileName));

  AnsiString Dir = ExpandFileName(StartDir);
  AnsiString Mask;  // a mask typed in the name box replaces the type's masks
  // Runs parallel to the list's items: true for a folder, false for a file. Whatever adds an item
  // must add a flag as well, since the handlers index it by item number.
  std::vector<bool> IsDir;
  // Rebuilds the list from Dir and the mask in force. Folders are shown whatever the mask, so that
  // one can still move about. A folder that cannot be opened shows as empty.
  auto Fill = [&] {
    List->Items()->BeginUpdate();
    List->Items()->Clear();
    IsDir.clear();
    Folder->SetText(Dir);
    std::vector<AnsiString> Dirs, Files;
    std::error_code E;
    for (const auto& Entry : std::filesystem::directory_iterator(std::filesystem::path(Dir), E)) {
      AnsiString N = Entry.path().filename().string();
      if (!N.empty() && N[0] == '.' && !FOptions.Contains(ofForceShowHidden)) continue;
      std::error_code E2;
      if (Entry.is_directory(E2)) {
        Dirs.push_back(N);
      } else {
        AnsiString Masks = !Mask.empty()             ? Mask
                           : Types->ItemIndex() >= 0 ? Filters[size_t(Types->ItemIndex())].second
                                                     : "*";
        if (MatchesMasks(N, Masks)) Files.push_back(N);
      }
    }
    // Folders and files are sorted apart, ignoring case, so that the folders stay on top.
    auto ByName = [](const AnsiString& A, const AnsiString& B) { return AnsiCompareText(A, B) < 0; };
    std::sort(Dirs.begin(), Dirs.end(), ByName);
    std::sort(Files.begin(), Files.end(), ByName);
    for (auto& D : Dirs) {
      List->Items()->Add("[" + D + "]");
      IsDir.push_back(true);
    }
    for (auto& F : Files) {
      List->Items()->Add(F);
      IsDir.push_back(false);
    }
    List->Items()->EndUpdate();
  };
  // Removes the brackets that Fill puts around folders, going by the flag and not the text: a
  // folder shown as "[src]" gives src, while a file really named "[src]" keeps its brackets.
  auto EntryName = [&](Integer I) {
    AnsiString S = List->Items()->Strings(I);
    return IsDir[size_t(I)] ? S.substr(1, S.size() - 2) : S;
  };
  auto Enter = [&](const AnsiString& NewDir) {
    Dir = ExcludeTrailingPathDelimiter(ExpandFileName(NewDir));
    // The root can lose its only slash above, so an empty result is turned back into "/".
    if (Dir.empty()) Dir = AnsiString(1, PathDelim);
    Mask.clear();
    Fill();
    DoFolderChange();
  };
  // Decides what the name box means. A single name is tried as a folder to enter, then as a mask
  // to apply, and both leave the form open; anything else goes to Accept.
  auto TryAccept = [&] {
    std::vector<AnsiString> Names = SplitNames(NameEdit->Text());
    if (Names.empty()) return;
    if (Names.size() == 1) {
      AnsiString N = Names[0];
      AnsiString Full = N[0] == PathDelim ? N : IncludeTrailingPathDelimiter(Dir) + N;
      if (DirectoryExists(Full)) {
        Enter(Full);
        NameEdit->SetText("");
        return;
      }
      if (N.find_first_of("*?") != AnsiString::npos) {
        Mask = N;
        Fill();
        return;
      }
    }
    // Stored before Accept, so an OnCanClose handler already sees the check box's state.
    if (ReadOnly)
      FOptions = ReadOnly->Checked() ? FOptions + TOpenOptions{ofReadOnly} : FOptions - TOpenOptions{ofReadOnly};
    if (Accept(Names, Dir)) Form->SetModalResult(mrOk);
  };
  List->OnClick = [&](TObject*) {
    AnsiString Text;
    Integer Chosen = 0;
    for (Integer I = 0; I < List->Items()->Count(); ++I)
      if (!IsDir[size_t(I)] && List->Selected(I)) {
        Text += (Chosen ? " \"" : "\"") + EntryName(I) + "\"";
        ++Chosen;
      }
    // One name is shown without its quotes; several keep them, which is the form SplitNames takes
    // apart.
    if (Chosen == 1) Text = Text.substr(1, Text.size() - 2);
    if (Chosen) NameEdit->SetText(Text);
    DoSelectionChange();
  };
  List->OnDblClick = [&](TObject*) {
    Integer I = List->ItemIndex();
    if (I < 0) return;
    if (IsDir[size_t(I)]) Enter(IncludeTrailingPathDelimiter(Dir) + EntryName(I));
    else {
      NameEdit->SetText(EntryName(I));
      TryAccept();
    }
  };
  Up->OnClick = [&](TObject*) {
    AnsiString Parent = ExtractFileDir(ExcludeTrailingPathDelimiter(Dir));
    Enter(Parent.empty() ? AnsiString(1, PathDelim) : Parent);
  };
  Types->OnChange = [&](TObject*) {
    Mask.clear();
    // Keeps the index counting from 1, before DoTypeChange tells the handler.
    FFilterIndex = Types->ItemIndex() + 1;
    Fill();
    DoTypeChange();
  };
  OK->OnClick = [&](TObject*) { TryAccept(); };
  // The first listing must come after the type is selected, because Fill takes its masks from the
  // combo.
  Fill();
  Form->SetActiveControl(NameEdit);
  FRunning = Form.get();
  // Declared after the form, so FRunning is cleared before the form it points to is destroyed.
  TScopeExit NotRunning([this] { FRunning = nullptr; });
  return Form->ShowModal() == mrOk;
}

// ---- The folder picker

bool SelectDirectory(const AnsiString& Caption, const AnsiString& Root, AnsiString& Directory) {
  TDialogAnswer A;
  AnsiString Line = "Folder dialog " + Caption + (Directory.empty() ? "" : ": " + Directory);
  if (DialogServiceAnswer({dkFolder, Caption, Directory}, Line, A)) {
    // Cancelling leaves Directory as the caller passed it, here and in the form below.
    if (A.Result != mrOk) return false;
    Directory = A.Text;
    return true;
  }
  AnsiString Top = Root.empty() ? AnsiString(1, PathDelim) : ExcludeTrailingPathDelimiter(ExpandFileName(Root));
  if (Top.empty()) Top = AnsiString(1, PathDelim);
  std::unique_ptr<TForm> Form(NewDialogForm("Browse for Folder", 320, 330));
  PutLabel(Form.get(), 8, 8, Caption);
  auto* Tree = Put<TTreeView>(Form.get(), 8, 30, 304, 256, "FolderTree");
  Tree->SetReadOnly(true);
  PutButton(Form.get(), 156, 298, "OK", mrOk, "OKButton", true);
  PutButton(Form.get(), 237, 298, "Cancel", mrCancel, "CancelButton", false, true);
  // Folders are listed when their node is first opened.
  std::vector<std::pair<TTreeNode*, AnsiString>> Paths;
  // Finds a node's folder by a linear search; a node that was not added through AddFolder gives an
  // empty path.
  auto PathOf = [&](TTreeNode* N) {
    for (auto& P : Paths)
      if (P.first == N) return P.second;
    return AnsiString();
  };
  auto AddFolder = [&](TTreeNode* Parent, const AnsiString& Path, const AnsiString& Name) {
    TTreeNode* N = Tree->Items()->AddChild(Parent, Name);
    Paths.emplace_back(N, Path);
    std::error_code E;
    // Looks only for a first subfolder, so that the node can be marked as expandable without
    // listing the whole folder.
    for (const auto& Entry : std::filesystem::directory_iterator(std::filesystem::path(Path), E)) {
      std::error_code E2;
      if (Entry.is_directory(E2)) {
        N->SetHasChildren(true);
        break;
      }
    }
    return N;
  };
  Tree->OnExpanding = [&](TObject*, TTreeNode* Node, bool&) {
    // A node that already has children was filled earlier; filling it again would add them twice.
    if (Node->Count() > 0) return;
    AnsiString Path = PathOf(Node);
    std::vector<AnsiString> Names;
    std::error_code E;
    for (const auto& Entry : std::filesystem::directory_iterator(std::filesystem::path(Path), E)) {
      std::error_code E2;
      AnsiString N = Entry.path().filename().string();
      if (Entry.is_directory(E2) && !N.empty() && N[0] != '.') Names.push_back(N);
    }
    std::sort(Names.begin(), Names.end(),
              [](const AnsiString& X, const AnsiString& Y) { return AnsiCompareText(X, Y) < 0; });
    for (auto& N : Names) AddFolder(Node, IncludeTrailingPathDelimiter(Path) + N, N);
  };
  TTreeNode* RootNode = AddFolder(nullptr, Top, Top);
  // Open the way down to the current directory.
  TTreeNode* Select = RootNode;
  AnsiString Want = Directory.empty() ? AnsiString() : ExcludeTrailingPathDelimiter(ExpandFileName(Directory));
  // Only a text test, so with Top "/home/ann" a wanted "/home/ann2" passes too; the walk below
  // then finds no matching child and the root stays selected.
  if (!Want.empty() && Want.compare(0, Top.size(), Top) == 0) {
    for (bool Found = true; Found && PathOf(Select) != Want;) {
      // Expanding fires OnExpanding, which adds the children searched next, so the handler must be
      // set before this walk.
      Select->Expand(false);
      Found = false;
      for (Integer I = 0; I < Select->Count(); ++I) {
        AnsiString P = PathOf(Select->Item(I));
        // The slash is part of the comparison so that only whole folder names match: for
        // "/home/ann/x", the child "/home/an" is refused because "/home/an/" differs from
        // "/home/ann". If no child fits, the deepest folder reached is selected.
        if (Want == P || Want.compare(0, P.size() + 1, IncludeTrailingPathDelimiter(P)) == 0) {
          Select = Select->Item(I);
          Found = true;
          break;
        }
      }
    }
  }
  Tree->SetSelected(Select);
  Form->SetActiveControl(Tree);
  if (Form->ShowModal() != mrOk || !Tree->Selected()) return false;
  Directory = PathOf(Tree->Selected());
  return true;
}

}  // namespace qw
