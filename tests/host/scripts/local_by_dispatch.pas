// args: --proc P.n
// exit: 1
// A routine's parameter is reached by its dotted name through the script's dispatch: a dispatch
// error, never a crash.
procedure P(n);
begin
end;
begin
end.
