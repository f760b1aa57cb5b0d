#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

/// The one way the histogram windows talk to the user in boxes: message boxes, file dialogs and
/// the input box. Tests replace the handlers so that no modal box ever waits for a click.
class Messages {
public:
    using Sink = std::function<void(const QString& title, const QString& text)>;
    using FileHandler = std::function<QString(const QString& filter, QString* selectedFilter)>;
    using TextHandler
        = std::function<std::optional<QString>(const QString& title, const QString& prompt, const QString& value)>;

    /// A message box with one OK button.
    static void info(QWidget* parent, const QString& title, const QString& text);
    /// Path chosen in an open dialog; empty when cancelled.
    static QString openFileName(QWidget* parent, const QString& filter);
    /// Path chosen in a save dialog (asks before overwriting); empty when cancelled.
    static QString saveFileName(QWidget* parent, const QString& filter, QString* selectedFilter);
    /// Text typed into an input box; nothing when cancelled.
    static std::optional<QString> inputText(
        QWidget* parent, const QString& title, const QString& prompt, const QString& value);

    /// Replace the real boxes (an empty function puts the real one back).
    static void setSink(Sink sink);
    static void setOpenFileHandler(FileHandler handler);
    static void setSaveFileHandler(FileHandler handler);
    static void setTextHandler(TextHandler handler);
};
