#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QPlainTextEdit;

namespace histogram {

/// The statistics list window: the eighteen lines of one chart's statistics, shown modally.
class StatisticsListWindow : public QDialog {
    Q_OBJECT
public:
    explicit StatisticsListWindow(QWidget* parent = nullptr);

    /// Appends lines to the text box.
    void appendLines(const std::vector<std::string>& lines);
    QString text() const;

private:
    QPlainTextEdit* m_memo;
};

} // namespace histogram
