// The menu loop: pop-up menu windows laid out and painted in the classic look, driven by the
// keys and mouse messages of the thread while the menu is open; and a form's menu bar.
#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "base/Strings.h"
#include "ui/ControlObject.h"
#include "ui/Forms.h"
#include "platform/Gdi.h"
#include "ui/Graphics.h"
#include "ui/HeadlessDialogs.h"
#include "ui/ImgList.h"
#include "ui/Menus.h"

namespace qw {

namespace {

constexpr Integer cBorder = 3;
constexpr Integer cCheckWidth = 18;
constexpr Integer cArrowWidth = 14;
constexpr Integer cSeparatorHeight = 9;

struct TLaidItem {
  TMenuItem* Item;
  TRect Rect;  // in the menu window
};

/// One open menu: its items and their places, its window, the selected item.
struct TMenuLevel {
  TMenuItem* Root = nullptr;
  std::vector<TLaidItem> Items;
  TSize Size;
  TPoint Origin;  // screen
  HWND Wnd = 0;
  Integer Selected = -1;
};

HFONT MenuFont() { return Screen ? Screen->MenuFont()->Handle() : HFONT(GetStockObject(DEFAULT_GUI_FONT)); }

Integer ItemHeight(HDC DC) {
  TEXTMETRIC TM;
  GetTextMetrics(DC, &TM);
  return std::max<Integer>(TM.tmHeight + 6, GetSystemMetrics(SM_CYMENU) - 2);
}

TSize TextSize(HDC DC, const AnsiString& S) {
  TRect R;
  DrawText(DC, S.c_str(), int(S.size()), &R, DT_CALCRECT | DT_SINGLELINE);
  return R.Size();
}

/// Lays out the visible items of Root from the menu window's top-left corner.
void Layout(TMenuLevel& L) {
  HDC DC = GetDC(0);
  HGDIOBJ Old = SelectObject(DC, MenuFont());
  Integer H = ItemHeight(DC);
  Integer TextW = 0, KeyW = 0;
  for (Integer I = 0; I < L.Root->Count(); ++I) {
    TMenuItem* Item = L.Root->Items(I);
    if (!Item->Visible() || Item->IsLine()) continue;
    TextW = std::max(TextW, TextSize(DC, Item->Caption()).cx);
    if (Item->ShortCut()) KeyW = std::max(KeyW, TextSize(DC, ShortCutToText(Item->ShortCut())).cx);
  }
  SelectObject(DC, Old);
  ReleaseDC(0, DC);
  Integer Width = cBorder + cCheckWidth + TextW + (KeyW ? 16 + KeyW : 0) + cArrowWidth + cBorder;
  Integer Y = cBorder;
  L.Items.clear();
  for (Integer I = 0; I < L.Root->Count(); ++I) {
    TMenuItem* Item = L.Root->Items(I);
    if (!Item->Visible()) continue;
    Integer IH = Item->IsLine() ? cSeparatorHeight : H;
    L.Items.push_back({Item, {cBorder, Y, Width - cBorder, Y + IH}});
    Y += IH;
  }
  L.Size = {std::max<Integer>(Width, 40), std::max<Integer>(Y + cBorder, 2 * cBorder + 4)};
}

/// Where a menu of that size goes for a point: beside it as aligned, kept on the screen.
TPoint Place(TSize Size, TPoint At, TPopupAlignment Alignment) {
  TRect Desk = Screen ? Screen->DesktopRect() : TRect(0, 0, 1920, 1080);
  Integer X = At.X, Y = At.Y;
  if (Alignment == paRight) X -= Size.cx;
  else if (Alignment == paCenter) X -= Size.cx / 2;
  if (X + Size.cx > Desk.Right) X = Desk.Right - Size.cx;
  if (Y + Size.cy > Desk.Bottom) Y = std::max(Desk.Top, At.Y - Size.cy);
  return {std::max(X, Desk.Left), std::max(Y, Desk.Top)};
}

/// Paints one item of a menu in IR: a line, or its check mark or image, caption, shortcut and
/// arrow. The DC has the menu's font and a transparent background.
void PaintItem(HDC DC, TMenuItem* Item, const TRect& IR, bool Selected, TCustomImageList* Images) {
  if (Item->IsLine()) {
    TRect Line(IR.Left + 1, IR.Top + IR.Height() / 2 - 1, IR.Right - 1, IR.Top + IR.Height() / 2 + 1);
    DrawEdge(DC, Line, EDGE_ETCHED, BF_TOP);
    return;
  }
  if (Selected) FillRect(DC, IR, GetSysColorBrush(COLOR_HIGHLIGHT));
  COLORREF TextColor = GetSysColor(!Item->Enabled() ? COLOR_GRAYTEXT
                                   : Selected       ? COLOR_HIGHLIGHTTEXT
                                                    : COLOR_MENUTEXT);
  // A menu read right to left shows its items mirrored: the mark at the right, the caption
  // right-aligned, the shortcut at the left.
  const TMenu* Menu = Item->GetParentMenu();
  const bool RightToLeft = Menu && Menu->IsRightToLeft();
  TRect Check = RightToLeft ? TRect(IR.Right - cCheckWidth, IR.Top, IR.Right, IR.Bottom)
                            : TRect(IR.Left, IR.Top, IR.Left + cCheckWidth, IR.Bottom);
  if (Item->Checked()) {
    TRect Mark = Check;
    Mark.Inflate(-3, -3);
    DrawFrameControl(DC, Mark, DFC_MENU,
                     (Item->RadioItem() ? DFCS_MENUBULLET : DFCS_MENUCHECK) | (Item->Enabled() ? 0 : DFCS_INACTIVE));
  } else if (Images && Item->ImageIndex() >= 0) {
    Images->Draw(DC, Check.Left + (cCheckWidth - Images->Width()) / 2,
                 Check.Top + (Check.Height() - Images->Height()) / 2, Item->ImageIndex(), Item->Enabled());
  }
  TRect TextRect = RightToLeft ? TRect(IR.Left + cArrowWidth, IR.Top, Check.Left, IR.Bottom)
                               : TRect(Check.Right, IR.Top, IR.Right - cArrowWidth, IR.Bottom);
  auto Draw = [&](TRect Where, const AnsiString& S, UINT Align, COLORREF C) {
    if (!Item->Enabled() && !Selected) {
      SetTextColor(DC, GetSysColor(COLOR_BTNHIGHLIGHT));
      TRect Shadow = Where.Translated(1, 1);
      DrawText(DC, S.c_str(), int(S.size()), &Shadow, DT_SINGLELINE | DT_VCENTER | Align);
    }
    SetTextColor(DC, C);
    DrawText(DC, S.c_str(), int(S.size()), &Where, DT_SINGLELINE | DT_VCENTER | Align);
  };
  Draw(TextRect, Item->Caption(), RightToLeft ? DT_RIGHT : DT_LEFT, TextColor);
  if (Item->ShortCut())
    Draw(TextRect, ShortCutToText(Item->ShortCut()), (RightToLeft ? DT_LEFT : DT_RIGHT) | DT_NOPREFIX, TextColor);
  if (Item->Count() > 0) {
    TRect Arrow = RightToLeft ? TRect(IR.Left + 4, IR.Top, IR.Left + cArrowWidth, IR.Bottom)
                              : TRect(IR.Right - cArrowWidth, IR.Top, IR.Right - 4, IR.Bottom);
    Arrow.Inflate(0, -(IR.Height() - 8) / 2);
    DrawFrameControl(DC, Arrow, DFC_MENU, DFCS_MENUARROW | (Item->Enabled() ? 0 : DFCS_INACTIVE));
  }
}

void PaintLevel(HDC DC, const TMenuLevel& L) {
  TRect R(0, 0, L.Size.cx, L.Size.cy);
  FillRect(DC, R, GetSysColorBrush(COLOR_MENU));
  DrawEdge(DC, R, EDGE_RAISED, BF_RECT);
  HGDIOBJ OldFont = SelectObject(DC, MenuFont());
  SetBkMode(DC, TRANSPARENT);
  TCustomImageList* Images = L.Root->GetImageList();
  for (size_t I = 0; I < L.Items.size(); ++I)
    PaintItem(DC, L.Items[I].Item, L.Items[I].Rect, Integer(I) == L.Selected, Images);
  SelectObject(DC, OldFont);
}

// The menu windows and what they show.
std::mutex gWindowsLock;
std::map<HWND, TMenuLevel*> gWindows;

LRESULT MenuWindowProc(HWND Wnd, UINT Msg, WPARAM W, LPARAM L) {
  if (Msg == ControlObjectMessage()) {
    std::lock_guard<std::mutex> G(gWindowsLock);
    auto It = gWindows.find(Wnd);
    return It == gWindows.end() ? 0 : LRESULT(static_cast<TObject*>(It->second->Root));
  }
  switch (Msg) {
    case WM_PAINT: {
      PAINTSTRUCT PS;
      HDC DC = BeginPaint(Wnd, &PS);
      TMenuLevel* Level = nullptr;
      {
        std::lock_guard<std::mutex> G(gWindowsLock);
        auto It = gWindows.find(Wnd);
        if (It != gWindows.end()) Level = It->second;
      }
      if (Level) PaintLevel(DC, *Level);
      EndPaint(Wnd, &PS);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    default: return DefWindowProc(Wnd, Msg, W, L);
  }
}

const char* MenuClass() {
  static const bool Registered = [] {
    WNDCLASSEX C;
    C.style = CS_SAVEBITS | CS_DBLCLKS;
    C.lpfnWndProc = MenuWindowProc;
    C.lpszClassName = "#32768";
    C.hCursor = LoadCursor(0, IDC_ARROW);
    return RegisterClassEx(C) != 0;
  }();
  (void)Registered;
  return "#32768";
}

class TMenuTracker;
/// The thread's running loop on a menu bar, for the bar's painting.
thread_local TMenuTracker* tBarTracker = nullptr;
/// The thread's running loops, innermost last, told of items being freed.
thread_local std::vector<TMenuTracker*> tTrackers;

/// The state of one run of the loop: the open levels, and the bar it belongs to, if any. On a
/// bar, an empty set of levels means the bar item alone is selected (the keyboard's menu mode).
class TMenuTracker {
public:
  TMenuTracker(TMenu* BarMenu, TRect Bar, HWND BarWnd = 0)
      : FBarMenu(BarMenu), FBarRoot(BarMenu ? BarMenu->Items() : nullptr), FBar(Bar), FBarWnd(BarWnd) {
    if (FBarMenu) {
      FOuterBar = tBarTracker;
      tBarTracker = this;
    }
    tTrackers.push_back(this);
  }
  ~TMenuTracker() {
    std::erase(tTrackers, this);
    while (!FLevels.empty()) Close();
    if (FCapture && GetCapture() == FCapture) ReleaseCapture();
    if (FBarRoot) {
      tBarTracker = FOuterBar;
      RedrawBar();
    }
  }
  TMenuTracker(const TMenuTracker&) = delete;
  TMenuTracker& operator=(const TMenuTracker&) = delete;

  void Open(TMenuItem* Root, TPoint At, TPopupAlignment Alignment) {
    PrepareMenuLevel(Root);
    auto L = std::make_unique<TMenuLevel>();
    L->Root = Root;
    Layout(*L);
    L->Origin = Place(L->Size, At, Alignment);
    L->Wnd = CreateWindowEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, MenuClass(), "", WS_POPUP, L->Origin.X,
                            L->Origin.Y, L->Size.cx, L->Size.cy, 0, 0, 0, nullptr);
    {
      std::lock_guard<std::mutex> G(gWindowsLock);
      gWindows[L->Wnd] = L.get();
    }
    SetWindowPos(L->Wnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    FLevels.push_back(std::move(L));
    if (!FCapture) {
      FCapture = FLevels.front()->Wnd;
      SetCapture(FCapture);
    }
  }

  void Close() {
    TMenuLevel& L = *FLevels.back();
    {
      std::lock_guard<std::mutex> G(gWindowsLock);
      gWindows.erase(L.Wnd);
    }
    if (GetCapture() == L.Wnd) {
      ReleaseCapture();
      FCapture = 0;
    }
    DestroyWindow(L.Wnd);
    FLevels.pop_back();
    if (!FCapture && !FLevels.empty()) {
      FCapture = FLevels.front()->Wnd;
      SetCapture(FCapture);
    }
  }

  void Select(size_t Level, Integer Index) {
    TMenuLevel& L = *FLevels[Level];
    if (L.Selected == Index) return;
    L.Selected = Index;
    InvalidateRect(L.Wnd, nullptr, false);
  }

  /// Opens the sub-menu of the selected item of a level (its OnClick may fill it first).
  void OpenSub(size_t Level, bool SelectFirst) {
    while (FLevels.size() > Level + 1) Close();
    TMenuLevel& L = *FLevels[Level];
    if (L.Selected < 0) return;
    const TLaidItem& It = L.Items[size_t(L.Selected)];
    TMenuItem* Item = It.Item;
    if (!Item->Enabled() || Item->Count() == 0) return;
    Item->Click();
    if (FDone || !HasVisible(Item)) return;
    Open(Item, L.Origin + TPoint(It.Rect.Right - 2, It.Rect.Top - cBorder), paLeft);
    if (SelectFirst) Step(FLevels.size() - 1, 1);
  }

  static bool HasVisible(TMenuItem* Item) {
    for (Integer I = 0; I < Item->Count(); ++I)
      if (Item->Items(I)->Visible()) return true;
    return false;
  }

  /// Moves the selection of a level by one, over separators, wrapping around.
  void Step(size_t Level, Integer Dir) {
    TMenuLevel& L = *FLevels[Level];
    Integer N = Integer(L.Items.size());
    if (!N) return;
    Integer I = L.Selected;
    for (Integer Tries = 0; Tries < N; ++Tries) {
      I = I < 0 ? (Dir > 0 ? 0 : N - 1) : (I + Dir + N) % N;
      if (!L.Items[size_t(I)].Item->IsLine()) {
        Select(Level, I);
        return;
      }
    }
  }

  /// The level and item under a screen point (deepest level first); false when it is on none.
  bool HitTest(TPoint P, size_t& Level, Integer& Index) {
    for (size_t K = FLevels.size(); K-- > 0;) {
      TMenuLevel& L = *FLevels[K];
      TPoint Local = P - L.Origin;
      if (!TRect(0, 0, L.Size.cx, L.Size.cy).Contains(Local)) continue;
      Level = K;
      Index = -1;
      for (size_t I = 0; I < L.Items.size(); ++I)
        if (L.Items[I].Rect.Contains(Local)) Index = Integer(I);
      return true;
    }
    return false;
  }

  /// Enter on an item: opens its sub-menu or chooses it.
  void Activate(size_t Level, Integer Index) {
    Select(Level, Index);
    TMenuItem* Item = FLevels[Level]->Items[size_t(Index)].Item;
    if (Item->IsLine()) return;
    if (Item->Count() > 0) OpenSub(Level, true);
    else if (Item->Enabled()) Finish(Item);
  }

  void Finish(TMenuItem* Chosen) {
    FResult = Chosen;
    FDone = true;
  }

  // Keys
  void Key(WPARAM Key) {
    if (FLevels.empty()) {
      BarKey(Key);
      return;
    }
    size_t Deep = FLevels.size() - 1;
    TMenuLevel& L = *FLevels[Deep];
    switch (Key) {
      case VK_DOWN: Step(Deep, 1); break;
      case VK_UP: Step(Deep, -1); break;
      case VK_RIGHT:
        if (L.Selected >= 0 && L.Items[size_t(L.Selected)].Item->Count() > 0) OpenSub(Deep, true);
        else if (FBarMenu) MoveOnBar(1);
        break;
      case VK_LEFT:
        if (FLevels.size() > 1) Close();
        else if (FBarMenu) MoveOnBar(-1);
        break;
      case VK_RETURN:
        if (L.Selected >= 0) Activate(Deep, L.Selected);
        break;
      case VK_ESCAPE:
        if (FLevels.size() > 1 || FBarMenu) Close();
        else FDone = true;
        break;
      case VK_MENU:
      case VK_F10: FDone = true; break;
      default:
        if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9')) Accelerator(char(Key));
        break;
    }
  }

  /// The items whose accelerator is C: one is activated, several are stepped through.
  void Accelerator(char C) {
    size_t Deep = FLevels.size() - 1;
    TMenuLevel& L = *FLevels[Deep];
    std::vector<Integer> Matches;
    for (size_t I = 0; I < L.Items.size(); ++I) {
      AnsiString H = UpperCase(GetHotkey(L.Items[I].Item->Caption()));
      if (H.size() == 1 && H[0] == C) Matches.push_back(Integer(I));
    }
    if (Matches.empty()) return;
    if (Matches.size() == 1) {
      Activate(Deep, Matches[0]);
      return;
    }
    auto Next = std::upper_bound(Matches.begin(), Matches.end(), L.Selected);
    Select(Deep, Next == Matches.end() ? Matches.front() : *Next);
  }

  // Mouse
  void MouseMove(TPoint P) {
    size_t Level;
    Integer Index;
    if (HitTest(P, Level, Index)) {
      if (Index < 0) return;
      Select(Level, Index);
      TMenuItem* Item = FLevels[Level]->Items[size_t(Index)].Item;
      if (Item->Count() > 0 && Item->Enabled()) {
        if (FLevels.size() <= Level + 1 || FLevels[Level + 1]->Root != Item) OpenSub(Level, false);
      } else {
        while (FLevels.size() > Level + 1) Close();
      }
      return;
    }
    if (FBarMenu && FBar.Contains(P)) {
      Integer I = MenuBarItemAt(FBarMenu, FBar, P);
      if (I < 0 || I == FBarIndex) return;
      if (FLevels.empty()) SetBarIndex(I);
      else DropBar(I, false);
    }
  }

  void ButtonDown(TPoint P) {
    size_t Level;
    Integer Index;
    if (HitTest(P, Level, Index)) return;
    if (FBarMenu && FBar.Contains(P)) {
      Integer I = MenuBarItemAt(FBarMenu, FBar, P);
      if (I < 0 || (I == FBarIndex && !FLevels.empty())) FDone = true;
      else DropBar(I, false);
      return;
    }
    FDone = true;  // a press outside the menu closes it
  }

  void ButtonUp(TPoint P) {
    size_t Level;
    Integer Index;
    if (!HitTest(P, Level, Index) || Index < 0) return;
    TMenuItem* Item = FLevels[Level]->Items[size_t(Index)].Item;
    if (Item->IsLine()) return;
    if (Item->Count() > 0) OpenSub(Level, false);
    else if (Item->Enabled()) Finish(Item);
  }

  /// An item is being freed: a loop that shows it (or would answer it) ends without a choice.
  void ItemFreed(TMenuItem* Item) {
    bool Shown = Item == FBarRoot || Item == FResult;
    for (const auto& L : FLevels) {
      Shown = Shown || L->Root == Item;
      for (const TLaidItem& It : L->Items) Shown = Shown || It.Item == Item;
    }
    if (!Shown) return;
    while (!FLevels.empty()) Close();
    FBarMenu = nullptr;
    FResult = nullptr;
    FDone = true;
  }

  // The bar
  Integer BarIndex() const { return FBarIndex; }
  TMenu* BarMenu() const { return FBarMenu; }
  TMenuTracker* OuterBar() const { return FOuterBar; }

  void SetBarIndex(Integer Index) {
    if (FBarIndex == Index) return;
    FBarIndex = Index;
    RedrawBar();
  }

  void RedrawBar() {
    if (FBarWnd && IsWindow(FBarWnd)) RedrawWindow(FBarWnd, nullptr, 0, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
  }

  void StartBar(Integer Index) {
    SetBarIndex(Index);
    TMenuItem* Top = FBarMenu->MergedItems()[size_t(Index)];
    if (Top->Count() == 0 || !Top->Enabled()) {
      if (Top->Enabled()) Finish(Top);
      else FDone = true;
      return;
    }
    Top->Click();
    if (FDone) return;
    Open(Top, BarItemBottomLeft(Index), paLeft);
  }

  /// Drops the menu of the bar's item Index, its first item selected when asked.
  void DropBar(Integer Index, bool SelectFirst) {
    while (!FLevels.empty()) Close();
    StartBar(Index);
    if (SelectFirst && !FLevels.empty()) Step(0, 1);
  }

  /// A key while the bar item alone is selected.
  void BarKey(WPARAM Key) {
    switch (Key) {
      case VK_LEFT:
      case VK_RIGHT: MoveOnBar(Key == VK_RIGHT ? 1 : -1); break;
      case VK_DOWN:
      case VK_UP:
      case VK_RETURN: DropBar(FBarIndex, true); break;
      case VK_ESCAPE:
      case VK_MENU:
      case VK_F10: FDone = true; break;
      default:
        if ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9'))
          if (Integer I = MenuBarAccelItem(FBarMenu, WideChar(Key)); I >= 0) DropBar(I, true);
        break;
    }
  }

  void MoveOnBar(Integer Dir) {
    const std::vector<TMenuItem*> Top = FBarMenu->MergedItems();
    Integer N = Integer(Top.size());
    Integer I = FBarIndex;
    if (FBarMenu->IsRightToLeft()) Dir = -Dir;
    for (Integer Tries = 0; Tries < N; ++Tries) {
      I = (I + Dir + N) % N;
      if (Top[size_t(I)]->Visible()) break;
    }
    if (FLevels.empty()) SetBarIndex(I);
    else DropBar(I, true);
  }

  TPoint BarItemBottomLeft(Integer Index) {
    // The bar's items are found by their left edges, probed along the bar.
    for (Integer X = FBar.Left; X < FBar.Right; ++X)
      if (MenuBarItemAt(FBarMenu, FBar, {X, FBar.Top + 1}) == Index) return {X, FBar.Bottom};
    return {FBar.Left, FBar.Bottom};
  }

  /// Runs the loop until an item is chosen or the menu is closed.
  TMenuItem* Run() {
    // A form released meanwhile is freed once the loop is over: the handler that opened the
    // menu may belong to it and runs on when the loop returns.
    std::vector<HWND> Released;
    while (!FDone && (!FLevels.empty() || FBarMenu)) {
      MSG M;
      if (!PeekMessage(&M, 0, 0, 0, PM_REMOVE)) {
        WaitMessage();
        continue;
      }
      switch (M.message) {
        case WM_QUIT:
          PostQuitMessage(int(M.wParam));
          FDone = true;
          break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: Key(M.wParam); break;
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_CHAR:
        case WM_SYSCHAR: break;
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE: MouseMove(M.pt); break;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN: ButtonDown(M.pt); break;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_NCLBUTTONUP:
        case WM_NCRBUTTONUP: ButtonUp(M.pt); break;
        case CM_RELEASE: Released.push_back(M.hwnd); break;
        default:
          TranslateMessage(&M);
          DispatchMessage(&M);
          break;
      }
    }
    for (HWND W : Released) PostMessage(W, CM_RELEASE, 0, 0);
    // Alt pressed in the loop closed it; its release must not open the bar again.
    CancelAltAlone();
    return FResult;
  }

private:
  std::vector<std::unique_ptr<TMenuLevel>> FLevels;
  TMenu* FBarMenu;
  TMenuItem* FBarRoot;
  TRect FBar;
  HWND FBarWnd;
  TMenuTracker* FOuterBar = nullptr;
  Integer FBarIndex = -1;
  HWND FCapture = 0;
  TMenuItem* FResult = nullptr;
  bool FDone = false;
};

}  // namespace

void DrawMenuItem(TMenuItem* Item, TCanvas* ACanvas, const TRect& ARect, bool Selected) {
  if (!Item || !ACanvas) return;
  if (Item->OnDrawItem) {
    Item->OnDrawItem(Item, ACanvas, ARect, Selected);
    return;
  }
  HDC DC = ACanvas->Handle();
  HGDIOBJ OldFont = SelectObject(DC, MenuFont());
  const int OldMode = SetBkMode(DC, TRANSPARENT);
  PaintItem(DC, Item, ARect, Selected, Item->GetImageList());
  SetBkMode(DC, OldMode);
  SelectObject(DC, OldFont);
}

void MenuItemFreed(TMenuItem* Item) {
  for (TMenuTracker* T : std::vector<TMenuTracker*>(tTrackers)) T->ItemFreed(Item);
}

TMenuItem* TrackMenu(TMenuItem* Root, TPoint At, TPopupAlignment Alignment) {
  if (!Root || !TMenuTracker::HasVisible(Root)) return nullptr;
  // No one could choose from it: a script run without a display takes the dialogs' error.
  RefuseUnseenMenu(Root->Owner() ? Root->Owner()->Name() : AnsiString("a popup menu"));
  if (HWND C = GetCapture()) SendMessage(C, WM_CANCELMODE, 0, 0);
  TMenuTracker T(nullptr, {});
  T.Open(Root, At, Alignment);
  return T.Run();
}

TRect MenuItemScreenRect(TMenuItem* Item, TPoint At, TPopupAlignment Alignment) {
  if (!Item || !Item->Parent()) return {};
  TMenuLevel L;
  L.Root = Item->Parent();
  Layout(L);
  TPoint Origin = Place(L.Size, At, Alignment);
  for (const TLaidItem& It : L.Items)
    if (It.Item == Item) return It.Rect.Translated(Origin.X, Origin.Y);
  return {};
}

// ---- The menu bar

Integer MenuBarHeight() { return GetSystemMetrics(SM_CYMENU); }

bool HasVisibleItems(TMenu* Menu) {
  if (!Menu) return false;
  for (TMenuItem* Item : Menu->MergedItems())
    if (Item->Visible()) return true;
  return false;
}

namespace {

/// The rectangles of the bar's visible top items (a merged menu's among them), from the bar's
/// left edge, or from its right edge when the menu reads right to left.
std::vector<std::pair<Integer, TRect>> BarItems(TMenu* Menu, const TRect& Bar) {
  std::vector<std::pair<Integer, TRect>> R;
  HDC DC = GetDC(0);
  HGDIOBJ Old = SelectObject(DC, MenuFont());
  const bool RightToLeft = Menu->IsRightToLeft();
  Integer X = RightToLeft ? Bar.Right : Bar.Left;
  const std::vector<TMenuItem*> Top = Menu->MergedItems();
  for (Integer I = 0; I < Integer(Top.size()); ++I) {
    TMenuItem* Item = Top[size_t(I)];
    if (!Item->Visible()) continue;
    Integer W = TextSize(DC, Item->Caption()).cx + 12;
    if (RightToLeft) {
      R.push_back({I, {X - W, Bar.Top, X, Bar.Bottom}});
      X -= W;
    } else {
      R.push_back({I, {X, Bar.Top, X + W, Bar.Bottom}});
      X += W;
    }
  }
  SelectObject(DC, Old);
  ReleaseDC(0, DC);
  return R;
}

}  // namespace

void PaintMenuBar(TMenu* Menu, HDC DC, const TRect& Rect, Integer HotIndex) {
  FillRect(DC, Rect, GetSysColorBrush(COLOR_MENU));
  HGDIOBJ Old = SelectObject(DC, MenuFont());
  SetBkMode(DC, TRANSPARENT);
  const std::vector<TMenuItem*> Top = Menu->MergedItems();
  for (auto& [Index, R] : BarItems(Menu, Rect)) {
    TMenuItem* Item = Top[size_t(Index)];
    if (Index == HotIndex) DrawEdge(DC, R, BDR_SUNKENOUTER, BF_RECT);
    SetTextColor(DC, GetSysColor(Item->Enabled() ? COLOR_MENUTEXT : COLOR_GRAYTEXT));
    TRect T = R;
    DrawText(DC, Item->Caption().c_str(), -1, &T, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  SelectObject(DC, Old);
}

Integer MenuBarItemAt(TMenu* Menu, const TRect& Bar, TPoint Screen) {
  for (auto& [Index, R] : BarItems(Menu, Bar))
    if (R.Contains(Screen)) return Index;
  return -1;
}

Integer MenuBarAccelItem(TMenu* Menu, WideChar Key) {
  const std::vector<TMenuItem*> Top = Menu ? Menu->MergedItems() : std::vector<TMenuItem*>{};
  for (Integer I = 0; I < Integer(Top.size()); ++I)
    if (TMenuItem* Item = Top[size_t(I)]; Item->Visible() && IsAccel(Key, Item->Caption())) return I;
  return -1;
}

Integer MenuBarFirstItem(TMenu* Menu) {
  const std::vector<TMenuItem*> Top = Menu ? Menu->MergedItems() : std::vector<TMenuItem*>{};
  for (Integer I = 0; I < Integer(Top.size()); ++I)
    if (Top[size_t(I)]->Visible()) return I;
  return -1;
}

Integer MenuBarHotIndex(TMenu* Menu) {
  for (TMenuTracker* T = tBarTracker; T; T = T->OuterBar())
    if (T->BarMenu() == Menu) return T->BarIndex();
  return -1;
}

void TrackMenuBar(TMenu* Menu, TCustomForm* Form, const TRect& Bar, Integer Index, TMenuBarStart Start) {
  if (!Menu || Index < 0 || Index >= Integer(Menu->MergedItems().size())) return;
  if (HWND C = GetCapture()) SendMessage(C, WM_CANCELMODE, 0, 0);
  PrepareMenuLevel(Menu->Items());
  TMenuTracker T(Menu, Bar, Form && Form->HandleAllocated() ? Form->Handle() : 0);
  if (Start == mbsSelect) T.SetBarIndex(Index);
  else T.DropBar(Index, Start == mbsKeyboard);
  TMenuItem* Chosen = T.Run();
  if (Chosen) {
    if (!PopupList) PopupList = new TPopupList;
    PostMessage(PopupList->Window(), WM_COMMAND, Chosen->Command(), 0);
  }
}

}  // namespace qw
