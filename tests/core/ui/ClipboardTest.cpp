// Blocks to and from the system clipboard: the report of the block size, the boxes without a
// selection or without clipboard text, and code page 850 on the control's side.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <algorithm>

#include "core/ui/Clipboard.h"
#include "core/ui/QtTextView.h"
#include "core/ui/SessionTextView.h"
#include "core/ui/UiText.h"
#include "support/GuiTestSupport.h"
#include "support/ScriptedPrompts.h"

namespace qvrx {
namespace {

class ClipboardTest : public ::testing::Test {
 protected:
  ClipboardTest() {
    test::EnsureApp();
    QApplication::clipboard()->clear();
    view = QtTextView::Create();
  }
  std::unique_ptr<QtTextView> view;
  ScriptedPrompts prompts;
};

TEST_F(ClipboardTest, CopyingABlockReportsItsSizeInBytes) {
  std::string text;
  for (int line = 0; text.size() < 3000; ++line)
    text += "Zeile " + std::to_string(line) + " mit \x84\x94\x81 und \xE1\r";
  view->SetText(text);
  view->SetSelection(1500, 266);  // 1234 characters, selected backwards
  EXPECT_TRUE(BlockToClipboard(*view, prompts));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].kind, "Information");
  EXPECT_EQ(prompts.shown[0].title, "Information");
  EXPECT_EQ(prompts.shown[0].text,
            "Der markierte Textabschnitt wurde ins Clipboard kopiert.\nBlockgröße: 1234 Bytes");
  // The system's text is Unicode with LF line ends.
  std::string expected = text.substr(266, 1234);
  std::replace(expected.begin(), expected.end(), '\r', '\n');
  const QString clip = QApplication::clipboard()->text();
  EXPECT_EQ(ToCp850(clip), expected);
  EXPECT_TRUE(clip.contains(QString::fromUtf8("äöü und ß")));
  EXPECT_EQ(ClipboardTextLength(), clip.size());
}

TEST_F(ClipboardTest, ABlockOfAStationsWindowIsCopiedAsItsCharsetShowsIt) {
  const struct {
    std::string cp850;  // inserted first as plain code page 850, may be empty
    std::string bytes;  // then inserted as `charset` reads it
    Charset charset;
    int from, to;  // the selection
    const char* clip;
  } cases[] = {
      {"",
       "Gr\xC3\xBC\xC3\x9F"
       "e\r\nEnde",
       Charset::Utf8, 0, 13, "Grüße\nEnde"},
      {"", "Gr\xFC\xDF\re", Charset::Latin1, 0, 6, "Grüß\ne"},
      {"", "\xB5\xE0\xEE", Charset::Cp437, 0, 3, "╡αε"},
      // A character from its first byte on, and a pair with its first half left out.
      {"",
       "a\xF0\x9F\x98\x80"
       "b",
       Charset::Utf8, 0, 3, "a😀"},
      {"",
       "a\xF0\x9F\x98\x80"
       "b",
       Charset::Utf8, 2, 6, "b"},
      {"", "\xE2\x82\xAC 5", Charset::Utf8, 3, 0, "€"},  // selected backwards
      // A code page 850 line before a UTF-8 one: each as it is shown.
      {"DOS \x81\xE1\r\n", "UTF \xC3\xBC\n", Charset::Utf8, 0, 15, "DOS üß\nUTF ü\n"},
      // Both in one line, and the selection beginning in the middle of a character.
      {"DOS \x81 ", "\xC3\xBC!", Charset::Utf8, 0, 9, "DOS ü ü!"},
      {"DOS \x81 ", "\xC3\xBC!", Charset::Utf8, 7, 9, "!"},
      // A pair with its second half left out; an ill-formed byte; a C1 control.
      {"", "a\xF0\x9F\x98\x80", Charset::Utf8, 0, 2, "a"},
      {"", "a\x81\r\nb", Charset::Utf8, 0, 5, "a\uFFFD\nb"},
      {"", "a\x85", Charset::Latin1, 0, 2, "a\u0085"},
  };
  auto session = std::make_unique<SessionTextView>();
  for (TextView* v : {static_cast<TextView*>(view.get()), static_cast<TextView*>(session.get())}) {
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(v == session.get() ? "Session: " : "Qt: ") + k.clip);
      v->SetText(k.cp850);
      v->SetInsertionPoint(v->Length());
      v->InsertAs(k.bytes, k.charset);
      v->SetSelection(k.from, k.to);
      EXPECT_TRUE(CopySelectionToClipboard(*v));
      EXPECT_EQ(QApplication::clipboard()->text().toStdString(), k.clip);
    }
  }
}

TEST_F(ClipboardTest, CopyingWithoutASelectionSaysSoAndKeepsTheClipboard) {
  QApplication::clipboard()->setText("vorher");
  view->SetText("kein Block");
  view->SetInsertionPoint(3);
  EXPECT_FALSE(BlockToClipboard(*view, prompts));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].kind, "Message");
  EXPECT_EQ(prompts.shown[0].title, "Fehler beim Exportieren ins Clipboard");
  EXPECT_EQ(prompts.shown[0].text,
            "Sorry - es ist kein Text markiert, der ins Clipboard kopiert werden könnte.\n\n");
  EXPECT_EQ(prompts.shown[0].icon, BoxIcon::Error);
  EXPECT_EQ(QApplication::clipboard()->text(), "vorher");
}

TEST_F(ClipboardTest, PastedUmlautsArriveAsCodePage850AtTheInsertionPoint) {
  QApplication::clipboard()->setText(QString::fromUtf8("Grüße aus Köln\nÄÖÜ ß €"));
  EXPECT_EQ(ClipboardTextLength(), 22);
  view->SetText("[ALT]");
  view->SetSelection(1, 4);  // "ALT" is replaced
  EXPECT_TRUE(PasteFromClipboard(*view, prompts));
  EXPECT_TRUE(prompts.shown.empty());
  // The euro sign is not in code page 850.
  EXPECT_EQ(view->Text(),
            "[Gr\x81\xE1"
            "e aus K\x94ln\n\x8E\x99\x9A \xE1 ?]");
  EXPECT_EQ(view->InsertionPoint(), 23);
}

TEST_F(ClipboardTest, PastingAnEmptyClipboardShowsTheBoxAndChangesNothing) {
  EXPECT_EQ(ClipboardTextLength(), 0);
  view->SetText("Text");
  view->SetSelection(0, 2);
  EXPECT_FALSE(PasteFromClipboard(*view, prompts));
  ASSERT_EQ(prompts.shown.size(), 1u);
  EXPECT_EQ(prompts.shown[0].title, "Böses Faul");
  EXPECT_EQ(prompts.shown[0].text,
            "In der Zwischenablage befindet sich momentan kein Text, der in den Editorbuffer "
            "eingefügt werden kann.\n\n");
  EXPECT_EQ(prompts.shown[0].icon, BoxIcon::Error);
  EXPECT_EQ(view->Text(), "Text");
}

}  // namespace
}  // namespace qvrx
