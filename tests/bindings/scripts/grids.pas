var G, T, A, B, Swapped, R, S;
begin
  G := TStringGrid.Create(nil);
  G.ColCount := 3;
  G.RowCount := 5;
  G.Cells[0, 0] := 'Part';
  G.Cells[1, 0] := 'Count';
  G.Rows[1].CommaText := '1,resistor,40';
  G.Rows[2].CommaText := '2,capacitor,12';
  G.Rows[3].CommaText := '3,diode,7';
  G.Rows[4].CommaText := '4,inductor,3';
  // Sort the rows by their second column.
  T := TStringList.Create;
  repeat
    Swapped := False;
    for R := 1 to G.RowCount - 2 do
      if G.Cells[1, R] > G.Cells[1, R + 1] then
      begin
        T.Assign(G.Rows[R]);
        G.Rows[R] := G.Rows[R + 1];
        G.Rows[R + 1] := T;
        Swapped := True;
      end;
  until not Swapped;
  for R := 0 to G.RowCount - 1 do
    Writeln(G.Rows[R].CommaText);
  Writeln(G.Cols[1].CommaText);
  S := TGridRect;
  S.Left := 1; S.Top := 1; S.Right := 2; S.Bottom := 3;
  G.Selection := S;
  Writeln(G.Selection.Left, ' ', G.Selection.Top, ' ', G.Selection.Right, ' ', G.Selection.Bottom);
  G.Selection := Unassigned;
  Writeln(G.Selection.Bottom, ' ', goEditing, ' ', gsColMoving, ' ', MaxCustomExtents);
  G.Free;
  T.Free;
end.
