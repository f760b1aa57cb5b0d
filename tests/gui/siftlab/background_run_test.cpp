// Long operations off the user-interface thread: Esc during a flour run leaves nothing behind,
// no command starts while a run goes on, and closing the main window waits for the run.

#include "analysis_test_support.h"

#include "adjustment_window.h"
#include "filter_window.h"
#include "flour_analysis_window.h"
#include "picture_view.h"
#include "picture_window.h"
#include "results_table_model.h"
#include "results_window.h"
#include "widgets/number_triple.h"

#include "base/pixel_allocator.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>

#include <functional>
#include <stdexcept>

namespace {

/// A 1-bit picture with a few thousand particles: one small block in every cell of a grid.
sift::Picture manyParticles()
{
    sift::Picture p(640, 480, sift::PixelFormat::Bit1);
    for (int y0 = 2; y0 + 6 < 480; y0 += 8)
        for (int x0 = 2; x0 + 6 < 640; x0 += 8)
            for (int y = y0; y < y0 + 2 + (x0 / 8) % 4; ++y)
                for (int x = x0; x < x0 + 3 + (y0 / 8) % 3; ++x)
                    setBit(p, x, y);
    return p;
}

/// Holds the next run of `runner` at its first poll point until release() (at most 10 s), so the
/// user-interface thread can look at the busy program.
class HeldRun {
public:
    explicit HeldRun(BackgroundRun& runner)
    {
        m_connection = QObject::connect(
            &runner, &BackgroundRun::polled, &runner,
            [this](long) {
                for (int i = 0; i < 10000 && !m_released; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            Qt::DirectConnection);
    }
    ~HeldRun() { QObject::disconnect(m_connection); }
    void release() { m_released = true; }

private:
    QMetaObject::Connection m_connection;
    std::atomic<bool> m_released { false };
};

} // namespace

class BackgroundRunTest : public QObject, protected MainWindowFixture {
    Q_OBJECT
private Q_SLOTS:
    void init() { startMainWindow(); }
    void cleanup() { stopMainWindow(); }

    void escDuringAFlourRunLeavesNothingBehind();
    void noSecondCommandWhileARunGoesOn();
    void closingTheMainWindowWaitsForTheRun();
    void theSourcePictureStaysOnScreenWhileItIsFiltered();
};

void BackgroundRunTest::escDuringAFlourRunLeavesNothingBehind()
{
    Workspace& ws = m_main->workspace();
    openPicture(manyParticles(), QStringLiteral("many.bmp"));
    FlourAnalysisWindow form(*m_main, m_main.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const std::size_t before = sift::pixelMemoryInUse();

    // A finished run first, so the cancelled one has results and pictures to remove.
    form.runPreview();
    QVERIFY(ws.ResultsPresent);
    QVERIFY(ws.resultsWindow->model().table().rowCount() > 1000);
    QVERIFY(!ws.lengthWindow->pictureEmpty());
    QVERIFY(sift::pixelMemoryInUse() > before);

    form.filterTriple()->setValue(3);
    {
        EscAtFirstPoll esc(ws.runner(), &form);
        form.runPreview();
    }
    // The table as after Cancel: 2 x 5 empty cells, no labels; both pictures and every buffer of
    // the run released; the status bar, the cursor and the controls given back.
    QVERIFY(!ws.Applied);
    QVERIFY(!ws.ResultsPresent);
    QVERIFY(ws.LabelX.empty() && ws.LabelY.empty());
    const sift::ResultsTable& table = ws.resultsWindow->model().table();
    QCOMPARE(table.rowCount(), 2);
    QCOMPARE(table.columnCount(), 5);
    QVERIFY(table.cell(0, 0).empty() && table.cell(1, 4).empty());
    QVERIFY(ws.lengthWindow->pictureEmpty());
    QVERIFY(ws.numberWindow->pictureEmpty());
    QCOMPARE(sift::pixelMemoryInUse(), before);
    QVERIFY(!ws.runner().busy());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(m_main->panel(1)->text(), QString());
    QCOMPARE(m_main->panel(3)->text(), QString());
    QVERIFY(form.BtnOK()->isEnabled());
    QVERIFY(m_main->menuBar()->isEnabled());
    QVERIFY(m_log->entries().isEmpty());

    // The stop request ends with its run: OK measures again.
    form.confirm();
    QVERIFY(ws.ResultsPresent);
    QVERIFY(ws.resultsWindow->model().table().rowCount() > 1000);
}

void BackgroundRunTest::noSecondCommandWhileARunGoesOn()
{
    Workspace& ws = m_main->workspace();
    openPicture(manyParticles(), QStringLiteral("many.bmp"));
    int dialogsAsked = 0;
    PictureDialog::setResponder([&dialogsAsked](PictureDialog&) {
        ++dialogsAsked;
        return false;
    });
    FlourAnalysisWindow form(*m_main, m_main.get());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    HeldRun held(ws.runner());
    bool looked = false;
    QTimer::singleShot(0, &form, [&] {
        looked = true;
        QVERIFY(ws.runner().busy());
        QVERIFY(!m_main->menuBar()->isEnabled());
        for (QToolBar* bar : m_main->findChildren<QToolBar*>())
            QVERIFY(!bar->isEnabled());
        QVERIFY(!form.BtnOK()->isEnabled());
        // Commands by their actions, shortcuts and clicks: none starts.
        m_main->action(QStringLiteral("NOpen"))->trigger();
        m_main->action(QStringLiteral("NGrMuka"))->trigger();
        QTest::keyClick(m_main.get(), Qt::Key_O, Qt::ControlModifier);
        QTest::mouseClick(form.BtnOK(), Qt::LeftButton);
        QTest::mouseClick(form.previewButton(), Qt::LeftButton);
        QCOMPARE(dialogsAsked, 0);
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<FlourAnalysisWindow*>(w) || w == &form);
        // A second run from code is refused outright.
        sift::NullProgress none;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, ws.runner().run(none, [](sift::Progress&) {}));
        held.release();
    });
    form.runPreview();
    PictureDialog::setResponder({});
    QVERIFY(looked);
    QVERIFY(ws.ResultsPresent);
    QVERIFY(form.isVisible());
    QVERIFY(m_main->menuBar()->isEnabled());
    QVERIFY(m_main->action(QStringLiteral("NOpen"))->isEnabled());
    QCOMPARE(dialogsAsked, 0);
}

void BackgroundRunTest::closingTheMainWindowWaitsForTheRun()
{
    Workspace& ws = m_main->workspace();
    openPicture(manyParticles(), QStringLiteral("many.bmp"));
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    FlourAnalysisWindow form(*m_main, m_main.get());
    HeldRun held(ws.runner());
    bool stillOpen = false;
    QTimer::singleShot(0, m_main.get(), [&] {
        QVERIFY(!m_main->close());
        stillOpen = m_main->isVisible() && ws.runner().stopRequested();
        held.release();
    });
    form.runPreview();
    QVERIFY(stillOpen);
    // The close asked for the stop: the run was cancelled and its results removed.
    QVERIFY(!ws.ResultsPresent);
    QCOMPARE(ws.resultsWindow->model().table().rowCount(), 2);
    QVERIFY(m_main->isVisible());
    // Once the run is over the window closes as asked.
    QTRY_VERIFY(!m_main->isVisible());
}

// While a worker smooths or filters the source picture in place, its window keeps showing the
// picture as it was when the run began, never the grey of an empty window.
void BackgroundRunTest::theSourcePictureStaysOnScreenWhileItIsFiltered()
{
    Workspace& ws = m_main->workspace();
    openPicture(testPicture24(120, 90, false), QStringLiteral("colour.bmp"));
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    PictureView* control = ws.sourceWindow->pictureControl();
    const QImage before = control->grab().toImage();
    const struct {
        const char* name;
        std::function<void()> run;
    } runs[] = {
        { "median filter",
            [&] {
                FilterWindow form(*m_main, m_main.get());
                form.TB1()->setValue(2);
                form.runPreview();
                form.cancel();
            } },
        { "linear filter",
            [&] {
                FilterWindow form(*m_main, m_main.get());
                form.RB2()->click();
                form.TB1()->setValue(5);
                form.runPreview();
                form.cancel();
            } },
        { "smoothing",
            [&] {
                AdjustmentWindow form(*m_main, m_main.get());
                form.TB(5)->setValue(100);
                form.SBClick(5);
                form.cancel();
            } },
    };
    for (const auto& r : runs) {
        HeldRun held(ws.runner());
        bool busy = false;
        bool visible = false;
        QImage during;
        QTimer::singleShot(0, m_main.get(), [&] {
            busy = ws.runner().busy();
            visible = control->isVisible();
            during = control->grab().toImage();
            held.release();
        });
        r.run();
        QVERIFY2(busy, r.name);
        QVERIFY2(visible, r.name);
        QVERIFY2(during == before, r.name);
        QVERIFY2(!control->isFrozen(), r.name);
    }
}

QTEST_MAIN(BackgroundRunTest)
#include "background_run_test.moc"
