// The common base of the highlighters that highlighted documents own: the highlight methods of
// the current pass, the order in which a pass runs its hooks, the highlighted net, and the object
// linked to a design object, with a pop-up menu for the user to pick one of several.
#pragma once

#include <vector>

#include "server/ServerImplementation.h"
#include "ui/Menus.h"

namespace qw {

/// The chooser's pop-up menu.
class TTeThemePopupMenu : public TPopupMenu {
  QW_CLASS(TTeThemePopupMenu, TPopupMenu)
public:
  using TPopupMenu::TPopupMenu;
};

/// An item of the chooser's menu; its Tag is the index of the candidate it stands for.
class TKsCustomItem : public TMenuItem {
  QW_CLASS(TKsCustomItem, TMenuItem)
public:
  using TMenuItem::TMenuItem;
};

/// Shows a pop-up menu of the captions at a screen point and answers the index of the one the
/// user clicks, -1 when the menu is dismissed. The click arrives as a message, so the messages
/// waiting after the menu closes are processed first.
Integer PickCaption(const std::vector<WideString>& ACaptions, TPoint AAt);

class THighlighter : public TAbstractHighlighter {
public:
  /// The document owns the highlighter and outlives it: no reference is taken.
  explicit THighlighter(RT_ClientServerInterface::IServerDocument* ADocument);

  /// The document's interface, counted.
  ComPtr<RT_ClientServerInterface::IServerDocument> GetDocument() const { return FDocument; }
  RT_Workspace::THighlightMethodSet HighlightMethods() const { return FHighlightMethods; }

  void HL_Begin() override;
  void HL_End() override;
  void HL_Perform() override;
  void HL_HighlightMethod_Add(RT_Workspace::THighlightMethod AHighlightMethod) override;
  void HL_HighlightMethod_Remove(RT_Workspace::THighlightMethod AHighlightMethod) override;
  void HL_HighlightMethod_Clear(RT_Workspace::THighlightMethod AHighlightMethod) override;
  void HL_HighlightMethod_IsApplicable(RT_Workspace::THighlightMethod AHighlightMethod, Boolean& Result) override;
  void HL_UnRegister_AllObjects() override {}
  void HL_SetHighlightedNet(RT_Workspace::INet* ANet) override { FHighlightedNet = ANet; }
  void HL_GetHighlightedNet(ComPtr<RT_Workspace::INet>& Result) override { Result = FHighlightedNet; }
  void HL_GetLinkedObject(RT_Workspace::IDMObject* ADMObject, ComPtr<RT_Workspace::IDMObject>& Result) override;
  void HL_XProbeChooseObject(RT_Workspace::IDMObject** ADMObject, Boolean& Result) override;

  /// Lets the user pick one of the candidates at the mouse position; false when none was chosen.
  static bool ChooseObject(const std::vector<ComPtr<RT_Workspace::IDMObject>>& ACandidates,
                           ComPtr<RT_Workspace::IDMObject>& AChosen);
  /// The menu caption of a candidate: its long descriptor, for a cross-sheet connector where it
  /// stands and on which document.
  static WideString CandidateCaption(RT_Workspace::IDMObject* AObject);

protected:
  // The hooks of a pass; each does nothing here.
  virtual void DoBeginHighlight() {}
  virtual void DoEndHighlight() {}
  virtual void DoPerformHighlight() {}
  virtual void DoHighlightFilter() {}
  virtual void DoHighlightZoom() {}
  virtual void DoHighlightSelect() {}
  virtual void DoHighlightGraph() {}
  virtual void DoHighlightDim() {}
  virtual void DoClearFilter() {}
  virtual void DoClearGraph() {}
  virtual void DoClearZoom() {}
  virtual void DoClearSelect() {}
  virtual void DoClearDim() {}

private:
  RT_ClientServerInterface::IServerDocument* FDocument;
  RT_Workspace::THighlightMethodSet FHighlightMethods;
  ComPtr<RT_Workspace::INet> FHighlightedNet;
};

}  // namespace qw
