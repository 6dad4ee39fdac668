// Extended controls driven by a script: a grid panel placing buttons in its cells, a flow panel,
// a labeled edit, a colour box, a notebook, a header, a timer, an image list and Frame3D on an
// image's rectangle.
var Ticks;

procedure Tick(Sender: TObject);
begin
  Ticks := Ticks + 1;
  if Ticks = 3 then TTimer(Sender).Enabled := False;
end;

var Form, Grid, A, B, C, Flow, Edit, Colors, Book, Head, Timer, Images, Box, R, I;
begin
  Form := TPanel.Create(nil);
  Form.SetBounds(0, 0, 400, 300);
  Grid := TGridPanel.Create(Form);
  Grid.BevelOuter := bvNone;
  Grid.SetBounds(0, 0, 200, 100);
  Grid.Parent := Form;
  A := TButton.Create(Form);
  A.Caption := 'A';
  A.Parent := Grid;
  B := TButton.Create(Form);
  B.Caption := 'B';
  B.Parent := Grid;
  C := TButton.Create(Form);
  C.Caption := 'C';
  Grid.ControlCollection.AddControl(C, 1, 1);
  Writeln('cells ', Grid.CellCount, ', B in column ', Grid.ControlCollection.Items[Grid.ControlCollection.IndexOf(B)].Column,
          ', C in row ', Grid.ControlCollection.Items[2].Row, ', row 0 empty: ', Grid.IsRowEmpty(0));
  Grid.ControlCollection.Items[0].SetLocation(1, 1);
  Writeln('after the move: ', TControl(Grid.ControlCollection.Controls[0, 1]) = nil, ' ', TButton(Grid.ControlCollection.Controls[1, 1]).Caption,
          ' ', TButton(Grid.ControlCollection.Controls[0, 0]).Caption);

  Flow := TFlowPanel.Create(Form);
  Flow.BevelOuter := bvNone;
  Flow.SetBounds(200, 0, 120, 100);
  Flow.Parent := Form;
  for I := 1 to 3 do
  begin
    A := TPanel.Create(Form);
    A.SetBounds(0, 0, 50, 20);
    A.Caption := IntToStr(I);
    A.Parent := Flow;
  end;
  Flow.SetControlIndex(A, 0);
  Writeln('flow: third panel now first: ', Flow.GetControlIndex(A));

  Edit := TLabeledEdit.Create(Form);
  Edit.Parent := Form;
  Edit.SetBounds(10, 140, 100, 21);
  Edit.EditLabel.Caption := 'Name';
  Writeln('label ', Edit.EditLabel.Caption, ' at ', Edit.EditLabel.Top, ' above the edit at ', Edit.Top);

  Colors := TColorBox.Create(Form);
  Colors.Parent := Form;
  Colors.Style := (1 shl cbStandardColors) or (1 shl cbPrettyNames);
  Colors.Selected := $FF0000;
  Writeln('colours ', Colors.Items.Count, ', chosen ', Colors.ColorNames[Colors.ItemIndex], ', style ', Colors.Style);

  Book := TNotebook.Create(Form);
  Book.Parent := Form;
  Book.Pages.Add('Options');
  Book.ActivePage := 'Options';
  Writeln('notebook page ', Book.PageIndex, ' of ', Book.Pages.Count);

  Head := THeader.Create(Form);
  Head.Sections.CommaText := 'Name,Size';
  Head.SectionWidth[0] := 120;
  Writeln('header ', Head.SectionWidth[0], ' ', Head.SectionWidth[1]);

  Images := TImageList.CreateSize(16, 16);
  Writeln('images ', Images.Count, ' of ', Images.Width, 'x', Images.Height, ', handle ', Images.HandleAllocated, ', ', dsTransparent);
  Images.Free;

  Box := TImage.Create(Form);
  Box.Parent := Form;
  R := TRect;
  R.Right := 100;
  R.Bottom := 50;
  Frame3D(Box.Canvas, R, $FFFFFF, 0, 2);
  Writeln('frame inner ', R.Left, ',', R.Top, ',', R.Right, ',', R.Bottom);

  Ticks := 0;
  Timer := TTimer.Create(Form);
  Timer.Interval := 10;
  Timer.OnTimer := Tick;
  while Ticks < 3 do Timer.Timer;
  Writeln('timer ticks ', Ticks, ', enabled ', Timer.Enabled);
  Writeln(stEllipse, ' ', bsRaised, ' ', lpRight, ' ', emFixedSize, ' ', NoColorSelected);
  Form.Free;
end.
