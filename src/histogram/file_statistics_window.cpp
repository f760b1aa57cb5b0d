/*
 * Shows one loaded file as three stacked tables: every record, through a table model over its own
 * copy of the values; per quantity the maximum, minimum and truncated mean; and the particle
 * count. fill replaces the model and rewrites the two small tables. It then sizes all columns from
 * the window width, first widening the fixed-size window when the longest record-table title would
 * be cut. Closing the window only hides it, so its owner decides when it is deleted.
 */
#include "file_statistics_window.h"

#include "value_table_model.h"

#include "stats/file_stats.h"
#include "stats/number_format.h"

#include <algorithm>

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace histogram {

namespace {
// Row labels of the summary table; row k shows value list k.
const char* const kNames[] = { "Длина", "Ширина", "Площадь", "Периметр", "Площадь (светл.)" };

void setRowHeight(QTableView* grid)
{
    // Fixed 17-pixel rows that the user cannot drag to another height.
    grid->verticalHeader()->setMinimumSectionSize(17);
    grid->verticalHeader()->setDefaultSectionSize(17);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}
} // namespace

FileStatisticsWindow::FileStatisticsWindow(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint)
    , Grid1(new QTableView(this))
    , Grid2(new QTableWidget(5, 3, this))
    , Grid3(new QTableWidget(1, 1, this))
{
    setObjectName("DataForm");
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch 1 gives the record table all spare height; the other two tables have fixed heights.
    layout->addWidget(Grid1, 1);
    layout->addWidget(Grid2);
    layout->addWidget(Grid3);

    Grid1->setObjectName("Grid1");
    Grid1->verticalHeader()->hide();
    Grid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    setRowHeight(Grid1);

    Grid2->setObjectName("Grid2");
    Grid2->setHorizontalHeaderLabels({ "Максимум", "Минимум", "Среднее" });
    QStringList names;
    for (const char* n : kNames)
        names << n;
    Grid2->setVerticalHeaderLabels(names);
    Grid2->setFixedHeight(112);
    setRowHeight(Grid2);

    Grid3->setObjectName("Grid3");
    Grid3->horizontalHeader()->hide();
    Grid3->setVerticalHeaderLabels({ "Количество частиц" });
    Grid3->setFixedHeight(22);
    Grid3->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Grid3->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRowHeight(Grid3);

    setFixedSize(488, 426);
    if (parent)
        move(parent->geometry().center() - rect().center());
}

void FileStatisticsWindow::fill(
    const sift::ValueLists& values, int valuesPerRecord, const sift::FileStats& stats, char separator)
{
    // With no values nothing changes, and the previous model and figures stay.
    if (values[0].empty())
        return;

    // The view reads its own copy: the program's lists are sorted right after this.
    auto* model = new ValueTableModel(values, valuesPerRecord, separator, this);
    Grid1->setModel(model);
    // The old model is deleted only after the view holds the new one; on the first fill it is
    // null.
    delete m_model;
    m_model = model;

    // Rows of lists that are not present stay empty.
    Grid2->clearContents();
    Grid3->clearContents();
    for (int k = 0; k < sift::kValueListCount; ++k) {
        const sift::ListSummary& s = stats.lists[std::size_t(k)];
        if (!s.present)
            continue;
        const double cells[] = { s.maximum, s.minimum, s.truncatedMean };
        for (int c = 0; c < 3; ++c)
            Grid2->setItem(
                k, c, new QTableWidgetItem(QString::fromStdString(sift::formatGeneral(cells[c], separator))));
    }
    Grid3->setItem(0, 0, new QTableWidgetItem(QString::number(stats.records)));

    // Equal column widths: the client width over the column count, less 5; the window grows
    // when that would cut a column title ("Площадь (светл.)").
    const QFontMetrics metrics(Grid1->horizontalHeader()->font());
    int title = 0;
    for (int c = 0; c < 6; ++c)
        title = std::max(
            title, metrics.horizontalAdvance(model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString()) + 16);
    // Example: a 488-wide window gives 488 / 6 − 5 = 76 per column; a 100-pixel title widens it to
    // 6 × 105 plus the scroll-bar width, so each column then gets at least 100.
    if (width() / 6 - 5 < title)
        setFixedSize(6 * (title + 5) + Grid1->verticalScrollBar()->sizeHint().width(), height());
    const int w1 = width() / 6 - 5;
    for (int c = 0; c < 6; ++c)
        Grid1->setColumnWidth(c, w1);
    // The summary table shares the width among its row header and three columns: 488 / 4 − 5 = 117
    // each.
    const int w2 = width() / 4 - 5;
    Grid2->verticalHeader()->setFixedWidth(w2);
    for (int c = 0; c < 3; ++c)
        Grid2->setColumnWidth(c, w2);
    // The count table splits the width between its row header and its single column.
    Grid3->verticalHeader()->setFixedWidth(width() / 2 - 5);
    Grid3->setColumnWidth(0, width() / 2 - 5);
}

} // namespace histogram
