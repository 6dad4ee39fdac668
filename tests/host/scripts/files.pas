// args: --proc Main {tmp}
procedure Main(Folder);
var F, G, S, N, Buf, Done, Lib, MemSet;
begin
  AssignFile(F, Folder + '/lines.txt');
  Rewrite(F);
  Writeln(F, 'alpha');
  Writeln(F, '');
  CloseFile(F);
  Append(F);
  Write(F, 'gamma');
  Writeln(F);
  CloseFile(F);
  Reset(F);
  N := 0;
  while not Eof(F) do
  begin
    Readln(F, S);
    N := N + 1;
    Writeln(N, ': ', S);
  end;
  CloseFile(F);

  GetMem(Buf, 8);
  Lib := LoadLibrary('libc.so.6');
  MemSet := LoadExternalProc(Lib, 'memset', 'procedure(P: Pointer; C: Integer; N: Cardinal); cdecl');
  MemSet(Buf, 120, 8);
  AssignFile(G, Folder + '/records.bin');
  Rewrite(G, 2);
  BlockWrite(G, Buf, 4);
  Writeln('records: ', FileSize(G), ' at ', FilePos(G));
  Seek(G, 1);
  BlockRead(G, Buf, 4, Done);
  Writeln('read back: ', Done);
  CloseFile(G);
  Reset(F);
  Readln(F, S);
  CloseFile(F);
  Erase(F);
  Rename(G, Folder + '/records.txt');
  Reset(G);
  Readln(G, S);
  Writeln('as text: ', S);
  CloseFile(G);
  try
    Reset(F);
  except
    Writeln('missing file: refused');
  end;
end;

begin
end.
