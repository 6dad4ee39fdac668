object FrontPanel: TForm
  Left = 20
  Top = 20
  Width = 760
  Height = 320
  Caption = 'Front panel'
  object Plate: TInstrumentBackgroundPanel
    Left = 0
    Top = 0
    Width = 760
    Height = 320
    Title = 'Digital I/O'
    object Caption1: TInstrumentCaption
      Left = 56
      Top = 12
      Width = 200
      Height = 18
      Caption = 'INPUTS'
    end
    object Leds: TInstrumentLEDsPanel
      Left = 56
      Top = 40
      Style = icsGreen
      SignalLink = LedsLink
    end
    object Digits: TInstrumentLEDDigits
      Left = 56
      Top = 80
      SignalLink = LedsLink
    end
    object Dial: TInstrumentGauge
      Left = 300
      Top = 20
      Radius = 70
      SignalLink = LedsLink
    end
    object Slider: TInstrumentTrackBar
      Left = 640
      Top = 20
      Height = 240
      SignalLink = OutLink
    end
    object Console: TInstrumentTerminal
      Left = 56
      Top = 150
      Width = 220
      Height = 120
      TxColor = clBlue
    end
    object Frame: TInstrumentShape
      Left = 290
      Top = 200
      Width = 100
      Height = 60
      Shape = stRoundSquare
      Radius = 10
    end
    object Knob: TInstrumentKnob
      Left = 560
      Top = 200
      SignalLink = OutLink
    end
  end
  object Links: TSignalLinkManager
    AutoPolling = True
    PollingInterval = 250
    Left = 8
    Top = 8
    object LedsLink: TInputIOSignalLink
      CompoundSignalName = 'U1:B[7..0]'
    end
    object OutLink: TOutputIOSignalLink
      CompoundSignalName = 'U1:A[7..0]'
      Value = 77
    end
  end
end
