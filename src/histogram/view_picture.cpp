/*
 * Renders a widget into PNG or SVG bytes in memory, and writes bytes to a file through
 * writeFileAtomically, turning its FileError into false plus the message. Rendering and writing
 * are separate steps, so empty bytes reveal a failed render before any file is touched.
 */
#include "view_picture.h"

#include "base/atomic_file.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgGenerator>
#include <QWidget>

#include <string_view>

namespace histogram {

QByteArray viewPictureBytes(QWidget* view, const QString& format, const QString& title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Any format other than "png" or "svg" falls through and returns the empty buffer.
    if (format == "png") {
        if (!view->grab().save(&buffer, "PNG"))
            return {};
    } else if (format == "svg") {
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        generator.setSize(view->size());
        // A view box equal to the widget size makes one SVG user unit match one widget pixel.
        generator.setViewBox(QRect(QPoint(0, 0), view->size()));
        generator.setTitle(title);
        QPainter painter;
        if (!painter.begin(&generator))
            return {};
        view->render(&painter);
        // end completes the SVG document in the buffer, and its result is checked like begin's.
        if (!painter.end())
            return {};
    }
    return bytes;
}

bool replaceFileWith(const QString& path, const QByteArray& bytes, QString* error)
{
    try {
        // encodeName converts the path to the local file-name encoding that the std::string
        // interface receives.
        sift::writeFileAtomically(
            QFile::encodeName(path).toStdString(), std::string_view(bytes.constData(), std::size_t(bytes.size())));
    } catch (const sift::FileError& e) {
        // error may be null; then only the false result reports the failure.
        if (error)
            *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

} // namespace histogram
