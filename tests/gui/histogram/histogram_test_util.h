#pragma once

#include "chart_window.h"
#include "main_window.h"
#include "widgets/messages.h"

#include "chart_view.h"
#include "widgets/up_down.h"

#include <QAreaSeries>
#include <QChart>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QLineSeries>
#include <QMdiArea>
#include <QStringList>
#include <QTemporaryDir>
#include <QToolBar>

// The tests drive the program's own classes by their short names.
using namespace histogram;

/// Collects the message boxes the windows show instead of showing them.
struct MessageLog {
    QStringList texts;
    QStringList titles;
    MessageLog()
    {
        widgets::Messages::setSink([this](widgets::Messages::Kind, const QString& title, const QString& text) {
            titles << title;
            texts << text;
            return true;
        });
    }
    ~MessageLog() { widgets::Messages::setSink({}); }
};

inline QString fixture(const char* name)
{
    return QString(SIFTLAB_TEST_DATA) + "/histogram/" + name;
}

inline QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

/// Heights of the bars of a bar series (four outline points per bar).
inline QList<double> barHeights(QAreaSeries* series)
{
    QList<double> out;
    const QList<QPointF> points = series->upperSeries()->points();
    for (qsizetype i = 0; i + 3 < points.size(); i += 4)
        out << points[i + 1].y();
    return out;
}

inline QList<double> barPositions(QAreaSeries* series)
{
    QList<double> out;
    const QList<QPointF> points = series->upperSeries()->points();
    for (qsizetype i = 0; i + 3 < points.size(); i += 4)
        out << points[i].x();
    return out;
}
