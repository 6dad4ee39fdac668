# Code templates of the Pascal-syntax script language. A code line starts with "|"; the first
# single "|" after that marks where the caret goes. The format is described in docs/syntax-files.md.

template "begin" "begin ... end block"
|begin
|  |
|end;

template "if" "if statement"
|if | then

template "ifb" "if statement with begin ... end"
|if | then
|begin
|
|end;

template "ife" "if ... then ... else statement"
|if | then
|begin
|
|end
|else
|begin
|
|end;

template "for" "for statement"
|for | :=  to  do

template "forb" "for statement with begin ... end"
|for | :=  to  do
|begin
|
|end;

template "while" "while statement"
|while | do
|begin
|
|end;

template "repeat" "repeat ... until statement"
|repeat
|  |
|until ;

template "case" "case statement"
|case | of
|  : ;
|  : ;
|end;

template "casee" "case statement with else"
|case | of
|  : ;
|  : ;
|else
|  ;
|end;

template "try" "try ... finally block"
|try
|  |
|finally
|
|end;

template "trye" "try ... except block"
|try
|  |
|except
|
|end;

template "proc" "procedure declaration"
|procedure |;
|begin
|
|end;

template "func" "function declaration"
|function |: ;
|begin
|  Result := ;
|end;

template "with" "with statement"
|with | do
|begin
|
|end;
