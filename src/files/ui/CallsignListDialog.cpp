/*
 * Shows the callsign file as a list beside seven entry fields, and switches between browsing
 * records and typing a new one. The list model asks the index for an entry when the view needs its
 * text; a change of the current row reads the whole record into the fields. The flag newEntry_
 * decides what the shared "Neu"/"Eingabe" button does and which button UpdateButtons looks after.
 * Accepting a new record writes it to the file, indexes the file again and returns to browsing.
 * Text is code page 850 in the records and Unicode in the widgets.
 */
#include "files/ui/CallsignListDialog.h"

#include <QAbstractListModel>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <string>

#include "control/ControlCommands.h"
#include "core/FileHelpers.h"
#include "core/Prompts.h"
#include "core/ui/TitleWidth.h"
#include "core/ui/UiText.h"
#include "platform/Cp850.h"

namespace qvrx {

// The list box's entries, read from the index as the view asks for them.
class CallsignListModel : public QAbstractListModel {
 public:
  // Keeps a reference to the index, which the dialog owns and also uses for searching and reading
  // records, so row numbers mean the same in all three places.
  CallsignListModel(CallsignIndex& index, int limit, QObject* parent)
      : QAbstractListModel(parent), index_(index), limit_(limit) {}

  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // A list has no child rows; only the invisible root has entries.
    if (parent.isValid()) return 0;
    // The limit is at least 1 (the dialog's constructor sees to that), so its cast to an unsigned
    // type keeps the value. The smaller of the two numbers never exceeds the limit and therefore
    // fits an int.
    return static_cast<int>(std::min(index_.Size(), static_cast<std::size_t>(limit_)));
  }
  QVariant data(const QModelIndex& at, int role) const override {
    if (!at.isValid() || role != Qt::DisplayRole) return {};
    return FromCp850(index_.Entry(static_cast<std::size_t>(at.row())));
  }
  // Indexes the file afresh.
  void Refill() {
    // Opening the index can change the number and order of the entries. The reset brackets it so
    // that the view drops its old rows and asks for the count again.
    beginResetModel();
    index_.Open();
    endResetModel();
  }

 private:
  CallsignIndex& index_;
  int limit_;
};

namespace {

// One row of the field grid: the control id, the label as UTF-8 and the most characters the field
// accepts.
struct FieldSpec {
  int id;
  const char* label;
  int limit;
};

// Same order as kFields and RecordFields. The position in these three tables is the only link
// between a control and its part of the record, so a new or moved field must change in all of
// them.
constexpr std::array<FieldSpec, 7> kFieldSpecs{{
    {CallsignListDialog::kCallField, " Rufzeichen @ Box ", CallsignListDialog::kLongField},
    {CallsignListDialog::kNameField, "Name", CallsignListDialog::kLongField},
    {CallsignListDialog::kAddressField, "Adresse", CallsignListDialog::kLongField},
    {CallsignListDialog::kLocatorField, "Locator", CallsignListDialog::kShortField},
    {CallsignListDialog::kDokField, "DOK ", CallsignListDialog::kShortField},
    {CallsignListDialog::kFreeField, " 600 Ω ", CallsignListDialog::kShortField},
    {CallsignListDialog::kNoteField, "Notiz", CallsignListDialog::kLongField},
}};

// Pointers into `r`, so that loops can go over the record's parts by number. They are valid only
// while `r` lives.
std::array<std::string*, 7> RecordFields(CallsignRecord& r) {
  return {&r.callsignAtBox, &r.name, &r.address, &r.locator, &r.dok, &r.ohmField, &r.note};
}

QPushButton* MakeButton(QWidget* parent, int id, const char* text) {
  auto* b = new QPushButton(MenuText(text), parent);
  SetControlId(b, id);
  // Without this a button that gets the focus would take over the default role, and Enter would no
  // longer mean "~Abbruch".
  b->setAutoDefault(false);
  return b;
}

}  // namespace

// A limit below 1 is raised to 1. The widgets must all exist before FillList runs at the end,
// because it calls UpdateButtons, which uses copy_.
CallsignListDialog::CallsignListDialog(Prompts& prompts, QWidget* parent, int shownLimit)
    : QDialog(parent), prompts_(prompts), shownLimit_(std::max(1, shownLimit)) {
  setWindowTitle(QStringLiteral("Rufzeichenliste"));
  KeepTitleVisible(this);
  SetControlId(this, kId);
  auto* layout = new QVBoxLayout(this);
  auto* body = new QHBoxLayout;
  layout->addLayout(body, 1);

  // The list box and, in its place while a new record is typed, the notice.
  listPlace_ = new QStackedLayout;
  QStackedLayout* listPlace = listPlace_;
  model_ = new CallsignListModel(index_, shownLimit_, this);
  list_ = new QListView(this);
  SetControlId(list_, kList);
  // Every entry is one line of the same height: the view lays out only what it shows.
  list_->setUniformItemSizes(true);
  list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setModel(model_);
  list_->setMinimumWidth(list_->fontMetrics().averageCharWidth() * 24);
  newEntryLabel_ = new QLabel(QStringLiteral(" -- Neueingabe aktiv -- "), this);
  SetControlId(newEntryLabel_, kNewEntryText);
  newEntryLabel_->setAlignment(Qt::AlignCenter);
  listPlace->addWidget(list_);
  listPlace->addWidget(newEntryLabel_);
  body->addLayout(listPlace);

  auto* grid = new QGridLayout;
  for (std::size_t i = 0; i < kFieldSpecs.size(); ++i) {
    const FieldSpec& spec = kFieldSpecs[i];
    auto* label = new QLabel(QString::fromUtf8(spec.label), this);
    auto* entry = new QLineEdit(this);
    SetControlId(entry, spec.id);
    entry->setMaxLength(spec.limit);
    entry->setMinimumWidth(entry->fontMetrics().averageCharWidth() * 36);
    label->setBuddy(entry);
    grid->addWidget(label, static_cast<int>(i), 0);
    grid->addWidget(entry, static_cast<int>(i), 1);
    fields_[i] = entry;
    connect(entry, &QLineEdit::textChanged, this, &CallsignListDialog::UpdateButtons);
  }
  body->addLayout(grid, 1);

  copy_ = MakeButton(this, kCopy, "~Kopieren");
  search_ = MakeButton(this, kSearch, "~Suchen");
  new_ = MakeButton(this, kNew, "~Neu");
  change_ = MakeButton(this, kChange, "~Ändern");
  cancel_ = MakeButton(this, kCancel, "~Abbruch");
  change_->setEnabled(false);
  cancel_->setDefault(true);
  auto* row = new QHBoxLayout;
  for (QPushButton* b : {copy_, search_, new_, change_, cancel_}) row->addWidget(b);
  row->addStretch(1);
  layout->addLayout(row);

  connect(copy_, &QPushButton::clicked, this, &CallsignListDialog::Copy);
  connect(search_, &QPushButton::clicked, this, &CallsignListDialog::Search);
  connect(new_, &QPushButton::clicked, this, &CallsignListDialog::NewOrEnter);
  connect(cancel_, &QPushButton::clicked, this, &CallsignListDialog::reject);
  // An invalid index means that the current row was cleared; the fields then keep the text they
  // had.
  connect(list_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) ShowRecord(current.row());
            UpdateButtons();
          });
  // Connected in addition to the current row, because the selection can change while the current
  // row stays the same, and "~Kopieren" depends on the selection.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &CallsignListDialog::UpdateButtons);
  connect(list_, &QListView::activated, this, [this] { Copy(); });

  listPlace_->setCurrentWidget(list_);
  FillList();
  // Compares the full size of the index, since Count() is already cut to the limit.
  if (index_.Size() > static_cast<std::size_t>(shownLimit_)) {
    ShowError(prompts_, kCallsignFile,
              "Die Rufzeichenliste hat " + std::to_string(index_.Size()) +
                  " Einträge; angezeigt werden nur die ersten " + std::to_string(shownLimit_) +
                  ".\n\n");
  }
  cancel_->setFocus();
}

CallsignListDialog::~CallsignListDialog() = default;

int CallsignListDialog::Count() const { return model_->rowCount(); }

QString CallsignListDialog::EntryText(int row) const {
  return model_->data(model_->index(row, 0), Qt::DisplayRole).toString();
}

// Qt gives row -1 for an invalid index, which is the value for no current entry.
int CallsignListDialog::CurrentRow() const { return list_->currentIndex().row(); }

void CallsignListDialog::SetCurrentRow(int row) {
  // A row outside the shown entries clears both the selection and the current row instead of being
  // moved to the nearest valid one.
  if (row < 0 || row >= Count()) {
    list_->selectionModel()->clear();
    return;
  }
  list_->selectionModel()->setCurrentIndex(model_->index(row, 0),
                                           QItemSelectionModel::ClearAndSelect);
}

bool CallsignListDialog::HasSelection() const { return list_->selectionModel()->hasSelection(); }

QLineEdit* CallsignListDialog::Field(int id) const {
  for (std::size_t i = 0; i < kFields.size(); ++i)
    if (kFields[i] == id) return fields_[i];
  return nullptr;
}

QPushButton* CallsignListDialog::Button(int id) const {
  for (QPushButton* b : {copy_, search_, new_, change_, cancel_})
    if (ControlId(b) == id) return b;
  return nullptr;
}

// Converts whatever the fields hold at the moment, in both modes, and does not check it.
CallsignRecord CallsignListDialog::Fields() const {
  CallsignRecord record;
  const auto target = RecordFields(record);
  for (std::size_t i = 0; i < fields_.size(); ++i) *target[i] = ToCp850(fields_[i]->text());
  return record;
}

void CallsignListDialog::FillList() {
  {
    // The signals of the selection are held back while the list is rebuilt, so no record is read
    // into the fields on the way. The handlers therefore do not run, and UpdateButtons has to be
    // called by hand afterwards.
    const QSignalBlocker quiet(list_->selectionModel());
    model_->Refill();
    list_->selectionModel()->clear();
  }
  UpdateButtons();
}

void CallsignListDialog::ShowRecord(int index) {
  CallsignRecord record;
  if (!index_.ReadRecord(static_cast<std::size_t>(index), record))
    ShowReadError(prompts_, kCallsignFile);
  const auto source = RecordFields(record);
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    // Setting the text fires textChanged, so UpdateButtons runs during this loop as well.
    fields_[i]->setText(FromCp850(*source[i]));
    fields_[i]->setCursorPosition(0);  // the start of a long text in view
  }
}

// In new-entry mode only "Eingabe" depends on what is typed: 4 characters in the callsign field
// leave it disabled, 5 enable it. When browsing, only "~Kopieren" depends on the selection.
void CallsignListDialog::UpdateButtons() {
  if (newEntry_) {
    new_->setEnabled(fields_[0]->text().size() >= kMinCallChars);
  } else {
    copy_->setEnabled(HasSelection());
  }
}

void CallsignListDialog::Copy() {
  // Also reached by activating a list entry and by direct calls, so the state of the button alone
  // is not enough of a check.
  if (newEntry_ || !HasSelection()) return;
  QLineEdit* call = fields_[0];
  // QLineEdit copies only what is selected. The field holds at most 132 characters, so a selection
  // of 150 covers the whole text.
  call->setSelection(0, kCopyChars);
  call->copy();
  done(1);
}

void CallsignListDialog::Search() {
  if (newEntry_) return;
  std::string call;
  if (!prompts_.LineInput("Rufzeichen suchen", call)) return;
  const std::optional<int> found = index_.Find(Utf8ToCp850(call));
  if (!found) ShowReadError(prompts_, kCallsignFile);
  // A failed read counts as not found from here on, so a missing result can never be used as a
  // row.
  const int index = found.value_or(-1);
  if (index < 0) {
    ShowError(prompts_, call, "Sorry - dieses Rufzeichen konnte nicht gefunden werden.");
    return;
  }
  // The index covers the whole file, the list only its first entries. With a limit of 1000000, a
  // hit at index 1000000 is entry 1000001 and has no row to select.
  if (index >= Count()) {
    ShowError(prompts_, call,
              "Das Rufzeichen steht als Eintrag " + std::to_string(index + 1) +
                  " hinter den angezeigten Einträgen der Liste.\n\n");
    return;
  }
  SetCurrentRow(index);
}

void CallsignListDialog::NewOrEnter() {
  if (!newEntry_) {
    newEntry_ = true;
    // new_ is disabled along with the others; UpdateButtons enables it again once the callsign is
    // long enough.
    for (QWidget* w : std::initializer_list<QWidget*>{list_, copy_, search_, new_})
      w->setEnabled(false);
    new_->setText(MenuText("Eingabe"));
    for (QLineEdit* f : fields_) f->clear();
    listPlace_->setCurrentWidget(newEntryLabel_);
    fields_[0]->setFocus();
    UpdateButtons();
    return;
  }
  // Too short a callsign leaves the dialog in new-entry mode with the typed text untouched. Past
  // this check new_ is already enabled, which is why the list of widgets below leaves it out.
  if (fields_[0]->text().size() < kMinCallChars) return;
  // Must be cleared before FillList, whose call of UpdateButtons would otherwise still follow the
  // new-entry rules and leave "~Kopieren" enabled without a selection.
  newEntry_ = false;
  for (QWidget* w : std::initializer_list<QWidget*>{list_, copy_, search_}) w->setEnabled(true);
  new_->setText(MenuText("Neu"));
  listPlace_->setCurrentWidget(list_);
  // The fields are read before the list is refreshed, because selecting a row below overwrites
  // them with a stored record.
  InsertToFile(prompts_, Fields());
  FillList();
  if (Count() > 1) SetCurrentRow(1);
  UpdateButtons();
}

// Escape and "~Abbruch" both end here, with a result that differs from the 1 of Copy.
void CallsignListDialog::reject() { done(0); }

int RunCallsignList(Prompts& prompts, QWidget* parent) {
  if (!FileExists(kCallsignFile)) {
    ShowError(prompts, kCallsignFile, kNoCallsignFileText);
    return 0;
  }
  CallsignListDialog dialog(prompts, parent);
  return dialog.exec();
}

}  // namespace qvrx
