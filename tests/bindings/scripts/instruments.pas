// An instrument panel built by a script: a plate holding a gauge, LED digits, a graph with a
// signal, a button, a check box and a terminal; the script sets their values and answers the
// events of the digits, the check box and the terminal.
var Log;

procedure DigitClicked(Sender: TObject; ADigitIndex: Integer; AButton: TMouseButton);
begin
  Log := Log + 'digit ' + IntToStr(ADigitIndex) + ' clicked; ';
end;

procedure Transmitted(Sender: TObject; AChar: Char);
begin
  Log := Log + 'sent ' + Chr(AChar) + '; ';
end;

procedure Toggled(Sender: TObject);
begin
  Log := Log + TInstrumentCheckBox(Sender).Caption + ' clicked; ';
end;

procedure GaugeLabel(Sender: TObject; var AText: string; AValue: Double);
begin
  AText := AText + ' V';
end;

var Form, Plate, Gauge, Digits, Graph, Signal, Button, Check, Terminal, Lines, Text, I;
begin
  Log := '';
  Form := TForm.CreateNew(nil, 0);
  Form.Caption := 'Instruments';
  Form.SetBounds(40, 40, 640, 420);
  Plate := TInstrumentBackgroundPanel.Create(Form);
  Plate.Parent := Form;
  Plate.SetBounds(0, 0, 640, 420);
  Plate.Style := ipsBlueGray;
  Plate.Title := 'Bench';
  Plate.CoreName := 'SCRIPT';
  Plate.JtagID := 3;
  Writeln('plate "', Plate.Label_Title.Caption, '", style ', Plate.Style, ', colour matches: ',
          Plate.BackgroundColor = GetPanelBackgroundColor(ipsBlueGray));

  Gauge := TInstrumentGauge.Create(Form);
  Gauge.Parent := Plate;
  Gauge.SetBounds(20, 40, 200, 200);
  Gauge.SetMax(10);
  Gauge.Position := 6.5;
  Gauge.OnGetScaleLabel := @GaugeLabel;
  Text := '5';
  Gauge.DoGetScaleLabel(5, Text);
  Writeln('gauge ', FloatToStr(Gauge.Min), '..', FloatToStr(Gauge.Max), ' at ', FloatToStr(Gauge.Position),
          ', scale label "', Text, '", default options ', cDefaultGaugeOptions = 1 shl goClockwise);

  Digits := TInstrumentLEDDigits.Create(Form);
  Digits.Parent := Plate;
  Digits.SetBounds(240, 40, 160, 40);
  Digits.SetDigits(4);
  Digits.Value := 42;
  Digits.OnDigitClick := @DigitClicked;
  Digits.DigitClick(1, mbLeft);
  Writeln('LED digits ', Digits.Digits, ' showing ', FloatToStr(Digits.Value), ', cell width ',
          Digits.GetDigitWidth > 0);

  Graph := TInstrumentMultiGraph.Create(Form);
  Graph.Parent := Plate;
  Graph.SetBounds(240, 100, 360, 140);
  Graph.SetMax(100);
  Graph.Polling.Enabled := False;
  Signal := Graph.Signals[0];
  Graph.BeginSetValues;
  for I := 1 to 30 do
    Signal.Value := 50 + 40 * Sin(I / 3);
  Graph.EndSetValues;
  Writeln('graph with ', Graph.Signals.Count, ' signal, last value ', FormatFloat('0.0', Signal.Value));

  Button := TInstrumentButton.Create(Form);
  Button.Parent := Plate;
  Button.SetBounds(20, 260, 90, 40);
  Button.Caption := 'RUN';
  Button.Backlight := True;

  Check := TInstrumentCheckBox.Create(Form);
  Check.Parent := Plate;
  Check.SetBounds(130, 270, 120, 24);
  Check.Caption := 'Armed';
  Check.OnClick := @Toggled;
  Check.Click;
  Writeln('button ', Button.Caption, ' lit ', Button.Backlight, ', check box ', Check.Caption, ' ', Check.Checked);

  Terminal := TInstrumentTerminal.Create(Form);
  Terminal.Parent := Plate;
  Terminal.SetBounds(270, 260, 330, 120);
  Terminal.OnTransmitChar := @Transmitted;
  Terminal.PutString('ready', False);
  Terminal.PutChar('>', True);
  Lines := TStringList.Create;
  Terminal.GetLines(Lines);
  Writeln('terminal: ', Lines[0]);
  Lines.Free;

  Writeln('events: ', Log);
  Form.Free;
end.
