/*
 * Binds control properties and named values of one form to one section of the settings file. Each
 * "Control.Property" path is resolved anew on every read or write by resolve(), which finds the
 * object by objectName and maps the property name through kPropertyNames; readProperty and
 * writeProperty convert to and from the stored text. restore() applies the file through
 * applyInOrder and snapshots the result on its first run, and saveNow() writes placement,
 * properties and values in one section. The flags m_restored, m_savedSinceRestore and m_discarded
 * decide when the event filter and the destructor write.
 */
#include "widgets/form_storage.h"

#include "widgets/messages.h"

#include "settings/settings_store.h"

#include <QAbstractSlider>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <array>
#include <functional>

namespace widgets {

namespace {

struct PropertyName {
    const char* name;
    const char* qtProperty;
    // Chooses the conversion in readProperty and writeProperty; anything that is not Bool or Int
    // is handled as text.
    QMetaType::Type type;
};

// The stored property names the program uses and the Qt property each one maps to.
constexpr std::array kPropertyNames {
    PropertyName { "Text", "text", QMetaType::QString },
    PropertyName { "Position", "value", QMetaType::Int },
    PropertyName { "Max", "maximum", QMetaType::Int },
    PropertyName { "Min", "minimum", QMetaType::Int },
    PropertyName { "MaxValue", "maximum", QMetaType::Int },
    PropertyName { "MinValue", "minimum", QMetaType::Int },
    PropertyName { "Value", "value", QMetaType::Int },
    PropertyName { "Checked", "checked", QMetaType::Bool },
    PropertyName { "Enabled", "enabled", QMetaType::Bool },
    PropertyName { "ItemIndex", "currentIndex", QMetaType::Int },
    PropertyName { "Selected", "selected", QMetaType::Int },
    PropertyName { "FilterIndex", "filterIndex", QMetaType::Int },
    PropertyName { "Hint", "statusTip", QMetaType::QString },
    PropertyName { "Tag", "tag", QMetaType::Int },
};

// Looks at everything after the first dot, so "UD1.Max" counts and "UD1.Position" does not.
bool isRangeProperty(const QString& path)
{
    const QString prop = path.section(QLatin1Char('.'), 1);
    return prop == QLatin1String("Max") || prop == QLatin1String("Min") || prop == QLatin1String("MaxValue")
        || prop == QLatin1String("MinValue");
}

} // namespace

sift::SettingsStore FormStorage::settingsStore()
{
    // Worked out every time: tests point XDG_CONFIG_HOME elsewhere between windows.
    const std::string path = sift::SettingsStore::defaultPath();
    // On a fresh account ~/.config may not exist yet; the file can only be written inside it.
    QDir().mkpath(QFileInfo(QFile::decodeName(path.c_str())).absolutePath());
    return sift::SettingsStore(path);
}

FormStorage::FormStorage(QWidget* form, QString section, Options options)
    : m_form(form)
    , m_section(std::move(section))
    , m_options(options)
{
    // The form must be non-null; the filter turns its Show and Close events into restore and save.
    m_form->installEventFilter(this);
}

FormStorage::FormStorage(QWidget* form, QString section)
    : FormStorage(form, std::move(section), Options {})
{
}

FormStorage::~FormStorage()
{
    // Only a restored form writes on destruction, and only if nothing was saved since; a discarded
    // storage still returns early in saveNow.
    if (m_restored && !m_savedSinceRestore)
        saveNow(true);
}

QString FormStorage::keyOf(const QString& path)
{
    QString key = path;
    key.replace(QLatin1Char('.'), QLatin1Char('_'));
    return key;
}

void FormStorage::addProperty(const QString& path)
{
    m_properties.append(path);
}

void FormStorage::addProperties(const QStringList& paths)
{
    m_properties.append(paths);
}

void FormStorage::addValue(const QString& name, const QString& defaultValue)
{
    m_values.push_back({ name, defaultValue, defaultValue });
}

QString FormStorage::value(const QString& name) const
{
    // With duplicate names the first entry answers here, while setValue changes them all.
    for (const StoredValue& v : m_values)
        if (v.name == name)
            return v.value;
    return QString();
}

void FormStorage::setValue(const QString& name, const QString& text)
{
    for (StoredValue& v : m_values)
        if (v.name == name)
            v.value = text;
}

QString FormStorage::readStoredValue(const QString& name) const
{
    QString fallback;
    // The last entry with this name supplies the default; the file is opened anew for each call,
    // and m_values is left unchanged.
    for (const StoredValue& v : m_values)
        if (v.name == name)
            fallback = v.defaultValue;
    const auto stored = settingsStore().readValue(m_section.toStdString(), name.toStdString());
    return stored ? QString::fromStdString(*stored) : fallback;
}

FormStorage::Binding FormStorage::resolve(const QString& path) const
{
    Binding b;
    const QString control = path.section(QLatin1Char('.'), 0, 0);
    const QString prop = path.section(QLatin1Char('.'), 1);
    // The form itself answers to its own objectName; otherwise findChild searches all descendants
    // and takes the first match.
    b.object = m_form->objectName() == control ? static_cast<QObject*>(m_form) : m_form->findChild<QObject*>(control);
    if (!b.object)
        return b;
    for (const PropertyName& p : kPropertyNames) {
        if (prop == QLatin1String(p.name)) {
            b.qtProperty = p.qtProperty;
            b.type = p.type;
        }
    }
    // A property name missing from the table clears object too, so every caller treats it like a
    // missing control and skips it.
    if (b.qtProperty.isEmpty()) {
        b.object = nullptr;
        return b;
    }
    // An up-down keeps its value in "position"; sliders and spin boxes in "value".
    if (b.qtProperty == "value" && prop == QLatin1String("Position")
        && b.object->metaObject()->indexOfProperty("position") >= 0)
        b.qtProperty = "position";
    // Only "Enabled" on a widget takes this path; on a non-widget it stays an ordinary property.
    b.ownEnabled = b.qtProperty == "enabled" && b.object->isWidgetType();
    return b;
}

QString FormStorage::readProperty(const QString& path) const
{
    const Binding b = resolve(path);
    if (!b.object)
        return QString();
    // WA_ForceDisabled is set only by the widget's own setEnabled(false), so a child of a disabled
    // parent still stores True.
    if (b.ownEnabled)
        return QString::fromStdString(
            sift::iniBool(!static_cast<QWidget*>(b.object)->testAttribute(Qt::WA_ForceDisabled)));
    const QVariant v = b.object->property(b.qtProperty.constData());
    switch (b.type) {
    case QMetaType::Bool:
        return QString::fromStdString(sift::iniBool(v.toBool()));
    case QMetaType::Int:
        // Read as a 64-bit number, so unsigned properties such as colours print unchanged.
        return QString::number(v.toLongLong());
    default:
        return v.toString();
    }
}

void FormStorage::writeProperty(const QString& path, const QString& text)
{
    const Binding b = resolve(path);
    if (!b.object)
        return;
    switch (b.type) {
    case QMetaType::Bool: {
        const auto v = sift::parseIniBool(text.toStdString());
        // Text that is not a stored boolean leaves the control unchanged.
        if (!v)
            return;
        if (b.ownEnabled)
            static_cast<QWidget*>(b.object)->setEnabled(*v);
        else
            b.object->setProperty(b.qtProperty.constData(), *v);
        return;
    }
    case QMetaType::Int: {
        const auto v = sift::parseIniInt(text.toStdString());
        if (!v)
            return;
        // A property the object does not have yet (such as tag) reads as invalid and is set as a
        // plain int, which Qt adds as a dynamic property.
        const QVariant current = b.object->property(b.qtProperty.constData());
        // Colours are unsigned in their widgets; everything else is a plain int.
        if (current.isValid() && current.metaType().id() == QMetaType::UInt)
            b.object->setProperty(b.qtProperty.constData(), QVariant::fromValue(uint(*v)));
        else
            b.object->setProperty(b.qtProperty.constData(), *v);
        return;
    }
    default:
        b.object->setProperty(b.qtProperty.constData(), text);
        return;
    }
}

// Looks up each key through textOf and writes only those it finds, so missing keys leave controls
// and values as they are.
void FormStorage::applyInOrder(const std::function<const QString*(const QString& key)>& textOf)
{
    // Ranges first, so that a stored position is not clipped by the designed range.
    for (int pass = 0; pass < 2; ++pass)
        for (const QString& path : m_properties)
            if (isRangeProperty(path) == (pass == 0))
                if (const QString* text = textOf(keyOf(path)))
                    writeProperty(path, *text);
    for (StoredValue& v : m_values)
        if (const QString* text = textOf(v.name))
            v.value = *text;
}

void FormStorage::restore()
{
    const sift::SettingsStore store = settingsStore();
    const std::string section = m_section.toStdString();

    // A later restore (Cancel) first brings back what the form held after the first one, so a
    // control whose key is missing from the file also returns to its opening value.
    if (m_restored) {
        // m_openingValues holds only keys that resolved at the first restore, so controls created
        // later are not reset here.
        applyInOrder([this](const QString& key) -> const QString* {
            for (const auto& [k, v] : m_openingValues)
                if (k == key)
                    return &v;
            return nullptr;
        });
    }

    std::vector<std::string> keys;
    for (const QString& path : m_properties)
        keys.push_back(keyOf(path).toStdString());
    for (const StoredValue& v : m_values)
        keys.push_back(v.name.toStdString());
    std::vector<std::pair<QString, QString>> stored;
    // Only the keys of this storage are asked for, and the pairs are converted to QString for the
    // lookup below.
    for (const auto& [k, v] : store.readSection(section, keys))
        stored.emplace_back(QString::fromStdString(k), QString::fromStdString(v));
    applyInOrder([&stored](const QString& key) -> const QString* {
        for (const auto& [k, v] : stored)
            if (k == key)
                return &v;
        return nullptr;
    });

    if (m_options.restorePosition && m_form->isWindow()) {
        if (const auto placement = store.readPlacement(section)) {
            const auto& r = placement->normPos;
            // Right and bottom are stored one past the edge, as saveNow writes them: {100, 50,
            // 740, 530} gives a 640 x 480 rect at (100, 50).
            const QRect rect(QPoint(r[0], r[1]), QPoint(r[2] - 1, r[3] - 1));
            // Only a place that is still on a screen: a monitor may have gone since.
            const QScreen* screen = QGuiApplication::screenAt(rect.center());
            if (rect.isValid() && screen) {
                if (m_form->minimumSize() == m_form->maximumSize())
                    // a fixed-size window keeps its designed size; the stored place is that of
                    // its client area, as move() would take it for the frame
                    m_form->setGeometry(QRect(rect.topLeft(), m_form->size()));
                else
                    m_form->setGeometry(rect);
            }
        }
    }
    // The snapshot is taken once, after the file was applied, so later restores return to the
    // state of the first opening.
    if (!m_restored) {
        m_openingValues.clear();
        for (const QString& path : m_properties)
            if (resolve(path).object)
                m_openingValues.emplace_back(keyOf(path), readProperty(path));
        for (const StoredValue& v : m_values)
            m_openingValues.emplace_back(v.name, v.value);
    }
    m_restored = true;
    // Cleared so that the destructor writes again after each restore.
    m_savedSinceRestore = false;
}

void FormStorage::cancelDialog()
{
    m_form->hide();
    restore();
    // Rejected after the restore; m_savedSinceRestore is false again, so the destructor writes the
    // restored values unless a save comes first.
    if (auto* dialog = qobject_cast<QDialog*>(m_form))
        dialog->reject();
}

void FormStorage::discardDialog()
{
    m_form->hide();
    discard();
    if (auto* dialog = qobject_cast<QDialog*>(m_form))
        dialog->reject();
}

void FormStorage::save()
{
    saveNow(false);
}

void FormStorage::discard()
{
    restore();
    // Set after restore(); nothing in this class clears it again, so every later saveNow returns
    // early.
    m_discarded = true;
}

void FormStorage::saveNow(bool destroying)
{
    if (m_discarded)
        return;
    sift::WindowPlacement placement;
    // normalGeometry gives a window's unmaximized place; an invalid result falls back to
    // geometry().
    const QRect g = m_form->isWindow() ? m_form->normalGeometry() : m_form->geometry();
    const QRect r = g.isValid() ? g : m_form->geometry();
    // Right and bottom are one past the edge, which restore undoes with its -1.
    placement.normPos = { r.left(), r.top(), r.left() + r.width(), r.top() + r.height() };
    placement.showCmd = m_form->isMinimized() ? 2 : m_form->isMaximized() ? 3 : 1;
    placement.pixelsPerInch = m_form->logicalDpiX();
    placement.visible = destroying;

    std::vector<sift::SettingsEntry> entries;
    for (const QString& path : m_properties)
        if (resolve(path).object)
            entries.emplace_back(keyOf(path).toStdString(), readProperty(path).toStdString());
    for (const StoredValue& v : m_values)
        entries.emplace_back(v.name.toStdString(), v.value.toStdString());

    const std::string error = settingsStore().writeSection(m_section.toStdString(), &placement, entries);
    // Set even when the write failed, so the destructor does not write again.
    m_savedSinceRestore = true;
    if (!error.empty())
        Messages::error(kAppCaption, QString::fromStdString(error));
}

bool FormStorage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_form) {
        // Only a show from the program restores; spontaneous shows from the window system, such as
        // un-minimizing, do not.
        if (event->type() == QEvent::Show && m_options.restoreOnShow && !event->spontaneous())
            restore();
        else if (event->type() == QEvent::Close && m_restored)
            saveNow(false);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace widgets
