// The result output commands of the main window: units, saving the results file, the hand-off
// to the histogram program and export.

#include "main_window.h"
#include "output/results_reader.h"
#include "report/report_page.h"
#include "stats/analysis_report.h"
#include "widgets/report_dialog.h"

#include "export_window.h"
#include "extended_measures_window.h"
#include "picture_dialog.h"
#include "program_launcher.h"
#include "results_table_model.h"
#include "results_window.h"
#include "source_folder.h"
#include "units_window.h"
#include "unsaved_results.h"
#include "widgets/busy_cursor.h"
#include "widgets/handoff_folder.h"
#include "widgets/messages.h"

#include "base/atomic_file.h"
#include "output/comparison_writer.h"
#include "output/handoff.h"
#include "output/results_writer.h"
#include "output/units.h"
#include "settings/lab_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <stdexcept>

namespace siftlab {

namespace {

// The system's decimal separator, which the millimetre cells are written and read with; a
// separator that is not one plain character (no such locale is in use here) counts as the point.
char systemDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 128 ? char(point[0].unicode()) : '.';
}

// Replaces a file by bytes as a whole, or leaves it as it was; the error text for the user (file
// and reason), empty on success.
QString writeWholeFile(const QString& fileName, const std::string& bytes)
{
    try {
        sift::writeFileAtomically(QFile::encodeName(fileName).toStdString(), bytes);
    } catch (const sift::FileError& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// The status bar during the hand-off: maximum the row count, position and percentage per row,
// the processing message without Esc; no event processing.
class HandOffProgress : public sift::Progress {
public:
    explicit HandOffProgress(MainWindow& main)
        : m_main(main)
    {
    }
    void begin(long max) override { m_main.beginProgress(max, false); }
    bool step(long position) override
    {
        m_main.showProgress(position);
        return true;
    }
    void end() override { m_main.endProgress(); }

private:
    MainWindow& m_main;
};

} // namespace

void MainWindow::changeUnits()
{
    const sift::ResultsTable& table = m_ws.resultsWindow->model().table();
    if (!sift::hasMeasurements(table)) {
        widgets::Messages::info(widgets::kAppCaption, QStringLiteral("Нет данных для перевода единиц измерения."));
        return;
    }
    bool toPixels = false;
    int places = m_ws.FractionDigits;
    {
        UnitsWindow dialog(this);
        dialog.setUnitsArePixels(m_ws.UnitsArePixels);
        dialog.setPlaces(m_ws.FractionDigits);
        if (dialog.exec() != QDialog::Accepted || dialog.pixelsChosen() == m_ws.UnitsArePixels)
            return;
        toPixels = dialog.pixelsChosen();
        places = dialog.places();
    }

    QString error;
    {
        widgets::BusyCursor busy;
        const char separator = systemDecimalSeparator();
        try {
            // The core converts all or nothing: a table with a cell that is not a number stays as
            // it was, and so does its unit.
            sift::ResultsTable converted = table;
            if (toPixels) {
                const sift::MillimetreScale scale { m_ws.ConversionDpi, m_ws.ConversionPlaces };
                m_ws.FractionDigits = uint8_t(sift::convertToPixels(converted, scale, separator));
            } else {
                const sift::MillimetreScale scale { m_ws.Dpi, places };
                m_ws.FractionDigits = uint8_t(sift::convertToMillimetres(converted, scale, separator));
                m_ws.ConversionDpi = m_ws.Dpi;
                m_ws.ConversionPlaces = uint8_t(places);
            }
            const UnsavedResults::UnitsChange sameMeasurements(*m_unsavedResults);
            m_ws.resultsWindow->model().update([&](sift::ResultsTable& cells) { cells = std::move(converted); });
            m_ws.UnitsArePixels = toPixels;
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        m_ws.resultsWindow->autoSizeColumns();
    }
    if (!error.isEmpty())
        widgets::Messages::error(widgets::kAppCaption, error);
}

bool MainWindow::saveResults()
{
    const sift::ResultsTable& table = m_ws.resultsWindow->model().table();
    if (table.cell(0, 1).empty())
        return false;
    // The second entry writes a comparison file: the same records after a header line with the
    // scan resolution and the number of values per record, which the histogram program's
    // "Сравнить..." reads.
    PictureDialog dialog(PictureDialog::Mode::Save, QStringLiteral("SaveDialog1"),
        QStringLiteral("Текстовый файл (*.txt)|*.txt|Файл сравнения (*.txt)|*.txt|Все файлы (*.*)|*.*"),
        QStringLiteral("txt"), 1, this);
    dialog.setDirectory(sourcePictureFolder(m_ws));
    if (sift::hasMeasurements(table))
        dialog.setJournalEntry({ journalSetting("Record") != QLatin1String("False"),
            m_ws.SourceFileName.isEmpty() ? QString() : QFileInfo(m_ws.SourceFileName).completeBaseName(),
            QString::fromStdString(sift::storedOperator(widgets::FormStorage::settingsStore())) });
    if (!dialog.execute())
        return false;
    const bool comparison = dialog.filterIndex() == 2;
    if (comparison && !sift::hasMeasurements(table)) {
        widgets::Messages::error(widgets::kAppCaption,
            QStringLiteral("Файл сравнения составляется только из результатов измерения частиц, а не из таблицы "
                           "оценки отрубей."));
        return false;
    }

    sift::ResultsFileOptions options;
    options.unitsArePixels = m_ws.UnitsArePixels;
    options.scale = { m_ws.ConversionDpi, m_ws.ConversionPlaces };
    options.separator = systemDecimalSeparator();
    if (!m_ws.UnitsArePixels && !table.isBranTable())
        options.convertToPixels = widgets::Messages::question(QStringLiteral("Сохранение файла"),
            QStringLiteral("Результаты измерений переведены в миллиметры. Перевести данные перед сохранением в "
                           "пикселы?"));

    QString error;
    {
        widgets::BusyCursor busy;
        try {
            // The content first: a cell that is not a number leaves an existing file untouched.
            // A millimetre table came from pixels at ConversionDpi; a pixel table is at the scan's Dpi.
            const int dpi = m_ws.UnitsArePixels ? m_ws.Dpi : m_ws.ConversionDpi;
            error = writeWholeFile(dialog.fileName(),
                comparison ? sift::comparisonFileContent(table, options, dpi)
                           : sift::resultsFileContent(table, options));
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!error.isEmpty()) {
        widgets::Messages::error(widgets::kAppCaption, error);
        return false;
    }
    m_unsavedResults->markKept();
    if (dialog.journalEntry())
        recordInJournal(*dialog.journalEntry());
    return true;
}

void MainWindow::buildHistograms()
{
    const sift::ResultsTable& table = m_ws.resultsWindow->model().table();
    if (!sift::hasMeasurements(table)) {
        widgets::Messages::info(widgets::kAppCaption, QStringLiteral("Нет данных для построения гистограмм."));
        return;
    }
    const QDir folder(ProgramLauncher::programFolder());
    QString error;
    {
        widgets::BusyCursor busy;
        HandOffProgress progress(*this);
        try {
            const sift::MillimetreScale scale { m_ws.ConversionDpi, m_ws.ConversionPlaces };
            const std::string content
                = sift::handOffContent(table, m_ws.UnitsArePixels, scale, systemDecimalSeparator(), &progress);
            error = writeWholeFile(
                QDir(widgets::handOffFolder(folder.path())).filePath(QString::fromLatin1(sift::kHandOffFileName)),
                content);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    }
    if (!error.isEmpty()) {
        widgets::Messages::error(widgets::kAppCaption, error);
        return;
    }
    m_unsavedResults->markKept();
    // By its absolute path beside this program, never by a search; a failure to start is not
    // reported (the file stays for a later start of the histogram program).
    ProgramLauncher::startDetached(folder.filePath(QStringLiteral("histogram")));
}

void MainWindow::exportResults()
{
    ExportWindow dialog(*this, this);
    dialog.exec();
    if (!dialog.exportedFile().isEmpty())
        m_unsavedResults->markKept();
}

void MainWindow::makeReport()
{
    const sift::ResultsTable& table = m_ws.resultsWindow->model().table();
    const QString caption = QStringLiteral("Протокол анализа");
    if (!sift::hasMeasurements(table)) {
        widgets::Messages::info(caption, QStringLiteral("Нет результатов измерений для протокола."));
        return;
    }
    sift::AnalysisReport report;
    QImage thumbnail;
    try {
        // The table in pixels, as the hand-off writes it (a millimetre table converted back).
        const sift::MillimetreScale scale { m_ws.ConversionDpi, m_ws.ConversionPlaces };
        const std::string pixels = sift::handOffContent(table, m_ws.UnitsArePixels, scale, systemDecimalSeparator());
        sift::HistogramData data;
        const sift::ReadResult read = sift::readResultsText(pixels, data, false);
        if (!read.ok)
            throw std::runtime_error(read.error);
        sift::MeasureColumns columns;
        columns.names = { "length", "width", "area", "perimeter" };
        for (std::size_t k = 0; k < 4; ++k)
            columns.values.push_back(std::move(data.values[k]));
        // The least width for the sieve table: the smallest Feret diameter where the analysis can
        // give the shape measures, else the table's width column.
        if (const sift::ShapeRows* shapes = m_ws.resultsWindow->extendedMeasures().measures();
            shapes && shapes->size() == columns.values[0].size()) {
            columns.names.insert(columns.names.end(), { "feret_min", "feret_max" });
            columns.values.resize(6);
            for (const sift::ShapeMeasures& m : *shapes) {
                columns.values[4].push_back(m.feretMin);
                columns.values[5].push_back(m.feretMax);
            }
        }
        report.dpi = m_ws.Dpi;
        report.picturePath = m_ws.SourceFileName.toStdString();
        report.analysis = m_ws.LastAnalysisTitle.toStdString();
        sift::makeAnalysisReport(
            report, columns, sift::storedSieveApertures(sift::SettingsStore(sift::SettingsStore::defaultPath())));
        thumbnail = report::reportThumbnail(m_ws.sourcePicture());
    } catch (const std::exception& e) {
        widgets::Messages::info(caption, QString::fromUtf8(e.what()));
        return;
    }
    widgets::ReportDialog dialog(std::move(report), thumbnail, this);
    dialog.exec();
}

} // namespace siftlab
