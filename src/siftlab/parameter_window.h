#pragma once

#include "analysis_tool_window.h"

#include "base/param_field.h"

#include <concepts>
#include <vector>

class QSpinBox;
class QGroupBox;

namespace widgets {
class NumberTriple;
}

namespace siftlab {

/// One parameter field without the type of its parameters struct: what the controls need of a
/// sift::ParamField.
struct ParameterField {
    int number; // the <n> of E<n>, UD<n>, TB<n>
    int min;
    int max;
    int upDownMin;
    int defaultValue;
    int editLength;
    int pageStep;
    int minFrom;
    int minOffset;
    int maxFrom;
};

template <typename Params, std::size_t N>
std::vector<ParameterField> parameterFields(const std::array<sift::ParamField<Params>, N>& fields)
{
    std::vector<ParameterField> out;
    for (const auto& f : fields)
        out.push_back({ QString::fromLatin1(f.controls).toInt(), f.min, f.max, f.upDownMin, f.defaultValue,
            f.editLength, f.pageStep, f.minFrom, f.minOffset, f.maxFrom });
    return out;
}

/// How a window shows one field: the group box it stands in (fields with the same group caption
/// share one box, in the order of the fields) and the hints. Spin boxes also get a label.
struct FieldLook {
    QString group; // caption of the group box; empty: no box, the window places the control itself
    QString hint; // hint of the field's controls
    QString groupName = {}; // object name of the group box; "GroupBox<n>" when empty
    QString groupHint = {};
    QString label = {}; // spin boxes: the label's text
    QString labelHint = {};
    bool trackBar = true; // triples: false for an edit and up-down pair (E<n>, UD<n>) alone
};

/// A tool window whose parameters are whole-number fields described once (sift::ParamField): it
/// builds a control for each field, either an edit/up-down/trackbar triple E<n>/UD<n>/TB<n>
/// (widgets::NumberTriple) or a spin box UD<n> with a label, in group boxes above the button row,
/// and gives them
///  - the followed bounds: a field with minFrom (maxFrom) gets the other field's value (+ minOffset)
///    as the lower (upper) bound of its controls whenever that value changes; the controls start
///    with the designed range;
///  - the defaults button: the followed bounds opened to the designed ranges, every field set to its
///    default in the order of the fields, then the followed bounds applied to the new values;
///  - Enter in an edit: the edit copied into its trackbar (NumberTriple), then the preview run when
///    the window has a preview button;
///  - OK: without a run whose result is shown, a run with the trackbars' values as they are; with
///    one, the edits copied into their trackbars and a run only when the parameters differ from
///    those of the run shown (the parameters' operator==); then the window closes with OK. A window
///    without a preview button (the batch windows) copies the edits and runs every time;
///  - Cancel: undoRun() when a run of this opening is shown, then hidden, the settings section
///    restored (so the save on destruction writes back what the window opened with) and closed;
///  - the settings binding: the section with E<n>.Text, TB<n>.Position, UD<n>.Position for each
///    triple (or UD<n>.Value for spin boxes, with UD<n>.MinValue / MaxValue for followed bounds),
///    unless the window names its properties itself.
/// Creating the window clears Applied and refreshes the memory indicator.
class ParameterWindow : public AnalysisToolWindow {
    Q_OBJECT
public:
    enum class Controls { Triples, SpinBoxes };

    ~ParameterWindow() override;

    int fieldCount() const { return int(m_fields.size()); }
    widgets::NumberTriple* triple(int index) const { return m_triples.at(index); }
    QSpinBox* spinBox(int index) const { return m_spinBoxes.at(index); }
    /// The run value of field index: the trackbar's position or the spin box's value.
    int value(int index) const;
    void setValue(int index, int value);

    /// Copies every non-empty edit into its trackbar when it differs.
    void copyEdits();
    void restoreDefaults() override;
    void confirm() override;
    void cancel() override;
    /// The preview: the edits copied, then a run.
    void runPreview();

protected:
    ParameterWindow(ToolHost& main, const Texts& texts, QWidget* parent);

    /// Builds the fields' controls in their group boxes (call once, from the derived constructor).
    void buildFields(std::vector<ParameterField> fields, const QList<FieldLook>& looks, Controls controls);
    /// The group boxes in field order.
    const QList<QWidget*>& fieldGroups() const { return m_groups; }
    /// The settings properties of the fields (see the class comment).
    QStringList fieldProperties() const;
    /// Lays the window out and restores the section: groups in the given order (default: the fields'
    /// group boxes), properties default to fieldProperties().
    void finishFields(const QString& section, const QStringList& properties = {}, const QList<QWidget*>& groups = {});

    /// A run with the values of the controls; records them as the parameters of the run shown.
    virtual void runAnalysis() = 0;
    /// True when the controls' values differ from those of the run shown.
    virtual bool parametersChanged() const = 0;
    /// Cancel's undoing of what the runs of this opening changed (called when Applied).
    virtual void undoRun() { }

    void previewClick() override { runPreview(); }
    void whenClosed() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyFollowedBounds(int changed);
    void setBounds(int index, int minimum, int maximum);

    std::vector<ParameterField> m_fields;
    std::vector<bool> m_trackBars;
    std::vector<widgets::NumberTriple*> m_triples;
    std::vector<QSpinBox*> m_spinBoxes;
    QList<QWidget*> m_groups;
    Controls m_controls = Controls::Triples;
};

/// A parameter window for one core parameters struct: params() reads the controls (fields not in
/// the table keep what completeParams gives them), the last run's parameters are kept for OK's
/// comparison (every field 0 before the first run).
template <typename Params> class ParamsWindow : public ParameterWindow {
public:
    Params params() const
    {
        Params p {};
        for (std::size_t i = 0; i < m_paramFields.size(); ++i)
            m_paramFields[i].set(p, value(int(i)));
        completeParams(p);
        return p;
    }
    const Params& lastParams() const { return m_last; }

protected:
    template <std::size_t N>
    ParamsWindow(ToolHost& main, const Texts& texts, const std::array<sift::ParamField<Params>, N>& fields,
        const QList<FieldLook>& looks, Controls controls, QWidget* parent)
        : ParameterWindow(main, texts, parent)
        , m_paramFields(fields.begin(), fields.end())
    {
        buildFields(parameterFields(fields), looks, controls);
        for (const auto& f : fields)
            f.set(m_last, 0);
    }

    /// Sets what the fields' controls do not hold (check boxes, choices) from the window.
    virtual void completeParams(Params&) const { }
    /// The run itself, with the parameters now recorded as lastParams().
    virtual void run(const Params& params) = 0;

    void runAnalysis() final
    {
        m_last = params();
        run(m_last);
    }
    bool parametersChanged() const override
    {
        // Parameters without equality (a window without a preview runs on every OK) always count
        // as changed.
        if constexpr (std::equality_comparable<Params>)
            return !(params() == m_last);
        else
            return true;
    }

private:
    std::vector<sift::ParamField<Params>> m_paramFields;
    Params m_last {};
};

} // namespace siftlab
