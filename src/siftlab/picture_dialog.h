#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace siftlab {

/// A picture file dialog (open or save) that remembers its filter index, as the picture dialogs
/// of the main window do ("FilterIndex" is stored in the settings). Filters are given in the
/// form "Description|*.a;*.b|Description|*.c"; indices count from 1.
///
/// Tests answer the dialog through setResponder instead of the modal file dialog.
class PictureDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(int filterIndex READ filterIndex WRITE setFilterIndex)
public:
    enum class Mode { Open, Save, OpenMany };

    PictureDialog(Mode mode, const QString& name, const QString& filter, const QString& defaultExt, int filterIndex,
        QWidget* parent);

    /// Shows the dialog; false when the user cancelled. On success fileName() and filterIndex()
    /// hold the choice. Save: a name without extension gets the extension of the chosen filter
    /// and an existing file is confirmed before it is replaced. Open: the file must exist. OpenMany:
    /// several existing files, fileNames() holds them.
    bool execute();

    QString fileName() const { return m_fileName; }
    void setFileName(const QString& fileName) { m_fileName = fileName; }
    /// OpenMany: the chosen files in the order the dialog lists them.
    QStringList fileNames() const { return m_fileNames; }
    void setFileNames(const QStringList& fileNames) { m_fileNames = fileNames; }
    int filterIndex() const { return m_filterIndex; }
    void setFilterIndex(int index);
    /// The filter texts of the dialog, one per index ("Точечный рисунок (*.bmp)").
    QStringList filterNames() const;
    Mode mode() const { return m_mode; }
    /// The folder the dialog opens in when no file name is set (empty: the toolkit's choice).
    void setDirectory(const QString& folder) { m_directory = folder; }
    const QString& directory() const { return m_directory; }

    /// The journal fields under the file list of a save dialog: the check box "Записать в журнал",
    /// the sample and the operator. Set before execute() to show them (the dialog is then Qt's own,
    /// not the desktop's, which cannot hold them); read after it for the user's choice.
    struct JournalEntry {
        bool record = true;
        QString sample;
        QString operatorName;
    };
    void setJournalEntry(const JournalEntry& entry) { m_journal = entry; }
    const std::optional<JournalEntry>& journalEntry() const { return m_journal; }

    /// Answers every dialog in place of the user: gets the dialog (with filterIndex() as the user
    /// would see it), sets fileName/filterIndex and returns false to cancel. An empty responder
    /// shows the real dialog again.
    using Responder = std::function<bool(PictureDialog&)>;
    static void setResponder(Responder responder);

private:
    struct Filter {
        QString description;
        QStringList patterns;
    };

    Mode m_mode;
    QList<Filter> m_filters;
    QString m_defaultExt;
    int m_filterIndex;
    QString m_fileName;
    QStringList m_fileNames;
    QString m_directory;
    std::optional<JournalEntry> m_journal;
    QWidget* m_parentWidget;
};

} // namespace siftlab
