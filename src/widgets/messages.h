#pragma once

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace widgets {

/// The caption of siftlab's own message boxes (also of the settings file's error box).
inline const QString kAppCaption = QStringLiteral("Ситоскопия");

/// Every message box, file dialog and input box of the two programs goes through this service,
/// so that the windows never build a QMessageBox themselves and the tests can read caption and
/// text, and answer the dialogs, without a modal loop.
class Messages {
public:
    enum class Kind { Info, Error, Question };

    /// Receives one message; the answer matters only for questions (true = Yes).
    using Sink = std::function<bool(Kind kind, const QString& caption, const QString& text)>;
    using FileHandler = std::function<QString(const QString& filter, QString* selectedFilter)>;
    using TextHandler
        = std::function<std::optional<QString>(const QString& title, const QString& prompt, const QString& value)>;

    /// A message box with an OK button, over the active window.
    static void info(const QString& caption, const QString& text);
    /// A message box with an OK button over parent.
    static void info(QWidget* parent, const QString& caption, const QString& text);
    /// An error box with an OK button.
    static void error(const QString& caption, const QString& text);
    /// A question with Yes and No; returns true for Yes.
    static bool question(const QString& caption, const QString& text);

    /// Path chosen in an open dialog; empty when cancelled.
    static QString openFileName(QWidget* parent, const QString& filter);
    /// Path chosen in a save dialog (asks before overwriting); empty when cancelled.
    static QString saveFileName(QWidget* parent, const QString& filter, QString* selectedFilter);
    /// Text typed into an input box; nothing when cancelled.
    static std::optional<QString> inputText(
        QWidget* parent, const QString& title, const QString& prompt, const QString& value);

    /// Replaces where messages go and returns the previous sink; an empty sink restores the
    /// message boxes.
    static Sink setSink(Sink sink);
    /// Replace the real dialogs (an empty function puts the real one back).
    static void setOpenFileHandler(FileHandler handler);
    static void setSaveFileHandler(FileHandler handler);
    static void setTextHandler(TextHandler handler);

private:
    static bool deliver(QWidget* parent, Kind kind, const QString& caption, const QString& text);
};

} // namespace widgets
