#pragma once

#include "output/measure_columns.h"
#include "stats/analysis_report.h"
#include "stats/sieve_table.h"
#include "stats/size_distribution.h"

#include <QIcon>
#include <QWidget>

#include <optional>

#include <vector>

class QChart;
class QChartView;
class QComboBox;
class QLineEdit;
class QTabWidget;
class QPushButton;
class QTableWidget;

namespace histogram {

/// "Гранулометрический состав": the size distribution of one chart's data. The cumulative curve Q0 or Q3
/// on a logarithmic size axis with the RRSB and log-normal fits drawn over it and the density q on a
/// second axis; beside it a table of the characteristic values and fit parameters. Copy puts the chart
/// and the table on the clipboard; Save writes the chart (PNG, SVG) or the table (CSV). An area chart is
/// taken as equivalent circle diameters sqrt(4 A / pi).
class SizeDistributionWindow : public QWidget {
    Q_OBJECT
public:
    /// sizes in the unit named by unit (already converted); decimalSeparator for the table.
    SizeDistributionWindow(const QString& title, std::vector<double> sizes, const QString& unit, char decimalSeparator,
        QWidget* parent = nullptr);

    /// Recomputes and redraws with number (Q0) or volume (Q3, each size weighing its cube) weights.
    void setVolumeWeighted(bool volume);
    /// The distribution shown; empty when it could not be computed (then the table says why).
    const std::optional<sift::SizeDistribution>& distribution() const { return m_distribution; }

    /// The table as CSV (name;value lines, then the class table).
    QString tableCsv() const;
    /// Writes the chart as "png" or "svg", or the table as "csv", replacing the file whole. False when
    /// it cannot, with the Russian reason naming the file in error (empty when the picture could not
    /// be made).
    bool save(const QString& path, const QString& format, QString* error = nullptr);
    void copyToClipboard();

    /// Gives the particles (length, width, area in pixels, pairs kept) at dpi: enables the "Ситовой
    /// анализ" tab (from the width column, the length as the long axis) and "Протокол...".
    void setParticles(sift::MeasureColumns particles, int dpi, const QString& fileName);
    /// The sieve table shown; empty without particles.
    const std::vector<sift::SievePassing>& sieves() const { return m_sieves; }
    /// Takes the series typed in the sieve list (stored in the settings for the next time); false
    /// after a message when it does not parse.
    bool applySieveList();
    /// The report's figures for the data shown (sample and operator left empty).
    sift::AnalysisReport reportFigures() const;

    QChartView* chartView() const { return m_view; }
    QTabWidget* tabs() const { return m_tabs; }
    QLineEdit* sieveListEdit() const { return m_sieveList; }
    QTableWidget* sieveTable() const { return m_sieveTable; }
    QPushButton* reportButton() const { return m_report; }
    QTableWidget* table() const { return m_table; }
    QComboBox* weightBox() const { return m_weight; }

private:
    bool volume() const;
    void refresh();
    void refreshSieves();
    void openReport();
    void saveClick();
    QString format(double v) const;

    std::vector<double> m_sizes;
    QString m_unit;
    char m_separator;
    std::optional<sift::SizeDistribution> m_distribution;
    QString m_error;
    QChart* m_chart;
    QChartView* m_view;
    QTableWidget* m_table;
    QComboBox* m_weight;
    QPushButton* m_copy;
    QPushButton* m_save;
    QPushButton* m_report;
    QTabWidget* m_tabs;
    QLineEdit* m_sieveList;
    QTableWidget* m_sieveTable;
    QChartView* m_sieveView;
    sift::MeasureColumns m_particles;
    int m_dpi = 600;
    QString m_fileName;
    std::vector<double> m_apertures;
    std::vector<sift::SievePassing> m_sieves;
};

/// The name a save dialog returned with the extension of the chosen filter ("PNG (*.png)") added
/// when the name has none.
QString savePathWithSuffix(const QString& path, const QString& filter);

/// The tool bar icon of the window: a cumulative curve.
QIcon sizeDistributionIcon();

} // namespace histogram
