#pragma once

#include "settings/settings_store.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <utility>
#include <vector>

class QWidget;

namespace widgets {

/// Keeps a window's settings in one section of the settings file (siftlab.INI under
/// $XDG_CONFIG_HOME): the window placement keys, a list of control properties and a list of
/// named stored values.
///
/// A property is named "Control.Property" (for instance "E2.Text", "TB2.Position",
/// "CBAuto.Checked", "UD1.Max", "CFill1.Selected", "OpenDialog1.FilterIndex") and stored under
/// the key with the dot replaced by an underscore ("E2_Text"). The control is the form's child
/// with that objectName (found when the settings are read or written, so controls may be created
/// after the storage), and the property name is mapped to the Qt property:
///
///   Text -> text, Position -> value (sliders, spin boxes) or position (UpDown),
///   Max/MaxValue -> maximum, Min/MinValue -> minimum, Value -> value, Checked -> checked,
///   Enabled -> the widget's own enabled flag, ItemIndex -> currentIndex, Selected -> selected,
///   FilterIndex -> filterIndex, Hint -> statusTip, Tag -> the dynamic property "tag".
///
/// Values are written as "True"/"False" (booleans), decimal integers, or the text itself.
///
/// Triggers: restore when the form is shown (unless switched off) and by restore(); save when
/// the form gets a close event, by save(), and when the storage is destroyed if the settings were
/// restored and not saved since (the placement then says Visible=1). A form whose settings were
/// never restored does not save. Missing keys keep the designed value; a value that does not
/// convert is skipped. A failed write is reported in an error box naming the file and the
/// program goes on.
///
/// Make the storage a member of the form declared after nothing that it reads (members are
/// destroyed before the form's child widgets, so the destroy-time save still sees the controls).
/// Cancel in a dialog: hide the dialog, then discard(): the controls get back the values they had
/// when the dialog opened and nothing is written any more, neither on close nor on destruction
/// (handlers that run while the values come back may move other controls, which a save would
/// then store). A restore after the first one brings every property back to the value it had
/// after the first restore before reading the file, so that also a property whose key was
/// missing (a dialog used for the first time) loses its change.
class FormStorage : public QObject {
    Q_OBJECT
public:
    struct Options {
        /// Apply the stored position when restoring (only for top-level windows).
        bool restorePosition = false;
        /// Restore on the form's show event.
        bool restoreOnShow = true;
    };

    FormStorage(QWidget* form, QString section, Options options);
    FormStorage(QWidget* form, QString section);
    ~FormStorage() override;

    /// Adds a stored property "Control.Property" (see the class comment for the mapping).
    void addProperty(const QString& path);
    /// Adds several stored properties in order.
    void addProperties(const QStringList& paths);
    /// Adds a stored value with its default text.
    void addValue(const QString& name, const QString& defaultValue);

    /// Current text of a stored value (its default until restored or set).
    QString value(const QString& name) const;
    void setValue(const QString& name, const QString& text);
    /// Reads one stored value from the file on its own; its default when missing.
    QString readStoredValue(const QString& name) const;

    void restore();
    void save();
    /// Restores the values of the opening and stops every later save (the Cancel of a dialog).
    void discard();
    /// Cancel of a dialog: hides the form, restores the values it opened with (so that the save on
    /// destruction writes them back) and rejects it.
    void cancelDialog();
    /// Cancel of a dialog that stores nothing: hides the form, discard()s and rejects it.
    void discardDialog();
    bool isRestored() const { return m_restored; }
    const QString& section() const { return m_section; }

    /// The program's settings file ($XDG_CONFIG_HOME/siftlab.INI), its folder created when missing.
    static sift::SettingsStore settingsStore();

    /// Key of a property path: "E2.Text" -> "E2_Text".
    static QString keyOf(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QObject* object = nullptr;
        QByteArray qtProperty;
        QMetaType::Type type = QMetaType::UnknownType;
        bool ownEnabled = false; // QWidget "Enabled": the widget's own flag, not the inherited state
    };
    struct StoredValue {
        QString name;
        QString defaultValue;
        QString value;
    };

    Binding resolve(const QString& path) const;
    QString readProperty(const QString& path) const;
    void writeProperty(const QString& path, const QString& text);
    void saveNow(bool destroying);
    void applyInOrder(const std::function<const QString*(const QString& key)>& textOf);

    QWidget* m_form;
    QString m_section;
    Options m_options;
    QStringList m_properties;
    std::vector<StoredValue> m_values;
    std::vector<std::pair<QString, QString>> m_openingValues; // key -> text after the first restore
    bool m_restored = false;
    bool m_savedSinceRestore = false;
    bool m_discarded = false;
};

} // namespace widgets
