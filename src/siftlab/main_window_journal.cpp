// The journal of analyses in siftlab: recording a saved results table, the journal window, and
// opening an analysis of the journal again in the results window.

#include "journal_window.h"
#include "main_window.h"
#include "results_table_model.h"
#include "results_window.h"
#include "status_progress.h"
#include "widgets/messages.h"

#include "output/particle_table.h"
#include "output/results_writer.h"
#include "settings/lab_settings.h"

#include <QFileInfo>

#include <cmath>

namespace siftlab {

namespace {
// The journal's settings have a section of their own, so that the sections of the windows keep
// exactly their keys.
const char kJournalSection[] = "journal";
} // namespace

// A key that is missing gives the fallback, but a key that is present with an empty value gives
// the empty string.
QString MainWindow::journalSetting(const char* key, const QString& fallback)
{
    const std::optional<std::string> value = widgets::FormStorage::settingsStore().readValue(kJournalSection, key);
    return value ? QString::fromStdString(*value) : fallback;
}

QString MainWindow::journalConnection() const
{
    // Trimming makes a whitespace-only setting count as unset, so journal::defaultConnection() is
    // used.
    const QString stored = journalSetting("Connection").trimmed();
    return stored.isEmpty() ? journal::defaultConnection() : stored;
}

void MainWindow::recordInJournal(const PictureDialog::JournalEntry& entry)
{
    // The check box's state always; the operator when recording, as the one operator both the journal
    // and the report offer next time.
    const sift::SettingsStore& store = widgets::FormStorage::settingsStore();
    // A non-empty string returned by the store is taken as an error message and shown.
    std::string stored
        = store.writeSection(kJournalSection, nullptr, { { "Record", entry.record ? "True" : "False" } });
    // The operator is stored only when recording is on and the Record key was written without
    // error.
    if (stored.empty() && entry.record)
        stored = sift::storeOperator(store, entry.operatorName.toStdString());
    if (!stored.empty())
        widgets::Messages::error(widgets::kAppCaption, QString::fromStdString(stored));
    if (!entry.record)
        return;
    const sift::ResultsTable& table = m_ws.resultsWindow->model().table();
    if (!sift::hasMeasurements(table))
        return; // a bran evaluation table has no particles to record
    // The journal holds pixels, whatever the units of the table.
    sift::ResultsFileOptions pixels;
    pixels.unitsArePixels = m_ws.UnitsArePixels;
    // A table in units is converted back to pixels using ConversionDpi and ConversionPlaces; a
    // pixel table is passed as it is.
    pixels.convertToPixels = !m_ws.UnitsArePixels;
    pixels.scale = { m_ws.ConversionDpi, m_ws.ConversionPlaces };
    // The system decimal point is used when it is one character; otherwise a comma is used.
    pixels.separator
        = QLocale::system().decimalPoint().size() == 1 ? char(QLocale::system().decimalPoint()[0].unicode()) : ',';
    journal::Analysis analysis;
    analysis.sample = entry.sample;
    analysis.operatorName = entry.operatorName;
    analysis.picturePath
        = m_ws.SourceFileName.isEmpty() ? QString() : QFileInfo(m_ws.SourceFileName).absoluteFilePath();
    analysis.analysis = m_ws.LastAnalysis;
    // Pixel tables record Dpi, and converted tables record the resolution used for the conversion.
    analysis.dpi = m_ws.UnitsArePixels ? m_ws.Dpi : m_ws.ConversionDpi;
    const QString connection = journalConnection();
    QString error;
    try {
        // The content is built inside the try block, so a formatting failure gets the same "saved
        // but not recorded" message.
        const std::string content = sift::resultsFileContent(table, pixels);
        StatusProgress display(*this, false);
        m_ws.runner().run(
            display,
            [&](sift::Progress& progress) {
                // There are three progress steps: the picture hash, then parsing and describing
                // the particles, then writing the record.
                progress.begin(3);
                analysis.pictureSha256 = journal::fileSha256(analysis.picturePath);
                progress.step(1);
                const std::vector<journal::ParticleRow> particles = journal::particlesOfResults(content);
                journal::describe(analysis, particles);
                progress.step(2);
                journal::Journal(connection).record(analysis, particles);
                progress.end();
            },
            false);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!error.isEmpty())
        widgets::Messages::error(
            widgets::kAppCaption, QStringLiteral("Результаты сохранены, но в журнал не записаны.\n%1").arg(error));
    else if (m_journalWindow)
        m_journalWindow->refresh();
}

void MainWindow::showJournal()
{
    // The QPointer becomes null once WA_DeleteOnClose has deleted the window, so a later call
    // builds a new one.
    if (!m_journalWindow) {
        m_journalWindow = new JournalWindow(
            journalConnection(),
            [this](const journal::Analysis& a, const std::vector<journal::ParticleRow>& rows) {
                openJournalAnalysis(a, rows);
            },
            this);
        m_journalWindow->setAttribute(Qt::WA_DeleteOnClose);
        // If the first refresh fails, close() deletes the window and clears the pointer, and
        // nothing is shown.
        if (!m_journalWindow->refresh()) {
            m_journalWindow->close();
            return;
        }
    }
    m_journalWindow->show();
    m_journalWindow->raise();
    m_journalWindow->activateWindow();
}

void MainWindow::openJournalAnalysis(
    const journal::Analysis& analysis, const std::vector<journal::ParticleRow>& particles)
{
    // The call is ignored while the runner is busy, so the table is not replaced under a running
    // job.
    if (m_ws.runner().busy())
        return;
    sift::ParticleRows rows;
    rows.reserve(particles.size());
    std::int64_t number = 0;
    for (const journal::ParticleRow& p : particles) {
        sift::ParticleMeasure m;
        // Particles are numbered from 1 in the journal's order.
        m.number = ++number;
        // llround rounds halves away from zero, e.g. 12.5 becomes 13.
        m.length = std::llround(p.length);
        m.width = std::llround(p.width);
        m.area = std::llround(p.area);
        m.perimeter = std::llround(p.perimeter);
        if (p.lightArea)
            m.lightArea = std::llround(*p.lightArea);
        rows.push_back(m);
    }
    // Whether the light-area column appears depends on the first particle only.
    const bool light = !particles.empty() && particles.front().lightArea.has_value();
    m_ws.clearResults();
    m_ws.resultsWindow->model().update([&](sift::ResultsTable& table) {
        table = sift::particleResultsTable(std::move(rows), { .lightColumn = light });
    });
    // The journal holds pixels, so the units switch to pixels. The Dpi changes only when the
    // analysis has a positive value; otherwise the previous one stays.
    m_ws.UnitsArePixels = true;
    if (analysis.dpi > 0)
        m_ws.Dpi = int16_t(analysis.dpi);
    m_ws.ResultsPresent = true;
    m_ws.LastAnalysis = analysis.analysis;
    m_ws.resultsWindow->autoSizeColumns();
    bringToFront(m_ws.resultsWindow);
}

} // namespace siftlab
