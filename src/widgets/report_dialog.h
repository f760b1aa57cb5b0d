#pragma once

#include "stats/analysis_report.h"

#include <QDialog>
#include <QImage>

class QLineEdit;
class QPushButton;

namespace widgets {

/// "Протокол анализа": asks the sample's name and the operator (remembered in the settings section
/// "lab" from one report to the next), then saves the one-page report as PDF or prints it through
/// the print dialog. The figures come filled in (sift::makeAnalysisReport); the dialog adds the
/// sample, the operator and the date and time.
class ReportDialog : public QDialog {
    Q_OBJECT
public:
    ReportDialog(sift::AnalysisReport report, QImage thumbnail, QWidget* parent = nullptr);

    /// The report as it would be written now (sample, operator, date and time filled in).
    sift::AnalysisReport currentReport() const;
    /// Writes the PDF to path and remembers the operator; false after an error message.
    bool savePdf(const QString& path);

    QLineEdit* sampleEdit() const { return m_sample; }
    QLineEdit* operatorEdit() const { return m_operator; }

private:
    bool checkNames();
    void saveClick();
    void printClick();
    void rememberOperator();

    sift::AnalysisReport m_report;
    QImage m_thumbnail;
    QLineEdit* m_sample;
    QLineEdit* m_operator;
    QPushButton* m_save;
    QPushButton* m_print;
};

} // namespace widgets
