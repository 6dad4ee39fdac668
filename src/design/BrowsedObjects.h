// Browsed objects: one design object of a compiled schematic project with, for its kind, the four
// lists of related objects the connectivity browser shows (parent and child instances, parent
// and child nets), their captions, its images and texts, and whether it lies on the current
// document. CreateBrowsedObject picks the kind.
#pragma once

#include <memory>
#include <vector>

#include "design/ProjectCalculator.h"

namespace qw {

class TBrowsedObject;
/// A list that owns the browsed objects appended to it.
using TBrowsedList = std::vector<std::unique_ptr<TBrowsedObject>>;

/// "Local To Document", "Sheet Interface", "Global"; empty for other values.
WideString NetScopeName(RT_Workspace::TNetScope AScope);

class TBrowsedObject : public TObject {
  QW_CLASS(TBrowsedObject, TObject)
public:
  TBrowsedObject(RT_Workspace::IDMObject* AObject, RT_Workspace::IProject* AProject, const WideString& ADocumentPath);

  virtual ComPtr<RT_Workspace::IDocument> GetDocument();
  virtual void GetParentInstances(TBrowsedList& /*AList*/) {}
  virtual void GetChildInstances(TBrowsedList& /*AList*/) {}
  virtual void GetParentNets(TBrowsedList& /*AList*/) {}
  virtual void GetChildNets(TBrowsedList& /*AList*/) {}
  virtual WideString GetParentInstancesCaption() { return {}; }
  virtual WideString GetChildInstancesCaption() { return {}; }
  virtual WideString GetParentNetsCaption() { return {}; }
  virtual WideString GetChildNetsCaption() { return {}; }
  /// The object's image in the main image list, by whether it lies on the comparison document.
  virtual Integer GetImageIndex() { return -1; }
  virtual Integer GetPlainImageIndex() { return -1; }
  virtual WideString GetShortText();
  virtual WideString GetLongText();
  virtual WideString GetHintText();
  virtual bool IsLinkedTo(TBrowsedObject* /*AOther*/) { return false; }

  /// The wrapped object; none once the host said it is no longer valid for navigation.
  RT_Workspace::IDMObject* GetObject() const { return FObject.Get(); }
  /// 0 for an entry of its own; 1 or more under the level-0 entry listed before it.
  Integer GetLevel() const { return FLevel; }
  void SetLevel(Integer ALevel) { FLevel = ALevel; }
  TProjectCalculator& Calculator() { return FCalculator; }
  ComPtr<RT_Workspace::IDocument> CurrentDocument() const { return FCurrentDocument; }

  /// Takes the calculator's current document, then forgets an object that is no longer valid
  /// for navigation.
  void UpdateDocument();
  /// The scrap document when there is one, else the current document.
  ComPtr<RT_Workspace::IDocument> GetComparisonDocument();
  bool IsOnComparisonDocument();
  bool IsOnDocument(RT_Workspace::IDocument* ADocument);

protected:
  /// The base hint: the short descriptor and the owner document's file name.
  WideString BaseHint();
  /// Image On or Off by the comparison document; -1 without an object.
  Integer ImageByDocument(Integer On, Integer Off);
  Integer ImageIfObject(Integer Index) { return FObject ? Index : -1; }
  /// The short descriptor and Text; "" without an object.
  WideString Caption(std::u16string_view Text);

  // What the net-item kinds share.
  ComPtr<RT_Workspace::INetItem> Item() const;
  ComPtr<RT_Workspace::INet> OwnerNet();
  /// A browsed net for the owner net.
  void OwnerNetAsList(TBrowsedList& AList);
  /// The items of the owner net.
  void OwnerNetItems(TBrowsedList& AList);
  /// The instances of the owner net.
  void OwnerNetInstances(TBrowsedList& AList);
  /// A browsed object for the item's link object.
  void LinkObject(TBrowsedList& AList);
  /// The base hint, then the electrical type.
  WideString TypedHint();
  /// The typed hint, then what the item is linked to.
  WideString LinkedHint();
  bool LinkIs(TBrowsedObject* AOther);

  ComPtr<RT_Workspace::IDMObject> FObject;
  TProjectCalculator FCalculator;
  ComPtr<RT_Workspace::IDocument> FCurrentDocument;
  Integer FLevel = 0;
};

class TBrowsedPart : public TBrowsedObject {
  QW_CLASS(TBrowsedPart, TBrowsedObject)
public:
  using TBrowsedObject::TBrowsedObject;
  ComPtr<RT_Workspace::IDocument> GetDocument() override;
  void GetParentInstances(TBrowsedList& AList) override;
  void GetChildInstances(TBrowsedList& AList) override;
  void GetParentNets(TBrowsedList& AList) override;
  void GetChildNets(TBrowsedList& AList) override;
  WideString GetParentInstancesCaption() override;
  WideString GetChildInstancesCaption() override;
  WideString GetParentNetsCaption() override;
  WideString GetChildNetsCaption() override;
  Integer GetImageIndex() override;
  Integer GetPlainImageIndex() override;
  WideString GetHintText() override;

private:
  ComPtr<RT_Workspace::IPart> Part() const;
  ComPtr<RT_Workspace::IComponent> AsComponent() const;
  WideString Designator();
  void Nets(TBrowsedList& AList, bool Power);
  /// A multi-part part's icon, by the component's part count.
  bool IsSinglePart();
};

class TBrowsedSheetSymbol : public TBrowsedObject {
  QW_CLASS(TBrowsedSheetSymbol, TBrowsedObject)
public:
  using TBrowsedObject::TBrowsedObject;
  void GetParentInstances(TBrowsedList& AList) override;
  void GetChildInstances(TBrowsedList& AList) override;
  void GetParentNets(TBrowsedList& AList) override;
  void GetChildNets(TBrowsedList& AList) override;
  WideString GetParentInstancesCaption() override;
  WideString GetChildInstancesCaption() override;
  WideString GetParentNetsCaption() override;
  WideString GetChildNetsCaption() override;
  Integer GetImageIndex() override { return ImageByDocument(13, 88); }
  Integer GetPlainImageIndex() override { return ImageIfObject(13); }
  WideString GetHintText() override;
};

/// The net lists of the net-item kinds: the owner net, and the items of that net.
#define QW_NET_ITEM_NETS(NetCaption)                                                         \
  void GetParentNets(TBrowsedList& AList) override { OwnerNetAsList(AList); }                \
  void GetChildNets(TBrowsedList& AList) override { OwnerNetItems(AList); }                  \
  WideString GetParentNetsCaption() override { return Caption(u" belongs to " NetCaption); } \
  WideString GetChildNetsCaption() override { return Caption(u" is connected to"); }

class TBrowsedPin : public TBrowsedObject {
  QW_CLASS(TBrowsedPin, TBrowsedObject)
public:
  using TBrowsedObject::TBrowsedObject;
  void GetParentInstances(TBrowsedList& AList) override;
  void GetChildInstances(TBrowsedList& AList) override;
  WideString GetParentInstancesCaption() override { return Caption(u" belongs to part"); }
  WideString GetChildInstancesCaption() override { return Caption(u" is in the same part as"); }
  QW_NET_ITEM_NETS(u"net")
  Integer GetImageIndex() override { return ImageByDocument(19, 80); }
  Integer GetPlainImageIndex() override { return ImageIfObject(19); }
  WideString GetHintText() override { return TypedHint(); }
};

class TBrowsedSheetEntry : public TBrowsedObject {
  QW_CLASS(TBrowsedSheetEntry, TBrowsedObject)
public:
  using TBrowsedObject::TBrowsedObject;
  void GetParentInstances(TBrowsedList& AList) override;
  void GetChildInstances(TBrowsedList& AList) override { LinkObject(AList); }
  WideString GetParentInstancesCaption() override { return Caption(u" belongs to sheet symbol"); }
  WideString GetChildInstancesCaption() override { return Caption(u" is linked to"); }
  QW_NET_ITEM_NETS(u"net")
  Integer GetImageIndex() override { return ImageByDocument(14, 82); }
  Integer GetPlainImageIndex() override { return ImageIfObject(14); }
  WideString GetShortText() override;
  WideString GetHintText() override { return LinkedHint(); }
  bool IsLinkedTo(TBrowsedObject* AOther) override { return LinkIs(AOther); }
};

class TBrowsedPort : public TBrowsedObject {
  QW_CLASS(TBrowsedPort, TBrowsedObject)
public:
  using TBrowsedObject::TBrowsedObject;
  void GetParentInstances(TBrowsedList& AList) override { OwnerNetInstances(AList); }
  void GetChildInstances(TBrowsedList& AList) override { LinkObject(AList); }
  WideString GetParentInstancesCaption() override { return Caption(u" is connected to instances"); }
  WideString GetChildInstancesCaption() override { return Caption(u" is linked to"); }
  QW_NET_ITEM_NETS(u"net")
  Integer GetImageIndex() override { return ImageByDocument(17, 81); }
  Integer GetPlainImageIndex() override { return ImageIfObject(17); }
  WideString GetHintText() override { return LinkedHint(); }
  bool IsLinkedTo(TBrowsedObject* AOther) override { return LinkIs(AOther); }
};

/// Cross-sheet connectors, net labels and power objects: the owner net's parts, no children.
#define QW_CONNECTOR_KIND(Self, NetCaption, On, Off)                                               \
  class Self : public TBrowsedObject {                                                             \
    QW_CLASS(Self, TBrowsedObject)                                                                 \
  public:                                                                                          \
    using TBrowsedObject::TBrowsedObject;                                                          \
    void GetParentInstances(TBrowsedList& AList) override { OwnerNetInstances(AList); }            \
    WideString GetParentInstancesCaption() override { return Caption(u" is connected to parts"); } \
    QW_NET_ITEM_NETS(NetCaption)                                                                   \
    Integer GetImageIndex() override { return ImageByDocument(On, Off); }                          \
    Integer GetPlainImageIndex() override { return ImageIfObject(On); }                            \
    WideString GetHintText() override;                                                             \
  };

QW_CONNECTOR_KIND(TBrowsedCrossSheet, u"net", 91, 101)
QW_CONNECTOR_KIND(TBrowsedNetLabel, u"net", 22, 83)
QW_CONNECTOR_KIND(TBrowsedPowerObject, u"Net", 16, 84)

class TBrowsedBus : public TBrowsedObject {
  QW_CLASS(TBrowsedBus, TBrowsedObject)
public:
  using TBrowsedObject::TBrowsedObject;
  void GetParentInstances(TBrowsedList& AList) override;
  void GetChildInstances(TBrowsedList& AList) override;
  void GetParentNets(TBrowsedList& AList) override;
  void GetChildNets(TBrowsedList& AList) override;
  WideString GetParentInstancesCaption() override;
  WideString GetChildInstancesCaption() override;
  WideString GetParentNetsCaption() override;
  WideString GetChildNetsCaption() override;
  Integer GetImageIndex() override { return ImageByDocument(21, 78); }
  Integer GetPlainImageIndex() override { return ImageIfObject(21); }
  WideString GetHintText() override;
};

class TBrowsedNet : public TBrowsedObject {
  QW_CLASS(TBrowsedNet, TBrowsedObject)
public:
  using TBrowsedObject::TBrowsedObject;
  void GetParentInstances(TBrowsedList& AList) override;
  void GetChildInstances(TBrowsedList& AList) override;
  void GetParentNets(TBrowsedList& AList) override;
  void GetChildNets(TBrowsedList& AList) override;
  WideString GetParentInstancesCaption() override;
  WideString GetChildInstancesCaption() override;
  WideString GetParentNetsCaption() override;
  WideString GetChildNetsCaption() override;
  Integer GetImageIndex() override;
  Integer GetPlainImageIndex() override;
  WideString GetHintText() override;

private:
  ComPtr<RT_Workspace::INet> Net() const;
  bool IsBusSection();
};

class TBrowsedDocument : public TBrowsedObject {
  QW_CLASS(TBrowsedDocument, TBrowsedObject)
public:
  using TBrowsedObject::TBrowsedObject;
  ComPtr<RT_Workspace::IDocument> GetDocument() override;
  void GetParentInstances(TBrowsedList& AList) override;
  void GetChildInstances(TBrowsedList& AList) override;
  void GetParentNets(TBrowsedList& AList) override;
  void GetChildNets(TBrowsedList& AList) override;
  WideString GetParentInstancesCaption() override;
  WideString GetChildInstancesCaption() override;
  WideString GetParentNetsCaption() override;
  WideString GetChildNetsCaption() override;
  Integer GetImageIndex() override { return GetPlainImageIndex(); }
  Integer GetPlainImageIndex() override;
  WideString GetHintText() override;

private:
  WideString InstanceName();
};

/// A browsed object of the kind the object's first interface asks for (a net item by its kind
/// text), already given its current document; nil for other objects and kinds.
std::unique_ptr<TBrowsedObject> CreateBrowsedObject(RT_Workspace::IDMObject* AObject, RT_Workspace::IProject* AProject,
                                                    const WideString& ADocumentPath);

}  // namespace qw
