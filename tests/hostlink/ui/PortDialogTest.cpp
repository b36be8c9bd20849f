/*
 * Opens PortDialog on a Settings object and, in the later tests, on a ComNames table and a folder
 * of made-up devices, then checks captions, selection, enabling and what is written back. Clicks
 * change a working copy held by the dialog; Eingabe copies it to Settings and the picked devices
 * to ComNames, while Abbruch and Escape drop both. PortDialogDevicesTest puts pseudo-terminals
 * behind symbolic links so that the device list does not depend on the machine. The list is filled
 * as the dialog opens, so checks on its rows run in an ExecWith callback.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <filesystem>
#include <memory>

#include "core/PortButtons.h"
#include "core/ui/UiText.h"
#include "hostlink/ui/PortDialog.h"
#include "support/GuiTestSupport.h"
#include "support/NoDacOverride.h"
#include "support/Pty.h"
#include "support/TempDir.h"

namespace qvrx {
namespace {

class PortDialogTest : public ::testing::Test {
 protected:
  // Widgets need a QApplication. The test bodies build theirs after SetUp, and the fixtures hold
  // no widget as a member, which would be constructed too early.
  void SetUp() override { test::EnsureApp(); }
};

struct RadioText {
  int id;
  const char* text;
};
// The ampersand marks the mnemonic key, and the trailing blanks are part of the captions: text()
// is compared as a whole, so a blank added to COM4 or lost from COM3 fails the test.
const RadioText kRadios[] = {
    {portbtn::kCom1, "COM&1 "},
    {portbtn::kCom2, "COM&2 "},
    {portbtn::kCom3, "COM&3 "},
    {portbtn::kCom4, "COM&4"},
    {portbtn::kBaud2400, "2400"},
    {portbtn::kBaud4800, "48&00"},
    {portbtn::kBaud9600, "9&600"},
    {portbtn::kBaud19200, "1&9200"},
    {portbtn::kBaud38400, "3&8400"},
    {portbtn::kBaud57600, "&57600"},
    {portbtn::kParityNone, "&None "},
    {portbtn::kParityEven, "E&ven "},
    {portbtn::kParityOdd, "&Odd "},
    {portbtn::kData7, "7 "},
    {portbtn::kData8, "8 "},
    {portbtn::kStop1, "1 "},
    {portbtn::kStop2, "2 "},
    {portbtn::kHardHandshake, "&Hard"},
    {portbtn::kSoftHandshake, "&Soft"},
};

struct GroupText {
  int id;
  const char* title;
  std::vector<int> radios;
};
// The port group is left out because it follows another rule: it stays enabled without line
// parameters, while the groups in this table are disabled.
const GroupText kGroups[] = {
    {PortDialog::kBaudGroup,
     "Baudrate",
     {portbtn::kBaud2400, portbtn::kBaud4800, portbtn::kBaud9600, portbtn::kBaud19200,
      portbtn::kBaud38400, portbtn::kBaud57600}},
    {PortDialog::kParityGroup,
     "Parity",
     {portbtn::kParityNone, portbtn::kParityEven, portbtn::kParityOdd}},
    {PortDialog::kDataBitsGroup, "Databits", {portbtn::kData7, portbtn::kData8}},
    {PortDialog::kStopBitsGroup, "Stopbits", {portbtn::kStop1, portbtn::kStop2}},
    {PortDialog::kHandshakeGroup, "Handshake", {portbtn::kHardHandshake, portbtn::kSoftHandshake}},
};

TEST_F(PortDialogTest, EveryGroupAndRadioWithIdAndText) {
  Settings s;
  PortDialog d(s);
  EXPECT_EQ(d.windowTitle(), "Schnittstellenparameter einstellen");
  for (const RadioText& r : kRadios) {
    ASSERT_NE(d.Radio(r.id), nullptr) << r.id;
    EXPECT_EQ(d.Radio(r.id)->text(), QString::fromUtf8(r.text)) << r.id;
  }
  EXPECT_EQ(d.PortGroup()->title(), "Port");
  for (int id = portbtn::kCom1; id <= portbtn::kCom4; ++id)
    EXPECT_EQ(d.Radio(id)->parentWidget(), d.PortGroup());
  for (const GroupText& g : kGroups) {
    auto* box = FindControl<QGroupBox>(&d, g.id);
    ASSERT_NE(box, nullptr) << g.id;
    EXPECT_EQ(box->title(), g.title);
    // The parent matters beyond layout: by default Qt makes radio buttons exclusive among those
    // with the same parent, so one in a wrong box could clear a choice from another group.
    for (int id : g.radios) EXPECT_EQ(d.Radio(id)->parentWidget(), box) << id;
  }
  EXPECT_EQ(d.OkButton()->text(), "&Eingabe");
  EXPECT_EQ(d.CancelButton()->text(), "&Abbruch");
  EXPECT_EQ(ControlId(d.OkButton()), PortDialog::kOk);
  EXPECT_EQ(ControlId(d.CancelButton()), PortDialog::kCancel);
  EXPECT_TRUE(d.OkButton()->isDefault());
}

TEST_F(PortDialogTest, OpensWithTheCurrentValuesChecked) {
  Settings s;
  s.PortButton = portbtn::kCom4;
  s.BaudButton = portbtn::kBaud57600;
  s.DataBitsButton = portbtn::kData7;
  s.ParityButton = portbtn::kParityOdd;
  s.StopBitsButton = portbtn::kStop2;
  s.HandshakeButton = portbtn::kSoftHandshake;
  PortDialog d(s);
  int checked = 0;
  for (const RadioText& r : kRadios) {
    const bool current = r.id == portbtn::kCom4 || r.id == portbtn::kBaud57600 ||
                         r.id == portbtn::kData7 || r.id == portbtn::kParityOdd ||
                         r.id == portbtn::kStop2 || r.id == portbtn::kSoftHandshake;
    EXPECT_EQ(d.Radio(r.id)->isChecked(), current) << r.id;
    checked += d.Radio(r.id)->isChecked();
  }
  EXPECT_EQ(checked, 6);
  EXPECT_EQ(d.WorkingCopy(), PortParams::From(s));
}

TEST_F(PortDialogTest, AbbruchAfterChangesLeavesTheSettings) {
  Settings s;
  const Settings before = s;
  PortDialog d(s);
  EXPECT_EQ(test::ExecWith(
                d,
                [&] {
                  for (int id : {portbtn::kCom3, portbtn::kBaud38400, portbtn::kData7,
                                 portbtn::kParityEven, portbtn::kStop2, portbtn::kSoftHandshake})
                    d.Radio(id)->click();
                  // The clicks are already in the working copy before the dialog is closed, so the
                  // unchanged settings afterwards show that cancelling dropped them and not that
                  // the clicks were lost.
                  EXPECT_EQ(
                      d.WorkingCopy(),
                      (PortParams{portbtn::kCom3, portbtn::kBaud38400, portbtn::kData7,
                                  portbtn::kParityEven, portbtn::kStop2, portbtn::kSoftHandshake}));
                  d.CancelButton()->click();
                }),
            0);
  EXPECT_EQ(s, before);

  PortDialog esc(s);
  EXPECT_EQ(test::ExecWith(esc,
                           [&] {
                             esc.Radio(portbtn::kCom1)->click();
                             test::SendKey(&esc, Qt::Key_Escape);
                           }),
            0);
  EXPECT_EQ(s, before);
}

TEST_F(PortDialogTest, EingabeTakesTheWorkingCopyOver) {
  Settings s;
  Settings expected = s;
  PortDialog d(s);
  EXPECT_EQ(test::ExecWith(d,
                           [&] {
                             for (int id : {portbtn::kCom1, portbtn::kBaud2400, portbtn::kBaud57600,
                                            portbtn::kData7, portbtn::kParityOdd, portbtn::kStop2,
                                            portbtn::kSoftHandshake})
                               d.Radio(id)->click();
                             d.OkButton()->click();
                           }),
            1);
  expected.PortButton = portbtn::kCom1;
  expected.BaudButton = portbtn::kBaud57600;  // the later click in the same group wins
  expected.DataBitsButton = portbtn::kData7;
  expected.ParityButton = portbtn::kParityOdd;
  expected.StopBitsButton = portbtn::kStop2;
  expected.HandshakeButton = portbtn::kSoftHandshake;
  EXPECT_EQ(s, expected);  // and nothing else changed
}

TEST_F(PortDialogTest, UnknownStoredValueSurvivesEingabe) {
  Settings s;
  s.BaudButton = 999;  // not one of the buttons: nothing checked, value kept
  PortDialog d(s);
  for (int id : {portbtn::kBaud2400, portbtn::kBaud4800, portbtn::kBaud9600, portbtn::kBaud19200,
                 portbtn::kBaud38400, portbtn::kBaud57600})
    EXPECT_FALSE(d.Radio(id)->isChecked());
  // No click in the baud group means nothing replaces 999 in the working copy, and Eingabe writes
  // back the value it was given, not a default.
  test::ExecWith(d, [&] { d.OkButton()->click(); });
  EXPECT_EQ(s.BaudButton, 999);
}

TEST_F(PortDialogTest, WithoutLineParamsOnlyThePortGroupIsEnabled) {
  Settings s;
  s.SetLineParams = 0;
  PortDialog d(s);
  EXPECT_TRUE(d.PortGroup()->isEnabled());
  for (int id = portbtn::kCom1; id <= portbtn::kCom4; ++id)
    EXPECT_TRUE(d.Radio(id)->isEnabled()) << id;
  for (const GroupText& g : kGroups) {
    EXPECT_FALSE(FindControl<QGroupBox>(&d, g.id)->isEnabled()) << g.id;
    for (int id : g.radios) EXPECT_FALSE(d.Radio(id)->isEnabled()) << id;
  }
  s.SetLineParams = 1;
  PortDialog all(s);
  for (const RadioText& r : kRadios) EXPECT_TRUE(all.Radio(r.id)->isEnabled()) << r.id;
}

TEST_F(PortDialogTest, ShowsTheDeviceBehindEachPort) {
  Settings s;
  ComNames names;
  names.Set(2, "/dev/ttyUSB0");
  names.Set(4, "tcp:localhost:8001");
  // An empty folder is given as the device folder, so serial ports of the machine running the test
  // cannot get into the list.
  test::TempDir empty;
  PortDialog d(s, &names, nullptr, empty.Path().string());
  QStringList texts;
  for (int com = 1; com <= 4; ++com) texts << d.DeviceLabel(com)->text();
  EXPECT_EQ(texts, (QStringList{"/dev/ttyS0", "/dev/ttyUSB0", "/dev/ttyS2", "tcp:localhost:8001"}));
  for (int com = 1; com <= 4; ++com) {
    EXPECT_EQ(d.DeviceLabel(com)->parentWidget(), d.PortGroup());
    EXPECT_EQ(d.DeviceLabel(com)->toolTip(), texts[com - 1]);
  }
  // A long path is shortened in the middle, whole in the tool tip.
  const std::string longPath = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A600K3XY-if00-port0";
  names.Set(3, longPath);
  PortDialog shortened(s, &names, nullptr, empty.Path().string());
  EXPECT_TRUE(shortened.DeviceLabel(3)->text().contains(QChar(0x2026)));
  EXPECT_EQ(shortened.DeviceLabel(3)->toolTip(), QString::fromStdString(longPath));
  PortDialog none(s);
  EXPECT_TRUE(none.PortGroup()->findChildren<QLabel*>().isEmpty());
  EXPECT_EQ(none.DeviceList(), nullptr);
}

// A device folder of links to pseudo-terminals standing in for serial devices.
class PortDialogDevicesTest : public PortDialogTest {
 protected:
  // Makes a device name that leads to a pseudo-terminal. The pair is kept in ptys, since the
  // slave's path exists only as long as the terminal is held open, and ptys[0] belongs to the
  // first call, ptys[1] to the second.
  std::string Node(const std::string& name) {
    ptys.push_back(std::make_unique<test::PtyPair>());
    std::filesystem::create_symlink(ptys.back()->SlavePath(), Root() + "/" + name);
    return Root() + "/" + name;
  }
  // Builds the serial/by-id layout of Linux. The target is relative to the link's own folder, so
  // "../../ttyUSB0" climbs from serial/by-id back to Root(). A link may be made before its node
  // exists; it leads nowhere until then.
  std::string ById(const std::string& name, const std::string& node) {
    std::filesystem::create_directories(Root() + "/serial/by-id");
    const std::string link = Root() + "/serial/by-id/" + name;
    std::filesystem::create_symlink("../../" + node, link);
    return link;
  }
  std::string Root() const { return dev.Path().string(); }
  static QStringList Items(const PortDialog& d) {
    QStringList items;
    for (int i = 0; i < d.DeviceList()->count(); ++i) items << d.DeviceList()->item(i)->text();
    return items;
  }

  test::TempDir dev;
  std::vector<std::unique_ptr<test::PtyPair>> ptys;
  Settings s;
  ComNames names;
};

TEST_F(PortDialogDevicesTest, TheListIsFilledWhenTheDialogOpens) {
  Node("ttyUSB0");
  ById("usb-FTDI_TNC2-if00-port0", "ttyUSB0");
  PortDialog d(s, &names, nullptr, Root());
  Node("ttyS0");  // appears after the dialog was made: found as it opens
  QStringList items;
  test::ExecWith(d, [&] {
    items = Items(d);
    d.CancelButton()->click();
  });
  const QString usb0 = QString::fromStdString(ptys[0]->SlavePath());
  // Two names for one device give a single row under the by-id name, with the resolved terminal
  // behind the arrow; ttyS0 has no such link and follows under its plain name.
  EXPECT_EQ(items,
            (QStringList{"usb-FTDI_TNC2-if00-port0\n    → " + usb0 + " (frei)", "ttyS0  (frei)"}));
}

TEST_F(PortDialogDevicesTest, PickingSetsTheDeviceOfTheChosenComButtonOnEingabe) {
  const std::string byId = ById("usb-FTDI_TNC2-if00-port0", "ttyUSB0");
  Node("ttyUSB0");
  const std::string acm = Node("ttyACM0");
  s.PortButton = portbtn::kCom2;

  PortDialog cancelled(s, &names, nullptr, Root());
  test::ExecWith(cancelled, [&] {
    // Row 0 is the by-id link and row 1 is ttyACM0. The label follows the pick at once, but this
    // happens in the dialog alone: after Abbruch nothing is stored and COM2 still has its built-in
    // device.
    cancelled.DeviceList()->setCurrentRow(0);
    EXPECT_EQ(cancelled.DeviceLabel(2)->toolTip(), QString::fromStdString(byId));
    cancelled.CancelButton()->click();
  });
  EXPECT_EQ(names.Stored(2), "");
  EXPECT_EQ(names.Device(2), "/dev/ttyS1");

  PortDialog d(s, &names, nullptr, Root());
  test::ExecWith(d, [&] {
    d.DeviceList()->setCurrentRow(0);
    d.Radio(portbtn::kCom4)->click();             // then COM4, which gets the second device
    EXPECT_EQ(d.DeviceList()->currentRow(), -1);  // COM4's device is not in the list
    d.DeviceList()->setCurrentRow(1);
    EXPECT_EQ(d.DeviceLabel(4)->toolTip(), QString::fromStdString(acm));
    d.Radio(portbtn::kCom2)->click();  // back on COM2: its picked device is selected again
    EXPECT_EQ(d.DeviceList()->currentRow(), 0);
    // Picks are kept per COM button, so Eingabe stores both, not just that of the button selected
    // last. COM1 had no pick and stays empty.
    d.OkButton()->click();
  });
  EXPECT_EQ(names.Stored(2), byId);
  EXPECT_EQ(names.Stored(4), acm);
  EXPECT_EQ(names.Device(4), acm);
  EXPECT_EQ(names.Stored(1), "");
  EXPECT_EQ(s.PortButton, portbtn::kCom2);
}

TEST_F(PortDialogDevicesTest, ACommandLineDeviceStaysInForceAndTheDialogSaysSo) {
  Node("ttyUSB0");
  // Set stands for the --com1 option here, and Device prefers it. The pick from the list goes to
  // Stored, so the two differ after Eingabe.
  names.Set(1, "/dev/pts/77");
  s.PortButton = portbtn::kCom1;
  PortDialog d(s, &names, nullptr, Root());
  QString state;
  test::ExecWith(d, [&] {
    d.DeviceList()->setCurrentRow(0);
    state = d.DeviceState()->text();
    d.OkButton()->click();
  });
  EXPECT_TRUE(state.contains("es gilt aber /dev/pts/77 (Option --com1)")) << state.toStdString();
  EXPECT_EQ(names.Stored(1), Root() + "/ttyUSB0");
  EXPECT_EQ(names.Device(1), "/dev/pts/77");
}

TEST_F(PortDialogDevicesTest, ABusyOrForbiddenDeviceSaysSoWithTheHint) {
  Node("ttyUSB0");
  Node("ttyUSB1");
  // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test process.
  // The descriptor has to stay open while the dialog looks, as the exclusive mode set on it is
  // what the first row reports.
  const int held = ::open(ptys[0]->SlavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::ioctl(held, TIOCEXCL), 0);
  const std::string forbidden = ptys[1]->SlavePath();
  ::chmod(forbidden.c_str(), 0);
  PortDialog d(s, &names, nullptr, Root());
  // The results are gathered here and checked after the mode is restored and the descriptor
  // closed, so a failing check cannot leave either behind.
  QStringList items, states;
  {
    test::NoDacOverride asUser;  // root would open the forbidden one
    test::ExecWith(d, [&] {
      items = Items(d);
      for (int row = 0; row < d.DeviceList()->count(); ++row) {
        d.DeviceList()->setCurrentRow(row);
        states << d.DeviceState()->text();
      }
      d.CancelButton()->click();
    });
    // For root the mode bits count only once the override is dropped. Where that fails, the
    // forbidden row cannot be tested; the cleanup is repeated here because GTEST_SKIP returns from
    // the test at once.
    if (::geteuid() == 0 && !asUser.Active()) {
      ::chmod(forbidden.c_str(), 0620);
      ::close(held);
      GTEST_SKIP() << "root that cannot give up CAP_DAC_OVERRIDE";
    }
  }
  ::chmod(forbidden.c_str(), 0620);
  ::close(held);
  EXPECT_EQ(items, (QStringList{"ttyUSB0  (belegt)", "ttyUSB1  (keine Berechtigung)"}));
  ASSERT_EQ(states.size(), 2);
  EXPECT_EQ(states[0], "belegt – von einem Programm exklusiv geöffnet");
  EXPECT_TRUE(states[1].contains("Keine Berechtigung – Benutzer in die Gruppe"))
      << states[1].toStdString();
  EXPECT_TRUE(states[1].contains("sudo adduser $USER")) << states[1].toStdString();
}

TEST_F(PortDialogDevicesTest, NoDevicesSaysSoAndTheWholeTitleFits) {
  PortDialog d(s, &names, nullptr, Root());
  test::ExecWith(d, [&] {
    EXPECT_EQ(d.DeviceList()->count(), 0);
    EXPECT_EQ(d.DeviceState()->text(), "Keine seriellen Geräte gefunden");
    d.CancelButton()->click();
  });
  const QFontMetrics title(QApplication::font("QMdiSubWindowTitleBar"));
  EXPECT_GT(d.width(), title.horizontalAdvance(d.windowTitle()));
}

TEST_F(PortDialogDevicesTest, AFirstRunPicksTheFirstDeviceFoundWhereTheBuiltInOneIsMissing) {
  Node("ttyUSB0");
  const std::string byId = ById("usb-FTDI_TNC2-if00-port0", "ttyUSB0");
  s.PortButton = portbtn::kCom2;  // whose /dev/ttyS1 is not in the folder
  PortDialog d(s, &names, nullptr, Root());
  // Asked for before the dialog opens, because the list is filled only then. For COM2 it picks row
  // 0, the by-id link, and Eingabe stores that like a pick made by hand.
  d.PreselectForFirstRun();
  // Minus two is neither a row nor the minus one of an empty selection, so a callback that did not
  // run shows up.
  int row = -2;
  QString label;
  test::ExecWith(d, [&] {
    row = d.DeviceList()->currentRow();
    label = d.DeviceLabel(2)->toolTip();
    d.OkButton()->click();
  });
  EXPECT_EQ(row, 0);
  EXPECT_EQ(label, QString::fromStdString(byId));
  EXPECT_EQ(names.Stored(2), byId);
  EXPECT_EQ(names.Device(2), byId);
  EXPECT_EQ(names.Stored(1), "");

  // Cancelled, the pick is not taken over; a dialog opened later from the menu picks nothing.
  ComNames fresh;
  PortDialog cancelled(s, &fresh, nullptr, Root());
  cancelled.PreselectForFirstRun();
  test::ExecWith(cancelled, [&] { cancelled.CancelButton()->click(); });
  EXPECT_EQ(fresh.Stored(2), "");
  // This dialog is opened without PreselectForFirstRun. The variable row still holds 0 from the
  // first dialog, so the minus one below can only come from this one.
  PortDialog later(s, &fresh, nullptr, Root());
  test::ExecWith(later, [&] {
    row = later.DeviceList()->currentRow();
    later.OkButton()->click();
  });
  EXPECT_EQ(row, -1);
  EXPECT_EQ(fresh.Stored(2), "");
}

TEST_F(PortDialogDevicesTest, AFirstRunKeepsADeviceGivenOnTheCommandLine) {
  Node("ttyUSB0");
  s.PortButton = portbtn::kCom2;
  names.Set(2, "/dev/pts/77");
  PortDialog d(s, &names, nullptr, Root());
  d.PreselectForFirstRun();
  int row = -2;
  test::ExecWith(d, [&] {
    // The name set for COM2 suppresses the pick, although ttyUSB0 is there and could be taken.
    // Eingabe then has nothing to store and the given device stays in force.
    row = d.DeviceList()->currentRow();
    d.OkButton()->click();
  });
  EXPECT_EQ(row, -1);
  EXPECT_EQ(names.Stored(2), "");
  EXPECT_EQ(names.Device(2), "/dev/pts/77");
}

}  // namespace
}  // namespace qvrx

namespace qvrx {
namespace {

TEST_F(PortDialogDevicesTest, TheSoundcardModemGoesBehindTheChosenComButton) {
  s.PortButton = portbtn::kCom3;
  PortDialog d(s, &names, nullptr, Root());
  test::ExecWith(d, [&] {
    d.AgwAddress()->setText("nohost");
    d.AgwButton()->click();
    EXPECT_TRUE(d.AgwState()->text().startsWith("Erwartet HOST:PORT"))
        << d.AgwState()->text().toStdString();
    EXPECT_EQ(d.DeviceLabel(3)->toolTip(), "/dev/ttyS2");  // nothing taken
    // The blanks around the address are trimmed, and radio port 1 is appended to the name as its
    // last part. Until Eingabe the result is only in the dialog.
    d.AgwAddress()->setText(" 127.0.0.1:8010 ");
    d.AgwRadioPort()->setValue(1);
    d.AgwButton()->click();
    EXPECT_EQ(d.DeviceLabel(3)->toolTip(), "agw:127.0.0.1:8010:1");
    EXPECT_EQ(d.AgwState()->text(), "COM3 geht zum Soundkarten-Modem agw:127.0.0.1:8010:1");
    d.OkButton()->click();
  });
  EXPECT_EQ(names.Stored(3), "agw:127.0.0.1:8010:1");

  // Opened again, the fields show the stored modem; radio port 0 is left out of the name.
  names.SetStored(2, "agw:[::1]:8001");
  s.PortButton = portbtn::kCom2;
  PortDialog again(s, &names, nullptr, Root());
  test::ExecWith(again, [&] {
    // The colons inside the brackets belong to the address and the one after them starts the port,
    // so the field shows both together; with no further part the radio port reads 0.
    EXPECT_EQ(again.AgwAddress()->text(), "[::1]:8001");
    EXPECT_EQ(again.AgwRadioPort()->value(), 0);
    again.Radio(portbtn::kCom3)->click();
    EXPECT_EQ(again.AgwAddress()->text(), "127.0.0.1:8010");
    EXPECT_EQ(again.AgwRadioPort()->value(), 1);
    // Radio port 0 drops the suffix, so the stored name gets shorter: the trailing ":1" is gone
    // and nothing replaces it.
    again.AgwRadioPort()->setValue(0);
    again.AgwButton()->click();
    again.OkButton()->click();
  });
  EXPECT_EQ(names.Stored(3), "agw:127.0.0.1:8010");
}

}  // namespace
}  // namespace qvrx
