{ A form of the themed control library built by a script: buttons, a multi-button, a check set,
  a combo box, a page control with two pages, a panel, an edit and a list box; the script answers
  their events with its own routines. }
var Form, Button, Multi, Checks, Combo, Pages, One, Two, Panel, Edit, List, Log;

procedure Note(const Text: string);
begin
  Log := Log + 1;
  Writeln(Log, ' ', Text);
end;

procedure ButtonClick(Sender);
begin
  Note('clicked ' + Sender.Name + ', state ' + IntToStr(Sender.State));
end;

procedure MultiClick(Sender; Index);
begin
  Note('segment ' + IntToStr(Index) + ' of ' + Sender.Name);
end;

procedure ComboSelect(Sender);
begin
  Note('picked ' + Sender.Text);
end;

procedure PagesChange(Sender);
begin
  Note('page ' + IntToStr(Sender.ActivePageIndex) + ' of ' + IntToStr(Sender.PageCount));
end;

procedure EditChange(Sender);
begin
  Note('edit reads ' + Sender.Text);
end;

var I, P, R;
begin
  Log := 0;
  Form := TForm.CreateNew(nil, 0);
  Form.Caption := 'Themed controls';
  Form.SetBounds(0, 0, 420, 300);

  Panel := TXPExtPanel.Create(Form);
  Panel.Parent := Form;
  Panel.SetBounds(0, 0, 420, 40);

  Button := TXPButton.Create(Form);
  Button.Name := 'Apply';
  Button.Caption := 'Apply';
  Button.Parent := Panel;
  Button.SetBounds(8, 8, 75, 24);
  Button.OnClick := ButtonClick;
  Button.State := xbsHot;
  Button.Click;

  Multi := TXPMultiButton.Create(Form);
  Multi.Name := 'Views';
  Multi.Parent := Panel;
  Multi.SetBounds(100, 8, 180, 24);
  Multi.Captions.CommaText := 'Left,Middle,Right';
  Multi.OnButtonClick := MultiClick;
  Multi.Perform(WM_LBUTTONDOWN, 1, (12 shl 16) or 150);
  Multi.Perform(WM_LBUTTONUP, 0, (12 shl 16) or 150);

  Pages := TWinXPPageControl.Create(Form);
  Pages.Parent := Form;
  Pages.SetBounds(0, 44, 420, 250);
  One := TWinXPTabSheet.Create(Form);
  One.Caption := 'Parts';
  One.PageControl := Pages;
  Two := TWinXPTabSheet.Create(Form);
  Two.Caption := 'Options';
  Two.PageControl := Pages;
  Pages.OnChange := PagesChange;

  Checks := TXPCheckBoxesControl.Create(Form);
  Checks.Parent := One;
  Checks.SetBounds(8, 8, 200, 60);
  for I := 0 to 2 do
    Checks.CheckBoxes.Add.Caption := 'Kind ' + IntToStr(I);
  Checks.Checked[1] := True;
  Checks.CBEnabled[2] := False;
  Writeln('check set: ', Checks.CheckBoxes.Count, ' boxes, second ', Checks.Checked[1], ', third enabled ',
          Checks.CBEnabled[2], ', first item ', Checks.CheckBoxes[0].Caption);

  Combo := TXPComboBox.Create(Form);
  Combo.Parent := One;
  Combo.SetBounds(220, 8, 150, 21);
  Combo.Items.CommaText := 'Resistor,Capacitor,Inductor';
  Combo.OnSelect := ComboSelect;
  Combo.ItemIndex := 1;
  Combo.Select;
  Combo.ImmediateDropDown := 1;
  Writeln('combo: dropped ', Combo.DroppedDown, ', flags ', Combo.DropDownListStyle, ' ', Combo.ImmediateDropDown);

  Edit := TXPEdit.Create(Form);
  Edit.Parent := One;
  Edit.SetBounds(220, 40, 150, 21);
  Edit.OnChange := EditChange;
  Edit.Text := '47k';
  Edit.SelStart := 1;
  Edit.SelLength := 1;
  P := Edit.GetCursorPos;
  R := Edit.GetCursorPos;
  P.X := P.X + 100;
  Writeln('edit: selected ', Edit.SelText, ', a new point each time ', P.X - R.X, ' ', R.Y = Edit.GetCursorPos.Y);

  List := TXPListBox.Create(Form);
  List.Parent := Two;
  List.SetBounds(8, 8, 200, 100);
  List.Items.CommaText := 'R1,R2,C1';
  List.ItemIndex := 2;
  R := List.ItemRect(1);
  P := TPoint;
  P.X := R.Left + 2;
  P.Y := R.Top + 2;
  Writeln('list: ', List.Count, ' items, current ', List.ItemIndex, ', row height ', R.Bottom - R.Top > 0,
          ', item at the second row ', List.ItemAtPos(P, True), ', at nil ', List.ItemAtPos(nil, True));

  Pages.ActivePageIndex := 1;
  Pages.SelectNextPage(True);
  Writeln(CMaxDropWidth, ' ', CHorzGap, ' ', xbsMenuDropped, ' ', cpBottom, ' ', CDefOpenOptions);
  Form.Free;
end.
