/*
 * Splits addresses into their parts and reports navigation in the messages panel. Both NavigateTo
 * methods only add the address under a heading of their own and answer true (-1); a task page
 * hands out its navigator when asked for INavigator.
 */
#include "HostNavigation.h"

#include "Host.h"
#include "base/SafeCall.h"
#include "base/Strings.h"

namespace qwhost {

using namespace qw;
using namespace qw::RT_ClientServerInterface;

HRESULT TNavigationSystem::ValidatedTarget(const WideString& Target, WideString* Result) {
  return SafeCall([&] { *Result = Utf8ToWide(Trim(WideToUtf8(Target))); });
}

HRESULT TNavigationSystem::ParseDestinationString(const WideString& Destination, WideString& Protocol,
                                                  WideString& Target, WideString& Parameters) {
  return SafeCall([&] {
    std::u16string_view Rest = Destination;
    Protocol.clear();
    if (const auto Scheme = Rest.find(u"://"); Scheme != std::u16string_view::npos) {
      Protocol = Rest.substr(0, Scheme);
      Rest.remove_prefix(Scheme + 3);
    }
    const auto Query = Rest.find(u'?');
    // Without a '?' Query is npos, and substr then takes the whole rest.
    Target = Rest.substr(0, Query);
    Parameters = Query == std::u16string_view::npos ? WideString() : WideString(Rest.substr(Query + 1));
  });
}

HRESULT TNavigationSystem::NavigateTo(IExternalForm*, WideString& Destination, IExternalForm** TargetView,
                                      LongBool* Result) {
  return SafeCall([&] {
    *TargetView = nullptr;
    FMessages.Add("Navigation", WideToUtf8(Destination));
    *Result = -1;
  });
}

HRESULT TTaskNavigator::NavigateTo(const WideString& AnAddress, LongBool* Result) {
  return SafeCall([&] {
    FMessages.Add("Task page", WideToUtf8(AnAddress));
    *Result = -1;
  });
}

TTaskPage::TTaskPage(TMessages& Messages, std::string FileName) : FNavigator(Messages), FFileName(std::move(FileName)) {
  // The parameter FileName has been moved from by now, so the member is read.
  Results.GetFileName = Utf8ToWide(FFileName);
  Results.GetKind = u"PickATask";
  FakeAnswer(INavigator::IID, &FNavigator);
}

}  // namespace qwhost
