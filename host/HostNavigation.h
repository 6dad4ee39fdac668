// The host's navigation: its navigation system (addresses split into protocol, target and
// parameters; every navigation reported in the messages panel) and its task pages, documents that
// navigate to any address they are given.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host-contract/RT_ClientServerInterface.fakes.h"

namespace qwhost {

class TMessages;

using qw::RT_ClientServerInterface::IExternalForm;
using qw::RT_ClientServerInterface::TFakeINavigationSystem;
using qw::RT_ClientServerInterface::TFakeINavigator;
using qw::RT_ClientServerInterface::TFakeIServerDocument;

/// "protocol://target?parameters"; an address without "://" has no protocol.
class TNavigationSystem : public TFakeINavigationSystem {
public:
  explicit TNavigationSystem(TMessages& Messages) : FMessages(Messages) {}
  qw::HRESULT ValidatedTarget(const qw::WideString& Target, qw::WideString* Result) override;
  qw::HRESULT ParseDestinationString(const qw::WideString& Destination, qw::WideString& Protocol,
                                     qw::WideString& Target, qw::WideString& Parameters) override;
  qw::HRESULT NavigateTo(IExternalForm* CurrentView, qw::WideString& Destination, IExternalForm** TargetView,
                         qw::LongBool* Result) override;

private:
  TMessages& FMessages;
};

/// A navigator that reports every address in the messages panel.
class TTaskNavigator : public TFakeINavigator {
public:
  explicit TTaskNavigator(TMessages& Messages) : FMessages(Messages) {}
  qw::HRESULT NavigateTo(const qw::WideString& AnAddress, qw::LongBool* Result) override;

private:
  TMessages& FMessages;
};

/// A task page of the host ("PickATask"): a document that answers INavigator.
class TTaskPage : public TFakeIServerDocument {
public:
  TTaskPage(TMessages& Messages, std::string FileName);
  const std::string& FileName() const { return FFileName; }

private:
  TTaskNavigator FNavigator;
  std::string FFileName;
};

}  // namespace qwhost
