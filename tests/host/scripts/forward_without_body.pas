// args: --proc Later
// exit: 1
// A routine declared forward and never given a body has no code: calling it is an error, and the
// main block does not run in its place.
procedure Later; forward;
begin
  Writeln('the main block ran');
end.
