#pragma once

#include <QMdiSubWindow>

class QAction;
class QMenu;
class QTableView;

namespace siftlab {

class ResultsTableModel;
class ToolHost;
class ExtendedMeasures;

/// The results table window (ResultsWindow, tag 10): the grid Grid1 over the results table.
/// Closing it only minimises it; Ctrl+1 ... Ctrl+4 switch between the standing windows; a double
/// click on a row scrolls the image windows to its particle. The grid's popup menu chooses how
/// the columns are sized: NSize "Выровнять по содержимому" or NSpan "Выровнять по длине окна"
/// (the default), a radio pair.
class ResultsWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    /// The grid shows `model` (the document's results table).
    ResultsWindow(ToolHost& host, ResultsTableModel& model, QWidget* parent = nullptr);

    int tag() const { return 10; }
    QTableView* grid() const { return m_grid; }
    ResultsTableModel& model() const { return *m_model; }

    /// The reset of the results table: 2 rows, 5 columns, every cell empty, columns sized.
    void resetTable();
    /// Sizes the columns. NSpan: w = client width / column count; when w > 6 every column gets
    /// w - 5, otherwise the widths stay. NSize: each column as wide as its widest text (header
    /// included) in the grid's font, plus the grid line and 10 pixels.
    void autoSizeColumns();
    /// The greatest number of characters among the cells of rows 1 onwards; 0 without data rows.
    int longestCellLength() const;

    QMenu* popupMenu() const { return m_popup; }
    QAction* NSize() const { return m_size; }
    QAction* NSpan() const { return m_span; }
    /// The extended measures of the table and the pop-up entry that shows them.
    ExtendedMeasures& extendedMeasures() const { return *m_extended; }
    void fitColumnsToText();
    void spreadColumns();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);

    ToolHost& m_main;
    QTableView* m_grid;
    ResultsTableModel* m_model;
    QMenu* m_popup;
    QAction* m_size;
    QAction* m_span;
    ExtendedMeasures* m_extended;
};

} // namespace siftlab
