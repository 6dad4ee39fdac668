// Design objects in the editor window's text: the areas of highlighted objects and how the panes
// draw them (dimmed around, selected, marked as a graph), zooming to them, choosing an object
// with a crosshair or by the selected text, and finding the design document's objects by place
// and by name.
#include <cctype>

#include "base/SafeCall.h"
#include "base/ScopeExit.h"
#include "base/Strings.h"
#include "editor/TextSource.h"
#include "editor/TextWindow.h"
#include "platform/Gdi.h"
#include "platform/Window.h"
#include "design/NavigationPanel.h"
#include "host-contract/Workspace.h"
#include "ui/Graphics.h"

namespace qw {

using namespace RT_ClientServerInterface;
using namespace RT_Workspace;

namespace {

// Ties the objects of a design document to places in the text. Registered objects become areas of
// one-based column, line and length; while a pane paints, PaneSplitDraw cuts the text at the area
// edges and PaneCustomDraw colours the pieces, so the two have to agree on those edges. In the
// other direction a mouse position or a name is turned into an object by FirstObject, which walks
// the document that FindDesignDocument supplies. The graphical choice runs a message loop of its
// own and shares FChoosing, the designated object and the crosshair state with the painting.
bool IsIdentChar(char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; }

// Gives null for a null Object as well as for one without the interface, so callers need to test
// only the result.
template <class T>
ComPtr<T> As(IInterface* Object) {
  ComPtr<T> Result;
  if (Object) Supports(Object, T::IID, reinterpret_cast<void**>(Result.Put()));
  return Result;
}

/// The objects a document's highlighter holds.
std::vector<ComPtr<IDMObject>> RegisteredObjects(IHighlightedDocument* Document) {
  std::vector<ComPtr<IDMObject>> Objects;
  // Null entries are left out, so the list can be shorter than Count and its users need no null
  // test.
  const Integer Count = OleCheck(&IHighlightedDocument::HL_ObjectCount, Document);
  for (Integer I = 0; I < Count; ++I)
    if (ComPtr<IDMObject> O = OleCheck(&IHighlightedDocument::HL_Objects, Document, I)) Objects.push_back(O);
  return Objects;
}

}  // namespace

// ColorToRGB resolves system colours first, as their constants hold no channels. Level 0 gives the
// text colour and 100 the background; outside that range a channel could leave its byte. Division
// drops the fraction: text 0 on background 255 at level 75 gives 75 * 255 / 100 = 191.
TColor MaskBlend(TColor Text, TColor Background, Integer Level) {
  const COLORREF T = COLORREF(ColorToRGB(Text)), B = COLORREF(ColorToRGB(Background));
  auto Channel = [&](int Shift) {
    const int A = int((T >> Shift) & 0xFF), Z = int((B >> Shift) & 0xFF);
    return COLORREF(A + Level * (Z - A) / 100) << Shift;
  };
  return TColor(Channel(0) | Channel(8) | Channel(16));
}

// ---- Areas

Integer TTextWindow::AreaLength(IDMObject* Object) {
  // A component is measured by its design item's name and not by the text in the line; without
  // part properties its length is 0, and such an area covers nothing.
  if (ComPtr<IComponent> C = As<IComponent>(Object)) {
    ComPtr<IPartProperties> P = As<IPartProperties>(C.Get());
    return P ? Integer(WideToUtf8(OleCheck(&IPartProperties::DM_DesignItemID, P)).size()) : 0;
  }
  // Object lines are one-based, the source's are zero-based. A place outside the text, for
  // instance after lines were deleted, gives length 0 instead of a read beyond the end.
  const Integer Line = OleCheck(&IDMObject::DM_LocationY, Object) - 1;
  if (Line < 0 || Line >= FSource->LineCount()) return 0;
  if (As<IVHDLEntity>(Object)) return FSource->LineLength(Line);
  // Other objects cover the run of identifier characters from their column on, looked for in the
  // first 255 characters only. In "  signal clk_in : bit" an object at column 10 starts at index 9
  // and gets length 6, for "clk_in".
  const AnsiString Text = FSource->LineText(Line).substr(0, 255);
  Integer Length = 0;
  for (size_t I = size_t(std::max(OleCheck(&IDMObject::DM_LocationX, Object) - 1, 0));
       I < Text.size() && IsIdentChar(Text[I]); ++I)
    ++Length;
  return Length;
}

void TTextWindow::AddObjectArea(IDMObject* Object) {
  // An entity is given column 1 whatever its own column is, because AreaLength answers the length
  // of the whole line for it.
  const THighlightedArea A{As<IVHDLEntity>(Object) ? 1 : OleCheck(&IDMObject::DM_LocationX, Object),
                           OleCheck(&IDMObject::DM_LocationY, Object), AreaLength(Object)};
  // Equal areas are stored once, so an object registered twice, or two objects at one place with
  // the same length, is not drawn twice.
  if (std::find(FAreas.begin(), FAreas.end(), A) == FAreas.end()) FAreas.push_back(A);
}

void TTextWindow::HighlightAreas(IHighlightedDocument* Document, Byte Kind) {
  FAreas.clear();
  FCurrentArea = -1;
  // The areas are replaced but the kind is added, so kinds set earlier now apply to the new areas
  // as well.
  FHighlightKinds = Byte(FHighlightKinds | Kind);
  const AnsiString File = WideToUtf8(OleCheck(&IServerDocument::GetFileName, Document));
  // Objects from other files are passed over, since their lines and columns would point at
  // unrelated text here. Buses are taken whatever file they name; paths are compared without
  // regard to case.
  for (const ComPtr<IDMObject>& O : RegisteredObjects(Document))
    if (As<IBus>(O.Get()) || SameText(WideToUtf8(OleCheck(&IDMObject::DM_OwnerDocumentFullPath, O)), File))
      AddObjectArea(O.Get());
  if (FActivePane) FActivePane->Invalidate();
}

void TTextWindow::ZoomToObjects(IHighlightedDocument* Document) {
  const std::vector<ComPtr<IDMObject>> Objects = RegisteredObjects(Document);
  if (Objects.empty() || !FActivePane) return;
  // The minima start at the largest Integer and the maxima at 1, so the first object sets the box.
  // Right is the column just after an object: column 5 with length 3 gives 8.
  Integer Top = 2147483647, Bottom = 1, Left = 2147483647, Right = 1;
  for (const ComPtr<IDMObject>& O : Objects) {
    const Integer X = OleCheck(&IDMObject::DM_LocationX, O), Y = OleCheck(&IDMObject::DM_LocationY, O);
    Top = std::min(Top, Y);
    Bottom = std::max(Bottom, Y);
    Left = std::min(Left, X);
    Right = std::max(Right, X + AreaLength(O.Get()));
  }
  // Each corner in turn: the top left one is shown last, so it stays in view.
  for (TPoint P :
       {TPoint{Right, Bottom}, TPoint{Left - 1, Bottom}, TPoint{Right, Top - 1}, TPoint{Left - 1, Top - 1}}) {
    const Integer Line = std::clamp(P.Y, 0, std::max(FSource->LineCount() - 1, 0));
    FSource->SetCaret({std::max(P.X, 0), Line});
    FActivePane->MakeCaretVisible();
  }
}

// ---- Drawing

THighlightedArea TTextWindow::DesignatedArea() {
  if (!FDesignated || !FDesignatedObject) return {};
  return {OleCheck(&IDMObject::DM_LocationX, FDesignatedObject), OleCheck(&IDMObject::DM_LocationY, FDesignatedObject),
          AreaLength(FDesignatedObject.Get())};
}

void TTextWindow::PaneSplitDraw(TObject*, Integer Line, Integer Col, bool& Split) {
  // Areas are one-based; the control's lines and columns are not.
  const Integer Column = Col + 1, Row = Line + 1;
  if (FChoosing) {
    const THighlightedArea D = DesignatedArea();
    // Cuts before the first and after the last character of the designated object, so that
    // PaneCustomDraw gets it as a piece of its own.
    if (D.Line == Row && (Column == D.Column || Column == D.Column + D.Length)) Split = true;
  }
  // Graph markers are drawn over the finished text and need no cuts; the other kinds colour pieces
  // and do.
  if (FHighlightKinds == hkGraph || !FHighlightKinds) return;
  for (size_t I = 0; I < FAreas.size(); ++I) {
    const THighlightedArea& A = FAreas[I];
    if (A.Line != Row) continue;
    // An area at column 5 with length 3 cuts at columns 5 and 8. Split is only ever set to true
    // here, so a cut wanted for another reason survives.
    if (Column == A.Column) {
      FCurrentArea = Integer(I);
      Split = true;
    } else if (Column == A.Column + A.Length) {
      Split = true;
    }
  }
}

void TTextWindow::PaneCustomDraw(TObject* Sender, TCanvas* Canvas, TCustomDrawStage Stage, Integer Line, Integer Col,
                                 TColor& TextColor, TColor& BackColor) {
  auto* Pane = static_cast<TTextView*>(Sender);
  const bool CrosshairHere = FChoosing && Pane == FActivePane;
  if (Stage == cdsBeforePaint) {
    // The crosshair is drawn by inverting: it goes before the pane paints and comes back after.
    if (CrosshairHere) DrawCrosshair(false, FCrosshairPoint);
    return;
  }
  if (Stage == cdsAfterPaint) {
    if (FHighlightKinds & hkGraph) DrawGraphMarkers(Pane, Canvas);
    if (CrosshairHere) DrawCrosshair(true, FCrosshairPoint);
    return;
  }
  if (Stage != cdsPiece) return;
  const Integer Column = Col + 1, Row = Line + 1;
  if (FChoosing) {
    const THighlightedArea D = DesignatedArea();
    // The piece starts exactly at the object's column thanks to the cut made in PaneSplitDraw.
    // Returning at once keeps the dimming and the selection colour from overriding this one.
    if (D.Line == Row && Column == D.Column) {
      BackColor = TColor(RGB(128, 128, 0));
      return;
    }
  }
  if (!(FHighlightKinds & (hkDim | hkSelect))) return;
  bool Inside = false;
  // Testing the first column is enough, because no piece crosses an area edge. The end is
  // exclusive: column 5 with length 3 covers columns 5 to 7.
  for (const THighlightedArea& A : FAreas)
    if (A.Line == Row && Column >= A.Column && Column < A.Column + A.Length) Inside = true;
  // The kinds combine: with both set, areas get the selection background while the text around
  // them is dimmed. With hkDim alone the areas keep their usual colours.
  if (Inside && (FHighlightKinds & hkSelect)) BackColor = Pane->Colors().SelBack;
  else if (!Inside && (FHighlightKinds & hkDim)) TextColor = MaskBlend(TextColor, BackColor, MaskLevel);
}

void TTextWindow::DrawGraphMarkers(TTextView* Pane, TCanvas* Canvas) {
  const Integer H = Pane->LineHeight();
  HDC DC = Canvas->Handle();
  const TColor Shadow = MaskBlend(clRed, Pane->Color(), 75);
  for (const THighlightedArea& A : FAreas) {
    // Whether other areas lie on lines above or below decides the marker's shape. An area on a
    // line between two others gets both arms; areas that all share one line count as having no
    // neighbour.
    bool Earlier = false, Later = false;
    for (const THighlightedArea& B : FAreas) {
      Earlier = Earlier || B.Line < A.Line;
      Later = Later || B.Line > A.Line;
    }
    // Subtracting one from column and line turns the area into a text position; adding the length
    // gives the point just behind its last character, where the marker starts.
    const TPoint At = Pane->TextToClient({A.Column - 1 + A.Length, A.Line - 1});
    for (int Pass = 0; Pass < 2; ++Pass) {
      // The first pass draws the shadow, moved right and down by 2 pixels for arms and by 1 for
      // the small lone marker. The second draws the red strokes over it without an offset.
      const int D = Pass == 0 ? (Earlier || Later ? 2 : 1) : 0;
      HPEN Pen = CreatePen(PS_SOLID, 1, COLORREF(ColorToRGB(Pass == 0 ? Shadow : TColor(RGB(255, 0, 0)))));
      HGDIOBJ Old = SelectObject(DC, Pen);
      auto Line = [&](int X0, int Y0, int X1, int Y1) {
        MoveToEx(DC, At.X + X0 + D, At.Y + Y0 + D, nullptr);
        LineTo(DC, At.X + X1 + D, At.Y + Y1 + D);
      };
      if (Earlier) {
        // Up: strokes from the text end turn up to the top of the line.
        Line(0, H / 2 - 1, 3, H / 2 - 1);
        Line(3, H / 2 - 1, 3, 0);
        Line(0, H / 2 - 2, 2, H / 2 - 2);
        Line(2, H / 2 - 2, 2, 0);
        Line(3, 1, 7, 1);
        Line(2, 2, 8, 2);
      }
      // The same strokes turned downward, from just below the middle of the line to its bottom
      // edge.
      if (Later) {
        Line(0, H / 2 + 1, 3, H / 2 + 1);
        Line(3, H / 2 + 1, 3, H);
        Line(0, H / 2 + 2, 2, H / 2 + 2);
        Line(2, H / 2 + 2, 2, H);
        Line(3, H - 2, 7, H - 2);
        Line(2, H - 3, 8, H - 3);
      }
      // LineTo leaves out its end point, so with a line height of 16 these strokes cover x 1 to 3
      // at y 8 and y 7 to 9 at x 2, a plus of 3 by 3 pixels.
      if (!Earlier && !Later) {
        Line(1, H / 2, 4, H / 2);
        Line(2, H / 2 - 1, 2, H / 2 + 2);
      }
      // The former pen goes back first, because GDI must not be asked to delete a pen that is
      // still selected.
      SelectObject(DC, Old);
      DeleteObject(Pen);
    }
  }
}

void TTextWindow::PaneKeyPress(TObject*, WideChar& Key) {
  // Only the capital letter counts, and only while something is dimmed; otherwise it is typed as
  // usual. Setting Key to 0 keeps it out of the text. Highlights of the other kinds stay.
  if (Key == 'C' && (FHighlightKinds & hkDim)) {
    RemoveObjectHighlights(hkDim);
    Key = 0;
  }
}

// ---- The design document's objects

ComPtr<IDocument> TTextWindow::FindDesignDocument() {
  ComPtr<IWorkspace> W = GetWorkspace();
  if (!W) return {};
  ComPtr<IProject> Project = OleCheck(&IWorkspace::DM_FocusedProject, W);
  if (!Project) return {};
  // The flattened document is preferred whenever the project has one; only without it are the
  // logical documents searched by file path.
  if (ComPtr<IDocument> Flat = OleCheck(&IProject::DM_DocumentFlattened, Project)) return Flat;
  AnsiString File = FSource->FileName;
  // During a choice the document handed in by the caller decides which file is looked for, in
  // place of the window's own.
  if (FHighlightDocument) File = WideToUtf8(OleCheck(&IServerDocument::GetFileName, FHighlightDocument));
  const Integer Count = OleCheck(&IProject::DM_LogicalDocumentCount, Project);
  for (Integer I = 0; I < Count; ++I)
    if (ComPtr<IDocument> D = OleCheck(&IProject::DM_LogicalDocuments, Project, I))
      if (SameText(WideToUtf8(OleCheck(&IDocument::DM_FullPath, D)), File)) return D;
  return {};
}

namespace {

/// Visits the design document's objects in search order until Visit answers true.
template <class F>
ComPtr<IDMObject> FirstObject(IDocument* Document, F Visit) {
  // A null document gives a null result, so the finders can pass on what FindDesignDocument
  // answers. The letter given to Visit is the kind: 'C' components and sub-parts, 'N' nets, 'P'
  // pins, 'R' removed net items, 'O' ports. A component comes before its sub-parts and a net
  // before its items, so the first match is the outermost one.
  if (!Document) return {};
  for (Integer I = 0, N = OleCheck(&IDocument::DM_ComponentCount, Document); I < N; ++I) {
    ComPtr<IComponent> C = OleCheck(&IDocument::DM_Components, Document, I);
    if (!C) continue;
    if (Visit(C.Get(), 'C')) return ComPtr<IDMObject>(C.Get());
    for (Integer J = 0, M = OleCheck(&IComponent::DM_SubPartCount, C); J < M; ++J)
      if (ComPtr<IPart> P = OleCheck(&IComponent::DM_SubParts, C, J); P && Visit(P.Get(), 'C'))
        return ComPtr<IDMObject>(P.Get());
  }
  for (Integer I = 0, N = OleCheck(&IDocument::DM_NetCount, Document); I < N; ++I) {
    ComPtr<INet> Net = OleCheck(&IDocument::DM_Nets, Document, I);
    if (!Net) continue;
    if (Visit(Net.Get(), 'N')) return ComPtr<IDMObject>(Net.Get());
    for (Integer J = 0, M = OleCheck(&INet::DM_PinCount, Net); J < M; ++J)
      if (ComPtr<INetItem> P = OleCheck(&INet::DM_Pins, Net, J); P && Visit(P.Get(), 'P'))
        return ComPtr<IDMObject>(P.Get());
    for (Integer J = 0, M = OleCheck(&INet::DM_RemovedNetItemCount, Net); J < M; ++J)
      if (ComPtr<INetItem> P = OleCheck(&INet::DM_RemovedNetItems, Net, J); P && Visit(P.Get(), 'R'))
        return ComPtr<IDMObject>(P.Get());
    for (Integer J = 0, M = OleCheck(&INet::DM_PortCount, Net); J < M; ++J)
      if (ComPtr<INetItem> P = OleCheck(&INet::DM_Ports, Net, J); P && Visit(P.Get(), 'O'))
        return ComPtr<IDMObject>(P.Get());
  }
  return {};
}

}  // namespace

ComPtr<IDMObject> TTextWindow::FindObjectAt(Integer Column, Integer Line) {
  ComPtr<IDocument> D = FindDesignDocument();
  // Only the exact starting place matches, not a place further inside the name; ObjectAt therefore
  // goes back to the start of the word before it asks.
  return FirstObject(D.Get(), [&](IDMObject* O, char) {
    return OleCheck(&IDMObject::DM_LocationX, O) == Column && OleCheck(&IDMObject::DM_LocationY, O) == Line;
  });
}

ComPtr<IDMObject> TTextWindow::FindObjectByName(const AnsiString& Name) {
  ComPtr<IDocument> D = FindDesignDocument();
  // Components and sub-parts by designator, then nets by full name, then pins by full pin name.
  for (char Wanted : {'C', 'N', 'P'}) {
    ComPtr<IDMObject> Found = FirstObject(D.Get(), [&](IDMObject* O, char Kind) {
      // Each pass looks at one kind, so a component wins over a net of the same name wherever the
      // two stand in the document. Removed items and ports match no pass and are not found by
      // name.
      if (Kind != Wanted) return false;
      switch (Kind) {
        case 'C': {
          ComPtr<IPart> P = As<IPart>(O);
          // Designators are compared without regard to case, while the names of nets and pins
          // below have to match exactly.
          return P && SameText(WideToUtf8(OleCheck(&IPart::DM_LogicalDesignator, P)), Name);
        }
        case 'N': {
          ComPtr<INet> N = As<INet>(O);
          return N && WideToUtf8(OleCheck(&INet::DM_FullNetName, N)) == Name;
        }
        default: {
          ComPtr<INetItem> I = As<INetItem>(O);
          return I && WideToUtf8(OleCheck(&INetItem::DM_FullPinName, I)) == Name;
        }
      }
    });
    if (Found) return Found;
  }
  return {};
}

bool TTextWindow::ChooseObjectByProbe(IHighlightedDocument* Document, ComPtr<IDMObject>& Object) {
  FHighlightDocument = Document;
  TScopeExit Drop([this] { FHighlightDocument = nullptr; });
  AnsiString Name = FActivePane ? FActivePane->SelText() : AnsiString();
  // Takes off at most two characters, enough for one line break of either form: "U1\r\n" becomes
  // "U1".
  for (int I = 0; I < 2 && !Name.empty() && (Name.back() == '\r' || Name.back() == '\n'); ++I) Name.pop_back();
  Object = FindObjectByName(Name);
  return bool(Object);
}

// ---- Graphical choice

bool TTextWindow::ObjectAt(TTextView* Pane, TPoint Client, ComPtr<IDMObject>& Object) {
  Object = nullptr;
  if (!Pane) return false;
  TPoint P = Pane->ClientToText(Client, false);
  // The text position is the nearest boundary: the character under the mouse may be the one before.
  if (P.X > 0 && Pane->CharRect({P.X - 1, P.Y}).Right > Client.X) --P.X;
  if (P.Y < 0 || P.Y >= FSource->LineCount()) return false;
  const AnsiString Text = FSource->LineText(P.Y);
  if (P.X < 0 || P.X >= Integer(Text.size()) || !IsIdentChar(Text[size_t(P.X)])) return false;
  // Objects are registered at the start of their name, so a mouse anywhere in the word has to lead
  // back to its first character.
  Integer Start = P.X;
  while (Start > 0 && IsIdentChar(Text[size_t(Start - 1)])) --Start;
  Object = FindObjectAt(Start + 1, P.Y + 1);
  return bool(Object);
}

bool TTextWindow::ObjectAtMouse(ComPtr<IDMObject>& Object) {
  TPoint Mouse;
  GetCursorPos(&Mouse);
  return ObjectAt(FActivePane, FActivePane ? FActivePane->ScreenToClient(Mouse) : Mouse, Object);
}

void TTextWindow::ShowNavigationAtMouse(TTextView* Pane, Integer X, Integer Y) {
  ComPtr<IDMObject> Under;
  // GetKeyState is negative while the key is down. Without Ctrl, Under stays null, which clears
  // the designation and closes a pop-up that is still open.
  if (GetKeyState(VK_CONTROL) < 0) ObjectAt(Pane, {X, Y}, Under);
  Designate(Under);
  // Without an object there is only an open pop-up to close.
  if (Under || NavigationPopup())
    ShowNavigationPopup(Pane, X, Y, Under.Get(), [] { ShowNavigationPopup(nullptr, 0, 0, nullptr, {}); });
}

void TTextWindow::PaneMouseMove(TObject* Sender, TShiftState, Integer X, Integer Y) {
  // During a graphical choice the message loop tracks the mouse itself, and the navigation pop-up
  // must not interfere.
  if (!FChoosing) ShowNavigationAtMouse(static_cast<TTextView*>(Sender), X, Y);
}

void TTextWindow::Designate(const ComPtr<IDMObject>& Object) {
  // The old area has to be worked out before the fields change, since DesignatedArea reads them.
  const THighlightedArea Old = DesignatedArea();
  FDesignatedObject = Object;
  FDesignated = bool(Object);
  const THighlightedArea New = DesignatedArea();
  if (Old == New) return;
  if (Old.Line > 0) InvalidateLines(Old.Line - 1, Old.Line - 1);
  if (New.Line > 0) InvalidateLines(New.Line - 1, New.Line - 1);
}

void TTextWindow::DrawCrosshair(bool Show, TPoint At) {
  // Drawing is its own inverse, so it must strictly alternate between showing and hiding; a second
  // call of the same sort would do the opposite. FCrosshairShown guards that.
  if (Show == FCrosshairShown || !FActivePane || !FActivePane->HandleAllocated()) return;
  if (Show) FCrosshairPoint = At;
  HDC DC = GetDC(FActivePane->Handle());
  const int OldRop = SetROP2(DC, R2_XORPEN);
  HPEN Pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
  HGDIOBJ Old = SelectObject(DC, Pen);
  // The stored point is used for hiding too, whatever At says, because only the same pixels
  // inverted again bring the old picture back.
  const TPoint C = FCrosshairPoint;
  MoveToEx(DC, C.X - 50, C.Y, nullptr);
  LineTo(DC, C.X + 50, C.Y);
  MoveToEx(DC, C.X, C.Y - 50, nullptr);
  LineTo(DC, C.X, C.Y + 50);
  SelectObject(DC, Old);
  DeleteObject(Pen);
  SetROP2(DC, OldRop);
  ReleaseDC(FActivePane->Handle(), DC);
  FCrosshairShown = Show;
}

void TTextWindow::PaneScrolledDuringChoice(TObject*) {
  // The scrolled pixels carry the crosshair along: the pane paints afresh without it, then it is
  // drawn at its point and the object under the mouse is looked up again.
  const TPoint At = FCrosshairPoint;
  // The flag is cleared without drawing: inverting at the old point would add a second cross where
  // the scrolled one no longer stands.
  FCrosshairShown = false;
  // With FChoosing off, PaneCustomDraw leaves the crosshair alone during the forced repaint, so it
  // can be drawn once afterwards.
  FChoosing = false;
  FActivePane->Invalidate();
  FActivePane->Update();
  FChoosing = true;
  DrawCrosshair(true, At);
  ComPtr<IDMObject> Under;
  ObjectAtMouse(Under);
  Designate(Under);
}

bool TTextWindow::ChooseObjectGraphically(IHighlightedDocument* Document, ComPtr<IDMObject>& Object) {
  Object = nullptr;
  TTextView* Pane = FActivePane;
  if (!Pane || !Pane->HandleAllocated()) return false;
  FAreas.push_back({1, 1, 1});
  // Makes FindDesignDocument search by this document's file for as long as the choice lasts.
  FHighlightDocument = Document;
  if (Pane->CanFocus()) Pane->SetFocus();
  const HWND Wnd = Pane->Handle();
  const TCursor SavedCursor = Pane->Cursor();
  bool Chosen = false;
  ComPtr<IDMObject> ChosenObject;
  // Runs on each way out from here on, exceptions included. FChoosing goes first so that no later
  // repaint brings the crosshair back; clearing the designation then repaints its line without the
  // mark.
  TScopeExit Restore([&] {
    FChoosing = false;
    DrawCrosshair(false, FCrosshairPoint);
    Designate(nullptr);
    FHighlightDocument = nullptr;
    Pane->SetCursor(SavedCursor);
    if (GetCapture() == Wnd) ReleaseCapture();
  });
  const TNotifyEvent SavedScroll = Pane->OnScroll;
  TScopeExit RestoreScroll([&] { Pane->OnScroll = SavedScroll; });
  Pane->OnScroll = TNotifyEvent(&TTextWindow::PaneScrolledDuringChoice, this);
  Pane->SetCursor(crDefault);
  FChoosing = true;
  FDesignated = false;
  FDesignatedObject = nullptr;
  TPoint Mouse;
  GetCursorPos(&Mouse);
  DrawCrosshair(true, Pane->ScreenToClient(Mouse));
  // The capture is both the source of the mouse messages and the loop's condition, so it has to be
  // taken before the loop starts.
  SetCapture(Wnd);
  MSG Msg;
  // The loop ends when the pane no longer holds the mouse: every way out releases it.
  while (GetCapture() == Wnd) {
    if (!GetMessage(&Msg, 0, 0, 0)) {
      // The host's shut-down request: it is the host's to handle once the choice is over.
      PostQuitMessage(int(Msg.wParam));
      break;
    }
    switch (Msg.message) {
      case WM_KEYDOWN:
        if (Msg.wParam == VK_ESCAPE) ReleaseCapture();
        break;
      // Button messages are not dispatched, so the pane neither moves its caret nor starts a
      // selection while an object is being chosen.
      case WM_LBUTTONDOWN: continue;
      case WM_LBUTTONUP:
        // The result is copied into locals before the capture goes. A click with no object under
        // the mouse ends the choice as well, with Chosen false.
        Chosen = FDesignated;
        ChosenObject = FDesignatedObject;
        ReleaseCapture();
        continue;
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN: ReleaseCapture(); continue;
      case WM_MOUSEMOVE:
        if (Msg.hwnd == Wnd) {
          ComPtr<IDMObject> Under;
          ObjectAtMouse(Under);
          Designate(Under);
          // The lines marked or unmarked by Designate are painted now, while the crosshair is
          // still at its old point; only then is it erased there and drawn at the new one. Moving
          // it first would let the repaint disturb it.
          Pane->Update();
          DrawCrosshair(false, FCrosshairPoint);
          GetCursorPos(&Mouse);
          DrawCrosshair(true, Pane->ScreenToClient(Mouse));
          continue;
        }
        break;
      default: break;
    }
    TranslateMessage(&Msg);
    DispatchMessage(&Msg);
  }
  // Escape, the right button, a double click, a lost capture and a quit request all arrive here
  // with Chosen false and give a null Object.
  Object = Chosen ? ChosenObject : nullptr;
  return Chosen && Object;
}

}  // namespace qw
