#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

namespace siftlab {

class ResultsTableModel;

/// Whether the results table holds measurements the user has not kept yet. Every change of the
/// table marks its results as new when the table then holds data (and as nothing to keep when it
/// is empty), except changes made inside a UnitsChange (the same measurements in other units).
/// Saving, exporting and handing the results on to the histogram program keep them.
///
/// Before the program ends with new results, ask() puts the question "Сохранить результаты?"
/// with Да / Нет / Отмена.
class UnsavedResults : public QObject {
    Q_OBJECT
public:
    enum class Answer { Save, Discard, Cancel };

    UnsavedResults(ResultsTableModel& model, QObject* parent);

    bool unsaved() const { return m_unsaved; }
    /// The results were saved, exported or handed on.
    void markKept() { m_unsaved = false; }

    /// Shows the question (or asks the responder) and returns the answer.
    static Answer ask(QWidget* parent);

    /// Answers the question in place of the user (tests); an empty responder shows the box again.
    /// The responder gets the caption and the text of the question.
    using Responder = std::function<Answer(const QString& caption, const QString& text)>;
    static void setResponder(Responder responder);

    /// While one lives, changes of the table do not change the state (unit conversions).
    class UnitsChange {
    public:
        explicit UnitsChange(UnsavedResults& results)
            : m_results(results)
        {
            ++m_results.m_quiet;
        }
        ~UnitsChange() { --m_results.m_quiet; }
        UnitsChange(const UnitsChange&) = delete;
        UnitsChange& operator=(const UnitsChange&) = delete;

    private:
        UnsavedResults& m_results;
    };

private:
    void tableChanged();

    ResultsTableModel& m_model;
    bool m_unsaved = false;
    int m_quiet = 0;
};

} // namespace siftlab
