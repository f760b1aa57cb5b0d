/*
 * Shows a particle-size distribution in two tabs. The first tab has a table of characteristic
 * sizes and fitted models, and a chart with a logarithmic size axis, weighted by count (Q0) or by
 * volume (Q3). The second tab gives the share passing each sieve in a list stored in the settings.
 * refresh rebuilds the first tab when the window is built and whenever the weighting changes.
 * refreshSieves rebuilds the second tab when setParticles supplies width and length columns and a
 * resolution, or when a new sieve list is applied. Both tabs replace their chart with a new one on
 * every rebuild, and the table and chart can be copied to the clipboard or saved as PNG, SVG or
 * CSV.
 */
#include "size_distribution_window.h"
#include "view_picture.h"

#include "settings/lab_settings.h"
#include "stats/axis_ticks.h"
#include "widgets/messages.h"
#include "widgets/report_dialog.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QLineSeries>
#include <QLogValueAxis>
#include <QMdiArea>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <cmath>
#include <numbers>

namespace histogram {

namespace {

// Number of size classes asked of sizeDistribution on every refresh.
constexpr int kClasses = 20;

} // namespace

// The sizes are moved in. The sieve tab and the report button start disabled until setParticles is
// called, and the final refresh fills the table and chart with Q0, since the combo starts at index
// 0.
SizeDistributionWindow::SizeDistributionWindow(
    const QString& title, std::vector<double> sizes, const QString& unit, char decimalSeparator, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_sizes(std::move(sizes))
    , m_unit(unit)
    , m_separator(decimalSeparator)
{
    setObjectName("PsdForm");
    setWindowTitle("Гранулометрический состав — " + title);
    setAttribute(Qt::WA_DeleteOnClose);

    // This first chart lasts only until the refresh at the end of the constructor replaces it.
    m_chart = new QChart;
    m_view = new QChartView(m_chart);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(520, 380);

    m_table = new QTableWidget(0, 2);
    m_table->setObjectName("PsdTable");
    m_table->setHorizontalHeaderLabels({ "Величина", "Значение" });
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The names keep the width of the longest one, the values the rest, whatever is shown.
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->setMinimumWidth(340);

    m_weight = new QComboBox;
    m_weight->setObjectName("PsdWeight");
    m_weight->addItems({ "Q0 — по числу частиц", "Q3 — по объёму (x³)" });
    m_copy = new QPushButton("Копировать");
    m_copy->setObjectName("PsdCopy");
    m_save = new QPushButton("Сохранить...");
    m_save->setObjectName("PsdSave");

    m_report = new QPushButton("Протокол...");
    m_report->setObjectName("PsdReport");
    m_report->setEnabled(false);

    auto* side = new QVBoxLayout;
    side->addWidget(m_weight);
    side->addWidget(m_table, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_copy);
    buttons->addWidget(m_save);
    buttons->addWidget(m_report);
    side->addLayout(buttons);
    auto* distributionPage = new QWidget;
    auto* distributionLayout = new QHBoxLayout(distributionPage);
    distributionLayout->addWidget(m_view, 1);
    distributionLayout->addLayout(side);

    // The sieve-equivalent table: the series (stored in the settings), the table and the passing curves.
    m_apertures = sift::storedSieveApertures(sift::SettingsStore(sift::SettingsStore::defaultPath()));
    m_sieveList = new QLineEdit(QString::fromStdString(sift::sieveListText(m_apertures)));
    m_sieveList->setObjectName("SieveList");
    m_sieveList->setToolTip("Размеры ячеек сит в микрометрах через запятую");
    auto* apply = new QPushButton("Применить");
    apply->setObjectName("SieveApply");
    m_sieveTable = new QTableWidget(0, 3);
    m_sieveTable->setObjectName("SieveTable");
    m_sieveTable->setHorizontalHeaderLabels({ "Ячейка, мкм", "Проход Q0, %", "Проход Q3, %" });
    m_sieveTable->verticalHeader()->hide();
    m_sieveTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_sieveTable->setMinimumWidth(340);
    m_sieveView = new QChartView(new QChart);
    m_sieveView->setRenderHint(QPainter::Antialiasing);
    auto* listRow = new QHBoxLayout;
    listRow->addWidget(new QLabel("Сита, мкм:"));
    listRow->addWidget(m_sieveList, 1);
    listRow->addWidget(apply);
    auto* sieveSide = new QVBoxLayout;
    sieveSide->addLayout(listRow);
    sieveSide->addWidget(m_sieveTable, 1);
    auto* sieveNote = new QLabel("Частица проходит сито, если её ширина не больше ячейки; объём — эллипсоид "
                                 "длина × ширина × ширина.");
    sieveNote->setWordWrap(true);
    sieveSide->addWidget(sieveNote);
    auto* sievePage = new QWidget;
    auto* sieveLayout = new QHBoxLayout(sievePage);
    sieveLayout->addWidget(m_sieveView, 1);
    sieveLayout->addLayout(sieveSide);

    m_tabs = new QTabWidget;
    m_tabs->setObjectName("PsdTabs");
    m_tabs->addTab(distributionPage, "Распределение");
    m_tabs->addTab(sievePage, "Ситовой анализ");
    m_tabs->setTabEnabled(1, false);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_tabs);

    connect(apply, &QPushButton::clicked, this, &SizeDistributionWindow::applySieveList);
    connect(m_sieveList, &QLineEdit::returnPressed, this, &SizeDistributionWindow::applySieveList);
    connect(m_report, &QPushButton::clicked, this, &SizeDistributionWindow::openReport);

    // Index 1 is Q3; every index change goes through setVolumeWeighted and so ends in one refresh.
    connect(m_weight, &QComboBox::currentIndexChanged, this, [this](int index) { setVolumeWeighted(index == 1); });
    connect(m_copy, &QPushButton::clicked, this, &SizeDistributionWindow::copyToClipboard);
    connect(m_save, &QPushButton::clicked, this, &SizeDistributionWindow::saveClick);
    refresh();
}

// When the combo disagrees with the request, only the index is changed; the signal calls back with
// a matching index and that second call refreshes. A request that already matches refreshes
// straight away.
void SizeDistributionWindow::setVolumeWeighted(bool volume)
{
    if (m_weight->currentIndex() != (volume ? 1 : 0)) {
        m_weight->setCurrentIndex(volume ? 1 : 0); // comes back here through the signal
        return;
    }
    refresh();
}

// Six significant digits, with the point swapped for the window's separator, e.g. 1234.5678 →
// "1234.57", or "1234,57" with ','.
QString SizeDistributionWindow::format(double v) const
{
    QString text = QString::number(v, 'g', 6);
    if (m_separator != '.')
        text.replace('.', QChar(m_separator));
    return text;
}

bool SizeDistributionWindow::volume() const
{
    return m_weight->currentIndex() == 1;
}

void SizeDistributionWindow::refresh()
{
    const bool volume = this->volume();
    std::vector<double> weights;
    // For Q3 each size is weighted by its cube (x = 2 → 8), and sizes of zero or below get weight
    // 0. For Q0 the weights list stays empty.
    if (volume)
        for (const double x : m_sizes)
            weights.push_back(x > 0 ? x * x * x : 0);
    // Cleared before the attempt, so a thrown error leaves no distribution and no message from an
    // earlier run.
    m_distribution.reset();
    m_error.clear();
    try {
        m_distribution = sift::sizeDistribution(m_sizes, weights, sift::SizeClassing { kClasses, true });
        // A distribution without an RRSB fit is still shown; the message only adds an error row
        // below it.
        if (!m_distribution->rrsb)
            m_error = "Распределение не удаётся подобрать: нужны хотя бы два разных размера больше нуля.";
    } catch (const sift::SizeDistributionError& e) {
        m_error = QString::fromUtf8(e.what());
    }

    // Table.
    QList<std::pair<QString, QString>> rows;
    // The rows always come in a fixed order: the basic figures, then the RRSB rows and the
    // lognormal rows only when that fit exists, and the error row last.
    if (m_distribution) {
        const sift::SizeDistribution& d = *m_distribution;
        const QString u = " (" + m_unit + ")";
        rows = { { "Распределение", volume ? "Q3" : "Q0" }, { "n", QString::number(d.n) }, { "x10" + u, format(d.x10) },
            { "x16" + u, format(d.x16) }, { "x50" + u, format(d.x50) }, { "x84" + u, format(d.x84) },
            { "x90" + u, format(d.x90) }, { "Размах (x90 − x10) / x50", format(d.span) },
            { "Среднее x̄1,0" + u, format(d.mean) }, { "Заутеровский x̄3,2" + u, format(d.sauter) } };
        if (d.rrsb)
            rows << std::pair { "RRSB x′" + u, format(d.rrsb->xPrime) } << std::pair { "RRSB n", format(d.rrsb->n) }
                 << std::pair { "RRSB R²", format(d.rrsb->r2) };
        if (d.lognormal)
            rows << std::pair { "Логнормальное: медиана" + u, format(d.lognormal->median) }
                 << std::pair { "Логнормальное: σ ln", format(d.lognormal->sigmaLn) }
                 << std::pair { "Логнормальное: R²", format(d.lognormal->r2) };
    }
    if (!m_error.isEmpty())
        rows << std::pair { "Ошибка", m_error };
    m_table->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        m_table->setItem(r, 0, new QTableWidgetItem(rows[r].first));
        m_table->setItem(r, 1, new QTableWidgetItem(rows[r].second));
    }

    // Chart.
    // A fresh chart each time: axes taken off a chart stay drawn until its next layout.
    QChart* old = m_chart;
    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignBottom);
    m_chart->setTitle("Гранулометрический состав");
    m_view->setChart(m_chart);
    delete old;
    // A logarithmic axis needs a lower bound above zero. Without classes, or with a first bound at
    // or below zero, the chart stays empty while the table is still filled.
    if (!m_distribution || m_distribution->classes.empty() || m_distribution->classes.front().lower <= 0)
        return;
    const sift::SizeDistribution& d = *m_distribution;
    const double lo = d.classes.front().lower, hi = d.classes.back().upper;

    // A logarithmic size axis: the series are drawn over log10 of the size, and the labels, at 1-2-5
    // steps or closer on a narrow range, are written in the table's number format.
    const double top = hi > lo ? hi : lo * 1.1;
    // The axis itself is linear over log10 of the size, and each tick is placed at log10 of its
    // value with the plain size as its label, e.g. tick 100 sits at 2 and reads "100".
    auto* sizeAxis = new QCategoryAxis;
    sizeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    sizeAxis->setTitleText("Размер, " + m_unit);
    sizeAxis->setRange(std::log10(lo), std::log10(top));
    sizeAxis->setStartValue(std::log10(lo));
    for (const double tick : sift::logAxisTicks(lo, top))
        sizeAxis->append(format(tick), std::log10(tick));
    auto* shareAxis = new QValueAxis;
    shareAxis->setRange(0, 100);
    shareAxis->setTitleText(volume ? "Q3, %" : "Q0, %");
    shareAxis->setLabelFormat("%g");
    auto* densityAxis = new QValueAxis;
    densityAxis->setTitleText("q, 1/" + m_unit);
    densityAxis->setLabelFormat("%.3g");
    m_chart->addAxis(sizeAxis, Qt::AlignBottom);
    m_chart->addAxis(shareAxis, Qt::AlignLeft);
    m_chart->addAxis(densityAxis, Qt::AlignRight);

    auto addSeries = [&](QLineSeries* s, QAbstractAxis* y) {
        m_chart->addSeries(s);
        s->attachAxis(sizeAxis);
        s->attachAxis(y);
    };
    auto* cumulative = new QLineSeries;
    cumulative->setName(volume ? "Q3" : "Q0");
    cumulative->setPointsVisible(true);
    // The cumulative curve starts at 0% on the lowest bound, then rises to each class's upper
    // bound with Q scaled to percent.
    cumulative->append(std::log10(lo), 0);
    for (const sift::SizeClass& c : d.classes)
        cumulative->append(std::log10(c.upper), 100 * c.Q);
    auto* density = new QLineSeries;
    density->setName("q");
    double densityMax = 0;
    // Each class adds two points at its bounds with the same q, which draws the density as flat
    // steps.
    for (const sift::SizeClass& c : d.classes) {
        density->append(std::log10(c.lower), c.q);
        density->append(std::log10(c.upper), c.q);
        densityMax = std::max(densityMax, c.q);
    }
    // 10% headroom above the highest density; a range of 0 … 1 when every density is zero.
    densityAxis->setRange(0, densityMax > 0 ? densityMax * 1.1 : 1);
    QPen densityPen(Qt::gray);
    densityPen.setStyle(Qt::DashLine);
    density->setPen(densityPen);
    addSeries(density, densityAxis);
    addSeries(cumulative, shareAxis);
    // The fitted curves are drawn only when both fits exist, over 101 sizes spaced evenly on the
    // log scale: x = lo · (hi/lo)^(i/100), e.g. lo = 1, hi = 100, i = 50 → 10.
    if (d.rrsb && d.lognormal) {
        auto* rrsb = new QLineSeries;
        rrsb->setName(QString("RRSB x′ = %1, n = %2").arg(format(d.rrsb->xPrime), format(d.rrsb->n)));
        auto* lognormal = new QLineSeries;
        lognormal->setName(QString("логнормальное, медиана %1, σ = %2")
                               .arg(format(d.lognormal->median), format(d.lognormal->sigmaLn)));
        for (int i = 0; i <= 100; ++i) {
            const double x = lo * std::pow(hi / lo, i / 100.0);
            // The RRSB passing is 1 − exp(−(x/x′)^n), so at x = x′ it is about 63.2%.
            rrsb->append(std::log10(x), 100 * (1 - std::exp(-std::pow(x / d.rrsb->xPrime, d.rrsb->n))));
            // The lognormal passing is 0.5 · erfc(−(ln x − ln median) / (σ√2)), which is 50% at
            // the median.
            lognormal->append(std::log10(x),
                100 * 0.5
                    * std::erfc(
                        -(std::log(x) - std::log(d.lognormal->median)) / (d.lognormal->sigmaLn * std::numbers::sqrt2)));
        }
        addSeries(rrsb, shareAxis);
        addSeries(lognormal, shareAxis);
    }
    // The legend is one row under the chart: the chart is at least as wide as its entries, so that
    // none is cut.
    const QFontMetrics metrics(m_chart->legend()->font());
    int legendWidth = 0;
    for (QAbstractSeries* series : m_chart->series())
        legendWidth += metrics.horizontalAdvance(series->name()) + metrics.height() + 24;
    m_view->setMinimumWidth(std::max(520, legendWidth + 60));
}

// The name;value rows come first. Then, after a blank line, one line per class with its bounds, q
// and Q, where Q is written as stored, without the ×100 used on the chart.
QString SizeDistributionWindow::tableCsv() const
{
    QString csv;
    for (int r = 0; r < m_table->rowCount(); ++r)
        csv += m_table->item(r, 0)->text() + ";" + m_table->item(r, 1)->text() + "\n";
    if (m_distribution) {
        csv += "\nОт, " + m_unit + ";До, " + m_unit + ";q, 1/" + m_unit + ";" + (volume() ? "Q3" : "Q0") + "\n";
        for (const sift::SizeClass& c : m_distribution->classes)
            csv += format(c.lower) + ";" + format(c.upper) + ";" + format(c.q) + ";" + format(c.Q) + "\n";
    }
    return csv;
}

bool SizeDistributionWindow::save(const QString& path, const QString& format, QString* error)
{
    // The bytes are made in memory and replace the file whole: a full disk leaves the old file.
    const QByteArray bytes = format == "csv" ? tableCsv().toUtf8() : viewPictureBytes(m_view, format, windowTitle());
    // Empty picture bytes give false before the file is touched, and error is not set in that
    // case.
    return !bytes.isEmpty() && replaceFileWith(path, bytes, error);
}

void SizeDistributionWindow::copyToClipboard()
{
    // One mime object carries both the chart image and the table with tabs in place of semicolons;
    // the clipboard takes ownership of it.
    auto* data = new QMimeData;
    data->setImageData(m_view->grab().toImage());
    QString text = tableCsv();
    text.replace(';', '\t');
    data->setText(text);
    QApplication::clipboard()->setMimeData(data);
}

void SizeDistributionWindow::saveClick()
{
    QString selected;
    const QString path = QFileDialog::getSaveFileName(
        this, "Сохранить", QString(), "PNG (*.png);;SVG (*.svg);;CSV (*.csv)", &selected);
    if (path.isEmpty())
        return;
    // A path without a suffix gets the one from the chosen filter. A typed suffix other than png,
    // svg or csv is kept in the path, but the format then comes from the first three letters of
    // the filter, e.g. "SVG (*.svg)" → svg.
    const QString chosen = savePathWithSuffix(path, selected);
    QString format = QFileInfo(chosen).suffix().toLower();
    if (format != "png" && format != "svg" && format != "csv")
        format = selected.left(3).toLower();
    QString error;
    if (!save(chosen, format, &error))
        widgets::Messages::error(
            "Сохранить", error.isEmpty() ? QStringLiteral("Не удалось сохранить файл %1.").arg(chosen) : error);
}

// A path that already has a suffix is returned as it is. Otherwise the suffix is the text after
// the first "*." in the filter, up to a space, ';' or ')', e.g. "plot" with "PNG (*.png)" →
// "plot.png". A filter with no "*." or an empty result, or "*.*", leaves the path unchanged.
QString savePathWithSuffix(const QString& path, const QString& filter)
{
    if (!QFileInfo(path).suffix().isEmpty())
        return path;
    const qsizetype star = filter.indexOf("*.");
    if (star < 0)
        return path;
    const qsizetype end = filter.indexOf(QRegularExpression("[ ;)]"), star + 2);
    const QString suffix = filter.mid(star + 2, end < 0 ? -1 : end - star - 2);
    return suffix.isEmpty() || suffix == "*" ? path : path + "." + suffix;
}

void SizeDistributionWindow::setParticles(sift::MeasureColumns particles, int dpi, const QString& fileName)
{
    m_particles = std::move(particles);
    m_dpi = dpi;
    m_fileName = fileName;
    // The sieve tab needs both width and length columns and a positive resolution, and the report
    // also needs an area column. refreshSieves runs either way, so unusable data clears the sieve
    // table.
    const bool usable = m_particles.find("width") && m_particles.find("length") && dpi > 0;
    m_tabs->setTabEnabled(1, usable);
    m_report->setEnabled(usable && m_particles.find("area"));
    refreshSieves();
}

bool SizeDistributionWindow::applySieveList()
{
    // When parsing fails, a message is shown and the previous apertures stay. When the list cannot
    // be stored, the error is shown, but the new list is still applied and true is returned.
    const auto list = sift::parseSieveList(m_sieveList->text().toStdString());
    if (!list) {
        widgets::Messages::info(this, "Ситовой анализ",
            "Укажите размеры ячеек сит в микрометрах через запятую, больше нуля, например 45, 63, 90.");
        return false;
    }
    m_apertures = *list;
    m_sieveList->setText(QString::fromStdString(sift::sieveListText(m_apertures)));
    const std::string error
        = sift::storeSieveApertures(sift::SettingsStore(sift::SettingsStore::defaultPath()), m_apertures);
    if (!error.empty())
        widgets::Messages::error("Ситовой анализ", QString::fromStdString(error));
    refreshSieves();
    return true;
}

void SizeDistributionWindow::refreshSieves()
{
    m_sieves.clear();
    const auto* widths = m_particles.find("width");
    const auto* lengths = m_particles.find("length");
    if (widths && lengths && m_dpi > 0) {
        // Micrometres per pixel: 25400 µm per inch divided by the pixels per inch, e.g. 300 ppi →
        // about 84.67 µm, so a width of 3 pixels is 254 µm. The columns are copied, so m_particles
        // stays in pixels.
        const double um = 25400.0 / m_dpi;
        std::vector<double> w(*widths), l(*lengths);
        for (double& v : w)
            v *= um;
        for (double& v : l)
            v *= um;
        m_sieves = sift::sieveTable(w, l, m_apertures);
    }
    m_sieveTable->setRowCount(int(m_sieves.size()));
    for (int r = 0; r < int(m_sieves.size()); ++r) {
        const sift::SievePassing& row = m_sieves[std::size_t(r)];
        const QString cells[] = { format(row.apertureUm), QString::number(100 * row.passingQ0, 'f', 1),
            QString::number(100 * row.passingQ3, 'f', 1) };
        for (int c = 0; c < 3; ++c) {
            auto* item = new QTableWidgetItem(
                m_separator == '.' ? cells[c] : QString(cells[c]).replace('.', QChar(m_separator)));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_sieveTable->setItem(r, c, item);
        }
    }
    m_sieveTable->resizeColumnsToContents();

    auto* chart = new QChart;
    chart->setTitle(QString("Проход через сита (%1 ppi)").arg(m_dpi));
    chart->legend()->setAlignment(Qt::AlignBottom);
    // The same order as in refresh: the new chart goes into the view first, then the old one is
    // deleted.
    QChart* old = m_sieveView->chart();
    m_sieveView->setChart(chart);
    delete old;
    // An empty sieve table leaves a chart with only its title.
    if (m_sieves.empty())
        return;
    auto* apertureAxis = new QLogValueAxis;
    apertureAxis->setBase(10);
    apertureAxis->setLabelFormat("%g");
    apertureAxis->setTitleText("Ячейка сита, мкм");
    apertureAxis->setMinorTickCount(8);
    // The range is taken from the first and last rows and padded by a factor of 1.2 on each side,
    // e.g. 45 … 90 → 37.5 … 108. A single row gives lo/1.2 … lo·1.2.
    const double lo = m_sieves.front().apertureUm, hi = m_sieves.back().apertureUm;
    apertureAxis->setRange(lo / 1.2, hi > lo ? hi * 1.2 : lo * 1.2);
    auto* shareAxis = new QValueAxis;
    shareAxis->setRange(0, 100);
    shareAxis->setTitleText("Проход, %");
    shareAxis->setLabelFormat("%g");
    chart->addAxis(apertureAxis, Qt::AlignBottom);
    chart->addAxis(shareAxis, Qt::AlignLeft);
    // The two curves, Q0 first and then Q3, are drawn from the same rows.
    for (const bool volume : { false, true }) {
        auto* series = new QLineSeries;
        series->setName(volume ? "Q3 — по объёму" : "Q0 — по числу частиц");
        series->setPointsVisible(true);
        for (const sift::SievePassing& row : m_sieves)
            series->append(row.apertureUm, 100 * (volume ? row.passingQ3 : row.passingQ0));
        chart->addSeries(series);
        series->attachAxis(apertureAxis);
        series->attachAxis(shareAxis);
    }
}

sift::AnalysisReport SizeDistributionWindow::reportFigures() const
{
    sift::AnalysisReport report;
    report.dpi = m_dpi;
    report.resultsPath = m_fileName.toStdString();
    // Any exception thrown here reaches openReport, which shows its text instead of opening the
    // dialog.
    sift::makeAnalysisReport(report, m_particles, m_apertures);
    return report;
}

void SizeDistributionWindow::openReport()
{
    sift::AnalysisReport report;
    try {
        report = reportFigures();
    } catch (const std::exception& e) {
        widgets::Messages::info(this, "Протокол анализа", QString::fromUtf8(e.what()));
        return;
    }
    // The dialog gets an empty image and runs modally.
    widgets::ReportDialog dialog(std::move(report), QImage(), this);
    dialog.exec();
}

QIcon sizeDistributionIcon()
{
    // A 16×16 transparent picture with an S-shaped curve, plus a left and a bottom axis line.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::darkBlue, 1.5));
    QPainterPath curve(QPointF(1, 14));
    curve.cubicTo(QPointF(9, 14), QPointF(7, 2), QPointF(15, 2));
    painter.drawPath(curve);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(QPointF(0.5, 0), QPointF(0.5, 15.5));
    painter.drawLine(QPointF(0.5, 15.5), QPointF(16, 15.5));
    return QIcon(pixmap);
}

} // namespace histogram
