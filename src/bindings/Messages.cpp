// The window-message unit for scripts: the message records (TMessage, TMSHMouseWheel and the
// TWM records) and the message numbers of windows and of the standard controls.
//
// A record is the sixteen bytes of a message as the class library lays it out, little-endian:
// the number (bytes 0-3), the two parameters (4-7 and 8-11) and the result (12-15). Its fields
// are places in those bytes, several names sharing one place where the record has a variant
// part; a setter writes the low bytes of the value it is given, as many as the field is wide,
// and nothing else. MessageArg and MessageResult carry a record to and from the native message
// of the window system; NewKeyMessage and ReadBackMessage carry an event's message (a form's
// shortcut key) to a script's handler and back.
#include "bindings/MessageRecords.h"

#include <cstring>

#include "bindings/Binding.h"
#include "bindings/Units.h"
#include "platform/Messages.h"

namespace qw {

namespace bind {

// The four words widen differently: the number and the first parameter pass through Cardinal, so
// their top bit stays part of the value, while the second parameter and the result keep their
// sign. StoreMessage goes the other way. A message stored and then read here comes back unchanged
// as long as its Msg and WParam fit 32 unsigned bits and its LParam and Result fit 32 signed bits.
TMessage NativeMessage(const TMessageBytes& Record) {
  // Reads the four bytes that start at byte At of the record. It checks no bound, so At must be 12
  // at the most; the calls below use 0, 4, 8 and 12, which together cover all sixteen bytes once.
  auto Long = [&](size_t At) {
    Integer V;
    // The bytes are copied and not read through an Integer pointer, because Bytes is a plain byte
    // array: it promises no four-byte alignment, and reading it as another type would break the
    // aliasing rules of C++. The copy takes the bytes in the machine's own order, so the
    // little-endian layout of the record needs a little-endian machine.
    std::memcpy(&V, Record.Bytes + At, 4);
    // The word leaves here signed. Whoever needs it unsigned has to convert it to Cardinal before
    // it is widened; once it has been widened as a signed value, its top bit has already been
    // copied into the upper half.
    return V;
  };
  // M starts without values of its own from here, so each of the four assignments below is needed;
  // a field left out would not hold what the record says.
  TMessage M;
  // The number goes through Cardinal for the same reason as the first parameter below: it is a
  // plain unsigned number, and the bytes 00 01 00 00 give 0x0100, WM_KEYDOWN in the table of
  // constants.
  M.Msg = UINT(Cardinal(Long(0)));
  // Cardinal comes first so that a wider WPARAM is filled up with zeros. The bytes FF FF FF FF at
  // 4 give 4294967295; without the inner conversion the sign would be copied upwards, and a 64-bit
  // WPARAM would hold sixty-four one bits, another value for whoever compares it.
  M.WParam = WPARAM(Cardinal(Long(4)));
  // The sign is kept on purpose here. A point left of and above the origin, X -8 and Y -16, lies
  // in the record as F8 FF F0 FF, which is the word 0xFFF0FFF8 or -983048; it stays -983048 in an
  // LPARAM of any width, and its two low words still give -8 and -16.
  M.LParam = LPARAM(Long(8));
  // Results can be negative as well: a handler that answers a hit test with -1, the value for a
  // transparent window, leaves FF FF FF FF at 12, and the window system must get -1 back and not
  // 4294967295.
  M.Result = LRESULT(Long(12));
  return M;
}

// Overwrites the whole record, so nothing of its earlier content survives, not even in bytes for
// which the record type has no named field. Each value is cut to its low 32 bits, since the record
// has no room for more; a caller whose parameters may be wider must not expect the upper half to
// return through NativeMessage.
void StoreMessage(TMessageBytes& Record, const TMessage& M) {
  // The order of this array is the layout of the record: index 0 lands at byte 0, 1 at 4, 2 at 8
  // and 3 at 12, the places NativeMessage reads. For the message 0x0100 with the first parameter
  // 0x41 the record begins 00 01 00 00 41 00 00 00. Changing the order here means changing the
  // offsets there and in the field table.
  const Integer Words[4] = {Integer(M.Msg), Integer(M.WParam), Integer(M.LParam), Integer(M.Result)};
  // Four words of four bytes are exactly the sixteen bytes of the record, so the copy fills Bytes
  // to its end and does not pass it. A fifth word would write beyond the array, as the size is
  // taken from Words and not from the record.
  std::memcpy(Record.Bytes, Words, sizeof Words);
}

// The pointer that comes back leads into the wrapper's own record and not to a copy. What a caller
// stores through it, for example with StoreMessage, is what the script then reads from its
// variable. It is valid only while the wrapper object lives, so it should be used within the call
// and not kept.
TMessageBytes* MessageArg(const Variant& Value) {
  // Takes the object out of the script's value as a plain pointer. Nothing is released in this
  // function, so the pointer is only borrowed from whatever keeps the object alive.
  TObject* Obj = detail::RecordObject(Value);
  // This test has to stand before the cast. A dynamic_cast of a null pointer gives null too, so
  // without it a script that passes nil would end in the cast error below instead of handing the
  // caller a null pointer. Callers therefore have to check for null before they pass the record to
  // NativeMessage.
  if (!Obj) return nullptr;
  // The cast goes to the common base, so a record of any type passes: a TWMKey is accepted where a
  // TMessage is expected, which works because they all hold the same sixteen bytes and differ only
  // in the names of their fields. The test uses the C++ type, since the script classes made by
  // TMessageRecordOf name TDCRecordWrapper as their parent and not TMessageRecord.
  if (auto* Wrapper = dynamic_cast<TMessageRecord*>(Obj)) return &Wrapper->Record;
  // Reached only with an object that is no message record. No return follows, so the function
  // relies on this call leaving by raising the error.
  RaiseIntfCastError();
}

}  // namespace bind

namespace {

using namespace bind;

// How the bytes of a field are read and written. The names serve twice: QW_RECORD_FIELD takes the
// type column of the field table both as an enumerator of TPlace and as the text of the type name
// in the entry, so renaming one here also changes the type name scripts are given. Being a scoped
// enumeration, it does not hide the real types Cardinal, Integer, Word and Byte in the code below.
enum class TPlace : Byte { Cardinal, Integer, Word, Smallint, LongBool, WordBool, Char, Byte };

/// A field of Type at byte At of a message record.
template <TPlace Type, unsigned At>
struct TField {
  // The bytes the field takes up: four for Cardinal, Integer and LongBool, one for Char and Byte,
  // and two for what remains, which is Word, Smallint and WordBool. A kind added to TPlace falls
  // into the two-byte group unless it is named here, and both Raw and Set copy exactly this many
  // bytes.
  static constexpr unsigned Width = Type == TPlace::Cardinal || Type == TPlace::Integer || Type == TPlace::LongBool ? 4
                                    : Type == TPlace::Char || Type == TPlace::Byte                                 ? 1
                                                                                                                   : 2;
  // Stops the compilation when a row of the field table would reach past the record, so Raw and
  // Set need no check at run time. An Integer at 12 ends at 16 and passes; an Integer at 14 would
  // end at 18 and fail. Overlaps are not tested, as fields may share bytes.
  static_assert(At + Width <= sizeof(TMessageBytes::Bytes));
  // The bits of the field as an unsigned number with zeros above them, whatever the kind. Get
  // builds on this and alone decides about sign, truth value or character. Since the bytes are
  // copied, At may be any byte that passes the check above, aligned or not.
  static Cardinal Raw(const TMessageRecord* Self) {
    // The zero is needed: a field of one or two bytes fills only the low part of V, and the rest
    // would otherwise be left without a defined value. The comparison with zero for WordBool
    // depends on it.
    Cardinal V = 0;
    // The first byte in memory becomes the lowest byte of V on a little-endian machine, so the
    // bytes F8 FF of a two-byte field give 0x0000FFF8, that is 65528 and not yet -8.
    std::memcpy(&V, Self->Record.Bytes + At, Width);
    return V;
  }
  // Getter for the entry that Field makes. It takes the base class and not the single record type,
  // so fields of the same kind at the same byte share one function: the Msg fields of TMessage and
  // TWMKey are both TField<TPlace::Cardinal, 0>.
  static Variant Get(TMessageRecord* Self) {
    const Cardinal V = Raw(Self);
    // Type is a constant of the template, so one instance takes the same branch each time. The
    // branches differ in the C++ type they hand to Variant, and that type decides which value the
    // script sees for the same bits.
    switch (Type) {
      // Four bytes without sign: FF FF FF FF reads as 4294967295, where the Integer case below
      // gives -1 for the same bytes.
      case TPlace::Cardinal: return Variant(V);
      case TPlace::Integer: return Variant(Integer(V));
      // Cuts nothing away, since Raw leaves the upper half at zero; the conversion is there to
      // give the variant a 16-bit unsigned type. F8 FF reads as 65528.
      case TPlace::Word: return Variant(Word(V));
      // The conversion to the 16-bit signed type brings the sign back that Raw left out: 65528
      // becomes 65528 - 65536 = -8. Mouse positions need this, as they are negative left of or
      // above the origin; read as a Word, such a point would seem to lie far to the right.
      case TPlace::Smallint: return Variant(SmallInt(V));
      // Both widths share one test because Raw has cleared the bytes above a WordBool. Any bit
      // counts as true, so the 1 that the window system usually sends and the all-ones pattern
      // that Set writes read alike. Comparing with one fixed value instead would miss one of them.
      case TPlace::LongBool:
      case TPlace::WordBool: return Variant(V != 0);
      // Gives a string of exactly one character, also for a zero byte, which becomes a string of
      // length one that holds the character 0 and not an empty string.
      case TPlace::Char: return Variant(AnsiString(1, AnsiChar(V)));
      // The type is written with its namespace, which sets it apart at a glance from the
      // enumerator TPlace::Byte in the same line; the value is 0 to 255.
      case TPlace::Byte: return Variant(qw::Byte(V));
    }
    // Reached only if TPlace gains a kind that has no case above; the script would then read an
    // empty variant for such a field.
    return Variant();
  }
  // Setter for the entry that Field makes. It first turns the value into 32 bits and then copies
  // as many of the low bytes as the field is wide. Neighbouring fields keep their bytes, while
  // fields that share these bytes change with them: after WParamLo is set to 5 in a TMessage whose
  // WParam was 0x00020001, WParam reads 0x00020005.
  static void Set(TMessageRecord* Self, const Variant& Value) {
    // The conversions below all read V, what DerefVariant makes of the argument, and none goes
    // back to Value; a branch added for a new kind should do the same.
    const Variant& V = DerefVariant(Value);
    // Left without a value because exactly one of the three branches that follow is compiled into
    // an instance, and each of them assigns all 32 bits.
    Cardinal Bits;
    // True is written as all ones over the full width, FF FF for a WordBool and FF FF FF FF for a
    // LongBool, as the class library stores true in these types. An Integer field over the same
    // four bytes would read -1, not 1. The choice is made with if constexpr, so an instance
    // contains only the conversion that its kind needs, and a numeric field never asks the variant
    // for a character or a truth value.
    if constexpr (Type == TPlace::LongBool || Type == TPlace::WordBool) Bits = V.AsBoolean() ? ~0u : 0u;
    else if constexpr (Type == TPlace::Char) Bits = Cardinal(qw::Byte(VariantToChar(V)));
    else Bits = Cardinal(V.AsInt64());
    // Takes the low bytes of Bits, which stand first on a little-endian machine. A value too large
    // for the field is cut without an error: 0x12345 written to a Word stores 45 23 and reads back
    // as 0x2345. Numbers come by way of 64 bits, so that both -1 and 4294967295 can be given for a
    // four-byte field; both store FF FF FF FF.
    std::memcpy(Self->Record.Bytes + At, &Bits, Width);
  }
};

// Makes the table entry of one field of the record class W. The row for CharCode of TWMKey, a Word
// at 4, arrives here as Field<WTWMKey, TPlace::Word, 4> with the texts "CharCode" and "Word". Kind
// and byte are template arguments, so the entry needs no data beside its two accessor functions,
// and a bad offset is already caught by the compiler.
template <class W, TPlace Type, unsigned At>
constexpr TEntry Field(const char* Name, const char* TypeName) {
  // The property is made for TMessageRecord, the class the accessors take, because Record is
  // reached through that base. At this point the entry says nothing yet about which record type
  // the field belongs to.
  TEntry E = Property<TMessageRecord, &TField<Type, At>::Get, &TField<Type, At>::Set>(Name, TypeName);
  // Nothing else in this function uses W, so without this line the entries named Msg of the
  // different record types could not be told apart by their owner. The address of StaticClass is
  // stored and the function is not called, which leaves the class description to be made when
  // somebody first asks for it.
  E.Owner = &W::StaticClass;
  return E;
}

// The record types in the order of their names; then each one's fields: name, type and the byte
// where the field starts.
// clang-format off
#define QW_MESSAGE_RECORDS(X) \
  X(TMessage) X(TMSHMouseWheel) X(TWMActivate) X(TWMActivateApp) X(TWMAskCBFormatName) X(TWMCancelMode) \
  X(TWMChangeCBChain) X(TWMChangeUIState) X(TWMChar) X(TWMCharToItem) X(TWMChildActivate) \
  X(TWMChooseFont_GetLogFont) X(TWMClear) X(TWMClose) X(TWMCommand) X(TWMCompacting) X(TWMCompareItem) \
  X(TWMContextMenu) X(TWMCopy) X(TWMCopyData) X(TWMCreate) X(TWMCtlColor) X(TWMCtlColorBtn) X(TWMCtlColorDlg) \
  X(TWMCtlColorEdit) X(TWMCtlColorListbox) X(TWMCtlColorMsgbox) X(TWMCtlColorScrollbar) X(TWMCtlColorStatic) \
  X(TWMCut) X(TWMDDE_Ack) X(TWMDDE_Advise) X(TWMDDE_Data) X(TWMDDE_Execute) X(TWMDDE_Initiate) X(TWMDDE_Poke) \
  X(TWMDDE_Request) X(TWMDDE_Terminate) X(TWMDDE_Unadvise) X(TWMDeadChar) X(TWMDeleteItem) X(TWMDestroy) \
  X(TWMDestroyClipboard) X(TWMDevModeChange) X(TWMDisplayChange) X(TWMDrawClipboard) X(TWMDrawItem) \
  X(TWMDropFiles) X(TWMEnable) X(TWMEndSession) X(TWMEnterIdle) X(TWMEnterMenuLoop) X(TWMEraseBkgnd) \
  X(TWMExitMenuLoop) X(TWMFontChange) X(TWMGetDlgCode) X(TWMGetFont) X(TWMGetHotKey) X(TWMGetIcon) \
  X(TWMGetMinMaxInfo) X(TWMGetText) X(TWMGetTextLength) X(TWMHelp) X(TWMHotKey) X(TWMHScroll) \
  X(TWMHScrollClipboard) X(TWMIconEraseBkgnd) X(TWMInitDialog) X(TWMInitMenu) X(TWMInitMenuPopup) X(TWMKey) \
  X(TWMKeyDown) X(TWMKeyUp) X(TWMKillFocus) X(TWMLButtonDblClk) X(TWMLButtonDown) X(TWMLButtonUp) \
  X(TWMMButtonDblClk) X(TWMMButtonDown) X(TWMMButtonUp) X(TWMMDIActivate) X(TWMMDICascade) X(TWMMDICreate) \
  X(TWMMDIDestroy) X(TWMMDIGetActive) X(TWMMDIIconArrange) X(TWMMDIMaximize) X(TWMMDINext) \
  X(TWMMDIRefreshMenu) X(TWMMDIRestore) X(TWMMDISetMenu) X(TWMMDITile) X(TWMMeasureItem) X(TWMMenuChar) \
  X(TWMMenuSelect) X(TWMMouse) X(TWMMouseActivate) X(TWMMouseMove) X(TWMMouseWheel) X(TWMMove) X(TWMMoving) \
  X(TWMNCActivate) X(TWMNCCalcSize) X(TWMNCCreate) X(TWMNCDestroy) X(TWMNCHitMessage) X(TWMNCHitTest) \
  X(TWMNCLButtonDblClk) X(TWMNCLButtonDown) X(TWMNCLButtonUp) X(TWMNCMButtonDblClk) X(TWMNCMButtonDown) \
  X(TWMNCMButtonUp) X(TWMNCMouseMove) X(TWMNCPaint) X(TWMNCRButtonDblClk) X(TWMNCRButtonDown) \
  X(TWMNCRButtonUp) X(TWMNextDlgCtl) X(TWMNoParams) X(TWMNotify) X(TWMNotifyFormat) X(TWMPaint) \
  X(TWMPaintClipboard) X(TWMPaintIcon) X(TWMPaletteChanged) X(TWMPaletteIsChanging) X(TWMParentNotify) \
  X(TWMPaste) X(TWMPower) X(TWMPrint) X(TWMPrintClient) X(TWMQueryDragIcon) X(TWMQueryEndSession) \
  X(TWMQueryNewPalette) X(TWMQueryOpen) X(TWMQueryUIState) X(TWMQueueSync) X(TWMQuit) X(TWMRButtonDblClk) \
  X(TWMRButtonDown) X(TWMRButtonUp) X(TWMRenderAllFormats) X(TWMRenderFormat) X(TWMScroll) X(TWMSetCursor) \
  X(TWMSetFocus) X(TWMSetFont) X(TWMSetHotKey) X(TWMSetIcon) X(TWMSetRedraw) X(TWMSetText) X(TWMSettingChange) \
  X(TWMShowWindow) X(TWMSize) X(TWMSizeClipboard) X(TWMSpoolerStatus) X(TWMStyleChange) X(TWMStyleChanged) \
  X(TWMStyleChanging) X(TWMSysChar) X(TWMSysColorChange) X(TWMSysCommand) X(TWMSysDeadChar) X(TWMSysKeyDown) \
  X(TWMSysKeyUp) X(TWMSystemError) X(TWMTimeChange) X(TWMTimer) X(TWMUIState) X(TWMUndo) X(TWMUpdateUIState) \
  X(TWMVKeyToItem) X(TWMVScroll) X(TWMVScrollClipboard) X(TWMWindowPosChanged) X(TWMWindowPosChanging) \
  X(TWMWindowPosMsg) X(TWMWinIniChange)

// One row for each field: record, name, kind and first byte. Rows of a record may overlap, and
// then show the same bytes in another form: in a TMessage with WParam 0x00020001, WParamLo at 4
// reads 1 and WParamHi at 6 reads 2. The record must also stand in QW_MESSAGE_RECORDS, otherwise
// its wrapper class has no name and the row does not compile. Bytes without a row are still
// carried by NativeMessage and StoreMessage. Put no line comment between the rows: the backslash
// at its end would draw the next row into the comment.
#define QW_MESSAGE_FIELDS(F) \
  F(TMessage, Msg, Cardinal, 0) F(TMessage, WParam, Integer, 4) F(TMessage, LParam, Integer, 8) \
  F(TMessage, Result, Integer, 12) F(TMessage, WParamLo, Word, 4) F(TMessage, WParamHi, Word, 6) \
  F(TMessage, LParamLo, Word, 8) F(TMessage, LParamHi, Word, 10) F(TMessage, ResultLo, Word, 12) \
  F(TMessage, ResultHi, Word, 14) \
  F(TMSHMouseWheel, Msg, Cardinal, 0) F(TMSHMouseWheel, WheelDelta, Integer, 4) \
  F(TMSHMouseWheel, XPos, Smallint, 8) F(TMSHMouseWheel, YPos, Smallint, 10) \
  F(TMSHMouseWheel, Result, Integer, 12) \
  F(TWMActivate, Msg, Cardinal, 0) F(TWMActivate, Active, Word, 4) F(TWMActivate, Minimized, WordBool, 6) \
  F(TWMActivate, Result, Integer, 12) \
  F(TWMActivateApp, Msg, Cardinal, 0) F(TWMActivateApp, Active, LongBool, 4) \
  F(TWMActivateApp, ThreadId, Integer, 8) F(TWMActivateApp, Result, Integer, 12) \
  F(TWMAskCBFormatName, Msg, Cardinal, 0) F(TWMAskCBFormatName, NameLen, Word, 4) \
  F(TWMAskCBFormatName, Unused, Word, 6) F(TWMAskCBFormatName, Result, Integer, 12) \
  F(TWMCancelMode, Msg, Cardinal, 0) F(TWMCancelMode, Result, Integer, 12) \
  F(TWMChangeCBChain, Msg, Cardinal, 0) F(TWMChangeCBChain, Result, Integer, 12) \
  F(TWMChangeUIState, Msg, Cardinal, 0) F(TWMChangeUIState, Action, Word, 4) \
  F(TWMChangeUIState, Flags, Word, 6) F(TWMChangeUIState, Unused, Integer, 8) \
  F(TWMChar, Msg, Cardinal, 0) F(TWMChar, CharCode, Word, 4) F(TWMChar, Unused, Word, 6) \
  F(TWMChar, KeyData, Integer, 8) F(TWMChar, Result, Integer, 12) \
  F(TWMCharToItem, Msg, Cardinal, 0) F(TWMCharToItem, Key, Word, 4) F(TWMCharToItem, CaretPos, Word, 6) \
  F(TWMCharToItem, Result, Integer, 12) \
  F(TWMChildActivate, Msg, Cardinal, 0) F(TWMChildActivate, Result, Integer, 12) \
  F(TWMChooseFont_GetLogFont, Msg, Cardinal, 0) F(TWMChooseFont_GetLogFont, Unused, Integer, 4) \
  F(TWMChooseFont_GetLogFont, Result, Integer, 12) \
  F(TWMClear, Msg, Cardinal, 0) F(TWMClear, Result, Integer, 12) \
  F(TWMClose, Msg, Cardinal, 0) F(TWMClose, Result, Integer, 12) \
  F(TWMCommand, Msg, Cardinal, 0) F(TWMCommand, ItemID, Word, 4) F(TWMCommand, NotifyCode, Word, 6) \
  F(TWMCommand, Result, Integer, 12) \
  F(TWMCompacting, Msg, Cardinal, 0) F(TWMCompacting, CompactRatio, Integer, 4) \
  F(TWMCompacting, Unused, Integer, 8) F(TWMCompacting, Result, Integer, 12) \
  F(TWMCompareItem, Msg, Cardinal, 0) F(TWMCompareItem, Result, Integer, 12) \
  F(TWMContextMenu, Msg, Cardinal, 0) F(TWMContextMenu, XPos, Smallint, 8) \
  F(TWMContextMenu, YPos, Smallint, 10) F(TWMContextMenu, Result, Integer, 12) \
  F(TWMCopy, Msg, Cardinal, 0) F(TWMCopy, Result, Integer, 12) \
  F(TWMCopyData, Msg, Cardinal, 0) F(TWMCopyData, Result, Integer, 12) \
  F(TWMCreate, Msg, Cardinal, 0) F(TWMCreate, Unused, Integer, 4) F(TWMCreate, Result, Integer, 12) \
  F(TWMCtlColor, Msg, Cardinal, 0) F(TWMCtlColor, Result, Integer, 12) \
  F(TWMCtlColorBtn, Msg, Cardinal, 0) F(TWMCtlColorBtn, Result, Integer, 12) \
  F(TWMCtlColorDlg, Msg, Cardinal, 0) F(TWMCtlColorDlg, Result, Integer, 12) \
  F(TWMCtlColorEdit, Msg, Cardinal, 0) F(TWMCtlColorEdit, Result, Integer, 12) \
  F(TWMCtlColorListbox, Msg, Cardinal, 0) F(TWMCtlColorListbox, Result, Integer, 12) \
  F(TWMCtlColorMsgbox, Msg, Cardinal, 0) F(TWMCtlColorMsgbox, Result, Integer, 12) \
  F(TWMCtlColorScrollbar, Msg, Cardinal, 0) F(TWMCtlColorScrollbar, Result, Integer, 12) \
  F(TWMCtlColorStatic, Msg, Cardinal, 0) F(TWMCtlColorStatic, Result, Integer, 12) \
  F(TWMCut, Msg, Cardinal, 0) F(TWMCut, Result, Integer, 12) \
  F(TWMDDE_Ack, Msg, Cardinal, 0) F(TWMDDE_Ack, App, Word, 8) F(TWMDDE_Ack, Topic, Word, 10) \
  F(TWMDDE_Ack, Result, Integer, 12) F(TWMDDE_Ack, PackedVal, Integer, 8) \
  F(TWMDDE_Advise, Msg, Cardinal, 0) F(TWMDDE_Advise, PackedVal, Integer, 8) \
  F(TWMDDE_Advise, Result, Integer, 12) \
  F(TWMDDE_Data, Msg, Cardinal, 0) F(TWMDDE_Data, PackedVal, Integer, 8) F(TWMDDE_Data, Result, Integer, 12) \
  F(TWMDDE_Execute, Msg, Cardinal, 0) F(TWMDDE_Execute, Commands, Cardinal, 8) \
  F(TWMDDE_Execute, Result, Integer, 12) \
  F(TWMDDE_Initiate, Msg, Cardinal, 0) F(TWMDDE_Initiate, App, Word, 8) F(TWMDDE_Initiate, Topic, Word, 10) \
  F(TWMDDE_Initiate, Result, Integer, 12) \
  F(TWMDDE_Poke, Msg, Cardinal, 0) F(TWMDDE_Poke, PackedVal, Integer, 8) F(TWMDDE_Poke, Result, Integer, 12) \
  F(TWMDDE_Request, Msg, Cardinal, 0) F(TWMDDE_Request, Format, Word, 8) F(TWMDDE_Request, Item, Word, 10) \
  F(TWMDDE_Request, Result, Integer, 12) \
  F(TWMDDE_Terminate, Msg, Cardinal, 0) F(TWMDDE_Terminate, Unused, Integer, 8) \
  F(TWMDDE_Terminate, Result, Integer, 12) \
  F(TWMDDE_Unadvise, Msg, Cardinal, 0) F(TWMDDE_Unadvise, Format, Word, 8) F(TWMDDE_Unadvise, Item, Word, 10) \
  F(TWMDDE_Unadvise, Result, Integer, 12) \
  F(TWMDeadChar, Msg, Cardinal, 0) F(TWMDeadChar, CharCode, Word, 4) F(TWMDeadChar, Unused, Word, 6) \
  F(TWMDeadChar, KeyData, Integer, 8) F(TWMDeadChar, Result, Integer, 12) \
  F(TWMDeleteItem, Msg, Cardinal, 0) F(TWMDeleteItem, Result, Integer, 12) \
  F(TWMDestroy, Msg, Cardinal, 0) F(TWMDestroy, Result, Integer, 12) \
  F(TWMDestroyClipboard, Msg, Cardinal, 0) F(TWMDestroyClipboard, Result, Integer, 12) \
  F(TWMDevModeChange, Msg, Cardinal, 0) F(TWMDevModeChange, Unused, Integer, 4) \
  F(TWMDevModeChange, Result, Integer, 12) \
  F(TWMDisplayChange, Msg, Cardinal, 0) F(TWMDisplayChange, BitsPerPixel, Integer, 4) \
  F(TWMDisplayChange, Width, Word, 8) F(TWMDisplayChange, Height, Word, 10) \
  F(TWMDisplayChange, Result, Integer, 12) \
  F(TWMDrawClipboard, Msg, Cardinal, 0) F(TWMDrawClipboard, Result, Integer, 12) \
  F(TWMDrawItem, Msg, Cardinal, 0) F(TWMDrawItem, Result, Integer, 12) \
  F(TWMDropFiles, Msg, Cardinal, 0) F(TWMDropFiles, Drop, Cardinal, 4) F(TWMDropFiles, Unused, Integer, 8) \
  F(TWMDropFiles, Result, Integer, 12) \
  F(TWMEnable, Msg, Cardinal, 0) F(TWMEnable, Enabled, LongBool, 4) F(TWMEnable, Unused, Integer, 8) \
  F(TWMEnable, Result, Integer, 12) \
  F(TWMEndSession, Msg, Cardinal, 0) F(TWMEndSession, EndSession, LongBool, 4) \
  F(TWMEndSession, Unused, Integer, 8) F(TWMEndSession, Result, Integer, 12) \
  F(TWMEnterIdle, Msg, Cardinal, 0) F(TWMEnterIdle, Source, Integer, 4) F(TWMEnterIdle, Result, Integer, 12) \
  F(TWMEnterMenuLoop, Msg, Cardinal, 0) F(TWMEnterMenuLoop, IsTrackPopupMenu, LongBool, 4) \
  F(TWMEnterMenuLoop, Unused, Integer, 8) F(TWMEnterMenuLoop, Result, Integer, 12) \
  F(TWMEraseBkgnd, Msg, Cardinal, 0) F(TWMEraseBkgnd, Unused, Integer, 8) \
  F(TWMEraseBkgnd, Result, Integer, 12) \
  F(TWMExitMenuLoop, Msg, Cardinal, 0) F(TWMExitMenuLoop, IsTrackPopupMenu, LongBool, 4) \
  F(TWMExitMenuLoop, Unused, Integer, 8) F(TWMExitMenuLoop, Result, Integer, 12) \
  F(TWMFontChange, Msg, Cardinal, 0) F(TWMFontChange, Result, Integer, 12) \
  F(TWMGetDlgCode, Msg, Cardinal, 0) F(TWMGetDlgCode, Result, Integer, 12) \
  F(TWMGetFont, Msg, Cardinal, 0) F(TWMGetFont, Result, Integer, 12) \
  F(TWMGetHotKey, Msg, Cardinal, 0) F(TWMGetHotKey, Result, Integer, 12) \
  F(TWMGetIcon, Msg, Cardinal, 0) F(TWMGetIcon, BigIcon, LongBool, 4) F(TWMGetIcon, Unused, Integer, 8) \
  F(TWMGetIcon, Result, Integer, 12) \
  F(TWMGetMinMaxInfo, Msg, Cardinal, 0) F(TWMGetMinMaxInfo, Unused, Integer, 4) \
  F(TWMGetMinMaxInfo, Result, Integer, 12) \
  F(TWMGetText, Msg, Cardinal, 0) F(TWMGetText, TextMax, Integer, 4) F(TWMGetText, Result, Integer, 12) \
  F(TWMGetTextLength, Msg, Cardinal, 0) F(TWMGetTextLength, Result, Integer, 12) \
  F(TWMHelp, Msg, Cardinal, 0) F(TWMHelp, Unused, Integer, 4) F(TWMHelp, Result, Integer, 12) \
  F(TWMHotKey, Msg, Cardinal, 0) F(TWMHotKey, HotKey, Integer, 4) F(TWMHotKey, Unused, Integer, 8) \
  F(TWMHotKey, Result, Integer, 12) \
  F(TWMHScroll, Msg, Cardinal, 0) F(TWMHScroll, ScrollCode, Smallint, 4) F(TWMHScroll, Pos, Smallint, 6) \
  F(TWMHScroll, Result, Integer, 12) \
  F(TWMHScrollClipboard, Msg, Cardinal, 0) F(TWMHScrollClipboard, ScrollCode, Word, 8) \
  F(TWMHScrollClipboard, Pos, Word, 10) F(TWMHScrollClipboard, Result, Integer, 12) \
  F(TWMIconEraseBkgnd, Msg, Cardinal, 0) F(TWMIconEraseBkgnd, Unused, Integer, 8) \
  F(TWMIconEraseBkgnd, Result, Integer, 12) \
  F(TWMInitDialog, Msg, Cardinal, 0) F(TWMInitDialog, InitParam, Integer, 8) \
  F(TWMInitDialog, Result, Integer, 12) \
  F(TWMInitMenu, Msg, Cardinal, 0) F(TWMInitMenu, Unused, Integer, 8) F(TWMInitMenu, Result, Integer, 12) \
  F(TWMInitMenuPopup, Msg, Cardinal, 0) F(TWMInitMenuPopup, Pos, Smallint, 8) \
  F(TWMInitMenuPopup, SystemMenu, WordBool, 10) F(TWMInitMenuPopup, Result, Integer, 12) \
  F(TWMKey, Msg, Cardinal, 0) F(TWMKey, CharCode, Word, 4) F(TWMKey, Unused, Word, 6) \
  F(TWMKey, KeyData, Integer, 8) F(TWMKey, Result, Integer, 12) \
  F(TWMKeyDown, Msg, Cardinal, 0) F(TWMKeyDown, CharCode, Word, 4) F(TWMKeyDown, Unused, Word, 6) \
  F(TWMKeyDown, KeyData, Integer, 8) F(TWMKeyDown, Result, Integer, 12) \
  F(TWMKeyUp, Msg, Cardinal, 0) F(TWMKeyUp, CharCode, Word, 4) F(TWMKeyUp, Unused, Word, 6) \
  F(TWMKeyUp, KeyData, Integer, 8) F(TWMKeyUp, Result, Integer, 12) \
  F(TWMKillFocus, Msg, Cardinal, 0) F(TWMKillFocus, Unused, Integer, 8) F(TWMKillFocus, Result, Integer, 12) \
  F(TWMLButtonDblClk, Msg, Cardinal, 0) F(TWMLButtonDblClk, Keys, Integer, 4) \
  F(TWMLButtonDblClk, XPos, Smallint, 8) F(TWMLButtonDblClk, YPos, Smallint, 10) \
  F(TWMLButtonDblClk, Result, Integer, 12) \
  F(TWMLButtonDown, Msg, Cardinal, 0) F(TWMLButtonDown, Keys, Integer, 4) F(TWMLButtonDown, XPos, Smallint, 8) \
  F(TWMLButtonDown, YPos, Smallint, 10) F(TWMLButtonDown, Result, Integer, 12) \
  F(TWMLButtonUp, Msg, Cardinal, 0) F(TWMLButtonUp, Keys, Integer, 4) F(TWMLButtonUp, XPos, Smallint, 8) \
  F(TWMLButtonUp, YPos, Smallint, 10) F(TWMLButtonUp, Result, Integer, 12) \
  F(TWMMButtonDblClk, Msg, Cardinal, 0) F(TWMMButtonDblClk, Keys, Integer, 4) \
  F(TWMMButtonDblClk, XPos, Smallint, 8) F(TWMMButtonDblClk, YPos, Smallint, 10) \
  F(TWMMButtonDblClk, Result, Integer, 12) \
  F(TWMMButtonDown, Msg, Cardinal, 0) F(TWMMButtonDown, Keys, Integer, 4) F(TWMMButtonDown, XPos, Smallint, 8) \
  F(TWMMButtonDown, YPos, Smallint, 10) F(TWMMButtonDown, Result, Integer, 12) \
  F(TWMMButtonUp, Msg, Cardinal, 0) F(TWMMButtonUp, Keys, Integer, 4) F(TWMMButtonUp, XPos, Smallint, 8) \
  F(TWMMButtonUp, YPos, Smallint, 10) F(TWMMButtonUp, Result, Integer, 12) \
  F(TWMMDIActivate, Msg, Cardinal, 0) F(TWMMDIActivate, Result, Integer, 12) \
  F(TWMMDICascade, Msg, Cardinal, 0) F(TWMMDICascade, Cascade, Integer, 4) \
  F(TWMMDICascade, Unused, Integer, 8) F(TWMMDICascade, Result, Integer, 12) \
  F(TWMMDICreate, Msg, Cardinal, 0) F(TWMMDICreate, Unused, Integer, 4) F(TWMMDICreate, Result, Integer, 12) \
  F(TWMMDIDestroy, Msg, Cardinal, 0) F(TWMMDIDestroy, Unused, Integer, 8) \
  F(TWMMDIDestroy, Result, Integer, 12) \
  F(TWMMDIGetActive, Msg, Cardinal, 0) F(TWMMDIGetActive, Result, Integer, 12) \
  F(TWMMDIIconArrange, Msg, Cardinal, 0) F(TWMMDIIconArrange, Result, Integer, 12) \
  F(TWMMDIMaximize, Msg, Cardinal, 0) F(TWMMDIMaximize, Unused, Integer, 8) \
  F(TWMMDIMaximize, Result, Integer, 12) \
  F(TWMMDINext, Msg, Cardinal, 0) F(TWMMDINext, Next, Integer, 8) F(TWMMDINext, Result, Integer, 12) \
  F(TWMMDIRefreshMenu, Msg, Cardinal, 0) F(TWMMDIRefreshMenu, Result, Integer, 12) \
  F(TWMMDIRestore, Msg, Cardinal, 0) F(TWMMDIRestore, Unused, Integer, 8) \
  F(TWMMDIRestore, Result, Integer, 12) \
  F(TWMMDISetMenu, Msg, Cardinal, 0) F(TWMMDISetMenu, Result, Integer, 12) \
  F(TWMMDITile, Msg, Cardinal, 0) F(TWMMDITile, Tile, Integer, 4) F(TWMMDITile, Unused, Integer, 8) \
  F(TWMMDITile, Result, Integer, 12) \
  F(TWMMeasureItem, Msg, Cardinal, 0) F(TWMMeasureItem, Result, Integer, 12) \
  F(TWMMenuChar, Msg, Cardinal, 0) F(TWMMenuChar, User, Char, 4) F(TWMMenuChar, Unused, Byte, 5) \
  F(TWMMenuChar, MenuFlag, Word, 6) F(TWMMenuChar, Result, Integer, 12) \
  F(TWMMenuSelect, Msg, Cardinal, 0) F(TWMMenuSelect, IDItem, Word, 4) F(TWMMenuSelect, MenuFlag, Word, 6) \
  F(TWMMenuSelect, Result, Integer, 12) \
  F(TWMMouse, Msg, Cardinal, 0) F(TWMMouse, Keys, Integer, 4) F(TWMMouse, XPos, Smallint, 8) \
  F(TWMMouse, YPos, Smallint, 10) F(TWMMouse, Result, Integer, 12) \
  F(TWMMouseActivate, Msg, Cardinal, 0) F(TWMMouseActivate, HitTestCode, Word, 8) \
  F(TWMMouseActivate, MouseMsg, Word, 10) F(TWMMouseActivate, Result, Integer, 12) \
  F(TWMMouseMove, Msg, Cardinal, 0) F(TWMMouseMove, Keys, Integer, 4) F(TWMMouseMove, XPos, Smallint, 8) \
  F(TWMMouseMove, YPos, Smallint, 10) F(TWMMouseMove, Result, Integer, 12) \
  F(TWMMouseWheel, Msg, Cardinal, 0) F(TWMMouseWheel, Keys, Smallint, 4) \
  F(TWMMouseWheel, WheelDelta, Smallint, 6) F(TWMMouseWheel, XPos, Smallint, 8) \
  F(TWMMouseWheel, YPos, Smallint, 10) F(TWMMouseWheel, Result, Integer, 12) \
  F(TWMMove, Msg, Cardinal, 0) F(TWMMove, Unused, Integer, 4) F(TWMMove, XPos, Smallint, 8) \
  F(TWMMove, YPos, Smallint, 10) F(TWMMove, Result, Integer, 12) \
  F(TWMMoving, Msg, Cardinal, 0) F(TWMMoving, Edge, Integer, 4) \
  F(TWMNCActivate, Msg, Cardinal, 0) F(TWMNCActivate, Active, LongBool, 4) \
  F(TWMNCActivate, Unused, Integer, 8) F(TWMNCActivate, Result, Integer, 12) \
  F(TWMNCCalcSize, Msg, Cardinal, 0) F(TWMNCCalcSize, CalcValidRects, LongBool, 4) \
  F(TWMNCCalcSize, Result, Integer, 12) \
  F(TWMNCCreate, Msg, Cardinal, 0) F(TWMNCCreate, Unused, Integer, 4) F(TWMNCCreate, Result, Integer, 12) \
  F(TWMNCDestroy, Msg, Cardinal, 0) F(TWMNCDestroy, Result, Integer, 12) \
  F(TWMNCHitMessage, Msg, Cardinal, 0) F(TWMNCHitMessage, HitTest, Integer, 4) \
  F(TWMNCHitMessage, XCursor, Smallint, 8) F(TWMNCHitMessage, YCursor, Smallint, 10) \
  F(TWMNCHitMessage, Result, Integer, 12) \
  F(TWMNCHitTest, Msg, Cardinal, 0) F(TWMNCHitTest, Unused, Integer, 4) F(TWMNCHitTest, XPos, Smallint, 8) \
  F(TWMNCHitTest, YPos, Smallint, 10) F(TWMNCHitTest, Result, Integer, 12) \
  F(TWMNCLButtonDblClk, Msg, Cardinal, 0) F(TWMNCLButtonDblClk, HitTest, Integer, 4) \
  F(TWMNCLButtonDblClk, XCursor, Smallint, 8) F(TWMNCLButtonDblClk, YCursor, Smallint, 10) \
  F(TWMNCLButtonDblClk, Result, Integer, 12) \
  F(TWMNCLButtonDown, Msg, Cardinal, 0) F(TWMNCLButtonDown, HitTest, Integer, 4) \
  F(TWMNCLButtonDown, XCursor, Smallint, 8) F(TWMNCLButtonDown, YCursor, Smallint, 10) \
  F(TWMNCLButtonDown, Result, Integer, 12) \
  F(TWMNCLButtonUp, Msg, Cardinal, 0) F(TWMNCLButtonUp, HitTest, Integer, 4) \
  F(TWMNCLButtonUp, XCursor, Smallint, 8) F(TWMNCLButtonUp, YCursor, Smallint, 10) \
  F(TWMNCLButtonUp, Result, Integer, 12) \
  F(TWMNCMButtonDblClk, Msg, Cardinal, 0) F(TWMNCMButtonDblClk, HitTest, Integer, 4) \
  F(TWMNCMButtonDblClk, XCursor, Smallint, 8) F(TWMNCMButtonDblClk, YCursor, Smallint, 10) \
  F(TWMNCMButtonDblClk, Result, Integer, 12) \
  F(TWMNCMButtonDown, Msg, Cardinal, 0) F(TWMNCMButtonDown, HitTest, Integer, 4) \
  F(TWMNCMButtonDown, XCursor, Smallint, 8) F(TWMNCMButtonDown, YCursor, Smallint, 10) \
  F(TWMNCMButtonDown, Result, Integer, 12) \
  F(TWMNCMButtonUp, Msg, Cardinal, 0) F(TWMNCMButtonUp, HitTest, Integer, 4) \
  F(TWMNCMButtonUp, XCursor, Smallint, 8) F(TWMNCMButtonUp, YCursor, Smallint, 10) \
  F(TWMNCMButtonUp, Result, Integer, 12) \
  F(TWMNCMouseMove, Msg, Cardinal, 0) F(TWMNCMouseMove, HitTest, Integer, 4) \
  F(TWMNCMouseMove, XCursor, Smallint, 8) F(TWMNCMouseMove, YCursor, Smallint, 10) \
  F(TWMNCMouseMove, Result, Integer, 12) \
  F(TWMNCPaint, Msg, Cardinal, 0) F(TWMNCPaint, Unused, Integer, 8) F(TWMNCPaint, Result, Integer, 12) \
  F(TWMNCRButtonDblClk, Msg, Cardinal, 0) F(TWMNCRButtonDblClk, HitTest, Integer, 4) \
  F(TWMNCRButtonDblClk, XCursor, Smallint, 8) F(TWMNCRButtonDblClk, YCursor, Smallint, 10) \
  F(TWMNCRButtonDblClk, Result, Integer, 12) \
  F(TWMNCRButtonDown, Msg, Cardinal, 0) F(TWMNCRButtonDown, HitTest, Integer, 4) \
  F(TWMNCRButtonDown, XCursor, Smallint, 8) F(TWMNCRButtonDown, YCursor, Smallint, 10) \
  F(TWMNCRButtonDown, Result, Integer, 12) \
  F(TWMNCRButtonUp, Msg, Cardinal, 0) F(TWMNCRButtonUp, HitTest, Integer, 4) \
  F(TWMNCRButtonUp, XCursor, Smallint, 8) F(TWMNCRButtonUp, YCursor, Smallint, 10) \
  F(TWMNCRButtonUp, Result, Integer, 12) \
  F(TWMNextDlgCtl, Msg, Cardinal, 0) F(TWMNextDlgCtl, CtlFocus, Integer, 4) \
  F(TWMNextDlgCtl, Handle, WordBool, 8) F(TWMNextDlgCtl, Unused, Word, 10) \
  F(TWMNextDlgCtl, Result, Integer, 12) \
  F(TWMNoParams, Msg, Cardinal, 0) F(TWMNoParams, Result, Integer, 12) \
  F(TWMNotify, Msg, Cardinal, 0) F(TWMNotify, IDCtrl, Integer, 4) F(TWMNotify, Result, Integer, 12) \
  F(TWMNotifyFormat, Msg, Cardinal, 0) F(TWMNotifyFormat, Command, Integer, 8) \
  F(TWMNotifyFormat, Result, Integer, 12) \
  F(TWMPaint, Msg, Cardinal, 0) F(TWMPaint, Unused, Integer, 8) F(TWMPaint, Result, Integer, 12) \
  F(TWMPaintClipboard, Msg, Cardinal, 0) F(TWMPaintClipboard, PaintStruct, Cardinal, 8) \
  F(TWMPaintClipboard, Result, Integer, 12) \
  F(TWMPaintIcon, Msg, Cardinal, 0) F(TWMPaintIcon, Result, Integer, 12) \
  F(TWMPaletteChanged, Msg, Cardinal, 0) F(TWMPaletteChanged, Unused, Integer, 8) \
  F(TWMPaletteChanged, Result, Integer, 12) \
  F(TWMPaletteIsChanging, Msg, Cardinal, 0) F(TWMPaletteIsChanging, Unused, Integer, 8) \
  F(TWMPaletteIsChanging, Result, Integer, 12) \
  F(TWMParentNotify, Msg, Cardinal, 0) F(TWMParentNotify, ChildID, Word, 6) F(TWMParentNotify, Value, Word, 6) \
  F(TWMParentNotify, XPos, Smallint, 8) F(TWMParentNotify, YPos, Smallint, 10) \
  F(TWMParentNotify, Value1, Word, 6) F(TWMParentNotify, Value2, Integer, 8) \
  F(TWMParentNotify, Result, Integer, 12) \
  F(TWMPaste, Msg, Cardinal, 0) F(TWMPaste, Result, Integer, 12) \
  F(TWMPower, Msg, Cardinal, 0) F(TWMPower, PowerEvt, Integer, 4) F(TWMPower, Unused, Integer, 8) \
  F(TWMPower, Result, Integer, 12) \
  F(TWMPrint, Msg, Cardinal, 0) F(TWMPrint, Flags, Cardinal, 8) F(TWMPrint, Result, Integer, 12) \
  F(TWMPrintClient, Msg, Cardinal, 0) F(TWMPrintClient, Flags, Cardinal, 8) \
  F(TWMPrintClient, Result, Integer, 12) \
  F(TWMQueryDragIcon, Msg, Cardinal, 0) F(TWMQueryDragIcon, Result, Integer, 12) \
  F(TWMQueryEndSession, Msg, Cardinal, 0) F(TWMQueryEndSession, Source, Integer, 4) \
  F(TWMQueryEndSession, Unused, Integer, 8) F(TWMQueryEndSession, Result, Integer, 12) \
  F(TWMQueryNewPalette, Msg, Cardinal, 0) F(TWMQueryNewPalette, Result, Integer, 12) \
  F(TWMQueryOpen, Msg, Cardinal, 0) F(TWMQueryOpen, Result, Integer, 12) \
  F(TWMQueryUIState, Msg, Cardinal, 0) F(TWMQueryUIState, Result, Integer, 12) \
  F(TWMQueueSync, Msg, Cardinal, 0) F(TWMQueueSync, Result, Integer, 12) \
  F(TWMQuit, Msg, Cardinal, 0) F(TWMQuit, ExitCode, Integer, 4) F(TWMQuit, Unused, Integer, 8) \
  F(TWMQuit, Result, Integer, 12) \
  F(TWMRButtonDblClk, Msg, Cardinal, 0) F(TWMRButtonDblClk, Keys, Integer, 4) \
  F(TWMRButtonDblClk, XPos, Smallint, 8) F(TWMRButtonDblClk, YPos, Smallint, 10) \
  F(TWMRButtonDblClk, Result, Integer, 12) \
  F(TWMRButtonDown, Msg, Cardinal, 0) F(TWMRButtonDown, Keys, Integer, 4) F(TWMRButtonDown, XPos, Smallint, 8) \
  F(TWMRButtonDown, YPos, Smallint, 10) F(TWMRButtonDown, Result, Integer, 12) \
  F(TWMRButtonUp, Msg, Cardinal, 0) F(TWMRButtonUp, Keys, Integer, 4) F(TWMRButtonUp, XPos, Smallint, 8) \
  F(TWMRButtonUp, YPos, Smallint, 10) F(TWMRButtonUp, Result, Integer, 12) \
  F(TWMRenderAllFormats, Msg, Cardinal, 0) F(TWMRenderAllFormats, Result, Integer, 12) \
  F(TWMRenderFormat, Msg, Cardinal, 0) F(TWMRenderFormat, Format, Integer, 4) \
  F(TWMRenderFormat, Unused, Integer, 8) F(TWMRenderFormat, Result, Integer, 12) \
  F(TWMScroll, Msg, Cardinal, 0) F(TWMScroll, ScrollCode, Smallint, 4) F(TWMScroll, Pos, Smallint, 6) \
  F(TWMScroll, Result, Integer, 12) \
  F(TWMSetCursor, Msg, Cardinal, 0) F(TWMSetCursor, HitTest, Word, 8) F(TWMSetCursor, MouseMsg, Word, 10) \
  F(TWMSetCursor, Result, Integer, 12) \
  F(TWMSetFocus, Msg, Cardinal, 0) F(TWMSetFocus, Unused, Integer, 8) F(TWMSetFocus, Result, Integer, 12) \
  F(TWMSetFont, Msg, Cardinal, 0) F(TWMSetFont, Redraw, WordBool, 8) F(TWMSetFont, Unused, Word, 10) \
  F(TWMSetFont, Result, Integer, 12) \
  F(TWMSetHotKey, Msg, Cardinal, 0) F(TWMSetHotKey, Key, Integer, 4) F(TWMSetHotKey, Unused, Integer, 8) \
  F(TWMSetHotKey, Result, Integer, 12) \
  F(TWMSetIcon, Msg, Cardinal, 0) F(TWMSetIcon, BigIcon, LongBool, 4) F(TWMSetIcon, Result, Integer, 12) \
  F(TWMSetRedraw, Msg, Cardinal, 0) F(TWMSetRedraw, Redraw, Integer, 4) F(TWMSetRedraw, Unused, Integer, 8) \
  F(TWMSetRedraw, Result, Integer, 12) \
  F(TWMSetText, Msg, Cardinal, 0) F(TWMSetText, Unused, Integer, 4) F(TWMSetText, Result, Integer, 12) \
  F(TWMSettingChange, Msg, Cardinal, 0) F(TWMSettingChange, Flag, Integer, 4) \
  F(TWMSettingChange, Result, Integer, 12) \
  F(TWMShowWindow, Msg, Cardinal, 0) F(TWMShowWindow, Show, LongBool, 4) F(TWMShowWindow, Status, Integer, 8) \
  F(TWMShowWindow, Result, Integer, 12) \
  F(TWMSize, Msg, Cardinal, 0) F(TWMSize, SizeType, Integer, 4) F(TWMSize, Width, Word, 8) \
  F(TWMSize, Height, Word, 10) F(TWMSize, Result, Integer, 12) \
  F(TWMSizeClipboard, Msg, Cardinal, 0) F(TWMSizeClipboard, RC, Cardinal, 8) \
  F(TWMSizeClipboard, Result, Integer, 12) \
  F(TWMSpoolerStatus, Msg, Cardinal, 0) F(TWMSpoolerStatus, JobStatus, Integer, 4) \
  F(TWMSpoolerStatus, JobsLeft, Word, 8) F(TWMSpoolerStatus, Unused, Word, 10) \
  F(TWMSpoolerStatus, Result, Integer, 12) \
  F(TWMStyleChange, Msg, Cardinal, 0) F(TWMStyleChange, StyleType, Integer, 4) \
  F(TWMStyleChange, Result, Integer, 12) \
  F(TWMStyleChanged, Msg, Cardinal, 0) F(TWMStyleChanged, StyleType, Integer, 4) \
  F(TWMStyleChanged, Result, Integer, 12) \
  F(TWMStyleChanging, Msg, Cardinal, 0) F(TWMStyleChanging, StyleType, Integer, 4) \
  F(TWMStyleChanging, Result, Integer, 12) \
  F(TWMSysChar, Msg, Cardinal, 0) F(TWMSysChar, CharCode, Word, 4) F(TWMSysChar, Unused, Word, 6) \
  F(TWMSysChar, KeyData, Integer, 8) F(TWMSysChar, Result, Integer, 12) \
  F(TWMSysColorChange, Msg, Cardinal, 0) F(TWMSysColorChange, Result, Integer, 12) \
  F(TWMSysCommand, Msg, Cardinal, 0) F(TWMSysCommand, Key, Word, 8) F(TWMSysCommand, XPos, Smallint, 8) \
  F(TWMSysCommand, YPos, Smallint, 10) F(TWMSysCommand, Result, Integer, 12) \
  F(TWMSysDeadChar, Msg, Cardinal, 0) F(TWMSysDeadChar, CharCode, Word, 4) F(TWMSysDeadChar, Unused, Word, 6) \
  F(TWMSysDeadChar, KeyData, Integer, 8) F(TWMSysDeadChar, Result, Integer, 12) \
  F(TWMSysKeyDown, Msg, Cardinal, 0) F(TWMSysKeyDown, CharCode, Word, 4) F(TWMSysKeyDown, Unused, Word, 6) \
  F(TWMSysKeyDown, KeyData, Integer, 8) F(TWMSysKeyDown, Result, Integer, 12) \
  F(TWMSysKeyUp, Msg, Cardinal, 0) F(TWMSysKeyUp, CharCode, Word, 4) F(TWMSysKeyUp, Unused, Word, 6) \
  F(TWMSysKeyUp, KeyData, Integer, 8) F(TWMSysKeyUp, Result, Integer, 12) \
  F(TWMSystemError, Msg, Cardinal, 0) F(TWMSystemError, ErrSpec, Word, 4) \
  F(TWMSystemError, Unused, Integer, 6) F(TWMSystemError, Result, Integer, 10) \
  F(TWMTimeChange, Msg, Cardinal, 0) F(TWMTimeChange, Result, Integer, 12) \
  F(TWMTimer, Msg, Cardinal, 0) F(TWMTimer, TimerID, Integer, 4) F(TWMTimer, Result, Integer, 12) \
  F(TWMUIState, Msg, Cardinal, 0) F(TWMUIState, Action, Word, 4) F(TWMUIState, Flags, Word, 6) \
  F(TWMUIState, Unused, Integer, 8) \
  F(TWMUndo, Msg, Cardinal, 0) F(TWMUndo, Result, Integer, 12) \
  F(TWMUpdateUIState, Msg, Cardinal, 0) F(TWMUpdateUIState, Action, Word, 4) \
  F(TWMUpdateUIState, Flags, Word, 6) F(TWMUpdateUIState, Unused, Integer, 8) \
  F(TWMVKeyToItem, Msg, Cardinal, 0) F(TWMVKeyToItem, Key, Word, 4) F(TWMVKeyToItem, CaretPos, Word, 6) \
  F(TWMVKeyToItem, Result, Integer, 12) \
  F(TWMVScroll, Msg, Cardinal, 0) F(TWMVScroll, ScrollCode, Smallint, 4) F(TWMVScroll, Pos, Smallint, 6) \
  F(TWMVScroll, Result, Integer, 12) \
  F(TWMVScrollClipboard, Msg, Cardinal, 0) F(TWMVScrollClipboard, ScollCode, Word, 8) \
  F(TWMVScrollClipboard, ThumbPos, Word, 10) F(TWMVScrollClipboard, Result, Integer, 12) \
  F(TWMWindowPosChanged, Msg, Cardinal, 0) F(TWMWindowPosChanged, Unused, Integer, 4) \
  F(TWMWindowPosChanged, Result, Integer, 12) \
  F(TWMWindowPosChanging, Msg, Cardinal, 0) F(TWMWindowPosChanging, Unused, Integer, 4) \
  F(TWMWindowPosChanging, Result, Integer, 12) \
  F(TWMWindowPosMsg, Msg, Cardinal, 0) F(TWMWindowPosMsg, Unused, Integer, 4) \
  F(TWMWindowPosMsg, Result, Integer, 12) \
  F(TWMWinIniChange, Msg, Cardinal, 0) F(TWMWinIniChange, Unused, Integer, 4) \
  F(TWMWinIniChange, Result, Integer, 12)
// clang-format on

#define QW_RECORD_CLASS(R)                              \
  constexpr char c##R##Wrapper[] = "__" #R "__Wrapper"; \
  using W##R = TMessageRecordOf<c##R##Wrapper>;
// For TWMKey this makes the array cTWMKeyWrapper with the text "__TWMKey__Wrapper" and the class
// name WTWMKey. The text needs a named array because a string literal cannot be a template
// argument, and as every record has an array of its own, every record gets a separate class with
// its own class description. It has to stand before the table, whose entries use the W names, and
// before NewKeyMessage. The same list also yields the RecordType entries, so a record added to it
// gets both.
QW_MESSAGE_RECORDS(QW_RECORD_CLASS)
#undef QW_RECORD_CLASS

#define QW_RECORD_TYPE(R) RecordType<W##R>(#R),
#define QW_RECORD_FIELD(R, Name, Type, At) Field<W##R, TPlace::Type, At>(#Name, #Type),

const TEntry cEntries[] = {
    // The record types, in the order of their names, each with its fields.
    QW_MESSAGE_RECORDS(QW_RECORD_TYPE)
    QW_MESSAGE_FIELDS(QW_RECORD_FIELD)

    // The message numbers, family by family: windows, buttons, list boxes, combo boxes, edits,
    // scroll bars, dialogs and the library's property sheets. Three of the edit messages are the
    // operating system unit's already, with the same values.

    Constant("WM_NULL", 0x0000),
    Constant("WM_CREATE", 0x0001),
    Constant("WM_DESTROY", 0x0002),
    Constant("WM_MOVE", 0x0003),
    Constant("WM_SIZE", 0x0005),
    Constant("WM_ACTIVATE", 0x0006),
    Constant("WM_SETFOCUS", 0x0007),
    Constant("WM_KILLFOCUS", 0x0008),
    Constant("WM_ENABLE", 0x000A),
    Constant("WM_SETREDRAW", 0x000B),
    Constant("WM_SETTEXT", 0x000C),
    Constant("WM_GETTEXT", 0x000D),
    Constant("WM_GETTEXTLENGTH", 0x000E),
    Constant("WM_PAINT", 0x000F),
    Constant("WM_CLOSE", 0x0010),
    Constant("WM_QUERYENDSESSION", 0x0011),
    Constant("WM_QUIT", 0x0012),
    Constant("WM_QUERYOPEN", 0x0013),
    Constant("WM_ERASEBKGND", 0x0014),
    Constant("WM_SYSCOLORCHANGE", 0x0015),
    Constant("WM_ENDSESSION", 0x0016),
    Constant("WM_SYSTEMERROR", 0x0017),
    Constant("WM_SHOWWINDOW", 0x0018),
    Constant("WM_CTLCOLOR", 0x0019),
    Constant("WM_WININICHANGE", 0x001A),
    Constant("WM_SETTINGCHANGE", 0x001A),
    Constant("WM_DEVMODECHANGE", 0x001B),
    Constant("WM_ACTIVATEAPP", 0x001C),
    Constant("WM_FONTCHANGE", 0x001D),
    Constant("WM_TIMECHANGE", 0x001E),
    Constant("WM_CANCELMODE", 0x001F),
    Constant("WM_SETCURSOR", 0x0020),
    Constant("WM_MOUSEACTIVATE", 0x0021),
    Constant("WM_CHILDACTIVATE", 0x0022),
    Constant("WM_QUEUESYNC", 0x0023),
    Constant("WM_GETMINMAXINFO", 0x0024),
    Constant("WM_PAINTICON", 0x0026),
    Constant("WM_ICONERASEBKGND", 0x0027),
    Constant("WM_NEXTDLGCTL", 0x0028),
    Constant("WM_SPOOLERSTATUS", 0x002A),
    Constant("WM_DRAWITEM", 0x002B),
    Constant("WM_MEASUREITEM", 0x002C),
    Constant("WM_DELETEITEM", 0x002D),
    Constant("WM_VKEYTOITEM", 0x002E),
    Constant("WM_CHARTOITEM", 0x002F),
    Constant("WM_SETFONT", 0x0030),
    Constant("WM_GETFONT", 0x0031),
    Constant("WM_SETHOTKEY", 0x0032),
    Constant("WM_GETHOTKEY", 0x0033),
    Constant("WM_QUERYDRAGICON", 0x0037),
    Constant("WM_COMPAREITEM", 0x0039),
    Constant("WM_GETOBJECT", 0x003D),
    Constant("WM_COMPACTING", 0x0041),
    Constant("WM_COMMNOTIFY", 0x0044),
    Constant("WM_WINDOWPOSCHANGING", 0x0046),
    Constant("WM_WINDOWPOSCHANGED", 0x0047),
    Constant("WM_POWER", 0x0048),
    Constant("WM_COPYDATA", 0x004A),
    Constant("WM_CANCELJOURNAL", 0x004B),
    Constant("WM_NOTIFY", 0x004E),
    Constant("WM_INPUTLANGCHANGEREQUEST", 0x0050),
    Constant("WM_INPUTLANGCHANGE", 0x0051),
    Constant("WM_TCARD", 0x0052),
    Constant("WM_HELP", 0x0053),
    Constant("WM_USERCHANGED", 0x0054),
    Constant("WM_NOTIFYFORMAT", 0x0055),
    Constant("WM_CONTEXTMENU", 0x007B),
    Constant("WM_STYLECHANGING", 0x007C),
    Constant("WM_STYLECHANGED", 0x007D),
    Constant("WM_DISPLAYCHANGE", 0x007E),
    Constant("WM_GETICON", 0x007F),
    Constant("WM_SETICON", 0x0080),
    Constant("WM_NCCREATE", 0x0081),
    Constant("WM_NCDESTROY", 0x0082),
    Constant("WM_NCCALCSIZE", 0x0083),
    Constant("WM_NCHITTEST", 0x0084),
    Constant("WM_NCPAINT", 0x0085),
    Constant("WM_NCACTIVATE", 0x0086),
    Constant("WM_GETDLGCODE", 0x0087),
    Constant("WM_NCMOUSEMOVE", 0x00A0),
    Constant("WM_NCLBUTTONDOWN", 0x00A1),
    Constant("WM_NCLBUTTONUP", 0x00A2),
    Constant("WM_NCLBUTTONDBLCLK", 0x00A3),
    Constant("WM_NCRBUTTONDOWN", 0x00A4),
    Constant("WM_NCRBUTTONUP", 0x00A5),
    Constant("WM_NCRBUTTONDBLCLK", 0x00A6),
    Constant("WM_NCMBUTTONDOWN", 0x00A7),
    Constant("WM_NCMBUTTONUP", 0x00A8),
    Constant("WM_NCMBUTTONDBLCLK", 0x00A9),
    Constant("WM_NCXBUTTONDOWN", 0x00AB),
    Constant("WM_NCXBUTTONUP", 0x00AC),
    Constant("WM_NCXBUTTONDBLCLK", 0x00AD),
    Constant("WM_INPUT", 0x00FF),
    Constant("WM_KEYFIRST", 0x0100),
    Constant("WM_KEYDOWN", 0x0100),
    Constant("WM_KEYUP", 0x0101),
    Constant("WM_CHAR", 0x0102),
    Constant("WM_DEADCHAR", 0x0103),
    Constant("WM_SYSKEYDOWN", 0x0104),
    Constant("WM_SYSKEYUP", 0x0105),
    Constant("WM_SYSCHAR", 0x0106),
    Constant("WM_SYSDEADCHAR", 0x0107),
    Constant("WM_UNICHAR", 0x0109),
    Constant("WM_KEYLAST", 0x0109),
    Constant("WM_INITDIALOG", 0x0110),
    Constant("WM_COMMAND", 0x0111),
    Constant("WM_SYSCOMMAND", 0x0112),
    Constant("WM_TIMER", 0x0113),
    Constant("WM_HSCROLL", 0x0114),
    Constant("WM_VSCROLL", 0x0115),
    Constant("WM_INITMENU", 0x0116),
    Constant("WM_INITMENUPOPUP", 0x0117),
    Constant("WM_MENUSELECT", 0x011F),
    Constant("WM_MENUCHAR", 0x0120),
    Constant("WM_ENTERIDLE", 0x0121),
    Constant("WM_MENURBUTTONUP", 0x0122),
    Constant("WM_MENUDRAG", 0x0123),
    Constant("WM_MENUGETOBJECT", 0x0124),
    Constant("WM_UNINITMENUPOPUP", 0x0125),
    Constant("WM_MENUCOMMAND", 0x0126),
    Constant("WM_CHANGEUISTATE", 0x0127),
    Constant("WM_UPDATEUISTATE", 0x0128),
    Constant("WM_QUERYUISTATE", 0x0129),
    Constant("WM_CTLCOLORMSGBOX", 0x0132),
    Constant("WM_CTLCOLOREDIT", 0x0133),
    Constant("WM_CTLCOLORLISTBOX", 0x0134),
    Constant("WM_CTLCOLORBTN", 0x0135),
    Constant("WM_CTLCOLORDLG", 0x0136),
    Constant("WM_CTLCOLORSCROLLBAR", 0x0137),
    Constant("WM_CTLCOLORSTATIC", 0x0138),
    Constant("WM_MOUSEFIRST", 0x0200),
    Constant("WM_MOUSEMOVE", 0x0200),
    Constant("WM_LBUTTONDOWN", 0x0201),
    Constant("WM_LBUTTONUP", 0x0202),
    Constant("WM_LBUTTONDBLCLK", 0x0203),
    Constant("WM_RBUTTONDOWN", 0x0204),
    Constant("WM_RBUTTONUP", 0x0205),
    Constant("WM_RBUTTONDBLCLK", 0x0206),
    Constant("WM_MBUTTONDOWN", 0x0207),
    Constant("WM_MBUTTONUP", 0x0208),
    Constant("WM_MBUTTONDBLCLK", 0x0209),
    Constant("WM_MOUSEWHEEL", 0x020A),
    Constant("WM_MOUSELAST", 0x020A),
    Constant("WM_PARENTNOTIFY", 0x0210),
    Constant("WM_ENTERMENULOOP", 0x0211),
    Constant("WM_EXITMENULOOP", 0x0212),
    Constant("WM_NEXTMENU", 0x0213),
    Constant("WM_SIZING", 0x0214),
    Constant("WM_CAPTURECHANGED", 0x0215),
    Constant("WM_MOVING", 0x0216),
    Constant("WM_POWERBROADCAST", 0x0218),
    Constant("WM_DEVICECHANGE", 0x0219),
    Constant("WM_IME_STARTCOMPOSITION", 0x010D),
    Constant("WM_IME_ENDCOMPOSITION", 0x010E),
    Constant("WM_IME_COMPOSITION", 0x010F),
    Constant("WM_IME_KEYLAST", 0x010F),
    Constant("WM_IME_SETCONTEXT", 0x0281),
    Constant("WM_IME_NOTIFY", 0x0282),
    Constant("WM_IME_CONTROL", 0x0283),
    Constant("WM_IME_COMPOSITIONFULL", 0x0284),
    Constant("WM_IME_SELECT", 0x0285),
    Constant("WM_IME_CHAR", 0x0286),
    Constant("WM_IME_REQUEST", 0x0288),
    Constant("WM_IME_KEYDOWN", 0x0290),
    Constant("WM_IME_KEYUP", 0x0291),
    Constant("WM_MDICREATE", 0x0220),
    Constant("WM_MDIDESTROY", 0x0221),
    Constant("WM_MDIACTIVATE", 0x0222),
    Constant("WM_MDIRESTORE", 0x0223),
    Constant("WM_MDINEXT", 0x0224),
    Constant("WM_MDIMAXIMIZE", 0x0225),
    Constant("WM_MDITILE", 0x0226),
    Constant("WM_MDICASCADE", 0x0227),
    Constant("WM_MDIICONARRANGE", 0x0228),
    Constant("WM_MDIGETACTIVE", 0x0229),
    Constant("WM_MDISETMENU", 0x0230),
    Constant("WM_ENTERSIZEMOVE", 0x0231),
    Constant("WM_EXITSIZEMOVE", 0x0232),
    Constant("WM_DROPFILES", 0x0233),
    Constant("WM_MDIREFRESHMENU", 0x0234),
    Constant("WM_MOUSEHOVER", 0x02A1),
    Constant("WM_MOUSELEAVE", 0x02A3),
    Constant("WM_NCMOUSEHOVER", 0x02A0),
    Constant("WM_NCMOUSELEAVE", 0x02A2),
    Constant("WM_WTSSESSION_CHANGE", 0x02B1),
    Constant("WM_TABLET_FIRST", 0x02C0),
    Constant("WM_TABLET_LAST", 0x02DF),
    Constant("WM_CUT", 0x0300),
    Constant("WM_COPY", 0x0301),
    Constant("WM_PASTE", 0x0302),
    Constant("WM_CLEAR", 0x0303),
    Constant("WM_UNDO", 0x0304),
    Constant("WM_RENDERFORMAT", 0x0305),
    Constant("WM_RENDERALLFORMATS", 0x0306),
    Constant("WM_DESTROYCLIPBOARD", 0x0307),
    Constant("WM_DRAWCLIPBOARD", 0x0308),
    Constant("WM_PAINTCLIPBOARD", 0x0309),
    Constant("WM_VSCROLLCLIPBOARD", 0x030A),
    Constant("WM_SIZECLIPBOARD", 0x030B),
    Constant("WM_ASKCBFORMATNAME", 0x030C),
    Constant("WM_CHANGECBCHAIN", 0x030D),
    Constant("WM_HSCROLLCLIPBOARD", 0x030E),
    Constant("WM_QUERYNEWPALETTE", 0x030F),
    Constant("WM_PALETTEISCHANGING", 0x0310),
    Constant("WM_PALETTECHANGED", 0x0311),
    Constant("WM_HOTKEY", 0x0312),
    Constant("WM_PRINT", 0x0317),
    Constant("WM_PRINTCLIENT", 0x0318),
    Constant("WM_APPCOMMAND", 0x0319),
    Constant("WM_THEMECHANGED", 0x031A),
    Constant("WM_HANDHELDFIRST", 0x0358),
    Constant("WM_HANDHELDLAST", 0x035F),
    Constant("WM_PENWINFIRST", 0x0380),
    Constant("WM_PENWINLAST", 0x038F),
    Constant("WM_COALESCE_FIRST", 0x0390),
    Constant("WM_COALESCE_LAST", 0x039F),
    Constant("WM_DDE_FIRST", 0x03E0),
    Constant("WM_DDE_INITIATE", 0x03E0),
    Constant("WM_DDE_TERMINATE", 0x03E1),
    Constant("WM_DDE_ADVISE", 0x03E2),
    Constant("WM_DDE_UNADVISE", 0x03E3),
    Constant("WM_DDE_ACK", 0x03E4),
    Constant("WM_DDE_DATA", 0x03E5),
    Constant("WM_DDE_REQUEST", 0x03E6),
    Constant("WM_DDE_POKE", 0x03E7),
    Constant("WM_DDE_EXECUTE", 0x03E8),
    Constant("WM_DDE_LAST", 0x03E8),
    Constant("WM_DWMCOMPOSITIONCHANGED", 0x031E),
    Constant("WM_DWMNCRENDERINGCHANGED", 0x031F),
    Constant("WM_DWMCOLORIZATIONCOLORCHANGED", 0x0320),
    Constant("WM_DWMWINDOWMAXIMIZEDCHANGE", 0x0321),
    Constant("WM_APP", 0x8000),
    Constant("WM_USER", 0x0400),

    Constant("BN_CLICKED", 0),
    Constant("BN_PAINT", 1),
    Constant("BN_HILITE", 2),
    Constant("BN_UNHILITE", 3),
    Constant("BN_DISABLE", 4),
    Constant("BN_DOUBLECLICKED", 5),
    Constant("BN_PUSHED", 2),
    Constant("BN_UNPUSHED", 3),
    Constant("BN_DBLCLK", 5),
    Constant("BN_SETFOCUS", 6),
    Constant("BN_KILLFOCUS", 7),

    Constant("BM_GETCHECK", 0xF0),
    Constant("BM_SETCHECK", 0xF1),
    Constant("BM_GETSTATE", 0xF2),
    Constant("BM_SETSTATE", 0xF3),
    Constant("BM_SETSTYLE", 0xF4),
    Constant("BM_CLICK", 0xF5),
    Constant("BM_GETIMAGE", 0xF6),
    Constant("BM_SETIMAGE", 0xF7),

    Constant("LBN_ERRSPACE", -2),
    Constant("LBN_SELCHANGE", 1),
    Constant("LBN_DBLCLK", 2),
    Constant("LBN_SELCANCEL", 3),
    Constant("LBN_SETFOCUS", 4),
    Constant("LBN_KILLFOCUS", 5),

    Constant("LB_ADDSTRING", 0x180),
    Constant("LB_INSERTSTRING", 0x181),
    Constant("LB_DELETESTRING", 0x182),
    Constant("LB_SELITEMRANGEEX", 0x183),
    Constant("LB_RESETCONTENT", 0x184),
    Constant("LB_SETSEL", 0x185),
    Constant("LB_SETCURSEL", 0x186),
    Constant("LB_GETSEL", 0x187),
    Constant("LB_GETCURSEL", 0x188),
    Constant("LB_GETTEXT", 0x189),
    Constant("LB_GETTEXTLEN", 0x18A),
    Constant("LB_GETCOUNT", 0x18B),
    Constant("LB_SELECTSTRING", 0x18C),
    Constant("LB_DIR", 0x18D),
    Constant("LB_GETTOPINDEX", 0x18E),
    Constant("LB_FINDSTRING", 0x18F),
    Constant("LB_GETSELCOUNT", 0x190),
    Constant("LB_GETSELITEMS", 0x191),
    Constant("LB_SETTABSTOPS", 0x192),
    Constant("LB_GETHORIZONTALEXTENT", 0x193),
    Constant("LB_SETHORIZONTALEXTENT", 0x194),
    Constant("LB_SETCOLUMNWIDTH", 0x195),
    Constant("LB_ADDFILE", 0x196),
    Constant("LB_SETTOPINDEX", 0x197),
    Constant("LB_GETITEMRECT", 0x198),
    Constant("LB_GETITEMDATA", 0x199),
    Constant("LB_SETITEMDATA", 0x19A),
    Constant("LB_SELITEMRANGE", 0x19B),
    Constant("LB_SETANCHORINDEX", 0x19C),
    Constant("LB_GETANCHORINDEX", 0x19D),
    Constant("LB_SETCARETINDEX", 0x19E),
    Constant("LB_GETCARETINDEX", 0x19F),
    Constant("LB_SETITEMHEIGHT", 0x1A0),
    Constant("LB_GETITEMHEIGHT", 0x1A1),
    Constant("LB_FINDSTRINGEXACT", 0x1A2),
    Constant("LB_SETLOCALE", 0x1A5),
    Constant("LB_GETLOCALE", 0x1A6),
    Constant("LB_SETCOUNT", 0x1A7),
    Constant("LB_INITSTORAGE", 0x1A8),
    Constant("LB_ITEMFROMPOINT", 0x1A9),
    Constant("LB_MSGMAX", 0x1B0),

    Constant("CBN_ERRSPACE", -1),
    Constant("CBN_SELCHANGE", 1),
    Constant("CBN_DBLCLK", 2),
    Constant("CBN_SETFOCUS", 3),
    Constant("CBN_KILLFOCUS", 4),
    Constant("CBN_EDITCHANGE", 5),
    Constant("CBN_EDITUPDATE", 6),
    Constant("CBN_DROPDOWN", 7),
    Constant("CBN_CLOSEUP", 8),
    Constant("CBN_SELENDOK", 9),
    Constant("CBN_SELENDCANCEL", 10),

    Constant("CB_GETEDITSEL", 0x140),
    Constant("CB_LIMITTEXT", 0x141),
    Constant("CB_SETEDITSEL", 0x142),
    Constant("CB_ADDSTRING", 0x143),
    Constant("CB_DELETESTRING", 0x144),
    Constant("CB_DIR", 0x145),
    Constant("CB_GETCOUNT", 0x146),
    Constant("CB_GETCURSEL", 0x147),
    Constant("CB_GETLBTEXT", 0x148),
    Constant("CB_GETLBTEXTLEN", 0x149),
    Constant("CB_INSERTSTRING", 0x14A),
    Constant("CB_RESETCONTENT", 0x14B),
    Constant("CB_FINDSTRING", 0x14C),
    Constant("CB_SELECTSTRING", 0x14D),
    Constant("CB_SETCURSEL", 0x14E),
    Constant("CB_SHOWDROPDOWN", 0x14F),
    Constant("CB_GETITEMDATA", 0x150),
    Constant("CB_SETITEMDATA", 0x151),
    Constant("CB_GETDROPPEDCONTROLRECT", 0x152),
    Constant("CB_SETITEMHEIGHT", 0x153),
    Constant("CB_GETITEMHEIGHT", 0x154),
    Constant("CB_SETEXTENDEDUI", 0x155),
    Constant("CB_GETEXTENDEDUI", 0x156),
    Constant("CB_GETDROPPEDSTATE", 0x157),
    Constant("CB_FINDSTRINGEXACT", 0x158),
    Constant("CB_SETLOCALE", 0x159),
    Constant("CB_GETLOCALE", 0x15A),
    Constant("CB_GETTOPINDEX", 0x15B),
    Constant("CB_SETTOPINDEX", 0x15C),
    Constant("CB_GETHORIZONTALEXTENT", 0x15D),
    Constant("CB_SETHORIZONTALEXTENT", 0x15E),
    Constant("CB_GETDROPPEDWIDTH", 0x15F),
    Constant("CB_SETDROPPEDWIDTH", 0x160),
    Constant("CB_INITSTORAGE", 0x161),
    Constant("CB_MSGMAX", 0x162),

    Constant("EN_SETFOCUS", 0x100),
    Constant("EN_KILLFOCUS", 0x200),
    Constant("EN_CHANGE", 0x300),
    Constant("EN_UPDATE", 0x400),
    Constant("EN_ERRSPACE", 0x500),
    Constant("EN_MAXTEXT", 0x501),
    Constant("EN_HSCROLL", 0x601),
    Constant("EN_VSCROLL", 0x602),

    Constant("EM_GETSEL", 0xB0),
    Constant("EM_SETSEL", 0xB1),
    Constant("EM_GETRECT", 0xB2),
    Constant("EM_SETRECT", 0xB3),
    Constant("EM_SETRECTNP", 0xB4),
    Constant("EM_SCROLL", 0xB5),
    Constant("EM_LINESCROLL", 0xB6),
    Constant("EM_SCROLLCARET", 0xB7),
    Constant("EM_GETMODIFY", 0xB8),
    Constant("EM_SETMODIFY", 0xB9),
    Constant("EM_GETLINECOUNT", 0xBA),
    Constant("EM_LINEINDEX", 0xBB),
    Constant("EM_SETHANDLE", 0xBC),
    Constant("EM_GETHANDLE", 0xBD),
    Constant("EM_GETTHUMB", 0xBE),
    Constant("EM_LINELENGTH", 0xC1),
    Constant("EM_REPLACESEL", 0xC2),
    Constant("EM_GETLINE", 0xC4),
    Constant("EM_LIMITTEXT", 0xC5),
    Constant("EM_CANUNDO", 0xC6),
    Constant("EM_UNDO", 0xC7),
    Constant("EM_FMTLINES", 0xC8),
    Constant("EM_LINEFROMCHAR", 0xC9),
    Constant("EM_SETTABSTOPS", 0xCB),
    Constant("EM_SETPASSWORDCHAR", 0xCC),
    Constant("EM_EMPTYUNDOBUFFER", 0xCD),
    Constant("EM_GETFIRSTVISIBLELINE", 0xCE),
    Constant("EM_SETREADONLY", 0xCF),
    Constant("EM_SETWORDBREAKPROC", 0xD0),
    Constant("EM_GETWORDBREAKPROC", 0xD1),
    Constant("EM_GETPASSWORDCHAR", 0xD2),
    Constant("EM_SETMARGINS", 0xD3),
    Constant("EM_GETMARGINS", 0xD4),
    Constant("EM_SETLIMITTEXT", 0xC5),
    Constant("EM_GETLIMITTEXT", 0xD5),
    Constant("EM_POSFROMCHAR", 0xD6),
    Constant("EM_CHARFROMPOS", 0xD7),
    Constant("EM_SETIMESTATUS", 0xD8),
    Constant("EM_GETIMESTATUS", 0xD9),

    Constant("SBM_SETPOS", 0xE0),
    Constant("SBM_GETPOS", 0xE1),
    Constant("SBM_SETRANGE", 0xE2),
    Constant("SBM_SETRANGEREDRAW", 0xE6),
    Constant("SBM_GETRANGE", 0xE3),
    Constant("SBM_ENABLE_ARROWS", 0xE4),
    Constant("SBM_SETSCROLLINFO", 0xE9),
    Constant("SBM_GETSCROLLINFO", 0xEA),

    Constant("DM_GETDEFID", 0x400),
    Constant("DM_SETDEFID", 0x401),
    Constant("DM_REPOSITION", 0x402),

    Constant("PSM_PAGEINFO", 0x464),
    Constant("PSM_SHEETINFO", 0x465),
};

#undef QW_RECORD_TYPE
#undef QW_RECORD_FIELD

}  // namespace

namespace bind {
// The counterpart of QW_CLASS in the header. It stands in the namespace bind, reopened here,
// because TMessageRecord is declared there. The unit name is the one TMessageRecordOf gives to the
// class descriptions of the single records, so base and records belong to the same unit.
QW_CLASS_IMPL(TMessageRecord, "Messages")

Variant NewKeyMessage(const TMessage& Message) {
  // The wrapper class comes from the list of records above; its name lies in the unnamed namespace
  // of qw, which is visible from bind in this file. Its record begins as sixteen zero bytes, which
  // the next line replaces completely.
  auto* Wrapper = new WTWMKey;
  // The script gets a copy of the message. A handler that changes a field changes only the
  // wrapper, and Message stays as it was until the caller hands the same value to ReadBackMessage.
  // The order matters too: the record is filled before anything outside this function can see the
  // object.
  StoreMessage(Wrapper->Record, Message);
  // There is no delete for the object in this function: the variant made from its interface is the
  // only thing that leaves here, and with it goes the hold on the wrapper. The caller has to keep
  // that variant until it has read the message back.
  return Variant(Wrapper->Dispatch());
}

// The second half of the round trip that NewKeyMessage begins. All four words are taken over and
// not just the result: if a handler sets CharCode to 0 for a message whose WParam was 0x41, WParam
// is 0 afterwards. Since the values went through 32-bit words, the message comes back with the
// widths and signs that NativeMessage gives.
void ReadBackMessage(const Variant& Value, TMessage& Message) {
  // A value without an object gives a null pointer, and the cast of null is null again, so one
  // test covers both nil and a foreign object. Neither raises an error here, unlike in MessageArg,
  // and Message keeps its values. The cast goes to the base, so a handler may also have put
  // another type of message record in the variable.
  if (auto* Wrapper = dynamic_cast<TMessageRecord*>(detail::RecordObject(Value)))
    Message = NativeMessage(Wrapper->Record);
}
}  // namespace bind

// The way into this source for the rest of the program: the table of record types, fields and
// message numbers is private to it, and callers reach it through the unit returned here.
const bind::TUnit& Messages_2007() {
  // Made at the first call and kept until the program ends; the language makes sure that this
  // happens once, even if several threads call at the same time. The table it is built from is a
  // constant of the same lifetime. The unit carries the name "Messages_2007", while the record
  // classes give "Messages" as theirs, so a search by one name does not find the other.
  static const bind::TUnit Unit{"Messages_2007", cEntries};
  // Every call returns a reference to the same object, so callers may keep its address and must
  // not release it.
  return Unit;
}

}  // namespace qw
