// Forward declarations and handle types of the window and drawing layer, for headers that only
// pass them around.
#pragma once

#include "base/Forward.h"

namespace qw {

// Handles are 32-bit values, as the module stores and compares them. Window handles index the
// window table; drawing handles index the object table. Neither is reused while a stale copy could
// still be held.
using HANDLE = Cardinal;
using HWND = Cardinal;
using HDC = Cardinal;
using HGDIOBJ = Cardinal;
using HBITMAP = HGDIOBJ;
using HBRUSH = HGDIOBJ;
using HPEN = HGDIOBJ;
using HFONT = HGDIOBJ;
using HRGN = HGDIOBJ;
using HPALETTE = HGDIOBJ;
using HMONITOR = Cardinal;
using HHOOK = Cardinal;
using HCURSOR = Cardinal;
using HICON = Cardinal;
using HMENU = Cardinal;
using HINSTANCE = HMODULE;
using ATOM = Word;
using UINT = Cardinal;
using BOOL = LongBool;
using COLORREF = DWORD;
using WPARAM = NativeUInt;
using LPARAM = NativeInt;
using LRESULT = NativeInt;

struct TPoint;
struct TSize;
struct TRect;
struct MSG;
struct TMessage;
struct PAINTSTRUCT;
struct WNDCLASSEX;
struct CREATESTRUCT;
struct WINDOWPOS;
struct LOGFONT;
struct LOGPEN;
struct LOGBRUSH;
struct TEXTMETRIC;
struct BITMAPINFO;
struct BITMAPINFOHEADER;
struct BLENDFUNCTION;
struct TRIVERTEX;
struct ABC;
struct MONITORINFO;

/// A window procedure.
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
/// A timer callback (`SetTimer` with a procedure instead of WM_TIMER).
using TIMERPROC = void (*)(HWND, UINT, NativeUInt, DWORD);
/// A hook procedure.
using HOOKPROC = LRESULT (*)(int Code, WPARAM, LPARAM);

// The class library's classes, for headers that only pass them around.
class TCanvas;
class TFont;
class TPen;
class TBrush;
class TGraphic;
class TBitmap;
class TIcon;
class TPicture;
class TCustomImageList;
class TImageList;
class TBasicAction;
class TCustomAction;
class TAction;
class TCustomActionList;
class TActionList;
class TMenuItem;
class TMenu;
class TMainMenu;
class TPopupMenu;
class TControl;
class TWinControl;
class TGraphicControl;
class TCustomControl;
class TScrollingWinControl;
class TScrollBox;
class TCustomForm;
class TForm;
class TCustomFrame;
class TFrame;
class TDataModule;
class TApplication;
class TMonitor;
class TLabel;
class TCustomEdit;
class TEdit;
class TCustomMemo;
class TMemo;
class TButton;
class TCheckBox;
class TRadioButton;
class TGroupBox;
class TListBox;
class TComboBox;
class TScrollBar;
class TBevel;
class TImage;
class TPaintBox;
class TPanel;
class TSplitter;
class TRadioGroup;
class TTimer;
class TTabControl;
class TTabSheet;
class TPageControl;
class TTreeNode;
class TTreeNodes;
class TTreeView;
class TListColumn;
class TListItem;
class TListItems;
class TListView;
class TStatusPanel;
class TStatusBar;
class TTrackBar;
class TProgressBar;
class TUpDown;
class TToolButton;
class TToolBar;
class TRichEdit;
class THeaderSection;
class THeaderControl;
class TSpeedButton;
class TBitBtn;
class TCommonDialog;
class TOpenDialog;
class TSaveDialog;
class TFontDialog;
class TColorDialog;
class TPrintDialog;
class TPrinterSetupDialog;
class TFindDialog;
class TReplaceDialog;

}  // namespace qw
