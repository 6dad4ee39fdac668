// The layer-service interfaces of the PCB object model, in slot order, as the declaration compiler
// writes them from RT_PCB.qwidl and RT_PCBProcs.qwidl.
#pragma once

#include <span>

#include "base/Com.h"
#include "rtl/RT_PCB.h"

namespace qw {

// Lets callers choose PCB layers, combine them into sets and walk through them, using only
// abstract COM interfaces. Utility and factory interfaces hand out layer sets, a set hands out an
// iterator, and an iterator or partition set can be turned back into a layer set. The order of the
// virtual methods is the binary contract: a method moved or inserted shifts every slot behind it.
// A number at the end of a method name is its zero-based slot, counting the three inherited
// IInterface methods, so Include_5 is slot 5. Results come back either as a ComPtr or through a
// final out pointer.
struct IPCB_LayerSet;
class TPCB_LayerSetBase;

// Each AddFilter method returns an iterator, so filters can be chained. Go on with the returned
// pointer, because nothing in the signature says that it is the object the call was made on.
struct IPCB_LayerIterator : IInterface {
  static constexpr GUID IID{"{C7FBFF9D-365F-43E5-8A08-F1B1430FB47A}"};
  virtual Boolean First() = 0;
  virtual void SetBeforeFirst() = 0;
  virtual Boolean Next() = 0;
  virtual TV7_Layer Layer() = 0;
  virtual ComPtr<IPCB_LayerIterator> AddFilter_SignalLayers() = 0;
  virtual ComPtr<IPCB_LayerIterator> AddFilter_ElectricalLayers() = 0;
  virtual ComPtr<IPCB_LayerIterator> AddFilter_InternalPlaneLayers() = 0;
  virtual ComPtr<IPCB_LayerIterator> AddFilter_MechanicalLayers() = 0;
  virtual ComPtr<IPCB_LayerIterator> AddFilter_MiscLayers() = 0;
  virtual ComPtr<IPCB_LayerIterator> AddFilter_LayerSet(IPCB_LayerSet* ALayerSet) = 0;
  virtual ComPtr<IPCB_LayerIterator> AddFilter_LayerSet_13(const TLayerPartitionSet& P) = 0;
};

// Adds its methods from slot 14, right after AddFilter_LayerSet_13. ILayerValueIterator uses the
// same slots for other methods, so get from one to the other with QueryInterface and never with a
// pointer cast. Its IID hides the inherited one, which makes the choice of type in X::IID matter.
struct IPCB_LayerListIterator : IPCB_LayerIterator {
  static constexpr GUID IID{"{991E38D3-41E7-4863-AA41-1E3B7E361ABE}"};
  virtual Boolean GetForward() = 0;
  virtual void SetForward(Boolean Value) = 0;
  virtual Integer GetIndex() = 0;
};

// The numbered variants take over the role of overloads, one per kind of source: a single layer, a
// partition set, another set, or the V6 types. The span variants read a caller's array that need
// only last for the call as far as the type shows. Methods that return a set give a counted
// reference, so calls can be strung together without manual release.
struct IPCB_LayerSet : IInterface {
  static constexpr GUID IID{"{FDEB86B7-224D-4616-800C-D661E169A09E}"};
  virtual Boolean Contains(const TV7_Layer& L) = 0;
  virtual ComPtr<IPCB_LayerSet> Include(IPCB_LayerIterator* L) = 0;
  virtual ComPtr<IPCB_LayerSet> Include_5(const TV7_Layer& L) = 0;
  virtual ComPtr<IPCB_LayerSet> Include_6(const TLayerPartitionSet& P) = 0;
  virtual ComPtr<IPCB_LayerSet> IncludeA(std::span<TV7_Layer const> L) = 0;
  virtual ComPtr<IPCB_LayerSet> Include_8(IPCB_LayerSet* S) = 0;
  virtual ComPtr<IPCB_LayerSet> Exclude(const TV7_Layer& L) = 0;
  virtual ComPtr<IPCB_LayerSet> ExcludeA(std::span<TV7_Layer const> L) = 0;
  virtual ComPtr<IPCB_LayerSet> Exclude_11(const TLayerPartitionSet& P) = 0;
  virtual ComPtr<IPCB_LayerSet> ExcludeAllLayers() = 0;
  virtual Boolean IsFinite() = 0;
  virtual ComPtr<IPCB_LayerIterator> LayerIterator() = 0;
  virtual TV7_Layer GetFirstLayer() = 0;
  virtual ComPtr<IPCB_LayerSet> ExcludeSignalLayers() = 0;
  virtual ComPtr<IPCB_LayerSet> ExcludeMechanicalLayers() = 0;
  virtual ComPtr<IPCB_LayerSet> ExcludeInternalPlaneLayers() = 0;
  virtual ComPtr<IPCB_LayerSet> IncludeSignalLayers() = 0;
  virtual ComPtr<IPCB_LayerSet> IncludeMiscLayers() = 0;
  virtual ComPtr<IPCB_LayerSet> IncludeMechanicalLayers() = 0;
  virtual ComPtr<IPCB_LayerSet> IncludeInternalPlaneLayers() = 0;
  virtual ComPtr<IPCB_LayerSet> IncludeStandardLayers() = 0;
  virtual ComPtr<IPCB_LayerSet> IncludeAllLayers() = 0;
  virtual Boolean ContainsInternalPlaneLayers() = 0;
  virtual ComPtr<IPCB_LayerSet> Complement() = 0;
  virtual ComPtr<IPCB_LayerSet> Intersection(IPCB_LayerSet* LayerSet) = 0;
  virtual ComPtr<IPCB_LayerSet> Union(IPCB_LayerSet* LayerSet) = 0;
  virtual Boolean IsAllLayers() = 0;
  virtual Boolean IsEmpty() = 0;
  virtual ComPtr<IPCB_LayerSet> Replicate() = 0;
  virtual WideString ToString() = 0;
  virtual Boolean EqualTo(IPCB_LayerSet* ALayerSet) = 0;
  virtual Boolean EqualTo_34(const TLayerPartitionSet& P) = 0;
  // Returns an AnsiString, the type SerializeFromString in IPCB_LayerSetUtils accepts, whereas
  // ToString returns a WideString.
  virtual AnsiString SerializeToString() = 0;
  virtual ComPtr<IPCB_LayerSet> Include_36(const TV6_LayerSet& S) = 0;
  virtual ComPtr<IPCB_LayerSet> Include_37(TV6_Layer L) = 0;
};

// These methods report failure through an HRESULT and write the answer to the last parameter.
// Check the HRESULT before reading the result.
struct IPCB_LayerUtils : IInterface {
  static constexpr GUID IID{"{0E8E1613-961F-41A7-A33E-99EA3EC7367B}"};
  virtual HRESULT ToString(const TV7_Layer& L, WideString* Result) = 0;
  virtual HRESULT IsMidLayer(const TV7_Layer& L, Boolean* Result) = 0;
  virtual HRESULT IsMechanicalLayer(const TV7_Layer& L, Boolean* Result) = 0;
  virtual HRESULT IsInternalPlaneLayer(const TV7_Layer& L, Boolean* Result) = 0;
  // Takes one partition, such as eMidLayers, and not a set of them, together with a layer set that
  // restricts the choice.
  virtual HRESULT FirstLayerInRange(TLayerPartition LayerType, IPCB_LayerSet* UnAvaiableLayers,
      TV7_Layer* Result) = 0;
  // The iterator arrives through a raw out pointer, so by COM convention the caller owns one
  // reference and must release it or hand it to a ComPtr.
  virtual HRESULT LayerIterator_PossibleVelmontLayers(IPCB_LayerListIterator** Result) = 0;
};

// Works on sets from outside: both operands are parameters, where IPCB_LayerSet uses the object
// itself as the first one.
struct IPCB_LayerSetUtils : IInterface {
  static constexpr GUID IID{"{BBD6146A-A3DE-4117-8898-878461EF3010}"};
  virtual ComPtr<IPCB_LayerSet> Factory(const TV7_Layer& L) = 0;
  virtual ComPtr<IPCB_LayerSet> Factory_4(const TLayerPartitionSet& P) = 0;
  virtual ComPtr<IPCB_LayerSet> FactoryA(std::span<TV7_Layer const> Ls) = 0;
  virtual ComPtr<IPCB_LayerSet> Factory_6(const TV6_LayerSet& S) = 0;
  virtual ComPtr<IPCB_LayerSet> Factory_7(IPCB_LayerIterator* I) = 0;
  virtual ComPtr<IPCB_LayerSet> Complement(IPCB_LayerSet* SetA) = 0;
  virtual ComPtr<IPCB_LayerSet> Union(IPCB_LayerSet* SetA, IPCB_LayerSet* SetB) = 0;
  virtual ComPtr<IPCB_LayerSet> Intersection(IPCB_LayerSet* SetA, IPCB_LayerSet* SetB) = 0;
  virtual Boolean AreDisjoint(IPCB_LayerSet* SetA, IPCB_LayerSet* SetB) = 0;
  virtual Boolean Equal(IPCB_LayerSet* SetA, IPCB_LayerSet* SetB) = 0;
  virtual ComPtr<IPCB_LayerSet> EmptySet() = 0;
  virtual ComPtr<IPCB_LayerSet> NonEditableLayers() = 0;
  virtual ComPtr<IPCB_LayerSet> CreateLayerSet() = 0;
  virtual ComPtr<IPCB_LayerSet> InternalPlaneLayers() = 0;
  virtual ComPtr<IPCB_LayerSet> AllLayers() = 0;
  virtual ComPtr<IPCB_LayerSet> SignalLayers() = 0;
  virtual ComPtr<IPCB_LayerSet> StandardLayers() = 0;
  virtual ComPtr<IPCB_LayerSet> MechanicalLayers() = 0;
  virtual ComPtr<IPCB_LayerSet> SerializeFromString(const AnsiString& Str) = 0;
  virtual AnsiString SerializeToString(IPCB_LayerSet* ALayerSet) = 0;
};

// Mixes two calling styles. The four CreateLayerSet methods return an HRESULT and fill an out
// pointer, while AllLayers and SignalLayers return the set directly and so have no status to
// check.
struct IPCB_Factory : IInterface {
  static constexpr GUID IID{"{CE97E555-1985-47E0-9A34-BB2C5B176DE1}"};
  virtual HRESULT CreateLayerSet(IPCB_LayerSet** Result) = 0;
  virtual HRESULT CreateLayerSet_4(const TV7_Layer& L, IPCB_LayerSet** Result) = 0;
  virtual ComPtr<IPCB_LayerSet> AllLayers() = 0;
  virtual ComPtr<IPCB_LayerSet> SignalLayers() = 0;
  virtual HRESULT CreateLayerSet_7(const TLayerPartitionSet& P, IPCB_LayerSet** Result) = 0;
  virtual HRESULT CreateLayerSet_8(const TV6_LayerSet& S, IPCB_LayerSet** Result) = 0;
};

// Leads from the interface to the implementing object. GetObject returns a plain pointer that
// carries no reference of its own, so keep the interface alive while using it.
struct ILayerSetObject : IInterface {
  static constexpr GUID IID{"{763032D7-4AA3-461B-B484-A50E9D6B44C8}"};
  virtual TPCB_LayerSetBase* GetObject() = 0;
};

// The value is an untyped pointer, so reader and writer must agree on what it refers to and who
// frees it.
struct ILayerValueIterator : IPCB_LayerIterator {
  static constexpr GUID IID{"{85688C02-3D25-4029-A5F5-A3F70AF20A2B}"};
  virtual Pointer GetValue() = 0;
  virtual void SetValue(Pointer Value) = 0;
};

// Adds access to the value as a layer, so callers need not interpret the untyped pointer
// themselves.
struct ILayerToLayerIterator : ILayerValueIterator {
  static constexpr GUID IID{"{0BBDFBC4-F085-4DE0-B7BB-105DC2D19E8D}"};
  virtual TV7_Layer GetValueLayer() = 0;
  virtual void SetValueLayer(const TV7_Layer& Value) = 0;
  virtual TV7_Layer KeyLayer() = 0;
};

}  // namespace qw
