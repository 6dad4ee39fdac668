// Supplier links on schematic components: the host's supplier manager, the names of the numbered
// parameters of a supplier link ("Supplier 1", "Supplier Part Number 1", ...) and of data-sheet
// links ("ComponentLink1URL"), the parameter sets of a link, of dragged supplier parameters and of
// a data sheet, and how they are written to and removed from a component.
#pragma once

#include "design/Supplier.h"
#include "design/RT_SupplierManager.idl.h"
#include "runtime/Param.h"

namespace qw {

using RT_SupplierManager::ISupplierManager;
using RT_SupplierManager::TSourceRelationshipAttribute;

/// The host's supplier manager, looked up in its integrated-library service at every call; nil
/// when the library or its entry is missing.
ComPtr<ISupplierManager> SupplierManager();

AnsiString EncodeSupplierNameParameterName(Integer I);
AnsiString EncodeSupplierPartNumberParameterName(Integer I);
/// For I = -1 the names of the older single link ("DigiKey Manufacturer" ...).
AnsiString EncodeManufacturerNameParameterName(Integer I);
AnsiString EncodeManufacturerPartNumberParameterName(Integer I);
AnsiString EncodeSupplierStockParameterName(Integer I);
AnsiString EncodeSupplierUnitPriceParameterName(Integer I);
AnsiString EncodeSupplierSubtotalParameterName(Integer I);
AnsiString EncodeSupplierOrderQtyParameterName(Integer I);
AnsiString EncodeSupplierCurrencyParameterName(Integer I);
/// The link index of a name, -1 when it is not one of the kind.
Integer DecodeSupplierNameParameterName(std::string_view Name);
Integer DecodeSupplierPartNumberParameterName(std::string_view Name);
Integer DecodeSupplierCurrencyParameterName(std::string_view Name);
bool IsCompulsorySourceRelationshipAttribute(TSourceRelationshipAttribute A);
/// The attribute names: "Supplier", "Supplier Part Number", ...
AnsiString SourceRelationshipAttributeName(TSourceRelationshipAttribute A);
AnsiString GetEncodedParameterName(std::string_view ParameterName, Integer I);
/// The name with its last word renumbered from PreviousIndex + 1 to NewIndex + 1.
AnsiString ChangeEncodedParameterIndex(std::string_view ParameterName, Integer PreviousIndex, Integer NewIndex);
/// The link a parameter name belongs to, -1 for none.
Integer DecodeParameterForSourceRelationship(std::string_view ParameterName);
bool IsEncodedParameterForSourceRelationship(Integer I, std::string_view ParameterName);
/// "break=price, ... (currency)"; empty without price breaks.
AnsiString GetPricingParameterValueForSourceRelationship(ISupplierSourceRelationship* ASourceRelationship);
/// Whether a data-sheet address is one the module keeps: an http or https address.
bool IsDataSheetAddress(std::string_view AURL);

class TEncodedParameter : public TParameter {
  QW_CLASS(TEncodedParameter, TParameter)
public:
  TEncodedParameter(std::string_view AName, std::string_view AValue, bool AVisible)
      : TParameter(AName, AValue), Visible(AVisible) {}
  bool Visible;
};

class TEncodedParameterList : public TObjectList {
  QW_CLASS(TEncodedParameterList, TObjectList)
public:
  TEncodedParameterList() : TObjectList(true) {}
  TEncodedParameter* EncodedParameter(Integer Index) const { return static_cast<TEncodedParameter*>(Get(Index)); }
  void GetState_AsOrdinaryParameterList(TParameterList* AParameterList) const;
  TEncodedParameter* GetState_ParameterByName(std::string_view AName) const;
  bool GetState_ParameterAsString(std::string_view Name, AnsiString& Value) const;
  void SetState_AddEncodedParameter(std::string_view AName, std::string_view AValue, bool Visible);
};

void GetEncodedParametersForSourceRelationship(Integer I, ISupplierSourceRelationship* ASourceRelationship,
                                               TEncodedParameterList* AParamList, bool AddParameters);
void GetEncodedParametersForSupplierParameters(RT_SupplierManager::IDragDropParameters* AParameters,
                                               TEncodedParameterList* AParamList);
/// The link parameters of a data sheet, unless the component has it already; nothing for an
/// address that is not http or https.
void GetEncodedParametersForDataSheet(std::string_view ADataSheetURL, TEncodedParameterList* AParamList,
                                      RT_Sch::ISch_Component* ASchComponent);

/// Writes the relationship as the first link that is free or already its own, and answers that
/// link's index; -1 for a nil argument.
Integer AddSourceRelationshipToSchComponent(ISupplierSourceRelationship* ASourceRelationship,
                                            RT_Sch::ISch_Component* ASchComponent, bool AddParameters);
void AddSourceRelationshipsToSchComponent(RT_SupplierManager::IDragDropSupplierSourceRelationships* ARelationships,
                                          RT_Sch::ISch_Component* ASchComponent, bool AddParameters);
void AddSupplierParametersToSchComponent(RT_SupplierManager::IDragDropParameters* AParameters,
                                         RT_Sch::ISch_Component* ASchComponent);
void AddDataSheetToSchComponent(std::string_view ADataSheetURL, RT_Sch::ISch_Component* ASchComponent);
void AddDataSheetsToSchComponent(RT_SupplierManager::IDragDropDataSheets* ADataSheets,
                                 RT_Sch::ISch_Component* ASchComponent);
/// Removes link AIndex and renumbers the later links down by one.
void RemoveSourceRelationshipFromSchComponent(RT_Sch::ISch_Component* ASchComponent, Integer AIndex);

}  // namespace qw
