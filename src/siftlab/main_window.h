#pragma once

#include "journal/journal.h"
#include "picture_dialog.h"
#include "tool_host.h"
#include "widgets/form_storage.h"
#include "workspace.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QToolBar;

namespace siftlab {

class JournalWindow;
class ResultsWindow;
class UnsavedResults;
class PictureWindow;
class ScannerCommands;

/// The main window of siftlab: the multiple-document frame with the menu, the toolbar band
/// (with the zoom and resolution boxes), the status bar of four panels and the four standing
/// document windows. It owns the Workspace.
///
/// Commands are slots, one per menu item; each toolbar button runs the menu item it is bound
/// to. Commands whose work belongs to tool windows not yet in the program check their guards
/// (message boxes) and then do nothing more; each is its own slot so the tool window plugs in
/// there.
///
/// Status bar: panel 0 the progress bar, 1 the percentage, 2 the memory indicator, 3 messages
/// and the long part of "short|long" hints.
class MainWindow : public QMainWindow, public ToolHost {
    Q_OBJECT
public:
    /// The frame caption, also the first text of the message panel.
    static const QString kCaption;

    /// Builds the frame, installs the hint handler, probes the scanner layer and
    /// shows the memory indicator. The document windows come with createStandingWindows().
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Workspace& workspace() override { return m_ws; }
    Document& document() override { return m_ws; }
    QWidget* hostWidget() override { return this; }
    QMdiArea* mdiArea() const { return m_mdi; }

    /// Start-up: creates ResultsWindow, NumberWindow, LengthWindow and SourceWindow in this
    /// order with their captions and tags; the length and number windows lose their
    /// picture-changing menu items.
    void createStandingWindows();
    /// Restores section "main" (the filter indices of the picture dialogs and ShowLogoScreen).
    void restoreSettings();
    /// The settings of section "main".
    widgets::FormStorage& storage() { return *m_storage; }

    /// A menu item (QAction) by its object name: "NOpen", "NGrMuka", ...
    QAction* action(const QString& name) const override;
    /// A menu by its object name: "NFile", "NImage", "NIzmer", "NOption", "NWin", "NHelp".
    QMenu* menuByName(const QString& name) const;
    QComboBox* zoomBox() const override { return m_zoomBox; }
    QComboBox* dpiBox() const override { return m_dpiBox; }
    QProgressBar* progressBar() const override { return m_pbar; }
    /// Status bar panel 1, 2 or 3 (panel 0 is the progress bar).
    QLabel* panel(int index) const override;
    PictureDialog* openPictureDialog() const { return m_openDialog; }
    PictureDialog* savePictureDialog() const { return m_saveDialog; }
    /// The scanner commands and the device manager found at start-up.
    ScannerCommands& scanner() const { return *m_scanner; }
    /// Whether the results were kept (saved, exported, handed on) since they were measured.
    UnsavedResults* unsavedResults() const { return m_unsavedResults; }

    /// The active document window (the current one when the application itself is inactive).
    QMdiSubWindow* activeDocument() const;
    /// The active document window when it is an image window, else null.
    PictureWindow* activeImageWindow() const;
    /// Restores a minimised document window and makes it the active one.
    void bringToFront(QMdiSubWindow* window);
    /// Ctrl+1 ... Ctrl+4: SourceWindow, LengthWindow, NumberWindow, ResultsWindow.
    void showStandingWindow(int digit) override;

    // Frame handlers.
    void showHint(const QString& longHint) override;
    void enableCommandsFor(int tag);
    void arrangeStandingWindows();
    void zoomBoxChosen(int index);
    void resolutionBoxChosen(int index);
    void resolutionBoxSelect(int index) override;
    /// The keyboard of the frame, the zoom box and the resolution box. Returns whether it took the key.
    bool handleKey(QKeyEvent* event);
    /// Puts an image window's menu in the place of the frame's "Изображени&е" (null: the frame's own).
    void mergeImageMenu(PictureWindow* window);

    // Long operations: the status bar conventions every engine follows (see StatusProgress).
    void beginProgress(long max, bool cancellable) override;
    void stepProgress();
    /// Moves the progress bar to a position and shows its percentage (no event processing).
    void showProgress(long position) override;
    void endProgress() override;
    void showElapsedTime(uint32_t milliseconds) override;
    void showMemoryStatus() override;

    // Picture files.
    /// Loads a picture file into SourceWindow (the format by the extension) without touching the
    /// workspace. Throws std::exception (sift::ImageError) with a message for the user.
    void loadIntoSourcePicture(const QString& fileName) override;
    /// Open without the dialog: closes what is shown, loads the file, registers it, detects the
    /// background. Returns false (after the error box) when the file cannot be read.
    bool openPictureFile(const QString& fileName);

public Q_SLOTS:
    void openPicture();
    void saveAs();
    /// "Журнал анализов...": the journal window (one, brought to the front when open).
    void showJournal();
    /// The journal in force: key Connection of settings section "journal", else SIFTLAB_JOURNAL,
    /// else the file in the user's data folder.
    QString journalConnection() const;
    /// A key of settings section "journal" (Record, Connection), fallback when missing.
    static QString journalSetting(const char* key, const QString& fallback = {});
    /// Shows an analysis of the journal in the results window (its particles in pixels).
    void openJournalAnalysis(const journal::Analysis& analysis, const std::vector<journal::ParticleRow>& particles);
    void restorePicture();
    void buildHistograms();
    void closePicture();
    void exportResults();
    /// "Протокол...": the analysis report of the results table (ReportDialog).
    void makeReport();
    void scan();
    void selectScanner();
    void exitProgram();
    void binarize();
    void extractContours();
    void analyseFlour();
    void analyseGrain();
    void analyseGroats();
    void analyseFlourFiles();
    void analyseGrainFiles();
    void analyseGroatsFiles();
    void evaluateBran();
    void makeAlbum();
    void editDisplayOptions();
    void changeUnits();
    void editScanOptions();
    void cascadeWindows();
    void tileWindows();
    void showAbout();

public:
    // The image windows' menu (ToolHost): tool windows and quick commands on the source picture.
    void adjustPicture() override;
    void filterPicture() override;
    void invertPicture() override;
    void autoContrast() override;
    void equalizePicture() override;
    void levelBackground() override;
    void refreshImageHints() override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolBars();
    void buildStatusBar();
    void rebuildWindowMenu();
    void documentActivated(QMdiSubWindow* window);
    void saveActivePicture(PictureWindow* window);
    /// "Сохранить как..." with the results window active: the results file. True when written.
    bool saveResults();
    /// Records the results table in the journal as the save dialog's journal fields ask, off the
    /// user-interface thread; a failure is said and leaves the saved file as it is.
    void recordInJournal(const PictureDialog::JournalEntry& entry);
    void rereadAfterSaving(const QString& fileName);
    void setZoomAfterAnalysis();
    /// Shows a tool window of a colour analysis (grain, groats) after the command's guards.
    template <typename Window> void runColourAnalysisWindow();
    /// Shows a window that runs over files (batch, bran): the open dialog, then the window.
    template <typename Window> void runFilesWindow();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
        const QString& hint, void (MainWindow::*handler)());

    Workspace m_ws;
    QMdiArea* m_mdi;
    QHash<QString, QAction*> m_actions;
    QHash<QString, QMenu*> m_menus;
    QMenu* m_windowMenu = nullptr;
    QAction* m_mergedImageMenu = nullptr;
    QComboBox* m_zoomBox = nullptr;
    QComboBox* m_dpiBox = nullptr;
    QProgressBar* m_pbar = nullptr;
    QLabel* m_panels[4] = {};
    PictureDialog* m_openDialog;
    PictureDialog* m_saveDialog;
    UnsavedResults* m_unsavedResults = nullptr;
    long m_progressMax = 0;
    long m_progressPosition = 0;
    bool m_closing = false;
    bool m_tiling = false;
    std::unique_ptr<ScannerCommands> m_scanner;
    QPointer<JournalWindow> m_journalWindow;
    // Last member: its destructor writes section "main" while the controls still exist.
    std::unique_ptr<widgets::FormStorage> m_storage;
};

} // namespace siftlab
