#pragma once

#include "stats/wmf_writer.h"

#include <QPaintDevice>

#include <memory>

namespace histogram {

class WmfPaintEngine;

/// A paint device that records what a QPainter draws as Windows metafile records: lines,
/// polygons, filled shapes and text become pens, brushes, fonts, polylines, polygons and text
/// records; pictures are left out. The device is width × height pixels at 96 per inch.
class WmfPaintDevice : public QPaintDevice {
public:
    WmfPaintDevice(int width, int height);
    ~WmfPaintDevice() override;

    QPaintEngine* paintEngine() const override;
    sift::WmfWriter& writer() { return m_writer; }

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int m_width;
    int m_height;
    sift::WmfWriter m_writer;
    std::unique_ptr<WmfPaintEngine> m_engine;
};

} // namespace histogram
