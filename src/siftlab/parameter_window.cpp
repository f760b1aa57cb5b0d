/*
 * Builds and drives a tool window's whole-number parameter controls. buildFields turns each
 * ParameterField into either a NumberTriple or a labelled QSpinBox, keeping them in vectors
 * indexed like m_fields; consecutive fields with the same group caption share one group box. Each
 * control's valueChanged calls applyFollowedBounds, which moves the bounds of every field whose
 * minFrom or maxFrom names the changed field. value, setValue and setBounds branch on m_controls,
 * so only the vector for the chosen kind of control is filled. confirm, cancel and the Enter
 * filter decide when edits are copied into trackbars and when runAnalysis is called.
 */
#include "parameter_window.h"

#include "tool_host.h"
#include "widgets/form_storage.h"
#include "widgets/number_triple.h"
#include "widgets/up_down.h"
#include "workspace.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QSpinBox>

namespace siftlab {

ParameterWindow::ParameterWindow(ToolHost& main, const Texts& texts, QWidget* parent)
    : AnalysisToolWindow(main, texts, parent)
{
}

ParameterWindow::~ParameterWindow() = default;

void ParameterWindow::buildFields(std::vector<ParameterField> fields, const QList<FieldLook>& looks, Controls controls)
{
    m_fields = std::move(fields);
    m_controls = controls;
    QGroupBox* group = nullptr;
    QGridLayout* grid = nullptr;
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const ParameterField& f = m_fields[i];
        const FieldLook& look = looks.at(qsizetype(i));
        // True only for a triple that has a trackbar; fieldProperties reads this to leave out
        // TB<n>.Position, and it is false for every spin box.
        m_trackBars.push_back(controls == Controls::Triples && look.trackBar);
        if (look.group.isEmpty()) {
            group = nullptr;
        } else if (!group || group->title() != look.group) {
            group = new QGroupBox(look.group, this);
            group->setObjectName(
                look.groupName.isEmpty() ? QStringLiteral("GroupBox%1").arg(f.number) : look.groupName);
            if (!look.groupHint.isEmpty())
                setHint(group, look.groupHint);
            m_groups.append(group);
            if (controls == Controls::Triples)
                new QHBoxLayout(group);
            else
                grid = new QGridLayout(group);
        }
        if (controls == Controls::Triples) {
            widgets::NumberTriple::Setup setup;
            setup.number = f.number;
            setup.minimum = f.min;
            setup.maximum = f.max;
            setup.value = f.defaultValue;
            // Character count of max written in decimal, e.g. max 255 gives 3; maxLength takes the
            // larger of this and editLength.
            const int digits = int(QString::number(f.max).size());
            setup.maxLength = std::max(f.editLength, digits);
            setup.pageStep = f.pageStep;
            setup.hint = look.hint;
            setup.trackBar = look.trackBar;
            auto* triple = new widgets::NumberTriple(
                setup, &m_ws.UpDownDriving, &m_ws.TrackBarDriving, group ? static_cast<QWidget*>(group) : this);
            if (group)
                group->layout()->addWidget(triple);
            // The up-down gets its own lower bound only when upDownMin differs from min; the
            // trackbar keeps min.
            if (f.upDownMin != f.min)
                triple->UD()->setMinimum(f.upDownMin);
            // Fewer characters can be typed than the largest value has: the up-down must still show
            // it in full (a line edit cuts text set from code at its maximum length).
            if (f.editLength < digits)
                triple->E()->setValidator(new QRegularExpressionValidator(
                    QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(f.editLength)), triple->E()));
            // Lets eventFilter catch Enter in this edit.
            triple->E()->installEventFilter(this);
            // Captured by value, so each control updates only the followers of its own field.
            const int index = int(i);
            connect(triple, &widgets::NumberTriple::valueChanged, this, [this, index] { applyFollowedBounds(index); });
            m_triples.push_back(triple);
        } else {
            auto* box = new QSpinBox(group);
            box->setObjectName(QStringLiteral("UD%1").arg(f.number));
            box->setRange(f.min, f.max);
            box->setValue(f.defaultValue);
            box->setSingleStep(1);
            setHint(box, look.hint);
            box->findChild<QLineEdit*>()->setMaxLength(f.editLength);
            auto* label = new QLabel(look.label, group);
            label->setObjectName(QStringLiteral("UD%1_Label").arg(f.number));
            label->setBuddy(box);
            if (!look.labelHint.isEmpty())
                setHint(label, look.labelHint);
            // The code counts an empty grid as one row, so the first label and box land in row 0
            // and each later pair goes on the next free row.
            const int row = grid->rowCount() - (grid->count() == 0 ? 1 : 0);
            grid->addWidget(label, row, 0);
            grid->addWidget(box, row, 1);
            const int index = int(i);
            connect(box, &QSpinBox::valueChanged, this, [this, index] { applyFollowedBounds(index); });
            m_spinBoxes.push_back(box);
        }
    }
}

int ParameterWindow::value(int index) const
{
    return m_controls == Controls::Triples ? m_triples.at(index)->value() : m_spinBoxes.at(index)->value();
}

void ParameterWindow::setValue(int index, int value)
{
    if (m_controls == Controls::Triples)
        m_triples.at(index)->setValue(value);
    else
        m_spinBoxes.at(index)->setValue(value);
}

void ParameterWindow::setBounds(int index, int minimum, int maximum)
{
    if (m_controls == Controls::Triples) {
        widgets::NumberTriple* t = m_triples.at(index);
        t->TB()->setRange(minimum, maximum);
        // The up-down's lower bound never drops below upDownMin, while the trackbar takes minimum
        // as given.
        t->UD()->setRange(std::max(minimum, m_fields.at(index).upDownMin), maximum);
    } else {
        m_spinBoxes.at(index)->setRange(minimum, maximum);
    }
}

void ParameterWindow::applyFollowedBounds(int changed)
{
    // For triples this is the trackbar position, not the edit's text.
    const int v = value(changed);
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const ParameterField& f = m_fields[i];
        // Several fields may follow one field, and a field may follow it for both bounds.
        if (f.minFrom == changed) {
            if (m_controls == Controls::Triples) {
                // E.g. minOffset 1 and the followed value 10 give a lower bound of 11; the upper
                // bound below takes the value with no offset.
                m_triples[i]->TB()->setMinimum(v + f.minOffset);
                m_triples[i]->UD()->setMinimum(v + f.minOffset);
            } else {
                m_spinBoxes[i]->setMinimum(v + f.minOffset);
            }
        }
        if (f.maxFrom == changed) {
            if (m_controls == Controls::Triples) {
                m_triples[i]->TB()->setMaximum(v);
                m_triples[i]->UD()->setMaximum(v);
            } else {
                m_spinBoxes[i]->setMaximum(v);
            }
        }
    }
}

void ParameterWindow::copyEdits()
{
    for (widgets::NumberTriple* t : m_triples)
        t->copyEditToTrackBar();
}

void ParameterWindow::restoreDefaults()
{
    // Open the followed bounds first, so that every default can be reached in any order.
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        const ParameterField& f = m_fields[i];
        // Only fields with a followed bound are reopened; for triples setBounds also keeps the
        // up-down at or above upDownMin.
        if (f.minFrom >= 0 || f.maxFrom >= 0)
            setBounds(int(i), f.min, f.max);
    }
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        setValue(int(i), m_fields[i].defaultValue);
    // Applied after every value is set, so each follower is bounded by its leader's default rather
    // than by an older value.
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        applyFollowedBounds(int(i));
}

void ParameterWindow::runPreview()
{
    copyEdits();
    runAnalysis();
}

void ParameterWindow::confirm()
{
    if (!previewButton()) {
        copyEdits();
        runAnalysis();
    } else if (!m_ws.Applied) {
        runAnalysis();
    } else {
        copyEdits();
        // With a shown run, a run happens only when the controls differ from the recorded
        // parameters.
        if (parametersChanged())
            runAnalysis();
    }
    accept();
}

void ParameterWindow::cancel()
{
    // storage().discardDialog() is called whether or not a run had to be undone.
    if (m_ws.Applied)
        undoRun();
    storage().discardDialog();
}

void ParameterWindow::whenClosed()
{
    m_ws.refreshImageHints();
    m_main.showMemoryStatus();
}

bool ParameterWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in an edit runs the preview (the triple has already copied the edit into its trackbar).
    if (previewButton() && isEnterKey(event)) {
        for (widgets::NumberTriple* t : m_triples) {
            if (watched == t->E()) {
                // During a run the Enter is swallowed without starting a second run; returning
                // true keeps the key from the edit and the dialog.
                if (!isRunning())
                    runPreview();
                return true;
            }
        }
    }
    return AnalysisToolWindow::eventFilter(watched, event);
}

QStringList ParameterWindow::fieldProperties() const
{
    QStringList out;
    if (m_controls == Controls::Triples) {
        // All E properties come first, then TB, then UD; e.g. fields 3 and 5, where 5 has no
        // trackbar, give E3.Text, E5.Text, TB3.Position, UD3.Position, UD5.Position.
        for (const char* pattern : { "E%1.Text", "TB%1.Position", "UD%1.Position" })
            for (std::size_t i = 0; i < m_fields.size(); ++i)
                if (pattern[0] != 'T' || m_trackBars[i])
                    out.append(QString::fromLatin1(pattern).arg(m_fields[i].number));
    } else {
        for (const ParameterField& f : m_fields)
            out.append(QStringLiteral("UD%1.Value").arg(f.number));
        for (const ParameterField& f : m_fields)
            if (f.maxFrom >= 0)
                out.append(QStringLiteral("UD%1.MaxValue").arg(f.number));
        for (const ParameterField& f : m_fields)
            if (f.minFrom >= 0)
                out.append(QStringLiteral("UD%1.MinValue").arg(f.number));
    }
    return out;
}

void ParameterWindow::finishFields(const QString& section, const QStringList& properties, const QList<QWidget*>& groups)
{
    // Empty arguments fall back to the field group boxes and to fieldProperties().
    finish(groups.isEmpty() ? m_groups : groups, section, properties.isEmpty() ? fieldProperties() : properties);
    // No result of this window yet.
    m_ws.Applied = false;
    m_main.showMemoryStatus();
}

} // namespace siftlab
