// Dialog 609 "Rufzeichenliste": browse the callsign list, search a callsign, copy one to the
// clipboard and add new records. The list box is a snapshot of QVRX.USR, taken when the dialog
// opens and after every insertion; it shows the list through a CallsignIndex, so that a list of
// any size opens at once and only the entries in view are read.
#pragma once

#include <QDialog>
#include <array>

#include "files/CallsignList.h"

class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedLayout;

namespace qvrx {

class CallsignListModel;
class Prompts;

class CallsignListDialog : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kId = 609;
  static constexpr int kList = 578;
  static constexpr int kNewEntryText = 507;  // " -- Neueingabe aktiv -- "
  static constexpr int kCopy = 501;
  static constexpr int kSearch = 618;
  static constexpr int kNew = 661;  // "~Neu", in new-entry mode "Eingabe"
  static constexpr int kChange = 504;
  static constexpr int kCancel = 513;  // default button
  // The entry fields in record order: callsign @ box, name, address, locator, DOK, the free
  // field and the note.
  static constexpr int kCallField = 610;
  static constexpr int kNameField = 551;
  static constexpr int kAddressField = 612;
  static constexpr int kLocatorField = 615;
  static constexpr int kDokField = 616;
  static constexpr int kFreeField = 613;
  static constexpr int kNoteField = 614;
  static constexpr std::array<int, 7> kFields{kCallField, kNameField, kAddressField, kLocatorField,
                                              kDokField,  kFreeField, kNoteField};
  static constexpr int kLongField = 132;   // callsign, name, address and note
  static constexpr int kShortField = 32;   // the entry fields' default
  static constexpr int kCopyChars = 150;   // what "~Kopieren" selects of the callsign
  static constexpr int kMinCallChars = 5;  // "Eingabe" needs more than 4
  // The most entries the list box shows: the view keeps a few bytes for every entry, and no
  // list of stations comes near this. A longer list shows its first entries and says so.
  static constexpr int kShownLimit = 1000000;

  // `prompts` must outlive the dialog.
  CallsignListDialog(Prompts& prompts, QWidget* parent = nullptr, int shownLimit = kShownLimit);
  ~CallsignListDialog() override;

  bool NewEntryMode() const { return newEntry_; }
  QListView* List() const { return list_; }
  // The list box: its entries, the current one (-1 for none) and its choice.
  int Count() const;
  QString EntryText(int row) const;
  int CurrentRow() const;
  void SetCurrentRow(int row);
  bool HasSelection() const;
  QLineEdit* Field(int id) const;
  QPushButton* Button(int id) const;
  QLabel* NewEntryLabel() const { return newEntryLabel_; }
  // The seven entry fields as a record (code page 850).
  CallsignRecord Fields() const;

  // The buttons' actions, as the dialog runs them.
  void Copy();
  void Search();
  void NewOrEnter();

 public slots:
  void reject() override;

 private:
  void FillList();
  void ShowRecord(int index);
  void UpdateButtons();

  Prompts& prompts_;
  QStackedLayout* listPlace_;  // the list box or, in new-entry mode, the notice
  CallsignIndex index_;
  CallsignListModel* model_;
  QListView* list_;
  QLabel* newEntryLabel_;
  std::array<QLineEdit*, 7> fields_{};
  QPushButton* copy_;
  QPushButton* search_;
  QPushButton* new_;
  QPushButton* change_;
  QPushButton* cancel_;
  bool newEntry_ = false;
  int shownLimit_;
};

// cmd::kCallsignList "~Rufzeichenliste": the dialog when QVRX.USR can be read, otherwise the box
// that says the list is not there. Returns the dialog's result (1 after "~Kopieren"), or 0.
int RunCallsignList(Prompts& prompts, QWidget* parent);

}  // namespace qvrx
