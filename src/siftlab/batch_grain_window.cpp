/*
 * Extends the batch window with a preparation group for grain and groats runs: auto contrast,
 * brightening and smoothing switches with their number pairs, and an automatic-level switch with
 * its method list. The template constructor builds the fields, then buildPreparation adds the
 * group, and finishBatch lays it out and restores settings. enablePairs keeps the pairs and the
 * level triple in step with the boxes. completeParams copies the boxes into the run's parameters,
 * and showLevels reports each file's level after a run.
 */
#include "batch_grain_window.h"

#include "widgets/number_triple.h"
#include "widgets/up_down.h"

#include "tool_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace siftlab {

// Appends looks for the two trailing checkedFields entries, the strength and passes pairs, so
// every joined field has a look. lightPair and smoothPair find them as the last two triples.
QList<FieldLook> BatchGrainWindow::withPairs(QList<FieldLook> looks)
{
    looks.append({ {}, QStringLiteral("Сила осветления изображений (1...100)."), {}, {}, {}, {}, false });
    looks.append({ {}, QStringLiteral("Число проходов сглаживания (1...10)."), {}, {}, {}, {}, false });
    return looks;
}

// Delegates to the protected template constructor, which builds the preparation group before
// finishBatch below stores its keys.
BatchGrainWindow::BatchGrainWindow(ToolHost& main, QWidget* parent)
    : BatchGrainWindow(main,
        { QStringLiteral("NGGForm"), QStringLiteral(" Ситоскопия зерна"),
            QStringLiteral("Ситоскопия зерна - несколько файлов."), {}, {},
            QStringLiteral("Выполнить ситоскопию зерна для выбранных файлов и закрыть окно."),
            QStringLiteral("Не выполнять ситоскопию зерна и закрыть окно. ") },
        sift::BatchKind::Grain, joinFields(sift::BatchParams::grainFields(), sift::BatchParams::checkedFields()),
        { { QStringLiteral(" Уровень распознавания "),
              QStringLiteral("Изменить значение уровня распознавания (0...255).") },
            { QStringLiteral(" Фильтр по периметру "),
                QStringLiteral("Установить значение фильтра по периметру объекта (0...1000 пкс).") } },
        parent)
{
    finishBatch(QStringLiteral("ngrain"));
}

BatchGrainWindow::~BatchGrainWindow() = default;

void BatchGrainWindow::buildPreparation()
{
    auto* group = new QGroupBox(QStringLiteral(" Настройка изображений "), this);
    group->setObjectName(QStringLiteral("GroupBox4"));
    m_auto = new QCheckBox(QStringLiteral("Автоконтраст"), group);
    m_auto->setObjectName(QStringLiteral("CBAuto"));
    m_auto->setChecked(true);
    setHint(m_auto, QStringLiteral("Автоматическая настройка контраста каждого изображения."));
    m_light = new QCheckBox(QStringLiteral("Освещённость "), group);
    m_light->setObjectName(QStringLiteral("CBLight"));
    setHint(m_light, QStringLiteral("Осветлить каждое изображение."));
    m_smooth = new QCheckBox(QStringLiteral("Сглаживание "), group);
    m_smooth->setObjectName(QStringLiteral("CBSmooth"));
    setHint(m_smooth, QStringLiteral("Сгладить каждое изображение."));
    auto* layout = new QGridLayout(group);
    layout->addWidget(m_auto, 0, 0, 1, 2);
    layout->addWidget(m_light, 1, 0);
    layout->addWidget(lightPair(), 1, 1);
    layout->addWidget(m_smooth, 2, 0);
    layout->addWidget(smoothPair(), 2, 1);
    m_autoLevel = new QCheckBox(QStringLiteral("Авто уровень"), group);
    m_autoLevel->setObjectName(QStringLiteral("CBAutoLevel"));
    setHint(m_autoLevel, QStringLiteral("Уровень распознавания каждого изображения по его гистограмме яркости."));
    m_autoMethod = new QComboBox(group);
    m_autoMethod->setObjectName(QStringLiteral("CBAutoMethod"));
    for (sift::AutoThresholdMethod m :
        { sift::AutoThresholdMethod::Otsu, sift::AutoThresholdMethod::Triangle, sift::AutoThresholdMethod::Valley })
        m_autoMethod->addItem(QString::fromUtf8(sift::autoThresholdMethodTitle(m)), int(m));
    setHint(m_autoMethod,
        QStringLiteral("Способ выбора уровня по гистограмме яркости: Оцу, треугольник (редкие частицы на "
                       "фоне), впадина между двумя вершинами."));
    layout->addWidget(m_autoLevel, 3, 0);
    layout->addWidget(m_autoMethod, 3, 1);
    m_preparation = group;
    // toggled also fires on setChecked, so the level triple follows programmatic changes too. The
    // two boxes below react only to user clicks.
    connect(m_autoLevel, &QCheckBox::toggled, this, [this] { enablePairs(); });

    connect(m_light, &QCheckBox::clicked, this, [this] { enablePairs(); });
    connect(m_smooth, &QCheckBox::clicked, this, [this] { enablePairs(); });
    // Sets the enabled states for the boxes as created: light and smooth unticked, so both pairs
    // start disabled.
    enablePairs();
}

void BatchGrainWindow::enablePairs()
{
    for (auto [box, pair] : { std::pair { m_light, lightPair() }, std::pair { m_smooth, smoothPair() } }) {
        pair->E()->setEnabled(box->isChecked());
        pair->UD()->setEnabled(box->isChecked());
    }
    // The fixed recognition level goes unused while each picture gets its own, so its triple is
    // disabled then.
    triple(0)->setEnabled(!m_autoLevel || !m_autoLevel->isChecked());
    if (m_autoMethod)
        m_autoMethod->setEnabled(m_autoLevel->isChecked());
}

void BatchGrainWindow::showLevels(const std::vector<std::string>& paths, const sift::BatchResult& result)
{
    // The box is read when this runs, not when the run started. Nothing shows unless it is ticked
    // and the run reported levels.
    if (!m_autoLevel->isChecked() || result.levels.empty())
        return;
    QStringList parts;
    for (const sift::BatchFileLevel& l : result.levels)
        parts << QStringLiteral("%1 %2").arg(QFileInfo(QFile::decodeName(paths[l.file].c_str())).fileName(),
            l.level ? QString::number(*l.level) : QStringLiteral("не найден"));
    m_main.panel(3)->setText(
        QStringLiteral(" Уровень (%1): %2").arg(m_autoMethod->currentText(), parts.join(QStringLiteral(", "))));
}

void BatchGrainWindow::finishBatch(const QString& section)
{
    QStringList properties = fieldProperties();
    // Adds the filter entry, the three preparation boxes and the pairs' enabled flags to the
    // stored keys. The auto-level box and its method are not among them.
    for (const char* p : { "OpenDialog1.FilterIndex", "CBAuto.Checked", "CBLight.Checked", "CBSmooth.Checked",
             "E4.Enabled", "E5.Enabled", "UD4.Enabled", "UD5.Enabled" })
        properties.append(QString::fromLatin1(p));
    finishFields(section, properties, fieldGroups() + QList<QWidget*> { m_preparation });
}

void BatchGrainWindow::restoreDefaults()
{
    BatchWindow::restoreDefaults();
    m_auto->setChecked(true);
    m_light->setChecked(false);
    m_smooth->setChecked(false);
    m_autoLevel->setChecked(false);
    // setChecked emits no clicked for the light and smooth boxes, so their pairs must be
    // re-enabled here.
    enablePairs();
}

void BatchGrainWindow::completeParams(sift::BatchParams& params) const
{
    BatchWindow::completeParams(params);
    params.autoContrast = m_auto->isChecked();
    params.brighten = m_light->isChecked();
    params.smooth = m_smooth->isChecked();
    // The method is set only while the box is ticked. Otherwise autoMethod stays as the base call
    // and the caller left it.
    if (m_autoLevel->isChecked())
        params.autoMethod = sift::AutoThresholdMethod(m_autoMethod->currentData().toInt());
}

} // namespace siftlab
