var
  F: TextFile;
begin
  // A device is written to as it is: it cannot be emptied first.
  AssignFile(F, '/dev/null');
  Rewrite(F);
  Writeln(F, 'gone');
  CloseFile(F);
  Writeln('written to /dev/null');
end.
