// Data packets: the field descriptions and rows that client datasets and providers exchange, and
// their XML form (DATAPACKET, METADATA with FIELDS and PARAMS, ROWDATA with one ROW per record).
#pragma once

#include <vector>

#include "base/Variant.h"
#include "data/DB.h"

namespace qw {

/// A field of a packet: its name and the type it is stored as.
struct TPacketField {
  AnsiString Name;
  TFieldType DataType = ftUnknown;
  Integer Size = 0;
  Integer Precision = 0;
  bool Required = false;
  bool ReadOnly = false;
  bool Hidden = false;
  /// Of a nested dataset's field (ftDataSet): the fields of its records.
  std::vector<TPacketField> Fields;
};

/// One record: its state (0 an unchanged record; in a delta 1 the original of a modified record,
/// 2 deleted, 4 inserted, 8 the new values of a modified one) and a value per field. In a
/// modified record's new values, Empty marks a field that did not change. A nested dataset's
/// value is its own packet's XML text (its records with their states).
struct TPacketRow {
  Byte RowState = 0;
  std::vector<Variant> Values;
};

struct TDataPacket {
  std::vector<TPacketField> Fields;
  std::vector<TPacketRow> Rows;
  /// The packet's optional parameters (name, value, whether they go with the delta).
  struct TParam {
    AnsiString Name;
    Variant Value;
    bool IncludeInDelta = false;
  };
  std::vector<TParam> Params;
  /// Of an error packet: per row, the error's message and code (empty for a row without error).
  std::vector<std::pair<AnsiString, Integer>> Errors;
};

/// How deep nested datasets may nest in a packet (their fields and their records alike).
inline constexpr Integer cMaxNestedDataSets = 64;

/// A Size or Precision of a field that a packet cannot carry: the attribute that would carry it
/// ("WIDTH" or "DECIMALS"), the property, its value and the largest value the attribute takes
/// (the smallest is 0). Attribute is nil when the packet carries the field as it is.
struct TPacketFieldRange {
  const char* Attribute = nullptr;
  const char* Property = nullptr;
  Integer Value = 0;
  Integer Max = 0;
};
/// What of the field a packet cannot carry, by the bounds the packet reader holds its attributes
/// to: the writer refuses such a field, and so does a client dataset when it is created.
TPacketFieldRange PacketFieldOutOfRange(const TPacketField& F);
/// Raises EDatabaseError when a packet cannot carry the field (see PacketFieldOutOfRange), naming
/// the field, the property and its range.
void CheckPacketField(const TPacketField& F, TComponent* Component = nullptr);

/// The packet as XML text.
AnsiString PacketToXML(const TDataPacket& Packet);
/// Writes the packet as XML to the file, replacing it whole (the old file stays on any failure);
/// raises EWriteError naming the file and the cause.
void SavePacketFile(std::string_view FileName, const TDataPacket& Packet);
/// The text of a packet file. Only a regular file is read (a FIFO would keep the reader waiting
/// for a writer for ever): EFOpenError naming the file and the cause.
AnsiString ReadPacketFile(std::string_view FileName);
/// Reads a packet's XML text (after a UTF-8 byte-order mark, if it has one); EDatabaseError "Invalid data packet: <reason> at offset N" for
/// anything that is not one, nested datasets deeper than cMaxNestedDataSets among them.
TDataPacket PacketFromXML(std::string_view Text);
/// The packet a Variant holds (the XML text); an empty packet for Empty or Null.
TDataPacket PacketFromVariant(const Variant& Data);
/// A packet of the dataset's fields and, from the first record on, at most Count records (-1 for
/// all); the dataset's cursor ends after the last one read. Its named detail datasets come along
/// as nested datasets.
TDataPacket PacketFromDataSet(TDataSet* DataSet, Integer Count, Integer& RecsOut);
/// The detail datasets of DataSet that a packet of it nests (those with a name).
std::vector<TDataSet*> NestedDetailsOf(TDataSet* DataSet);
/// The fields of the packet as field definitions.
void PacketFieldsToDefs(const TDataPacket& Packet, TFieldDefs* Defs);
void PacketFieldsToDefs(const std::vector<TPacketField>& Fields, TFieldDefs* Defs);
/// The packet fields of field definitions (with the fields of nested datasets).
std::vector<TPacketField> PacketFieldsOfDefs(const TFieldDefs* Defs);
/// A packet field for a field of a dataset.
TPacketField PacketFieldOf(const TField* Field);

/// A nested dataset's value with its changes taken as the original data: deleted records gone,
/// every other one unchanged (its own nested datasets too).
Variant MergedNestedValue(const Variant& Value);
/// A nested dataset's value cut down to its changed records, for a delta.
Variant NestedDeltaValue(const Variant& Value);

}  // namespace qw
