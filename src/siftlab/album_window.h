#pragma once

#include "core_batch.h"
#include "files_run.h"
#include "parameter_window.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QLineEdit;
class QToolButton;

namespace siftlab {

/// The image album window (" Альбом изображений", object name "AForm"): auto contrast CBAuto, the
/// recognition level E1/UD1 (1 ... 255), the perimeter filter E2/UD2 (0 ... 1000), the side of the
/// album pictures E3/UD3 (50 ... 500), the format RBbmp / RBjpg with the JPEG compression factor
/// E4/UD4 (0 ... 100, enabled only with JPEG), and where to save: RBfiles with the folder EA1 and its
/// browse button SB1, or RBhtml with the page EA2, its save dialog SB2 and CBView (open the page
/// afterwards); the controls of the line not chosen are disabled. The window opens with 45, 20, 100,
/// 10, JPEG and a page; the defaults button sets 45, 70, 80, 20. OK makes the album of the files
/// chosen in the open dialog (the program's current folder is then the folder of those files); the
/// results table and the image windows are not touched.
///
/// Settings: section "album" (its position is not restored).
class AlbumWindow : public ParamsWindow<sift::AlbumParams> {
    Q_OBJECT
public:
    explicit AlbumWindow(ToolHost& main, QWidget* parent = nullptr);
    ~AlbumWindow() override;

    /// The open dialog; after a choice the current folder is the folder of the first file.
    bool chooseFiles();
    FileChoice& files() { return m_files; }

    QCheckBox* autoContrastBox() const { return m_auto; }
    /// "Авто уровень" (CBAutoLevel, not stored) and its method (CBAutoMethod): each picture's level
    /// from its own brightness histogram (the level triple off meanwhile); the message panel lists them.
    QCheckBox* autoLevelBox() const { return m_autoLevel; }
    QComboBox* autoMethodBox() const { return m_autoMethod; }
    QRadioButton* bmpButton() const { return m_bmp; }
    QRadioButton* jpegButton() const { return m_jpeg; }
    QRadioButton* filesButton() const { return m_filesOnly; }
    QRadioButton* htmlButton() const { return m_html; }
    QLineEdit* folderEdit() const { return m_folder; }
    QLineEdit* pageEdit() const { return m_page; }
    QCheckBox* viewBox() const { return m_view; }

    void restoreDefaults() override;

protected:
    void completeParams(sift::AlbumParams& params) const override;
    void run(const sift::AlbumParams& params) override;
    void whenClosed() override;

private:
    void enableChoices();

    FileChoice m_files;
    QCheckBox* m_auto;
    QCheckBox* m_autoLevel;
    QComboBox* m_autoMethod;
    QRadioButton* m_bmp;
    QRadioButton* m_jpeg;
    QRadioButton* m_filesOnly;
    QRadioButton* m_html;
    QLineEdit* m_folder;
    QLineEdit* m_page;
    QToolButton* m_folderButton;
    QToolButton* m_pageButton;
    QCheckBox* m_view;
};

} // namespace siftlab
