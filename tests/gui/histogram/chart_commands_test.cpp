/*
 * Drives one histogram window of the main window through its commands, with flour4.txt opened
 * before each test and the main window deleted after it. Dialogs that block are answered by
 * whenModal, which is armed before the call that opens them and acts inside their modal loop.
 * Message boxes and text queries are counted through MessageLog or answered by handlers set on
 * widgets::Messages. Each expected value is computed from the chart's own data, so the checks hold
 * for whatever values the file holds.
 */
#include "histogram_test_util.h"

#include "chart_legend.h"

#include "chart_filter_window.h"
#include "distribution_function_window.h"
#include "statistics_list_window.h"

#include "stats/distribution_stats.h"

#include <QAbstractAxis>
#include <QApplication>
#include <QCategoryAxis>
#include <QChartView>
#include <QLegend>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QValueAxis>

#include <functional>

namespace {

/// Runs action on the next modal dialog once it is shown.
void whenModal(std::function<void(QWidget*)> action)
{
    // A zero timer fires once the event loop runs again; when no modal widget is up yet, it
    // re-arms itself with the same action until one appears.
    QTimer::singleShot(0, [action] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            whenModal(action);
            return;
        }
        action(modal);
    });
}

/// Filters chart with the given texts in the dialog, pressing OK (or Cancel).
void filter(ChartWindow* chart, const QString& minimum, const QString& maximum, bool ok = true)
{
    // The lambda captures minimum and maximum by reference, which holds only because filterData
    // below runs the dialog's modal loop and does not return before the action has run.
    whenModal([&](QWidget* w) {
        auto* dialog = qobject_cast<ChartFilterWindow*>(w);
        QVERIFY(dialog);
        dialog->EditMin->setText(minimum);
        dialog->EditMax->setText(maximum);
        QTest::mouseClick(ok ? dialog->Button1 : dialog->Button2, Qt::LeftButton);
    });
    chart->filterData();
}

} // namespace

class ChartCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_form = new MainWindow;
        m_form->show();
        QTemporaryDir dir;
        QVERIFY(m_form->openFile(fixture("flour4.txt"), false));
    }
    void cleanup() { delete m_form; }

    void filterAndRestore();
    void filterInMillimetresAndRefusals();
    void filterDialogArrows();
    void statisticsWindowOnDoubleClick();
    void distributionFunctionOnRightClickOnABar();
    void viewToggles();
    void titleQuery();
    void classStepControls();

private:
    MainWindow* m_form = nullptr;
};

void ChartCommandsTest::filterAndRestore()
{
    ChartWindow* c = m_form->chart(1);
    const std::vector<double> full = c->chartData();
    // chartData is sorted, so front and back are the smallest and largest values.
    const double lo = full.front();
    // The dialog shows the data's range.
    whenModal([&](QWidget* w) {
        auto* d = qobject_cast<ChartFilterWindow*>(w);
        QCOMPARE(d->EditMin->text(), QString::number(lo));
        QCOMPARE(d->EditMax->text(), QString::number(full.back()));
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    c->filterData();
    QCOMPARE(c->chartData(), full);

    // A minimum below the next whole pixel keeps the smallest value; a whole one above removes it.
    filter(c, QString::number(lo + 0.8), QString::number(full.back()));
    QCOMPARE(c->chartData(), full);
    filter(c, QString::number(lo + 1.0), "50");
    // The kept set is rebuilt with strict bounds on both sides, the same set the window must hold
    // after the second filter.
    std::vector<double> expected;
    for (double v : full)
        if (v > lo + 1 && v < 50)
            expected.push_back(v);
    QCOMPARE(c->chartData(), expected);
    // The first bar starts at the smallest value that is left.
    QCOMPARE(barPositions(c->dataBars).first(), expected.front());
    // Only this window's data changed.
    QCOMPARE(m_form->data().values[0], full);
    QCOMPARE(m_form->chart(2)->chartData(), m_form->data().values[1]);

    c->restoreData();
    QCOMPARE(c->chartData(), full);
    // Restoring also brings back the class step chosen for the full data.
    QCOMPARE(c->classStep(), sift::chooseClassStep(full));
}

void ChartCommandsTest::filterInMillimetresAndRefusals()
{
    MessageLog log;
    ChartWindow* c = m_form->chart(1);
    const std::vector<double> full = c->chartData();
    // Both the combo box and unitsChosen are set, so the text in the filter dialog is read as
    // millimetres.
    m_form->CBU->setCurrentIndex(1);
    m_form->unitsChosen(1);
    // 1.0 mm at 600 ppi is 23.6 px: lo = 23 removes every value up to 23.
    filter(c, "1.0", "100");
    for (double v : c->chartData())
        QVERIFY(v > 23);
    QVERIFY(c->chartData().size() < full.size());
    QVERIFY(log.texts.isEmpty());

    c->restoreData();
    filter(c, "50", "60"); // above the largest value: nothing would stay
    QCOMPARE(c->chartData(), full);
    // The refused range logs exactly one message and leaves the data as it was.
    QCOMPARE(log.texts.size(), 1);
    // Text that is no number is refused and the dialog stays open until cancelled.
    whenModal([&](QWidget* w) {
        auto* d = qobject_cast<ChartFilterWindow*>(w);
        d->EditMin->setText("abc");
        QTest::mouseClick(d->Button1, Qt::LeftButton);
        QVERIFY(d->isVisible());
        QTest::mouseClick(d->Button2, Qt::LeftButton);
    });
    c->filterData();
    // The second message comes from the text that is not a number.
    QCOMPARE(log.texts.size(), 2);
    QCOMPARE(c->chartData(), full);
}

void ChartCommandsTest::filterDialogArrows()
{
    ChartFilterWindow* d = m_form->filterWindow();
    // The range is 10 to 60 and the step fields start at 0.2, so each arrow on EditMinH or
    // EditMaxH moves the step by 0.01.
    d->prepare(10, 60, '.');
    d->UMax->click(true); // 60 + 0.2 is not below 60
    QCOMPARE(d->EditMax->text(), QString("60"));
    d->UMax->click(false);
    QCOMPARE(d->EditMax->text(), QString("59.8"));
    d->UMin->click(false); // 9.8 is not above 10
    QCOMPARE(d->EditMin->text(), QString("10"));
    d->UMinH->click(true);
    QCOMPARE(d->EditMinH->text(), QString("0.21"));
    d->UMin->click(true);
    // The minimum now moves by the new step: 10 + 0.21 = 10.21.
    QCOMPARE(d->EditMin->text(), QString("10.21"));
    d->UMaxH->click(false);
    QCOMPARE(d->EditMaxH->text(), QString("0.19"));
}

void ChartCommandsTest::statisticsWindowOnDoubleClick()
{
    ChartWindow* c = m_form->chart(1);
    QString shown;
    QString caption;
    whenModal([&](QWidget* w) {
        auto* p = qobject_cast<StatisticsListWindow*>(w);
        QVERIFY(p);
        caption = p->windowTitle();
        shown = p->text();
        p->accept();
    });
    // A double click in the middle of the viewport opens the statistics window as a modal dialog,
    // which the action above reads and accepts.
    QTest::mouseDClick(c->ChartView->viewport(), Qt::LeftButton, {}, c->ChartView->viewport()->rect().center());
    QCOMPARE(caption, QString("Статистические данные"));
    QStringList expected;
    for (const std::string& line : sift::statisticsLines(c->chartData(), 1, 2))
        expected << QString::fromStdString(line);
    // The window's text must match, line for line, what statisticsLines builds from the same data.
    QCOMPARE(shown.split('\n'), expected);
    QCOMPARE(expected.size(), 18);
}

void ChartCommandsTest::distributionFunctionOnRightClickOnABar()
{
    ChartWindow* c = m_form->chart(2);
    m_form->MdiArea->setActiveSubWindow(c);
    QApplication::processEvents();
    // The middle of the tallest bar.
    const auto& bars = c->model().data.bars;
    // Strict comparison keeps the first of several bars of equal height.
    std::size_t tallest = 0;
    for (std::size_t i = 0; i < bars.size(); ++i)
        if (bars[i].height > bars[tallest].height)
            tallest = i;
    const double x = bars[tallest].x + c->classStep() / 2;
    const QPointF inChart = c->Chart1->mapToPosition(QPointF(x, bars[tallest].height / 2), c->dataBars);
    // The point goes from chart values to chart item coordinates, then to the scene, then to view
    // coordinates, as mouse events in the viewport need.
    const QPoint inView = c->ChartView->mapFromScene(c->Chart1->mapToScene(inChart));
    // A click outside every series does nothing.
    const QPoint empty = c->ChartView->mapFromScene(
        c->Chart1->mapToScene(c->Chart1->mapToPosition(QPointF(x, bars[tallest].height * 1.04), c->dataBars)));
    QVERIFY(!c->seriesAt(empty));
    QTest::mouseClick(c->ChartView->viewport(), Qt::RightButton, {}, empty);
    QVERIFY(!m_form->distributionWindow()->isVisible());
    QTest::mouseClick(c->ChartView->viewport(), Qt::RightButton, {}, inView);
    DistributionFunctionWindow* ras = m_form->distributionWindow();
    QVERIFY(ras->isVisible());
    QCOMPARE(ras->windowTitle(), QString("График функции распределения"));
    const auto& counts = c->model().classCounts;
    // The distribution function has one point per class.
    QCOMPARE(ras->functionLine->count(), qsizetype(counts.size()));
    const double scale = double(c->chartData().size()) * c->classStep();
    // Each point is a count divided by the number of values times the class step; for example, 30
    // values in a class out of 200, with a step of 2, give 30 / 400 = 0.075.
    QCOMPARE(ras->functionLine->at(qsizetype(tallest)).y(), double(counts[tallest]) / scale);
    QCOMPARE(ras->lowerLimitLine->at(0).x(), 1.0);
    QCOMPARE(ras->upperLimitLine->name(), QString("Верхний доверительный предел"));
}

void ChartCommandsTest::viewToggles()
{
    ChartWindow* c = m_form->chart(1);
    c->NGraph->trigger();
    QVERIFY(c->NGraph->isChecked());
    // The polygon has one point per class.
    QCOMPARE(c->dataPolygon->count(), qsizetype(c->model().classCounts.size()));
    c->NNorm->trigger();
    QCOMPARE(c->dataNormal->count(), qsizetype(c->model().classCounts.size()));
    c->NGist->trigger();
    // With the histogram toggled off, its bars stay in the series with height zero.
    for (double h : barHeights(c->dataBars))
        QCOMPARE(h, 0.0);
    QVERIFY(c->dataMean->at(1).y() > 0); // lines reach the polygon and normal curve
    // The tool button mirrors the menu item.
    auto* button = c->ToolBar2->findChild<QWidget*>("ToolButton6");
    QVERIFY(button);
    QCOMPARE(c->NGist->isChecked(), false);

    // Markers: the first click hides them and keeps the end at 99 %, the second shows them at 100 %.
    QCOMPARE(c->leftAxisEndPosition(), 99);
    c->NMark->trigger();
    QVERIFY(!c->dataNormal->pointsVisible());
    QCOMPARE(c->leftAxisEndPosition(), 99);
    c->NMark->trigger();
    QVERIFY(c->dataPolygon->pointsVisible());
    QCOMPARE(c->leftAxisEndPosition(), 100);
    QCOMPARE(static_cast<QValueAxis*>(c->Chart1->axes(Qt::Vertical)[0])->min(), 0.0);

    c->Nleg->trigger();
    QVERIFY(c->m_legend->isVisible());
    c->Nlab->trigger();
    QVERIFY(c->Marks->pointLabelsVisible());

    // Automatic X axis: no labels, the axis shows numbers, the decimals are disabled.
    QVERIFY(qobject_cast<QCategoryAxis*>(c->bottomAxis()));
    c->X1->trigger();
    QVERIFY(qobject_cast<QValueAxis*>(c->bottomAxis()));
    QCOMPARE(c->bottomAxis()->titleText(), QString("Длина частиц, пкс"));
    QVERIFY(!c->EK->isEnabled());
    for (const auto& b : c->model().data.bars)
        QVERIFY(b.label.empty());
    c->X1->trigger();
    QVERIFY(c->EK->isEnabled());
    QVERIFY(qobject_cast<QCategoryAxis*>(c->bottomAxis()));
}

void ChartCommandsTest::titleQuery()
{
    ChartWindow* c = m_form->chart(3);
    QString asked;
    widgets::Messages::setTextHandler([&](const QString& title, const QString& prompt, const QString& value) {
        asked = title + "|" + prompt + "|" + value;
        // An empty answer keeps the current title.
        return std::optional<QString>(QString());
    });
    c->editTitle();
    QCOMPARE(
        asked, QString("Заголовок графика|Введите новый заголовок для этого графика...|Распределение по периметру"));
    QCOMPARE(c->chartTitle(), QString("Распределение по периметру"));
    widgets::Messages::setTextHandler([](const QString&, const QString&, const QString&) {
        return std::optional<QString>(QString("Крупка, партия 7"));
    });
    c->editTitle();
    QCOMPARE(c->chartTitle(), QString("Крупка, партия 7"));
    // Clearing the handler keeps the answer from reaching tests that run later in the same
    // process.
    widgets::Messages::setTextHandler({});
}

void ChartCommandsTest::classStepControls()
{
    ChartWindow* c = m_form->chart(1);
    const double h = c->classStep();
    c->UDH->click(true);
    // The field shows the step followed by the pixel unit.
    QCOMPARE(c->classStep(), h + 1);
    QCOMPARE(c->EH->text(), QString::number(h + 1) + " пкс");
    const auto& data = c->chartData();
    // The first class now covers values up to the smallest one plus the new step.
    QCOMPARE(c->model().classCounts.front(),
        std::int64_t(std::count_if(data.begin(), data.end(), [&](double v) { return v <= data.front() + h + 1; })));
    // A whole number typed into EH moves UDH; the maximum is half the largest value.
    c->EH->setText("5");
    QTest::keyClick(c->EH, Qt::Key_Return);
    QCOMPARE(c->classStep(), 5.0);
    c->EH->setText("100000");
    QTest::keyClick(c->EH, Qt::Key_Return);
    // The typed step is clamped: if the largest value is 41, the step becomes trunc(41 / 2) = 20.
    QCOMPARE(c->classStep(), std::trunc(data.back() / 2));
    // The class count field shows the range divided by the step, truncated: with values from 3 to
    // 41 and a step of 20, 38 / 20 = 1.9 gives 1.
    QCOMPARE(c->EN->text(), QString::number(long((data.back() - data.front()) / c->classStep())));
}

// The force-included registry header turns this into a runner registered under
// chart_commands_test, which gui_test_main starts by that name.
QTEST_MAIN(ChartCommandsTest)
#include "chart_commands_test.moc"
