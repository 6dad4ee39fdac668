var Port, Chain, Codes, Code, I;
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
  Writeln('reset: ', Chain.CurrentTapState = TEST_LOGIC_RESET);
  Writeln(GetJTagPortIndex(Port), ' ', Chain.GetOwnerJtagPort.GetUniqueId);
end.
