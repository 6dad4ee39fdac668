/*
 * Checks unit conversions, length and angle texts, parsing, language tests, encoded text and the
 * system's locale and font providers. Much of this depends on process-wide state: the digit
 * settings, the installed locale and code page providers, and the LC_ALL variable. Small guard
 * objects change or save that state and put it back in their destructors, so one test does not
 * affect the next. The expected numbers rest on 10000 coordinate units to a mil and 0.0254 mm to a
 * mil.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "runtime/Assert.h"
#include "design/PCBProcs.h"

namespace qw {

using namespace RT_PCB;

namespace {

/// Restores the module-wide digit settings after a test changes them.
class TDigitsGuard {
public:
  ~TDigitsGuard() {
    SetFractionalDigits(eImperial, FMil);
    SetFractionalDigits(eMetric, FMM);
  }

private:
  // The settings are read when the guard is constructed, so it has to be declared before the test
  // changes them.
  Integer FMil = FractionalDigits(eImperial), FMM = FractionalDigits(eMetric);
};

/// A locale whose language the test chooses.
class TFixedLocale : public TLocaleProvider {
public:
  // FLanguage is declared before FOld and so is initialised first; the provider is installed only
  // once its answer is ready. The setter returns the previous provider, which the destructor
  // reinstalls, so nested providers must end in reverse order.
  explicit TFixedLocale(const char* Language) : FLanguage(Language), FOld(SetLocaleProvider(this)) {}
  ~TFixedLocale() override { SetLocaleProvider(FOld); }
  // Both arguments are ignored, so a question about another locale or another field also gets the
  // language name.
  AnsiString LocaleData(Cardinal, Cardinal) override { return FLanguage; }
  AnsiString DefaultLanguageName() override { return FLanguage; }

private:
  AnsiString FLanguage;
  TLocaleProvider* FOld;
};

/// A code page that marks what it converted, to show which texts pass through it.
class TMarkingCodePage : public TCodePageProvider {
public:
  TMarkingCodePage() : FOld(SetCodePageProvider(this)) {}
  ~TMarkingCodePage() override { SetCodePageProvider(FOld); }
  // The conversion itself is left to the provider that was installed before; only the angle
  // brackets are added.
  WideString ToWide(std::string_view S) override { return u"<" + FOld->ToWide(S) + u">"; }
  AnsiString FromWide(std::u16string_view S) override { return "<" + FOld->FromWide(S) + ">"; }

private:
  TCodePageProvider* FOld;
};

TEST(Units, Conversions) {
  EXPECT_DOUBLE_EQ(RealToMils(12345), 1.2345);
  EXPECT_DOUBLE_EQ(RealToMMs(10000), 0.0254);
  // The exact value is 1.2346, rounded here to the three imperial digits in force.
  EXPECT_DOUBLE_EQ(CoordToMils(12346), 1.235);
  // One unit is 0.00000254 mm, which vanishes at the metric digit setting. The full precision
  // variant on the next line keeps it.
  EXPECT_EQ(CoordToMMs(1), 0);
  EXPECT_DOUBLE_EQ(CoordToMMs_FullPrecision(1), 0.00000254);
  EXPECT_DOUBLE_EQ(CoordToMMs(254000), 0.64516);
  EXPECT_EQ(MilsToCoord(1.5), 15000);
  // 10 / 0.0254 * 10000 is 3937007.87, which is rounded to the nearest unit and not cut off.
  EXPECT_EQ(MMsToCoord(10), 3937008);
  EXPECT_EQ(MMsToCoord(0.0254), 10000);
  EXPECT_DOUBLE_EQ(MilsToRealCoord(2.5), 25000);
  EXPECT_NEAR(MMsToRealCoord(1), 393700.787, 0.001);
}

TEST(Units, FractionalDigits) {
  TDigitsGuard Guard;
  EXPECT_EQ(SetFractionalDigits(eMetric, 7), 5);
  EXPECT_EQ(FractionalDigits(eMetric), 5);
  EXPECT_EQ(SetFractionalDigits(eImperial, 2), 3);
  EXPECT_EQ(FractionalDigits(eImperial), 3);
  // The setter returns the value from before the call: it gives 3 here although 4 is then in
  // force, as the 1.2345 below shows. The earlier requests for 7 and 2 left the settings at 5 and
  // 3.
  EXPECT_EQ(SetFractionalDigits(eImperial, 4), 3);
  EXPECT_DOUBLE_EQ(CoordToMils(12345), 1.2345);
  SetFractionalDigits(eMetric, 3);
  EXPECT_EQ(CoordUnitToString(254000, eMetric), "0.645mm");
  EXPECT_THROW(SetFractionalDigits(TUnit(2), 4), EAssertionFailed);
}

TEST(Units, LengthTexts) {
  struct Case {
    Integer C;
    TUnit U;
    const char* Text;
  };
  const Case Cases[] = {
      {10000, eImperial, "1mil"},  {254000, eMetric, "0.64516mm"},     {0, eImperial, "0mil"},     {0, eMetric, "0mm"},
      {15, eImperial, "0.002mil"}, {-123456, eImperial, "-12.346mil"}, {3937008, eMetric, "10mm"},
  };
  // Trailing zeros are dropped, so 10000 gives "1mil". 15 units are 0.0015 mil and round up to
  // 0.002 at three digits.
  for (const Case& C : Cases) EXPECT_EQ(CoordUnitToString(C.C, C.U), C.Text) << C.C;
  EXPECT_EQ(RealUnitToString(12.5, eImperial), "0.001mil");
  // 12.5 units are 0.00125 mil. Three digits cut that to 0.001, and the two extra ones bring it
  // back in full.
  EXPECT_EQ(RealUnitToStringExtraDigits(12.5, eImperial, 2), "0.00125mil");
  EXPECT_EQ(GetStringFromRealEx(2), "2.00");
  EXPECT_EQ(GetStringFromRealEx(-0.125), "-0.13");  // half away from zero, as number text rounds
  // A square mil is 10000 * 10000 = 1e8 square units, so 1e10 makes 100.
  EXPECT_EQ(SqrCoordToUnitString(1e10, eImperial, 5), "100 sq. mils");
  EXPECT_EQ(SqrCoordToUnitString(2.5e9, eImperial, 3), "25 sq. mils");
  EXPECT_EQ(SqrCoordToUnitString(1e26, eImperial, 3), "1E18 sq. mils");  // sides beyond 32 bits
  EXPECT_EQ(SqrCoordToUnitString(MMsToRealCoord(2) * MMsToRealCoord(2), eMetric, 4), "4 sq. mm");
}

TEST(Units, ParsingLengths) {
  struct Case {
    const char* Text;
    TUnit Given;
    Integer C;
    TUnit U;
  };
  // A unit at the end of the text overrides the given one, and a text without one keeps it. In
  // "mm10" the unit is not at the end, so the number is unreadable and the given unit stays.
  const Case Cases[] = {
      {"10 mm", eImperial, 3937008, eMetric},
      {"25", eImperial, 250000, eImperial},
      {"25", eMetric, MMsToCoord(25), eMetric},
      {"mm10", eImperial, 0, eImperial},
      {"1.5mil", eMetric, 15000, eImperial},
      {" 2 MIL ", eMetric, 20000, eImperial},
      {"-0.5mm", eImperial, MMsToCoord(-0.5), eMetric},
      {"abc", eMetric, 0, eMetric},
      {"12x", eImperial, 0, eImperial},
      {"", eMetric, 0, eMetric},
  };
  for (const Case& C : Cases) {
    // Starts at a value that no case expects, so a result of 0 proves that the call wrote it.
    Integer Coord = 99;
    TUnit U = C.Given;
    StringToCoordUnit(C.Text, Coord, U);
    EXPECT_EQ(Coord, C.C) << C.Text;
    EXPECT_EQ(U, C.U) << C.Text;
  }
  double R = 5;
  TUnit U = eImperial;
  StringToRealUnit("12,5mm", R, U);
  // The comma is not taken as a decimal separator, so the number fails and becomes 0, yet the unit
  // is still read from the suffix.
  EXPECT_EQ(R, 0);
  EXPECT_EQ(U, eMetric);
  StringToRealUnit("0.0254mm", R, U);
  EXPECT_DOUBLE_EQ(R, 10000);

  AnsiString S = "12mil";
  // The result says whether the text is metric, and the suffix is cut off in either case. Only the
  // unit goes: "3 mm" below keeps its blank. Without a suffix the given unit decides.
  EXPECT_FALSE(MetricString(S, eMetric));
  EXPECT_EQ(S, "12");
  S = "3 mm";
  EXPECT_FALSE(ImperialString(S, eImperial));
  EXPECT_EQ(S, "3 ");
  S = "7";
  EXPECT_TRUE(ImperialString(S, eImperial));

  EXPECT_EQ(UnitStrToSqrCoords("100 sq.mils", eMetric), 1e10);
  // The side is converted first and then squared: 2 mm become 787402 whole units, so the area
  // carries the rounding of the side.
  EXPECT_EQ(UnitStrToSqrCoords("4sq.mm", eImperial), double(MMsToCoord(2)) * MMsToCoord(2));
  // Unreadable text counts as one square mil, 1e8 square units, and not as 0 as it does for
  // lengths.
  EXPECT_EQ(UnitStrToSqrCoords("nonsense", eImperial), 1e8);

  // Lengths beyond the coordinate range raise instead of wrapping around.
  Integer C;
  // 300000 mil would be 3e9 units, past the 32-bit limit of 2147483647.
  EXPECT_THROW(StringToCoordUnit("300000mil", C, U), ERangeError);
  EXPECT_THROW(MMsToCoord(1e300), EInvalidOp);
  StringToCoordUnit("INFmm", C, U);
  EXPECT_EQ(C, 0);
}

TEST(Units, Names) {
  EXPECT_EQ(UnitToString(eMetric), "Metric (mm)");
  EXPECT_EQ(UnitToString(eImperial), "Imperial (mil)");
  EXPECT_EQ(StringToUnit("metric (mm)"), eMetric);
  // The whole name has to match, apart from case. "Metric" alone does not, and an unknown name
  // falls back to imperial.
  EXPECT_EQ(StringToUnit("Metric"), eImperial);
  for (Integer S = eNoShape; S <= eRoundedRectangular; ++S) EXPECT_EQ(StringToShape(ShapeToString(TShape(S))), S);
  EXPECT_EQ(ShapeToString(eRoundedRectangular), "Rounded Rectangular");
  EXPECT_EQ(StringToShape("rotatedrect"), eRotatedRectShape);
  EXPECT_EQ(StringToShape("Hexagon"), eNoShape);
  EXPECT_EQ(DisplayModeToName(dmWireframe), "Wireframe");
}

TEST(Angles, NormalisingAndRotating) {
  // Both 0 and 360 are left as they are, and 720 becomes 360, not 0. For 1e12 the remainder is
  // 280, so the negative value ends at 80.
  const std::pair<double, double> Normal[] = {{0, 0},
                                              {360, 360},
                                              {361, 1},
                                              {-90, 270},
                                              {720, 360},
                                              {725, 5},
                                              {1e12, std::fmod(1e12, 360)},
                                              {-1e12, 360 - std::fmod(1e12, 360)}};
  for (auto [In, Out] : Normal) {
    double A = In;
    NormalizeAngle(A);
    EXPECT_NEAR(A, Out, 1e-6) << In;
  }
  EXPECT_DOUBLE_EQ(Degrees2Radians(450), M_PI / 2);
  EXPECT_DOUBLE_EQ(Degrees2Radians(-180), M_PI);

  struct Case {
    Integer X, Y, Xr, Yr;
    double Angle;
    Integer RX, RY;
  };
  // Positive angles turn counter-clockwise. For (7,3) around (5,1) the offset is (2,2); 90 degrees
  // make it (-2,2), which gives (3,3). At 45 degrees 7.07 is rounded to 7.
  const Case Cases[] = {
      {10, 0, 0, 0, 90, 0, 10},   {10, 0, 0, 0, 450, 0, 10},  {10, 0, 0, 0, 45, 7, 7},
      {10, 0, 0, 0, 180, -10, 0}, {10, 0, 0, 0, 270, 0, -10}, {10, 0, 0, 0, 0, 10, 0},
      {10, 0, 0, 0, 360, 10, 0},  {7, 3, 5, 1, 90, 3, 3},     {7, 3, 5, 1, -90, 7, -1},
  };
  for (const Case& C : Cases) {
    Integer X = C.X, Y = C.Y;
    RotateCoordsAroundXY(X, Y, C.Xr, C.Yr, C.Angle);
    EXPECT_EQ(X, C.RX) << C.Angle;
    EXPECT_EQ(Y, C.RY) << C.Angle;
  }
  // A difference of 0.0001 still counts as equal; the next line shows that slightly more does not.
  EXPECT_TRUE(CoordsEqual(1.0, 1.0001));
  EXPECT_FALSE(CoordsEqual(1.0, 1.00011));
}

TEST(DimensionTexts, Angles) {
  TFixedLocale English("English");
  struct Case {
    double Value;
    const char* Format;
    TDimensionUnit Unit;
    Integer Precision;
    const char* Text;
  };
  // The pattern decides how many parts appear: "10" shows whole degrees and drops the half,
  // further groups add minutes and seconds, and an unknown pattern gives degrees with their sign.
  // Minutes and seconds are padded to two digits. The precision applies to the seconds, or to the
  // value in radians.
  const Case Cases[] = {
      {30.5, "10*10*", eDegrees, 2, "30\u00B030'"},
      {30.5, "10", eDegrees, 2, "30"},
      {30.5, "", eDegrees, 2, ""},
      {30.5, "xyz", eDegrees, 2, "30\u00B0"},
      {10.0 + 5.0 / 60 + 7.25 / 3600, "10*10*10**", eDegrees, 2, "10\u00B005'07.25''"},
      {10.0 + 5.0 / 60 + 17.26 / 3600, "10*10*10**", eDegrees, 1, "10\u00B005'17.3''"},
      {180, "10", eRadians, 3, "3.142"},
      {180, "", eRadians, 3, ""},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(AngleToFormattedString(C.Value, C.Format, C.Unit, C.Precision, "<", ">", true),
              AnsiString("<") + C.Text + ">")
        << C.Format;
}

TEST(DimensionTexts, DegreeSignOfAsianTrueTypeTextsComesFromTheCodePage) {
  TFixedLocale Japanese("Japanese");
  TMarkingCodePage CodePage;
  // The marks appear around the degree sign only, and only with the TrueType flag set: the rest of
  // the text does not pass through the code page.
  EXPECT_EQ(AngleToFormattedString(30.5, "10*10*", eDegrees, 0, "", "", true), "30<\u00B0>30'");
  EXPECT_EQ(AngleToFormattedString(30.5, "10*10*", eDegrees, 0, "", "", false), "30\u00B030'");
}

TEST(DimensionTexts, CoordinatesRoundHalfToEven) {
  TDigitsGuard Guard;
  // Four digits make one step equal to one coordinate unit, so 2.5 and 3.5 are exact halves and go
  // to the even neighbours 2 and 4.
  SetFractionalDigits(eImperial, 4);
  const std::pair<double, const char*> Cases[] = {{2.5, "0.0002"}, {3.5, "0.0004"}, {-2.5, "-0.0002"}, {2.6, "0.0003"}};
  for (auto [Value, Text] : Cases)
    EXPECT_EQ(DistanceToFormattedString(Value, "10", eMils, 4, "", "", eImperial, eLinearDimension, false), Text);
}

TEST(DimensionTexts, Distances) {
  TFixedLocale English("English");
  struct Case {
    double Value;
    const char* Format;
    TDimensionUnit Unit;
    TUnit Display;
    const char* Text;
  };
  // The automatic unit follows the display unit and replaces the "mil" in the pattern. A fixed
  // unit ignores the display unit: 254000 units are 25.4 mil or 0.0254 in, shown as 0.03in. An
  // angle unit gives a distance of 0.00.
  const Case Cases[] = {
      {254000, "10 (mil)", eAutomaticUnit, eMetric, "0.65 (mm)"},
      {254000, "10 (mil)", eAutomaticUnit, eImperial, "25.40 (mil)"},
      {254000, "10mil", eInches, eMetric, "0.03in"},
      {2540000, "10mil", eCentimeters, eMetric, "0.65cm"},
      {254000, "10", eMils, eMetric, "25.40"},
      {254000, "", eMils, eMetric, ""},
      {254000, "other", eMils, eMetric, ""},
      {254000, "10mil", eDegrees, eMetric, "0.00"},
  };
  for (const Case& C : Cases)
    EXPECT_EQ(DistanceToFormattedString(C.Value, C.Format, C.Unit, 2, "", "", C.Display, eLinearDimension, false),
              C.Text)
        << C.Format << " " << C.Unit;
}

TEST(DimensionTexts, DiameterPrefix) {
  struct Case {
    const char* Language;
    bool TrueType;
    const char* Prefix;
    const char* Text;
  };
  // The sign depends on both language and font: Asian TrueType texts get a different character,
  // sent through the code page as the marks show. 100000 units are 10 mil, hence the 10.
  const Case Cases[] = {
      {"English", true, "", "\u00F8 10"},
      {"English", false, "abc", "\u00F8 10"},
      {"Chinese", false, "abc", "\u00F8 10"},
      {"Chinese", true, "", "<\u03A6> 10"},
      {"Korean", true, "\u00F8 R", "<\u03A6> R10"},          // keeps the given prefix from its third character
      {"Japanese", true, "\u4E00\u4E8C", "\u4E00\u4E8C10"},  // a first character above 248 stays
  };
  for (const Case& C : Cases) {
    TFixedLocale Locale(C.Language);
    TMarkingCodePage CodePage;
    EXPECT_EQ(DistanceToFormattedString(100000, "10", eMils, 0, C.Prefix, "", eImperial, eRadialDiameterDimension,
                                        C.TrueType),
              C.Text)
        << C.Language << " " << C.Prefix;
  }
}

TEST(Locale, LanguageTests) {
  const std::tuple<const char*, bool, bool, bool> Cases[] = {
      {"Japanese", true, false, true}, {"ENGLISH", false, true, false}, {"Korean", false, false, true},
      {"Chinese", false, false, true}, {"German", false, false, false},
  };
  for (auto [Language, Japanese, English, Asian] : Cases) {
    TFixedLocale L(Language);
    EXPECT_EQ(IsLocaleLanguageJapanese(), Japanese) << Language;
    EXPECT_EQ(IsLocaleLanguageEnglish(), English) << Language;
    EXPECT_EQ(IsLocaleLanguageAsian(), Asian) << Language;
  }
  // The fixed locales went out of scope with the loop, so these two lines ask the provider that
  // was installed before them.
  EXPECT_EQ(GetLocaleData(0x0411, LOCALE_SENGLANGUAGE), "Japanese");
  EXPECT_EQ(GetLocaleData(0x0409, LOCALE_SISO3166CTRYNAME), "US");
}

TEST(EncodedText, BothWays) {
  EXPECT_EQ(ConvertWideString2EncodedText(u"AB"), "65,66");
  EXPECT_EQ(ConvertWideString2EncodedText(u""), "");
  EXPECT_EQ(ConvertEncodedText2WideString("65,66"), u"AB");
  // The reader takes more than the writer produces: blanks separate numbers as well as commas, and
  // a number may stand in quotes.
  EXPECT_EQ(ConvertEncodedText2WideString("65 66,\"67\""), u"ABC");
  EXPECT_EQ(ConvertEncodedText2WideString(""), u"");
  // The second character lies beyond the 16-bit range and takes two UTF-16 units. Each unit is
  // written as its own number, and both must come back in order.
  WideString Odd = u"\u00B0\U0001F600x";
  EXPECT_EQ(ConvertEncodedText2WideString(ConvertWideString2EncodedText(Odd)), Odd);
  EXPECT_THROW(ConvertEncodedText2WideString("65,x"), EConvertError);
  TMarkingCodePage CodePage;
  EXPECT_EQ(StringToWideString("a"), u"<a>");
}

}  // namespace
}  // namespace qw

namespace qw {
namespace {

/// Sets an environment variable for a scope.
class TEnvGuard {
public:
  TEnvGuard(const char* Name, const char* Value) : FName(Name) {
    // The old value is copied because the setenv below may invalidate the pointer from getenv.
    // FHad tells a variable that was unset from one that was set to an empty text.
    if (const char* Old = std::getenv(Name)) FOld = Old, FHad = true;
    setenv(Name, Value, 1);
  }
  ~TEnvGuard() {
    if (FHad) setenv(FName, FOld.c_str(), 1);
    else unsetenv(FName);
  }

private:
  // Only the pointer is kept, so the name must outlive the guard; the tests pass string literals.
  const char* FName;
  std::string FOld;
  bool FHad = false;
};

TEST(SystemProviders, LocaleFromTheEnvironment) {
  const std::pair<const char*, const char*> Cases[] = {
      {"ja_JP.UTF-8", "Japanese"}, {"de_DE@euro", "German"}, {"C", "English"}, {"zh_TW", "Chinese"}};
  for (auto [Locale, Language] : Cases) {
    TEnvGuard Env("LC_ALL", Locale);
    // The language changes from case to case within one process, so the provider has to look at
    // the environment for each question and not keep its first answer. Encoding and modifier after
    // the language and country play no part.
    EXPECT_EQ(LocaleProvider().DefaultLanguageName(), Language) << Locale;
  }
  TEnvGuard Env("LC_ALL", "ko_KR.UTF-8");
  EXPECT_TRUE(IsLocaleLanguageAsian());
  EXPECT_EQ(GetLocaleData(LOCALE_USER_DEFAULT, LOCALE_SISO3166CTRYNAME), "KR");
}

TEST(SystemProviders, TrueTypeFacesFromTheFontSystem) {
  std::vector<WideString> Faces;
  ASSERT_TRUE(FontProvider().TrueTypeFaces(u"DejaVu Sans", Faces));
  ASSERT_FALSE(Faces.empty());  // fonts-dejavu-core is installed with the build tools
  for (const WideString& F : Faces) EXPECT_EQ(F, u"DejaVu Sans");
  Faces.clear();
  ASSERT_TRUE(FontProvider().TrueTypeFaces(u"", Faces));
  EXPECT_NE(std::find(Faces.begin(), Faces.end(), u"DejaVu Sans"), Faces.end());
  Faces.clear();
  ASSERT_TRUE(FontProvider().TrueTypeFaces(u"No Such Family", Faces));
  // An unknown family is not a failure: the call still returns true and the list stays empty, so
  // callers have to look at the list.
  EXPECT_TRUE(Faces.empty());
}

}  // namespace
}  // namespace qw
