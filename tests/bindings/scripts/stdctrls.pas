// Standard controls driven by a script: an edit's clipboard, a list box's item data and
// rectangles, a memo's caret, a combo box's items and a check box's states.
var Owner, Edit, Other, List, Memo, Combo, Check, R, P, S, B, I;
begin
  Owner := TComponent.Create(nil);
  Edit := TEdit.Create(Owner);
  Edit.Text := 'copy this text';
  Edit.SelStart := 5;
  Edit.SelLength := 4;
  Writeln('selected: ', Edit.SelText, ' (', Edit.GetSelStart, ',', Edit.GetSelLength, ')');
  Edit.CopyToClipboard;
  Other := TEdit.Create(Owner);
  Other.Text := 'paste: ';
  Other.SelStart := Length(Other.Text);
  Other.PasteFromClipboard;
  Writeln(Other.Text, ', modified ', Other.Modified);
  Edit.SetSelTextBuf('that');
  Writeln(Edit.Text, ' ', Length(Edit.GetSelText));

  List := TListBox.Create(Owner);
  List.Items.CommaText := 'red,green,blue';
  for I := 0 to List.Count - 1 do List.SetItemData(I, (I + 1) * 100);
  List.Items.Insert(1, 'black');
  for I := 0 to List.Count - 1 do Writeln('  ', List.Items[I], ' ', List.GetItemData(I));
  List.Selected[3] := True;
  Writeln('item index ', List.ItemIndex, ', selected ', List.Selected[3], ' ', List.Selected[0]);

  Memo := TMemo.Create(Owner);
  Memo.Lines.Text := 'line one' + #13#10 + 'line two';
  P := TPoint;
  P.X := 5;
  P.Y := 1;
  Memo.CaretPos := P;
  P := Memo.CaretPos;
  Writeln('caret ', P.X, ',', P.Y, ', selection starts at ', Memo.SelStart);

  Combo := TComboBox.Create(Owner);
  Combo.Items.CommaText := 'north,south,east,west';
  Combo.ItemIndex := 2;
  Writeln('combo ', Combo.Text, ' of ', Combo.GetItemCount, ', drop-down ', Combo.DroppedDown);

  Check := TCheckBox.Create(Owner);
  Check.AllowGrayed := True;
  S := '';
  for I := 1 to 3 do
  begin
    Check.Toggle;
    S := S + IntToStr(Check.State);
  end;
  Writeln('check states ', S);

  B := TSelection;
  B.StartPos := 2;
  B.EndPos := 9;
  Writeln('selection record ', B.StartPos, '..', B.EndPos, ', ', csOwnerDrawVariable, ' ', sbsSingle, ' ', tlBottom);
  Owner.Free;
end.
