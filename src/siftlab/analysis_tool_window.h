#pragma once

#include "settings/display_options.h"

#include "analysis/analysis_outcome.h"
#include "base/progress.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sift {
struct ContourResult;
class ResultsTable;
} // namespace sift

namespace widgets {
class FormStorage;
}
class QPushButton;
class QToolButton;

namespace siftlab {

class ToolHost;
class Workspace;

/// What the modal tool windows of the particle analysis share (binarization, flour analysis, the
/// two contour windows): a fixed-size dialog without border icons whose groups stand above a row
/// of the defaults button SBDefault, the preview button, BtnOK and BtnCancel; its settings section
/// restored when it is created and written when it is destroyed (widgets::FormStorage); Esc requests
/// the stop of a run instead of closing; closing by the window system counts as Cancel (during a
/// run it waits for the run to end); the hints of its controls go to the main window's message
/// panel. Runs go through the workspace's BackgroundRun, on a worker thread.
///
/// The window is created for one use, shown with exec() and destroyed by its owner; whenClosed()
/// runs once when the dialog is done (OK or Cancel).
class AnalysisToolWindow : public QDialog {
    Q_OBJECT
public:
    ~AnalysisToolWindow() override;

    QToolButton* SBDefault() const { return m_default; }
    /// The preview button (SB1 or SB2, as the window names it); null in a window without one.
    QToolButton* previewButton() const { return m_preview; }
    QPushButton* BtnOK() const { return m_ok; }
    QPushButton* BtnCancel() const { return m_cancel; }
    widgets::FormStorage& storage() const { return *m_storage; }
    /// True while a run (preview or OK) is going on.
    bool isRunning() const { return m_running; }

    virtual void restoreDefaults() = 0;
    virtual void confirm() = 0;
    virtual void cancel() = 0;
    /// Esc: the stop request of a run.
    void handleKey(QKeyEvent* event);

protected:
    struct Texts {
        QString objectName;
        QString caption;
        QString hint;
        QString previewName; // "SB1" or "SB2"; empty: no preview button
        QString previewHint;
        QString okHint;
        QString cancelHint;
    };
    AnalysisToolWindow(ToolHost& main, const Texts& texts, QWidget* parent);

    /// Lays the groups out above the button row, fixes the size, centres the window on the main
    /// window and restores the settings section (which may move it to its stored place).
    void finish(const QList<QWidget*>& groups, const QString& section, const QStringList& properties);

    /// Whether finish() puts the window at its stored place (the default) or leaves it centred.
    void setRestoresPosition(bool restores) { m_restoresPosition = restores; }

    /// Tool tip and status tip (the long hint of the message panel) of a control.
    static void setHint(QWidget* widget, const QString& hint);

    /// The display options of the workspace, as the engines take them.
    sift::DisplayOptions displayOptions() const;
    /// Enter or Return.
    static bool isEnterKey(QEvent* event);

    /// A run of a contour window: the busy state (controls disabled, NumberWindow's picture
    /// hidden and emptied, the status bar's progress), the engine, then the result in
    /// NumberWindow or the message of an empty or failed run. In every case the label positions
    /// are emptied and ResultsPresent cleared (the rows of the table stay, but no longer count as
    /// results); Applied is set unless the run was cancelled.
    void runContourExtraction(const std::function<sift::ContourResult(sift::Progress&)>& engine);

    /// How a particle analysis window (flour, grain, groats) runs its engine.
    struct ParticleRun {
        QString caption; ///< of the box of an error thrown by the engine
        bool lightColumn = false; ///< the table's titles have the light-area column (groats)
        bool keepNumbersPicture = false; ///< NumberWindow's picture is not emptied before the run (grain)
        /// Caption of "Нет объектов для отображения!" when nothing was found; empty: a run that found
        /// nothing ends as a cancelled one (the engine never reports it).
        QString nothingFoundCaption;
    };
    /// A run of a particle analysis: the busy state (controls disabled, the grid and both pictures
    /// hidden, the status bar's progress), the old pictures and rows gone and the table's titles set,
    /// engine on the run's thread (it keeps its result and answers the outcome), then by the outcome:
    /// Done sets Applied and calls showDone (on this thread) to put the result into the workspace;
    /// nothing found sets Applied and says so; no resources says so and ends as cancelled; cancelled
    /// clears Applied, both pictures and the results. UnitsArePixels is set in every case.
    void runParticleAnalysis(const ParticleRun& run,
        const std::function<sift::AnalysisOutcome(sift::Progress&)>& engine, const std::function<void()>& showDone);

    /// A run over a list of files (the batch windows, bran evaluation, album), defined in
    /// files_run.cpp: the busy state, the status bar's progress 0 ... 100 with Esc, " Файл: n/N" in
    /// panel 2 as work reports it through the counter. A tableRun fills the results table:
    /// ResultsWindow's grid is hidden during the run and fitted to its columns afterwards, and
    /// UnitsArePixels is set at the end.
    /// Shows text in panel `panel` of the status bar from the run's thread or this one; waits until
    /// it is shown, so the text stands while the work it names goes on.
    void showInPanel(int panel, const QString& text);

    void runOverFiles(bool tableRun,
        const std::function<void(
            sift::Progress& progress, const std::function<void(std::size_t, std::size_t)>& counter)>& work);

    /// The end of a table run over files: the table as fill makes it (ResultsPresent set), or the
    /// reset table when there is no fill (nothing measured, or Esc).
    void showFilesTable(const std::function<void(sift::ResultsTable&)>& fill);

    /// Panel 3 during a batch: for each accepted file " W x H Чёрно-белое (1 бит) - path" (1-bit
    /// pictures) or " W x H Цветное (24 бита) - path"; called as the counter is, from the run's thread.
    std::function<void(std::size_t index, int width, int height)> fileDescriber(
        const std::vector<std::string>& paths, bool colour);

    /// The preview button's handler.
    virtual void previewClick() { }
    /// Runs once when the dialog is done, after it has been hidden.
    virtual void whenClosed() { }

    /// The controls' part of the busy state for one scope: every control disabled (the window
    /// itself stays enabled so that Esc reaches it), isRunning() true; afterwards the controls
    /// are enabled again and the focus goes back where it was.
    class Busy {
    public:
        explicit Busy(AnalysisToolWindow& window);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        AnalysisToolWindow& m_window;
        QPointer<QWidget> m_focus;
    };

    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

    ToolHost& m_main;
    Workspace& m_ws;

private:
    void setControlsEnabled(bool enabled);

    QToolButton* m_default;
    QToolButton* m_preview;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_running = false;
    bool m_closed = false;
    bool m_restoresPosition = true;
    std::unique_ptr<widgets::FormStorage> m_storage; // last: its destructor writes the section
};

} // namespace siftlab
