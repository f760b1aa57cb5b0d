#pragma once

#include <QString>

#include <functional>

/// The caption of the program's own message boxes.
inline const QString kAppCaption = QStringLiteral("Ситоскопия");

/// Every message box of siftlab goes through this service, so that the windows never build a
/// QMessageBox themselves and the tests can read caption and text without a modal loop.
class Messages {
public:
    enum class Kind { Info, Error, Question };

    /// Receives one message; the answer matters only for questions (true = Yes).
    using Sink = std::function<bool(Kind kind, const QString& caption, const QString& text)>;

    /// A message box with an OK button.
    static void info(const QString& caption, const QString& text);
    /// An error box with an OK button.
    static void error(const QString& caption, const QString& text);
    /// A question with Yes and No; returns true for Yes.
    static bool question(const QString& caption, const QString& text);

    /// Replaces where messages go and returns the previous sink; an empty sink restores the
    /// message boxes.
    static Sink setSink(Sink sink);

private:
    static bool deliver(Kind kind, const QString& caption, const QString& text);
};
