#pragma once

#include <QWidget>

namespace sift {
class Picture;
}

namespace siftlab {

/// The picture control of an image window (Image1): draws its picture stretched to its own size
/// with the proportions kept. It does not own the picture; the window that owns both resizes the
/// control when the zoom or the picture changes.
class PictureView : public QWidget {
    Q_OBJECT
public:
    explicit PictureView(const sift::Picture* picture, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const sift::Picture* m_picture;
};

} // namespace siftlab
