#pragma once

#include <QImage>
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

    /// While a worker changes the picture in place, the control paints a copy of it taken here
    /// (the picture as it was when the run began) instead of the picture itself.
    void freeze();
    /// Paints the picture itself again.
    void thaw();
    bool isFrozen() const { return !m_frozen.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const sift::Picture* m_picture;
    QImage m_frozen;
};

} // namespace siftlab
