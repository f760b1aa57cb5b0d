#pragma once

#include "form_storage.h"
#include "workspace.h"

#include <QHash>
#include <QMainWindow>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QToolBar;
class PictureDialog;
class TGridForm;
class UnsavedResults;
class TPicForm;

/// The main window of siftlab: the multiple-document frame with the menu, the toolbar band
/// (with the zoom and resolution boxes), the status bar of four panels and the four standing
/// document windows. It owns the Workspace.
///
/// Commands are the menu handlers N...Click; each toolbar button runs the menu item it is bound
/// to. Commands whose work belongs to tool windows not yet in the program check their guards
/// (message boxes) and then do nothing more; each is its own slot so the tool window plugs in
/// there.
///
/// Status bar: panel 0 the progress bar, 1 the percentage, 2 the memory indicator, 3 messages
/// and the long part of "short|long" hints.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    /// The frame caption, also the first text of the message panel.
    static const QString kCaption;

    /// FormCreate: builds the frame, installs the hint handler, probes the scanner layer and
    /// shows the memory indicator. The document windows come with createStandingWindows().
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    Workspace& workspace() { return m_ws; }
    QMdiArea* mdiArea() const { return m_mdi; }

    /// Start-up: creates ResultsWindow, NumberWindow, LengthWindow and SourceWindow in this
    /// order with their captions and tags; the length and number windows lose their
    /// picture-changing menu items.
    void createStandingWindows();
    /// Restores section "main" (the filter indices of the picture dialogs and ShowLogoScreen).
    void restoreSettings();
    /// The settings of section "main".
    FormStorage& storage() { return *m_storage; }

    /// A menu item (QAction) by its object name: "NOpen", "NGrMuka", ...
    QAction* action(const QString& name) const;
    /// A menu by its object name: "NFile", "NImage", "NIzmer", "NOption", "NWin", "NHelp".
    QMenu* menuByName(const QString& name) const;
    QComboBox* zoomBox() const { return m_zoomBox; }
    QComboBox* dpiBox() const { return m_dpiBox; }
    QProgressBar* progressBar() const { return m_pbar; }
    /// Status bar panel 1, 2 or 3 (panel 0 is the progress bar).
    QLabel* panel(int index) const;
    PictureDialog* openPictureDialog() const { return m_openDialog; }
    PictureDialog* savePictureDialog() const { return m_saveDialog; }
    /// Whether the results were kept (saved, exported, handed on) since they were measured.
    UnsavedResults* unsavedResults() const { return m_unsavedResults; }

    /// The active document window (the current one when the application itself is inactive).
    QMdiSubWindow* activeDocument() const;
    /// The active document window when it is an image window, else null.
    TPicForm* activeImageWindow() const;
    /// Restores a minimised document window and makes it the active one.
    void bringToFront(QMdiSubWindow* window);
    /// Ctrl+1 ... Ctrl+4: SourceWindow, LengthWindow, NumberWindow, ResultsWindow.
    void showStandingWindow(int digit);

    // Frame handlers.
    void DHint(const QString& longHint);
    void SetMenu(int tag);
    void TileForm();
    void ZoomBox1Select(int index);
    void DpiBox1Select(int index);
    void SetPosition(int index);
    /// The keyboard of the frame, the zoom box and the resolution box. Returns whether it took the key.
    bool FormKeyDown(QKeyEvent* event);
    /// Puts an image window's menu in the place of the frame's "Изображени&е" (null: the frame's own).
    void mergeImageMenu(TPicForm* window);

    // Long operations: the status bar conventions every engine follows (see StatusProgress).
    void BeginProgress(long max, bool cancellable);
    void StepProgress();
    /// Moves the progress bar to a position and shows its percentage (no event processing).
    void showProgress(long position);
    void EndProgress();
    void ShowElapsedTime(uint32_t milliseconds);
    void ShowMemoryStatus();

    // Picture files.
    /// Loads a picture file into SourceWindow (the format by the extension) without touching the
    /// workspace. Throws std::exception (sift::ImageError) with a message for the user.
    void LoadIntoSourcePicture(const QString& fileName);
    /// Open without the dialog: closes what is shown, loads the file, registers it, detects the
    /// background. Returns false (after the error box) when the file cannot be read.
    bool openPictureFile(const QString& fileName);

public Q_SLOTS:
    void NOpenClick();
    void NSaveClick();
    void N4Click();
    void NHistClick();
    void NCloseClick();
    void NExportClick();
    void NScanClick();
    void NSelectClick();
    void NExitClick();
    void N1BitClick();
    void NContClick();
    void NGrMukaClick();
    void NGrGrainClick();
    void NNedodirClick();
    void NGrFlourNFClick();
    void NGrGrNFClick();
    void NNedodirNFClick();
    void NObolClick();
    void NAlbumClick();
    void NIzOptClick();
    void NUnityClick();
    void N7Click();
    void NCascadeClick();
    void NTileClick();
    void NAboutClick();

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
    void saveActivePicture(TPicForm* window);
    /// "Сохранить как..." with the results window active: the results file. True when written.
    bool saveResults();
    void rereadAfterSaving(const QString& fileName);
    void setZoomAfterAnalysis();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption, const QKeySequence& shortcut,
        const QString& hint, void (TMainForm::*handler)());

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
    // Last member: its destructor writes section "main" while the controls still exist.
    std::unique_ptr<FormStorage> m_storage;
};
