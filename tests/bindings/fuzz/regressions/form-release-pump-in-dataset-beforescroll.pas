// Found by the script fuzzer; before its mend it ended the process: Segmentation fault | std::vector<qw::Variant, std::allocator<qw::Variant> >::size | qw::TDataSet::Insert
var O0, O2, QN;

procedure H2(PDataSet);
begin
  QN := QN + 1;
  if QN <= 40 then begin
    try O0.Release; Application.ProcessMessages except end;
  end;
end;

begin
  QN := 0;
  try O0 := TForm.CreateNew(nil, 0) except end;
  try O2 := TClientDataSet.Create(O0) except end;
  try O2.FieldDefs.Add('S', ftString, 10) except end;
  try O2.CreateDataSet except end;
  try O2.BeforeScroll := H2 except end;
  try O2.Edit except end;
  WriteLn('the end');
end.
