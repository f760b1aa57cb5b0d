#pragma once

#include "imaging/picture.h"

#include <QComboBox>

#include <array>
#include <functional>
#include <optional>

namespace widgets {

/// The colour combo box of the display options: item 0 "Другой..." holds a custom colour chosen
/// in the colour dialog, items 1 ... 20 the twenty named colours. The chosen colour is the
/// property "selected" (a colour with red in the lowest byte, 0 ... 0xFFFFFF), under which the
/// settings store keeps it ("CFill1.Selected").
///
/// Setting a colour that is one of the named ones selects that item; any other colour becomes
/// the custom item's colour and selects it. Values above 0xFFFFFF are not colours and are ignored.
/// Choosing "Другой..." opens the colour dialog with the current colour; its colour is taken,
/// a cancelled dialog leaves the previous choice. selectedByUser is emitted after every choice
/// the user makes in the list (the "Select" event).
class ColourBox : public QComboBox {
    Q_OBJECT
    Q_PROPERTY(uint selected READ selected WRITE setSelected NOTIFY selectedChanged)
public:
    struct NamedColour {
        const char* name;
        sift::Colour colour;
    };
    /// Items 1 ... 20 in their order.
    static const std::array<NamedColour, 20> kNamedColours;
    /// The caption of item 0.
    static const QString kCustomItem;

    explicit ColourBox(QWidget* parent = nullptr);

    uint selected() const;
    void setSelected(uint colour);

    /// What the user chose in the list (index as in the list); opens the colour dialog for item 0.
    void choose(int index);

    /// Answers the colour dialog in place of the user (tests): gets the initial colour, returns
    /// the chosen one or nothing for Cancel. An empty chooser shows the real dialog again.
    using Chooser = std::function<std::optional<sift::Colour>(sift::Colour initial)>;
    static void setChooser(Chooser chooser);

Q_SIGNALS:
    void selectedChanged(uint colour);
    void selectedByUser();

private:
    void setCustomColour(sift::Colour colour);

    int m_committedIndex = 1; // the item whose colour is the chosen one
};

} // namespace widgets
