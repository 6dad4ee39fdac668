// Found by the script fuzzer; before its mend it ended the process: Segmentation fault | qw::TFieldDataLink::Modified | qw::TControl::Click
var O0, O1, O2, QN;

procedure H1(PSender);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O1.Delete(0) except end;
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O1 := TObjectList.Create except end;
  try O1.Add(O0) except end;
  try O2 := TDBRadioGroup.Create(O0) except end;
  try O2.Items.Add('c') except end;
  try O2.OnChange := H1 except end;
  try O2.ItemIndex := 1 except end;
end.
