/*
 * Resolves a name to its meaning by trying the caller's list of steps in order, and finds and
 * calls members of objects. ResolveName runs Step for one entry after another until one answers;
 * Step asks the site's tables for constants, identifiers and items, and goes through MemberOf and
 * FindMember for members of objects. The object, wrapper and member id it fills in are what
 * CallMember takes. TNameContext travels through the whole search: it supplies the scope and the
 * with objects, may refuse a candidate, and gathers what the answer depends on.
 */
#include "script-engine/pascal/Names.h"

#include "base/Dispatch.h"
#include "base/Strings.h"
#include "script-engine/bridge/Runner.h"
#include "script-engine/bridge/Bridge.h"
#include "script-engine/pascal/BinProg.h"
#include "script-engine/pascal/IdentList.h"

namespace qw {

// A wrapper's answer is final: a name it does not know is not tried again through GetIDsOfNames.
// An answer that came through IDispatch is reported as not lasting, and a failure code there
// counts as a plain miss.
DISPID FindMember(IDispatch* Object, std::string_view Name, TDCompWrapper*& Wrapper, bool* Lasting) {
  Wrapper = WrapperOf(Object);
  if (Wrapper) {
    bool Lasts = false;
    const DISPID Id = Wrapper->FindName(Name, Lasts);
    if (Lasting) *Lasting = Lasts;
    return Id;
  }
  if (Lasting) *Lasting = false;
  if (!Object) return DISPID_UNKNOWN;
  const WideString Member = Utf8ToWide(Name);
  DISPID Id = DISPID_UNKNOWN;
  if (Object->GetIDsOfNames(GUID_NULL, &Member, 1, 0, &Id) != S_OK) return DISPID_UNKNOWN;
  return Id;
}

HRESULT CallMember(IDispatch* Object, TDCompWrapper* Wrapper, DISPID Member, Word Flags, std::span<Variant> Args,
                   Variant& Result, EXCEPINFO& Info) {
  // Info is left untouched on this path, since a wrapper's failure arrives as an exception or as
  // the returned code.
  if (Wrapper) return Wrapper->CallMember(Member, Flags, Args, Result);
  // An outside object takes its arguments last first, and a property write names its value.
  TCallArgs Reversed(Args.size());
  // Arguments (A, B, C) become (C, B, A). For a property write the new value comes last in call
  // order, so it lands at index 0, where the one named argument is expected.
  for (size_t I = 0; I < Args.size(); ++I) Reversed[I] = Args[Args.size() - 1 - I];
  // Call keeps only the address of PutId, so it has to outlive the Invoke below.
  DISPID PutId = DISPID_PROPERTYPUT;
  DISPPARAMS Call;
  if (!Args.empty()) {
    Call.Args = Reversed.Data();
    Call.ArgCount = Cardinal(Args.size());
  }
  if (Flags == DISPATCH_PROPERTYPUT) {
    Call.NamedArgs = &PutId;
    Call.NamedArgCount = 1;
  }
  const HRESULT Code = CallNative([&] { return Object->Invoke(Member, GUID_NULL, 0, Flags, Call, &Result, &Info, nullptr); });
  // By-reference arguments were copied as references: what the callee wrote is in place already.
  return Code;
}

namespace {

/// A member of one object: the meaning, or nothing found.
bool MemberOf(IDispatch* Object, std::string_view Name, TNameStep Step, TNameContext& Context, TNameMeaning& M) {
  if (!Object) return false;
  bool Lasting = false;
  TDCompWrapper* Wrapper = nullptr;
  const DISPID Id = FindMember(Object, Name, Wrapper, &Lasting);
  // Recorded before the return on a miss, because a miss depends on the wrapper as much as a hit
  // does: the name may turn up once the binding changes.
  if (Context.Asked) {
    // A miss of a wrapper whose owned components or host variables may change lasts while a
    // recheck of those alone still misses.
    const bool Recheck = Wrapper && !Lasting && Id == DISPID_UNKNOWN && Wrapper->StillMisses(Name);
    // One object that cannot vouch for its answer spoils the whole search; nothing here sets
    // Lasting back to true.
    if (!Wrapper || !(Lasting || Recheck)) Context.Lasting = false;
    else Context.Asked->push_back({Wrapper, Wrapper->BindingVersion(), Recheck});
  }
  if (Id == DISPID_UNKNOWN) return false;
  M = {};
  M.Found = true;
  M.Step = Step;
  M.Object = Object;
  M.Wrapper = Wrapper;
  M.Member = Id;
  return true;
}

bool Accepted(TNameContext& Context, TNameMeaning& M) { return !Context.Accept || Context.Accept(M); }

bool Step(TBinProgSite& Site, std::string_view Name, TNameStep S, TNameContext& Context, TNameMeaning& M) {
  // Fill runs before Accept, which therefore sees the complete meaning. A refusal empties M again
  // and makes the step a miss, so ResolveName goes on with the next one.
  auto Take = [&](auto&& Fill) {
    M = {};
    M.Found = true;
    M.Step = S;
    Fill();
    if (Accepted(Context, M)) return true;
    M = {};
    return false;
  };
  switch (S) {
    case TNameStep::Literal:
      if (!SameText(Name, "True") && !SameText(Name, "False")) return false;
      return Take([&] { M.Value = Variant(SameText(Name, "True")); });
    case TNameStep::DeclaredConstant: {
      TDeclConstList* Consts = Site.DeclaredConstants();
      Variant Value;
      if (!Consts || !Consts->FindScoped(Context.Scope, Name, Value)) return false;
      Integer Index = -1;
      Consts->Find(AnsiString(Name), Index);
      return Take([&] {
        M.Value = std::move(Value);
        M.Index = Index;
      });
    }
    case TNameStep::RegisteredConstant:
      if (!IsRegisteredConstant(Name)) return false;
      return Take([&] { GetRegisteredConstantValue(Name, M.Value); });
    case TNameStep::ClassName:
      if (!IsRegisteredClassName(Name)) return false;
      return Take([] {});
    case TNameStep::Identifier:
    case TNameStep::ModuleMember:
    case TNameStep::FormMember: {
      TIdentList* Idents = Site.Identifiers();
      if (!Idents) return false;
      AnsiString Prefix;
      if (S == TNameStep::Identifier) {
        Prefix = AnsiString(Context.Scope);
      } else {
        AnsiString Module, Form;
        Site.MemberScopes(Module, Form);
        Prefix = S == TNameStep::ModuleMember ? Module : Form;
        if (Prefix.empty()) return false;
      }
      Integer Index = -1;
      // With scope "Proc." and name X, Identifier tries "Proc.X" and then the global "X", so a
      // local hides a global. The two class steps try only the prefixed form.
      const bool Hit = (!Prefix.empty() && Idents->Find(Prefix + AnsiString(Name), Index)) ||
                       (S == TNameStep::Identifier && Idents->Find(AnsiString(Name), Index));
      if (!Hit) return false;
      return Take([&] {
        M.Index = Index;
        M.Ident = Idents->Items(Index);
      });
    }
    case TNameStep::NamedItem: {
      Variant Item;
      Integer Index = -1;
      if (!Site.FindNamedItem(Name, Item, Index)) return false;
      return Take([&] {
        M.Value = std::move(Item);
        M.Index = Index;
      });
    }
    case TNameStep::GlobalName: {
      const TGlobalNameRecord* Global = Site.FindGlobalName(Name);
      if (!Global || !Global->Handler) return false;
      return Take([&] { M.Global = Global; });
    }
    case TNameStep::WithMember:
      // Counts down without passing below zero: three objects are visited as 2, 1, 0, and an empty
      // list not at all. A refused member does not end the loop; the next outer object is asked.
      for (size_t I = Context.With.size(); I-- > 0;)
        if (MemberOf(Context.With[I].Get(), Name, S, Context, M) && Accepted(Context, M)) return true;
      return false;
    case TNameStep::ItemMember: {
      const std::span<IDispatch* const> Items = Site.GlobalItems();
      for (size_t I = Items.size(); I-- > 0;)
        if (MemberOf(Items[I], Name, S, Context, M) && Accepted(Context, M)) return true;
      return false;
    }
    case TNameStep::ItemOrMember: {
      TScriptRunner* Runner = Site.ItemsRunner();
      if (!Runner) return false;
      // An item's own name is compared before its members. If the name matches but Accept refuses
      // it, the members of that item are not tried.
      auto Try = [&](const AnsiString& ItemName, IDispatch* Item) {
        if (!Item) return false;
        if (SameText(ItemName, Name)) return Take([&] { M.Value = Variant(Item); });
        return MemberOf(Item, Name, S, Context, M) && Accepted(Context, M);
      };
      const std::vector<AnsiString>& Globals = Runner->GlobalItems();
      for (auto It = Globals.rbegin(); It != Globals.rend(); ++It) {
        Integer Index;
        if (Runner->FindNamedItem(*It, Index) && Try(*It, Runner->NamedItem(Index))) return true;
      }
      // This pass covers the whole list of named items, so a global item that gave no answer above
      // is asked a second time.
      for (Integer Index = Runner->NamedItemCount() - 1; Index >= 0; --Index)
        if (Try(Runner->NamedItemName(Index), Runner->NamedItem(Index))) return true;
      return false;
    }
    case TNameStep::ExceptionMessage:
      if (!Context.ExceptionMessage || !SameText(Name, "ExceptionMessage")) return false;
      return Take([&] { M.Value = Variant(*Context.ExceptionMessage); });
  }
  return false;
}

}  // namespace

TNameMeaning ResolveName(TBinProgSite& Site, std::string_view Name, std::span<const TNameStep> Steps,
                         TNameContext& Context) {
  TNameMeaning M;
  for (TNameStep S : Steps)
    if (Step(Site, Name, S, Context, M)) return M;
  // A refused member can still be lying in M, so a miss answers with a fresh meaning.
  return {};
}

TNameMeaning ResolveName(TBinProgSite& Site, std::string_view Name, std::span<const TNameStep> Steps) {
  // An empty context has no scope, no with objects and no exception message, so those steps find
  // nothing and identifiers match by their bare names only.
  TNameContext Context;
  return ResolveName(Site, Name, Steps, Context);
}

}  // namespace qw
