// The test host's device manager: its FPGA device-family catalogue, read from DeviceFamilies.ini
// beside this library (a file of ours; its top says how it is laid out), so that scripts can list
// vendors, families and devices and read the families' typed keys. It knows no driver and hands
// out no device object: the device, device-information and driver queries answer nil. Lists
// (vendors, families, devices) are names joined by commas. It stands on declarations only.
#include <dlfcn.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "base/Com.h"
#include "SimulatedLibraries.h"
#include "softdevices/RT_SoftDevices.defaults.h"

namespace {

using namespace qw;
using namespace qw::RT_SoftDevices;
using qw::host::Answer;
using qw::host::TCounted;

/// The catalogue's texts are ASCII.
WideString Wide(const std::string& S) { return WideString(S.begin(), S.end()); }
// Keeps one byte per character, so only ASCII text comes through unchanged. Vendor, family, type
// and device names from callers pass through here before they are compared with the catalogue.
std::string Narrow(const WideString& S) { return std::string(S.begin(), S.end()); }

// The lambda takes an unsigned char because tolower is undefined for a negative char other than
// EOF.
std::string Lower(std::string S) {
  std::transform(S.begin(), S.end(), S.begin(), [](unsigned char C) { return char(std::tolower(C)); });
  return S;
}

// Spaces inside the text stay. Stripping the carriage return lets a file with CRLF line ends read
// like one without. For " a b" First is 1 and the last kept character is at 3, so three characters
// are taken: "a b".
std::string Trim(const std::string& S) {
  const size_t First = S.find_first_not_of(" \t\r");
  if (First == std::string::npos) return {};
  return S.substr(First, S.find_last_not_of(" \t\r") - First + 1);
}

// Empty pieces are dropped: "A, ,B," gives A and B. After the final comma At equals the size,
// where substr still legally returns an empty piece, and the next step past the end stops the
// loop.
std::vector<std::string> Split(const std::string& S) {
  std::vector<std::string> Items;
  size_t At = 0;
  while (At <= S.size()) {
    size_t End = S.find(',', At);
    if (End == std::string::npos) End = S.size();
    if (std::string Item = Trim(S.substr(At, End - At)); !Item.empty()) Items.push_back(Item);
    At = End + 1;
  }
  return Items;
}

std::string Join(const std::vector<std::string>& Items) {
  std::string S;
  for (const std::string& Item : Items) S += (S.empty() ? "" : ",") + Item;
  return S;
}

/// Keys in the file's order, with their values.
using TKeys = std::vector<std::pair<std::string, std::string>>;

// One [Family ...] section. Key names are stored without their "String.", "Boolean." or "Integer."
// prefix, and Devices is the section's own list, not gathered from the device sections.
struct TFamilyData {
  std::string Name, Vendor;
  TKeys Strings, Booleans, Integers;
  std::vector<std::string> Devices;
};

// One [Device ...] section. Family is a link by name, resolved at query time, and may match no
// family section; IdCode stays 0 when the section gives none.
struct TDeviceData {
  std::string Name, Family, Type, Display;
  Cardinal IdCode = 0;
};

/// The value of a key, letter case ignored; nil when the family has none.
const std::string* Find(const TKeys& Keys, const AnsiString& Key) {
  // The first match wins when a key is repeated. The pointer leads into Keys, so it holds only
  // while that vector is unchanged.
  for (const auto& [Name, Value] : Keys)
    if (Lower(Name) == Lower(Key)) return &Value;
  return nullptr;
}

// A counted view of one family's data, created by TFamilyManager::Give. The index queries walk the
// keys in file order, while the value queries look them up by name.
class TFamily : public TCounted<TDefaultImpl_IDeviceFamily<IDeviceFamily>, IDeviceFamily> {
public:
  explicit TFamily(const TFamilyData& AData) : FData(AData) {}
  HRESULT GetFamilyName(WideString* R) override { return Text(R, FData.Name); }
  // A missing key answers empty text and S_OK, just like a key with an empty value;
  // IsKeyValidForString tells the two apart.
  HRESULT GetStringValueByKey(const AnsiString& Key, WideString* R) override {
    const std::string* V = Find(FData.Strings, Key);
    return Text(R, V ? *V : std::string());
  }
  HRESULT GetBooleanValueByKey(const AnsiString& Key, Boolean* R) override {
    // A missing key, an empty value and "0" are false; any other text is true.
    const std::string* V = Find(FData.Booleans, Key);
    *R = V && *V != "0" && !V->empty();
    return S_OK;
  }
  HRESULT GetIntegerValueByKey(const AnsiString& Key, Integer* R) override {
    // Reads decimal digits up to the first character that does not fit, so "12x" gives 12. Text
    // with no leading number gives 0, as a missing key does.
    const std::string* V = Find(FData.Integers, Key);
    *R = V ? Integer(std::strtol(V->c_str(), nullptr, 10)) : 0;
    return S_OK;
  }
  HRESULT GetIntegerKeyCount(Integer* R) override { return Count(R, FData.Integers); }
  HRESULT GetBooleanKeyCount(Integer* R) override { return Count(R, FData.Booleans); }
  HRESULT GetStringKeyCount(Integer* R) override { return Count(R, FData.Strings); }
  HRESULT GetIntegerKey(Integer I, WideString* R) override { return Key(FData.Integers, I, R); }
  HRESULT GetBooleanKey(Integer I, WideString* R) override { return Key(FData.Booleans, I, R); }
  HRESULT GetStringKey(Integer I, WideString* R) override { return Key(FData.Strings, I, R); }
  HRESULT IsKeyValidForString(const AnsiString& K, Boolean* R) override { return Valid(FData.Strings, K, R); }
  HRESULT IsKeyValidForBoolean(const AnsiString& K, Boolean* R) override { return Valid(FData.Booleans, K, R); }
  HRESULT IsKeyValidForInteger(const AnsiString& K, Boolean* R) override { return Valid(FData.Integers, K, R); }

private:
  static HRESULT Text(WideString* R, const std::string& S) {
    *R = Wide(S);
    return S_OK;
  }
  static HRESULT Count(Integer* R, const TKeys& Keys) {
    *R = Integer(Keys.size());
    return S_OK;
  }
  static HRESULT Key(const TKeys& Keys, Integer I, WideString* R) {
    // Valid indexes run from 0 to the matching count less one. On refusal *R is left as the caller
    // had it.
    if (I < 0 || size_t(I) >= Keys.size()) return E_INVALIDARG;
    return Text(R, Keys[size_t(I)].first);
  }
  // Each kind has its own list, so a key given as "String.X" is not valid as an integer unless
  // "Integer.X" is there too.
  static HRESULT Valid(const TKeys& Keys, const AnsiString& K, Boolean* R) {
    *R = Find(Keys, K) != nullptr;
    return S_OK;
  }
  // A reference, not a copy: it stays good because the catalogue is a static whose vectors do not
  // change once Read has returned.
  const TFamilyData& FData;
};

/// The catalogue, read once.
struct TCatalogue {
  // File order is kept, and it is what GetFamilyByIndex counts by.
  std::vector<TFamilyData> Families;
  std::vector<TDeviceData> Devices;

  // Letter case is ignored and the first of two equal names wins. The result points into Families
  // and is null for an unknown name.
  const TFamilyData* Family(const std::string& Name) const {
    for (const TFamilyData& F : Families)
      if (Lower(F.Name) == Lower(Name)) return &F;
    return nullptr;
  }
  const TDeviceData* Device(const std::string& Name) const {
    for (const TDeviceData& D : Devices)
      if (Lower(D.Name) == Lower(Name)) return &D;
    return nullptr;
  }
};

/// The file beside this library.
std::string CatalogueFile() {
  Dl_info Info{};
  // The function's own address makes dladdr name the library that holds this code, not the host
  // program. If that fails, the bare name is looked up in the current directory.
  if (!dladdr(reinterpret_cast<void*>(&CatalogueFile), &Info) || !Info.dli_fname) return "DeviceFamilies.ini";
  std::string Path = Info.dli_fname;
  // The slash is kept with the directory: "/a/b.so" has its last slash at 2, so the first three
  // characters, "/a/", go before the file name.
  const size_t Slash = Path.rfind('/');
  return (Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1)) + "DeviceFamilies.ini";
}

// Goes line by line, with the current section deciding where a key's value is stored. A file that
// cannot be opened yields no lines, hence an empty catalogue and no error.
TCatalogue Read(const std::string& AFile) {
  TCatalogue C;
  std::ifstream In(AFile);
  // At most one of these is set at a time. They point into vectors that may move their elements as
  // they grow, so they must not outlive the next section heading.
  TFamilyData* Family = nullptr;
  TDeviceData* Device = nullptr;
  for (std::string Line; std::getline(In, Line);) {
    Line = Trim(Line);
    if (Line.empty() || Line[0] == ';') continue;
    if (Line.front() == '[' && Line.back() == ']') {
      const std::string Head = Line.substr(1, Line.size() - 2);
      // Cleared first, so that the lines of an unknown section are ignored instead of landing in
      // the section before it.
      Family = nullptr;
      Device = nullptr;
      // rfind with position 0 is a prefix test, letter case included, and 7 is the length of both
      // "Family " and "Device ". A repeated heading adds a second entry, which lookups by name do
      // not reach.
      if (Head.rfind("Family ", 0) == 0) (Family = &C.Families.emplace_back())->Name = Trim(Head.substr(7));
      else if (Head.rfind("Device ", 0) == 0) (Device = &C.Devices.emplace_back())->Name = Trim(Head.substr(7));
      continue;
    }
    // Splits at the first equals sign, so a value may contain further ones. A line without one is
    // skipped.
    const size_t Eq = Line.find('=');
    if (Eq == std::string::npos) continue;
    const std::string Name = Trim(Line.substr(0, Eq)), Value = Trim(Line.substr(Eq + 1));
    if (Family) {
      // The numbers cut off are the prefix lengths: "String." is 7 long, "Boolean." and "Integer."
      // are 8. "Integer.Pins=64" is stored as Pins with the text "64", which is converted when it
      // is queried.
      if (Name == "Vendor") Family->Vendor = Value;
      else if (Name == "Devices") Family->Devices = Split(Value);
      else if (Name.rfind("String.", 0) == 0) Family->Strings.emplace_back(Name.substr(7), Value);
      else if (Name.rfind("Boolean.", 0) == 0) Family->Booleans.emplace_back(Name.substr(8), Value);
      else if (Name.rfind("Integer.", 0) == 0) Family->Integers.emplace_back(Name.substr(8), Value);
    } else if (Device) {
      // IdCode is read as hexadecimal, with or without a leading "$": "$2A41C093" is parsed from
      // its second character. An empty value gives 0, since index 0 of an empty string is its
      // terminating null.
      if (Name == "Family") Device->Family = Value;
      else if (Name == "Type") Device->Type = Value;
      else if (Name == "Display") Device->Display = Value;
      else if (Name == "IdCode")
        Device->IdCode = Cardinal(std::strtoul(Value.c_str() + (Value[0] == '$' ? 1 : 0), nullptr, 16));
    }
  }
  return C;
}

const TCatalogue& Catalogue() {
  // The file is read on the first call, and C++ runs this initialisation once even if threads race
  // to it. Later edits to the file are not seen until the library is loaded anew.
  static const TCatalogue C = Read(CatalogueFile());
  return C;
}

class TFamilyManager : public TCounted<TDefaultImpl_IDeviceFamilyManager<IDeviceFamilyManager>, IDeviceFamilyManager> {
public:
  HRESULT FamilyCount(Integer* R) override {
    *R = Integer(Catalogue().Families.size());
    return S_OK;
  }
  HRESULT GetFamily(const AnsiString& Name, IDeviceFamily** R) override { return Give(Catalogue().Family(Name), R); }
  HRESULT GetFamilyByIndex(Integer I, IDeviceFamily** R) override {
    const auto& Families = Catalogue().Families;
    // An index out of range is passed on as null, the same as an unknown name in GetFamily.
    return Give(I >= 0 && size_t(I) < Families.size() ? &Families[size_t(I)] : nullptr, R);
  }
  HRESULT GetListOfFamilies(WideString* R) override {
    std::vector<std::string> Names;
    for (const TFamilyData& F : Catalogue().Families) Names.push_back(F.Name);
    *R = Wide(Join(Names));
    return S_OK;
  }

private:
  static HRESULT Give(const TFamilyData* F, IDeviceFamily** R) {
    return Answer<IDeviceFamily>(F ? new TFamily(*F) : nullptr, R);
  }
};

/// The id code without the version bits (the chain's maker code 0x6E keeps them).
Cardinal Masked(Cardinal IdCode) { return ((IdCode >> 1) & 0x7FF) == 0x6E ? IdCode : IdCode & 0x0FFFFFFF; }

/// The one manager, which is its driver manager too; it lives as long as the library.
class TDeviceManager : public TDefaultImpl_IDeviceManager<IDeviceManager>,
                       public TDefaultImpl_IDriverManager<IDriverManager> {
public:
  // The object has two interface bases at different addresses, so each identifier needs its own
  // cast. IInterface resolves to the IDeviceManager side every time, which keeps the object's
  // identity stable. No reference is added, because the counts are constant.
  HRESULT QueryInterface(const GUID& IID, void** Obj) override {
    if (IID == IInterface::IID || IID == IDeviceManager::IID) *Obj = static_cast<IDeviceManager*>(this);
    else if (IID == IDriverManager::IID) *Obj = static_cast<IDriverManager*>(this);
    else *Obj = nullptr;
    return *Obj ? S_OK : E_NOINTERFACE;
  }
  // The object is a static, so a constant count keeps callers' releases from ever destroying it.
  Integer AddRef() override { return 1; }
  Integer Release() override { return 1; }
  HRESULT GetAllDevices(IInterfaceList** R) override { return Answer<IInterfaceList>(nullptr, R); }
  HRESULT GetDeviceInterface(const WideString&, ITesselDevice** R) override { return Answer<ITesselDevice>(nullptr, R); }
  HRESULT GetDeviceInformation(const WideString&, IDeviceInformation** R) override {
    return Answer<IDeviceInformation>(nullptr, R);
  }
  HRESULT GetDevice(const WideString&, ITesselDevice** R) override { return Answer<ITesselDevice>(nullptr, R); }
  HRESULT ReleaseDevice(ITesselDevice*) override { return S_OK; }
  HRESULT GetDefaultDevice(WideString* R) override {
    R->clear();
    return S_OK;
  }
  // Both sides are masked before comparing. A query for 0x1A41C093 finds a device listed as
  // 0x2A41C093, as both become 0x0A41C093; 0x15B2D0DD does not find 0x05B2D0DD, whose maker code
  // is 0x6E.
  HRESULT GetDeviceNamesForIdCode(Cardinal IdCode, WideString* R) override {
    std::vector<std::string> Names;
    for (const TDeviceData& D : Catalogue().Devices)
      if (Masked(D.IdCode) == Masked(IdCode)) Names.push_back(D.Name);
    *R = Wide(Join(Names));
    return S_OK;
  }
  HRESULT GetAllVendors(WideString* R) override {
    // Keeps the order of first appearance. Vendors spelt with different letter case count as
    // separate here, while GetFamiliesForVendor treats them as one.
    std::vector<std::string> Vendors;
    for (const TFamilyData& F : Catalogue().Families)
      if (std::find(Vendors.begin(), Vendors.end(), F.Vendor) == Vendors.end()) Vendors.push_back(F.Vendor);
    *R = Wide(Join(Vendors));
    return S_OK;
  }
  HRESULT GetFamiliesForVendor(const WideString& Vendor, WideString* R) override {
    std::vector<std::string> Names;
    for (const TFamilyData& F : Catalogue().Families)
      if (Lower(F.Vendor) == Lower(Narrow(Vendor))) Names.push_back(F.Name);
    *R = Wide(Join(Names));
    return S_OK;
  }
  HRESULT GetDevicesForFamily(const WideString& Family, WideString* R) override {
    // An unknown family gives an empty list and S_OK, not an error.
    const TFamilyData* F = Catalogue().Family(Narrow(Family));
    *R = Wide(F ? Join(F->Devices) : std::string());
    return S_OK;
  }
  HRESULT GetDeviceFamilyManager(IDeviceFamilyManager** R) override { return Answer(FFamilies.Get(), R); }
  // Collects the family names the devices give, without repeats, whether or not a section for that
  // family exists.
  HRESULT GetFamiliesForDeviceType(const WideString& Type, WideString* R) override {
    std::vector<std::string> Names;
    for (const TDeviceData& D : Catalogue().Devices)
      if (Lower(D.Type) == Lower(Narrow(Type)) && std::find(Names.begin(), Names.end(), D.Family) == Names.end())
        Names.push_back(D.Family);
    *R = Wide(Join(Names));
    return S_OK;
  }
  HRESULT GetDeviceCachedInfo(const WideString& Name, WideString& Path, WideString& Vendor, WideString& Family,
                              WideString& Display, WideString& Type, Cardinal& IdCode, Cardinal& MaskedIdCode,
                              Boolean* R) override {
    const TDeviceData* D = Catalogue().Device(Narrow(Name));
    *R = D != nullptr;
    // An unknown device still answers S_OK and leaves the other outputs untouched, so callers must
    // test *R first.
    if (!D) return S_OK;
    // The vendor is known only through the family; a device whose family has no section gets an
    // empty one.
    const TFamilyData* F = Catalogue().Family(D->Family);
    Path.clear();
    Vendor = Wide(F ? F->Vendor : std::string());
    Family = Wide(D->Family);
    Display = Wide(D->Display);
    Type = Wide(D->Type);
    IdCode = D->IdCode;
    MaskedIdCode = Masked(D->IdCode);
    return S_OK;
  }
  HRESULT CompareIdCodes(Cardinal A, Cardinal B, Boolean* R) override {
    *R = Masked(A) == Masked(B);
    return S_OK;
  }

private:
  ComPtr<IDeviceFamilyManager> FFamilies{new TFamilyManager};
};

}  // namespace

#define QW_ENTRY extern "C" __attribute__((visibility("default")))

QW_ENTRY HRESULT GetDeviceManager(IDeviceManager** Result) {
  // Built on the first call and shared by all later ones. The catalogue file is not read here but
  // by the first query that needs it.
  static TDeviceManager Manager;
  return Answer(static_cast<IDeviceManager*>(&Manager), Result);
}
