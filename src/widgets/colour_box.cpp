/*
 * A combo box whose item data holds each colour as a uint: item 0 carries the custom colour, and
 * items 1 onward carry the named table. The user's choice goes through choose(), which for item 0
 * asks the chooser or the colour dialog and ends in setSelected(). m_committedIndex remembers the
 * item whose colour currently counts, and every index change re-emits selectedChanged with
 * selected().
 */
#include "widgets/colour_box.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>

namespace widgets {

namespace {

// One chooser is shared by all boxes; it stays empty until setChooser() is called, and while empty
// choose() shows the real dialog.
ColourBox::Chooser& chooser()
{
    static ColourBox::Chooser instance;
    return instance;
}

QColor toQColor(sift::Colour c)
{
    return QColor(sift::colourRed(c), sift::colourGreen(c), sift::colourBlue(c));
}

QIcon swatch(sift::Colour colour)
{
    QPixmap pixmap(24, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(toQColor(colour));
    painter.drawRect(0, 0, pixmap.width() - 1, pixmap.height() - 1);
    return QIcon(pixmap);
}

constexpr sift::Colour kMaxColour = 0xFFFFFF;

} // namespace

const std::array<ColourBox::NamedColour, 20> ColourBox::kNamedColours { {
    { "Черный", sift::makeColour(0, 0, 0) },
    { "Бордовый", sift::makeColour(128, 0, 0) },
    { "Зеленый", sift::makeColour(0, 128, 0) },
    { "Оливковый", sift::makeColour(128, 128, 0) },
    { "Темно-синий", sift::makeColour(0, 0, 128) },
    { "Фиолетовый", sift::makeColour(128, 0, 128) },
    { "Бирюзовый", sift::makeColour(0, 128, 128) },
    { "Темно-серый", sift::makeColour(128, 128, 128) },
    { "Светло-серый", sift::makeColour(192, 192, 192) },
    { "Красный", sift::makeColour(255, 0, 0) },
    { "Светло-зеленый", sift::makeColour(0, 255, 0) },
    { "Желтый", sift::makeColour(255, 255, 0) },
    { "Синий", sift::makeColour(0, 0, 255) },
    { "Сиреневый", sift::makeColour(255, 0, 255) },
    { "Голубой", sift::makeColour(0, 255, 255) },
    { "Белый", sift::makeColour(255, 255, 255) },
    { "Валюта", sift::makeColour(192, 220, 192) },
    { "Небесный", sift::makeColour(166, 202, 240) },
    { "Кремовый", sift::makeColour(255, 251, 240) },
    { "Серый", sift::makeColour(160, 160, 164) },
} };

const QString ColourBox::kCustomItem = QStringLiteral("Другой...");

ColourBox::ColourBox(QWidget* parent)
    : QComboBox(parent)
{
    setIconSize(QSize(24, 14));
    addItem(swatch(0), kCustomItem, uint(0));
    for (const NamedColour& c : kNamedColours)
        addItem(swatch(c.colour), QString::fromUtf8(c.name), uint(c.colour));
    // Index 1 is the first named colour, matching the default of 1 in m_committedIndex.
    setCurrentIndex(1);
    setMaxVisibleItems(count());
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Item 0 picked in the list counts only once the colour dialog has given a colour.
        if (index > 0)
            m_committedIndex = index;
        Q_EMIT selectedChanged(selected());
    });
    // activated: only the user's choices, never setCurrentIndex from code.
    connect(this, &QComboBox::activated, this, &ColourBox::choose);
}

void ColourBox::setChooser(Chooser c)
{
    chooser() = std::move(c);
}

uint ColourBox::selected() const
{
    // With no current item (-1), item 0's colour is reported.
    const int index = currentIndex() < 0 ? 0 : currentIndex();
    return itemData(index).toUInt();
}

void ColourBox::setSelected(uint colour)
{
    if (colour > kMaxColour)
        return;
    // Item 0 is skipped, so any colour in the named table selects its named item; e.g.
    // makeColour(255, 0, 0) selects index 10.
    for (int i = 1; i < count(); ++i) {
        if (itemData(i).toUInt() == colour) {
            setCurrentIndex(i);
            return;
        }
    }
    setCustomColour(colour);
    m_committedIndex = 0;
    // setCurrentIndex(0) while already at 0 fires no currentIndexChanged, so the new custom colour
    // is announced by hand.
    if (currentIndex() == 0)
        Q_EMIT selectedChanged(colour);
    else
        setCurrentIndex(0);
}

void ColourBox::setCustomColour(sift::Colour colour)
{
    setItemData(0, uint(colour));
    setItemIcon(0, swatch(colour));
}

void ColourBox::choose(int index)
{
    if (index == 0) {
        // The dialog starts from the colour that currently counts, not from item 0, which the list
        // has just moved to.
        const sift::Colour initial = sift::Colour(itemData(m_committedIndex).toUInt());
        std::optional<sift::Colour> picked;
        if (chooser()) {
            picked = chooser()(initial);
        } else {
            const QColor c = QColorDialog::getColor(toQColor(initial), this);
            if (c.isValid())
                picked = sift::makeColour(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue()));
        }
        // Masking keeps a chooser's answer within 0 ... 0xFFFFFF so setSelected does not drop it;
        // Cancel puts the list back on the committed item.
        if (picked)
            setSelected(*picked & kMaxColour);
        else
            setCurrentIndex(m_committedIndex);
    } else if (index > 0 && index < count()) {
        setCurrentIndex(index);
    }
    // Emitted after a cancelled dialog too, since the user did make a choice in the list.
    Q_EMIT selectedByUser();
}

} // namespace widgets
