// args: --proc Main {tmp}
procedure Main(Folder);
var F, L, I;
begin
  F := TIniFile.Create(Folder + '/settings.ini');
  F.WriteString('Window', 'Title', 'Quill work');
  F.WriteInteger('Window', 'Width', 640);
  F.WriteBool('Options', 'Wrap', True);
  F.Free;
  F := TIniFile.Create(Folder + '/settings.ini');
  Writeln(F.ReadString('Window', 'Title', ''), ' ', F.ReadInteger('Window', 'Width', 0) * 2, ' ',
    F.ReadBool('Options', 'Wrap', False), ' ', F.ReadInteger('Window', 'Height', 480));
  L := TStringList.Create;
  F.ReadSectionValues('Window', L);
  for I := 0 to L.Count - 1 do Writeln(L[I]);
  F.Free;
  L.Free;
end;
