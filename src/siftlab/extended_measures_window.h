#pragma once

#include "analysis/shape_measures.h"

#include <QAbstractTableModel>
#include <QObject>
#include <QWidget>

#include <cstdint>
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

    void setMeasures(std::vector<sift::ShapeMeasures> shapes);
    const std::vector<sift::ShapeMeasures>& measures() const { return m_shapes; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<sift::ShapeMeasures> m_shapes;
};

/// The extended measures window (ExtendedMeasuresWindow, "Расширенные измерения"): the grid
/// ExtendedGrid over a ShapeMeasuresModel and the button SaveCsv "Сохранить CSV...", which writes the
/// table as sift::shapeMeasuresCsv gives it (the columns the command line's --measures extended adds).
class ExtendedMeasuresWindow : public QWidget {
    Q_OBJECT
public:
    explicit ExtendedMeasuresWindow(QWidget* parent = nullptr);

    void setMeasures(std::vector<sift::ShapeMeasures> shapes);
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

/// The results table's extended measures: the shape measures an analysis computed beside the table,
/// kept with the particles' label positions of that moment, and the results grid's pop-up entry NExtended
/// "Расширенные измерения..." that shows them in an ExtendedMeasuresWindow. The measures belong to the
/// table while the workspace's label positions are the same (a new analysis or a loaded results file
/// changes them; a change of units does not); otherwise the entry is disabled.
class ExtendedMeasures : public QObject {
    Q_OBJECT
public:
    /// Adds the entry to popup; main gives the workspace's label positions.
    ExtendedMeasures(ToolHost& main, QMenu& popup, QWidget* windowParent);

    /// The measures of the particles of the table just made (particle n in element n - 1).
    void set(std::vector<sift::ShapeMeasures> shapes);
    /// Whether the kept measures are those of the current table.
    bool current() const;
    QAction* NExtended() const { return m_action; }
    /// Shows the window with the measures (made on first use); nothing when they are not current.
    void show();
    ExtendedMeasuresWindow* window() const { return m_window; }

private:
    ToolHost& m_main;
    QWidget* m_windowParent;
    QAction* m_action;
    ExtendedMeasuresWindow* m_window = nullptr;
    std::vector<sift::ShapeMeasures> m_shapes;
    std::vector<int32_t> m_labelX;
    std::vector<int32_t> m_labelY;
};

} // namespace siftlab
