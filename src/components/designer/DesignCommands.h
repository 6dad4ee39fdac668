// The commands of a design document. Structural steps (insert, delete) keep form text; property
// steps keep typed values by path; bounds, order and names keep what they need to go back.
#pragma once

#include <vector>

#include "platform/Geometry.h"
#include "components/designer/DesignDocument.h"

namespace qw {

/// Inserts components from form text into a container; undo frees them.
class TInsertCommand : public TDesignCommand {
public:
  /// Text holds the components with the names they are to have.
  TInsertCommand(AnsiString AText, AnsiString AParentPath, AnsiString Caption = "Insert");
  void Redo(TDesignDocument& Document) override;
  void Undo(TDesignDocument& Document) override;
  /// The paths of the components the last redo inserted.
  const std::vector<AnsiString>& Inserted() const { return FInserted; }

private:
  AnsiString FFormText, FParentPath;
  std::vector<AnsiString> FInserted;
};

/// Deletes components (their children with them); undo reads them back where they were.
class TDeleteCommand : public TDesignCommand {
public:
  explicit TDeleteCommand(std::vector<AnsiString> APaths, AnsiString Caption = "Delete");
  void Redo(TDesignDocument& Document) override;
  void Undo(TDesignDocument& Document) override;

private:
  struct TItem {
    AnsiString Path, ParentPath, FormText;
    Integer ComponentIndex = 0;
    std::vector<AnsiString> Siblings;  // the parent's children in z-order, for undo
    std::vector<std::pair<AnsiString, Integer>> TabOrders;  // and their tab order
    Integer MenuIndex = -1;  // a menu item's place among its siblings
  };
  /// A reference that a component left standing held to a deleted one (Button1.PopupMenu):
  /// freeing clears it, undo sets it again.
  struct TReference {
    AnsiString HolderPath, PropName, TargetPath;
  };
  std::vector<AnsiString> FPaths;
  std::vector<TItem> FItems;
  std::vector<TReference> FReferences;
};

/// Sets one property (a path such as "Font.Size") of several components to one value.
class TPropertyCommand : public TDesignCommand {
public:
  TPropertyCommand(std::vector<AnsiString> APaths, AnsiString APropPath, Variant AValue);
  void Redo(TDesignDocument& Document) override;
  void Undo(TDesignDocument& Document) override;
  /// A following edit of the same property of the same components merges into this one.
  bool MergeWith(const TDesignCommand& Next) override;

private:
  std::vector<AnsiString> FPaths;
  AnsiString FPropPath;
  Variant FValue;
  std::vector<Variant> FOld;
  /// Setting a font or colour clears the component's ParentFont or ParentColor; undo puts the
  /// flags back too. Per component: (flag, old value).
  std::vector<std::vector<std::pair<AnsiString, Variant>>> FOldFlags;
};

/// New bounds for several controls (and positions for non-visual components) at once.
class TBoundsCommand : public TDesignCommand {
public:
  TBoundsCommand(std::vector<AnsiString> APaths, std::vector<TRect> AOld, std::vector<TRect> ANew,
                 AnsiString Caption = "Move");
  void Redo(TDesignDocument& Document) override;
  void Undo(TDesignDocument& Document) override;
  /// Applies bounds: a control's, or a non-visual component's position (its design info).
  static void Apply(TDesignDocument& Document, const AnsiString& Path, const TRect& R);

private:
  std::vector<AnsiString> FPaths;
  std::vector<TRect> FOld, FNew;
};

/// Puts controls into another container at new bounds (in its client area); undo puts each back
/// into its old container, at its old bounds and place among its siblings.
class TParentCommand : public TDesignCommand {
public:
  TParentCommand(std::vector<AnsiString> APaths, AnsiString AParentPath, std::vector<TRect> ANew,
                 AnsiString Caption = "Move");
  void Redo(TDesignDocument& Document) override;
  void Undo(TDesignDocument& Document) override;

private:
  struct TOld {
    AnsiString ParentPath;
    TRect Bounds;
    std::vector<AnsiString> Siblings;                       // the old container's children in z-order
    std::vector<std::pair<AnsiString, Integer>> TabOrders;  // and their tab order
  };
  std::vector<AnsiString> FPaths;
  AnsiString FParentPath;
  std::vector<TRect> FNew;
  std::vector<TOld> FOld;
};

/// Moves controls to the front or back of their siblings.
class TZOrderCommand : public TDesignCommand {
public:
  TZOrderCommand(std::vector<AnsiString> APaths, bool AToFront);
  void Redo(TDesignDocument& Document) override;
  void Undo(TDesignDocument& Document) override;

private:
  std::vector<AnsiString> FPaths;
  bool FToFront;
  std::vector<std::vector<AnsiString>> FSiblings;  // each parent's children before, in order
};

/// Gives a component (or the root) a new name; the unit's code follows.
class TRenameCommand : public TDesignCommand {
public:
  TRenameCommand(AnsiString AOldName, AnsiString ANewName);
  void Redo(TDesignDocument& Document) override;
  void Undo(TDesignDocument& Document) override;

private:
  AnsiString FOldName, FNewName;
  bool FRoot = false;
};

/// Puts components at new places in the root's creation order.
class TCreationOrderCommand : public TDesignCommand {
public:
  explicit TCreationOrderCommand(std::vector<AnsiString> ANewOrder);
  void Redo(TDesignDocument& Document) override;
  void Undo(TDesignDocument& Document) override;

private:
  std::vector<AnsiString> FNew, FOld;
};

/// Moves a menu item among its siblings.
class TMenuOrderCommand : public TDesignCommand {
public:
  TMenuOrderCommand(AnsiString APath, Integer ANewIndex);
  void Redo(TDesignDocument& Document) override;
  void Undo(TDesignDocument& Document) override;

private:
  AnsiString FPath;
  Integer FNew, FOld = 0;
};

/// A control's bounds, or a non-visual component's place (its design info: left, top) as an empty
/// rectangle there.
TRect DesignBounds(TComponent* Component);
/// The names of a control's children, back to front; restored by SetSiblingOrder.
std::vector<AnsiString> SiblingOrder(TDesignDocument& Document, TComponent* Parent);
void SetSiblingOrder(TDesignDocument& Document, const std::vector<AnsiString>& Order);

}  // namespace qw
