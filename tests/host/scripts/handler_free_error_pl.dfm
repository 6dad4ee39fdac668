object Form1: TForm1
  Caption = 'Timer'
  object Button1: TButton
    Caption = 'Go'
    OnClick = Button1Click
  end
  object Timer1: TTimer
    Interval = 5
    OnTimer = Timer1Timer
  end
end
