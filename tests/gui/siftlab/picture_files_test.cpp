// Picture files: Open, Save as (bitmap and JPEG), Restore, Close, the restore buffer.

#include "gui_test_support.h"

#include "jpeg_quality_window.h"
#include "picture_window.h"
#include "results_table_model.h"
#include "results_window.h"
#include "widgets/number_triple.h"

#include "imaging/picture_io.h"

#include <QEnterEvent>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace {

// Builds a 64 by 40 one-bit picture whose only set bytes are byte 2 of rows 10 to 19; the "1 bit"
// data row expects a black background to be detected for it.
sift::Picture binaryPicture()
{
    // Dark background, a few white particles.
    sift::Picture p(64, 40, sift::PixelFormat::Bit1);
    // The same byte in each of ten rows gives one small block of set bits on an otherwise zero
    // picture.
    for (int y = 10; y < 20; ++y)
        p.row(y)[2] = 0xFF;
    return p;
}

// Builds a 50 by 30 eight-bit picture: columns 0 to 4 hold 10 and the other 45 columns hold 200,
// so the light value dominates and a white background (255 in the hint) is expected.
sift::Picture greyPicture()
{
    // Light grey background: index 200 of the grey ramp, one dark stripe.
    sift::Picture p(50, 30, sift::PixelFormat::Bit8);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 50; ++x)
            p.row(y)[x] = x < 5 ? 10 : 200;
    return p;
}

} // namespace

// QtTest runs each private slot as a test, calling init before it and cleanup after it, so each
// test starts with a fresh folder, configuration, message log and main window.
class PictureFilesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    // The main window was started from *m_config, so it is destroyed first, before the log and
    // configuration it was built with; the temporary folder goes last.
    void cleanup();
    void openRegistersDepthBackgroundAndHint_data();
    void openRegistersDepthBackgroundAndHint();
    void aDamagedFileLeavesTheWorkspaceEmpty();
    void typedPngAndCommandLineFilesOpen();
    void bitmapFilterWritesABmpWhateverTheName();
    void jpegWithRatio10IsReadBackDecoded();
    void jpegCancelSavesNothingAndKeepsTheStoredRatio();
    void savingDrawingWindowsLeavesTheSource();
    void restoreReadsTheFileAgain();
    void restoreBufferAndTrueColour();

private:
    // Writes the bytes under the given name in the per-test temporary folder and returns the full
    // path, which the open dialog or openPictureFile then receives.
    QString fixture(const QString& name, const std::vector<uint8_t>& bytes);
    std::unique_ptr<QTemporaryDir> m_files;
    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<MessageLog> m_log;
    std::unique_ptr<MainWindow> m_main;
};

QString PictureFilesTest::fixture(const QString& name, const std::vector<uint8_t>& bytes)
{
    const QString path = m_files->filePath(name);
    writeFile(path, bytes);
    return path;
}

void PictureFilesTest::init()
{
    m_files = std::make_unique<QTemporaryDir>();
    m_config = std::make_unique<TempConfig>();
    m_log = std::make_unique<MessageLog>();
    m_main = startWithoutSplash(*m_config);
}

void PictureFilesTest::cleanup()
{
    m_main.reset();
    m_log.reset();
    m_config.reset();
    m_files.reset();
}

// Each row gives the shown format, the format recorded as loaded, the expected background and the
// start of the depth text; an 8-bit file is shown as 24 bits while LoadedPixelFormat keeps 8.
void PictureFilesTest::openRegistersDepthBackgroundAndHint_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("shownFormat");
    QTest::addColumn<int>("loadedFormat");
    QTest::addColumn<bool>("black");
    QTest::addColumn<QString>("depthText");
    // depthText starts with a space and has no closing parenthesis, because the expected hint adds
    // ", фон N)" after it.
    QTest::newRow("1 bit") << "bits.bmp" << int(sift::PixelFormat::Bit1) << int(sift::PixelFormat::Bit1) << true
                           << " Чёрно-белое (1 бит";
    QTest::newRow("8 bit") << "grey.bmp" << int(sift::PixelFormat::Bit24) << int(sift::PixelFormat::Bit8) << false
                           << " Цветное (24 бита";
    QTest::newRow("24 bit") << "colour.bmp" << int(sift::PixelFormat::Bit24) << int(sift::PixelFormat::Bit24) << false
                            << " Цветное (24 бита";
    QTest::newRow("jpeg") << "photo.jpg" << int(sift::PixelFormat::Bit24) << int(sift::PixelFormat::Bit24) << true
                          << " Цветное (24 бита";
}

void PictureFilesTest::openRegistersDepthBackgroundAndHint()
{
    QFETCH(QString, name);
    QFETCH(int, shownFormat);
    QFETCH(int, loadedFormat);
    QFETCH(bool, black);
    QFETCH(QString, depthText);
    std::vector<uint8_t> bytes;
    // The row name picks the encoder; only the JPEG row uses testPicture24 with true, and that row
    // expects a black background.
    if (name == QLatin1String("bits.bmp"))
        bytes = sift::encodeBmp(binaryPicture());
    else if (name == QLatin1String("grey.bmp"))
        bytes = sift::encodeBmp(greyPicture());
    else if (name == QLatin1String("colour.bmp"))
        bytes = sift::encodeBmp(testPicture24(120, 90, false));
    else
        bytes = sift::encodeJpeg(testPicture24(120, 90, true), 90);
    const QString path = fixture(name, bytes);

    Workspace& ws = m_main->workspace();
    // Zoom is set to 50 first, so that the later check for 100 shows that opening a file resets
    // the zoom.
    ws.sourceWindow->setZoom(50);
    {
        // The answer object lives only inside the braces, so it is gone before any of the checks
        // run.
        DialogAnswer answer(path);
        m_main->action(QStringLiteral("NOpen"))->trigger();
    }
    // On failure, the last logged message is printed, which shows why the open was refused.
    QVERIFY2(m_log->entries().isEmpty(), qPrintable(m_log->last()));
    const sift::Picture& picture = ws.sourceWindow->picture();
    QCOMPARE(int(picture.format()), shownFormat);
    QCOMPARE(int(ws.LoadedPixelFormat), loadedFormat);
    QCOMPARE(ws.ImageWidth, picture.width());
    QCOMPARE(ws.SourceFileName, QFileInfo(path).absoluteFilePath());
    QCOMPARE(ws.Display.backgroundIsBlack, black);
    QCOMPARE(ws.DetectedBackgroundIsBlack, black);
    QCOMPARE(ws.sourceWindow->windowTitle(), name);
    QCOMPARE(ws.sourceWindow->zoom(), 100);
    QCOMPARE(m_main->activeDocument(), ws.sourceWindow);
    // For grey.bmp the hint reads "50x30  Цветное (24 бита, фон 255) - " followed by the absolute
    // path; the double space comes from the leading space of depthText.
    const QString expected
        = QStringLiteral("%1x%2 %3, фон %4) - %5")
              .arg(picture.width())
              .arg(picture.height())
              .arg(depthText, black ? QStringLiteral("0") : QStringLiteral("255"), QFileInfo(path).absoluteFilePath());
    QCOMPARE(ws.sourceWindow->hint(), expected);
    // The detected background is stored for the options dialog.
    QVERIFY(m_config->readIni().contains(
        black ? QStringLiteral("RBBlack_Checked=True") : QStringLiteral("RBBlack_Checked=False")));
    QCOMPARE(ws.lengthWindow->hint(), QString()); // empty drawing windows have empty hints
    // The hint shows in the message panel while the mouse is over the window.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // A synthetic enter event stands in for the mouse moving over the source window.
    QCoreApplication::sendEvent(ws.sourceWindow, &enter);
    // The message panel shows the hint with one extra leading space.
    QCOMPARE(m_main->panel(3)->text(), QLatin1Char(' ') + expected);
}

void PictureFilesTest::aDamagedFileLeavesTheWorkspaceEmpty()
{
    const QString good = fixture(QStringLiteral("good.bmp"), sift::encodeBmp(testPicture24(40, 30, false)));
    // A 400 by 300 picture makes the encoded pixel data far longer than the 200 bytes that are
    // kept.
    std::vector<uint8_t> broken = sift::encodeBmp(testPicture24(400, 300, false));
    broken.resize(200); // truncated in the middle of the pixels
    const QString bad = fixture(QStringLiteral("broken.bmp"), broken);
    Workspace& ws = m_main->workspace();
    // A good file is loaded first, so that the failed open has a picture, a file name and a width
    // to clear.
    QVERIFY(m_main->openPictureFile(good));
    // Changes the results table, so that an empty first cell at the end shows the table was reset
    // when the failing open began.
    ws.resultsWindow->model().update([](sift::ResultsTable& t) { t.setParticleTitles(false); });
    {
        DialogAnswer answer(bad);
        m_main->action(QStringLiteral("NOpen"))->trigger();
    }
    // Exactly one error box is expected, with the program caption and the name of the broken file
    // in its text.
    QCOMPARE(m_log->entries().size(), 1);
    QCOMPARE(m_log->entries().first().kind, widgets::Messages::Kind::Error);
    QCOMPARE(m_log->lastCaption(), QStringLiteral("Ситоскопия"));
    QVERIFY(m_log->last().contains(QStringLiteral("broken.bmp")));
    QVERIFY(ws.sourceWindow->pictureEmpty());
    // After the failure, the width, the loaded format, the file name and the window title are all
    // back to their empty-workspace values.
    QCOMPARE(ws.ImageWidth, 0);
    QCOMPARE(ws.LoadedPixelFormat, sift::PixelFormat::Custom);
    QVERIFY(ws.SourceFileName.isEmpty());
    QCOMPARE(ws.sourceWindow->windowTitle(), QStringLiteral("Исходное изображение"));
    QVERIFY(ws.resultsWindow->model().table().cell(0, 0).empty()); // closed before the load failed
    // The busy cursor must also be removed on the failure path.
    QVERIFY(!QApplication::overrideCursor());

    // A name whose extension the picture layer does not know is refused the same way.
    m_log->clear();
    // A two-byte text file is rejected by extension, with one error logged and a false return.
    QVERIFY(!m_main->openPictureFile(fixture(QStringLiteral("notes.txt"), { 'h', 'i' })));
    QCOMPARE(m_log->entries().size(), 1);
}

void PictureFilesTest::typedPngAndCommandLineFilesOpen()
{
    // The file is written by Qt's own PNG writer rather than the sift encoders, so opening it goes
    // through a format that the other tests do not produce.
    QImage image(30, 20, QImage::Format_RGB32);
    image.fill(QColor(10, 20, 30));
    const QString png = m_files->filePath(QStringLiteral("typed.png"));
    QVERIFY(image.save(png));
    // Results of a batch run with no picture shown stay when a picture is opened.
    m_main->workspace().resultsWindow->model().update([](sift::ResultsTable& t) {
        t.setParticleTitles(false);
        t.setCell(0, 1, "1");
    });
    {
        DialogAnswer answer(png);
        m_main->openPicture();
    }
    QVERIFY2(m_log->entries().isEmpty(), qPrintable(m_log->last()));
    QCOMPARE(m_main->workspace().sourceWindow->picture().width(), 30);
    // A uniform dark colour (10, 20, 30) is detected as a black background.
    QVERIFY(m_main->workspace().Display.backgroundIsBlack);
    QCOMPARE(m_main->workspace().resultsWindow->model().table().cell(0, 1), std::string("1"));

    const QString bmp = fixture(QStringLiteral("start.bmp"), sift::encodeBmp(binaryPicture()));
    // The first main window is destroyed before the second is started with the file as a
    // command-line argument, which is opened at start-up.
    m_main.reset();
    m_main = startSiftlab({ bmp });
    QCOMPARE(m_main->workspace().sourceWindow->picture().format(), sift::PixelFormat::Bit1);
    QCOMPARE(m_main->workspace().sourceWindow->windowTitle(), QStringLiteral("start.bmp"));
}

void PictureFilesTest::bitmapFilterWritesABmpWhateverTheName()
{
    const sift::Picture original = testPicture24(33, 21, false);
    QVERIFY(m_main->openPictureFile(fixture(QStringLiteral("in.bmp"), sift::encodeBmp(original))));
    const QString target = m_files->filePath(QStringLiteral("copy.jpg"));
    {
        // Filter index 1 is the bitmap filter; the ".jpg" name does not change the format, as the
        // "BM" signature check confirms.
        DialogAnswer answer(target, 1);
        m_main->action(QStringLiteral("NSave"))->trigger();
    }
    QVERIFY2(m_log->entries().isEmpty(), qPrintable(m_log->last()));
    const QByteArray written = readFile(target);
    QVERIFY(written.startsWith("BM"));
    const sift::Picture decoded
        = sift::decodeBmp(reinterpret_cast<const uint8_t*>(written.constData()), std::size_t(written.size()));
    QCOMPARE(decoded.format(), sift::PixelFormat::Bit24);
    // The file written equals the picture the source window shows, so the 24-bit picture is saved
    // without change.
    QVERIFY(decoded == m_main->workspace().sourceWindow->picture());
    // The source picture now comes from the file just written.
    Workspace& ws = m_main->workspace();
    // After Save as, the workspace treats the written file as the source: file name, window title
    // and hint all switch to it.
    QCOMPARE(ws.SourceFileName, QFileInfo(target).absoluteFilePath());
    QCOMPARE(ws.sourceWindow->windowTitle(), QStringLiteral("copy.jpg"));
    QVERIFY(ws.sourceWindow->hint().endsWith(QStringLiteral(") - ") + QFileInfo(target).absoluteFilePath()));

    // A 1-bit picture is written at 1 bit.
    QVERIFY(m_main->openPictureFile(fixture(QStringLiteral("bits.bmp"), sift::encodeBmp(binaryPicture()))));
    const QString bits = m_files->filePath(QStringLiteral("bits-copy.bmp"));
    {
        DialogAnswer answer(bits, 1);
        m_main->saveAs();
    }
    const QByteArray b = readFile(bits);
    // A picture opened as one bit is saved as a one-bit bitmap, not widened to 24 bits.
    QCOMPARE(sift::decodeBmp(reinterpret_cast<const uint8_t*>(b.constData()), std::size_t(b.size())).format(),
        sift::PixelFormat::Bit1);
}

void PictureFilesTest::jpegWithRatio10IsReadBackDecoded()
{
    const sift::Picture original = testPicture24(64, 48, false);
    QVERIFY(m_main->openPictureFile(fixture(QStringLiteral("in.bmp"), sift::encodeBmp(original))));
    const QString target = m_files->filePath(QStringLiteral("out.jpg"));
    bool dialogSeen = false;
    // On a fresh configuration the quality dialog opens with ratio 10; pressing OK accepts it.
    whenModalShows<JpegQualityWindow>([&](JpegQualityWindow* dialog) {
        dialogSeen = true;
        QCOMPARE(dialog->ratio(), 10);
        dialog->findChild<QPushButton*>(QStringLiteral("BtnOK"))->click();
    });
    {
        // Filter index 2 selects JPEG, which shows the quality dialog before anything is written.
        DialogAnswer answer(target, 2);
        m_main->saveAs();
    }
    QVERIFY(dialogSeen);
    QVERIFY2(m_log->entries().isEmpty(), qPrintable(m_log->last()));
    const QByteArray written = readFile(target);
    // FF D8 is the JPEG start-of-image marker.
    QVERIFY(written.startsWith("\xFF\xD8"));
    const auto* data = reinterpret_cast<const uint8_t*>(written.constData());
    // The file holds quality 90; the source window shows it decoded, losses and all.
    QVERIFY(sift::encodeJpeg(original, 90) == std::vector<uint8_t>(data, data + written.size()));
    const sift::Picture decoded = sift::decodeJpeg(data, std::size_t(written.size()));
    QVERIFY(m_main->workspace().sourceWindow->picture() == decoded);
    // The source window holds the decoded JPEG, and because the compression is lossy this differs
    // from the original pixels.
    QVERIFY(!(decoded == original));
    QCOMPARE(m_main->workspace().SourceFileName, QFileInfo(target).absoluteFilePath());
    // The accepted ratio is stored in its own [jpg] section for the next save.
    QVERIFY(m_config->readIni().contains(QStringLiteral("[jpg]")));
    QVERIFY(m_config->readIni().contains(QStringLiteral("TB2_Position=10")));
}

void PictureFilesTest::jpegCancelSavesNothingAndKeepsTheStoredRatio()
{
    QVERIFY(m_main->openPictureFile(fixture(QStringLiteral("in.bmp"), sift::encodeBmp(testPicture24(20, 20, false)))));
    // A stored ratio of 20 is appended to the ini before saving, so the dialog must load 20 rather
    // than the default 10.
    m_config->writeIni(m_config->readIni().toUtf8() + "\n[jpg]\nTB2_Position=20\nUD2_Position=20\nE2_Text=20\n");
    const QString target = m_files->filePath(QStringLiteral("never.jpg"));
    int shownRatio = -1;
    whenModalShows<JpegQualityWindow>([&](JpegQualityWindow* dialog) {
        shownRatio = dialog->ratio();
        // The slider is moved to 60 before Cancel, to show that a cancelled dialog stores nothing
        // of what was changed in it.
        dialog->triple()->TB()->setValue(60);
        dialog->findChild<QPushButton*>(QStringLiteral("BtnCancel"))->click();
    });
    {
        DialogAnswer answer(target, 2);
        m_main->saveAs();
    }
    QCOMPARE(shownRatio, 20);
    // After the cancel no file exists, and the ini still holds 20 with no 60 anywhere.
    QVERIFY(!QFile::exists(target));
    const QString ini = m_config->readIni();
    QVERIFY(ini.contains(QStringLiteral("TB2_Position=20")));
    QVERIFY(ini.contains(QStringLiteral("E2_Text=20")));
    QVERIFY(!ini.contains(QStringLiteral("60")));
}

void PictureFilesTest::savingDrawingWindowsLeavesTheSource()
{
    Workspace& ws = m_main->workspace();
    // With no picture loaded, Save as from the length window only shows the "Нет изображения!"
    // message.
    m_main->bringToFront(ws.lengthWindow);
    m_main->saveAs();
    QCOMPARE(m_log->last(), QStringLiteral("Нет изображения!"));
    QCOMPARE(m_log->lastCaption(), QStringLiteral("Ситоскопия"));

    const QString source = fixture(QStringLiteral("src.bmp"), sift::encodeBmp(testPicture24(20, 20, false)));
    QVERIFY(m_main->openPictureFile(source));
    // The length window gets its own 10 by 10 picture; saving it writes the file but leaves the
    // source file name and the 20-pixel source picture alone.
    ws.lengthWindow->setPicture(testPicture24(10, 10, true));
    m_main->bringToFront(ws.lengthWindow);
    const QString target = m_files->filePath(QStringLiteral("length.bmp"));
    {
        DialogAnswer answer(target, 1);
        m_main->saveAs();
    }
    QVERIFY(QFile::exists(target));
    QCOMPARE(ws.SourceFileName, QFileInfo(source).absoluteFilePath());
    QCOMPARE(ws.sourceWindow->picture().width(), 20);
}

void PictureFilesTest::restoreReadsTheFileAgain()
{
    Workspace& ws = m_main->workspace();
    // With no file opened yet, restore does nothing and logs nothing.
    m_main->restorePicture(); // nothing to restore: nothing happens
    QVERIFY(m_log->entries().isEmpty());

    const QString path = fixture(QStringLiteral("grey.bmp"), sift::encodeBmp(greyPicture()));
    QVERIFY(m_main->openPictureFile(path));
    QCOMPARE(ws.sourceWindow->picture().format(), sift::PixelFormat::Bit24);
    // Wiping the pixels and forcing a black background gives restore two changes to undo.
    ws.sourceWindow->picture().fill(0);
    ws.Display.backgroundIsBlack = true; // as an inversion would leave it
    // The action named N4 is triggered here, and the checks that follow expect the file to have
    // been read again.
    m_main->action(QStringLiteral("N4"))->trigger();
    // Back as the file holds it (8 bits; the background detected at load).
    QVERIFY(ws.sourceWindow->picture() == greyPicture());
    QVERIFY(!ws.Display.backgroundIsBlack);
    QCOMPARE(ws.LoadedPixelFormat, sift::PixelFormat::Bit8);

    // The file has gone: the error box, and the source window stays empty.
    QFile::remove(path);
    m_main->restorePicture();
    QCOMPARE(m_log->entries().size(), 1);
    QVERIFY(ws.sourceWindow->pictureEmpty());
}

void PictureFilesTest::restoreBufferAndTrueColour()
{
    Workspace& ws = m_main->workspace();
    PictureWindow* source = ws.sourceWindow;
    // Restoring fails while nothing has been saved to the buffer.
    QVERIFY(!source->restoreFromRestoreBuffer()); // no buffer yet
    source->setPicture(testPicture24(300, 200, true));
    QVERIFY(ws.numberWindow->saveToRestoreBuffer()); // any window's services act on the source
    // The buffer size after saving the 300 by 200 picture is taken as the reference for the
    // smaller save.
    const std::size_t large = ws.RestoreBuffer->size();
    const sift::Picture small = greyPicture();
    source->setPicture(small);
    QVERIFY(source->saveToRestoreBuffer());
    QCOMPARE(ws.RestoreBuffer->size(), large); // written over from the start, not truncated
    source->setPicture(testPicture24(5, 5, false));
    // Restore returns exactly the small grey picture, so the buffer keeps that picture's own size
    // and format even though its storage stayed large.
    QVERIFY(source->restoreFromRestoreBuffer());
    QVERIFY(source->picture() == small);

    // The source holds the 8-bit grey picture here, so converting it through the length window
    // returns true and leaves it at 24 bits.
    QVERIFY(ws.lengthWindow->ensureTrueColour());
    QCOMPARE(source->picture().format(), sift::PixelFormat::Bit24);
    // A second conversion returns false, because the picture is already 24-bit.
    QVERIFY(!source->ensureTrueColour());

    source->clearRestoreBuffer();
    QVERIFY(ws.RestoreBuffer->empty());
    // None of the buffer or conversion calls logs a message.
    QVERIFY(m_log->entries().isEmpty());
}

// Creates the application object and runs every private slot of the test class.
QTEST_MAIN(PictureFilesTest)
#include "picture_files_test.moc"
