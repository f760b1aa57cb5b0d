// The results grid's extended measures: after a flour analysis the pop-up entry shows the particles'
// shape measures in their own window, the same the core computes for the picture, and saves them as
// CSV; a table of other particles turns the entry off.

#include "analysis_test_support.h"
#include "gui_test_support.h"

#include "extended_measures_window.h"
#include "flour_analysis_window.h"
#include "results_table_model.h"
#include "results_window.h"
#include "workspace.h"

#include "widgets/report_dialog.h"

#include "analysis/flour_analysis.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include <cmath>

class ExtendedMeasuresWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void showsTheAnalysisMeasures();
    void savesTheTableAsCsv();
    void otherParticlesTurnTheEntryOff();
    void areComputedWhenFirstAskedFor();
    void reportReadsTheSmallestFeretDiameters();

private:
    // Draws ellipses of growing size into a 1-bit picture, opens it and runs the flour analysis;
    // returns the core's shape measures of the same picture.
    sift::ShapeRows analyse(int particles);
    // Opens the grid's pop-up long enough to update its entries, and closes it.
    void popUp();

    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<MainWindow> m_main;
    ResultsWindow* m_grid = nullptr;
};

void ExtendedMeasuresWindowTest::init()
{
    m_config = std::make_unique<TempConfig>();
    m_log = std::make_unique<MessageLog>();
    m_main = startWithoutSplash(*m_config);
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    m_grid = m_main->workspace().resultsWindow;
}

void ExtendedMeasuresWindowTest::cleanup()
{
    widgets::Messages::setSaveFileHandler({});
    m_main.reset();
    m_log.reset();
    m_config.reset();
}

sift::ShapeRows ExtendedMeasuresWindowTest::analyse(int particles)
{
    sift::Picture picture(400, 300, sift::PixelFormat::Bit1);
    for (int i = 0; i < particles; ++i) {
        const double cx = 30 + 60 * (i % 6), cy = 40 + 80 * (i / 6), a = 3 + 2.5 * i, b = 2 + i;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const double u = (x - cx + 0.4 * (y - cy)) / a, v = (y - cy) / b;
                if (u * u + v * v < 1)
                    picture.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
            }
    }
    const QString path = m_config->file(QStringLiteral("flour%1.bmp").arg(particles));
    writeFile(path, sift::encodeBmp(picture));
    if (!m_main->openPictureFile(path))
        return {};
    {
        FlourAnalysisWindow form(*m_main, m_main.get());
        form.confirm();
    }
    sift::NullProgress progress;
    sift::DisplayOptions display;
    display.backgroundIsBlack = m_main->workspace().Display.backgroundIsBlack; // as the window ran it
    return sift::run(sift::FlourParams { 0 }, picture, display, progress, sift::Drawing::None, sift::Measures::Extended)
        .shapes;
}

void ExtendedMeasuresWindowTest::popUp()
{
    QMenu* popup = m_grid->popupMenu();
    QTimer::singleShot(0, popup, [popup] { popup->close(); });
    popup->exec(m_grid->grid()->viewport()->mapToGlobal(QPoint(5, 5)));
}

void ExtendedMeasuresWindowTest::showsTheAnalysisMeasures()
{
    ExtendedMeasures& extended = m_grid->extendedMeasures();
    QAction* entry = extended.NExtended();
    QCOMPARE(entry->objectName(), QStringLiteral("NExtended"));
    QVERIFY(m_grid->popupMenu()->actions().contains(entry));
    popUp();
    QVERIFY(!entry->isEnabled()); // no table yet

    const sift::ShapeRows expected = analyse(9);
    QCOMPARE(int(m_grid->model().rowCount()), 9);
    QCOMPARE(expected.size(), std::size_t(9));
    popUp();
    QVERIFY(entry->isEnabled());
    entry->trigger();
    ExtendedMeasuresWindow* window = extended.window();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->objectName(), QStringLiteral("ExtendedMeasuresWindow"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Расширенные измерения"));
    QTableView* grid = window->grid();
    QCOMPARE(grid->objectName(), QStringLiteral("ExtendedGrid"));
    QAbstractItemModel* model = grid->model();
    QCOMPARE(model->rowCount(), 9);
    QCOMPARE(model->columnCount(), 7);
    QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Ферет макс., пикс."));
    for (int r = 0; r < 9; ++r) {
        QCOMPARE(model->index(r, 0).data().toString(), QString::number(r + 1));
        // Every measure to its decimals.
        const auto values = sift::shapeMeasureValues(expected[std::size_t(r)]);
        for (int c = 1; c < 7; ++c) {
            const double shown = model->index(r, c).data().toString().toDouble();
            QVERIFY(std::abs(shown - values[std::size_t(c - 1)])
                <= 0.5 * std::pow(10.0, -sift::kShapeMeasureDecimals[std::size_t(c - 1)]) + 1e-12);
        }
        // The texts are the core's.
        QCOMPARE(model->index(r, 2).data().toString(),
            QString::fromStdString(sift::shapeMeasureText(expected[std::size_t(r)], 1)));
        QCOMPARE(model->index(r, 6).data().toString(),
            QString::fromStdString(sift::shapeMeasureText(expected[std::size_t(r)], 5)));
    }
    QVERIFY(!(grid->editTriggers() & QAbstractItemView::DoubleClicked));
}

void ExtendedMeasuresWindowTest::savesTheTableAsCsv()
{
    const sift::ShapeRows expected = analyse(4);
    m_grid->extendedMeasures().show();
    ExtendedMeasuresWindow* window = m_grid->extendedMeasures().window();
    QVERIFY(window);
    const QString path = m_config->file(QStringLiteral("measures.csv"));
    widgets::Messages::setSaveFileHandler([path](const QString& filter, QString*) {
        return filter.contains(QStringLiteral("*.csv")) ? path : QString();
    });
    QCOMPARE(window->saveButton()->objectName(), QStringLiteral("SaveCsv"));
    window->saveButton()->click();
    const QByteArray written = readFile(path);
    QCOMPARE(written, QByteArray::fromStdString(sift::shapeMeasuresCsv(expected)));
    QVERIFY(written.startsWith("n,ecd,feret_max,feret_min,perimeter_est,circularity,aspect\n1,"));
    QCOMPARE(written.count('\n'), 5);
    QVERIFY(m_log->entries().isEmpty());

    // A folder that is not there: an error box, and false.
    QVERIFY(!window->saveCsv(m_config->file(QStringLiteral("missing/measures.csv"))));
    QCOMPARE(m_log->lastCaption(), QStringLiteral("Расширенные измерения"));
    QVERIFY(m_log->last().contains(QStringLiteral("missing/measures.csv")));
}

void ExtendedMeasuresWindowTest::otherParticlesTurnTheEntryOff()
{
    analyse(5);
    ExtendedMeasures& extended = m_grid->extendedMeasures();
    QVERIFY(extended.current());
    // The same particles in other units (the table changes, the particles do not): still theirs.
    m_grid->model().update([](sift::ResultsTable& table) { table.setCell(1, 1, "0,5"); });
    QVERIFY(extended.current());
    // The results cleared (as before a new analysis or a loaded results file): off, and the window
    // does not open.
    m_main->workspace().clearResults();
    popUp();
    QVERIFY(!extended.NExtended()->isEnabled());
    extended.show();
    QVERIFY(!extended.window());
    // A new analysis brings its own.
    const sift::ShapeRows expected = analyse(3);
    QVERIFY(extended.current());
    extended.show();
    QCOMPARE(extended.window()->model().measures(), expected);
}

// The analysis leaves the measures to be computed on the worker when the window is first asked for;
// Esc during that computation shows nothing and keeps the way to compute them.
void ExtendedMeasuresWindowTest::areComputedWhenFirstAskedFor()
{
    const sift::ShapeRows expected = analyse(6);
    ExtendedMeasures& extended = m_grid->extendedMeasures();
    QVERIFY(extended.current());
    QVERIFY(!extended.computed());
    {
        EscAtFirstPoll esc(m_main->workspace().runner(), m_main.get());
        extended.show();
    }
    QVERIFY(!extended.window());
    QVERIFY(!extended.computed());
    QVERIFY(extended.current());
    QVERIFY(!m_main->workspace().runner().busy());
    extended.show();
    QVERIFY(extended.computed());
    QCOMPARE(extended.window()->model().measures(), expected);
}

void ExtendedMeasuresWindowTest::reportReadsTheSmallestFeretDiameters()
{
    QAction* report = m_main->action(QStringLiteral("NReport"));
    QVERIFY(report);
    QCOMPARE(report->text(), QStringLiteral("Прото&кол..."));
    report->trigger(); // no table yet
    QVERIFY(!m_log->entries().isEmpty());
    QCOMPARE(m_log->entries().last().text, QStringLiteral("Нет результатов измерений для протокола."));

    const sift::ShapeRows expected = analyse(9);
    QCOMPARE(expected.size(), std::size_t(9));
    sift::AnalysisReport shown;
    bool saved = false;
    const QString pdf = m_config->file(QStringLiteral("report.pdf"));
    // The dialog comes up once the measures are computed on the worker: answer it when it is there.
    QTimer answer;
    answer.setInterval(20);
    connect(&answer, &QTimer::timeout, this, [&] {
        auto* dialog = qobject_cast<widgets::ReportDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        answer.stop();
        dialog->sampleEdit()->setText(QStringLiteral("Мука 1"));
        dialog->operatorEdit()->setText(QStringLiteral("Сидоров"));
        shown = dialog->currentReport();
        saved = dialog->savePdf(pdf);
        dialog->reject();
    });
    answer.start();
    report->trigger();
    answer.stop();
    QVERIFY(saved);
    QCOMPARE(shown.particles, std::size_t(9));
    QCOMPARE(shown.sieveWidth, std::string("feret_min"));
    QVERIFY(QString::fromStdString(shown.picturePath).endsWith(QStringLiteral("flour9.bmp")));
    QCOMPARE(QString::fromStdString(shown.analysis), FlourAnalysisWindow(*m_main, m_main.get()).windowTitle());
    QCOMPARE(shown.dpi, int(m_main->workspace().Dpi));
    // Each sieve passes the particles whose smallest Feret diameter fits it, not their width.
    const double um = 25400.0 / shown.dpi;
    int between = 0; // sieves that pass some particles but not all
    for (const sift::SievePassing& sieve : shown.sieves) {
        std::size_t passing = 0;
        for (const sift::ShapeMeasures& m : expected)
            passing += m.feretMin * um <= sieve.apertureUm ? 1 : 0;
        QCOMPARE(sieve.passingQ0, double(passing) / 9);
        between += passing > 0 && passing < 9 ? 1 : 0;
    }
    QVERIFY(between >= 2);
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.read(5), QByteArray("%PDF-"));
}

QTEST_MAIN(ExtendedMeasuresWindowTest)
#include "extended_measures_window_test.moc"
