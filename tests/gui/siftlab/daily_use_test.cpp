// What a user meets around the measurements: Qt's standard texts in Russian, the question before
// unsaved results are lost, and where the file dialogs start and what they offer.

#include "gui_test_support.h"
#include "results_fixtures.h"

#include "export_window.h"
#include "units_window.h"
#include "unsaved_results.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTimer>

namespace {

// Two rows of four values. Saved as text, each value is followed by a space and each row ends with
// CRLF, as exitAnswers checks.
const std::vector<std::vector<int>> kRows = { { 100, 57, 5000, 333 }, { 37, 1, 12345, 999 } };

/// Answers the exit question and counts how often it was asked.
class ExitAnswer {
public:
    // Installs a responder that records each question as "caption|text" and answers with the fixed
    // value, so no real message box appears.
    explicit ExitAnswer(UnsavedResults::Answer answer)
    {
        UnsavedResults::setResponder([this, answer](const QString& caption, const QString& text) {
            asked.append(caption + QStringLiteral("|") + text);
            return answer;
        });
    }
    // An empty responder removes this one, so later questions are not answered from a destroyed
    // object.
    ~ExitAnswer() { UnsavedResults::setResponder({}); }
    QStringList asked;
};

} // namespace

class DailyUseTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void standardButtonsAreRussian();
    void saveDialogIsRussian();
    void exitAsksOnlyForUnkeptResults();
    void exitAnswers_data();
    void exitAnswers();
    void openDialogOffersMorePictureFiles();
    void saveDialogsStartBesideTheSourcePicture();

private:
    std::unique_ptr<TempConfig> m_config;
    std::unique_ptr<AnsweringLog> m_log;
    std::unique_ptr<LaunchLog> m_launch;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<QTemporaryDir> m_files;
};

void DailyUseTest::init()
{
    m_config = std::make_unique<TempConfig>();
    m_log = std::make_unique<AnsweringLog>();
    m_launch = std::make_unique<LaunchLog>();
    // The temporary folder and all it holds are deleted when it is reset in cleanup.
    m_files = std::make_unique<QTemporaryDir>();
    m_main = startWithoutSplash(*m_config);
    QVERIFY(QTest::qWaitForWindowExposed(m_main.get()));
}

void DailyUseTest::cleanup()
{
    // The window goes first, while the logs and the config it was started with still exist.
    m_main.reset();
    m_launch.reset();
    m_log.reset();
    m_files.reset();
    m_config.reset();
}

void DailyUseTest::standardButtonsAreRussian()
{
    // The start-up installs Qt's Russian texts, whatever the locale of the test run.
    QDialogButtonBox buttons(QDialogButtonBox::Cancel | QDialogButtonBox::Save | QDialogButtonBox::Open);
    QCOMPARE(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    QCOMPARE(buttons.button(QDialogButtonBox::Save)->text(), QStringLiteral("Сохранить"));
    // Button texts may carry a '&' mnemonic, so it is removed before comparing.
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Да"));
    QCOMPARE(box.button(QMessageBox::No)->text().remove(QLatin1Char('&')), QStringLiteral("Нет"));

    // The program's own icon, drawn from its SVG, for every window without one of its own.
    QVERIFY(!QApplication::windowIcon().isNull());
    // The application icon must offer a 32×32 size.
    QVERIFY(QApplication::windowIcon().availableSizes().contains(QSize(32, 32)));
}

void DailyUseTest::saveDialogIsRussian()
{
    // The real results save dialog: Qt's own file dialog, its buttons in Russian.
    showResults(*m_main, pixelTable(kRows));
    m_main->bringToFront(m_main->workspace().resultsWindow);
    QStringList buttons;
    QStringList filters;
    // The zero timer fires once saveAs has entered the dialog's modal loop. look then polls every
    // 20 ms until the file dialog is the active modal widget.
    QTimer::singleShot(0, [&] {
        std::function<void()> look = [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(20, look);
                return;
            }
            for (QPushButton* b : dialog->findChildren<QPushButton*>())
                buttons << b->text().remove(QLatin1Char('&'));
            filters = dialog->nameFilters();
            // If SIFTLAB_SCREENSHOTS names a folder, the dialog waits 300 ms to be painted, then
            // is grabbed from the primary screen as save_dialog.png.
            const QString folder = qEnvironmentVariable("SIFTLAB_SCREENSHOTS");
            if (!folder.isEmpty()) {
                QTest::qWait(300);
                const QRect area(dialog->mapToGlobal(QPoint(0, 0)), dialog->size());
                QGuiApplication::primaryScreen()
                    ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                    .save(folder + QStringLiteral("/save_dialog.png"));
            }
            // Rejecting the dialog cancels it so that saveAs returns.
            dialog->reject();
        };
        look();
    });
    m_main->saveAs();
    QVERIFY2(buttons.contains(QStringLiteral("Сохранить")), qPrintable(buttons.join(QLatin1Char(','))));
    QVERIFY(buttons.contains(QStringLiteral("Отмена")));
    // Three name filters, the second for comparison files.
    QCOMPARE(filters.size(), 3);
    QVERIFY(filters[1].startsWith(QStringLiteral("Файл сравнения")));
}

// Only the first close, with results never kept, asks the question. Saving, changing units,
// handing to histograms, exporting or resetting the table each leave nothing to ask about.
void DailyUseTest::exitAsksOnlyForUnkeptResults()
{
    ExitAnswer answer(UnsavedResults::Answer::Cancel);
    // Nothing measured: no question.
    QVERIFY(!m_main->unsavedResults()->unsaved());

    showResults(*m_main, pixelTable(kRows));
    QVERIFY(m_main->unsavedResults()->unsaved());
    // Answered Cancel: close is refused and the window stays open.
    QVERIFY(!m_main->close());
    QCOMPARE(answer.asked, QStringList { QStringLiteral("Ситоскопия|Сохранить результаты?") });
    QVERIFY(m_main->isVisible());

    // Saved: kept, also through a change of units afterwards.
    {
        // Answers the save dialog with this path until the scope ends.
        DialogAnswer dialog(m_files->filePath(QStringLiteral("r.txt")));
        m_main->bringToFront(m_main->workspace().resultsWindow);
        m_main->saveAs();
    }
    QVERIFY(QFileInfo::exists(m_files->filePath(QStringLiteral("r.txt"))));
    QVERIFY(!m_main->unsavedResults()->unsaved());
    whenModalShows<UnitsWindow>([](UnitsWindow* d) {
        d->RBmm()->setChecked(true);
        QTest::mouseClick(d->BtnOK(), Qt::LeftButton);
    });
    m_main->changeUnits();
    QVERIFY(!m_main->workspace().UnitsArePixels);
    QVERIFY(!m_main->unsavedResults()->unsaved());

    // New results, then handed on to the histogram program: kept.
    showResults(*m_main, pixelTable(kRows));
    QVERIFY(m_main->unsavedResults()->unsaved());
    m_main->buildHistograms();
    QVERIFY(!m_main->unsavedResults()->unsaved());

    // New results, then exported: kept; a cancelled export keeps nothing.
    showResults(*m_main, pixelTable(kRows));
    whenModalShows<ExportWindow>([](ExportWindow* d) {
        d->RBFile()->setChecked(true);
        d->confirm();
    });
    {
        // An empty path answers the file dialog as cancelled, so the export writes nothing and the
        // results stay unsaved.
        DialogAnswer cancelled { QString() };
        m_main->exportResults();
    }
    QVERIFY(m_main->unsavedResults()->unsaved());
    whenModalShows<ExportWindow>([](ExportWindow* d) {
        d->RBFile()->setChecked(true);
        d->confirm();
    });
    {
        DialogAnswer dialog(m_files->filePath(QStringLiteral("e.dif")));
        m_main->exportResults();
    }
    QVERIFY(!m_main->unsavedResults()->unsaved());

    // A reset table holds nothing to keep.
    showResults(*m_main, pixelTable(kRows));
    showResults(*m_main, sift::ResultsTable());
    QVERIFY(!m_main->unsavedResults()->unsaved());
    // The count is still 1, and the final close succeeds without a question.
    QCOMPARE(answer.asked.size(), 1);
    QVERIFY(m_main->close());
}

void DailyUseTest::exitAnswers_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAs"); // the save dialog's answer; empty: cancelled
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("yes, saved") << int(UnsavedResults::Answer::Save) << "out.txt" << true << true;
    QTest::newRow("yes, save cancelled") << int(UnsavedResults::Answer::Save) << "" << false << false;
    // Saving into a folder that does not exist fails: the program stays open and the results count
    // as unsaved.
    QTest::newRow("yes, save failed") << int(UnsavedResults::Answer::Save) << "no/such/out.txt" << false << false;
    QTest::newRow("no") << int(UnsavedResults::Answer::Discard) << "out.txt" << true << false;
    QTest::newRow("cancel") << int(UnsavedResults::Answer::Cancel) << "out.txt" << false << false;
}

void DailyUseTest::exitAnswers()
{
    QFETCH(int, answer);
    QFETCH(QString, saveAs);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    showResults(*m_main, pixelTable(kRows));
    ExitAnswer exitAnswer { UnsavedResults::Answer(answer) };
    // An empty saveAs becomes an empty target, which the dialog helper treats as a cancel.
    const QString target = saveAs.isEmpty() ? QString() : m_files->filePath(saveAs);
    {
        DialogAnswer dialog(target);
        m_main->exitProgram();
    }
    QCOMPARE(exitAnswer.asked.size(), 1);
    QCOMPARE(m_main->isVisible(), !closes);
    // out.txt in the temporary folder exists only in the rows that saved. The failed row writes
    // under a missing folder instead.
    QCOMPARE(QFileInfo::exists(m_files->filePath(QStringLiteral("out.txt"))), saved);
    if (saved)
        QCOMPARE(readFile(target), QByteArray("100 57 5000 333 \r\n37 1 12345 999 \r\n"));
    QCOMPARE(m_main->unsavedResults()->unsaved(), !saved);
}

void DailyUseTest::openDialogOffersMorePictureFiles()
{
    const QStringList names = m_main->openPictureDialog()->filterNames();
    QCOMPARE(names,
        QStringList({ "Точечный рисунок (*.bmp)", "Jpeg (*.jpg)", "Файлы изображений (*.bmp, *.jpg)",
            "Рисунок PNG (*.png)", "Рисунок TIFF (*.tif, *.tiff)", "Все файлы (*)" }));
}

// Both the results save and the export start their dialogs in the folder of the source picture
// file.
void DailyUseTest::saveDialogsStartBesideTheSourcePicture()
{
    QDir(m_files->path()).mkdir(QStringLiteral("pictures"));
    const QString folder = m_files->filePath(QStringLiteral("pictures"));
    m_main->workspace().SourceFileName = folder + QStringLiteral("/flour.bmp");
    showResults(*m_main, pixelTable(kRows));

    QStringList folders;
    // Records each dialog's starting folder and answers false, so nothing is written.
    PictureDialog::setResponder([&](PictureDialog& d) {
        folders.append(d.directory());
        return false;
    });
    m_main->bringToFront(m_main->workspace().resultsWindow);
    m_main->saveAs();
    whenModalShows<ExportWindow>([](ExportWindow* d) {
        d->RBFile()->setChecked(true);
        d->confirm();
    });
    m_main->exportResults();
    // Without a picture file the export dialog starts in the program's folder, as before.
    m_main->workspace().SourceFileName = QStringLiteral("Сканированный рисунок");
    whenModalShows<ExportWindow>([](ExportWindow* d) {
        d->RBFile()->setChecked(true);
        d->confirm();
    });
    m_main->exportResults();
    PictureDialog::setResponder({});
    QCOMPARE(folders, QStringList({ folder, folder, QCoreApplication::applicationDirPath() }));
}

RESULTS_TEST_MAIN(DailyUseTest)
#include "daily_use_test.moc"
