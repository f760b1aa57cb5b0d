/*
 * Wraps a QFileDialog for opening or saving pictures. The constructor splits the '|'-separated
 * filter text into description and pattern pairs. execute() either passes the dialog to the
 * responder shared by every instance, or builds and runs a modal QFileDialog, then copies the
 * user's choice back into the fields read through fileName(), fileNames(), filterIndex() and
 * journalEntry(). The setters for the file name, folder and journal entry take effect only when
 * called before execute(). Filter indices count from 1 both on entry and on return.
 */
#include "picture_dialog.h"

#include "widgets/whole_title.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace siftlab {

namespace {

// A function-local static gives one responder for all dialogs, created on first use;
// setResponder() writes it and execute() reads it.
PictureDialog::Responder& responder()
{
    static PictureDialog::Responder r;
    return r;
}

} // namespace

PictureDialog::PictureDialog(
    Mode mode, const QString& name, const QString& filter, const QString& defaultExt, int filterIndex, QWidget* parent)
    : QObject(parent)
    , m_mode(mode)
    , m_defaultExt(defaultExt)
    , m_filterIndex(filterIndex)
    , m_parentWidget(parent)
{
    setObjectName(name);
    // Example: "A|*.a;*.b|C|*.c" gives {A, [*.a, *.b]} and {C, [*.c]}. A trailing description with
    // no pattern part is dropped by the i + 1 test, and empty patterns are skipped.
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2)
        m_filters.append({ parts[i], parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts) });
}

void PictureDialog::setFilterIndex(int index)
{
    // Stored unchecked; execute() clamps it to the filters that exist.
    m_filterIndex = index;
}

QStringList PictureDialog::filterNames() const
{
    QStringList names;
    for (const Filter& f : m_filters)
        names.append(f.description);
    return names;
}

void PictureDialog::setResponder(Responder r)
{
    responder() = std::move(r);
}

bool PictureDialog::execute()
{
    // A set responder replaces the whole dialog: its answer is execute()'s result, and whatever it
    // writes into the dialog is what callers read.
    if (responder())
        return responder()(*this);

    // Qt reads the patterns from the last pair of parentheses of a filter, so each description
    // (which already shows its patterns) gets the patterns appended and the details hidden.
    QStringList qtFilters;
    for (const Filter& f : m_filters)
        qtFilters.append(f.description + QStringLiteral(" (") + f.patterns.join(QLatin1Char(' ')) + QLatin1Char(')'));
    QFileDialog dialog(m_parentWidget);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(qtFilters);
    // Example: with 3 filters, index 0 becomes 1 and index 5 becomes 3. With no filters the range
    // is 1..1 and no filter is selected.
    const int index = std::clamp(m_filterIndex, 1, int(std::max<qsizetype>(1, qtFilters.size())));
    if (!qtFilters.isEmpty())
        dialog.selectNameFilter(qtFilters[index - 1]);
    if (!m_directory.isEmpty())
        dialog.setDirectory(m_directory);
    if (!m_fileName.isEmpty())
        dialog.selectFile(m_fileName);
    // The default extension follows the chosen filter, so a JPEG is not written under ".bmp".
    auto suffixFor = [this, qtFilters](const QString& qtFilter) {
        // qtFilters was built in the same order as m_filters, so a position in one is the same
        // filter in the other. Example: "*.jpg" gives "jpg", while "*.*" leaves "*", which
        // contains '*' and falls back to the default.
        const int i = int(qtFilters.indexOf(qtFilter));
        if (i >= 0 && !m_filters[i].patterns.isEmpty()) {
            const QString pattern = m_filters[i].patterns.first();
            // "*.*" (all files) names no extension: the default one is added.
            if (pattern.startsWith(QLatin1String("*.")) && !pattern.mid(2).contains(QLatin1Char('*')))
                return pattern.mid(2);
        }
        return m_defaultExt;
    };
    // Open and OpenMany share this branch and differ only in how many files may be chosen.
    if (m_mode != Mode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(m_mode == Mode::OpenMany ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(m_defaultExt);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // The preselected filter sets the first suffix, and the connection updates it each time
        // the user picks another filter while the dialog runs.
        dialog.setDefaultSuffix(suffixFor(dialog.selectedNameFilter()));
        connect(&dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, suffixFor](const QString& f) { dialog.setDefaultSuffix(suffixFor(f)); });
    }
    QCheckBox* record = nullptr;
    QLineEdit* sample = nullptr;
    QLineEdit* operatorName = nullptr;
    // The journal row is added only when an entry was set. If the widget dialog's layout is not a
    // grid, no row is added, record stays null, and the entry is left as it was.
    if (m_journal) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
            auto* row = new QHBoxLayout;
            record = new QCheckBox(QStringLiteral("Записать в журнал"));
            record->setObjectName(QStringLiteral("CBJournal"));
            record->setChecked(m_journal->record);
            sample = new QLineEdit(m_journal->sample);
            sample->setObjectName(QStringLiteral("EJournalSample"));
            operatorName = new QLineEdit(m_journal->operatorName);
            operatorName->setObjectName(QStringLiteral("EJournalOperator"));
            row->addWidget(record);
            row->addWidget(new QLabel(QStringLiteral("Образец:")));
            row->addWidget(sample, 2);
            row->addWidget(new QLabel(QStringLiteral("Оператор:")));
            row->addWidget(operatorName, 1);
            // The sample and operator fields are enabled only while the check box is ticked, both
            // at the start and on every toggle.
            for (QLineEdit* edit : { sample, operatorName }) {
                edit->setEnabled(record->isChecked());
                connect(record, &QCheckBox::toggled, edit, &QWidget::setEnabled);
            }
            // Appended as a new bottom row that spans every column of the dialog's grid.
            grid->addLayout(row, grid->rowCount(), 0, 1, grid->columnCount());
        }
    }
    widgets::fitFileDialogColumns(dialog);
    // On cancel, or with nothing chosen, every field keeps the value it had before the call.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return false;
    if (record)
        m_journal = JournalEntry { record->isChecked(), sample->text().trimmed(), operatorName->text().trimmed() };
    m_fileNames = dialog.selectedFiles();
    // fileName() holds the first selected file, so Open and Save callers need only that.
    m_fileName = m_fileNames.first();
    // The chosen filter is turned back into a 1-based index; if its text is not found, the old
    // index is kept.
    const int chosen = int(qtFilters.indexOf(dialog.selectedNameFilter()));
    if (chosen >= 0)
        m_filterIndex = chosen + 1;
    return true;
}

} // namespace siftlab
