var Port, Chain, Codes, Code, I, Device, SPI, Data;
begin
  // The test host's simulated port: nothing is there until the ports are scanned.
  Writeln('ports before a scan: ', GetJTagPortCount);
  ScanJTagPorts;
  Writeln('ports: ', GetJTagPortCount);
  Port := GetJTagPort(0);
  Writeln(Port.GetShortDescription, ' connected: ', Port.IsConnected);
  Chain := Port.GetJTagChannel_Hard;
  Chain.ScanChain;
  Writeln(Chain.GetDeviceCount, ' devices, ', Chain.GetChainLength, ' instruction bits');
  Codes := Chain.GetStringForDevicesOnChain;
  for I := 0 to Chain.GetDeviceCount - 1 do
  begin
    Code := StrToInt('$' + Copy(Codes, I * 8 + 1, 8));
    Writeln('device ', I, ': ', IntToHex(Code, 8), ', masked ', IntToHex(GetMaskedIdCode(Code), 8),
      ', instruction length ', Chain.GetDevice(I).GetInstructionLength);
  end;
  // What each device answers itself, against what the device catalogue knows it as.
  for I := 0 to Chain.GetDeviceCount - 1 do
  begin
    Device := Chain.GetDevice(I);
    Writeln('device ', Device.GetIndex, ' reads ', IntToHex(Device.GetIdCodeFromDevice, 8), ': ',
      Device.GetCurrentDeviceName, ', catalogue ', IntToHex(Device.GetIdCodeFromBSDL, 8),
      ', same part: ', CompareIdCodes(Device.GetIdCodeFromDevice, Device.GetIdCodeFromBSDL),
      ', boundary ', Device.GetBoundaryLength, ', pins ', Device.GetPinCount);
  end;
  Device := Chain.GetDevice(0);
  try
    Device.UpdateWithPreferredDeviceName('KC-400');
  except
    Writeln('KC-400 refused for ', Device.GetCurrentDeviceName);
  end;
  // The flash on the SPI channel answers the read-identification command in the same bytes.
  SPI := Port.GetSPIChannel;
  Data := VarArrayCreate([0, 3], varByte);
  Data[0] := $9F;
  SPI.SPI_SendReceiveData(Data, 4);
  Writeln('flash id: ', IntToHex(Data[1], 2), IntToHex(Data[2], 2), IntToHex(Data[3], 2));
  Writeln('reset: ', Chain.CurrentTapState = TEST_LOGIC_RESET);
  Writeln(GetJTagPortIndex(Port), ' ', Chain.GetOwnerJtagPort.GetUniqueId);
end.
