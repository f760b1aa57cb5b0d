/*
 * Sends every info, error and question message either to a replaceable sink function or, when none
 * is set, to a modal QMessageBox parented to the active window. The sink lives in a function-local
 * static, so setSink swaps it and returns the old one for restoring.
 */
#include "messages.h"

#include <QApplication>
#include <QMessageBox>

namespace {

Messages::Sink& currentSink()
{
    static Messages::Sink sink;
    return sink;
}

bool showBox(Messages::Kind kind, const QString& caption, const QString& text)
{
    QWidget* parent = QApplication::activeWindow();
    switch (kind) {
    case Messages::Kind::Info:
        QMessageBox::information(parent, caption, text, QMessageBox::Ok);
        return true;
    case Messages::Kind::Error:
        QMessageBox::critical(parent, caption, text, QMessageBox::Ok);
        return true;
    case Messages::Kind::Question:
        return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
            == QMessageBox::Yes;
    }
    // Reached only for a Kind value outside the three cases; such a question counts as No.
    return false;
}

} // namespace

bool Messages::deliver(Kind kind, const QString& caption, const QString& text)
{
    // A set sink takes the message alone; no box is shown.
    if (currentSink())
        return currentSink()(kind, caption, text);
    return showBox(kind, caption, text);
}

void Messages::info(const QString& caption, const QString& text)
{
    deliver(Kind::Info, caption, text);
}

void Messages::error(const QString& caption, const QString& text)
{
    deliver(Kind::Error, caption, text);
}

bool Messages::question(const QString& caption, const QString& text)
{
    return deliver(Kind::Question, caption, text);
}

Messages::Sink Messages::setSink(Sink sink)
{
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}
