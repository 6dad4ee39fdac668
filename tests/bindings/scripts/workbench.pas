var Workbench, Port, Device, Note, Chains;
begin
  // The test host's workbench: one simulated port with a digital IO instrument on its soft chain.
  Workbench := GetTesselWorkbench;
  Writeln('connected: ', Workbench.GetIsConnected, ', ports: ', Workbench.TesselPortCount);
  Port := Workbench.TesselPorts[0];
  Writeln(Port.GetUniqueId, ' ', Port.GetShortDescription, ': ', Port.BoardDeviceCount, ' board, ',
    Port.HardDeviceCount, ' hard, ', Port.SoftDeviceCount, ' soft');
  Device := Port.SoftDevices[0];
  Writeln(Device.GetDeviceName, ' at ', Device.GetJTAGIndex, ', index ', Device.GetIndex);
  // Notifications carry their code and their data.
  Note := TTesselNotificationWithInterface.Create(cTesselPortsChanged, Port);
  Writeln('code ', Note.Code, ', data is the port: ', Note.Data.GetUniqueId);
  Chains := TTesselPortChainsData.Create(Port, 5);
  Writeln('chains with a port: ', not VarIsNull(Chains.TesselPort), ', channels ', Chains.Channels,
    ', soft chain: ', (Chains.Channels shr eChannel_Soft) and 1);
  Note := TTesselNotificationWithObject.Create(cTesselPortChainsChanged, Chains);
  Writeln('code ', Note.GetCode, ', channels ', Note.GetData.Channels);
  // Core kinds, the kind sets and the parameter names.
  Writeln(GetTesselCoreKindFromString('Memory_Data'), ' ', GetTesselCoreKindFromString('nothing'));
  Writeln(cTesselInstruments, ' ', (cTesselInstruments shr eTesselCoreKind_Processor_OCDS) and 1, ' ',
    (cTesselInstruments shr eTesselCoreKind_Instrument) and 1, ' ', cTesselMemories, ' ', cTesselClockManagers);
  Writeln(cTesselParameterName_Core, ' ', cConfigurableComponentInstancePrefix, ' ', cTesselHardDeviceUserChange);
end.
