/*
 * Shows the analysis figures read-only, with editable sample and operator fields, and saves the
 * report as a PDF or prints it. The operator starts from the value kept in the settings store and
 * is written back only after a PDF was written or printing started. Both actions first require
 * non-empty trimmed names through checkNames, then build the report with currentReport, which adds
 * the names and the current time. Failures are shown through Messages and leave the dialog open.
 */
#include "report_dialog.h"

#include "messages.h"
#include "report/report_page.h"
#include "settings/lab_settings.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace widgets {

namespace {
// Used as the window title, as the caption of every message and as the printer's document name.
const QString kCaption = "Протокол анализа";
}

ReportDialog::ReportDialog(sift::AnalysisReport report, QImage thumbnail, QWidget* parent)
    : QDialog(parent)
    , m_report(std::move(report))
    , m_thumbnail(std::move(thumbnail))
{
    setObjectName("ReportForm");
    setWindowTitle(kCaption);
    setMinimumWidth(440);
    m_sample = new QLineEdit(QString::fromStdString(m_report.sample));
    m_sample->setObjectName("ReportSample");
    m_operator = new QLineEdit(
        QString::fromStdString(sift::storedOperator(sift::SettingsStore(sift::SettingsStore::defaultPath()))));
    m_operator->setObjectName("ReportOperator");
    auto* form = new QFormLayout;
    form->addRow("Образец:", m_sample);
    form->addRow("Оператор:", m_operator);
    // With no picture path a dash is shown; otherwise only the file name, without its folder.
    const QString picture = m_report.picturePath.empty()
        ? QString("—")
        : QFileInfo(QString::fromStdString(m_report.picturePath)).fileName();
    form->addRow("Снимок:", new QLabel(picture));
    form->addRow("Частиц:", new QLabel(QString::number(m_report.particles)));
    form->addRow("x50 (Q3):", new QLabel(QString::fromStdString(sift::reportNumber(m_report.x50, 3)) + " мм"));

    auto* buttons = new QDialogButtonBox;
    m_save = buttons->addButton("Сохранить PDF...", QDialogButtonBox::ActionRole);
    m_save->setObjectName("ReportSave");
    m_print = buttons->addButton("Печать...", QDialogButtonBox::ActionRole);
    m_print->setObjectName("ReportPrint");
    buttons->addButton("Закрыть", QDialogButtonBox::RejectRole);
    // Only the Close button has the reject role, so it alone closes the dialog; saving and
    // printing leave it open.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &ReportDialog::saveClick);
    connect(m_print, &QPushButton::clicked, this, &ReportDialog::printClick);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Focus goes to the sample only when the report brought no sample name.
    if (m_sample->text().isEmpty())
        m_sample->setFocus();
}

sift::AnalysisReport ReportDialog::currentReport() const
{
    // Works on a copy, so m_report keeps the figures as given and each call stamps a fresh time to
    // the minute.
    sift::AnalysisReport report = m_report;
    report.sample = m_sample->text().trimmed().toStdString();
    report.operatorName = m_operator->text().trimmed().toStdString();
    report.dateTime = QDateTime::currentDateTime().toString("yyyy-MM-dd HH:mm").toStdString();
    return report;
}

bool ReportDialog::checkNames()
{
    // The sample is checked first, so only the first empty field is reported and focused.
    if (m_sample->text().trimmed().isEmpty()) {
        Messages::info(this, kCaption, "Укажите название образца.");
        m_sample->setFocus();
        return false;
    }
    if (m_operator->text().trimmed().isEmpty()) {
        Messages::info(this, kCaption, "Укажите оператора.");
        m_operator->setFocus();
        return false;
    }
    return true;
}

void ReportDialog::rememberOperator()
{
    // An empty returned string means the operator was stored.
    const std::string error = sift::storeOperator(
        sift::SettingsStore(sift::SettingsStore::defaultPath()), m_operator->text().trimmed().toStdString());
    if (!error.empty())
        Messages::error(kCaption, QString::fromStdString(error));
}

bool ReportDialog::savePdf(const QString& path)
{
    // Checked again because savePdf is public and can be called without going through saveClick.
    if (!checkNames())
        return false;
    const QString error = report::writeReportPdf(path, currentReport(), m_thumbnail);
    if (!error.isEmpty()) {
        Messages::error(kCaption, error);
        return false;
    }
    // The operator is remembered only once the file was written.
    rememberOperator();
    return true;
}

void ReportDialog::saveClick()
{
    if (!checkNames())
        return;
    QString path = Messages::saveFileName(this, "PDF (*.pdf)", nullptr);
    if (path.isEmpty())
        return;
    // A suffix is added only when there is none: "report" becomes "report.pdf", while "report.txt"
    // is kept as typed.
    if (QFileInfo(path).suffix().isEmpty())
        path += ".pdf";
    // The result is not needed here; savePdf has already shown any error.
    savePdf(path);
}

void ReportDialog::printClick()
{
    if (!checkNames())
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setDocName(kCaption);
    QPrintDialog dialog(&printer, this);
    // A cancelled print dialog returns without a message and without storing the operator.
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!report::printReport(printer, currentReport(), m_thumbnail))
        Messages::error(kCaption, "Не удалось начать печать.");
    else
        rememberOperator();
}

} // namespace widgets
