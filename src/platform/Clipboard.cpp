// The clipboard: formats of bytes, the two text formats offered as each other, private formats.
#include <map>

#include "base/Strings.h"
#include "platform/DisplayBackend.h"
#include "platform/UiClock.h"
#include "platform/WindowSystem.h"

namespace qw {

namespace {

// The one clipboard state behind the functions here; Lock guards its fields. A thread claims it
// through Open and OpenThread, and the calls that read or change Data's bytes check that claim.
// Lock is not recursive, so it is released before calls to the display, to a window or to
// GetClipboardData.
struct TClipboard {
  std::mutex Lock;
  bool Open = false;
  Cardinal OpenThread = 0;
  HWND OpenWnd = 0;
  HWND Owner = 0;
  std::map<UINT, std::string> Data;
  bool Changed = false;  // while open: the display's clipboard must hear of the new text
};

TClipboard& Clip() {
  static TClipboard C;
  return C;
}

// The caller must hold C.Lock.
bool OpenedHere(TClipboard& C) { return C.Open && C.OpenThread == UiThreadId(); }

// UTF-16 text as little-endian bytes with the terminating zero, and back.
std::string Utf16Bytes(std::string_view Utf8) {
  WideString W = Utf8ToWide(Utf8);
  std::string Out;
  for (char16_t U : W) {
    // Low byte first: U+20AC is stored as AC 20.
    Out += char(U & 0xFF);
    Out += char(U >> 8);
  }
  // Even an empty text yields two zero bytes, so it never looks like missing data.
  Out.append(2, '\0');
  return Out;
}

WideString FromBytes16(const std::string& B) {
  WideString S;
  // The bound skips a lone trailing byte. Reading also ends at the first zero unit, so 41 00 00 00
  // gives "A".
  for (size_t I = 0; I + 1 < B.size(); I += 2) {
    // The Byte casts stop a negative char from spreading its sign bits over the other half of the
    // unit.
    char16_t U = char16_t(Byte(B[I]) | (Byte(B[I + 1]) << 8));
    if (!U) break;
    S += U;
  }
  return S;
}

}  // namespace

// Fails only while another thread has the clipboard open; the same thread may open it again and
// then replaces OpenWnd. The claim made in the first block keeps other threads from changing Data
// while Lock is released for the import.
BOOL OpenClipboard(HWND Owner) {
  TClipboard& C = Clip();
  {
    std::lock_guard<std::mutex> G(C.Lock);
    if (C.Open && C.OpenThread != UiThreadId()) return 0;
    C.Open = true;
    C.OpenThread = UiThreadId();
    C.OpenWnd = Owner;
    C.Changed = false;
  }
  // Text another program put on the display's clipboard replaces ours.
  if (ws::TDisplayBackend* D = ws::Display())
    if (std::optional<std::string> Text = D->ImportClipboard()) {
      std::lock_guard<std::mutex> G(C.Lock);
      // The import drops every stored format, private ones too, and leaves no owner. Changed stays
      // false, so the text is not published back on closing.
      C.Data.clear();
      C.Data[CF_TEXT] = *Text + '\0';
      C.Owner = 0;
    }
  return 1;
}

BOOL CloseClipboard() {
  TClipboard& C = Clip();
  bool Changed;
  {
    std::lock_guard<std::mutex> G(C.Lock);
    if (!OpenedHere(C)) return 0;
    Changed = C.Changed;
  }
  // Publishing comes before Open is cleared, because GetClipboardData answers only while this
  // thread has the clipboard open.
  if (ws::TDisplayBackend* D = ws::Display(); D && Changed) {
    std::optional<std::string> Text;
    // No text at all leaves Text unset, while an empty text is one zero byte and is published as
    // an empty string.
    if (std::string Bytes = GetClipboardData(CF_TEXT); !Bytes.empty()) Text = std::string(Bytes.c_str());
    D->PublishClipboard(Text);
  }
  std::lock_guard<std::mutex> G(C.Lock);
  C.Open = false;
  return 1;
}

BOOL EmptyClipboard() {
  TClipboard& C = Clip();
  HWND Previous;
  {
    std::lock_guard<std::mutex> G(C.Lock);
    if (!OpenedHere(C)) return 0;
    C.Data.clear();
    C.Changed = true;
    Previous = C.Owner;
    C.Owner = C.OpenWnd;
  }
  // Sent after Lock is released, since the old owner's handler may call clipboard functions and
  // would otherwise deadlock.
  if (Previous && Previous != C.OpenWnd) SendMessage(Previous, WM_DESTROYCLIPBOARD, 0, 0);
  return 1;
}

BOOL SetClipboardData(UINT Format, const void* Data, size_t Size) {
  TClipboard& C = Clip();
  std::lock_guard<std::mutex> G(C.Lock);
  // Format 0 is refused because EnumClipboardFormats uses it for both start and end.
  if (!OpenedHere(C) || !Format) return 0;
  std::string Bytes(static_cast<const char*>(Data), Data ? Size : 0);
  // Text formats always end with their terminating zero.
  if (Format == CF_TEXT || Format == CF_OEMTEXT) {
    if (Bytes.empty() || Bytes.back() != '\0') Bytes += '\0';
  } else if (Format == CF_UNICODETEXT) {
    // A UTF-16 text needs whole units: 41 00 42 loses its last byte and then gains 00 00.
    if (Bytes.size() % 2) Bytes.pop_back();
    if (Bytes.size() < 2 || Bytes[Bytes.size() - 1] || Bytes[Bytes.size() - 2]) Bytes.append(2, '\0');
  }
  C.Data[Format] = std::move(Bytes);
  C.Changed = true;
  return 1;
}

// An exact match wins, and only then is another text format converted. An empty result means that
// nothing fits or that this thread has not opened the clipboard.
std::string GetClipboardData(UINT Format) {
  TClipboard& C = Clip();
  std::lock_guard<std::mutex> G(C.Lock);
  if (!OpenedHere(C)) return {};
  auto It = C.Data.find(Format);
  if (It != C.Data.end()) return It->second;
  if (Format == CF_UNICODETEXT) {
    for (UINT F : {CF_TEXT, CF_OEMTEXT})
      if (auto T = C.Data.find(F); T != C.Data.end()) return Utf16Bytes(std::string_view(T->second.c_str()));
  } else if (Format == CF_TEXT || Format == CF_OEMTEXT) {
    auto T = C.Data.find(CF_UNICODETEXT);
    if (T == C.Data.end()) T = C.Data.find(Format == CF_TEXT ? CF_OEMTEXT : CF_TEXT);
    if (T != C.Data.end()) {
      // The two byte formats hold the same kind of bytes, so they pass unchanged.
      if (T->first != CF_UNICODETEXT) return T->second;
      return WideToUtf8(FromBytes16(T->second)) + '\0';
    }
  }
  return {};
}

// Works without opening the clipboard.
BOOL IsClipboardFormatAvailable(UINT Format) {
  bool Text = Format == CF_TEXT || Format == CF_UNICODETEXT || Format == CF_OEMTEXT;
  if (ws::TDisplayBackend* D = ws::Display(); D && Text && D->ForeignClipboard()) return 1;
  TClipboard& C = Clip();
  std::lock_guard<std::mutex> G(C.Lock);
  if (C.Data.count(Format)) return 1;
  bool Have = C.Data.count(CF_TEXT) || C.Data.count(CF_UNICODETEXT) || C.Data.count(CF_OEMTEXT);
  return Have && Text;
}

UINT RegisterClipboardFormat(const char* Name) { return RegisterAtomName(Name); }

int GetClipboardFormatName(UINT Format, char* Buffer, int Max) {
  std::string Name;
  if (!Buffer || Max <= 0 || !AtomName(Format, Name)) return 0;
  // Max includes the terminating zero: "Private" with Max 4 gives "Pri" and returns 3.
  int N = std::min(int(Name.size()), Max - 1);
  Name.copy(Buffer, size_t(N));
  Buffer[N] = 0;
  return N;
}

namespace {

// Stored formats come in ascending order, then the text formats GetClipboardData can convert to.
// The caller holds Lock.
std::vector<UINT> Formats(TClipboard& C) {
  std::vector<UINT> F;
  for (auto& [K, V] : C.Data) F.push_back(K);
  bool Text = C.Data.count(CF_TEXT) || C.Data.count(CF_UNICODETEXT) || C.Data.count(CF_OEMTEXT);
  if (Text)
    for (UINT T : {CF_TEXT, CF_OEMTEXT, CF_UNICODETEXT})
      if (!C.Data.count(T)) F.push_back(T);
  return F;
}

}  // namespace

// Pass 0 to start and then the last answer; 0 ends the walk. An unknown format also gives 0.
UINT EnumClipboardFormats(UINT Format) {
  TClipboard& C = Clip();
  std::lock_guard<std::mutex> G(C.Lock);
  if (!OpenedHere(C)) return 0;
  std::vector<UINT> F = Formats(C);
  if (Format == 0) return F.empty() ? 0 : F.front();
  for (size_t I = 0; I + 1 < F.size(); ++I)
    if (F[I] == Format) return F[I + 1];
  return 0;
}

// Convertible formats count too: one stored text alone makes 3.
int CountClipboardFormats() {
  TClipboard& C = Clip();
  std::lock_guard<std::mutex> G(C.Lock);
  return int(Formats(C).size());
}

HWND GetClipboardOwner() {
  TClipboard& C = Clip();
  std::lock_guard<std::mutex> G(C.Lock);
  return C.Owner;
}

}  // namespace qw
