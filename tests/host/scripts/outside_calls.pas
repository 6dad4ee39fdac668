var Lib, Puts, Flush;
begin
  Writeln('before');
  Lib := LoadLibrary('libc.so.6');
  Puts := LoadExternalProc(Lib, 'puts', 'function(S: PChar): Integer; cdecl');
  Flush := LoadExternalProc(Lib, 'fflush', 'function(P: Pointer): Integer; cdecl');
  Puts('from the C library');
  Flush(nil);
  try
    LoadExternalProc(Lib, 'strlen', 'function(S: PChar): Integer; stdcall');
  except
    Writeln('stdcall refused');
  end;
  Writeln('after');
end.
