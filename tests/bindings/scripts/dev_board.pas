var I;
begin
  Writeln(ePlinthSeries9T_Update, ' ', IntToHex(cPlinthSeries9Kinds_Normal, 4), ' ', eManufactureMode);
  // A board's controller code gives its kind; an unknown code the kind every older board has.
  Writeln(GetPlinthKindFromIdCode($1D473) = ePlinthSeries9S_Update, ' ', GetPlinthKindFromIdCode($12345));
  for I := ePlinthModelP to ePlinthModelW do
    if (cPlinthSeries9Kinds_Update shr I) and 1 = 1 then Write(I, ' ');
  Writeln;
  // Without a device there is nothing to write to.
  Writeln(DownloadProjectToFlash(nil), ' ', GetTesselDriverFlashWriter(nil) = nil);
end.
