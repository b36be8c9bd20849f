// The status text: failures and notices share one numbered form, the newest text wins and each
// change asks the control window once for a redraw.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/StatusLine.h"

namespace qvrx {
namespace {

// Every case gets a new StatusLine, so a pending redraw can only come from its own report. The
// last case shows that SetText adds no number.
TEST(StatusLineTest, FailuresAndNoticesShowTheTextWithItsNumberAndAskForOneRedraw) {
  struct Case {
    const char* name;
    std::function<void(StatusLine&)> report;
    const char* shown;
  } cases[] = {
      {"failure", [](StatusLine& s) { s.ReportInternalError("TNC noSync", 0); }, "TNC noSync (0)"},
      {"failure with a channel",
       [](StatusLine& s) { s.ReportInternalError("ConnectLog: queue full", 3); },
       "ConnectLog: queue full (3)"},
      {"negative number", [](StatusLine& s) { s.ReportInternalError("Frame", -7); }, "Frame (-7)"},
      {"notice", [](StatusLine& s) { s.ShowNotice("Settings gespeichert", 0); },
       "Settings gespeichert (0)"},
      {"notice with a channel", [](StatusLine& s) { s.ShowNotice("7plus-Empfang", 4); },
       "7plus-Empfang (4)"},
      {"plain text", [](StatusLine& s) { s.SetText("Schnittstelle: abgebrochen"); },
       "Schnittstelle: abgebrochen"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatusLine status;
    EXPECT_FALSE(status.TakeRefresh());
    c.report(status);
    EXPECT_EQ(status.Text(), c.shown);
    // RefreshPending only looks, so the request is still there for TakeRefresh, which returns it
    // and clears it; the second call therefore finds nothing.
    EXPECT_TRUE(status.RefreshPending());
    EXPECT_TRUE(status.TakeRefresh());
    EXPECT_FALSE(status.TakeRefresh()) << "one redraw per change";
  }
}

// There is one text and no ranking by importance: a notice hides an earlier failure just as a
// failure hides a notice. The number belongs to the text and is replaced with it, here 0 by 5.
TEST(StatusLineTest, ANoticeReplacesAFailureAndAFailureANotice) {
  StatusLine status;
  status.ReportInternalError("WriteFrameBuf QUEUE FULL !", 0);
  status.ShowNotice("TNC Sync i.O.", 0);
  EXPECT_EQ(status.Text(), "TNC Sync i.O. (0)");
  status.ReportInternalError("TNC no Sync", 5);
  EXPECT_EQ(status.Text(), "TNC no Sync (5)");
}

}  // namespace
}  // namespace qvrx
