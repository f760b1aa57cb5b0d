#include "statistics_list_window.h"

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVBoxLayout>

namespace histogram {

StatisticsListWindow::StatisticsListWindow(QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , m_memo(new QPlainTextEdit(this))
{
    setObjectName("PropForm");
    setWindowTitle("Статистические данные");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_memo);
    m_memo->setObjectName("Memo");
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    resize(388, 251);
}

void StatisticsListWindow::appendLines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        m_memo->appendPlainText(QString::fromStdString(line));
    m_memo->moveCursor(QTextCursor::Start);
}

QString StatisticsListWindow::text() const
{
    return m_memo->toPlainText();
}

} // namespace histogram
