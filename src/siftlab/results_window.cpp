/*
 * Wraps a QTableView over the shared results model, with a popup that chooses the column sizing
 * and holds the extended measures entry. autoSizeColumns runs after construction, on every resize,
 * after a reset and on each sizing choice, and reads which radio item is checked to pick its rule.
 * Ctrl+1 … Ctrl+4 reach handleKey both through keyPressEvent and, via the event filter, from the
 * focused grid. Closing is turned into minimising.
 */
#include "results_window.h"

#include "extended_measures_window.h"
#include "results_table_model.h"
#include "tool_host.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>

#include <unordered_map>

namespace siftlab {

ResultsWindow::ResultsWindow(ToolHost& host, ResultsTableModel& model, QWidget* parent)
    : QMdiSubWindow(parent)
    , m_main(host)
    , m_grid(new QTableView(this))
    , m_model(&model)
    , m_popup(new QMenu(this))
{
    setObjectName(QStringLiteral("ResultsWindow"));
    setWindowTitle(QStringLiteral("Габариты объектов"));
    m_grid->setObjectName(QStringLiteral("Grid1"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->setShowGrid(true);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(18);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->horizontalHeader()->setHighlightSections(false);
    // With NSpan, w = 7 gives columns of 2 pixels, which a larger minimum would widen.
    m_grid->horizontalHeader()->setMinimumSectionSize(1); // the sizing rules decide the widths
    // Lets the window see key presses of the focused grid before the table view handles them.
    m_grid->installEventFilter(this);
    setWidget(m_grid);
    // A double click scrolls the image windows to the particle of the row (model row r is table
    // row r + 1, whose particle index is r).
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            m_main.resolutionBoxSelect(index.row());
    });

    // PopupMenu of the grid: the two ways of sizing the columns, one of them checked.
    m_popup->setObjectName(QStringLiteral("PopupMenu1"));
    auto* sizing = new QActionGroup(this);
    sizing->setExclusive(true);
    m_size = m_popup->addAction(QStringLiteral("Выровнять по содержимому"));
    m_size->setObjectName(QStringLiteral("NSize"));
    m_span = m_popup->addAction(QStringLiteral("Выровнять по длине окна"));
    m_span->setObjectName(QStringLiteral("NSpan"));
    for (QAction* item : { m_size, m_span }) {
        item->setCheckable(true);
        sizing->addAction(item);
    }
    // NSpan starts checked, so the first autoSizeColumns spreads the columns over the window.
    m_span->setChecked(true);
    connect(m_size, &QAction::triggered, this, &ResultsWindow::fitColumnsToText);
    connect(m_span, &QAction::triggered, this, &ResultsWindow::spreadColumns);
    // ExtendedMeasures gets this window's popup menu but is parented to the host widget, not to
    // this window.
    m_extended = new ExtendedMeasures(m_main, *m_popup, m_main.hostWidget());
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position comes in viewport coordinates, so it is mapped from the viewport, not from the
    // grid.
    connect(m_grid, &QWidget::customContextMenuRequested, this,
        [this](const QPoint& at) { m_popup->popup(m_grid->viewport()->mapToGlobal(at)); });

    autoSizeColumns();
}

void ResultsWindow::fitColumnsToText()
{
    // Checking here keeps the radio pair right when the method is called directly rather than from
    // the menu.
    m_size->setChecked(true);
    autoSizeColumns();
}

void ResultsWindow::spreadColumns()
{
    m_span->setChecked(true);
    autoSizeColumns();
}

int ResultsWindow::longestCellLength() const
{
    return m_model->table().longestCell();
}

void ResultsWindow::resetTable()
{
    // The reset runs inside update so the views are reset around it; the columns are sized again
    // for the new column count.
    m_model->update([](sift::ResultsTable& table) { table.reset(); });
    m_extended->clear();
    autoSizeColumns();
}

void ResultsWindow::autoSizeColumns()
{
    const int columns = m_model->columnCount();
    // With no columns there is nothing to size, and the division by columns below never sees zero.
    if (columns <= 0)
        return;
    if (m_size->isChecked()) {
        // A table of many particles repeats the same few numbers: each distinct text is measured once.
        const sift::ResultsTable& table = m_model->table();
        const QFontMetrics metrics = m_grid->fontMetrics();
        std::unordered_map<std::string, int> widths;
        const int gridLine = m_grid->showGrid() ? 1 : 0;
        for (int c = 0; c < columns; ++c) {
            int widest = 0;
            // Row 0 is included, so the header titles count toward the widths too.
            for (int r = 0; r < table.rowCount(); ++r) {
                std::string text = table.cell(c, r);
                // try_emplace adds the text only when it is new, so each distinct text is measured
                // once across all columns.
                auto [it, added] = widths.try_emplace(std::move(text), 0);

                if (added)
                    it->second = metrics.horizontalAdvance(QString::fromStdString(it->first));
                widest = std::max(widest, it->second);
            }
            // A widest text of 40 pixels with grid lines shown gives a column of 51.
            m_grid->setColumnWidth(c, widest + gridLine + 10);
        }
        return;
    }
    // A viewport of 400 pixels and 5 columns gives w = 80 and columns of 75; with 30 pixels w is 6
    // and the widths stay.
    const int w = m_grid->viewport()->width() / columns;
    if (w > 6)
        for (int c = 0; c < columns; ++c)
            m_grid->setColumnWidth(c, w - 5);
}

void ResultsWindow::closeEvent(QCloseEvent* event)
{
    // A standing window is never closed: it goes to its minimised state.
    event->ignore();
    // Ignoring the event keeps the window alive; minimising stands in for closing.
    showMinimized();
}

void ResultsWindow::resizeEvent(QResizeEvent* event)
{
    QMdiSubWindow::resizeEvent(event);
    autoSizeColumns();
}

bool ResultsWindow::handleKey(QKeyEvent* event)
{
    if (event->modifiers() == Qt::ControlModifier && event->key() >= Qt::Key_1 && event->key() <= Qt::Key_4) {
        // Key_0 … Key_9 are consecutive codes, so Ctrl+3 gives 3.
        m_main.showStandingWindow(event->key() - Qt::Key_0);
        return true;
    }
    return false;
}

void ResultsWindow::keyPressEvent(QKeyEvent* event)
{
    if (!handleKey(event))
        QMdiSubWindow::keyPressEvent(event);
}

bool ResultsWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses on the grid are checked; a key handleKey takes is consumed, and everything
    // else goes to the base filter.
    if (watched == m_grid && event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return QMdiSubWindow::eventFilter(watched, event);
}

} // namespace siftlab
