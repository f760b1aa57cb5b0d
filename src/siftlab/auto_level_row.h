#pragma once

#include "analysis/auto_threshold.h"
#include "base/display_values.h"
#include "imaging/picture.h"

#include <QGroupBox>

#include <optional>

class QComboBox;
class QLabel;
class QPushButton;

namespace siftlab {

/// The row " Автоматический уровень" of the grain and groats analysis windows: the method
/// (CBAutoMethod: Otsu, triangle, valley), the button "Авто" (SBAuto) and the level chosen
/// (LAutoLevel). Put in the window's column above its buttons.
class AutoLevelRow : public QGroupBox {
    Q_OBJECT
public:
    explicit AutoLevelRow(QWidget* window);

    QComboBox* methodBox() const { return m_method; }
    QPushButton* button() const { return m_button; }
    QLabel* levelLabel() const { return m_label; }
    sift::AutoThresholdMethod method() const;

    /// The level T of an analysis whose particles are brighter than T on a black background and darker
    /// than 255 - T on a white one, from the picture's brightness histogram (split t: T = t on black,
    /// 254 - t on white) within lowest .. highest; shows "Уровень: t, порог T", or "Уровень: не найден"
    /// and none.
    std::optional<int> chooseLevel(
        const sift::Picture& picture, const sift::DisplayOptions& display, int lowest, int highest);

private:
    QComboBox* m_method = nullptr;
    QPushButton* m_button = nullptr;
    QLabel* m_label = nullptr;
};

} // namespace siftlab
