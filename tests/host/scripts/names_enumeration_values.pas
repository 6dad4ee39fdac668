// Enumeration values are unsigned 32-bit ordinals (VarType 19), as every enumeration of the unit.
begin
  Writeln(VarType(eDeviceProcessor_TYPE_SOFT), ' ', eDeviceProcessor_TYPE_SOFT);
  Writeln(VarType(eDeviceProcessor_BYTE_ORDER_BIG_ENDIAN), ' ', eDeviceProcessor_BYTE_ORDER_BIG_ENDIAN);
  Writeln(VarType(eEdgeRising), ' ', VarType(eEdgeFalling), ' ', eEdgeFalling);
  Writeln(VarType(eIOPin), ' ', VarType(eDLL_Pin), ' ', eDLL_Pin);
  Writeln(VarType(SHIFT_DR), ' ', VarType(eSlow));
end.
