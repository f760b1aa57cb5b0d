/*
 * Opens SizeDistributionWindow from a chart of a freshly loaded MainWindow and checks what it
 * shows and writes against sift::sizeDistribution computed directly. The checks cover its table,
 * chart series, saved files, clipboard, axis labels, save-path suffixes, sieve tab and report.
 * init loads flour4.txt into a new MainWindow before each test, and cleanup deletes it. The
 * anonymous helpers open the window through the chart's action, read a table value by row name,
 * and format expected numbers.
 */
#include "histogram_test_util.h"

#include "size_distribution_window.h"

#include "report/report_page.h"
#include "settings/lab_settings.h"
#include "stats/axis_ticks.h"
#include "widgets/report_dialog.h"

#include "stats/size_distribution.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <numbers>
#include <random>

namespace {

// The size-distribution window opened from the chart's menu action.
SizeDistributionWindow* openFrom(ChartWindow* chart)
{
    // Returns null when the chart has no NPsd action, so the caller's QVERIFY fails instead of
    // crashing.
    QAction* action = chart->findChild<QAction*>("NPsd");
    if (!action)
        return nullptr;
    action->trigger();
    // The window is looked up among the chart's children after the action runs.
    return chart->findChild<SizeDistributionWindow*>();
}

QString cell(SizeDistributionWindow* form, const QString& name)
{
    // Matches by prefix and takes the first row whose name starts with the given text. Returns an
    // empty string when no row matches.
    QTableWidget* t = form->table();
    for (int r = 0; r < t->rowCount(); ++r)
        if (t->item(r, 0)->text().startsWith(name))
            return t->item(r, 1)->text();
    return {};
}

QString shown(double v)
{
    // Six significant digits: 0.1234567 becomes 0.123457. The point is replaced only when the
    // system decimal point is one ASCII character, so 12.5 becomes 12,5 under a comma locale.
    QString text = QString::number(v, 'g', 6);
    const QString point = QLocale::system().decimalPoint();
    if (point.size() == 1 && point[0].unicode() < 128)
        text.replace('.', point);
    return text;
}

} // namespace

class SizeDistributionWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before every test and cleanup after it, so each test gets a new form with
    // flour4.txt loaded.
    void init()
    {
        m_form = new MainWindow;
        m_form->show();
        QVERIFY(m_form->openFile(fixture("flour4.txt"), false));
    }
    void cleanup() { delete m_form; }

    void showsTheCharacteristicValuesOfTheChart();
    void areaChartIsTakenAsEquivalentDiameters();
    void saveAndCopy();
    void sizeAxisIsReadableOnEveryRange();
    void saveAddsTheChosenFiltersExtension();
    void sieveTabKeepsEachParticlesWidthWithItsLength();

private:
    MainWindow* m_form = nullptr;
};

void SizeDistributionWindowTest::showsTheCharacteristicValuesOfTheChart()
{
    ChartWindow* chart = m_form->chart(1);
    QVERIFY(chart->ToolBar2->findChildren<QWidget*>().size() > 0);
    SizeDistributionWindow* psd = openFrom(chart);
    QVERIFY(psd);
    QVERIFY(psd->isVisible());
    QVERIFY(psd->windowTitle().startsWith("Гранулометрический состав"));
    // The reference uses no weights and options { 20, true }. The 20 matches the 20 class rows in
    // the CSV check of saveAndCopy.
    const sift::SizeDistribution d = sift::sizeDistribution(chart->chartData(), {}, { 20, true });
    QCOMPARE(cell(psd, "n"), QString::number(d.n));
    QCOMPARE(cell(psd, "x10"), shown(d.x10));
    QCOMPARE(cell(psd, "x50"), shown(d.x50));
    QCOMPARE(cell(psd, "x90"), shown(d.x90));
    // The table also shows the RRSB and lognormal fit parameters, read here through the optional
    // results.
    QCOMPARE(cell(psd, "RRSB n"), shown(d.rrsb->n));
    QCOMPARE(cell(psd, "Логнормальное: σ"), shown(d.lognormal->sigmaLn));
    // The curve, the density and both fits are drawn.
    QCOMPARE(psd->chartView()->chart()->series().size(), 4);

    // Q3: each length weighs its cube.
    psd->weightBox()->setCurrentIndex(1);
    std::vector<double> cubes;
    for (double x : chart->chartData())
        cubes.push_back(x * x * x);
    const sift::SizeDistribution v = sift::sizeDistribution(chart->chartData(), cubes, { 20, true });
    QCOMPARE(cell(psd, "Распределение"), QString("Q3"));
    QCOMPARE(cell(psd, "x50"), shown(v.x50));
    // Cube weights give large particles more say, so the Q3 median exceeds the Q0 median.
    QVERIFY(v.x50 > d.x50);

    // SIFTLAB_SCREENSHOT=FILE keeps a picture of the window (docs/psd.png is made so).
    if (const QString path = qEnvironmentVariable("SIFTLAB_SCREENSHOT"); !path.isEmpty()) {
        // Before the picture is saved, the window goes back to the first weighting and a fixed
        // size.
        psd->weightBox()->setCurrentIndex(0);
        psd->resize(980, 480);
        QVERIFY(psd->grab().save(path));
    }
}

void SizeDistributionWindowTest::areaChartIsTakenAsEquivalentDiameters()
{
    ChartWindow* chart = m_form->chart(4);
    QVERIFY(chart->chartTitle().size() > 0);
    SizeDistributionWindow* psd = openFrom(chart);
    QVERIFY(psd);
    std::vector<double> ecd;
    for (double a : chart->chartData())
        ecd.push_back(std::sqrt(4 * a / std::numbers::pi));
    const sift::SizeDistribution d = sift::sizeDistribution(ecd, {}, { 20, true });
    QCOMPARE(cell(psd, "x50"), shown(d.x50));
}

void SizeDistributionWindowTest::saveAndCopy()
{
    SizeDistributionWindow* psd = openFrom(m_form->chart(1));
    QVERIFY(psd);
    QTemporaryDir dir;
    // PNG, SVG and CSV saves succeed, and the PNG reads back as an image.
    QVERIFY(psd->save(dir.filePath("psd.png"), "png"));
    QVERIFY(!QImage(dir.filePath("psd.png")).isNull());
    QVERIFY(psd->save(dir.filePath("psd.svg"), "svg"));
    QVERIFY(psd->save(dir.filePath("psd.csv"), "csv"));
    QFile csv(dir.filePath("psd.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    QVERIFY(text.contains("x50 (пкс);" + cell(psd, "x50")));
    QVERIFY(text.contains("Размах (x90 − x10) / x50;"));
    QVERIFY(text.contains("\nОт, пкс;До, пкс;q, 1/пкс;Q0\n"));
    // The CSV has one line per table row, 2 more lines, and 20 lines for the classes.
    QCOMPARE(text.count('\n'), psd->table()->rowCount() + 2 + 20);
    // A bmp save is refused.
    QVERIFY(!psd->save(dir.filePath("psd.bmp"), "bmp"));

    psd->copyToClipboard();
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    QVERIFY(copied);
    // The clipboard gets both an image and tab-separated text.
    QVERIFY(copied->hasImage());
    QVERIFY(copied->text().contains("x50 (пкс)\t"));
}

// The size axis has labelled ticks on any range, in the data's unit and the table's number format;
// switching to Q3 leaves the value column as wide as it was; the legend fits the chart.
void SizeDistributionWindowTest::sizeAxisIsReadableOnEveryRange()
{
    const struct {
        const char* name;
        double lo, hi;
        const char* unit;
        QStringList someLabels;
    } cases[] = {
        { "grain lengths", 50, 65, "пкс", { "55", "60" } },
        { "flour ECD", 3.8, 28, "пкс", { "5", "10", "20" } },
        { "millimetres", 0.12, 0.9, "мм", { "0,4", "0,6" } },
        { "wide", 2, 900, "пкс", { "10", "20", "50", "100" } },
    };
    for (const auto& c : cases) {
        // A fixed seed of 3 makes each case's sizes repeatable. The first and last values are then
        // set to the range ends.
        std::mt19937 rng(3);
        std::uniform_real_distribution<double> size(c.lo, c.hi);
        std::vector<double> sizes(300);
        for (double& x : sizes)
            x = size(rng);
        sizes.front() = c.lo;
        sizes.back() = c.hi;
        // The window is built directly with sizes, a unit and the comma decimal separator, without
        // a MainWindow chart.
        SizeDistributionWindow psd("test", sizes, c.unit, ',');
        psd.show();
        QVERIFY(QTest::qWaitForWindowExposed(&psd));
        const QList<QAbstractAxis*> axes = psd.chartView()->chart()->axes(Qt::Horizontal);
        QCOMPARE(axes.size(), 1);
        auto* axis = qobject_cast<QCategoryAxis*>(axes.front());
        QVERIFY2(axis, c.name);
        QCOMPARE(axis->titleText(), QString("Размер, ") + c.unit);
        const sift::SizeDistribution& d = *psd.distribution();
        QStringList expected;
        // The expected labels are sift::logAxisTicks from the first class's lower bound to the
        // last class's upper bound, printed with six significant digits and a comma.
        for (const double t : sift::logAxisTicks(d.classes.front().lower, d.classes.back().upper))
            expected << QString::number(t, 'g', 6).replace('.', ',');
        QCOMPARE(axis->categoriesLabels(), expected);
        QVERIFY2(expected.size() >= 2, c.name);
        for (const QString& label : c.someLabels)
            QVERIFY2(expected.contains(label), qPrintable(QString(c.name) + ": " + expected.join(' ')));

        // Switching to Q3 and back must not change the value column's width.
        const int valueWidth = psd.table()->columnWidth(1);
        psd.weightBox()->setCurrentIndex(1);
        QCOMPARE(psd.table()->columnWidth(1), valueWidth);
        psd.weightBox()->setCurrentIndex(0);

        // The chart view must be wider than the sum of all series names measured in the legend
        // font.
        const QFontMetrics metrics(psd.chartView()->chart()->legend()->font());
        int legend = 0;
        for (QAbstractSeries* series : psd.chartView()->chart()->series())
            legend += metrics.horizontalAdvance(series->name());
        QVERIFY2(psd.chartView()->width() > legend, c.name);
    }
}

void SizeDistributionWindowTest::saveAddsTheChosenFiltersExtension()
{
    const struct {
        const char* path;
        const char* filter;
        const char* saved;
    } cases[] = {
        { "/tmp/psd", "PNG (*.png)", "/tmp/psd.png" },
        { "/tmp/psd", "SVG (*.svg)", "/tmp/psd.svg" },
        { "/tmp/psd", "CSV (*.csv)", "/tmp/psd.csv" },
        { "/tmp/psd.csv", "PNG (*.png)", "/tmp/psd.csv" },
        { "/tmp/a.b/psd", "CSV (*.csv)", "/tmp/a.b/psd.csv" },
        { "/tmp/psd", "", "/tmp/psd" },
    };
    // A suffix from the filter's pattern is added only when the file name has none. An existing
    // suffix, even another type's, is kept, and a dot in a folder name does not count. An empty
    // filter adds nothing.
    for (const auto& c : cases)
        QCOMPARE(savePathWithSuffix(c.path, c.filter), QString(c.saved));
}

void SizeDistributionWindowTest::sieveTabKeepsEachParticlesWidthWithItsLength()
{
    QTemporaryDir config;
    // The configuration folder is redirected to an empty temporary one, so the apertures and
    // operator read back later come only from this test.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    sift::SettingsStore::forgetLoadedFiles();
    // A: length 3, width 3 px; B: length 30, width 1 px. The value lists sort each column on its own
    // (lengths 3, 30; widths 1, 3), which would pair B's width with A's length.
    QTemporaryDir data;
    // Two records, A and B, as described in the comment below.
    QVERIFY(m_form->openFile(writeFile(data, "pairs.txt", "3 3 7 12 \r\n30 1 24 62 \r\n"), false));
    SizeDistributionWindow* psd = openFrom(m_form->chart(1));
    QVERIFY(psd);
    QVERIFY(psd->tabs()->isTabEnabled(1));
    QVERIFY(psd->reportButton()->isEnabled());
    // At 600 ppi a pixel is 42.33 um: B passes 45 um, A (127 um) passes 180 um. Volumes L W^2: 27 and 30.
    psd->sieveListEdit()->setText("180; 45");
    // The list is accepted with a semicolon, then rewritten sorted and comma-separated.
    QVERIFY(psd->applySieveList());
    QCOMPARE(psd->sieveListEdit()->text(), QString("45, 180"));
    QCOMPARE(psd->sieves().size(), std::size_t(2));
    // At 45 µm only B passes, one particle of two, so Q0 is 0.5.
    QCOMPARE(psd->sieves()[0].passingQ0, 0.5);
    // Q3 at 45 µm is B's volume over the total: 30 / (27 + 30) = 30 / 57, about 0.526. Both
    // particles pass 180 µm.
    QCOMPARE(psd->sieves()[0].passingQ3, 30.0 / 57);
    QCOMPARE(psd->sieves()[1].passingQ3, 1.0);
    QCOMPARE(psd->sieveTable()->rowCount(), 2);
    // The table shows 100 × 30 / 57 = 52.63 with one decimal, as 52.6 with the system decimal
    // point.
    QCOMPARE(psd->sieveTable()->item(0, 2)->text(),
        QString::number(100 * 30.0 / 57, 'f', 1).replace('.', QLocale::system().decimalPoint()));
    // The series is remembered for the next window.
    sift::SettingsStore::forgetLoadedFiles();
    const sift::SettingsStore store(sift::SettingsStore::defaultPath());
    QCOMPARE(sift::storedSieveApertures(store), (std::vector<double> { 45, 180 }));
    {
        MessageLog messages;
        psd->sieveListEdit()->setText("45, сорок");
        // A non-numeric aperture is rejected with a single message.
        QVERIFY(!psd->applySieveList());
        QCOMPARE(messages.texts.size(), 1);
        QVERIFY(messages.texts[0].contains("в микрометрах"));
    }

    // The report of the same data, with the operator remembered.
    widgets::ReportDialog dialog(psd->reportFigures(), QImage());
    dialog.sampleEdit()->setText("Проба 1");
    dialog.operatorEdit()->setText("Петров");
    const QString pdf = data.filePath("report.pdf");
    // The saved file begins with the PDF signature, and the report counts both particles.
    QVERIFY(dialog.savePdf(pdf));
    QFile written(pdf);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QVERIFY(written.read(5) == "%PDF-");
    QCOMPARE(dialog.currentReport().particles, std::size_t(2));
    // Printing draws the same page on the printer (here one that prints to a PDF file).
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(data.filePath("printed.pdf"));
    QVERIFY(report::printReport(printer, dialog.currentReport(), QImage()));
    // The printed file must exceed 10000 bytes, and the report keeps the sieve result.
    QVERIFY(QFileInfo(data.filePath("printed.pdf")).size() > 10000);
    QCOMPARE(dialog.currentReport().sieves[0].passingQ3, 30.0 / 57);
    sift::SettingsStore::forgetLoadedFiles();
    QCOMPARE(sift::storedOperator(sift::SettingsStore(sift::SettingsStore::defaultPath())), std::string("Петров"));
    widgets::ReportDialog next(psd->reportFigures(), QImage());
    // A new dialog starts with the operator stored by the earlier save.
    QCOMPARE(next.operatorEdit()->text(), QString("Петров"));
    {
        MessageLog messages;
        dialog.sampleEdit()->clear();
        // An empty sample name makes savePdf fail with exactly one message.
        QVERIFY(!dialog.savePdf(pdf));
        QCOMPARE(messages.texts, QStringList { "Укажите название образца." });
    }
}

QTEST_MAIN(SizeDistributionWindowTest)
#include "size_distribution_window_test.moc"
