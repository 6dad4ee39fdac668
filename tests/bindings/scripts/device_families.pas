var Devices, Families, Family, Vendors, Names, I, J, Path, Vendor, FamilyName, Display, Kind, IdCode, Masked;
begin
  // The test host's device manager reads its family catalogue from a file beside it.
  Devices := GetDeviceManager;
  Families := Devices.GetDeviceFamilyManager;
  Writeln(Families.FamilyCount, ' families: ', Families.GetListOfFamilies, '; vendors: ', Devices.GetAllVendors);
  for I := 0 to Families.FamilyCount - 1 do
  begin
    Family := Families.GetFamilyByIndex(I);
    Writeln(Family.GetFamilyName, ': ', Devices.GetDevicesForFamily(Family.GetFamilyName));
    for J := 0 to Family.GetStringKeyCount - 1 do
      Writeln('  ', Family.GetStringKey(J), ' = ', Family.GetStringValueByKey(Family.GetStringKey(J)));
    for J := 0 to Family.GetBooleanKeyCount - 1 do
      Writeln('  ', Family.GetBooleanKey(J), ' = ', Family.GetBooleanValueByKey(Family.GetBooleanKey(J)));
    for J := 0 to Family.GetIntegerKeyCount - 1 do
      Writeln('  ', Family.GetIntegerKey(J), ' = ', Family.GetIntegerValueByKey(Family.GetIntegerKey(J)));
  end;
  // Keys are typed: a key of one kind is no key of another, and a missing one reads empty.
  Family := Families.GetFamily('alder');
  Writeln(Family.IsKeyValidForBoolean('HasPLL'), ' ', Family.IsKeyValidForString('HasPLL'), ' ',
    Family.IsKeyValidForInteger('maxuserio'), ' [', Family.GetStringValueByKey('Nothing'), '] ',
    Family.GetIntegerValueByKey('Nothing'));
  Writeln('no such family: ', VarIsNull(Families.GetFamily('Oak')));
  Writeln('Northfield Logic: ', Devices.GetFamiliesForVendor('Northfield Logic'), '; CPLD: ',
    Devices.GetFamiliesForDeviceType('CPLD'));
  if Devices.GetDeviceCachedInfo('NLA-100', Path, Vendor, FamilyName, Display, Kind, IdCode, Masked) then
    Writeln(Display, ' (', Kind, ') of ', FamilyName, ' by ', Vendor, ': ', IntToHex(IdCode, 8), ' masked ',
      IntToHex(Masked, 8));
  Writeln('unknown device: ', Devices.GetDeviceCachedInfo('XYZ', Path, Vendor, FamilyName, Display, Kind, IdCode,
    Masked));
  // The devices of the simulated JTAG chain are in the catalogue.
  Writeln('chain devices: ', Devices.GetDeviceNamesForIdCode($2A41C093), ' ', Devices.GetDeviceNamesForIdCode($05B2D0DD));
end.
