/*
 * Sets Qt's wait cursor on construction and restores the previous override cursor on destruction.
 */
#include "widgets/busy_cursor.h"

#include <QApplication>

namespace widgets {

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    QApplication::restoreOverrideCursor();
}

} // namespace widgets
