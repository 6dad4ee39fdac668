// args: --proc P 10
// exit: 1
// A default belongs to its own parameter: b has none, so P needs two arguments; c alone takes
// its default (a's can never apply).
procedure P(a = 1; b, c = 2);
begin
  Writeln(a, ' ', b, ' ', c);
end;
begin
  P(10, 20);
end.
