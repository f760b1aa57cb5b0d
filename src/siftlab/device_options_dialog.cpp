/*
 * Builds the scanner option editor from the option list of an open ScannerSource when built with
 * SANE support; without it, the dialog stays empty and rebuild does nothing. The constructor lays
 * out a scrolling page with "Сканировать" (accept) and "Отмена" (reject), then calls rebuild.
 * rebuild clears the page and adds one row per group title or active, non-button option. Each
 * editor writes its value to the source by option index and queues another rebuild, so the page
 * follows the device's current options.
 */
#include "device_options_dialog.h"

#ifdef SIFTLAB_HAVE_SANE

#include "acquisition/option_text.h"
#include "acquisition/scanner_source.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace siftlab {

using sift::scan::DeviceOption;

namespace {

// A backend's text in the user's language.
QString localText(const std::string& text)
{
    return QString::fromStdString(sift::scan::translatedOptionText(text));
}

// Maps a backend unit word to a suffix with a leading space; any other unit gives empty text, so
// no suffix appears.
QString unitText(const std::string& unit)
{
    if (unit == "mm")
        return QStringLiteral(" мм");
    if (unit == "dpi")
        return QStringLiteral(" dpi");
    if (unit == "%")
        return QStringLiteral(" %");
    if (unit == "bit")
        return QStringLiteral(" бит");
    if (unit == "us")
        return QStringLiteral(" мкс");
    if (unit == "pel")
        return QStringLiteral(" пикс.");
    return {};
}

// Fixed values keep up to six significant digits, so 25.4 stays 25.4; other values are rounded to
// whole numbers, so 299.6 becomes 300.
QString numberText(double value, DeviceOption::Kind kind)
{
    return kind == DeviceOption::Kind::Fixed ? QString::number(value, 'g', 6) : QString::number(std::lround(value));
}

} // namespace

DeviceOptionsDialog::DeviceOptionsDialog(sift::scan::ScannerSource& source, QWidget* parent)
    : QDialog(parent)
    , m_source(source)
{
    setObjectName(QStringLiteral("DeviceOptionsDialog"));
    setWindowTitle(QStringLiteral("Параметры сканера: ") + QString::fromStdString(source.sourceName()));
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    // The scroll area owns the page; rebuild replaces the page's layout and children but never the
    // page itself.
    m_page = new QWidget;
    scroll->setWidget(m_page);
    auto* scan = new QPushButton(QStringLiteral("Сканировать"), this);
    scan->setObjectName(QStringLiteral("BtnOK"));
    scan->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Отмена"), this);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(scan);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    connect(scan, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 520);
    rebuild();
}

void DeviceOptionsDialog::rebuild()
{
    // The old layout must go before a new QFormLayout can be set on m_page, since a widget holds
    // only one layout; the labels and editors are direct children of the page and are deleted
    // next.
    delete m_form;
    for (QWidget* child : m_page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        delete child;
    m_form = new QFormLayout(m_page);

    // An edit sends its value to the device and the page is built anew after the signal returns.
    const auto changed = [this] { QTimer::singleShot(0, this, &DeviceOptionsDialog::rebuild); };
    for (const DeviceOption& option : m_source.options()) {
        // A group becomes a bold, HTML-escaped title that spans the row, with no editor.
        if (option.kind == DeviceOption::Kind::Group) {
            auto* title = new QLabel(
                QStringLiteral("<b>") + localText(option.title).toHtmlEscaped() + QStringLiteral("</b>"), m_page);
            m_form->addRow(title);
            continue;
        }
        // Inactive options and buttons get no row; a later rebuild shows an option once the device
        // makes it active.
        if (!option.active || option.kind == DeviceOption::Kind::Button)
            continue;
        const QString name = QString::fromStdString(option.name);
        const int index = option.index;
        QWidget* editor = nullptr;
        // The editor follows the kind: Bool gets a check box, String with choices a combo, other
        // String a line edit, a number with a value list a combo, and any other number a spin box.
        if (option.kind == DeviceOption::Kind::Bool) {
            auto* box = new QCheckBox(m_page);
            box->setChecked(option.number != 0);
            connect(box, &QCheckBox::toggled, this, [this, index, changed](bool on) {
                m_source.setOption(index, on ? 1.0 : 0.0);
                changed();
            });
            editor = box;
        } else if (option.kind == DeviceOption::Kind::String && !option.texts.empty()) {
            auto* box = new QComboBox(m_page);
            // The choices are shown translated; the device gets its own text back.
            for (const std::string& text : option.texts)
                box->addItem(localText(text), QString::fromStdString(text));
            // When the current text is not among the choices, findData gives -1 and the combo
            // shows nothing selected.
            box->setCurrentIndex(box->findData(QString::fromStdString(option.text)));
            // activated fires only on a user's choice, so setting the index above sends nothing to
            // the device.
            connect(box, &QComboBox::activated, this, [this, index, box, changed] {
                m_source.setOption(index, box->currentData().toString().toStdString());
                changed();
            });
            editor = box;
        } else if (option.kind == DeviceOption::Kind::String) {
            auto* edit = new QLineEdit(QString::fromStdString(option.text), m_page);
            // editingFinished fires on Enter or loss of focus, not on every keystroke.
            connect(edit, &QLineEdit::editingFinished, this, [this, index, edit, changed] {
                m_source.setOption(index, edit->text().toStdString());
                changed();
            });
            editor = edit;
        } else if (!option.numbers.empty()) {
            auto* box = new QComboBox(m_page);
            for (double value : option.numbers)
                box->addItem(numberText(value, option.kind) + unitText(option.unit), value);
            // The match is on the exact double value; with no match the index is -1.
            const int current = box->findData(option.number);
            box->setCurrentIndex(current);
            connect(box, &QComboBox::activated, this, [this, index, box, changed] {
                m_source.setOption(index, box->currentData().toDouble());
                changed();
            });
            editor = box;
        } else {
            auto* spin = new QDoubleSpinBox(m_page);
            spin->setDecimals(option.kind == DeviceOption::Kind::Fixed ? 2 : 0);
            // A missing bound falls back to ±1e9; for example, an option with only a minimum of 0
            // gets the range 0 to 1e9.
            spin->setRange(option.minimum.value_or(-1e9), option.maximum.value_or(1e9));
            if (option.step > 0)
                spin->setSingleStep(option.step);
            spin->setSuffix(unitText(option.unit));
            spin->setValue(option.number);
            // With keyboard tracking off, typing does not emit valueChanged until it is finished,
            // so each digit does not reach the device or rebuild the page.
            spin->setKeyboardTracking(false);
            connect(spin, &QDoubleSpinBox::valueChanged, this, [this, index, changed](double value) {
                m_source.setOption(index, value);
                changed();
            });
            editor = spin;
        }
        editor->setObjectName(name);
        editor->setToolTip(localText(option.description));
        // Options that cannot be set, or that hold more than one value, are shown but disabled.
        editor->setEnabled(option.settable && option.valueCount == 1);
        // The row label falls back to the raw option name when the backend gives no title.
        m_form->addRow(option.title.empty() ? QString::fromStdString(option.name) : localText(option.title), editor);
    }
}

#else

DeviceOptionsDialog::DeviceOptionsDialog(sift::scan::ScannerSource& source, QWidget* parent)
    : QDialog(parent)
    , m_source(source)
{
}

void DeviceOptionsDialog::rebuild() { }

#endif

} // namespace siftlab
