// The results table window: column sizing by the popup's two items, the longest cell, and the
// double click after a real flour analysis.

#include "gui_test_support.h"

#include "flour_analysis_window.h"
#include "picture_window.h"
#include "results_table_model.h"
#include "results_window.h"

#include <QAction>
#include <QHeaderView>
#include <QMdiArea>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableView>

class ResultsGridTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void spanSharesTheClientWidth();
    void sizeFitsTheWidestText();
    void longestCell();
    void doubleClickAfterAFlourAnalysis();

private:
    void fill(const std::vector<std::vector<std::string>>& rows);

    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<MainWindow> m_main;
    ResultsWindow* m_grid = nullptr;
};

// Each test gets its own temporary config, message log and main window, made in that order because
// the window is started with the config; waiting for exposure gives the views real geometry before
// any width is measured.
void ResultsGridTest::init()
{
    m_config = std::make_unique<TempConfig>();
    m_log = std::make_unique<MessageLog>();
    m_main = startWithoutSplash(*m_config);
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
    m_grid = m_main->workspace().resultsWindow;
}

// Releases in the reverse order of init, so the main window goes before the log and the config it
// was started with.
void ResultsGridTest::cleanup()
{
    m_main.reset();
    m_log.reset();
    m_config.reset();
}

// Row 0 of `rows` becomes the title row and the column count is taken from `rows.front()`, so
// `rows` must not be empty; a row shorter than the first leaves its last cells unset.
void ResultsGridTest::fill(const std::vector<std::vector<std::string>>& rows)
{
    m_grid->model().update([&rows](sift::ResultsTable& t) {
        t.setRowCount(int(rows.size()));
        t.setColumnCount(int(rows.front().size()));
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                t.setCell(int(c), int(r), rows[r][c]);
    });
}

void ResultsGridTest::spanSharesTheClientWidth()
{
    QVERIFY(m_grid->NSpan()->isChecked());
    QVERIFY(!m_grid->NSize()->isChecked());
    QTableView* grid = m_grid->grid();
    m_main->cascadeWindows();
    m_grid->resize(400, 300);
    // Integer division: a viewport 383 pixels wide gives w = 76 and five columns of 71 each.
    const int w = grid->viewport()->width() / 5;
    for (int c = 0; c < 5; ++c)
        QCOMPARE(grid->columnWidth(c), w - 5);

    // A client 30 pixels wide gives w = 6: the widths stay.
    for (int c = 0; c < 5; ++c)
        grid->setColumnWidth(c, 17);
    // The window keeps its frame (window width minus viewport width) and gets exactly 30 more, so
    // the viewport ends up 30 wide whatever the style's borders are.
    m_grid->resize(m_grid->width() - grid->viewport()->width() + 30, 300);
    QCOMPARE(grid->viewport()->width(), 30);
    for (int c = 0; c < 5; ++c)
        QCOMPARE(grid->columnWidth(c), 17);
}

void ResultsGridTest::sizeFitsTheWidestText()
{
    fill({ { "№", "Длина", "Ширина", "Площадь", "Периметр" }, { "1", "12345678901234", "3", "10", "9" },
        { "2", "4", "5", "6", "7" } });
    QTableView* grid = m_grid->grid();
    QVERIFY(m_grid->popupMenu()->actions().contains(m_grid->NSize()));
    m_grid->NSize()->trigger();
    QVERIFY(m_grid->NSize()->isChecked());
    QVERIFY(!m_grid->NSpan()->isChecked()); // a radio pair
    const QFontMetrics metrics = grid->fontMetrics();
    // Each width is the advance of the widest text in the column plus 11. In column 1 the 14-digit
    // number is wider than the title, while in column 4 the title "Периметр" is the widest, so
    // titles count here.
    QCOMPARE(grid->columnWidth(0), metrics.horizontalAdvance(QStringLiteral("№")) + 11);
    QCOMPARE(grid->columnWidth(1), metrics.horizontalAdvance(QStringLiteral("12345678901234")) + 11);
    QCOMPARE(grid->columnWidth(4), metrics.horizontalAdvance(QStringLiteral("Периметр")) + 11);

    // Resizing keeps sizing by content; the other item goes back to sharing the width.
    m_grid->resize(m_grid->width() + 50, m_grid->height());
    QCOMPARE(grid->columnWidth(4), metrics.horizontalAdvance(QStringLiteral("Периметр")) + 11);
    m_grid->NSpan()->trigger();
    QVERIFY(!m_grid->NSize()->isChecked());
    // Back to sharing: the same width / 5 - 5 rule as in spanSharesTheClientWidth.
    QCOMPARE(grid->columnWidth(4), grid->viewport()->width() / 5 - 5);
}

void ResultsGridTest::longestCell()
{
    QCOMPARE(m_grid->longestCellLength(), 0);
    fill({ { "№", "Длина-длина-длина" }, { "1", "22" }, { "Ёж", "7" } });
    // Row 0 is skipped, so "Длина-длина-длина" is ignored; of "1", "22", "Ёж" and "7", both "22"
    // and "Ёж" have 2 characters, although "Ёж" takes 4 bytes in UTF-8.
    QCOMPARE(m_grid->longestCellLength(), 2); // characters, not bytes; the titles do not count
}

void ResultsGridTest::doubleClickAfterAFlourAnalysis()
{
    // A picture larger than its windows, with particles down to its lower right part.
    sift::Picture picture(900, 700, sift::PixelFormat::Bit1);
    // Six 7×6 squares on a diagonal: square i covers x 130i+30..36 and y 100i+40..45, the last at
    // x 680, y 540. In a 1-bit row, pixel x is bit 0x80 >> (x & 7) of byte x >> 3.
    for (int i = 0; i < 6; ++i)
        for (int y = 100 * i + 40; y < 100 * i + 46; ++y)
            for (int x = 130 * i + 30; x < 130 * i + 37; ++x)
                picture.row(y)[x >> 3] |= uint8_t(0x80 >> (x & 7));
    const QString path = m_config->file(QStringLiteral("flour.bmp"));
    writeFile(path, sift::encodeBmp(picture));
    QVERIFY(m_main->openPictureFile(path));
    Workspace& ws = m_main->workspace();
    {
        // Scoped so the form is destroyed before the results are checked; confirm() runs the
        // analysis that fills LabelX, LabelY and the table.
        FlourAnalysisWindow form(*m_main, m_main.get());
        form.confirm();
    }
    QCOMPARE(ws.LabelX.size(), std::size_t(6));
    QVERIFY(ws.ResultsPresent);
    QTableView* grid = m_grid->grid();
    m_main->bringToFront(m_grid);
    // The cell at model row 4, column 2; the scroll positions below are checked against LabelX[4]
    // and LabelY[4].
    const QRect cell = grid->visualRect(grid->model()->index(4, 2));
    // A double click as the mouse makes it: the first click, then the second one.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    for (PictureWindow* w : { ws.sourceWindow, ws.lengthWindow, ws.numberWindow }) {
        const QSize client = w->scrollBox()->viewport()->size();
        QScrollBar* h = w->scrollBox()->horizontalScrollBar();
        QScrollBar* v = w->scrollBox()->verticalScrollBar();
        // The particle is put at the horizontal centre and a quarter of the way down, clamped to
        // the scroll range. With LabelX = 680 and a client 400 wide, the expected value is 480,
        // unless the maximum is smaller.
        QCOMPARE(h->value(), std::clamp(ws.LabelX[4] - client.width() / 2, 0, h->maximum()));
        QCOMPARE(v->value(), std::clamp(ws.LabelY[4] - client.height() / 4, 0, v->maximum()));
        // A non-zero value shows that the window really scrolled and did not just stay at the
        // clamp's lower end.
        QVERIFY(h->value() > 0);
    }
}

QTEST_MAIN(ResultsGridTest)
#include "results_grid_test.moc"
