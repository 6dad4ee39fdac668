// Dataset actions: the navigation and editing commands of a dataset (first, prior, next, last,
// insert, delete, edit, post, cancel, refresh) as actions that buttons and menu items share. An
// action works on the dataset of its DataSource, or, without one, on the data source of the
// control that asks for it; it keeps itself enabled only where its command makes sense.
#pragma once

#include "ui/ActnList.h"

namespace qw {

class TDataSet;
class TDataSource;

class TDataSetAction : public TAction {
  QW_CLASS(TDataSetAction, TAction)
public:
  explicit TDataSetAction(TComponent* AOwner) : TAction(AOwner) {}
  /// The dataset of Target, a data source (nullptr for another object or an empty source).
  virtual TDataSet* GetDataSet(TObject* Target);
  /// Whether Target is the action's own data source, or, when the action has none, any data
  /// source with a dataset.
  bool HandlesTarget(TObject* Target) override;
  TDataSource* DataSource() const { return FDataSource; }
  void SetDataSource(TDataSource* Value);
  /// Updates and runs the action; an action that nothing else handles works on its data source.
  bool Execute() override;
  bool Update() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TDataSource* FDataSource = nullptr;
};

/// Declares one dataset action: its command on the target's dataset and when it is enabled.
#define QW_DATASET_ACTION(Name)                                        \
  class Name : public TDataSetAction {                                 \
    QW_CLASS(Name, TDataSetAction)                                     \
  public:                                                              \
    explicit Name(TComponent* AOwner) : TDataSetAction(AOwner) {}      \
    void ExecuteTarget(TObject* Target) override;                      \
    void UpdateTarget(TObject* Target) override;                       \
  };

QW_DATASET_ACTION(TDataSetFirst)
QW_DATASET_ACTION(TDataSetPrior)
QW_DATASET_ACTION(TDataSetNext)
QW_DATASET_ACTION(TDataSetLast)
QW_DATASET_ACTION(TDataSetInsert)
QW_DATASET_ACTION(TDataSetDelete)
QW_DATASET_ACTION(TDataSetEdit)
QW_DATASET_ACTION(TDataSetPost)
QW_DATASET_ACTION(TDataSetCancel)
QW_DATASET_ACTION(TDataSetRefresh)

#undef QW_DATASET_ACTION

}  // namespace qw
