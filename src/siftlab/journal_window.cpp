/*
 * Builds the journal browser: a filter row (sample combo and optional date period), the table over
 * a JournalTableModel, and the command buttons. journalOrSay opens the journal on first use and
 * keeps it. Every command reports a thrown exception in a message box rather than passing it on.
 * refresh rebuilds the sample list and reloads the model with the filter read from the controls.
 * The other commands work on the single selected row, which selected() returns as a pointer into
 * the model's list, so that pointer is good only until the next refresh.
 */
#include "journal_window.h"

#include "journal_table_model.h"
#include "trend_window.h"

#include "base/atomic_file.h"
#include "widgets/busy_cursor.h"
#include "widgets/messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace siftlab {

namespace {
const QString kCaption = QStringLiteral("Журнал анализов");
const QString kAllSamples = QStringLiteral("(все образцы)");
} // namespace

JournalWindow::JournalWindow(QString connection, Opener open, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_connection(std::move(connection))
    , m_open(std::move(open))
    , m_model(new JournalTableModel(this))
{
    setObjectName(QStringLiteral("JournalWindow"));
    setWindowTitle(kCaption);
    auto* layout = new QVBoxLayout(this);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("Образец:")));
    m_sample = new QComboBox;
    m_sample->setObjectName(QStringLiteral("JournalSample"));
    m_sample->setMinimumContentsLength(24);
    filterRow->addWidget(m_sample, 1);
    m_period = new QCheckBox(QStringLiteral("За период с"));
    m_period->setObjectName(QStringLiteral("JournalPeriod"));
    filterRow->addWidget(m_period);
    // The default period is the last month. Both date edits stay disabled until the period box is
    // checked, and any date change reloads the list.
    m_from = new QDateEdit(QDate::currentDate().addMonths(-1));
    m_to = new QDateEdit(QDate::currentDate());
    for (QDateEdit* edit : { m_from, m_to }) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
        edit->setEnabled(false);
        connect(m_period, &QCheckBox::toggled, edit, &QWidget::setEnabled);
        connect(edit, &QDateEdit::dateChanged, this, [this] { refresh(); });
    }
    m_from->setObjectName(QStringLiteral("JournalFrom"));
    m_to->setObjectName(QStringLiteral("JournalTo"));
    filterRow->addWidget(m_from);
    filterRow->addWidget(new QLabel(QStringLiteral("по")));
    filterRow->addWidget(m_to);
    auto* reload = new QPushButton(QStringLiteral("Обновить"));
    filterRow->addWidget(reload);
    layout->addLayout(filterRow);

    m_table = new QTableView;
    m_table->setObjectName(QStringLiteral("JournalTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Rows are the font height plus six pixels tall.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    layout->addWidget(m_table, 1);

    auto* buttons = new QHBoxLayout;
    m_count = new QLabel;
    buttons->addWidget(m_count, 1);
    const std::pair<const char*, void (JournalWindow::*)()> actions[] = {
        { "Открыть таблицу", &JournalWindow::openSelected },
        { "Удалить...", &JournalWindow::deleteSelected },
        { "Тренд...", &JournalWindow::showTrend },
        { "Экспорт CSV...", &JournalWindow::exportCsv },
    };
    for (const auto& [text, slot] : actions) {
        auto* button = new QPushButton(QString::fromUtf8(text));
        connect(button, &QPushButton::clicked, this, slot);
        buttons->addWidget(button);
    }
    auto* close = new QPushButton(QStringLiteral("Закрыть"));
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    buttons->addWidget(close);
    layout->addLayout(buttons);

    // Reload, the period box and the sample choice each reload the list. The constructor itself
    // loads nothing, so refresh must be called once to fill the window.
    connect(reload, &QPushButton::clicked, this, [this] { refresh(); });
    connect(m_period, &QCheckBox::toggled, this, [this] { refresh(); });
    connect(m_sample, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(m_table, &QTableView::doubleClicked, this, &JournalWindow::openSelected);
    resize(1000, 520);
}

JournalWindow::~JournalWindow() = default;

// A failure to open is shown and gives null, with m_journal left empty, so the next call tries to
// open again.
journal::Journal* JournalWindow::journalOrSay()
{
    if (!m_journal) {
        try {
            m_journal = std::make_unique<journal::Journal>(m_connection);
        } catch (const std::exception& e) {
            widgets::Messages::error(kCaption, QString::fromUtf8(e.what()));
            return nullptr;
        }
    }
    return m_journal.get();
}

journal::Filter JournalWindow::filter() const
{
    journal::Filter f;
    // Index 0 is the "all samples" entry and adds no sample condition.
    if (m_sample->currentIndex() > 0)
        f.sample = m_sample->currentText();
    if (m_period->isChecked()) {
        f.from = QDateTime(m_from->date(), QTime(0, 0));
        // The upper bound is midnight starting the day after the "to" date, so 01.03 to 05.03
        // gives 01.03 00:00 up to 06.03 00:00.
        f.to = QDateTime(m_to->date().addDays(1), QTime(0, 0));
    }
    return f;
}

bool JournalWindow::refresh()
{
    journal::Journal* j = journalOrSay();
    if (!j)
        return false;
    try {
        widgets::BusyCursor busy;
        // The sample list first, keeping the choice (without a refresh for each change).
        const QString chosen = m_sample->currentIndex() > 0 ? m_sample->currentText() : QString();
        {
            // The blocker stops clear and refill from emitting currentIndexChanged, which is
            // connected to refresh and would call it again from inside itself.
            const QSignalBlocker block(m_sample);
            m_sample->clear();
            m_sample->addItem(kAllSamples);
            for (const QString& s : j->samples())
                m_sample->addItem(s);
            // A remembered sample no longer in the journal makes findText return -1, which max
            // turns into 0, meaning all samples.
            const int at = chosen.isEmpty() ? 0 : m_sample->findText(chosen);
            m_sample->setCurrentIndex(std::max(0, at));
        }
        // filter() is read after the combo is rebuilt, so it sees the restored choice.
        m_model->setAnalyses(j->list(filter()));
        m_count->setText(QStringLiteral("Анализов: %1").arg(m_model->analyses().size()));
        m_table->resizeColumnsToContents();
        // Selecting the first row gives the row commands a target straight after a reload.
        if (!m_model->analyses().empty())
            m_table->selectRow(0);
    } catch (const std::exception& e) {
        widgets::Messages::error(kCaption, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

const journal::Analysis* JournalWindow::selected() const
{
    // Only the first selected row counts. The bound check rejects a selected row that is beyond
    // the current list.
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    if (rows.isEmpty() || rows.front().row() >= int(m_model->analyses().size())) {
        // With nothing usable selected, the user is asked to pick a row and null is returned. The
        // const_cast only supplies the message's parent.
        widgets::Messages::info(
            const_cast<JournalWindow*>(this), kCaption, QStringLiteral("Выберите анализ в списке."));
        return nullptr;
    }
    return &m_model->analyses()[std::size_t(rows.front().row())];
}

void JournalWindow::openSelected()
{
    const journal::Analysis* a = selected();
    // The journal is opened only when a row is selected.
    journal::Journal* j = a ? journalOrSay() : nullptr;
    if (!j)
        return;
    try {
        std::vector<journal::ParticleRow> rows;
        {
            widgets::BusyCursor busy;
            // The busy cursor covers only the particle read and ends before m_open shows the
            // results.
            rows = j->particles(a->id);
        }
        m_open(*a, rows);
    } catch (const std::exception& e) {
        widgets::Messages::error(kCaption, QString::fromUtf8(e.what()));
    }
}

void JournalWindow::deleteSelected()
{
    const journal::Analysis* a = selected();
    journal::Journal* j = a ? journalOrSay() : nullptr;
    if (!j)
        return;
    // Nothing is removed unless the question is confirmed. The text names the id, the sample and
    // the local time.
    if (!widgets::Messages::question(kCaption,
            QStringLiteral("Удалить из журнала анализ %1 (%2, %3) вместе с его частицами?")
                .arg(a->id)
                .arg(a->sample, a->time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")))))
        return;
    try {
        j->remove(a->id);
    } catch (const std::exception& e) {
        widgets::Messages::error(kCaption, QString::fromUtf8(e.what()));
    }
    // refresh runs even after a failed removal. It replaces the list that a points into, so a must
    // not be used after this line.
    refresh();
}

void JournalWindow::showTrend()
{
    // A sample chosen in the combo wins. Otherwise the selected analysis's sample is used, and an
    // empty table gives no trend and no message.
    QString sample = m_sample->currentIndex() > 0 ? m_sample->currentText() : QString();
    if (sample.isEmpty()) {
        const journal::Analysis* a = m_model->analyses().empty() ? nullptr : selected();
        if (!a)
            return;
        sample = a->sample;
    }
    journal::Journal* j = journalOrSay();
    if (!j)
        return;
    try {
        journal::Filter f = filter();
        f.sample = sample;
        // The trend keeps the window's date period but is limited to this one sample, oldest
        // first.
        f.oldestFirst = true;
        auto* trend = new TrendWindow(sample, j->list(f), this);
        // Each trend is a child window that deletes itself on close, so several can be open at
        // once.
        trend->setAttribute(Qt::WA_DeleteOnClose);
        trend->show();
    } catch (const std::exception& e) {
        widgets::Messages::error(kCaption, QString::fromUtf8(e.what()));
    }
}

void JournalWindow::exportCsv()
{
    QString selectedFilter;
    const QString path = widgets::Messages::saveFileName(this, QStringLiteral("Файл CSV (*.csv)"), &selectedFilter);
    if (path.isEmpty())
        return;
    // Exports exactly the rows the table shows. The list is a copy, so reversing it leaves the
    // model untouched.
    std::vector<journal::Analysis> list = m_model->analyses();
    std::reverse(list.begin(), list.end()); // oldest first, as the command line exports
    try {
        // QFile::encodeName turns the path into the local file-system encoding for the std::string
        // the writer takes.
        sift::writeFileAtomically(QFile::encodeName(path).toStdString(), journal::analysesCsv(list));
    } catch (const std::exception& e) {
        widgets::Messages::error(kCaption, QString::fromUtf8(e.what()));
    }
}

} // namespace siftlab
