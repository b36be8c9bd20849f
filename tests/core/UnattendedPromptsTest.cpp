// Prompts during an exit nobody watches: nothing waits for an answer, everything is told.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/Settings.h"
#include "core/StatusLine.h"
#include "core/UnattendedPrompts.h"
#include "support/ScriptedPrompts.h"

namespace qvrx {
namespace {

class UnattendedPromptsTest : public ::testing::Test {
 protected:
  ~UnattendedPromptsTest() override {
    // std::tmpfile gives null when it cannot make a file, and fclose must not be called with that.
    if (errors) std::fclose(errors);
  }
  // Reads back everything told so far. The stream is open for writing and reading, and C requires
  // a flush or a repositioning when going from one to the other. c is an int so that EOF differs
  // from every byte value.
  std::string Errors() {
    std::fflush(errors);
    std::rewind(errors);
    std::string out;
    for (int c; (c = std::fgetc(errors)) != EOF;) out.push_back(static_cast<char>(c));
    return out;
  }

  ScriptedPrompts inner;
  StatusLine status;
  std::FILE* errors = std::tmpfile();
  // Must stay the last member: members are initialized in the order declared, and this one takes
  // the other three.
  UnattendedPrompts prompts{inner, status, errors};
};

TEST_F(UnattendedPromptsTest, UntilSwitchedEveryCallReachesTheRealPrompts) {
  // The scripted answer is No because the unattended answer is Yes; a false result can only have
  // come from the inner prompts.
  inner.yesNo = {false};
  prompts.Message("QVRX.INI", "Text\n\n", BoxIcon::Error);
  EXPECT_FALSE(prompts.YesNo("Frage", "Wirklich?"));
  ASSERT_EQ(inner.shown.size(), 2u);
  EXPECT_EQ(inner.shown[0].title, "QVRX.INI");
  Settings settings;
  EXPECT_FALSE(prompts.FirstRunPortParameters(settings));  // the real first-run dialog
  ASSERT_EQ(inner.shown.size(), 3u);
  EXPECT_EQ(inner.shown[2].kind, "FirstRunPortParameters");
  EXPECT_EQ(Errors(), "");
}

// Questions that offer a choice of Yes or No go on with Yes, while dialogs that would need input
// count as cancelled and leave the caller's variable as it was.
TEST_F(UnattendedPromptsTest, OnceSwitchedNoBoxWaitsAndEachTextIsTold) {
  prompts.SetUnattended();
  std::string result = "unchanged";
  int wrap = 1;
  Settings settings;
  const struct {
    const char* what;
    std::function<bool()> call;  // true when the answer is the expected one
  } cases[] = {
      {"message",
       [&] {
         prompts.Message("Hinweis zum Abschluß", "Der TNC ist vermutlich noch im Hostmodus !\n\n",
                         BoxIcon::Information);
         return true;
       }},
      {"question takes the default Yes", [&] { return prompts.YesNo("Frage", "Sichern?"); }},
      {"information",
       [&] {
         prompts.Information("Information", "Kopf", "Text");
         return true;
       }},
      {"open file cancelled", [&] { return !prompts.OpenFile("Laden", "*.TXT", result); }},
      {"save file cancelled", [&] { return !prompts.SaveAsFile("Sichern", "*.TXT", result); }},
      {"file exists cancelled", [&] { return prompts.FileExists("A.TXT") == kBtnCancel; }},
      {"file name cancelled", [&] { return !prompts.FileName("Datei", result, true, wrap); }},
      {"line input cancelled", [&] { return !prompts.LineInput("Suchen", result); }},
      {"port parameters cancelled", [&] { return !prompts.PortParameters(settings); }},
      {"first run's port parameters cancelled",
       [&] { return !prompts.FirstRunPortParameters(settings); }},
  };
  // The cases share one status line, which holds only the newest text. The last check expects the
  // text of the port parameter dialogs, so these must stay at the end of the table.
  for (const auto& c : cases) EXPECT_TRUE(c.call()) << c.what;
  EXPECT_TRUE(inner.shown.empty()) << "a box reached the real prompts";
  EXPECT_EQ(result, "unchanged");
  const std::string told = Errors();
  // Each text is told on one line as program, title and text; the blank lines that end the box's
  // text are dropped. A question adds the answer taken, and a cancelled file question has the file
  // name as its title.
  EXPECT_NE(told.find("quorvex: Hinweis zum Abschluß: Der TNC ist vermutlich noch im "
                      "Hostmodus !\n"),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("quorvex: Frage: Sichern? - Ja\n"), std::string::npos) << told;
  EXPECT_NE(told.find("quorvex: A.TXT: abgebrochen\n"), std::string::npos) << told;
  EXPECT_EQ(status.Text(), "Schnittstelle: abgebrochen");
}

}  // namespace
}  // namespace qvrx
