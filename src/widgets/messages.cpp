/*
 * Routes every message box, file dialog and input box through a replaceable std::function held in
 * a function-local static; when that function is empty the real Qt dialog runs. Message boxes
 * share deliver(), which asks the sink first and otherwise calls showBox(). Each setter replaces
 * its static, and the replacement stays in force until it is set again.
 */
#include "widgets/messages.h"

#include "widgets/whole_title.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace widgets {

namespace {

Messages::Sink& currentSink()
{
    static Messages::Sink sink;
    return sink;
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

// Info and Error always return true; a Question returns true only for Yes, which is also the
// default button.
bool showBox(QWidget* parent, Messages::Kind kind, const QString& caption, const QString& text)
{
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
    // Reached only for a value outside the three kinds.
    return false;
}

} // namespace

bool Messages::deliver(QWidget* parent, Kind kind, const QString& caption, const QString& text)
{
    if (currentSink())
        return currentSink()(kind, caption, text);
    return showBox(parent, kind, caption, text);
}

void Messages::info(const QString& caption, const QString& text)
{
    // activeWindow() may be null, and the box then has no parent.
    deliver(QApplication::activeWindow(), Kind::Info, caption, text);
}

void Messages::info(QWidget* parent, const QString& caption, const QString& text)
{
    deliver(parent, Kind::Info, caption, text);
}

void Messages::error(const QString& caption, const QString& text)
{
    deliver(QApplication::activeWindow(), Kind::Error, caption, text);
}

bool Messages::question(const QString& caption, const QString& text)
{
    return deliver(QApplication::activeWindow(), Kind::Question, caption, text);
}

QString Messages::openFileName(QWidget* parent, const QString& filter)
{
    // The open handler gets no selected-filter pointer.
    if (openHandler())
        return openHandler()(filter, nullptr);
    // Built by hand rather than through a static QFileDialog helper, so fitFileDialogColumns can
    // act on the dialog before it runs.
    QFileDialog dialog(parent, QString(), QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    fitFileDialogColumns(dialog);
    // ExistingFile lets only one file be chosen; the first selected path is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

QString Messages::saveFileName(QWidget* parent, const QString& filter, QString* selectedFilter)
{
    // selectedFilter is passed on unchanged to the handler or the dialog.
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
    // OK with an empty field gives an empty string, which stays distinct from the nullopt of
    // Cancel.
    if (!ok)
        return std::nullopt;
    return text;
}

Messages::Sink Messages::setSink(Sink sink)
{
    // The old sink is moved out and returned, so a test can put it back when it is done.
    Sink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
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

} // namespace widgets
