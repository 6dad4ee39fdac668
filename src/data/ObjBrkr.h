// The simple object broker: a list of computers that serve the same application server, from
// which connections take one (in turn, or the first that has not failed).
#pragma once

#include "base/Collection.h"
#include "data/DBClient.h"

namespace qw {

class EBrokerException : public Exception {
  QW_CLASS(EBrokerException, Exception)
public:
  using Exception::Exception;
};

class TServerItem : public TCollectionItem {
  QW_CLASS(TServerItem, TCollectionItem)
public:
  using TCollectionItem::TCollectionItem;
  const AnsiString& ComputerName() const { return FComputerName; }
  void SetComputerName(const AnsiString& Value) { FComputerName = Value; }
  Integer Port() const { return FPort; }
  void SetPort(Integer Value) { FPort = Value; }
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value) { FEnabled = Value; }
  bool HasFailed() const { return FHasFailed; }
  void SetHasFailed(bool Value) { FHasFailed = Value; }

protected:
  AnsiString GetDisplayName() override { return FComputerName; }

private:
  AnsiString FComputerName;
  Integer FPort = 211;
  bool FEnabled = true;
  bool FHasFailed = false;
};

class TServerCollection : public TCollection {
  QW_CLASS(TServerCollection, TCollection)
public:
  explicit TServerCollection(TComponent* AOwner);
  TServerItem* Items(Integer Index) const { return static_cast<TServerItem*>(TCollection::Items(Index)); }
  void SetItems(Integer Index, TServerItem* Value) { Items(Index)->Assign(Value); }
  TServerItem* Add() { return static_cast<TServerItem*>(TCollection::Add()); }
  /// An enabled server that has not failed, chosen at random; empty when none is left.
  AnsiString GetBalancedName();
  /// The first enabled server that has not failed; empty when none is left.
  AnsiString GetNextName();
  TServerItem* FindServer(std::string_view ComputerName) const;
  TPersistent* GetOwner() override { return FOwner; }

private:
  TComponent* FOwner;
};

class TSimpleObjectBroker : public TComponent {
  QW_CLASS(TSimpleObjectBroker, TComponent)
public:
  explicit TSimpleObjectBroker(TComponent* AOwner);
  ~TSimpleObjectBroker() override;
  TServerCollection* Servers() const { return FServers.get(); }
  bool LoadBalanced() const { return FLoadBalanced; }
  void SetLoadBalanced(bool Value) { FLoadBalanced = Value; }
  /// The computer to connect to; EBrokerException when every server has failed.
  AnsiString GetComputerForGUID();
  /// Marks a computer as failed, so that it is not chosen again.
  void SetConnectStatus(std::string_view ComputerName, bool Success);
  /// The servers as a Variant array of (ComputerName, Port, Enabled) arrays, and back.
  Variant ServerData() const;
  void SetServerData(const Variant& Value);
  void SaveToStream(TStream* Stream) const;
  void LoadFromStream(TStream* Stream);

private:
  std::unique_ptr<TServerCollection> FServers;
  bool FLoadBalanced = false;
};

}  // namespace qw
