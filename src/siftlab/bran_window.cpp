/*
 * Builds the bran evaluation window: six digit-only fields plus an auto-level switch with its
 * method list. On OK the fields are parsed and checked into sift::BranParams, and the evaluation
 * then runs over the files chosen in m_files. The run clears the results and evaluates the paths
 * on the workspace runner, with a worker count sized from the batch's memory need. It fills the
 * results table with a header row and one row per picture. With the auto level on, message panel 3
 * lists each file's level; a failed batch ends with an error box.
 */
#include "bran_window.h"

#include "core_batch.h"
#include "results_table_model.h"
#include "results_window.h"
#include "tool_host.h"
#include "widgets/form_storage.h"
#include "widgets/messages.h"
#include "workspace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>

namespace siftlab {

namespace {

// Gives the system decimal point as a char, or '.' when it is not a single ASCII character. For
// example, a locale with ',' yields ',', and one whose point is non-ASCII or longer than one
// character yields '.'.
char systemDecimalSeparator()
{
    const QString point = QLocale::system().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 128 ? char(point[0].unicode()) : '.';
}

} // namespace

BranWindow::BranWindow(ToolHost& main, QWidget* parent)
    : AnalysisToolWindow(main,
        { QStringLiteral("NGOForm"), QStringLiteral(" Ситоскопия муки (оболочки)"),
            QStringLiteral("Уровни оценки для ситоскопии муки (оболочки)."), {}, {},
            QStringLiteral("Выполнить оценку выбранных файлов и закрыть окно."),
            QStringLiteral("Не выполнять оценку и закрыть окно. ") },
        parent)
    , m_files(this, colourPicturesFilter(), QStringLiteral("bmp"), 3)
{
    auto* group = new QGroupBox(QStringLiteral(" Уровни оценки "), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto* layout = new QGridLayout(group);
    // The order ECode, ECode1, ECode2, ECode3, EX, EY is relied on by restoreDefaults (first four
    // are levels) and by confirm, which builds BranParams from the values in this order.
    const struct {
        const char* name;
        const char* label;
        const char* hint;
    } fields[] = {
        { "ECode", "Общий уровень оценки:", "Общий уровень оценки." },
        { "ECode1", "Уровни:", "Уровень оценки." },
        { "ECode2", nullptr, "Уровень оценки." },
        { "ECode3", nullptr, "Уровень оценки." },
        { "EX", "Критерий X:", "Число ячеек по горизонтали." },
        { "EY", "Критерий Y:", "Число ячеек по вертикали." },
    };
    int row = 0;
    for (const auto& f : fields) {
        auto* edit = new QLineEdit(group);
        edit->setObjectName(QString::fromLatin1(f.name));
        // The validator takes digits only and setMaxLength caps them at four, so a field holds 0
        // to 9999 or is empty; an empty field still passes, so confirm parses each one again.
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
        edit->setMaxLength(4);
        edit->setAlignment(Qt::AlignRight);
        // Wide enough for five of the widest digits plus a margin.
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("88888")) + 14);
        setHint(edit, QString::fromUtf8(f.hint));
        // ECode2 and ECode3 have no label and sit in column 1 under "Уровни:", with column 0 left
        // empty.
        if (f.label) {
            auto* label = new QLabel(QString::fromUtf8(f.label), group);
            label->setBuddy(edit);
            layout->addWidget(label, row, 0);
        }
        layout->addWidget(edit, row++, 1);
        m_fields.append(edit);
    }
    m_autoLevel = new QCheckBox(QStringLiteral("Авто уровень"), group);
    m_autoLevel->setObjectName(QStringLiteral("CBAutoLevel"));
    setHint(m_autoLevel, QStringLiteral("Общий уровень каждого изображения по его гистограмме яркости."));
    m_autoMethod = new QComboBox(group);
    m_autoMethod->setObjectName(QStringLiteral("CBAutoMethod"));
    // Each item carries the method's enum value as its data, and confirm converts currentData
    // back, so the item order does not matter.
    for (sift::AutoThresholdMethod m :
        { sift::AutoThresholdMethod::Otsu, sift::AutoThresholdMethod::Triangle, sift::AutoThresholdMethod::Valley })
        m_autoMethod->addItem(QString::fromUtf8(sift::autoThresholdMethodTitle(m)), int(m));
    setHint(m_autoMethod, QStringLiteral("Способ выбора уровня по гистограмме яркости."));
    layout->addWidget(m_autoLevel, row, 0);
    layout->addWidget(m_autoMethod, row, 1);
    // Checking the box disables ECode and enables the method list, and unchecking does the
    // reverse; the direct call sets this state for the initially unchecked box.
    const auto enable = [this] {
        m_fields[0]->setEnabled(!m_autoLevel->isChecked());
        m_autoMethod->setEnabled(m_autoLevel->isChecked());
    };
    connect(m_autoLevel, &QCheckBox::toggled, this, enable);
    enable();
    // Sets the levels before finish, whose stored list holds only the window's open-dialog filter
    // entry.
    restoreDefaults();

    finish({ group }, QStringLiteral("nshels"), { QStringLiteral("OpenDialog1.FilterIndex") });
    m_main.showMemoryStatus();
}

BranWindow::~BranWindow() = default;

void BranWindow::restoreDefaults()
{
    // Indexes 0 to 3 are the levels and get 170; indexes 4 and 5 are criteria X and Y and get 1.
    for (int i = 0; i < m_fields.size(); ++i)
        m_fields[i]->setText(i < 4 ? QStringLiteral("170") : QStringLiteral("1"));
}

void BranWindow::confirm()
{
    int values[6] = {};
    // Stops at the first field that does not parse. An empty text gets the empty-field message and
    // any other text the bad-number message; focus moves to that field and nothing runs.
    for (int i = 0; i < 6; ++i) {
        const std::string text = m_fields[i]->text().toStdString();
        const std::optional<int> v = sift::parseBranField(text);
        if (!v) {
            widgets::Messages::info(
                widgets::kAppCaption, QString::fromUtf8(text.empty() ? sift::kBranEmptyField : sift::kBranBadNumber));
            m_fields[i]->setFocus();
            return;
        }
        values[i] = *v;
    }
    sift::BranParams params { values[0], values[1], values[2], values[3], values[4], values[5] };
    // autoMethod is set only while the box is checked; run uses it to decide whether to list the
    // found levels.
    if (m_autoLevel->isChecked())
        params.autoMethod = sift::AutoThresholdMethod(m_autoMethod->currentData().toInt());
    // An empty error text means the whole set is accepted; otherwise the text is shown and the
    // window stays open.
    if (const std::string error = sift::branParamsError(params); !error.empty()) {
        widgets::Messages::info(widgets::kAppCaption, QString::fromStdString(error));
        return;
    }
    // The evaluation finishes inside run before accept closes the window.
    run(params);
    accept();
}

void BranWindow::cancel()
{
    storage().cancelDialog();
}

void BranWindow::whenClosed()
{
    m_main.showMemoryStatus();
}

void BranWindow::run(const sift::BranParams& params)
{
    runOverFiles(true, [&](sift::Progress& progress, const sift::FileCounter& counter) {
        // Clearing first means an empty or failed run leaves no earlier rows behind.
        m_ws.clearResults();
        const std::vector<std::string> paths = m_files.paths();
        sift::StopToken token; // Esc reaches the run through the progress
        // Any exception in the batch becomes a BranRunResult through failedOnException, whose
        // outcome and error are checked at the end.
        const auto result = failedOnException<sift::BranRunResult>([&] {
            const char separator = systemDecimalSeparator();
            return m_ws.runner().run(progress, [&](sift::Progress& worker) {
                // The worker count comes from m_files, given the working bytes batchWorkingBytes
                // estimates for all paths together.
                return sift::runBranEvaluation(
                    paths, params, separator, m_files.workers(sift::batchWorkingBytes(paths)), token, worker, counter);
            });
        });
        // With no rows the files table is shown empty. Otherwise row 0 holds the five headers, and
        // row r+1 holds the file, overall, red, green and blue texts of result row r. For example,
        // three pictures make a table of 5 columns by 4 rows.
        if (result.rows.empty())
            showFilesTable({});
        else
            showFilesTable([&result](sift::ResultsTable& table) {
                table.reset();
                table.setColumnCount(5);
                table.setRowCount(int(result.rows.size()) + 1);
                for (int c = 0; c < 5; ++c)
                    table.setCell(c, 0, sift::kBranHeaders[c]);
                for (std::size_t r = 0; r < result.rows.size(); ++r) {
                    const sift::BranRow& row = result.rows[r];
                    int c = 0;
                    for (const std::string* cell : { &row.file, &row.overall, &row.red, &row.green, &row.blue })
                        table.setCell(c++, int(r) + 1, *cell);
                }
            });
        if (params.autoMethod && !result.levels.empty()) {
            QStringList parts;
            for (const sift::BatchFileLevel& l : result.levels)
                parts << QStringLiteral("%1 %2").arg(QFileInfo(QFile::decodeName(paths[l.file].c_str())).fileName(),
                    l.level ? QString::number(*l.level + 1) : QStringLiteral("не найден, %1").arg(params.level));
            m_main.panel(3)->setText(QStringLiteral(" Общий уровень (%1): %2")
                                         .arg(m_autoMethod->currentText(), parts.join(QStringLiteral(", "))));
        }
        // The error box comes after the table, so whatever rows came back are already shown.
        if (result.outcome == sift::BatchOutcome::Failed)
            widgets::Messages::error(widgets::kAppCaption, QString::fromStdString(result.error));
    });
}

} // namespace siftlab
