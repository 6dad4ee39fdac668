// The test host's schematic editor (server module "SCH"): sheets held in memory, loaded from and
// saved to the plain text sheet files of docs/schematic-sheets.md, and the schematic object model
// scripts reach through SchServer.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "design/RT_Sch.fakes.h"

namespace qwhost {

class TSchSheet;

/// How many levels objects nest below a sheet (or below an object no sheet holds yet): deeper
/// nesting is refused when objects are added and when a file is read, so that walking a sheet
/// never runs out of stack.
inline constexpr int cMaxSchNesting = 1000;

/// One object of a sheet: what the file keeps of it, its place and the objects it holds.
class TSchNode {
public:
  virtual ~TSchNode() = default;
  /// The object as scripts see it.
  virtual qw::RT_Sch::ISch_BasicContainer* Container() = 0;

  qw::RT_Sch::TObjectId Kind = qw::RT_Sch::eFirstObjectID;
  qw::WideString Name, Text, LibRef, IO;
  qw::RT_Sch::TLocation Location{};
  TSchNode* Parent = nullptr;
  TSchSheet* Sheet = nullptr;
  std::vector<std::unique_ptr<TSchNode>> Children;

  /// The first child of the kind; nil without one.
  TSchNode* Child(qw::RT_Sch::TObjectId K) const;
  /// Takes the child in: its parent and sheet become this one's.
  TSchNode* Adopt(std::unique_ptr<TSchNode> Node);

  /// Whether anything outside the sheets holds the object: a script, through its interfaces.
  virtual bool Held() const = 0;
  /// The object has left its sheet for good (the sheet was reloaded or closed): those who hold it
  /// are told (IEndingObject), and it changes nothing from now on.
  void End();
  bool Ended() const { return FEnded; }

protected:
  virtual void TellEnded() = 0;

private:
  bool FEnded = false;
};

/// A new object of the kind (nil for a kind the sheets do not hold), belonging to no sheet yet.
std::unique_ptr<TSchNode> MakeSchNode(qw::RT_Sch::TObjectId Kind);

class TSchServerModule;

/// A graphical notification of the schematic editor, as its listeners hear it: a robot message a
/// script sent (its number, source, destination and data), an object to be redrawn, a sheet to be
/// redrawn whole, or a sheet whose document properties changed.
struct TSchNotice {
  enum TKind { Robot, Invalidate, Redraw, Properties };
  TKind Kind = Robot;
  qw::Word MessageId = 0;
  const void* Source = nullptr;
  const void* Destination = nullptr;
  const void* Data = nullptr;
  /// The object (Invalidate) or sheet (Redraw, Properties) concerned.
  const TSchNode* Object = nullptr;
};

/// A sheet: its objects, file name and modified flag; scripts reach it as ISch_Sheet, the host as
/// the document of its server module.
class TSchSheet : public TSchNode {
public:
  TSchSheet(TSchServerModule& Module, qw::WideString FileName);
  ~TSchSheet() override;
  qw::RT_Sch::ISch_BasicContainer* Container() override;
  bool Held() const override { return DocumentHeld(); }
  qw::RT_Sch::ISch_Sheet* Intf();
  qw::RT_ClientServerInterface::IServerDocument* Document();

  qw::WideString FileName;
  bool Modified = false;
  /// Reads the file; false, with the line and what is wrong in Error, when it cannot be read or
  /// a line is not understood: the sheet then keeps what it held.
  bool Load(std::string& Error);
  /// Reads the sheet from the text of a sheet file, as Load does.
  bool Read(std::string_view Content, std::string& Error);
  /// The file's comment lines, written back after its first line.
  std::vector<std::string> Comments;
  /// Writes the file; false when it cannot be written, the old file kept.
  bool Save(std::string& Error) const;
  /// The sheet's text, as its file holds it.
  std::string Write() const;
  /// Objects a script removed: kept until the sheet is reloaded or goes, as scripts may still hold
  /// them.
  std::vector<std::unique_ptr<TSchNode>> Removed;
  /// Ends what the sheet handed out (its objects, those removed from it, the iterators over them),
  /// as when it is reloaded: the objects go, or wait ended for those who hold them to let go.
  void EndObjects();
  /// Closes the sheet: its objects end (EndObjects), and so do the sheet and its document, which
  /// load and save nothing from then on.
  void Close();
  bool Closed = false;
  /// Whether anything holds the sheet's document.
  bool DocumentHeld() const;

  TSchServerModule& Module;
  /// How deep LockViewUpdate calls nest; while locked, redraws wait for the last unlock, which
  /// sends each object's once and then redraws the sheet.
  int ViewLocks = 0;
  std::vector<const TSchNode*> PendingRedraws;
  /// Asks the listeners to redraw the object (the sheet: all of it), now or at the last unlock.
  void Invalidate(const TSchNode& Object);
  void UnlockView();

protected:
  void TellEnded() override {}

private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

/// The "SCH" server module: makes and keeps the sheets, and answers ISch_ServerInterface.
class TSchServerModule : public qw::RT_ClientServerInterface::TFakeIServerModule {
public:
  TSchServerModule();
  ~TSchServerModule();
  qw::HRESULT GetModuleName(qw::WideString* Result) override;
  qw::HRESULT CreateDocument(const qw::WideString& AKind, const qw::WideString& AFileName,
                             qw::RT_ClientServerInterface::IServerDocument** Result) override;
  qw::HRESULT GetDocumentCount(qw::Integer* Result) override;
  qw::HRESULT GetDocuments(qw::Integer Index, qw::RT_ClientServerInterface::IServerDocument** Result) override;
  qw::HRESULT DestroyDocument(qw::RT_ClientServerInterface::IServerDocument* ADocument) override;

  std::vector<std::unique_ptr<TSchSheet>> Sheets;
  /// The sheet scripts work on: the one opened last.
  TSchSheet* Current = nullptr;
  /// The robot messages scripts sent (their message numbers), in order.
  std::vector<qw::Word> RobotMessages;
  /// Who hears the graphical notifications (the host's views, tests), in order of registration.
  std::vector<std::function<void(const TSchNotice&)>> Listeners;
  void Notify(const TSchNotice& Notice) const;
  TSchSheet* FindSheet(const qw::WideString& FileName) const;
  /// Ends the objects, and those below them, each for itself: one that is held waits, ended, among
  /// the retired objects until no one holds it; the others go now.
  void Retire(std::vector<std::unique_ptr<TSchNode>> Nodes);

private:
  /// Ended objects (sheets among them) that were still held when they ended.
  std::vector<std::unique_ptr<TSchNode>> FRetired;
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};

}  // namespace qwhost
