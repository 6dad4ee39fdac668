object TestDialog: TTestDialog
  Left = 200
  Top = 120
  BorderStyle = bsDialog
  Caption = 'Find Symbol'
  ClientHeight = 240
  ClientWidth = 320
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'Tahoma'
  Font.Style = []
  OldCreateOrder = False
  PixelsPerInch = 96
  TextHeight = 13
  object TopPanel: TPanel
    Left = 0
    Top = 0
    Width = 320
    Height = 41
    Align = alTop
    BevelOuter = bvNone
    TabOrder = 0
    DesignSize = (
      320
      41)
    object NameLabel: TLabel
      Left = 8
      Top = 13
      Width = 31
      Height = 13
      Caption = '&Name:'
      FocusControl = NameEdit
    end
    object NameEdit: TEdit
      Left = 56
      Top = 10
      Width = 256
      Height = 21
      Anchors = [akLeft, akTop, akRight]
      TabOrder = 0
      OnChange = NameEditChange
    end
  end
  object SymbolList: TListBox
    Left = 0
    Top = 41
    Width = 320
    Height = 158
    Align = alClient
    ItemHeight = 13
    Items.Strings = (
      'TForm'
      'TButton'
      'TListBox')
    PopupMenu = ListMenu
    TabOrder = 1
  end
  object ButtonPanel: TPanel
    Left = 0
    Top = 199
    Width = 320
    Height = 41
    Align = alBottom
    BevelOuter = bvNone
    TabOrder = 2
    DesignSize = (
      320
      41)
    object OKButton: TButton
      Left = 152
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akRight, akBottom]
      Caption = 'OK'
      Default = True
      ModalResult = 1
      TabOrder = 0
    end
    object CancelButton: TButton
      Left = 237
      Top = 8
      Width = 75
      Height = 25
      Anchors = [akRight, akBottom]
      Cancel = True
      Caption = 'Cancel'
      ModalResult = 2
      TabOrder = 1
    end
  end
  object Actions: TActionList
    Left = 24
    Top = 64
    object RefreshAction: TAction
      Caption = '&Refresh'
      ShortCut = 116
      OnExecute = RefreshActionExecute
    end
  end
  object ListMenu: TPopupMenu
    Left = 64
    Top = 64
    object CopyItem: TMenuItem
      Caption = '&Copy'
      ShortCut = 16451
      OnClick = CopyItemClick
    end
    object N1: TMenuItem
      Caption = '-'
    end
    object RefreshItem: TMenuItem
      Action = RefreshAction
    end
  end
end
