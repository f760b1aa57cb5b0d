/*
 * Builds two matching groups, maximum and minimum, each with an editable value plus arrows and a
 * read-only step plus its own arrows. prepare() stores the limits and separator and refills all
 * four edits before each showing. The value arrows move the shown number through
 * sift::stepNewMaximum and sift::stepNewMinimum. On OK, done() parses both edits and keeps the
 * dialog open if either is not a number; on Cancel it resets the results to the limits.
 */
#include "chart_filter_window.h"

#include "widgets/messages.h"
#include "widgets/up_down.h"

#include "stats/number_format.h"
#include "stats/value_filter.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace histogram {

ChartFilterWindow::ChartFilterWindow(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName("FForm");
    setWindowTitle("Фильтр");
    auto* layout = new QVBoxLayout(this);
    // Builds one group and hands the new widgets back through the reference parameters, so both
    // groups come from the same code.
    auto group = [&](const char* title, QLineEdit*& edit, widgets::UpDown*& arrows, QLineEdit*& stepEdit,
                     widgets::UpDown*& stepArrows, const char* name) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        edit = new QLineEdit(box);
        edit->setObjectName(QString("Edit") + name);
        arrows = new widgets::UpDown(widgets::UpDown::compact(), box);
        arrows->setObjectName(QString("U") + name);
        arrows->setRange(-1000, 1000);
        stepEdit = new QLineEdit(box);
        stepEdit->setObjectName(QString("Edit") + name + "H");
        // The step changes only through its arrows, never by typing.
        stepEdit->setReadOnly(true);
        stepArrows = new widgets::UpDown(widgets::UpDown::compact(), box);
        stepArrows->setObjectName(QString("U") + name + "H");
        stepArrows->setRange(1, 99);
        // Position 20 matches the 0.2 default of m_maxStep and m_minStep (20 / 100), so the two
        // must be changed together.
        stepArrows->setPosition(20);
        grid->addWidget(new QLabel("Новое значение:", box), 0, 0);
        grid->addWidget(edit, 0, 1);
        grid->addWidget(arrows, 0, 2);
        grid->addWidget(new QLabel("Шаг:", box), 1, 0);
        grid->addWidget(stepEdit, 1, 1);
        grid->addWidget(stepArrows, 1, 2);
        layout->addWidget(box);
    };
    group("Максимум", EditMax, UMax, EditMaxH, UMaxH, "Max");
    group("Минимум", EditMin, UMin, EditMinH, UMinH, "Min");
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton("ОК", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton("Отмена", this);
    Button2->setObjectName("Button2");
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // Before prepare() runs, m_separator is still '.'.
    showNumber(EditMaxH, m_maxStep);
    showNumber(EditMinH, m_minStep);
    connect(UMax, &widgets::UpDown::clicked, this, [this](bool up) {
        bool ok = false;
        const double shown = number(EditMax, &ok);
        // Text that does not parse leaves the edit as it is.
        if (!ok)
            return;
        // When the helper returns no value, no step is made and the edit keeps its text.
        if (const auto next = sift::stepNewMaximum(shown, m_maxStep, m_upperLimit, up))
            showNumber(EditMax, *next);
    });
    connect(UMin, &widgets::UpDown::clicked, this, [this](bool up) {
        bool ok = false;
        const double shown = number(EditMin, &ok);
        if (!ok)
            return;
        if (const auto next = sift::stepNewMinimum(shown, m_minStep, m_lowerLimit, up))
            showNumber(EditMin, *next);
    });
    // The step edits show the step in hundredths; the arrows keep it between 0.01 and 0.99.
    connect(UMaxH, &widgets::UpDown::clicked, this, [this](bool) {
        // For example, position 35 gives a step of 0.35.
        m_maxStep = UMaxH->position() / 100.0;
        showNumber(EditMaxH, m_maxStep);
    });
    connect(UMinH, &widgets::UpDown::clicked, this, [this](bool) {
        m_minStep = UMinH->position() / 100.0;
        showNumber(EditMinH, m_minStep);
    });
}

void ChartFilterWindow::prepare(double lowerLimit, double upperLimit, char separator)
{
    m_separator = separator;
    m_lowerLimit = lowerLimit;
    m_upperLimit = upperLimit;
    showNumber(EditMax, upperLimit);
    showNumber(EditMin, lowerLimit);
    showNumber(EditMaxH, m_maxStep);
    showNumber(EditMinH, m_minStep);
    // Centres the dialog over its parent's geometry.
    if (parentWidget())
        move(parentWidget()->geometry().center() - rect().center());
}

double ChartFilterWindow::number(QLineEdit* edit, bool* ok) const
{
    QString text = edit->text().trimmed();
    // A comma is accepted as the decimal point whatever the separator, so "1,5" reads as 1.5.
    text.replace(',', '.');
    return text.toDouble(ok);
}

void ChartFilterWindow::showNumber(QLineEdit* edit, double value)
{
    edit->setText(QString::fromStdString(sift::formatGeneral(sift::roundTo(value, 10), m_separator)));
}

void ChartFilterWindow::done(int result)
{
    if (result == QDialog::Accepted) {
        bool okMin = false;
        bool okMax = false;
        const double lo = number(EditMin, &okMin);
        const double hi = number(EditMax, &okMax);
        // Returning without calling QDialog::done() keeps the dialog open so the entry can be
        // corrected, and the previous results stay as they were.
        if (!okMin || !okMax) {
            widgets::Messages::info(this, "Фильтр", "Новое значение должно быть числом.");
            return;
        }
        m_newMinimum = lo;
        m_newMaximum = hi;
    } else {
        // Cancel or closing reports the unchanged limits, so the caller sees no new range.
        m_newMinimum = m_lowerLimit;
        m_newMaximum = m_upperLimit;
    }
    QDialog::done(result);
}

} // namespace histogram
