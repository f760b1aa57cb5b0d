#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QPlainTextEdit;
class QPushButton;

namespace histogram {

/// The statistics list window: the eighteen lines of one chart's statistics, shown modally, with
/// "Копировать" (the lines to the clipboard) and "Закрыть".
class StatisticsListWindow : public QDialog {
    Q_OBJECT
public:
    explicit StatisticsListWindow(QWidget* parent = nullptr);

    /// Appends lines to the text box.
    void appendLines(const std::vector<std::string>& lines);
    QString text() const;
    /// Puts the lines on the clipboard as plain text.
    void copyLines();

    QPushButton* BtnCopy;
    QPushButton* BtnClose;

private:
    QPlainTextEdit* m_memo;
};

} // namespace histogram
