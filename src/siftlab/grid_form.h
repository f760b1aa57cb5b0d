#pragma once

#include <QMdiSubWindow>

class QTableView;
class ResultsTableModel;
class TMainForm;

/// The results table window (ResultsWindow, tag 10): the grid Grid1 over the results table.
/// Closing it only minimises it; Ctrl+1 ... Ctrl+4 switch between the standing windows.
class TGridForm : public QMdiSubWindow {
    Q_OBJECT
public:
    TGridForm(TMainForm& main, QWidget* parent = nullptr);

    int tag() const { return 10; }
    QTableView* grid() const { return m_grid; }
    ResultsTableModel& model() const { return *m_model; }

    /// The reset of the results table: 2 rows, 5 columns, every cell empty, columns sized.
    void resetTable();
    /// Sizes the columns to share the client width: w = client width / column count; when
    /// w > 6 every column gets w - 5, otherwise the widths stay.
    void AutoSizeGridColumns();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FormKeyDown(QKeyEvent* event);

    TMainForm& m_main;
    QTableView* m_grid;
    ResultsTableModel* m_model;
};
