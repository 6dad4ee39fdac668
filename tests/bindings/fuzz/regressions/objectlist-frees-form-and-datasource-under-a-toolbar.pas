// Found by the script fuzzer; before its mend it ended the process: Aborted | qw::Free | qw::TObjectList::Notify
var O0, O2, O3, O4, O7, O11, O12, O13, QN, QI, QT;

begin
  QN := 0;
  try O2 := TDataSource.Create(O0) except end;
  try O3 := TToolBar.Create(nil) except end;
  try O3.Parent := O0 except end;
  try QT := TToolButton.Create(nil); QT.Parent := O3 except end;
  try O4 := TObjectList.Create except end;
  try O4.Add(O0) except end;
  try O4.Add(O2) except end;
  try O11.ItemIndex := 0 except end;
  try O12 := TDBGrid.Create(O0) except end;
  try O12.Parent := O3 except end;
  try O12.SetBounds(10, 10, 120, 60) except end;
  try O12.DataSource := O2 except end;
  try O13 := TDBRadioGroup.Create(nil) except end;
  try O7.Free except end;
  try O4.Free except end;
  WriteLn('the end');
end.
