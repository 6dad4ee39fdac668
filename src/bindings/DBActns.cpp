/*
 * Gives a dataset's navigation and editing commands the form of actions. Execute and Update let
 * TAction try first and, when it declines, use the action's own data source, asking HandlesTarget
 * before they call ExecuteTarget or UpdateTarget. The command classes differ only in the call and
 * the condition that QW_DATASET_COMMAND pastes in. Running a command needs just a dataset; whether
 * that dataset is open is tested only for the enabled state.
 */
#include "bindings/DBActns.h"

#include "base/Published.h"
#include "data/DB.h"

namespace qw {

QW_PUBLISHED(TDataSetAction, "DBActns",
             Property("DataSource", &TDataSetAction::DataSource, &TDataSetAction::SetDataSource))
QW_CLASS_IMPL(TDataSetFirst, "DBActns")
QW_CLASS_IMPL(TDataSetPrior, "DBActns")
QW_CLASS_IMPL(TDataSetNext, "DBActns")
QW_CLASS_IMPL(TDataSetLast, "DBActns")
QW_CLASS_IMPL(TDataSetInsert, "DBActns")
QW_CLASS_IMPL(TDataSetDelete, "DBActns")
QW_CLASS_IMPL(TDataSetEdit, "DBActns")
QW_CLASS_IMPL(TDataSetPost, "DBActns")
QW_CLASS_IMPL(TDataSetCancel, "DBActns")
QW_CLASS_IMPL(TDataSetRefresh, "DBActns")

// ---- TDataSetAction

TDataSet* TDataSetAction::GetDataSet(TObject* Target) {
  auto* Source = dynamic_cast<TDataSource*>(Target);
  return Source ? Source->DataSet() : nullptr;
}

bool TDataSetAction::HandlesTarget(TObject* Target) {
  // A bound action refuses every other source, even one that has a dataset.
  if (FDataSource) return Target == FDataSource && FDataSource->DataSet();
  auto* Source = dynamic_cast<TDataSource*>(Target);
  return Source && Source->DataSet();
}

void TDataSetAction::SetDataSource(TDataSource* Value) {
  if (ReplaceReference(FDataSource, Value)) Change();
}

bool TDataSetAction::Execute() {
  if (TAction::Execute()) return true;
  // Without a data source this passes nullptr, which the cast in HandlesTarget turns into false.
  if (!Enabled() || !HandlesTarget(FDataSource)) return false;
  ExecuteTarget(FDataSource);
  return true;
}

bool TDataSetAction::Update() {
  if (TAction::Update()) return true;
  // Enabled is not tested here, unlike in Execute: a disabled action must still reach UpdateTarget
  // to be enabled again.
  if (!HandlesTarget(FDataSource)) return false;
  UpdateTarget(FDataSource);
  return true;
}

void TDataSetAction::Notification(TComponent* AComponent, TOperation Operation) {
  TAction::Notification(AComponent, Operation);
  // Drops the pointer to a source being removed, which HandlesTarget would otherwise dereference.
  if (Operation == opRemove && AComponent == FDataSource) FDataSource = nullptr;
}

// ---- The commands

namespace {

/// Whether the dataset is open and being edited, inserted into or keyed.
bool Editing(const TDataSet* D) {
  const TDataSetState S = D->State();
  // Key entry counts as editing, so Post and Cancel are enabled in dsSetKey while Insert, Edit and
  // Refresh are not.
  return S == dsEdit || S == dsInsert || S == dsSetKey;
}

/// The target's dataset, open (nullptr: none, or closed).
TDataSet* OpenDataSet(TDataSetAction* Action, TObject* Target) {
  TDataSet* D = Action->GetDataSet(Target);
  return D && D->Active() ? D : nullptr;
}

}  // namespace

// Each command runs on the target's dataset; the enabled state says whether it would do anything.
#define QW_DATASET_COMMAND(Name, Command, EnabledWhen)                                  \
  void Name::ExecuteTarget(TObject* Target) {                                           \
    if (TDataSet* D = GetDataSet(Target)) D->Command();                                 \
  }                                                                                     \
  void Name::UpdateTarget(TObject* Target) {                                            \
    TDataSet* D = OpenDataSet(this, Target);                                            \
    SetEnabled(D && (EnabledWhen));                                                     \
  }

// The null test on D comes before the pasted condition, so conditions may use D freely. An empty
// dataset, with BOF and Eof both true, disables First, Prior, Next, Last and Delete.
QW_DATASET_COMMAND(TDataSetFirst, First, !D->BOF())
QW_DATASET_COMMAND(TDataSetPrior, Prior, !D->BOF())
QW_DATASET_COMMAND(TDataSetNext, Next, !D->Eof())
QW_DATASET_COMMAND(TDataSetLast, Last, !D->Eof())
QW_DATASET_COMMAND(TDataSetInsert, Insert, D->CanModify() && !Editing(D))
QW_DATASET_COMMAND(TDataSetDelete, Delete, D->CanModify() && !(D->BOF() && D->Eof()))
QW_DATASET_COMMAND(TDataSetEdit, Edit, D->CanModify() && !Editing(D))
QW_DATASET_COMMAND(TDataSetPost, Post, Editing(D))
QW_DATASET_COMMAND(TDataSetCancel, Cancel, Editing(D))
QW_DATASET_COMMAND(TDataSetRefresh, Refresh, !Editing(D))

#undef QW_DATASET_COMMAND

}  // namespace qw
