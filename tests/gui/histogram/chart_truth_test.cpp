// Charts and statistics windows that tell the truth: axis titles in the units the numbers are in,
// axis labels in every unit, a legend without cut or repeated entries, statistics windows large
// enough for what they hold.
//
// With SIFTLAB_SCREENSHOTS=<folder> and a real X display (xvfb-run), the tests also save
// screenshots of the whole screen into that folder.

#include "histogram_test_util.h"

#include "chart_legend.h"
#include "distribution_function_window.h"
#include "file_statistics_window.h"
#include "statistics_list_window.h"

#include "stats/chart_kind.h"
#include "stats/distribution_stats.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QCategoryAxis>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLegend>
#include <QLegendMarker>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <functional>

namespace {

void whenModal(std::function<void(QWidget*)> action)
{
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            whenModal(action);
            return;
        }
        action(modal);
    });
}

/// Saves the X screen (or the part under window) as <folder>/<name>.png when SIFTLAB_SCREENSHOTS
/// names a folder.
void screenshot(const QString& name, QWidget* window = nullptr)
{
    const QString folder = qEnvironmentVariable("SIFTLAB_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QTest::qWait(25);
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect area(0, 0, -1, -1);
    if (window)
        area = QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
    screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(folder + "/" + name + ".png");
}

QStringList categoryLabels(ChartWindow* chart)
{
    auto* axis = qobject_cast<QCategoryAxis*>(chart->bottomAxis());
    return axis ? axis->categoriesLabels() : QStringList();
}

} // namespace

class ChartTruthTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_form = new MainWindow;
        if (QScreen* screen = QGuiApplication::primaryScreen())
            m_form->setGeometry(screen->availableGeometry());
        m_form->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
    }
    void cleanup() { delete m_form; }

    void axisTitlesFollowTheUnitsAfterCompare();
    void widthChartKeepsItsLabelsInMillimetres();
    void legendListsWhatIsDrawnOnce();
    void legendInASmallWindowCutsNoName();
    void statisticsListHasCloseAndCopy();
    void distributionFunctionAndFileStatisticsShowEverything();

private:
    MainWindow* m_form = nullptr;
};

void ChartTruthTest::axisTitlesFollowTheUnitsAfterCompare()
{
    MessageLog log;
    QVERIFY(m_form->openFile(fixture("groats5.txt"), false));
    m_form->CBU->setCurrentIndex(1);
    m_form->unitsChosen(1);
    for (ChartWindow* c : m_form->charts())
        QCOMPARE(c->bottomAxis()->titleText(), QString(sift::chartKind(c->number()).axisMillimetres));
    // "Сравнить..." goes back to pixels: so do the titles.
    QVERIFY(m_form->compareFile(fixture("compare5.txt")));
    QVERIFY(m_form->pixelUnits());
    for (ChartWindow* c : m_form->charts()) {
        QCOMPARE(c->bottomAxisTitle(), QString(sift::chartKind(c->number()).axisPixels));
        QCOMPARE(c->bottomAxis()->titleText(), QString(sift::chartKind(c->number()).axisPixels));
    }
    for (ChartWindow* c : m_form->charts())
        c->Nleg->trigger();
    screenshot("compare");
}

void ChartTruthTest::widthChartKeepsItsLabelsInMillimetres()
{
    QVERIFY(m_form->openFile(fixture("flour4.txt"), false));
    ChartWindow* width = m_form->chart(2);
    const QStringList pixels = categoryLabels(width);
    QVERIFY(pixels.size() >= 3);
    m_form->CBU->setCurrentIndex(1);
    m_form->unitsChosen(1);
    QApplication::processEvents();
    screenshot("width_mm");
    for (ChartWindow* c : m_form->charts()) {
        QVERIFY(c->bottomAxis()->isVisible());
        QVERIFY(c->bottomAxis()->isGridLineVisible());
        QVERIFY2(categoryLabels(c).size() >= 3, qPrintable(categoryLabels(c).join(" ")));
        // The labels are the bars' own, in millimetres, from the first bar on.
        QCOMPARE(categoryLabels(c).first(), QString::fromStdString(c->model().data.bars.front().label));
    }
    QVERIFY(categoryLabels(width).first().contains('.') || categoryLabels(width).first().contains(','));
    // And back in pixels the labels are the pixel ones again.
    m_form->CBU->setCurrentIndex(0);
    m_form->unitsChosen(0);
    QCOMPARE(categoryLabels(width), pixels);
}

void ChartTruthTest::legendListsWhatIsDrawnOnce()
{
    MessageLog log;
    QVERIFY(m_form->openFile(fixture("groats5.txt"), false));
    ChartWindow* c = m_form->chart(1);
    c->Nleg->trigger();
    QVERIFY(c->m_legend->isVisible());
    auto shown = [c] {
        QStringList names;
        for (const auto& e : c->m_legend->entries())
            names << e.name;
        return names;
    };
    QCOMPARE(shown(),
        QStringList({ "Гистограмма распределения", "Медиана (срединное значение)", "Среднее значение",
            "Мода (наиболее частое значение)" }));
    c->NGraph->trigger();
    QVERIFY(shown().contains("График распределения"));
    QVERIFY(m_form->compareFile(fixture("compare5.txt")));
    const QStringList names = shown();
    QCOMPARE(names.size(), 10);
    QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size()); // no name twice
    QVERIFY(names.contains("Гистограмма распределения (сравнение)"));
    QVERIFY(names.contains("Среднее значение (сравнение)"));
    m_form->MdiArea->setActiveSubWindow(c);
    c->showMaximized();
    screenshot("chart_window", c);
}

// After "Сравнить..." a small tiled window lists ten entries: each is drawn whole (wrapped at
// blanks when it must be), its lines within their room, and the plot stays above the legend.
void ChartTruthTest::legendInASmallWindowCutsNoName()
{
    MessageLog log;
    QVERIFY(m_form->openFile(fixture("groats5.txt"), false));
    QVERIFY(m_form->compareFile(fixture("compare5.txt")));
    m_form->NTile->trigger();
    if (!m_form->chart(1)->NGraph->isChecked())
        m_form->chart(1)->NGraph->trigger(); // the polygons too: ten entries
    for (const QSize size : { QSize(300, 220), QSize(420, 300), QSize(700, 450) }) {
        ChartWindow* c = m_form->chart(1);
        c->showNormal();
        c->resize(size);
        if (!c->m_legend->isVisible())
            c->Nleg->trigger();
        QApplication::processEvents();
        const auto& entries = c->m_legend->entries();
        QCOMPARE(entries.size(), 10);
        const QFontMetricsF metrics(c->m_legend->textFont());
        QVERIFY(c->m_legend->textFont().pointSizeF() >= 6);
        for (const auto& e : entries) {
            QCOMPARE(e.lines.join(' '), e.name); // nothing left out, no "…"
            QVERIFY(!e.name.contains(QChar(0x2026)));
            for (const QString& line : e.lines)
                QVERIFY2(metrics.horizontalAdvance(line) <= e.textRect.width() + 0.5, qPrintable(line));
            QVERIFY(c->m_legend->geometry().contains(e.textRect.translated(c->m_legend->pos()).center()));
        }
        // The legend lies within the view, so the window shows it whole; from a usual tile size on
        // the plot stands clear above it.
        QVERIFY(c->m_legend->geometry().bottom() <= c->ChartView->height());
        QVERIFY(c->m_legend->geometry().top() >= 0);
        if (size.height() >= 300)
            QVERIFY(c->Chart1->plotArea().bottom() < c->m_legend->geometry().top());
        screenshot(QString("legend_%1x%2").arg(size.width()).arg(size.height()), c);
    }
}

void ChartTruthTest::statisticsListHasCloseAndCopy()
{
    QVERIFY(m_form->openFile(fixture("flour4.txt"), false));
    ChartWindow* c = m_form->chart(1);
    QGuiApplication::clipboard()->clear();
    QString shown;
    bool fits = false;
    whenModal([&](QWidget* w) {
        auto* p = qobject_cast<StatisticsListWindow*>(w);
        QVERIFY(p);
        shown = p->text();
        auto* memo = p->findChild<QPlainTextEdit*>("Memo");
        // All eighteen lines without scrolling.
        fits = memo->viewport()->height() >= 18 * memo->fontMetrics().lineSpacing();
        screenshot("statistics_list", p);
        QTest::mouseClick(p->BtnCopy, Qt::LeftButton);
        QVERIFY(p->isVisible()); // Copy leaves the window open
        QCOMPARE(p->BtnClose->text(), QString("Закрыть"));
        QTest::mouseClick(p->BtnClose, Qt::LeftButton);
    });
    c->showStatisticsList();
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(fits);
    QCOMPARE(shown.split('\n').size(), 18);
    QCOMPARE(QGuiApplication::clipboard()->text(), shown);
}

void ChartTruthTest::distributionFunctionAndFileStatisticsShowEverything()
{
    QVERIFY(m_form->openFile(fixture("groats5.txt"), false));
    ChartWindow* c = m_form->chart(2);
    c->showDistributionFunction();
    DistributionFunctionWindow* ras = m_form->distributionWindow();
    QVERIFY(ras->isVisible());
    // Not in the screen's corner: over the main window.
    QVERIFY(m_form->geometry().contains(ras->frameGeometry().center()));
    for (QAbstractAxis* a : ras->Chart1->axes(Qt::Vertical))
        QCOMPARE(qobject_cast<QValueAxis*>(a)->min(), 0.0);
    // The legend's one row holds the three names whole: marker and spacing take about 40 pixels each.
    int legend = 0;
    for (QLegendMarker* m : ras->Chart1->legend()->markers())
        legend += QFontMetrics(ras->Chart1->legend()->font()).horizontalAdvance(m->label()) + 40;
    QVERIFY(legend < ras->width());
    screenshot("distribution_function", ras);
    ras->hide();

    // Every column title of the file statistics fits its column.
    m_form->showFileStatistics();
    FileStatisticsWindow* data = m_form->fileStatisticsWindow();
    QVERIFY(data->isVisible());
    QHeaderView* header = data->Grid1->horizontalHeader();
    for (int col = 0; col < 6; ++col) {
        const QString title = data->Grid1->model()->headerData(col, Qt::Horizontal).toString();
        QVERIFY2(
            header->sectionSize(col) >= QFontMetrics(header->font()).horizontalAdvance(title) + 8, qPrintable(title));
    }
    screenshot("file_statistics");
}

QTEST_MAIN(ChartTruthTest)
#include "chart_truth_test.moc"
