#pragma once

#include <QByteArray>
#include <QString>

class QWidget;

namespace histogram {

/// The view drawn as the bytes of a PNG file ("png") or of an SVG file titled title ("svg"); empty
/// when drawing failed or the format is neither.
QByteArray viewPictureBytes(QWidget* view, const QString& format, const QString& title);

/// Replaces the file at path whole with bytes (a failed write leaves the old file). False, with the
/// reason in *error when given, on failure.
bool replaceFileWith(const QString& path, const QByteArray& bytes, QString* error);

} // namespace histogram
