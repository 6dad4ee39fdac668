// The published property lists that the plain instruments and their signal-bound namesakes
// share (for QW_PUBLISHED in the units' code files only).
#pragma once

#include "base/Published.h"

// Keeps lists of published properties and events as macros, so that several classes can publish
// the same names from one place. Each macro expands to Property and Event expressions parted by
// commas, with none at the end, so the user writes the comma before adding entries. The terminal,
// trackbar, knob and glyph button lists start from another list, so a change to the panel, slider
// or button list reaches them too. Outside QW_DIGITS_NUMBER_DECLS the entries carry no accessors,
// so each name has to match a property declared elsewhere. A line comment inside a macro would
// swallow the continued lines after it.
#define QW_PANEL_PROPS                                                                                             \
  Property("Align"), Property("Anchors"), Property("AutoSize").Default(false), Property("Constraints"),            \
      Property("DragCursor"), Property("DragMode"), Property("Enabled"), Property("Font"), Property("ParentFont"), \
      Property("ParentShowHint"), Property("PopupMenu"), Property("ShowHint"), Property("TabStop").Default(false), \
      Property("Visible"), Event("OnCanResize"), Event("OnClick"), Event("OnConstrainedResize"),                   \
      Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"),  \
      Event("OnEnter"), Event("OnExit"), Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"),           \
      Event("OnResize"), Event("OnStartDrag")

// No entry here states a Default, and there is no Align, Color or OnDblClick, so a class that
// wants one of these adds it after the list. GlyphStyle also stands in QW_RADIO_GROUP_PROPS, which
// has ItemIndex where this one has Checked.
#define QW_CHECK_PROPS                                                                                              \
  Property("Action"), Property("Alignment"), Property("Anchors"), Property("Caption"), Property("Checked"),         \
      Property("Constraints"), Property("DragCursor"), Property("DragMode"), Property("Enabled"), Property("Font"), \
      Property("GlyphStyle"), Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"),            \
      Property("ReadOnly"), Property("ShowHint"), Property("Visible"), Event("OnClick"), Event("OnContextPopup"),   \
      Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"), Event("OnMouseDown"), Event("OnMouseMove"),     \
      Event("OnMouseUp"), Event("OnStartDrag")

// Three entries state a Default: Alignment left, ParentColor true and ShowAccelChar true. These
// have to agree with what the constructor of a class using the list sets, because in VCL-style
// streaming a value equal to its default is left out of the form and the constructor's value
// stands when the form is read back. For example, a constructor that set ParentColor to false
// would turn a saved true into false on loading.
#define QW_LABEL_PROPS                                                                                                 \
  Property("Align"), Property("Alignment").Default(taLeftJustify), Property("Anchors"), Property("Caption"),           \
      Property("Color"), Property("Constraints"), Property("DragCursor"), Property("DragMode"), Property("Enabled"),   \
      Property("EllipsisPosition"), Property("FocusControl"), Property("Font"), Property("ParentColor").Default(true), \
      Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"),                                       \
      Property("ShowAccelChar").Default(true), Property("ShowHint"), Property("Transparent"), Property("Visible"),     \
      Event("OnClick"), Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"),        \
      Event("OnEndDrag"), Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnMouseEnter"),       \
      Event("OnMouseLeave"), Event("OnStartDrag")

// Covers the look and behaviour of a digit display but not the number shown, whose properties are
// in QW_DIGITS_NUMBER_PROPS. Alignment, AutoSize and Color state defaults, while ParentColor does
// not. There is no Font entry, and OnDigitClick is the one event that no other list here names.
#define QW_DIGITS_PROPS                                                                                               \
  Property("Alignment").Default(taLeftJustify), Property("Anchors"), Property("AutoSize").Default(true),              \
      Property("BackgroundOptions"), Property("Color").Default(clBtnFace), Property("Constraints"),                   \
      Property("Digits"), Property("DigitsInGroup"), Property("DragCursor"), Property("DragMode"),                    \
      Property("Enabled"), Property("Metrics"), Property("Options"), Property("ParentColor"),                         \
      Property("ParentShowHint"), Property("PopupMenu"), Property("ShowHint"), Property("Visible"), Event("OnClick"), \
      Event("OnContextPopup"), Event("OnDblClick"), Event("OnDigitClick"), Event("OnDragDrop"), Event("OnDragOver"),  \
      Event("OnEndDrag"), Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnMouseEnter"),      \
      Event("OnMouseLeave"), Event("OnStartDrag")

// Ties the three number properties to the accessors of Class and marks them Unpublished, so a base
// class can declare them without showing them. A class whose users should see them names them
// again through QW_DIGITS_NUMBER_PROPS. Class needs Value, MinValue and MaxValue with their Set
// methods, and since their addresses are taken without a cast, overloading one of them could make
// the expression ambiguous.
#define QW_DIGITS_NUMBER_DECLS(Class)                                            \
  Property("Value", &Class::Value, &Class::SetValue).Unpublished(),              \
      Property("MinValue", &Class::MinValue, &Class::SetMinValue).Unpublished(), \
      Property("MaxValue", &Class::MaxValue, &Class::SetMaxValue).Unpublished()
// Names the properties of QW_DIGITS_NUMBER_DECLS again, now without Unpublished or accessors, and
// adds NumberType, Precision and Radix. Those three are not in the declaring macro, so the class
// or an ancestor has to declare them by other means.
#define QW_DIGITS_NUMBER_PROPS                                                                                  \
  Property("Value"), Property("MinValue"), Property("MaxValue"), Property("NumberType"), Property("Precision"), \
      Property("Radix")

// Common ground of the trackbar and the knob, which both start from this list. Align, Color,
// ParentColor and AutoSize are left to QW_TRACKBAR_PROPS. ParentFont has a default of false, which
// no other list here states, so a slider that follows its parent's font has a changed value to
// store. HideInstrumentControlProperties takes Increment and ScaleVisible out of the inspector,
// though both stay published.
#define QW_SLIDER_PROPS                                                                                               \
  Property("Discrete"), Property("Font"), Property("Increment"), Property("LargeTicks"), Property("MaxValue"),        \
      Property("MediumTicks"), Property("MinValue"), Property("Numbers"), Property("ParentFont").Default(false),      \
      Property("ScaleVisible"), Property("ShowToolTip"), Property("SmallTicks"), Property("Value"),                   \
      Property("ValueIncrement"), Event("OnChange"), Event("OnGetHintText"), Event("OnGetScaleLabel"),                \
      Property("Anchors"), Property("Constraints"), Property("DragCursor"), Property("DragMode"),                     \
      Property("ParentShowHint"), Property("PopupMenu"), Property("ShowHint"), Property("Visible"), Event("OnClick"), \
      Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"), Event("OnMouseDown"),        \
      Event("OnMouseMove"), Event("OnMouseUp"), Event("OnStartDrag")

// The slider list ends without a comma, so the one after it is needed. Color and ParentColor are
// published here, yet HideInstrumentControlProperties hides both names for classes derived from
// TCustomInstrumentSlider, so a form can carry them while the inspector leaves them out.
#define QW_TRACKBAR_PROPS                                                                              \
  QW_SLIDER_PROPS, Property("AutoSize").Default(true), Property("HandleSize"), Property("Horizontal"), \
      Property("Align"), Property("Color").Default(clBtnFace), Property("ParentColor").Default(true)

// Unlike the trackbar list, this one publishes no Align, Color, ParentColor or AutoSize. An entry
// that both kinds of slider should get belongs in QW_SLIDER_PROPS, where one line serves the two.
#define QW_KNOB_PROPS                                                                                            \
  QW_SLIDER_PROPS, Property("KnobColor"), Property("KnobSize"), Property("Sensitivity"), Property("SideLength"), \
      Property("Style"), Property("TickStartRadius")

// Margin is a different property from Margins, which HideInstrumentControlProperties hides for
// gauges, so this one stays in the inspector. BigTicks is hidden there too and is not part of this
// list; the ticks published are LargeTicks, MediumTicks and SmallTicks. Only AutoSize states a
// default, and there is no Align.
#define QW_GAUGE_PROPS                                                                                                \
  Property("Anchors"), Property("AutoSize").Default(true), Property("BackgroundOptions"), Property("Color"),          \
      Property("Constraints"), Property("DragCursor"), Property("DragMode"), Property("DrawMode"),                    \
      Property("Enabled"), Property("EndAngle"), Property("Font"), Property("InactiveColor"), Property("LargeTicks"), \
      Property("Margin"), Property("Max"), Property("MediumTicks"), Property("Min"), Property("Needle"),              \
      Property("Numbers"), Property("Options"), Property("ParentColor"), Property("ParentFont"),                      \
      Property("ParentShowHint"), Property("PopupMenu"), Property("Position"), Property("Radius"),                    \
      Property("ShowHint"), Property("SmallTicks"), Property("StartAngle"), Property("Visible"), Event("OnClick"),    \
      Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"),     \
      Event("OnGetScaleLabel"), Event("OnMouseDown"), Event("OnMouseEnter"), Event("OnMouseLeave"),                   \
      Event("OnMouseMove"), Event("OnMouseUp"), Event("OnStartDrag")

/// The plate's list without Align, the three Show properties of its displays and Style, whose
/// defaults differ between the plain plate and the one forms carry.
#define QW_BACKGROUND_PANEL_PROPS                                                                                    \
  Property("Alignment"), Property("Anchors"), Property("Constraints"), Property("CoreName"), Property("DragCursor"), \
      Property("DragMode"), Property("Enabled"), Property("Font"), Property("JtagID"), Property("ParentFont"),       \
      Property("ParentShowHint"), Property("PopupMenu"), Property("PortID"), Property("Primary"),                    \
      Property("ShowGrooves"), Property("ShowHint"), Property("ShowMountingHoles"), Property("Title"),               \
      Property("Visible"), Event("OnCanResize"), Event("OnClick"), Event("OnConstrainedResize"),                     \
      Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"),    \
      Event("OnEnter"), Event("OnExit"), Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"),             \
      Event("OnPaint"), Event("OnResize"), Event("OnStartDrag")

// Color defaults to 0 and ParentColor to false, where the trackbar list has clBtnFace and true, so
// a graph has a background of its own instead of its parent's. The two defaults have to be changed
// together, since in the VCL a true ParentColor replaces Color with the parent's. There is no
// Signals entry, and TGraphSignalsEdit looks for that name, so a multi-graph class has to publish
// it in addition.
#define QW_GRAPH_PROPS                                                                                                \
  Property("Align"), Property("Anchors"), Property("BackgroundOptions"), Property("Color").Default(0),                \
      Property("Constraints"), Property("DragCursor"), Property("DragMode"), Property("Enabled"), Property("Grid"),   \
      Property("HighThreshold"), Property("LowThreshold"), Property("Margin"), Property("Max"), Property("Min"),      \
      Property("ParentColor").Default(false), Property("ParentShowHint"), Property("Polling"), Property("PopupMenu"), \
      Property("Shift"), Property("ShowHint"), Property("Visible"), Event("OnClick"), Event("OnContextPopup"),        \
      Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"), Event("OnMouseDown"),        \
      Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnStartDrag")

// TabStop defaults to false, as in QW_PANEL_PROPS, while the scroll bar, list box and edit lists
// have true. A group thus has a changed value to store only when its TabStop is turned on.
#define QW_RADIO_GROUP_PROPS                                                                                       \
  Property("Background"), Property("GlyphStyle"), Property("ItemIndex"), Property("Items"),                        \
      Property("LEDClickAction"), Property("Align"), Property("Anchors"), Property("Constraints"),                 \
      Property("DragCursor"), Property("DragMode"), Property("Enabled"), Property("Font"), Property("ParentFont"), \
      Property("ParentShowHint"), Property("PopupMenu"), Property("ShowHint"), Property("TabOrder"),               \
      Property("TabStop").Default(false), Property("Visible"), Event("OnClick"), Event("OnContextPopup"),          \
      Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"), Event("OnEnter"),         \
      Event("OnExit"), Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseDown"), Event("OnMouseMove"),   \
      Event("OnMouseUp"), Event("OnStartDrag")

// The colours can be reached in two ways: BarColor, BarMiddleColor and BarEndColor read and write
// the first, middle and last stop of ActiveColors, and BarInactiveColor the first stop of
// InactiveColors. Setting BarColor to red thus changes stop 0 of the gradient as well. Min, Max
// and Position are doubles and state no Default here; IsMinStored, IsMaxStored and
// IsPositionStored compare them with 0, 100 and 50, so a Position of 50 counts as unchanged.
#define QW_PROGRESS_PROPS                                                                                             \
  Property("ActiveColors"), Property("InactiveColors"), Property("BarColor"), Property("BarMiddleColor"),             \
      Property("BarEndColor"), Property("BarInactiveColor"), Property("ColorScheme"), Property("BackgroundOptions"),  \
      Property("Margin").Default(2), Property("Metrics"), Property("Max"), Property("Min"), Property("Position"),     \
      Property("Options"), Property("Orientation"), Property("Align"), Property("Anchors"), Property("Color"),        \
      Property("Constraints"), Property("DragCursor"), Property("DragMode"), Property("Enabled"),                     \
      Property("ParentColor").Default(true), Property("ParentShowHint"), Property("PopupMenu"), Property("ShowHint"), \
      Property("Visible"), Event("OnClick"), Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"),       \
      Event("OnDragOver"), Event("OnEndDrag"), Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"),        \
      Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnStartDrag")

// BackgroundOptions is the one entry beyond ordinary placement, colour, hint, drag and mouse
// entries. ParentColor defaults to true while Color states no default, the same pairing as in the
// label and progress lists, so a background follows its parent's colour unless told otherwise.
#define QW_BACKGROUND_PROPS                                                                                           \
  Property("BackgroundOptions"), Property("Align"), Property("Anchors"), Property("Color"), Property("Constraints"),  \
      Property("DragCursor"), Property("DragMode"), Property("Enabled"), Property("ParentColor").Default(true),       \
      Property("ParentShowHint"), Property("PopupMenu"), Property("ShowHint"), Property("Visible"), Event("OnClick"), \
      Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"), Event("OnEndDrag"),     \
      Event("OnMouseDown"), Event("OnMouseMove"), Event("OnMouseUp"), Event("OnMouseEnter"), Event("OnMouseLeave"),   \
      Event("OnStartDrag")

// Takes over the whole panel list, including its false defaults for AutoSize and TabStop. An entry
// added to QW_PANEL_PROPS reaches the terminal as well, so one that suits plain panels only should
// go into the panel class's own code.
#define QW_TERMINAL_PROPS                                                                                     \
  QW_PANEL_PROPS, Property("CaretStyle"), Property("DisplayStyle"), Property("Options"), Property("RxColor"), \
      Property("ScrollBack"), Property("TxColor"), Event("OnTransmitChar")

// Class is passed in because Font is stored only when that class's IsFontStored says so.
// IsFontStored has to be a member that can be reached from where the macro is expanded, or taking
// its address does not compile.
#define QW_BUTTON_PROPS(Class)                                                                                      \
  Property("Action"), Property("AllowAllUp"), Property("Anchors"), Property("Backlight"), Property("Caption"),      \
      Property("Down"), Property("Enabled"), Property("Font").Stored(&Class::IsFontStored), Property("GroupIndex"), \
      Property("ParentFont"), Property("ParentShowHint"), Property("PopupMenu"), Property("ShowHint"),              \
      Property("Visible"), Event("OnClick"), Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"),     \
      Event("OnDragOver"), Event("OnEndDrag"), Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseDown"),  \
      Event("OnMouseMove"), Event("OnMouseUp"), Event("OnStartDrag")

// Hands Class on to QW_BUTTON_PROPS, so a glyph button needs an IsFontStored as well. Backlight
// itself comes from the button list, BacklightColor only from this one.
#define QW_GLYPH_BUTTON_PROPS(Class)                                                                                 \
  QW_BUTTON_PROPS(Class), Property("BacklightColor"), Property("CaptionGlowIntensity"), Property("CaptionLEDStyle"), \
      Property("Glyph"), Property("IsLED"), Property("NumGlyphs")

// Publishes OnChange and OnScroll but no OnClick, OnDblClick, OnMouseDown, OnMouseMove or
// OnMouseUp, so form code that follows the bar listens to the first two. TabStop defaults to true,
// which goes with the key events listed here.
#define QW_SCROLLBAR_PROPS                                                                                            \
  Property("Align"), Property("Anchors"), Property("Color"), Property("Constraints"), Property("DragCursor"),         \
      Property("DragMode"), Property("Enabled"), Property("Kind"), Property("LargeChange"), Property("Max"),          \
      Property("Min"), Property("PageSize"), Property("ParentShowHint"), Property("PopupMenu"), Property("Position"), \
      Property("ShowHint"), Property("SmallChange"), Property("TabOrder"), Property("TabStop").Default(true),         \
      Property("Visible"), Event("OnContextPopup"), Event("OnChange"), Event("OnDragDrop"), Event("OnDragOver"),      \
      Event("OnEndDrag"), Event("OnEnter"), Event("OnExit"), Event("OnKeyDown"), Event("OnKeyPress"),                 \
      Event("OnKeyUp"), Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnScroll"), Event("OnStartDrag")

#define QW_LIST_BOX_PROPS(Class)                                                                                     \
  Property("Align"), Property("AllowGrayed"), Property("AlphaNumericSorting"), Property("Anchors"),                  \
      Property("AutoComplete"), Property("AutoCompleteDelay"), Property("CheckStyle"), Property("Columns"),          \
      Property("Constraints"), Property("DragCursor"), Property("DragMode"), Property("Enabled"),                    \
      Property("ExtendedSelect"), Property("Font").Stored(&Class::IsFontStored), Property("ItemHeight"),             \
      Property("Items"), Property("MultiSelect"), Property("ParentFont"), Property("ParentShowHint"),                \
      Property("PopupMenu"), Property("ScrollBars"), Property("ShowHint"), Property("Sorted"), Property("TabOrder"), \
      Property("TabStop").Default(true), Property("UseCheckBoxes"), Property("Visible"), Event("OnClick"),           \
      Event("OnClickCheck"), Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"), Event("OnDragOver"), \
      Event("OnEndDrag"), Event("OnEnter"), Event("OnExit"), Event("OnKeyDown"), Event("OnKeyPress"),                \
      Event("OnKeyUp"), Event("OnMouseDown"), Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseMove"),    \
      Event("OnMouseUp"), Event("OnStartDrag")

// The only list here that names Cursor, with crDefault as its default, so a form stores a cursor
// only when another one is chosen. AutoSize and TabStop default to true, the opposite of the panel
// list, so entries cannot be copied between the two without looking at their defaults. Color and
// ParentColor are not listed.
#define QW_EDIT_PROPS                                                                                               \
  Property("Align"), Property("Anchors"), Property("AutoSelect"), Property("AutoSize").Default(true),               \
      Property("CharCase"), Property("Constraints"), Property("Cursor").Default(crDefault), Property("DragCursor"), \
      Property("DragMode"), Property("Enabled"), Property("Font"), Property("HideSelection"), Property("HotTrack"), \
      Property("MaxLength"), Property("OEMConvert"), Property("ParentFont"), Property("ParentShowHint"),            \
      Property("PasswordChar"), Property("PopupMenu"), Property("ReadOnly"), Property("ShowHint"),                  \
      Property("TabOrder"), Property("TabStop").Default(true), Property("Text"), Property("Visible"),               \
      Event("OnChange"), Event("OnClick"), Event("OnContextPopup"), Event("OnDblClick"), Event("OnDragDrop"),       \
      Event("OnDragOver"), Event("OnEndDrag"), Event("OnEnter"), Event("OnExit"), Event("OnKeyDown"),               \
      Event("OnKeyPress"), Event("OnKeyUp"), Event("OnMouseEnter"), Event("OnMouseLeave"), Event("OnMouseDown"),    \
      Event("OnMouseMove"), Event("OnMouseUp"), Event("OnStartDrag")
