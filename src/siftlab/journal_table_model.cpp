/*
 * Shows a list of journal analyses as a flat Qt table. setAnalyses swaps in the whole list inside
 * a model reset, and data and headerData read rows from it by index. The eleven columns are fixed
 * by the Column enumeration, whose order must match the title array in headerData. The vertical
 * header shows each analysis's journal id.
 */
#include "journal_table_model.h"

namespace siftlab {

namespace {
// ColumnCount comes last, so it equals the number of columns (11) and bounds the title index in
// headerData.
enum Column { Time, Sample, Operator, Analysis, Count, X10, X50, X90, Span, Unit, Picture, ColumnCount };
}

void JournalTableModel::setAnalyses(std::vector<journal::Analysis> analyses)
{
    beginResetModel();
    m_analyses = std::move(analyses);
    endResetModel();
}

int JournalTableModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat, so any valid parent has no rows.
    return parent.isValid() ? 0 : int(m_analyses.size());
}

int JournalTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JournalTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(m_analyses.size()))
        return {};
    const journal::Analysis& a = m_analyses[std::size_t(index.row())];
    // Only the numeric columns, Count through Span, are right-aligned.
    if (role == Qt::TextAlignmentRole)
        return index.column() >= Count && index.column() <= Span ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                                                                 : QVariant();
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Time:
        return a.time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    case Sample:
        return a.sample;
    case Operator:
        return a.operatorName;
    case Analysis:
        return a.analysis;
    case Count:
        return QString::number(a.n);
    case X10:
        // 'g' keeps 5 significant digits: 12.3456 shows as 12.346, and 0.000012345 shows as
        // 1.2345e-05.
        return QString::number(a.x10, 'g', 5);
    case X50:
        return QString::number(a.x50, 'g', 5);
    case X90:
        return QString::number(a.x90, 'g', 5);
    case Span:
        // Span always has three decimals, so 1.5 shows as 1.500.
        return QString::number(a.span, 'f', 3);
    case Unit:
        // Any unit other than exactly "mm" is shown as pixels.
        return a.unit == QLatin1String("mm") ? QStringLiteral("мм") : QStringLiteral("пикс.");
    case Picture:
        return a.picturePath;
    default:
        return {};
    }
}

QVariant JournalTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section < int(m_analyses.size()) ? QVariant(QString::number(m_analyses[std::size_t(section)].id))
                                                : QVariant();
    static const char* const titles[]
        = { "Время", "Образец", "Оператор", "Анализ", "Частиц", "x10", "x50", "x90", "span", "Ед.", "Рисунок" };
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(titles[section]) : QVariant();
}

} // namespace siftlab
