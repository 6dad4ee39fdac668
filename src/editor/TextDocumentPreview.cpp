// The text document's print preview (pages laid out under options the host gives) and the
// picture of its first page that the host shows as the document's preview.
#include <cmath>

#include "base/SafeCall.h"
#include "base/Strings.h"
#include "components/editor/Print.h"
#include "editor/TextDocument.h"
#include "editor/TextSource.h"
#include "editor/TextView.h"
#include "platform/Gdi.h"
#include "runtime/Param.h"
#include "runtime/System.h"

namespace qw {

using namespace RT_ClientServerInterface;

namespace {

// Lays out the active pane's text as a print job and draws its pages on a device context the
// caller supplies. PreparePreview turns a "Key=Value|Key=Value" string into the editor's print
// settings and builds FPreview from them. GetPageCount and DrawPage work on that job and raise an
// error when there is none; EndPreview drops it. GenerateDocumentPreview runs the same sequence
// itself for page 0 on an image's surface, so it replaces and then discards a preview that was
// still open.
constexpr std::pair<const char*, TEasyPaper> cPapers[] = {{"LETTER", epLetter},
                                                          {"LEGAL", epLegal},
                                                          {"EXECUTIVE", epExecutive},
                                                          {"A3", epA3},
                                                          {"A4", epA4},
                                                          {"A5", epA5},
                                                          {"ENVELOPE10", epEnvelope10},
                                                          {"ENVELOPEDL", epEnvelopeDL},
                                                          {"ENVELOPEC5", epEnvelopeC5},
                                                          {"ENVELOPEMONARCH", epEnvelopeMonarch}};

/// The option of a key that is present: set on "True" (any letter case), cleared on anything else.
void ReadOption(std::string_view Params, const char* Key, TPrintOption Option, TPrintOptions& Options) {
  // A key that is absent leaves the option as it stands, which may be the value an earlier preview
  // left behind.
  AnsiString Value;
  if (!GetState_ParameterFromString(Params, Key, Value)) return;
  if (SameText(Value, "True")) Options.Include(Option);
  else Options.Exclude(Option);
}

}  // namespace

HRESULT TTextDocument::PreparePreview(const WideString& Options) {
  return SafeCall([&] {
    // Only the first 257 bytes are looked at; a key that starts beyond them counts as absent.
    const AnsiString Params = WideToUtf8(Options).substr(0, 257);
    // S refers to the editor's own settings, not to a copy, so what is changed below outlasts this
    // call.
    TEasyPrintSettings& S = TEasyEdit::PrintSettings();
    AnsiString Value;
    if (GetState_ParameterFromString(Params, "PrintSelected", Value))
      S.Scope = SameText(Value, "True") ? pscSelection : pscAll;
    S.Header = FileName();
    S.Indent = 0;
    // Cleared before the keys are read: the printer font is used only when this string asks for
    // it, and the progress display has no key here, so it stays off.
    S.Options.Exclude(peUsePrinterFont);
    S.Options.Exclude(peShowProgress);
    ReadOption(Params, "Header", peHeader, S.Options);
    ReadOption(Params, "PageNumbers", pePageNumbers, S.Options);
    ReadOption(Params, "LineNumbers", peLineNumbers, S.Options);
    ReadOption(Params, "Syntax", peSyntax, S.Options);
    ReadOption(Params, "UseColor", peInColour, S.Options);
    ReadOption(Params, "WrapLines", peWrapLines, S.Options);
    ReadOption(Params, "UsePrinterFont", peUsePrinterFont, S.Options);
    // The font keys count only together with UsePrinterFont. An empty name or a size that is no
    // number keeps the setting.
    if (S.Options.Contains(peUsePrinterFont)) {
      if (GetState_ParameterFromString(Params, "FontName", Value) && !Value.empty()) S.FontName = Value;
      Integer Size = 0;
      if (GetState_ParameterFromString(Params, "FontSize", Value) && TryStrToInt(Trim(Value), Size)) S.FontSize = Size;
    }
    S.Paper = CurrentLocaleIsUS() ? epLetter : epA4;
    // The locale decides only when the key is absent. A name outside cPapers, such as "B5", gives
    // epOther, while "a4" still finds epA4.
    if (GetState_ParameterFromString(Params, "PaperSize", Value)) {
      S.Paper = epOther;
      for (auto [Name, Paper] : cPapers)
        if (SameText(Value, Name)) S.Paper = Paper;
    }
    S.Orientation =
        GetState_ParameterFromString(Params, "Orientation", Value) && Trim(Value) == "2" ? orLandscape : orPortrait;
    TTextView* Pane = ActivePane();
    // Word wrap in the pane wins over WrapLines=False.
    if (Pane->WordWrap) S.Options.Include(peWrapLines);
    if (const AnsiString& Name = Pane->TextSource()->FileName; !Name.empty()) S.Header = Name;
    FPreview = std::make_unique<TEasyPrintJob>(Pane->EditSource(), S);
  });
}

HRESULT TTextDocument::GetPageCount(Integer* Count) {
  return SafeCall([&] {
    if (!FPreview) throw Exception("No print preview was prepared.");
    *Count = FPreview->PageCount();
  });
}

HRESULT TTextDocument::DrawPage(Integer Index, HDC DC) {
  return SafeCall([&] {
    if (!FPreview) throw Exception("No print preview was prepared.");
    // Pages count from zero: a job of 3 pages accepts 0 to 2.
    if (Index < 0 || Index >= FPreview->PageCount()) throw Exception("The preview has no page %d.", {Index});
    // The page fills what the device context shows, in its logical units.
    TRect Target;
    // GetClipBox answers 0 on failure, and an empty clip has no width or height; in both cases the
    // page is drawn at its own size from the origin.
    if (GetClipBox(DC, &Target) == 0 || Target.Width() <= 0 || Target.Height() <= 0)
      Target = {0, 0, FPreview->PageSize().cx, FPreview->PageSize().cy};
    FPreview->DrawPage(Index, DC, Target);
  });
}

HRESULT TTextDocument::EndPreview() {
  return SafeCall([&] { FPreview.reset(); });
}

HRESULT TTextDocument::GenerateDocumentPreview(IPreviewImage* Image, Boolean* Result) {
  return SafeCall([&] {
    HDC DC = 0;
    OleCheck(Image->InitializeFullsizeDrawing(21000, 29700, &DC));
    // A4 in the surface's own resolution: the logical unit is a pixel of the image.
    SetMapMode(DC, MM_ANISOTROPIC);
    // Tenths of a millimetre times dots per inch, over 254 tenths to the inch: at 96 dpi the page
    // is 794 by 1123 units.
    const int Wx = int(std::lround(2100.0 * GetDeviceCaps(DC, LOGPIXELSX) / 254)),
              Wy = int(std::lround(2970.0 * GetDeviceCaps(DC, LOGPIXELSY) / 254));
    SetWindowExtEx(DC, Wx, Wy, nullptr);
    // Some devices may report a size of 0 mm, so at least 1 keeps the divisions below valid. 1920
    // pixels over 480 mm make 4 per mm, so 210 mm become 840.
    const int HorzSize = std::max(GetDeviceCaps(DC, HORZSIZE), 1), VertSize = std::max(GetDeviceCaps(DC, VERTSIZE), 1);
    SetViewportExtEx(DC, int(std::lround(210.0 * GetDeviceCaps(DC, HORZRES) / HorzSize)),
                     int(std::lround(297.0 * GetDeviceCaps(DC, VERTRES) / VertSize)), nullptr);
    // Each switch is spelled out because an absent key would keep what an earlier preview set, and
    // the paper would follow the locale.
    OleCheck(
        PreparePreview(u"Header=False|PageNumbers=False|LineNumbers=False|Syntax=True|UseColor=True|WrapLines=False|"
                       u"UsePrinterFont=False|PaperSize=A4"));
    const TRect Page{0, 0, Wx, Wy};
    HBRUSH White = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(DC, Page, White);
    DeleteObject(White);
    // DrawPage takes its target from the clip box in logical units, so the mapping has to be in
    // place by now.
    OleCheck(DrawPage(0, DC));
    OleCheck(EndPreview());
    OleCheck(Image->FinalizeFullsizeDrawing());
    *Result = true;
  });
}

}  // namespace qw
