// Found by the script fuzzer; it ends the process: Segmentation fault | qw::TObjectList::OwnsObjects | qw::NotifyFree
var O0, O1, O2, O4, O5, QN, QI, QT;

procedure H1(PDataSet);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O0.Release; Application.ProcessMessages except end;
    raise('fuzz');
  end;
end;

procedure H2(PSender);
begin
  QN := QN + 1;
  if QN <= 40 then begin
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O1 := TClientDataSet.Create(nil) except end;
  try O1.FieldDefs.Add('S', ftString, 10) except end;
  try O1.CreateDataSet except end;
  try O4 := TMemo.Create(O0) except end;
  try O5 := TObjectList.Create except end;
  try O5.Add(O4) except end;
  try O1.AfterScroll := H1 except end;
  try O0.OnMouseEnter := H2 except end;
  try O1.Edit; O1.FieldByName('S').AsString := 'z'; O1.Post except end;
  try O5.Add(O5) except end;
  try Application.ProcessMessages except end;
  try O2.Pages[0].Free except end;
  try O1.Filtered := False except end;
  try O5.Delete(0) except end;
  WriteLn('the end');
end.
