/*
 * Runs the language setup and the editors it opens (associations, code templates, syntax schemes)
 * as a user would, and checks the languages, files and objects left behind. Tests of the language
 * setup work on real files in a temporary folder, where a system and a user folder hold schemes
 * and templates. Before an action runs, its answers are queued in a TDialogScript; each dialog
 * that opens takes the next one, so their order must match the order of the dialogs. A form under
 * test is driven through its handlers, either directly or from inside an answer.
 */
#include "editor/LanguageDialog.h"

#include <gtest/gtest.h>

#include <functional>

#include "LanguageFolders.h"
#include "components/editor/CodeTemplates.h"
#include "components/editor/EasyEdit.h"
#include "components/editor/EditSource.h"
#include "components/editor/SyntaxParser.h"
#include "components/editor/SyntaxScheme.h"
#include "editor/AssociationsDialog.h"
#include "editor/CodeTemplateEditorDialog.h"
#include "editor/InputDialogKit.h"
#include "editor/SyntaxEditorDialog.h"
#include "host-contract/ClientProcs.h"
#include "host-contract/RT_ClientServerInterface.fakes.h"
#include "host-contract/ClientServerInterface.h"
#include "runtime/Text.h"
#include "controls/PushButtons.h"
#include "controls/Edits.h"
#include "controls/Lists.h"
#include "support/FormTestKit.h"
#include "ui/ComCtrls.h"
#include "ui/Dialogs.h"
#include "ui/ExtCtrls.h"
#include "ui/Menus.h"
#include "ui/StdCtrls.h"

namespace qw {
namespace {

// An answer that types Text into the single-line input dialog.
TDialogAnswer Typed(const AnsiString& Text) {
  // Text is kept by value, as the answer is used after this function has returned. The dialog is
  // known by its edit's name alone and the casts are unchecked, so this answer must be queued
  // where the single-line dialog is the next to open.
  TDialogAnswer A;
  A.Apply = [Text](TObject* D) {
    static_cast<TXPEdit*>(static_cast<TComponent*>(D)->FindComponent("DelimiterEdit"))->SetText(Text);
  };
  return A;
}

// An answer that presses a button.
TDialogAnswer Press(TModalResult Result) {
  // No Apply step is set, so the dialog ends with its fields as they were. It serves message boxes
  // and whole forms alike.
  TDialogAnswer A;
  A.Result = Result;
  return A;
}

// An answer that types a name and a description into the dual-line input dialog.
TDialogAnswer TypedPair(const AnsiString& First, const AnsiString& Second) {
  TDialogAnswer A;
  A.Apply = [First, Second](TObject* D) {
    auto* F = static_cast<TComponent*>(D);
    static_cast<TXPEdit*>(F->FindComponent("LeftDelimiterEdit"))->SetText(First);
    static_cast<TXPEdit*>(F->FindComponent("RightDelimiterEdit"))->SetText(Second);
  };
  return A;
}

// An answer that runs Steps in a modal form of class T and then closes it with Result.
template <class T>
TDialogAnswer Driving(std::function<void(T*)> Steps, TModalResult Result = mrOk) {
  // T must be the class of the form that takes this answer, since the cast is unchecked. Steps run
  // while that form is open, so a dialog they open takes the next answer in the script: in the
  // associations case AddClick runs first and Typed("PAS") then answers its input dialog.
  TDialogAnswer A;
  A.Result = Result;
  A.Apply = [Steps](TObject* D) { Steps(static_cast<T*>(D)); };
  return A;
}

// The name a scheme file gives its scheme.
std::string SchemeName(test::TLanguageFolders& T, const std::string& Rel) {
  TSyntaxScheme S;
  S.LoadFromFile(T.Temp.Path(Rel));
  return S.Name;
}

TEST(LanguageNames, TenCharactersAndBlankNamesAreRefused) {
  // Each of the ten refused characters has a case of its own, next to blank names and to names
  // with spaces, a hyphen, an underscore and parentheses, which are allowed.
  const struct {
    const char* Name;
    bool Valid;
  } Cases[] = {{"Script", true}, {"Copy of Script", true}, {"  ", false},  {"", false},    {"a.b", false},
               {"a\\b", false},  {"a/b", false},           {"a:b", false}, {"a*", false},  {"a?", false},
               {"\"a\"", false}, {"a>b", false},           {"a<b", false}, {"a|b", false}, {"a-b_c (2)", true}};
  for (const auto& C : Cases) EXPECT_EQ(IsValidLanguageName(C.Name), C.Valid) << C.Name;
  EXPECT_EQ(InvalidLanguageNameMessage(),
            "Language names cannot contain any of the following characters:\n. \\ / : * ? \" > < | ");
}

// Shipped Pascal (scheme and templates), Basic (scheme) and Notes (templates only) in the system
// folder of a temporary folder, and the language setup on them.
class LanguageSetup : public test::FormTest {
protected:
  static void Ship(test::TLanguageFolders& T) {
    T.Write("system/Pascal.syn",
            "scheme \"Pascal\"\nfont 0 tcomment\nblock \"Main\"\nUseComments yes\n"
            "UseMultiLineComments yes\nMultiLineComment \"{\" \"}\" 0\n");
    TEasyCodeTemplates Templates;
    Templates.Add("forb", "for begin", {"for | do", "begin", "end;"});
    Templates.SaveToFile(T.Temp.Path("system/Pascal.tpl"));
    // Notes gets templates but no scheme and no association, for the actions that need a scheme
    // and must cope without one.
    Templates.SaveToFile(T.Temp.Path("system/Notes.tpl"));
    T.Write("system/Basic.syn", "scheme \"Basic\"\n");
    T.Write("system/Languages.ini", "[FileAssociations]\npas=Pascal\nbas=Basic\n");
    // Load comes last, since it takes in the files and associations written above.
    T.M.Load();
  }
  // The form works on the manager inside T through a pointer, so T must outlive it; the tests
  // declare T first.
  static TDialogPtr<TLanguageForm> Form(test::TLanguageFolders& T, const char* Extension = "pas") {
    return NewDialog<TLanguageForm>(nullptr, &T.M, Extension);
  }
  // Setting the index from code is followed by a call of ListClick, so that the form takes over
  // the new selection as after a click. A name that is not listed leaves the old selection.
  static void Select(TLanguageForm* F, const char* Name) {
    for (Integer I = 0; I < F->LanguagesListBox->Count(); ++I)
      if (StringsEqual(F->LanguagesListBox->Items()->Strings(I), Name)) F->LanguagesListBox->SetItemIndex(I);
    F->ListClick(nullptr);
  }
};

TEST_F(LanguageSetup, OpensOnTheLanguageOfTheExtension) {
  test::TLanguageFolders T;
  Ship(T);
  // "BAS" finds the association bas in another letter case. "txt" and no extension at all belong
  // to no language, and the form then opens on the first one, Basic.
  const struct {
    const char* Extension;
    const char* Selected;
    const char* Associations;
  } Cases[] = {{"BAS", "Basic", "bas"}, {"pas", "Pascal", "pas"}, {"txt", "Basic", "bas"}, {"", "Basic", "bas"}};
  for (const auto& C : Cases) {
    auto F = Form(T, C.Extension);
    EXPECT_EQ(F->SelectedLanguage(), C.Selected) << C.Extension;
    EXPECT_EQ(F->AssociationsEdit->GetText(), C.Associations) << C.Extension;
    EXPECT_TRUE(F->RemoveItem->Enabled() && F->AssociationsButton->Enabled());
  }
  T.M.Clear();
  auto F = Form(T);
  EXPECT_EQ(F->SelectedLanguage(), "");
  EXPECT_FALSE(F->LanguagesListBox->Enabled());
  EXPECT_FALSE(F->AssociationsEdit->Enabled());
  EXPECT_FALSE(F->SyntaxItem->Enabled() || F->DuplicateItem->Enabled() || F->AssociationsButton->Enabled());
  EXPECT_TRUE(F->NewItem->Enabled() && F->RenameItem->Enabled());
}

// Every action as the user runs it: the selected language, the menu item, the answers to the
// dialogs it opens; then the languages with their resolved files.
TEST_F(LanguageSetup, ActionsChangeTheLanguagesAndTheirFiles) {
  using TAction = void (TLanguageForm::*)(TObject*);
  using TFolders = test::TLanguageFolders;
  // A row is the name, the scheme file and the template file with a space between them. A missing
  // file leaves its place empty, hence the space at the end of Basic and the two spaces in Notes.
  const std::string Pascal = "Pascal system/Pascal.syn system/Pascal.tpl", Basic = "Basic system/Basic.syn ",
                    Notes = "Notes  system/Notes.tpl";
  // OK; on a message box the message is added to Shown.
  std::string Shown;
  // The same answer accepts a message box and an input dialog with the text it came up with, such
  // as "Copy of Pascal". The dynamic_cast tells them apart: a form without a Message label adds
  // nothing to Shown.
  TDialogAnswer Ok;
  Ok.Apply = [&Shown](TObject* D) {
    if (auto* L = dynamic_cast<TLabel*>(static_cast<TComponent*>(D)->FindComponent("Message")))
      Shown += L->Caption() + "\n";
  };
  // Answers must list the dialogs the action opens, in order. Languages is the whole list
  // afterwards, so a case also shows what became of the other languages. Check looks at files or
  // associations and may be null.
  const struct {
    const char* Why;
    const char* Selected;
    TAction Action;
    std::vector<TDialogAnswer> Answers;
    std::vector<std::string> Languages;
    const char* SelectedAfter;
    std::function<void(TFolders&)> Check;
    const char* Message = "";  // what the user was told or asked
  } Cases[] = {
      {"new: a blank scheme in the user folder",
       "Basic",
       &TLanguageForm::NewClick,
       {Typed(" Script ")},
       {Basic, Pascal, Notes, "Script user/Script.syn "},
       "Script",
       [](TFolders& T) { EXPECT_EQ(SchemeName(T, "user/Script.syn"), "Script"); }},
      {"new: an invalid name",
       "Basic",
       &TLanguageForm::NewClick,
       {Typed("a|b"), Ok},
       {Basic, Pascal, Notes},
       "Basic",
       nullptr,
       "Language names cannot contain"},
      {"new over an existing name, declined",
       "Basic",
       &TLanguageForm::NewClick,
       {Typed("BASIC"), Press(mrNo)},
       {Basic, Pascal, Notes},
       "Basic",
       nullptr,
       "Language BASIC already exists, do you wish to overwrite it?"},
      {"new over an existing name: the shipped files stay, the user's scheme and an empty template hide them",
       "Basic",
       &TLanguageForm::NewClick,
       {Typed("pascal"), Press(mrYes)},
       {Basic, Notes, "pascal user/pascal.syn user/pascal.tpl"},
       "pascal",
       [](TFolders& T) {
         EXPECT_TRUE(T.Exists("system/Pascal.syn") && T.Exists("system/Pascal.tpl"));
         EXPECT_TRUE(T.Extensions("Pascal").empty()) << "the old language's associations go";
         // Saving and loading again replaces what the manager holds in memory, so the result rests
         // on the files: the user's pair must win over the shipped pair by itself. The language
         // stood last after New and is first after loading.
         T.M.Save();
         T.M.Load();
         EXPECT_EQ(T.Languages()[0], "pascal user/pascal.syn user/pascal.tpl") << "and stay hidden when reloaded";
       }},
      {"duplicate: scheme and templates copied under the new name",
       "Pascal",
       &TLanguageForm::DuplicateClick,
       {Ok},
       {Basic, Pascal, Notes, "Copy of Pascal user/Copy of Pascal.syn user/Copy of Pascal.tpl"},
       "Copy of Pascal",
       [](TFolders& T) {
         EXPECT_NE(T.Read("user/Copy of Pascal.syn").find("MultiLineComment"), std::string::npos);
         EXPECT_EQ(T.Read("user/Copy of Pascal.tpl"), T.Read("system/Pascal.tpl"));
       }},
      {"duplicate onto its own name leaves it whole",
       "Pascal",
       &TLanguageForm::DuplicateClick,
       {Typed("PASCAL"), Ok},
       {Basic, Pascal, Notes},
       "Pascal",
       [](TFolders& T) { EXPECT_TRUE(T.Exists("system/Pascal.syn") && T.Exists("system/Pascal.tpl")); },
       "cannot be duplicated onto itself"},
      {"duplicate over another language",
       "Pascal",
       &TLanguageForm::DuplicateClick,
       {Typed("basic"), Press(mrYes)},
       {Pascal, Notes, "basic user/basic.syn user/basic.tpl"},
       "basic",
       [](TFolders& T) { EXPECT_TRUE(T.Exists("system/Basic.syn")) << "shipped files stay"; }},
      {"duplicate of a language without a scheme",
       "Notes",
       &TLanguageForm::DuplicateClick,
       {Ok, Ok},
       {Basic, Pascal, Notes},
       "Notes",
       nullptr,
       "Unable to find the syntax scheme of Notes"},
      {"templates of a language without a scheme",
       "Notes",
       &TLanguageForm::TemplatesClick,
       {Ok},
       {Basic, Pascal, "Notes  user/Notes.tpl"},
       "Notes",
       nullptr},
      {"syntax: the edited scheme goes to the user folder",
       "Pascal",
       &TLanguageForm::SyntaxClick,
       {Driving<TSyntaxSchemeEditForm>([](TSyntaxSchemeEditForm* D) {
         // The steps call the handler behind OK themselves. The result the form ends with still
         // comes from the answer, here the default mrOk of Driving.
         D->CaseSensitiveCheck->SetChecked(true);
         D->OKButtonClick(nullptr);
       })},
       {Basic, "Pascal user/Pascal.syn system/Pascal.tpl", Notes},
       "Pascal",
       [](TFolders& T) { EXPECT_NE(T.Read("user/Pascal.syn").find("CaseSensitive yes"), std::string::npos); }},
      {"syntax cancelled",
       "Pascal",
       &TLanguageForm::SyntaxClick,
       {Press(mrCancel)},
       {Basic, Pascal, Notes},
       "Pascal",
       nullptr},
      {"syntax of a language without a scheme",
       "Notes",
       &TLanguageForm::SyntaxClick,
       {Ok},
       {Basic, Pascal, Notes},
       "Notes",
       nullptr,
       "Unable to find the syntax scheme of Notes"},
      {"rename: the files move to the user folder, the associations follow",
       "Pascal",
       &TLanguageForm::RenameClick,
       {Typed("Renamed")},
       {Basic, "Renamed user/Renamed.syn user/Renamed.tpl", Notes},
       "Renamed",
       [](TFolders& T) {
         EXPECT_EQ(T.Extensions("Renamed"), (std::vector<std::string>{"pas"}));
         // A rename moves the language's own files, shipped ones too. In the next case the shipped
         // scheme of the language that is overwritten, Basic, stays where it is.
         EXPECT_FALSE(T.Exists("system/Pascal.syn"));
         EXPECT_EQ(SchemeName(T, "user/Renamed.syn"), "Renamed");
       }},
      {"rename over another language",
       "Pascal",
       &TLanguageForm::RenameClick,
       {Typed("Basic"), Press(mrYes)},
       {"Basic user/Basic.syn user/Basic.tpl", Notes},
       "Basic",
       [](TFolders& T) { EXPECT_TRUE(T.Exists("system/Basic.syn")) << "shipped files stay"; }},
      {"rename to the same name in another letter case",
       "Pascal",
       &TLanguageForm::RenameClick,
       {Typed("PASCAL")},
       {Basic, Pascal, Notes},
       "Pascal",
       nullptr},
      {"rename to an invalid name",
       "Pascal",
       &TLanguageForm::RenameClick,
       {Typed("x:y"), Ok},
       {Basic, Pascal, Notes},
       "Pascal",
       nullptr},
      {"rename cancelled",
       "Pascal",
       &TLanguageForm::RenameClick,
       {Press(mrCancel)},
       {Basic, Pascal, Notes},
       "Pascal",
       nullptr},
      {"remove: its files go from both folders, the next line is selected",
       "Pascal",
       &TLanguageForm::RemoveClick,
       {Press(mrYes)},
       {Basic, Notes},
       "Notes",
       [](TFolders& T) { EXPECT_FALSE(T.Exists("system/Pascal.syn") || T.Exists("system/Pascal.tpl")); }},
      {"remove the last line: the line before is selected",
       "Notes",
       &TLanguageForm::RemoveClick,
       {Press(mrYes)},
       {Basic, Pascal},
       "Pascal",
       nullptr},
      {"remove declined",
       "Basic",
       &TLanguageForm::RemoveClick,
       {Press(mrNo)},
       {Basic, Pascal, Notes},
       "Basic",
       nullptr,
       "Are you sure you want to delete language Basic"},
      {"associations: an extension moves from another language",
       "Basic",
       &TLanguageForm::AssociationsClick,
       {Driving<TAssociationsForm>([](TAssociationsForm* D) { D->AddClick(nullptr); }), Typed("PAS")},
       {Basic, Pascal, Notes},
       "Basic",
       [](TFolders& T) {
         // The typed "PAS" takes over the existing association instead of making a second one. The
         // order is that of Languages.ini, pas before bas, although Basic gained pas last.
         EXPECT_EQ(T.Extensions("Basic"), (std::vector<std::string>{"pas", "bas"})) << "spelt as first made";
         EXPECT_TRUE(T.Extensions("Pascal").empty());
       }},
      {"associations: all removed",
       "Basic",
       &TLanguageForm::AssociationsClick,
       {Driving<TAssociationsForm>([](TAssociationsForm* D) { D->RemoveClick(nullptr); })},
       {Basic, Pascal, Notes},
       "Basic",
       [](TFolders& T) { EXPECT_TRUE(T.Extensions("Basic").empty()); }},
      {"associations cancelled",
       "Basic",
       &TLanguageForm::AssociationsClick,
       {Driving<TAssociationsForm>([](TAssociationsForm* D) { D->RemoveClick(nullptr); }, mrCancel)},
       {Basic, Pascal, Notes},
       "Basic",
       [](TFolders& T) { EXPECT_EQ(T.Extensions("Basic"), (std::vector<std::string>{"bas"})); }},
  };
  // Each case gets its own folders, manager and form, so that files changed by one cannot reach
  // the next.
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Why);
    TFolders T;
    Ship(T);
    auto F = Form(T);
    Select(F.get(), C.Selected);
    TDialogScript Script;
    for (const TDialogAnswer& A : C.Answers) Script.Answer(A);
    Shown.clear();
    (F.get()->*C.Action)(nullptr);
    // An answer left over means that an expected dialog did not open.
    EXPECT_EQ(Script.Pending(), 0u);
    EXPECT_EQ(T.Languages(), C.Languages);
    EXPECT_EQ(F->SelectedLanguage(), C.SelectedAfter);
    // A message can arrive in two ways: as a request of kind dkMessage, or as the label of a form
    // that Ok read into Shown. Both are joined, so a case need not know which one was used.
    std::string Told;
    for (const TDialogRequest& R : Script.Requests())
      if (R.Kind == dkMessage) Told += R.Text + "\n";
    Told += Shown;
    EXPECT_NE(Told.find(C.Message), std::string::npos) << Told;
    if (C.Check) C.Check(T);
  }
}

TEST_F(LanguageSetup, AnUnreadableSchemeEndsTheActionWithItsMessage) {
  test::TLanguageFolders T;
  Ship(T);
  // The file is spoilt after Ship has loaded the languages, so the error comes when an action
  // reads the scheme.
  T.Write("system/Basic.syn", "scheme \"Basic\"\nnonsense here\n");
  auto F = Form(T, "bas");
  for (auto Action : {&TLanguageForm::SyntaxClick, &TLanguageForm::RenameClick, &TLanguageForm::DuplicateClick}) {
    TDialogScript Script;
    Script.Answer(Typed("Other"));
    // The parser's exception must leave the handler and reach the caller, with the selection and
    // the three languages as they were. The same form then serves the next action.
    EXPECT_THROW((F.get()->*Action)(nullptr), EParserError);
    EXPECT_EQ(F->SelectedLanguage(), "Basic");
    EXPECT_EQ(T.M.LanguageCount(), 3);
  }
  EXPECT_FALSE(T.Exists("user/Basic.syn") || T.Exists("user/Other.syn"));
}

using AssociationsDialog = test::FormTest;

TEST_F(AssociationsDialog, ExtensionsAreSortedAndEachOnce) {
  TStringList Extensions;
  Extensions.SetCommaText("pas,inc");
  TDialogScript Script;
  Script.Answer(Driving<TAssociationsForm>([](TAssociationsForm* D) {
    auto Selected = [D] { return D->AssociationsListBox->Items()->Strings(D->AssociationsListBox->ItemIndex()); };
    EXPECT_EQ(Selected(), "inc") << "the first item";
    D->AddClick(nullptr);
    EXPECT_EQ(D->Extensions()->CommaText(), "inc,pas") << "PAS is there already";
    EXPECT_EQ(Selected(), "pas");
    D->AddClick(nullptr);
    EXPECT_EQ(Selected(), "dpr");
    Word Enter = VK_RETURN;
    D->ListKeyDown(nullptr, Enter, {});
    EXPECT_EQ(D->Extensions()->CommaText(), "inc,pas,pp");
    EXPECT_EQ(Selected(), "pp");
    D->RemoveClick(nullptr);
    EXPECT_EQ(Selected(), "pas") << "the last removed: the one before";
  }));
  // These answers go to the dialogs opened by the steps above: "PAS" and "dpr" to the two Adds,
  // "pp" to the edit started with Enter. Requests therefore holds the form at 0, the Adds at 1 and
  // 2 and the edit at 3.
  Script.Answer(Typed("PAS")).Answer(Typed("dpr")).Answer(Typed("pp"));
  EXPECT_TRUE(EditAssociations(nullptr, &Extensions));
  EXPECT_EQ(Extensions.CommaText(), "inc,pas");
  EXPECT_EQ(Script.Requests()[0].Caption, " Edit Associations");
  EXPECT_EQ(Script.Requests()[1].Caption, "Add Association");
  EXPECT_EQ(Script.Requests()[3].Caption, "Edit Association");

  // The list starts as inc,pas from the first run, so two removals empty it. No answer is queued
  // for EditClick, which must return without opening a dialog.
  Script.Answer(Driving<TAssociationsForm>(
      [](TAssociationsForm* D) {
        D->RemoveClick(nullptr);
        D->RemoveClick(nullptr);
        EXPECT_FALSE(D->AssociationsListBox->Enabled() || D->EditButton->Enabled() || D->RemoveButton->Enabled());
        D->EditClick(nullptr);  // nothing to edit: no dialog
      },
      mrCancel));
  EXPECT_FALSE(EditAssociations(nullptr, &Extensions));
  EXPECT_EQ(Extensions.CommaText(), "inc,pas") << "Cancel changes nothing";
}

// Two templates, abc2 and abc9, in the code-template editor.
class CodeTemplateEditor : public test::FormTest {
protected:
  // The form is given the path of a scheme file and a pointer to Templates. It edits that object
  // itself, so the tests can read the outcome from Templates without closing the form.
  void SetUp() override {
    Templates.Add("abc2", "two", {"2"});
    Templates.Add("abc9", "nine", {"9a", "9b"});
    std::ofstream(Temp.Path("Pascal.syn")) << "scheme \"Pascal\"\n";
    D = NewDialog<TCodeTemplateEditorForm>(nullptr, Temp.Path("Pascal.syn"), &Templates);
  }
  std::string Names() {
    std::string Out;
    for (Integer I = 0; I < Templates.Count(); ++I) Out += (Out.empty() ? "" : " ") + Templates.Items(I)->Name;
    return Out;
  }
  // The text the view shows, its lines joined by line feeds.
  std::string Shown() {
    // The text comes from the view and not from Templates, so that one shown but not yet stored
    // can be told apart from a stored one.
    TEasyEditSource* Source = D->TemplateView->EditSource();
    std::string Out;
    for (Integer I = 0; I < Source->LineCount(); ++I) Out += (I ? "\n" : "") + Source->LineText(I);
    return Out;
  }
  void SelectRow(Integer Row) { D->TemplateGrid->SetSelected(D->TemplateGrid->Items()->Item(Row)); }

  test::TTempFolder Temp;
  TEasyCodeTemplates Templates;
  // Declared last and so destroyed first, while the templates it points to still exist. It starts
  // null, as the dialog is made in SetUp.
  TDialogPtr<TCodeTemplateEditorForm> D{nullptr, &Free};
};

TEST_F(CodeTemplateEditor, TemplatesAreAddedInNaturalOrderAndKeepTheirPlaceWhenRenamed) {
  EXPECT_EQ(D->TemplateParser->Scheme()->Name, "Pascal") << "the language's scheme colours the text";
  EXPECT_EQ(D->SelectedRow(), 0);
  EXPECT_EQ(Shown(), "2");
  TDialogScript Script;
  Script.Answer(TypedPair("abc10", "ten"));
  D->AddClick(nullptr);
  // Compared as plain text, abc10 would come before abc2; with the digits taken as numbers, 10
  // follows 9.
  EXPECT_EQ(Names(), "abc2 abc9 abc10") << "digits compare by value";
  EXPECT_EQ(D->SelectedRow(), 2);
  EXPECT_EQ(Shown(), "");
  D->TemplateView->EditSource()->SetText("for |\ndo");
  // The text reaches the template when the view is left. No focus moves here, so the exit handler
  // is called by hand.
  D->TemplateViewExit(nullptr);
  EXPECT_EQ(Templates.Items(2)->Code, (std::vector<AnsiString>{"for |", "do"})) << "leaving the text keeps it";

  // ABC2 meets abc2 whatever the letter case, so the second answer is for the question about
  // overwriting. The new template takes row 0, the place of the old one.
  Script.Answer(TypedPair("ABC2", "again")).Answer(Press(mrYes));
  D->AddClick(nullptr);
  EXPECT_EQ(Names(), "ABC2 abc9 abc10") << "overwritten";
  EXPECT_EQ(Templates.Items(0)->Desc, "again");
  EXPECT_EQ(D->ActiveControl(), D->TemplateView) << "ready for the new template's text";
  D->TemplateView->EditSource()->SetText("two");
  D->TemplateViewExit(nullptr);
  Script.Answer(TypedPair("abc9", "no")).Answer(Press(mrNo));
  D->AddClick(nullptr);
  EXPECT_EQ(Names(), "ABC2 abc9 abc10") << "declined";
  EXPECT_EQ(Script.Requests().back().Text, "Code template abc9 already exists, do you wish to overwrite it?");

  SelectRow(1);
  EXPECT_EQ(Shown(), "9a\n9b");
  D->TemplateView->EditSource()->SetText("changed");
  // The exit handler is not called before the row changes, so "changed" is dropped and abc9 keeps
  // its two lines.
  SelectRow(0);
  EXPECT_EQ(Templates.Items(1)->Code.size(), 2u) << "switching rows writes nothing";
  SelectRow(1);
  Script.Answer(TypedPair("zzz", "last"));
  Word Enter = VK_RETURN;
  D->GridKeyDown(nullptr, Enter, {});
  EXPECT_EQ(Names(), "ABC2 zzz abc10") << "a renamed template keeps its place";
  EXPECT_EQ(D->SelectedRow(), 1);
  // Row 1, now zzz, takes the name of row 2. After Yes the old abc10 is removed and the edited
  // template stays in row 1 with its own text, 9a and 9b.
  Script.Answer(TypedPair("ABC10", "last")).Answer(Press(mrYes));
  D->EditClick(nullptr);
  EXPECT_EQ(Names(), "ABC2 ABC10") << "the other template of that name went";
  EXPECT_EQ(D->SelectedRow(), 1);
  EXPECT_EQ(Shown(), "9a\n9b");

  Word Delete = VK_DELETE;
  D->GridKeyDown(nullptr, Delete, {});
  EXPECT_EQ(D->SelectedRow(), 0) << "the last removed: the one before";
  EXPECT_EQ(Shown(), "two");
  D->RemoveClick(nullptr);
  EXPECT_EQ(Templates.Count(), 0);
  EXPECT_EQ(Shown(), "");
  EXPECT_FALSE(D->TemplateGrid->Enabled() || D->EditButton->Enabled() || D->TemplateView->Enabled());
  D->EditClick(nullptr);
  EXPECT_EQ(Script.Pending(), 0u);
}

TEST_F(CodeTemplateEditor, TheRoutineNamesTheLanguageAndEditsInPlace) {
  TDialogScript Script;
  Script.Answer(
      Driving<TCodeTemplateEditorForm>([](TCodeTemplateEditorForm* F) { F->RemoveClick(nullptr); }, mrCancel));
  // No none.syn was written to the folder, yet the editor opens; the caption takes the language
  // from the third argument.
  EXPECT_FALSE(EditCodeTemplates(nullptr, Temp.Path("none.syn"), "Pascal", &Templates));
  EXPECT_EQ(Script.Requests()[0].Caption, "Pascal Code Templates Editor");
  EXPECT_EQ(Names(), "abc9") << "edited in place; the caller does not save it";
}

// The scheme editor run as the user runs it, through its controls and the input dialogs.
using SyntaxEditorDialog = test::FormTest;

TEST_F(SyntaxEditorDialog, AnEditedSchemeIsPutInOrderSavedAndReadBackWhole) {
  test::TTempFolder Temp;
  auto Scheme = CreateBlankSyntaxScheme();
  // Font 9 is used by nothing here, and integers share font 0 with the comments. After OK font 9
  // is gone and FIIntNum leads to a tinteger font.
  Scheme->LoadFromText(
      "scheme \"Script\"\nfont 0 tcomment\nfont 9 unused\nblock \"Main\"\n"
      "UseNumbers yes\nNumPrefix \"$\" 0\nFIIntNum 0\n");
  const AnsiString Before = Scheme->SaveToText();
  TDialogAnswer Comment, String;
  Comment.Apply = [](TObject* F) {
    static_cast<TXPEdit*>(static_cast<TComponent*>(F)->FindComponent("LeftEdit"))->SetText("//");
  };
  String.Apply = [](TObject* F) {
    auto* C = static_cast<TComponent*>(F);
    static_cast<TXPEdit*>(C->FindComponent("LeftEdit"))->SetText("'");
    static_cast<TXPEdit*>(C->FindComponent("RightEdit"))->SetText("'");
  };
  // The same steps run twice, first with mrCancel and then with mrOk. OKButtonClick is called in
  // both, so the first run shows that the answer's result decides whether the scheme is changed.
  auto Edit = [&](TModalResult Result) {
    TDialogScript Script;
    Script.Answer(Driving<TSyntaxSchemeEditForm>(
        [](TSyntaxSchemeEditForm* D) {
          EXPECT_EQ(D->SyntaxNameEdit->GetText(), "Script");
          EXPECT_EQ(D->Tokens[2].Grid->Items()->Item(0)->Caption(), "$");
          D->Tokens[0].Check->SetChecked(true);
          D->AddTokenClick(D->Tokens[0].AddButton);
          D->Tokens[1].Check->SetChecked(true);
          Word Insert = VK_INSERT;
          D->GridKeyDown(D->Tokens[1].Grid, Insert, {});
          EXPECT_EQ(D->Tokens[1].Grid->Items()->Item(0)->Caption(), "' and '");
          EXPECT_TRUE(D->Tokens[1].EditButton->Enabled());
          D->KeywordCheck->SetChecked(true);
          D->AddSetClick(nullptr);
          // The answers " begin " and "END" are taken in turn: blanks around a keyword go, its
          // letter case stays.
          D->AddKeywordClick(nullptr);
          D->AddKeywordClick(nullptr);
          EXPECT_EQ(D->KeyWordListBox->Items()->CommaText(), "begin,END");
          D->MetaSymbolCheck->SetChecked(true);
          D->MetaSymbolEdit->SetText("\\");
          D->DirectiveCheck->SetChecked(true);  // no prefix: off again after OK
          D->OKButtonClick(nullptr);
        },
        Result));
    // The order follows the steps: comment, string, the name of the keyword set, two keywords. The
    // form itself has taken the answer queued first.
    Script.Answer(Comment).Answer(String).Answer(Typed("Reserved")).Answer(Typed(" begin ")).Answer(Typed("END"));
    return EditSyntaxScheme(nullptr, *Scheme);
  };
  EXPECT_FALSE(Edit(mrCancel));
  EXPECT_EQ(Scheme->SaveToText(), Before) << "Cancel leaves the scheme alone";
  ASSERT_TRUE(Edit(mrOk));

  TSyntaxBlock* B = Scheme->MainBlock();
  EXPECT_TRUE(B->UseComments && B->UseSingleLineComments && !B->UseMultiLineComments);
  EXPECT_TRUE(B->UseStrings && B->UseSingleLineStrings && B->UseKeywords && B->UseMetaSymbol);
  EXPECT_FALSE(B->UseLineDirectives);
  EXPECT_EQ(B->MetaSymbol, '\\');
  EXPECT_EQ(B->KeywordSets[0]->Keywords, "begin,END");
  TAttrItem* CommentFont = Scheme->FindFont(B->SingleLineCommentDelimiters[0]->FontID);
  ASSERT_TRUE(CommentFont);
  EXPECT_EQ(CommentFont->GlobalAttrID, "tcomment");
  EXPECT_EQ(Scheme->FindFont(B->KeywordSets[0]->FontID)->GlobalAttrID, "tresword");
  EXPECT_EQ(Scheme->FindFont(B->FIIntNum)->GlobalAttrID, "tinteger");
  EXPECT_FALSE(Scheme->FindFont(9)) << "an unused font goes";

  Scheme->SaveToFile(Temp.Path("Script.syn"));
  // A fresh scheme is filled from the file and both are compared as text, so a setting that is
  // written but not read back shows up.
  TSyntaxScheme Back;
  Back.LoadFromFile(Temp.Path("Script.syn"));
  EXPECT_EQ(Back.SaveToText(), Scheme->SaveToText());
}

// A page without tokens shows one empty row, which holds no token: Edit and Remove stay off, and
// the row comes back when the last token goes.
TEST_F(SyntaxEditorDialog, AnEmptyTokenGridKeepsOneEmptyRow) {
  auto D = NewDialog<TSyntaxSchemeEditForm>(nullptr);
  auto Blank = CreateBlankSyntaxScheme();
  D->LoadScheme(Blank.get());
  D->ShowScheme();
  // Gives one text per row: caption, second column, and a mark if Data is null, which is how a row
  // without a token is known. The empty row gives "||no token", a single-line comment "//|Single
  // line".
  auto Rows = [&](Integer Page) {
    std::vector<AnsiString> R;
    TListItems* Items = D->Tokens[Page].Grid->Items();
    for (Integer I = 0; I < Items->Count(); ++I)
      R.push_back(Items->Item(I)->Caption() + "|" + Items->Item(I)->SubItems()->Strings(0) +
                  (Items->Item(I)->Data() ? "" : "|no token"));
    return R;
  };
  for (Integer Page = 0; Page < 3; ++Page) {
    D->Tokens[Page].Check->SetChecked(true);
    EXPECT_EQ(Rows(Page), (std::vector<AnsiString>{"||no token"})) << Page;
    EXPECT_FALSE(D->Tokens[Page].EditButton->Enabled()) << Page;
    EXPECT_FALSE(D->Tokens[Page].RemoveButton->Enabled()) << Page;
  }
  TDialogAnswer Comment;
  Comment.Apply = [](TObject* F) {
    static_cast<TXPEdit*>(static_cast<TComponent*>(F)->FindComponent("LeftEdit"))->SetText("//");
  };
  TDialogScript Script;
  Script.Answer(Comment);
  D->AddTokenClick(D->Tokens[0].AddButton);
  EXPECT_EQ(Rows(0), (std::vector<AnsiString>{"//|Single line"}));
  D->SelectRow(TTokenPage::Comments, 0);
  D->RemoveTokenClick(D->Tokens[0].RemoveButton);
  EXPECT_EQ(Rows(0), (std::vector<AnsiString>{"||no token"}));
  EXPECT_FALSE(D->Tokens[0].RemoveButton->Enabled());
  // The empty row is selected and the handlers are called directly, past the disabled buttons, so
  // the handlers themselves must refuse it. With no answer queued, Edit may not open a dialog.
  D->SelectRow(TTokenPage::Comments, 0);
  D->RemoveTokenClick(D->Tokens[0].RemoveButton);
  D->EditTokenClick(D->Tokens[0].EditButton);
  EXPECT_EQ(Rows(0), (std::vector<AnsiString>{"||no token"})) << "the empty row is no token to change";
  EXPECT_EQ(Script.Pending(), 0u);
}

// The host's file dialog names the keyword file; its path may be longer than any fixed buffer.
TEST_F(SyntaxEditorDialog, KeywordFilesComeFromTheHostsFileDialog) {
  test::TTempFolder Temp;
  // Folder and file names of 200 and 120 characters make a path of more than 320, while each name
  // stays below the usual limit of 255.
  const std::string Folder = Temp.Path(std::string(200, 'd'));
  std::filesystem::create_directories(Folder);
  const std::string Path = Folder + "/" + std::string(120, 'k') + ".txt";
  std::ofstream(Path) << "while, do\nbegin\n";
  RT_ClientServerInterface::TFakeIClient Host;
  RT_ClientServerInterface::TFakeIProcessLauncher Launcher;
  std::vector<std::string> Asked;
  std::string Answer = "Result=True|Path=" + Path;
  // Params carries the request in and the answer out, so the request is copied to Asked before the
  // buffer is overwritten. Answer is held by reference: assigning it later changes the next reply.
  Launcher.On.SendMessage = [&](AnsiChar* Process, AnsiChar* Params, Integer Max, auto*) {
    Asked.push_back(std::string(Process) + " " + Params);
    AnswerInBuffer(Answer, Params, Max);
  };
  Host.FakeAnswer(RT_ClientServerInterface::IProcessLauncher::IID, &Launcher);
  SetClient(&Host);
  auto D = NewDialog<TSyntaxSchemeEditForm>(nullptr);
  D->KeywordCheck->SetChecked(true);
  TDialogScript Script;
  Script.Answer(Typed("Words"));
  D->AddSetClick(nullptr);
  D->LoadKeywordsClick(nullptr);
  EXPECT_EQ(D->KeyWordListBox->Items()->CommaText(), "begin,do,while");
  EXPECT_EQ(D->Model().CurrentKeywordSet()->Keywords, "begin,do,while");
  Answer = "Result=True|Path=" + Temp.Path("saved.txt");
  D->SaveKeywordsClick(nullptr);
  // The reply still names a path, so the form has to go by Result and leave the file alone.
  Answer = "Result=False|Path=" + Temp.Path("never.txt");
  D->LoadKeywordsClick(nullptr);
  D->SaveKeywordsClick(nullptr);
  // The client outlives this test but points to a local object, so it is taken back before Host
  // goes, and before the assertion below that could end the test early.
  SetClient(nullptr);
  EXPECT_EQ(D->Model().CurrentKeywordSet()->Keywords, "begin,do,while") << "a cancelled file dialog changes nothing";
  EXPECT_FALSE(std::filesystem::exists(Temp.Path("never.txt")));
  std::ifstream In(Temp.Path("saved.txt"));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(In), {}), "begin\ndo\nwhile\n");
  ASSERT_EQ(Asked.size(), 4u);
  EXPECT_EQ(Asked[0],
            "Client:RunCommonDialog Dialog=FileOpenSave|Mode=0|Prompt=Load Keyword Text File|DocumentType=All|"
            "FileType1=Text File (*.txt)|FileType2=All Files (*.*)");
  // The first 51 characters end with the P after Mode=1, so the save request is told from the load
  // request without fixing its prompt.
  EXPECT_EQ(Asked[1].substr(0, 51), "Client:RunCommonDialog Dialog=FileOpenSave|Mode=1|P");
}

}  // namespace
}  // namespace qw
