// What the signal-link editors do, apart from their windows: the design signals of the FPGA
// project's digital I/O cores, generating links from them (one to one, bit by bit or merged),
// matching links and design signals for the selection, and the link dialog's name, frames and
// structure text.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "instruments/DigitalIO.h"

namespace qw {

class TDesignSignalInstrument;

/// One IO signal of a digital I/O core of the design.
struct TDesignIOSignal {
  TDesignSignalInstrument* Instrument = nullptr;
  bool Input = true;
  AnsiString FullName, BaseName;
  Integer InitValue = 0;
  Integer High = 0, Low = 0;
  /// Designator ":" base name, as links name their chunks.
  AnsiString ChunkName() const;
};

/// One digital I/O core of the design.
class TDesignSignalInstrument {
public:
  Integer JtagId = 0;
  AnsiString Designator;
  std::vector<std::unique_ptr<TDesignIOSignal>> Signals;
  /// Designator " (ID = " identifier ")".
  AnsiString DisplayText() const;
};

using TDesignInstruments = std::vector<std::unique_ptr<TDesignSignalInstrument>>;

/// A core's instrument from its designator and configuration parameters ("ID", "Input<n>Name",
/// "Input<n>InitValue", "Output<n>Name", "Output<n>InitValue").
std::unique_ptr<TDesignSignalInstrument> ReadDesignInstrument(const AnsiString& Designator,
                                                              std::string_view Parameters);

/// The links editor of a link manager without its window.
class TSignalLinksEditorModel {
public:
  explicit TSignalLinksEditorModel(TSignalLinkManager* Manager) : FManager(Manager) {}
  TSignalLinkManager* Manager() const { return FManager; }

  TDesignInstruments Instruments;
  /// Asked before links are cleared ("yes" answers true).
  std::function<bool(const AnsiString& Question)> Confirm;

  std::vector<TDesignIOSignal*> Signals() const;
  /// A link for the signal: its direction, owner and manager, compound name and value, and a
  /// default name.
  TIOSignalLink* CreateLink(const TDesignIOSignal& Signal);
  /// All design signals one to one, after clearing the links (when confirmed); false when refused.
  bool CopyAll();
  void CopySelected(const std::vector<TDesignIOSignal*>& Selected);
  void SplitSelected(const std::vector<TDesignIOSignal*>& Selected);
  /// One link of all the selected signals, the first the most significant; nil for fewer than 2.
  TIOSignalLink* MergeSelected(const std::vector<TDesignIOSignal*>& Selected);
  void Remove(const std::vector<TIOSignalLink*>& Links);
  /// The links that use one of the signals, and the signals one of the links uses.
  std::vector<TIOSignalLink*> LinksUsing(const std::vector<TDesignIOSignal*>& Selected) const;
  std::vector<TDesignIOSignal*> SignalsUsedBy(const std::vector<TIOSignalLink*>& Links) const;

private:
  TIOSignalLink* NewLink(bool Input);
  TSignalLinkManager* FManager;
};

/// One frame of the link dialog: a design signal and a bit range of it.
struct TChunkFrameModel {
  AnsiString Designator, Name;
  /// -1 before a range was chosen.
  Integer High = -1, Low = -1;
  /// The signal the frame's list shows, or nil.
  const TDesignIOSignal* Signal = nullptr;
  /// Takes another signal, keeping high and low when they lie in its range.
  void ChooseSignal(const TDesignIOSignal* Signal);
  /// Designator:name[high] or [high..low]; empty without a signal.
  AnsiString Text() const;
};

/// The link dialog without its window.
class TEditSignalLinkModel {
public:
  TEditSignalLinkModel(TIOSignalLink* Link, const TDesignInstruments& Instruments, Integer Options);
  AnsiString Name;
  bool NameEnabled;
  std::vector<TChunkFrameModel> Frames;
  /// The design signals of the link's direction.
  std::vector<const TDesignIOSignal*> Offered() const;
  /// A new frame at the end, showing the first offered signal whole.
  void AddFrame();
  void DeleteFrame(size_t Index);
  void MoveUp(size_t Index);
  void MoveDown(size_t Index);
  AnsiString StructureText() const;
  /// The first complaint about the input, or empty.
  AnsiString Check() const;
  /// Writes name and structure into the link when the input passes; false otherwise.
  bool Apply();

private:
  const TDesignIOSignal* Find(const AnsiString& Designator, const AnsiString& Name) const;
  TIOSignalLink* FLink;
  const TDesignInstruments& FInstruments;
};

}  // namespace qw
