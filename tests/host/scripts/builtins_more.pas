// args: --proc Main {tmp}
// The built-ins the other scripts leave out: Randomize, Random without an argument, New,
// Dispose, Release, Flush and Truncate.
procedure Main(Folder);
var x, p, F, Buf;
begin
  Randomize;
  x := Random;
  Writeln('random fraction: ', (x >= 0) and (x < 1));
  New(p);
  Writeln('new: ', Assigned(p));
  Release(p);
  Dispose(p);
  AssignFile(F, Folder + '/log.txt');
  Rewrite(F);
  Write(F, 'flushed');
  Flush(F);
  CloseFile(F);
  Reset(F);
  Readln(F, x);
  CloseFile(F);
  Writeln('flush: ', x);
  GetMem(Buf, 8);
  Rewrite(F, 1);
  BlockWrite(F, Buf, 8);
  Seek(F, 3);
  Truncate(F);
  Writeln('truncate: ', FileSize(F));
  CloseFile(F);
  FreeMem(Buf);
end;

begin
end.
