// Evaluate: an expression text computed while the script runs, seeing the routine's own
// parameters and locals, the globals and the script's functions.
const Rate = 3;
var Total, Text;

function Cube(x): Integer;
begin
  Result := x * x * x;
end;

procedure Show(Base);
var Local;
begin
  Local := Base + 1;
  Writeln(Evaluate('Local * Rate + Total'));
  Writeln(Evaluate('Cube(Base) - Cube(Local)'));
  Writeln(Evaluate('Copy(Text, Base, 2) + ''!'''));
  Writeln(Evaluate('(Local > Base) and (Text like ''*ill*'')'));
end;

begin
  Total := 100;
  Text := 'Quillwork';
  Show(2);
  try
    Evaluate('Missing + 1');
  except
    Writeln('error: ', ExceptionMessage);
  end;
end.
