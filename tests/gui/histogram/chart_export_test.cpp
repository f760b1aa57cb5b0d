/*
 * Writes the chart of groats5.txt as a metafile, PNG, SVG and PDF, and checks each written file's
 * bytes or image. The metafile test reads the header and walks the record chain by each record's
 * size field; a second test hands the file to wmf2svg when it is installed. The save dialog is
 * answered by a handler that gives back the filter and file name set by the test. Every file goes
 * into one temporary folder kept by the test object.
 */
#include "histogram_test_util.h"

#include "stats/wmf_writer.h"

#include <QImage>
#include <QMap>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

class ChartExportTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_form = new MainWindow;
        // A fixed size and a wait for exposure give the chart view its real width, which the
        // metafile header and the PNG are compared with.
        m_form->resize(1200, 800);
        m_form->show();
        QVERIFY(m_form->openFile(fixture("groats5.txt"), false));
        QVERIFY(QTest::qWaitForWindowExposed(m_form));
    }
    void cleanup() { delete m_form; }

    void metafileHoldsTheChart();
    void metafileConvertsWithWmf2svg();
    void saveDialogChoosesTheFormat();
    void printsToPdf();

private:
    MainWindow* m_form = nullptr;
    // QTest runs every test function on one object, so this folder and the files in it stay for
    // the whole run; saveDialogChoosesTheFormat counts files relative to what is there when it
    // starts.
    QTemporaryDir m_dir;
};

void ChartExportTest::metafileHoldsTheChart()
{
    ChartWindow* c = m_form->chart(1);
    const QString path = m_dir.filePath("chart.wmf");
    QVERIFY(c->saveChart(path, "wmf"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Placeable header with the chart's on-screen size.
    QCOMPARE(quint8(bytes[0]), quint8(0xD7));
    QCOMPARE(quint8(bytes[3]), quint8(0x9A));
    // Bytes 10 and 11 are read as a little-endian 16-bit number.
    const int width = quint8(bytes[10]) | (quint8(bytes[11]) << 8);
    QCOMPARE(width, c->ChartView->width());
    // The title and the axis titles are there, in Windows-1251.
    for (const char* text : { "Распределение по длине", "Частота, %", "Длина частиц, пкс" })
        QVERIFY2(bytes.contains(QByteArray::fromStdString(sift::toWindows1251(text))), text);
    // Bars are filled polygons in silver (192, 192, 192).
    QVERIFY(bytes.contains(QByteArray("\xC0\xC0\xC0\x00", 4)));
    // Records: text for the title, axis titles and labels; polygons for the background and bars.
    QMap<int, int> records;
    // The walk starts after the two file headers; each record's size counts 16-bit words, so the
    // next record lies 2 * size bytes on, and the record type is read from bytes 4 and 5.
    for (qsizetype at = 22 + 18; at + 6 <= bytes.size();) {
        const quint32 size = quint8(bytes[at]) | (quint8(bytes[at + 1]) << 8) | (quint8(bytes[at + 2]) << 16);
        ++records[quint8(bytes[at + 4]) | (quint8(bytes[at + 5]) << 8)];
        // A size below 3 cannot move to a further record, so the walk stops there instead of
        // looping.
        if (size < 3)
            break;
        at += 2 * qsizetype(size);
    }
    QCOMPARE(records.value(0), 1); // the end record, reached by walking the sizes
    QVERIFY(records.value(0x0521) >= 3 + int(c->model().classCounts.size()) / 2);
    QVERIFY(records.value(0x0324) >= 2);
    QVERIFY(records.value(0x0325) >= 5);
}

void ChartExportTest::metafileConvertsWithWmf2svg()
{
    const QString tool = QStandardPaths::findExecutable("wmf2svg");
    // Without the tool, the test is skipped instead of failing.
    if (tool.isEmpty())
        QSKIP("wmf2svg (libwmf-bin) is not installed");
    ChartWindow* c = m_form->chart(4);
    // With the polygon and the normal curve turned on, the metafile also holds line records.
    c->NGraph->trigger();
    c->NNorm->trigger();
    const QString wmf = m_dir.filePath("area.wmf");
    const QString svg = m_dir.filePath("area.svg");
    QVERIFY(c->saveChart(wmf, "wmf"));
    QProcess p;
    p.start(tool, { "-o", svg, wmf });
    QVERIFY(p.waitForFinished(30000));
    const QString messages = p.readAllStandardError() + p.readAllStandardOutput();
    QCOMPARE(p.exitCode(), 0);
    QVERIFY2(!messages.contains("ERROR"), qPrintable(messages));
    QFile out(svg);
    QVERIFY(out.open(QIODevice::ReadOnly));
    const QByteArray text = out.readAll();
    QVERIFY(text.contains("<svg"));
    QVERIFY(text.count("<polygon") + text.count("<path") > 10);
    QVERIFY(text.count("<text") >= 5);
}

void ChartExportTest::saveDialogChoosesTheFormat()
{
    ChartWindow* c = m_form->chart(2);
    QString offered;
    QString answer;
    QString filter;
    widgets::Messages::setSaveFileHandler([&](const QString& filters, QString* selected) {
        offered = filters;
        if (selected)
            *selected = filter;
        return answer;
    });
    const qsizetype filesBefore = QDir(m_dir.path()).entryList(QDir::Files).size();
    // Without an extension the chosen filter decides; the metafile is the default.
    answer = m_dir.filePath("plain");
    filter = "Метафайл (*.wmf)";
    c->saveChartAs();
    QVERIFY(offered.startsWith("Метафайл (*.wmf);;"));
    QVERIFY(QFile::exists(answer + ".wmf"));
    answer = m_dir.filePath("picture");
    filter = "Рисунок PNG (*.png)";
    c->saveChartAs();
    QImage image(answer + ".png");
    QCOMPARE(image.size(), c->ChartView->size() * c->ChartView->devicePixelRatio());
    answer = m_dir.filePath("drawing.svg");
    // The name's own extension wins over the chosen filter: the file is written as SVG.
    filter = "Метафайл (*.wmf)";
    m_form->MdiArea->setActiveSubWindow(c);
    m_form->saveChartAs(); // the file band button saves the active chart
    QFile svg(answer);
    QVERIFY(svg.open(QIODevice::ReadOnly));
    QVERIFY(svg.readAll().contains("Распределение по ширине"));
    // Cancel writes nothing.
    answer.clear();
    c->saveChartAs();
    // Three files were written; the cancelled save added none.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files).size(), filesBefore + 3);
    widgets::Messages::setSaveFileHandler({});
}

void ChartExportTest::printsToPdf()
{
    ChartWindow* c = m_form->chart(1);
    const QString pdf = m_dir.filePath("chart.pdf");
    QPrinter& printer = m_form->printer();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // Marking the printer as chosen lets printWithDialog print to the PDF file set above.
    m_form->setPrinterChosen(true);
    c->printWithDialog();
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // Page objects can be written with a newline, a closing bracket or a blank after the name; the
    // three counts together must show exactly one page.
    QCOMPARE(bytes.count("/Type /Page\n") + bytes.count("/Type /Page>") + bytes.count("/Type /Page "), 1);
    QVERIFY(bytes.size() > 3000);
}

QTEST_MAIN(ChartExportTest)
#include "chart_export_test.moc"
