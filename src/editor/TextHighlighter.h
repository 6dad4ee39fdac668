// The design-object highlighter of a text document: keeps the objects the host registers and
// turns the highlighting steps into the editor window's object highlights.
#pragma once

#include <vector>

#include "design/Highlighter.h"

namespace qw {

// Keeps one flat list of objects whatever kind was registered, so counting and indexing work the
// same for nets, parts and entities. The list is emptied both when a highlight begins and when it
// ends; an index obtained in one round means nothing in the next.
class TTextHighlighter : public THighlighter {
public:
  explicit TTextHighlighter(RT_ClientServerInterface::IServerDocument* Document) : THighlighter(Document) {}

  void HL_Register_DMObject(RT_Workspace::IDMObject* Obj) override { Add(Obj); }
  void HL_Register_NetItem(RT_Workspace::INetItem* Item) override;
  void HL_Register_Net(RT_Workspace::INet* Net) override;
  void HL_Register_Bus(RT_Workspace::IBus* Bus) override;
  void HL_Register_Part(RT_Workspace::IPart* Obj) override;
  void HL_Register_Component(RT_Workspace::IComponent* Obj) override;
  void HL_Register_VHDLEntity(RT_Workspace::IVHDLEntity* Obj) override;
  // Areas are accepted and ignored, so they never show up in HL_ObjectCount.
  void HL_Register_Area(const TRect&) override {}
  void HL_UnRegister_Object(RT_Workspace::IDMObject* Obj) override;
  void HL_ObjectCount(Integer& Result) override { Result = Integer(FObjects.size()); }
  void HL_Objects(Integer Index, ComPtr<RT_Workspace::IDMObject>& Result) override;
  void HL_ChooseObjectGraphically(RT_Workspace::IDMObject** Obj, Boolean& Result) override;
  void HL_XProbeChooseObject(RT_Workspace::IDMObject** Obj, Boolean& Result) override;

protected:
  void DoBeginHighlight() override;
  // Drops the references only; the highlights in the editor stay until one of the clear steps or
  // the next DoBeginHighlight.
  void DoEndHighlight() override { FObjects.clear(); }
  void DoHighlightZoom() override;
  void DoHighlightSelect() override;
  void DoHighlightGraph() override;
  void DoHighlightDim() override;
  void DoClearGraph() override;
  void DoClearSelect() override;
  void DoClearDim() override;

private:
  void Add(IInterface* Obj);
  void AddNetItems(RT_Workspace::INet* Net, RT_Workspace::INetItem* Except);
  template <class F>
  void WithDocument(F&& Work);

  // Holds a counted reference to each object in order of registration; HL_Objects indexes it from
  // 0.
  std::vector<ComPtr<RT_Workspace::IDMObject>> FObjects;
};

}  // namespace qw
