#include "control/ui/MainMenu.h"

#include <QAction>
#include <QMenu>
#include <memory>
#include <utility>

#include "core/ui/UiText.h"

namespace qvrx {

namespace {

// One entry of the menu resource: an item, a separator (id 0, no text) or a submenu.
struct Entry {
  int id;
  const char* text;
  bool checkable = false;
  std::vector<Entry> submenu = {};
};

const Entry kSeparator{0, nullptr};

std::vector<Entry> SessionSubmenu(int show, int hide, int clear, const char* showText) {
  return {{show, showText}, {hide, "~Verdecken"}, {clear, "Buffer ~löschen"}};
}

const std::vector<Entry>& MenuResource() {
  static const std::vector<Entry> menu = {
      {kMenuFile,
       "~Datei",
       false,
       {{110, "Editorfile ~laden\tAlt-L"},
        {111, "~Rufzeichenliste\tAlt-R"},
        {114, "Logbuch~auszug lesen"},
        kSeparator,
        {102, "~Sessionbuffer sichern"},
        {113, "~Einstellungen sichern"},
        kSeparator,
        {103, "E~xit\tAlt-X"}}},
      {kMenuFile,
       "~Fenster",
       false,
       {{119, "An~ordnen"},
        kSeparator,
        {0, "Session ~1", false, SessionSubmenu(126, 127, 161, "~Anzeigen\tF1")},
        {0, "Session ~2", false, SessionSubmenu(129, 130, 162, "~Anzeigen\tF2")},
        {0, "Session ~3", false, SessionSubmenu(131, 132, 163, "~Anzeigen\tF3")},
        {0, "Session ~4", false, SessionSubmenu(133, 134, 164, "~Anzeigen\tF4")},
        {0, "~Monitor", false, SessionSubmenu(124, 125, 160, "~Anzeigen\tF7")},
        {kMenuEditorWindow, "~Editor", false, {{121, "~Anzeigen\tF8"}, {122, "~Verdecken"}}},
        kSeparator,
        {187, "~TNC-Antwort"}}},
      {kMenuTnc,
       "~TNC",
       false,
       {{195, "~Resynchronisieren"},
        {197, "~Initialisieren"},
        kSeparator,
        {191, "~Monitor an"},
        {192, "M~onitor aus"}}},
      {kMenuFile,
       "~Einstellung",
       false,
       {{200, "~Link-Statuszeile", true},
        {173, "~NoScroll im Popupmenü", true},
        {174, "~Cursor nicht wegscrollen", true},
        kSeparator,
        {199, "~Session-Timing\tAlt-G"},
        {188, "~QRV-Monitor\tAlt-Q"},
        {189, "Connect-~Text\tAlt-T"},
        {175, "MLE-Standard~font\tAlt-F"},
        {176, "Texteingabe-~Dialog"},
        {186, "~MYCALL setzen"},
        {202, "GoText- / ~7plus-Parameter"},
        kSeparator,
        {181, "Schnittstellen~parameter"},
        {182, "Schnittstellen-~Reset"}}},
      {kMenuInfo,
       "~Info",
       false,
       {{212, "~Programmstatus\tAlt-P"},
        {213, "~Hostmode-Befehle\tAlt-H"},
        {214, "~Lizenzinfo"},
        {211, "Produkt~info"}}},
  };
  return menu;
}

struct Handlers {
  std::function<void(int)> onCommand;
  std::function<void()> onMenuOpening;
};

void AddEntries(QWidget* parent, QMenu* menu, QMenuBar* bar, const std::vector<Entry>& entries,
                const std::shared_ptr<Handlers>& handlers) {
  for (const Entry& e : entries) {
    if (!e.text) {
      if (menu) menu->addSeparator();
      continue;
    }
    if (!e.submenu.empty()) {
      auto* sub = new QMenu(MenuText(e.text), parent);
      sub->menuAction()->setData(e.id);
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
    QObject::connect(action, &QAction::triggered, action, [handlers, id] {
      if (handlers->onCommand) handlers->onCommand(id);
    });
  }
}

void CollectActions(const QList<QAction*>& actions, int id, QList<QAction*>& out) {
  for (QAction* a : actions) {
    if (CommandId(a) == id && !a->isSeparator()) out.push_back(a);
    if (QMenu* sub = a->menu()) CollectActions(sub->actions(), id, out);
  }
}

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

void BuildMainMenu(QMenuBar* bar, std::function<void(int)> onCommand,
                   std::function<void()> onMenuOpening) {
  auto handlers =
      std::make_shared<Handlers>(Handlers{std::move(onCommand), std::move(onMenuOpening)});
  AddEntries(bar, nullptr, bar, MenuResource(), handlers);
}

const std::vector<Accelerator>& ControlAccelerators() {
  static const std::vector<Accelerator> table = {
      {Qt::Key_F1, Qt::NoModifier, 126},     {Qt::Key_F2, Qt::NoModifier, 129},
      {Qt::Key_F3, Qt::NoModifier, 131},     {Qt::Key_F4, Qt::NoModifier, 133},
      {Qt::Key_F7, Qt::NoModifier, 124},     {Qt::Key_F8, Qt::NoModifier, 121},
      {Qt::Key_Delete, Qt::NoModifier, 145}, {Qt::Key_Backspace, Qt::NoModifier, 400},
      {Qt::Key_Tab, Qt::NoModifier, 140},    {Qt::Key_L, Qt::AltModifier, 110},
      {Qt::Key_C, Qt::AltModifier, 150},     {Qt::Key_R, Qt::AltModifier, 111},
      {Qt::Key_Q, Qt::AltModifier, 188},     {Qt::Key_F, Qt::AltModifier, 175},
      {Qt::Key_H, Qt::AltModifier, 213},     {Qt::Key_G, Qt::AltModifier, 199},
      {Qt::Key_T, Qt::AltModifier, 189},     {Qt::Key_P, Qt::AltModifier, 212},
      {Qt::Key_X, Qt::AltModifier, 103},
  };
  return table;
}

int CommandId(const QAction* action) {
  if (!action) return 0;
  bool ok = false;
  const int id = action->data().toInt(&ok);
  return ok ? id : 0;
}

QList<QAction*> MenuActions(const QWidget* root, int id) {
  QList<QAction*> out;
  if (root) CollectActions(root->actions(), id, out);
  return out;
}

void ApplyMenuStates(QWidget* root, const MenuStates& states) {
  if (root) ApplyToActions(root->actions(), states);
}

}  // namespace qvrx
