// args: --proc Main {tmp}
procedure Main(Folder);
var Dir, F, S;
begin
  MkDir(Folder + '/sub');
  ChDir(Folder + '/sub');
  GetDir(0, Dir);
  Writeln('in sub: ', Copy(Dir, Length(Dir) - 3, 4) = '/sub');
  AssignFile(F, 'relative.txt');
  Rewrite(F);
  Writeln(F, '  ');
  Writeln(F, '  word  ');
  CloseFile(F);
  Reset(F);
  Writeln('blank line: ', SeekEoln(F));
  Writeln('more text: ', not SeekEof(F));
  Read(F, S);
  Writeln('read: [', S, ']');
  Writeln('at end: ', SeekEof(F), ' ', Eof(F));
  CloseFile(F);
  Erase(F);
  ChDir(Folder);
  RmDir(Folder + '/sub');
  try
    RmDir(Folder + '/sub');
  except
    Writeln('second RmDir refused');
  end;
end;

begin
end.
