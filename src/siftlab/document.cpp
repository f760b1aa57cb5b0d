/*
 * Implements the Document's picture and restore-buffer operations. Replacing the source picture
 * emits sourceChanged so the windows redraw. The restore buffer holds a BMP-encoded copy of the
 * source picture that is written by saveToRestoreBuffer, read back by restoreFromRestoreBuffer and
 * released by clearRestoreBuffer. Restoring fails until a save has created the buffer.
 */
#include "document.h"

#include "imaging/picture_io.h"

#include <algorithm>
#include <exception>

namespace siftlab {

Document::Document(QObject* parent)
    : QObject(parent)
{
}

Document::~Document() = default;

void Document::setSourcePicture(sift::Picture picture)
{
    m_source = std::move(picture);
    // Emitted after the move, so that slots already see the new picture.
    Q_EMIT sourceChanged();
}

void Document::setSourceImageInfo(int32_t width, int32_t height, sift::PixelFormat format, const QString& fileName)
{
    ImageWidth = width;
    ImageHeight = height;
    LoadedPixelFormat = format;
    SourceFileName = fileName;
}

void Document::clearLabelPositions()
{
    LabelX.clear();
    LabelY.clear();
    ResultsPresent = false;
}

bool Document::saveToRestoreBuffer()
{
    try {
        // Encoding can throw, for example when out of memory. The catch turns that into a false
        // result, and the buffer keeps whatever it held before.
        std::vector<uint8_t> bytes = sift::encodeBmp(m_source);
        if (!RestoreBuffer)
            RestoreBuffer.emplace();
        // Written from the start without truncating: bytes of an earlier, larger picture may
        // stay behind; reading takes exactly one picture from the start.
        std::vector<uint8_t>& buffer = *RestoreBuffer;
        if (buffer.size() < bytes.size())
            buffer.resize(bytes.size());
        std::copy(bytes.begin(), bytes.end(), buffer.begin());
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool Document::restoreFromRestoreBuffer()
{
    // The buffer is created only by the first successful save.
    if (!RestoreBuffer)
        return false;
    try {
        setSourcePicture(sift::decodeBmp(RestoreBuffer->data(), RestoreBuffer->size()));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool Document::clearRestoreBuffer()
{
    // Returns false both when no buffer was ever created and when it has already been emptied. A
    // second clear in a row therefore returns false.
    if (!RestoreBuffer || RestoreBuffer->empty())
        return false;
    RestoreBuffer->clear();
    RestoreBuffer->shrink_to_fit();
    return true;
}

} // namespace siftlab
