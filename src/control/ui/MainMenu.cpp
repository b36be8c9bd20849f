/*
 * Builds the control window's menu bar from a static table and keeps its items' enabled and
 * checked states current. A recursive walk turns each table entry into an action that carries its
 * command id as data; choosing the action passes that id to the command handler. The same ids
 * later let the lookup and state functions find actions again, so no pointers to single items are
 * kept. The accelerator keys are a separate table, which the menu texts only mention.
 */
#include "control/ui/MainMenu.h"

#include <QAction>
#include <QMenu>
#include <memory>
#include <utility>

#include "control/ControlCommands.h"
#include "core/ui/UiText.h"

namespace qvrx {

namespace {

// One entry of the menu resource: an item, a separator (id 0, no text) or a submenu.
struct Entry {
  // Stored as the action's data. Submenus may have an id too, so a state can be applied to a whole
  // submenu; 0 means unnumbered.
  int id;
  const char* text;
  bool checkable = false;
  std::vector<Entry> submenu = {};
};

// The null text, not the id 0, is what marks a separator: unnumbered submenus also have id 0.
const Entry kSeparator{0, nullptr};

// Only the text for showing varies, because it names the function key of that window.
std::vector<Entry> SessionSubmenu(int show, int hide, int clear, const char* showText) {
  return {{show, showText}, {hide, "~Verdecken"}, {clear, "Buffer ~löschen"}};
}

// Built on the first call and kept for the program's lifetime. Three of the top-level menus share
// kMenuFile, so a state given for that id reaches all three. The part of a text after the tab is
// only a displayed key hint; the key itself works through ControlAccelerators, so a changed key
// must be changed in both tables.
const std::vector<Entry>& MenuResource() {
  static const std::vector<Entry> menu = {
      {cmd::kMenuFile,
       "~Datei",
       false,
       {{cmd::kLoadEditorFile, "Editorfile ~laden\tAlt-L"},
        {cmd::kCallsignList, "~Rufzeichenliste\tAlt-R"},
        {cmd::kLogExtract, "Logbuch~auszug lesen"},
        {cmd::kAdifLog, "A~DIF-Logbuch schreiben", true},
        kSeparator,
        {cmd::kSaveBuffers, "~Sessionbuffer sichern"},
        {cmd::kSaveSettings, "~Einstellungen sichern"},
        kSeparator,
        {cmd::kExit, "E~xit\tAlt-X"}}},
      {cmd::kMenuFile,
       "~Fenster",
       false,
       {{cmd::kArrange, "An~ordnen"},
        kSeparator,
        {0, "Session ~1", false,
         SessionSubmenu(cmd::kShowSession1, cmd::kHideSession1, cmd::kClearSession1,
                        "~Anzeigen\tF1")},
        {0, "Session ~2", false,
         SessionSubmenu(cmd::kShowSession2, cmd::kHideSession2, cmd::kClearSession2,
                        "~Anzeigen\tF2")},
        {0, "Session ~3", false,
         SessionSubmenu(cmd::kShowSession3, cmd::kHideSession3, cmd::kClearSession3,
                        "~Anzeigen\tF3")},
        {0, "Session ~4", false,
         SessionSubmenu(cmd::kShowSession4, cmd::kHideSession4, cmd::kClearSession4,
                        "~Anzeigen\tF4")},
        {0, "~Monitor", false,
         SessionSubmenu(cmd::kShowMonitor, cmd::kHideMonitor, cmd::kClearMonitor, "~Anzeigen\tF7")},
        {cmd::kMenuEditorWindow,
         "~Editor",
         false,
         {{cmd::kShowEditor, "~Anzeigen\tF8"}, {cmd::kHideEditor, "~Verdecken"}}},
        kSeparator,
        {cmd::kTncAnswer, "~TNC-Antwort"}}},
      {cmd::kMenuTnc,
       "~TNC",
       false,
       {{cmd::kResynchronise, "~Resynchronisieren"},
        {cmd::kInitialiseTnc, "~Initialisieren"},
        kSeparator,
        {cmd::kMonitorOn, "~Monitor an"},
        {cmd::kMonitorOff, "M~onitor aus"}}},
      {cmd::kMenuFile,
       "~Einstellung",
       false,
       {{cmd::kLinkStatusLine, "~Link-Statuszeile", true},
        {cmd::kNoScrollInMenu, "~NoScroll im Popupmenü", true},
        {cmd::kKeepCursor, "~Cursor nicht wegscrollen", true},
        kSeparator,
        {cmd::kSessionTiming, "~Session-Timing\tAlt-G"},
        {cmd::kQrvMonitor, "~QRV-Monitor\tAlt-Q"},
        {cmd::kConnectText, "Connect-~Text\tAlt-T"},
        {cmd::kStandardFont, "MLE-Standard~font\tAlt-F"},
        {cmd::kInputSettings, "Texteingabe-~Dialog"},
        {cmd::kSetMyCall, "~MYCALL setzen"},
        {cmd::kSevenPlusParameters, "GoText- / ~7plus-Parameter"},
        kSeparator,
        {cmd::kPortParameters, "Schnittstellen~parameter"},
        {cmd::kPortReset, "Schnittstellen-~Reset"}}},
      {cmd::kMenuInfo,
       "~Info",
       false,
       {{cmd::kProgramStatus, "~Programmstatus\tAlt-P"},
        {cmd::kHostModeHelp, "~Hostmode-Befehle\tAlt-H"},
        {cmd::kLicenceInfo, "~Lizenzinfo"},
        {cmd::kProductInfo, "Produkt~info"}}},
  };
  return menu;
}

// Shared by the connected lambdas, which keep it alive after BuildMainMenu has returned.
struct Handlers {
  std::function<void(int)> onCommand;
  std::function<void()> onMenuOpening;
};

// At the top level `menu` is null and `bar` is set; in the recursion it is the other way round.
// Top-level entries must therefore have a submenu, since a plain item is added through `menu`. A
// separator at the top level is passed over.
void AddEntries(QWidget* parent, QMenu* menu, QMenuBar* bar, const std::vector<Entry>& entries,
                const std::shared_ptr<Handlers>& handlers) {
  for (const Entry& e : entries) {
    if (!e.text) {
      if (menu) menu->addSeparator();
      continue;
    }
    if (!e.submenu.empty()) {
      auto* sub = new QMenu(MenuText(e.text), parent);
      // The id goes on the action that represents the submenu in its parent, which is where the
      // lookup and state functions see it.
      sub->menuAction()->setData(e.id);
      // Connected for nested submenus as well, so opening "Fenster" and then "Session 1" refreshes
      // the states twice.
      QObject::connect(sub, &QMenu::aboutToShow, sub, [handlers] {
        if (handlers->onMenuOpening) handlers->onMenuOpening();
      });
      AddEntries(sub, sub, nullptr, e.submenu, handlers);
      if (bar) {
        bar->addMenu(sub);
      } else {
        menu->addMenu(sub);
      }
      continue;
    }
    QAction* action = menu->addAction(MenuText(e.text));
    action->setData(e.id);
    action->setCheckable(e.checkable);
    const int id = e.id;
    // Qt has already toggled a checkable item when triggered arrives. The mark follows the program
    // state again at the next refresh, whatever the command did.
    QObject::connect(action, &QAction::triggered, action, [handlers, id] {
      if (handlers->onCommand) handlers->onCommand(id);
    });
  }
}

// Searches depth first and continues below a match, as several actions may share an id. Separators
// carry no data and so read as id 0; they are excluded explicitly, or a search for 0 would return
// them along with the unnumbered submenus.
void CollectActions(const QList<QAction*>& actions, int id, QList<QAction*>& out) {
  for (QAction* a : actions) {
    if (CommandId(a) == id && !a->isSeparator()) out.push_back(a);
    if (QMenu* sub = a->menu()) CollectActions(sub->actions(), id, out);
  }
}

// Descends into every submenu, even one whose own id has no state: "Session 1" has id 0, yet its
// show, hide and clear items are still reached. Setting a check mark here emits toggled but not
// triggered, so a refresh never runs a command.
void ApplyToActions(const QList<QAction*>& actions, const MenuStates& states) {
  for (QAction* a : actions) {
    if (const auto it = states.find(CommandId(a)); it != states.end() && !a->isSeparator()) {
      if (a->isEnabled() != it->second.enabled) a->setEnabled(it->second.enabled);
      if (a->isCheckable() && a->isChecked() != it->second.checked)
        a->setChecked(it->second.checked);
    }
    if (QMenu* sub = a->menu()) ApplyToActions(sub->actions(), states);
  }
}

}  // namespace

// Either function may be empty; the lambdas test it before each call.
void BuildMainMenu(QMenuBar* bar, std::function<void(int)> onCommand,
                   std::function<void()> onMenuOpening) {
  auto handlers =
      std::make_shared<Handlers>(Handlers{std::move(onCommand), std::move(onMenuOpening)});
  AddEntries(bar, nullptr, bar, MenuResource(), handlers);
}

// Delete, Backspace, Tab and Alt-C have no menu item and are reachable only through this table.
const std::vector<Accelerator>& ControlAccelerators() {
  static const std::vector<Accelerator> table = {
      {Qt::Key_F1, Qt::NoModifier, cmd::kShowSession1},
      {Qt::Key_F2, Qt::NoModifier, cmd::kShowSession2},
      {Qt::Key_F3, Qt::NoModifier, cmd::kShowSession3},
      {Qt::Key_F4, Qt::NoModifier, cmd::kShowSession4},
      {Qt::Key_F7, Qt::NoModifier, cmd::kShowMonitor},
      {Qt::Key_F8, Qt::NoModifier, cmd::kShowEditor},
      {Qt::Key_Delete, Qt::NoModifier, cmd::kBlockToClipboard},
      {Qt::Key_Backspace, Qt::NoModifier, cmd::kBackspace},
      {Qt::Key_Tab, Qt::NoModifier, cmd::kCurrentChannel},
      {Qt::Key_L, Qt::AltModifier, cmd::kLoadEditorFile},
      {Qt::Key_C, Qt::AltModifier, cmd::kPortDiagnostic},
      {Qt::Key_R, Qt::AltModifier, cmd::kCallsignList},
      {Qt::Key_Q, Qt::AltModifier, cmd::kQrvMonitor},
      {Qt::Key_F, Qt::AltModifier, cmd::kStandardFont},
      {Qt::Key_H, Qt::AltModifier, cmd::kHostModeHelp},
      {Qt::Key_G, Qt::AltModifier, cmd::kSessionTiming},
      {Qt::Key_T, Qt::AltModifier, cmd::kConnectText},
      {Qt::Key_P, Qt::AltModifier, cmd::kProgramStatus},
      {Qt::Key_X, Qt::AltModifier, cmd::kExit},
  };
  return table;
}

// A null action, or data that does not convert to a number, gives 0, the same value an unnumbered
// submenu carries.
int CommandId(const QAction* action) {
  if (!action) return 0;
  bool ok = false;
  const int id = action->data().toInt(&ok);
  return ok ? id : 0;
}

// The result is in menu order and is empty for a null root. The search starts with the actions
// inside `root`, so the action of a menu passed as root is not itself tested.
QList<QAction*> MenuActions(const QWidget* root, int id) {
  QList<QAction*> out;
  if (root) CollectActions(root->actions(), id, out);
  return out;
}

void ApplyMenuStates(QWidget* root, const MenuStates& states) {
  if (root) ApplyToActions(root->actions(), states);
}

}  // namespace qvrx
