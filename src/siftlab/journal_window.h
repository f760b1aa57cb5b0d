#pragma once

#include "journal/journal.h"

#include <QWidget>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QTableView;

namespace siftlab {

class JournalTableModel;

/// "Журнал анализов": the analyses of the journal, filtered by sample and date; an analysis's
/// particle table is opened again in the results window, deleted after a question, and the trend
/// of a figure over time for one sample is drawn as a Shewhart chart (TrendWindow).
class JournalWindow : public QWidget {
    Q_OBJECT
public:
    /// open receives an analysis and its particles to show in the results window.
    using Opener = std::function<void(const journal::Analysis&, const std::vector<journal::ParticleRow>&)>;
    JournalWindow(QString connection, Opener open, QWidget* parent = nullptr);
    ~JournalWindow() override;

    /// Reads the list again with the filter of the window; false (said in a message) when the
    /// journal cannot be opened.
    bool refresh();
    const JournalTableModel& model() const { return *m_model; }
    QTableView* table() const { return m_table; }

    void openSelected();
    void deleteSelected();
    void showTrend();
    void exportCsv();

private:
    journal::Journal* journalOrSay();
    journal::Filter filter() const;
    const journal::Analysis* selected() const;

    QString m_connection;
    Opener m_open;
    std::unique_ptr<journal::Journal> m_journal;
    JournalTableModel* m_model;
    QTableView* m_table;
    QComboBox* m_sample;
    QCheckBox* m_period;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QLabel* m_count;
};

} // namespace siftlab
