/*
 * Each call checks whether a replacement function has been set and calls it; otherwise it opens
 * the real Qt box. The replacements live in function-local statics, created on first use, so a
 * setter works even when it is called before any box has been shown. Passing an empty function to
 * a setter turns the check false again, so the real box comes back.
 */
#include "messages.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {
Messages::Sink& sink()
{
    // Empty until setSink is given a function, so info falls through to QMessageBox.
    static Messages::Sink s;
    return s;
}
Messages::FileHandler& openHandler()
{
    static Messages::FileHandler h;
    return h;
}
Messages::FileHandler& saveHandler()
{
    static Messages::FileHandler h;
    return h;
}
Messages::TextHandler& textHandler()
{
    static Messages::TextHandler h;
    return h;
}
} // namespace

void Messages::info(QWidget* parent, const QString& title, const QString& text)
{
    if (sink()) {
        sink()(title, text);
        return;
    }
    QMessageBox::information(parent, title, text, QMessageBox::Ok);
}

QString Messages::openFileName(QWidget* parent, const QString& filter)
{
    // The replacement receives a null selected-filter pointer, since the open dialog reports no
    // filter.
    if (openHandler())
        return openHandler()(filter, nullptr);
    return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

QString Messages::saveFileName(QWidget* parent, const QString& filter, QString* selectedFilter)
{
    if (saveHandler())
        return saveHandler()(filter, selectedFilter);
    return QFileDialog::getSaveFileName(parent, QString(), QString(), filter, selectedFilter);
}

std::optional<QString> Messages::inputText(
    QWidget* parent, const QString& title, const QString& prompt, const QString& value)
{
    if (textHandler())
        return textHandler()(title, prompt, value);
    bool ok = false;
    const QString text = QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, value, &ok);
    // A cancelled box gives nothing at all, so the caller can tell it apart from an empty text
    // that was accepted.
    if (!ok)
        return std::nullopt;
    return text;
}

void Messages::setSink(Sink s)
{
    sink() = std::move(s);
}
void Messages::setOpenFileHandler(FileHandler h)
{
    openHandler() = std::move(h);
}
void Messages::setSaveFileHandler(FileHandler h)
{
    saveHandler() = std::move(h);
}
void Messages::setTextHandler(TextHandler h)
{
    textHandler() = std::move(h);
}
