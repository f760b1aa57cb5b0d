#pragma once

#include "analysis/shape_measures.h"
#include "base/progress.h"

#include <QAbstractTableModel>
#include <QObject>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QPushButton;
class QTableView;

namespace siftlab {

class ToolHost;

/// The shape measures of a list of particles as a read-only table: the particle number, then the six
/// measures in pixels as text writes them (sift::shapeMeasureText).
class ShapeMeasuresModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ShapeMeasuresModel(QObject* parent = nullptr);

    void setMeasures(sift::ShapeRows shapes);
    const sift::ShapeRows& measures() const { return m_shapes; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    sift::ShapeRows m_shapes;
};

/// The extended measures window (ExtendedMeasuresWindow, "Расширенные измерения"): the grid
/// ExtendedGrid over a ShapeMeasuresModel and the button SaveCsv "Сохранить CSV...", which writes the
/// table as sift::shapeMeasuresCsv gives it (the columns the command line's --measures extended adds).
class ExtendedMeasuresWindow : public QWidget {
    Q_OBJECT
public:
    explicit ExtendedMeasuresWindow(QWidget* parent = nullptr);

    void setMeasures(sift::ShapeRows shapes);
    ShapeMeasuresModel& model() const { return *m_model; }
    QTableView* grid() const { return m_grid; }
    QPushButton* saveButton() const { return m_save; }

    /// Asks for a file name and saves there.
    void saveAs();
    /// Writes the table to path (all or nothing); false, after an error box, when it cannot.
    bool saveCsv(const QString& path);

private:
    ShapeMeasuresModel* m_model;
    QTableView* m_grid;
    QPushButton* m_save;
};

/// The results table's extended measures: the shape measures of the particles of the table an analysis
/// just made, kept with the particles' label positions of that moment, and the results grid's pop-up
/// entry NExtended "Расширенные измерения..." that shows them in an ExtendedMeasuresWindow. They belong
/// to the table while the workspace's label positions are the same (a new analysis or a loaded results
/// file changes them; a change of units does not); otherwise the entry is disabled.
///
/// An analysis does not compute them: it leaves a way to compute them (its engine again on a copy of
/// the picture it analysed), which runs on the document's worker thread, with progress and Esc, the
/// first time the window is asked for. Most tables are never looked at this way, and on a picture of a
/// million particles they cost about as much as the analysis itself.
class ExtendedMeasures : public QObject {
    Q_OBJECT
public:
    /// Computes the measures, particle n in element n - 1; empty when the progress stopped it.
    using Compute = std::function<sift::ShapeRows(sift::Progress&)>;

    /// Adds the entry to popup; main gives the workspace's label positions and the worker.
    ExtendedMeasures(ToolHost& main, QMenu& popup, QWidget* windowParent);

    /// The measures of the particles of the table just made: computed by compute on first use.
    void set(Compute compute);
    /// Drops the measures and the way to compute them (the table they belonged to is gone).
    void clear();
    /// Whether the kept measures, or the way to compute them, belong to the current table.
    bool current() const;
    /// Whether the measures are computed (they are once the window has been shown).
    bool computed() const { return !m_shapes.empty(); }
    QAction* NExtended() const { return m_action; }
    /// The measures of the current table, computed first if need be (on the worker, with progress);
    /// nullptr when they are not current or the computation was stopped or failed (after a message).
    const sift::ShapeRows* measures();
    /// Shows the window with the measures (computing them first if need be; a stopped computation shows
    /// nothing); nothing when they are not current.
    void show();
    ExtendedMeasuresWindow* window() const { return m_window; }

private:
    ToolHost& m_main;
    QWidget* m_windowParent;
    QAction* m_action;
    ExtendedMeasuresWindow* m_window = nullptr;
    Compute m_compute;
    sift::ShapeRows m_shapes;
    std::vector<int32_t> m_labelX;
    std::vector<int32_t> m_labelY;
};

} // namespace siftlab
