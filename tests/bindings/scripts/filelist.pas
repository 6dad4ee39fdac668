// args: --proc Main {tmp}
// Lists the Pascal files of a folder with a file list box and its filter.
procedure Main(Folder);
var Files, Filter, Dirs, I, Names;
begin
  ForceDirectories(Folder + '/parts/old');
  for I := 1 to 3 do
  begin
    Names := TStringList.Create;
    Names.Add('x');
    Names.SaveToFile(Folder + '/parts/unit' + IntToStr(I) + '.pas');
    Names.SaveToFile(Folder + '/parts/notes' + IntToStr(I) + '.txt');
    Names.Free;
  end;
  Dirs := TDirectoryListBox.Create(nil);
  Files := TFileListBox.Create(nil);
  Filter := TFilterComboBox.Create(nil);
  Dirs.FileList := Files;
  Filter.Filter := 'Pascal files (*.pas)|*.pas|Text files (*.txt)|*.txt';
  Filter.FileList := Files;
  Dirs.Directory := Folder + '/parts';
  Writeln('mask ', Filter.Mask, ': ', Files.Items.CommaText);
  Filter.Text := 'Text files (*.txt)';
  Writeln('mask ', Filter.Mask, ': ', Files.Items.CommaText);
  Files.Mask := 'unit2.pas;notes3.*';
  Writeln(Files.Items.CommaText);
  Files.FileName := 'unit2.pas';
  Writeln(ExtractFileName(Files.FileName), ' in ', ExtractFileName(Files.Directory), ', drive ', Files.Drive);
  Writeln(Dirs.Items.Strings[Dirs.Items.Count - 1], ' ', DirectoryExists(Dirs.GetItemPath(Dirs.Items.Count - 1)));
  Filter.Free;
  Files.Free;
  Dirs.Free;
end;
