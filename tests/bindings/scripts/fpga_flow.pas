// args: --proc Main {tmp}
// tool: faketool
// Runs a vendor-tool stage of an FPGA flow with the fake vendor tool that the test links into
// Folder as "faketool", and reads the stage's state before and after.
procedure Main(Folder: string);
var F, Stage;
begin
  AssignFile(F, Folder + '/fake-tool-scenario.txt');
  Rewrite(F);
  Writeln(F, 'faketool print Translating design.edf');
  Writeln(F, 'faketool write design.ngd netlist');
  CloseFile(F);
  AssignFile(F, Folder + '/design.edf');
  Rewrite(F);
  Writeln(F, '(edif design)');
  CloseFile(F);

  Stage := TFlowStage_VendorProcess.Create('.edf', '.ngd', '.bld', 'Translate', 'Translate',
    'Translates the netlist', 'faketool', Folder + '/faketool', nil);
  Stage.SetBasePath(Folder + '/design');
  Writeln(Stage.StageName, ': ', Stage.InputDescription, ' -> ', Stage.OutputDescription);
  Stage.UpdateFlowState;
  Writeln('before: ', Stage.FlowState = eFlowState_Missing);
  Writeln('run: ', Stage.Run(nil) = eFlowRun_Success);
  Stage.UpdateFlowState;
  Writeln('after: ', Stage.FlowState = eFlowState_UpToDate, ' ', Stage.LastRunResult = eFlowRun_Success);
  Writeln('ignored: ', Stage.ShouldIgnoreLine(''), ' level: ', Stage.ProcessReportLine('ERROR: no netlist'));
end;
