/*
 * Builds a group-box row with a threshold method list, an "Авто" button and a level label, and
 * turns a picture's automatic brightness split into a level. Each list item carries its enum as
 * int data, which method() reads back. chooseLevel gets a split from sift::autoLevel, maps it by
 * background colour, clamps it and writes both numbers to the label. The constructor does not
 * connect the button.
 */
#include "auto_level_row.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace siftlab {

namespace {

void setHint(QWidget* widget, const QString& hint)
{
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
}

} // namespace

AutoLevelRow::AutoLevelRow(QWidget* window)
    : QGroupBox(QStringLiteral(" Автоматический уровень"), window)
{
    setObjectName(QStringLiteral("GroupBoxAuto"));
    m_method = new QComboBox(this);
    m_method->setObjectName(QStringLiteral("CBAutoMethod"));
    for (sift::AutoThresholdMethod m :
        { sift::AutoThresholdMethod::Otsu, sift::AutoThresholdMethod::Triangle, sift::AutoThresholdMethod::Valley })
        m_method->addItem(QString::fromUtf8(sift::autoThresholdMethodTitle(m)), int(m));
    setHint(m_method,
        QStringLiteral("Способ выбора уровня по гистограмме яркости: Оцу, треугольник (редкие частицы на "
                       "фоне), впадина между двумя вершинами."));
    m_button = new QPushButton(QStringLiteral("Авто"), this);
    m_button->setObjectName(QStringLiteral("SBAuto"));
    setHint(m_button, QStringLiteral("Установить уровень распознавания по гистограмме яркости изображения."));
    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("LAutoLevel"));
    // The label is sized for its widest text, with two three-digit numbers, so the row does not
    // reflow as the text changes.
    m_label->setMinimumWidth(m_label->fontMetrics().horizontalAdvance(QStringLiteral("Уровень: 255, порог 255")));
    auto* row = new QHBoxLayout(this);
    row->addWidget(m_method);
    row->addWidget(m_button);
    row->addWidget(m_label, 1);
    // The row goes just before the last item of the window's column. A window without a vertical
    // box layout gets no placement here. An empty column gives index -1, which Qt treats as
    // append.
    if (auto* column = qobject_cast<QVBoxLayout*>(window->layout()))
        column->insertWidget(column->count() - 1, this);
}

sift::AutoThresholdMethod AutoLevelRow::method() const
{
    return sift::AutoThresholdMethod(m_method->currentData().toInt());
}

std::optional<int> AutoLevelRow::chooseLevel(
    const sift::Picture& picture, const sift::DisplayOptions& display, int lowest, int highest)
{
    const std::optional<int> split = sift::autoLevel(picture, method());
    if (!split) {
        m_label->setText(QStringLiteral("Уровень: не найден"));
        return std::nullopt;
    }
    // Example: split 100 on a white background gives 254 - 100 = 154, then the clamp. Split 255 on
    // white gives -1, which rises to lowest.
    const int level = std::clamp(display.backgroundIsBlack ? *split : 254 - *split, lowest, highest);
    m_label->setText(QStringLiteral("Уровень: %1, порог %2").arg(*split).arg(level));
    return level;
}

} // namespace siftlab
