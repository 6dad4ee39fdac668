// Found by the script fuzzer; it ends the process: Segmentation fault | qw::GetObjectDispatch | qw::ScriptObjectToVariant
var O0, O2, O3, QN, QI, QT;

procedure H2(PSender; PItem; PChange);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try PItem.Delete except end;
  end;
end;

procedure H5(PSender; PItem; PSelected);
begin
  QN := QN + 1;
  if QN <= 40 then begin
  end;
end;

begin
  QN := 0;
  try O3 := TListView.Create(O0) except end;
  try O3.Items.Add.Caption := 'b' except end;
  try O3.Items.Add.Caption := 'a' except end;
  try O3.OnChange := H2 except end;
  try O3.OnSelectItem := H5 except end;
  try O2.Perform(WM_CHAR, Ord('x'), 0) except end;
  try O3.Items[1].Selected := True except end;
  WriteLn('the end');
end.
