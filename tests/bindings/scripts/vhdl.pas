// args: --proc Main {tmp}
// The VHDL tools and HDL synthesis against the test host, which has neither.
procedure Main(Folder);
var Units, U, Prefix, Suffix, Group, Local, Cores, I, Lib, Version, Data, Stream;
begin
  // The test host ships no VHDL tool libraries: each loader answers nil and leaves its handle 0.
  Writeln(VarIsNull(VHDLAnalyzer), ' ', VarIsNull(VHDLElaborator), ' ', VarIsNull(VHDLGenerator), ' ',
    VarIsNull(VHDLSimulator), ' ', FAnalyzerHandle, ' ', FSimulatorHandle);
  UnloadVHDLAnalyzer;
  Writeln(FixVHDLIdentifier('9 bit.bus+'), ' ', FixVHDLIdentifier('-clk'), ' ', FixVHDLIdentifier('__'));
  Writeln(SplitSignalNameIntoParts('top/cpu/clk', Prefix, Suffix), ' ', Prefix, ' ', Suffix);
  GetGroupAndLocalSignalNameFromSignalName('top/cpu/clk', Group, Local);
  Writeln(Group, ' ', Local, ' ', GetGroupSignalNameFromSignalName('clk'));
  Version := OBJ_FILE_VERSION;
  Writeln(VNOTE, ' ', VarType(VNOTE), ' ', cErrorMsg, ' ', VarType(cErrorMsg), ' ', V_DONE, ' ',
    Length(Version), ' ', Ord(Version[1]), ' ', cDotVHDLExt, ' ', cHDLSimulator_Kelvo);
  // A library index written by the script, read back as units.
  Lib := Folder + '/work.lib';
  Data := #2#0#0#0#13#10'cpu.vhd|entity|cpu'#13#10'cpu.vhd|architecture|rtl|cpu'#13#10;
  Stream := TFileStream.Create(Lib, fmCreate);
  Stream.Write(Data, Length(Data));
  Stream.Free;
  Units := VHDLLibrary_GetActiveUnits(Lib);
  for I := 0 to Units.Count - 1 do
  begin
    U := TVHDLLibraryUnit(Units[I]);
    Writeln(U.FileName, ' ', U.Kind, ' ', U.Name, ' [', U.OwnerEntity, ']');
  end;
  U := nil;
  Units.Free;
  // Synthesis: no synthesis library in the test host.
  Writeln(LoadVHDLSynthesis, ' ', LoadHDLSynthesis);
  UnLoadVHDLSynthesis;
  UnLoadHDLSynthesis;
  Writeln(cParameter_Clock, ' ', cVHDLSynthesizer_XST, ' ', eSynthesisOption_Frequency, ' ',
    cVHDLPrefName_ClearWMMessages);
  Cores := ProcessorCores_Wishbone32;
  Writeln(Cores.Count, ' ', Cores[0], ' ', ProcessorCores_QX3.CommaText);
  Writeln(VarIsNull(ProcessorCores_All));
  ProcessorCores_All := ProcessorCores_QX1;
  Writeln(TStringList(ProcessorCores_All).Count);
  Writeln(VarIsNull(GetVHDLPreferences), ' ', VarIsNull(GetVHDLSynthesizer));
end;
