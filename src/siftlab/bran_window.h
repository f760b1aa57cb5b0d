#pragma once

#include "analysis_tool_window.h"
#include "core_batch.h"
#include "files_run.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace siftlab {

/// The bran evaluation window (" Ситоскопия муки (оболочки)", object name "NGOForm"): in
/// " Уровни оценки " the general level ECode, the blue, green and red levels ECode1, ECode2, ECode3
/// (all 170) and the criteria EX, EY (cells across and down, 1), digits only; defaults, OK and
/// Cancel. OK checks the fields (none empty, whole numbers up to 9999, criteria at least 1, at most 64
/// cells: a message and the window stays) and evaluates the files chosen in the open dialog into
/// the results table: "Файл", "1" (overall), "2" (red), "3" (green), "4" (blue), one row per picture.
///
/// Settings: section "nshels" with the position of the window and the open dialog's filter entry;
/// the levels are not kept.
class BranWindow : public AnalysisToolWindow {
    Q_OBJECT
public:
    explicit BranWindow(ToolHost& main, QWidget* parent = nullptr);
    ~BranWindow() override;

    bool chooseFiles() { return m_files.choose(); }
    FileChoice& files() { return m_files; }
    /// ECode, ECode1, ECode2, ECode3, EX, EY.
    QLineEdit* field(int index) const { return m_fields.at(index); }
    /// "Авто уровень" (CBAutoLevel, not stored) and its method (CBAutoMethod): each picture's overall
    /// level from its own brightness histogram (ECode off meanwhile); the message panel lists them.
    QCheckBox* autoLevelBox() const { return m_autoLevel; }
    QComboBox* autoMethodBox() const { return m_autoMethod; }

    void restoreDefaults() override;
    void confirm() override;
    void cancel() override;

protected:
    void whenClosed() override;

private:
    void run(const sift::BranParams& params);

    QList<QLineEdit*> m_fields;
    QCheckBox* m_autoLevel = nullptr;
    QComboBox* m_autoMethod = nullptr;
    FileChoice m_files;
};

} // namespace siftlab
