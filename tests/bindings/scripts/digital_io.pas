var Manager, Dio, Switches, Leds, Signal;
begin
  // The test host's workbench holds one digital IO instrument on its simulated port.
  CreateSignalInstrumentManager;
  Manager := SignalInstrumentManager;
  Writeln('instruments: ', Manager.GetSignalInstrumentCount);
  Dio := Manager.GetSignalInstrumentByDesignator('u_dio');
  Writeln(Dio.GetDesignator, ': ', Dio.GetInputSignalCount, ' input, ', Dio.GetOutputSignalCount, ' output');
  Switches := Dio.GetSignalByName('SW');
  Writeln(Switches.Name, ' (', Switches.Width, ' bits) = ', IntToHex(Switches.Value, 2));
  Leds := Dio.GetOutputSignal(0);
  Leds.Value := not Switches.Value;
  Writeln(Leds.Name, ' = ', IntToHex(Dio.GetSignalByName('LEDS').GetValue, 2));
  try
    Switches.Value := 0;
  except
    Writeln('an input cannot be set');
  end;
  Writeln('by JTAG index: ', Manager.GetSignalInstrumentByJtagIndex(3).GetDesignator);
  Manager.PollingInterval := 100;
  Writeln('polling every ', Manager.PollingInterval, ' ms');
  // A signal of the script's own, and its stored value beside the one it reports.
  Signal := TBaseDIOSignal.Create('BUS', 4, 9, True);
  Signal.InternalValue := 12;
  Writeln(Signal.Name, ' ', Signal.Width, ' ', Signal.Value, ' ', Signal.IsInput);
  ReleaseSignalInstrumentManager;
end.
