/*
 * Appends two messages to a view with part of its text selected, and expects both at the end, with
 * the selection not replaced and \r stored as \n.
 */
#include <gtest/gtest.h>

#include "core/DialogText.h"
#include "core/MemoryTextView.h"

namespace qvrx {
namespace {

TEST(AppendToDialogText, GoesToTheEndWhateverIsSelectedAndLeavesTheCursorThere) {
  MemoryTextView view;
  view.SetText("Auf Hostmode testen...\n");
  view.SetSelection(2, 8);
  AppendToDialogText(view, "TNC ist synchronisiert !\r");
  EXPECT_EQ(view.Text(), "Auf Hostmode testen...\nTNC ist synchronisiert !\n");
  int anchor = -1, cursor = -1;
  view.GetSelection(anchor, cursor);
  EXPECT_EQ(anchor, view.Length());
  EXPECT_EQ(cursor, view.Length());
  // The leading \r becomes a line end too, which leaves an empty line between the messages.
  AppendToDialogText(view, "\rfertig !\r");
  EXPECT_EQ(view.Text(), "Auf Hostmode testen...\nTNC ist synchronisiert !\n\nfertig !\n");
}

}  // namespace
}  // namespace qvrx
