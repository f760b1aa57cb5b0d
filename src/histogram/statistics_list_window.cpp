/*
 * A tool dialog with a read-only, unwrapped plain-text box above a row holding a Copy and a Close
 * button. appendLines adds text and scrolls back to the top, text() returns the box's whole
 * content, and copyLines puts that content on the clipboard. The dialog is deleted when it closes,
 * so callers must not keep its pointer past that point.
 */
#include "statistics_list_window.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

#include <algorithm>

namespace histogram {

StatisticsListWindow::StatisticsListWindow(QWidget* parent)
    : QDialog(parent, Qt::Tool)
    , m_memo(new QPlainTextEdit(this))
{
    // These object names let the window, the text box and the Copy and Close buttons be found with
    // findChild.
    setObjectName("PropForm");
    setWindowTitle("Статистические данные");
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_memo);
    m_memo->setObjectName("Memo");
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* buttons = new QDialogButtonBox(this);
    BtnCopy = buttons->addButton("Копировать", QDialogButtonBox::ActionRole);
    BtnCopy->setObjectName("BtnCopy");
    // Close has RejectRole, so a click on it arrives through the box's rejected signal and ends in
    // QDialog::reject.
    BtnClose = buttons->addButton("Закрыть", QDialogButtonBox::RejectRole);
    BtnClose->setObjectName("BtnClose");
    // As the default button, Close is the one that Enter presses.
    BtnClose->setDefault(true);
    connect(BtnCopy, &QPushButton::clicked, this, &StatisticsListWindow::copyLines);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* row = new QVBoxLayout;
    row->setContentsMargins(8, 6, 8, 8);
    row->addWidget(buttons);
    layout->addLayout(row);

    // Room for the eighteen lines and the longest of them without scrolling.
    const QFontMetrics metrics(m_memo->font());
    // The width fits 48 digit widths plus 40 and is never below 388. The height fits eighteen line
    // spacings plus the margins and the button row, and is never below 251. For example, a
    // 16-pixel line spacing with a 30-pixel button row gives 288 + 24 + 30 + 14 = 356.
    const int lines = 18;
    resize(std::max(388, metrics.horizontalAdvance(QString(48, QLatin1Char('0'))) + 40),
        std::max(251, metrics.lineSpacing() * lines + 24 + buttons->sizeHint().height() + 14));
}

void StatisticsListWindow::appendLines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        m_memo->appendPlainText(QString::fromStdString(line));
    // appendPlainText leaves the cursor after the last line, so the view is moved back to show the
    // first lines.
    m_memo->moveCursor(QTextCursor::Start);
}

void StatisticsListWindow::copyLines()
{
    QGuiApplication::clipboard()->setText(text());
}

QString StatisticsListWindow::text() const
{
    return m_memo->toPlainText();
}

} // namespace histogram
