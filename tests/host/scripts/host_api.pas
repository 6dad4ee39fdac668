// args: --proc Main {tmp}
// The host's programming interface from a script: parameter lists, an archive made and read
// back, the debugger's breakpoints and watches, the client's file-name procedures and the
// workspace, which the run command has none of.
procedure Main(Folder);
var L, N, Files, Names, I, D, B, S;
begin
  L := TParameterList.Create;
  L.SetState_FromString('Kind=PCB|Count=3|Visible=True');
  L.SetState_AddParameterAsInteger('Extra', 7);
  if L.GetState_ParameterAsInteger('Count', N) then Writeln('Count ', N);
  L.SetState_RemoveByName('Kind');
  Writeln(L.GetState_ToString);
  L.Free;

  S := 'A=1|B=2';
  SetState_Parameter(S, 'C', 'three');
  SetState_RemoveParameter(S, 'A');
  Writeln(S);

  Files := TStringList.Create;
  Files.Add(Folder + '/one.txt');
  Files.SaveToFile(Folder + '/one.txt');
  Files.Add(Folder + '/two.txt');
  Files.SaveToFile(Folder + '/two.txt');
  CreateZipFile(Folder + '/pack.zip', Files, False);
  Names := TStringList.Create;
  if ListFilesFromArchive(Folder + '/pack.zip', Names) then
    for I := 0 to Names.Count - 1 do Writeln('entry ', Names[I]);
  ForceDirectories(Folder + '/out');
  Writeln('extracted ', ExtractFilesFromArchive(Folder + '/pack.zip', Folder + '/out', '*'));
  Writeln('two.txt there ', FileExists(Folder + '/out/two.txt'));
  Names.Free;
  Files.Free;

  D := TDebugger.Create;
  D.BreakPoint_Add('Main.pas', 12);
  D.BreakPoint_Add('Unit1.pas', 40);
  D.BreakPoint_Find('Unit1.pas', 40).Enabled := False;
  for I := 0 to D.BreakPoint_Count - 1 do
  begin
    B := D.BreakPoint_At(I);
    Writeln('breakpoint ', B.FileName, ':', B.Line, ' enabled ', B.Enabled);
  end;
  D.Watch_Add('X + 1');
  Writeln('watch ', D.Watch_At(0).Expression);

  Writeln(ExtractFileNameFromPath('/a/b/c.txt'));
  Writeln('workspace ', GetWorkspace = nil);
end;
