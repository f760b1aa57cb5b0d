#pragma once

#include "batch_window.h"

class QCheckBox;
class QComboBox;

namespace siftlab {

/// The grain batch window (" Ситоскопия зерна", object name "NGGForm"): the recognition level
/// (TB1/E1/UD1, trackbar 0 ... 255, up-down 1 ... 255, default 45), the perimeter filter (TB2/E2/UD2,
/// 0 ... 1000, default 20), and the preparation of each picture: CBAuto "Автоконтраст" (on),
/// CBLight "Освещённость " with its strength E4/UD4 (1 ... 100) and CBSmooth "Сглаживание " with its
/// passes E5/UD5 (1 ... 10), each pair enabled only while its box is ticked; defaults, OK and Cancel.
/// The files are BMP or JPEG pictures of 4, 8 or 24 bits; others add no row. CBAutoLevel "Авто
/// уровень" with its method CBAutoMethod (not stored): each picture's level from its own brightness
/// histogram (the level triple is disabled meanwhile); after the run the message panel lists the level
/// of each picture.
///
/// Settings: section "ngrain" with the position of the window, the triples, the pairs with their
/// enabled flags, the check boxes and the open dialog's filter entry.
class BatchGrainWindow : public BatchWindow {
    Q_OBJECT
public:
    explicit BatchGrainWindow(ToolHost& main, QWidget* parent = nullptr);
    ~BatchGrainWindow() override;

    QCheckBox* autoContrastBox() const { return m_auto; }
    QCheckBox* lightBox() const { return m_light; }
    QCheckBox* smoothBox() const { return m_smooth; }
    QCheckBox* autoLevelBox() const { return m_autoLevel; }
    QComboBox* autoMethodBox() const { return m_autoMethod; }
    /// The strength and passes pairs (E4/UD4, E5/UD5).
    widgets::NumberTriple* lightPair() const { return triple(fieldCount() - 2); }
    widgets::NumberTriple* smoothPair() const { return triple(fieldCount() - 1); }

    void restoreDefaults() override;

protected:
    template <std::size_t N>
    BatchGrainWindow(ToolHost& main, const Texts& texts, sift::BatchKind kind,
        const std::array<sift::ParamField<sift::BatchParams>, N>& fields, QList<FieldLook> looks, QWidget* parent)
        : BatchWindow(
            main, texts, kind, fields, withPairs(looks), colourPicturesFilter(), QStringLiteral("bmp"), 3, parent)
    {
        buildPreparation();
    }

    /// Lays the window out and restores the section (with the preparation's keys).
    void finishBatch(const QString& section);
    void completeParams(sift::BatchParams& params) const override;

private:
    static QList<FieldLook> withPairs(QList<FieldLook> looks);
    void buildPreparation();
    void enablePairs();
    void showLevels(const std::vector<std::string>& paths, const sift::BatchResult& result) override;

    QWidget* m_preparation = nullptr;
    QCheckBox* m_auto = nullptr;
    QCheckBox* m_light = nullptr;
    QCheckBox* m_smooth = nullptr;
    QCheckBox* m_autoLevel = nullptr;
    QComboBox* m_autoMethod = nullptr;
};

} // namespace siftlab
