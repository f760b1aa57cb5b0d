/*
 * Implements the lazily computed shape-measures view. ExtendedMeasures keeps a compute function
 * left by an analysis together with a snapshot of the document's label positions, and its popup
 * entry is enabled only while that snapshot still equals the document's positions. The first show
 * runs the function on the document's worker, keeps the rows and drops the function. It then
 * passes a copy of the rows to an ExtendedMeasuresWindow, created once, whose ShapeMeasuresModel
 * presents them as text in a read-only grid that can be saved as CSV.
 */
#include "extended_measures_window.h"

#include "base/atomic_file.h"
#include "document.h"
#include "status_progress.h"
#include "tool_host.h"
#include "widgets/messages.h"

#include <QAction>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

namespace siftlab {

namespace {

// Used both as the window title and as the caption of error boxes.
const QString kTitle = QStringLiteral("Расширенные измерения");

// The grid's column titles: the number, then the measures in the order of sift::kShapeMeasureColumns.
const char* const kHeaders[] = { "№", "Экв. диаметр, пикс.", "Ферет макс., пикс.", "Ферет мин., пикс.",
    "Периметр, пикс.", "Округлость", "Ферет мин./макс." };

} // namespace

ShapeMeasuresModel::ShapeMeasuresModel(QObject* parent)
    : QAbstractTableModel(parent)
{
}

void ShapeMeasuresModel::setMeasures(sift::ShapeRows shapes)
{
    // The reset brackets the swap, so that attached views discard the old rows before the new ones
    // become visible.
    beginResetModel();
    m_shapes = std::move(shapes);
    endResetModel();
}

int ShapeMeasuresModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: any valid parent has no children.
    return parent.isValid() ? 0 : int(m_shapes.size());
}

int ShapeMeasuresModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::size(kHeaders));
}

QVariant ShapeMeasuresModel::data(const QModelIndex& index, int role) const
{
    // Rejects indices outside the current rows and the seven columns.
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    if (index.column() == 0)
        return QString::number(index.row() + 1);
    return QString::fromStdString(
        sift::shapeMeasureText(m_shapes[std::size_t(index.row())], std::size_t(index.column() - 1)));
}

QVariant ShapeMeasuresModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal titles are supplied, since the vertical header is hidden.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    return QString::fromUtf8(kHeaders[section]);
}

ExtendedMeasuresWindow::ExtendedMeasuresWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_model(new ShapeMeasuresModel(this))
    , m_grid(new QTableView(this))
    , m_save(new QPushButton(QStringLiteral("Сохранить CSV..."), this))
{
    setObjectName(QStringLiteral("ExtendedMeasuresWindow"));
    setWindowTitle(kTitle);
    m_grid->setObjectName(QStringLiteral("ExtendedGrid"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows keep a fixed height of 18 pixels instead of being sized to their contents.
    m_grid->verticalHeader()->setDefaultSectionSize(18);
    m_save->setObjectName(QStringLiteral("SaveCsv"));
    connect(m_save, &QPushButton::clicked, this, &ExtendedMeasuresWindow::saveAs);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addLayout(buttons);
    resize(760, 420);
}

void ExtendedMeasuresWindow::setMeasures(sift::ShapeRows shapes)
{
    m_model->setMeasures(std::move(shapes));
    // Columns are fitted to the new text before the width below is measured.
    m_grid->resizeColumnsToContents();
    // Widened only while hidden, so a window the user has sized keeps its width. For example, a
    // header length of 600, a frame width of 1, a scrollbar hint of 16 and margins of 9+9 give
    // 636, so max(760, 636) keeps 760.
    if (!isVisible()) {
        // Opens wide enough for every column.
        const int margins = layout()->contentsMargins().left() + layout()->contentsMargins().right();
        const int grid = m_grid->horizontalHeader()->length() + 2 * m_grid->frameWidth()
            + m_grid->verticalScrollBar()->sizeHint().width();
        resize(std::max(width(), grid + margins), height());
    }
}

void ExtendedMeasuresWindow::saveAs()
{
    const QString path = widgets::Messages::saveFileName(this, QStringLiteral("CSV (*.csv)"), nullptr);
    // An empty path means the user cancelled the dialog.
    if (!path.isEmpty())
        saveCsv(path);
}

bool ExtendedMeasuresWindow::saveCsv(const QString& path)
{
    const std::string csv = sift::shapeMeasuresCsv(m_model->measures());
    try {
        // A FileError becomes an error box and a false result.
        sift::writeFileAtomically(QFile::encodeName(path).toStdString(), csv);
    } catch (const sift::FileError& e) {
        widgets::Messages::error(kTitle, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

// With the popup as QObject parent, this object is deleted together with the menu.
ExtendedMeasures::ExtendedMeasures(ToolHost& main, QMenu& popup, QWidget* windowParent)
    : QObject(&popup)
    , m_main(main)
    , m_windowParent(windowParent)
    , m_action(popup.addAction(QStringLiteral("Расширенные измерения...")))
{
    // The separator goes before the new entry, which was appended at the end of the menu.
    popup.insertSeparator(m_action);
    m_action->setObjectName(QStringLiteral("NExtended"));
    m_action->setEnabled(false);
    // current() is rechecked each time the menu opens, since the document's label positions can
    // change without set or clear being called.
    connect(&popup, &QMenu::aboutToShow, this, [this] { m_action->setEnabled(current()); });
    connect(m_action, &QAction::triggered, this, &ExtendedMeasures::show);
}

void ExtendedMeasures::set(Compute compute)
{
    const Document& ws = m_main.document();
    m_compute = std::move(compute);
    m_shapes = sift::ShapeRows(); // not = {}, which would keep the capacity
    // The snapshot current() compares against. A later analysis or loaded results file replaces
    // the document's vectors and breaks the equality.
    m_labelX = ws.LabelX;
    m_labelY = ws.LabelY;
    m_action->setEnabled(current());
}

void ExtendedMeasures::clear()
{
    m_compute = nullptr;
    m_shapes = sift::ShapeRows(); // not = {}, which would keep the capacity
    m_labelX.clear();
    m_labelY.clear();
    m_action->setEnabled(false);
}

bool ExtendedMeasures::current() const
{
    const Document& ws = m_main.document();
    // Needs something to show (a function or computed rows) and non-empty positions equal to the
    // snapshot. After a new analysis that changes LabelX this is false, and the entry is disabled.
    return (m_compute || !m_shapes.empty()) && !ws.LabelX.empty() && ws.LabelX == m_labelX && ws.LabelY == m_labelY;
}

const sift::ShapeRows* ExtendedMeasures::measures()
{
    if (!current())
        return nullptr;
    if (m_shapes.empty()) {
        sift::ShapeRows shapes;
        try {
            // The status lives only for the run. An exception from the run or from the compute
            // function gives an error box and nullptr, and m_compute is kept, so a later request
            // tries again.
            StatusProgress status(m_main, true);
            shapes = m_main.document().runner().run(status, m_compute);
        } catch (const std::exception& e) {
            widgets::Messages::error(kTitle, QString::fromUtf8(e.what()));
            return nullptr;
        }
        // A stopped computation returns empty rows while m_labelX is non-empty, so nothing is
        // kept, the function stays, and the next request starts over.
        if (shapes.size() != m_labelX.size())
            return nullptr; // stopped
        m_shapes = std::move(shapes);
        m_compute = nullptr; // and what it kept of the picture
    }
    return &m_shapes;
}

void ExtendedMeasures::show()
{
    if (!measures())
        return;
    // Created on first show with m_windowParent as parent, then reused.
    if (!m_window)
        m_window = new ExtendedMeasuresWindow(m_windowParent);
    // Passes a copy, so m_shapes stays filled for computed() and for later shows.
    m_window->setMeasures(m_shapes);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace siftlab
