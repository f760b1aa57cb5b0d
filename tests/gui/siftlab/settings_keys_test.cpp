// Every section and key siftlab keeps in its settings file. Users' INI files depend on these
// names, while the classes and members behind them are free to change: each window that stores
// settings writes its section here, and the file must hold exactly the fixed list below, so a
// rename that moves a key fails this test.

#include "gui_test_support.h"

#include "album_window.h"
#include "batch_flour_window.h"
#include "batch_groats_window.h"
#include "binarization_window.h"
#include "binary_contours_window.h"
#include "bran_window.h"
#include "colour_contours_window.h"
#include "display_options_window.h"
#include "export_window.h"
#include "flour_analysis_window.h"
#include "grain_analysis_window.h"
#include "groats_analysis_window.h"
#include "jpeg_quality_window.h"
#include "scan_options_window.h"
#include "scanner_commands.h"
#include "widgets/form_storage.h"

#include "settings/ini_file.h"
#include "settings/lab_settings.h"
#include "stats/sieve_table.h"

#include <map>
#include <set>
#include <string>

namespace {

using KeySet = std::set<std::string>;
using SectionMap = std::map<std::string, KeySet>;

/// The placement keys every section holds.
const KeySet kPlacement { "FormVersion", "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos", "NormPos", "Visible" };

// Takes the set by value and merges the placement keys into that copy. Keys already present are
// not doubled, because a std::set ignores duplicates. For example, { "E2_Text" } comes back with 8
// keys.
KeySet withPlacement(KeySet keys)
{
    keys.insert(kPlacement.begin(), kPlacement.end());
    return keys;
}

/// The fixed list: section -> keys.
SectionMap expectedSections()
{
    // The comparison is between std::map and std::set values, so neither section order nor key
    // order matters, but a missing or extra section or key does. Only "scanner" and "lab" are
    // listed without the placement keys.
    return {
        { "main",
            withPlacement({ "OpenPictureDialog1_FilterIndex", "SavePictureDialog1_FilterIndex", "ShowLogoScreen" }) },
        { "options",
            withPlacement({ "BLogo_Checked", "BFon_Checked", "RBBlack_Checked", "RBWhite_Checked", "CFill1_Selected",
                "CFill2_Selected", "CLine_Selected", "CText_Selected" }) },
        { "binarization",
            withPlacement({ "E1_Text", "E2_Text", "TB1_Position", "TB2_Position", "UD1_Position", "UD2_Position",
                "TB1_Max", "TB2_Min", "UD1_Max", "UD2_Min" }) },
        { "flour", withPlacement({ "E2_Text", "TB2_Position", "UD2_Position" }) },
        { "kont1", withPlacement({ "E2_Text", "TB2_Position", "UD2_Position" }) },
        { "kont24",
            withPlacement({ "E1_Text", "E2_Text", "TB1_Position", "TB2_Position", "UD1_Position", "UD2_Position" }) },
        { "grain", withPlacement({ "UD1_Value", "UD2_Value", "UD3_Value", "UD2_MaxValue", "UD3_MinValue" }) },
        { "croup",
            withPlacement({ "E1_Text", "E2_Text", "TB1_Position", "TB2_Position", "UD1_Position", "UD2_Position",
                "E3_Text", "TB3_Position", "UD3_Position" }) },
        { "nflour", withPlacement({ "E2_Text", "TB2_Position", "UD2_Position" }) },
        { "ngrain",
            withPlacement({ "E1_Text", "E2_Text", "TB1_Position", "TB2_Position", "UD1_Position", "UD2_Position",
                "OpenDialog1_FilterIndex", "CBAuto_Checked", "CBLight_Checked", "CBSmooth_Checked", "E4_Text",
                "E5_Text", "UD4_Position", "UD5_Position", "UD5_Enabled", "UD4_Enabled", "E4_Enabled",
                "E5_Enabled" }) },
        { "ncroup",
            withPlacement({ "E1_Text", "E2_Text", "TB1_Position", "TB2_Position", "UD1_Position", "UD2_Position",
                "E3_Text", "TB3_Position", "UD3_Position", "OpenDialog1_FilterIndex", "CBAuto_Checked",
                "CBLight_Checked", "CBSmooth_Checked", "E4_Enabled", "E5_Enabled", "E4_Text", "E5_Text", "UD4_Enabled",
                "UD5_Enabled", "UD5_Position", "UD4_Position" }) },
        { "nshels", withPlacement({ "OpenDialog1_FilterIndex" }) },
        { "album",
            withPlacement({ "CBAuto_Checked", "CBView_Checked", "CBView_Enabled", "E1_Text", "E2_Text", "E3_Text",
                "E4_Text", "EA1_Text", "EA2_Text", "EA1_Enabled", "EA2_Enabled", "RBbmp_Checked", "RBfiles_Checked",
                "RBhtml_Checked", "RBjpg_Checked", "SB1_Enabled", "SB2_Enabled", "UD1_Position", "UD2_Position",
                "UD3_Position", "UD4_Position" }) },
        { "jpg", withPlacement({ "TB2_Position", "UD2_Position", "E2_Text" }) },
        { "export",
            withPlacement(
                { "CBFormat_ItemIndex", "RBOpen_Checked", "RBFile_Checked", "RBEng_Checked", "RBRus_Checked" }) },
        { "scan options",
            withPlacement({ "CBDpi_ItemIndex", "CBFile_Checked", "CBMode_ItemIndex", "EFile_Enabled",
                "CBDialog_Checked", "CBProgress_Checked", "EFile_Text" }) },
        { "scanner", { "Device" } }, // the default scanner, no window of its own
        { "lab", { "SieveApertures", "Operator" } }, // the sieve series and the report's operator
    };
}

/// Section names of an INI text in file order, with the keys of each.
SectionMap sectionsOf(const QString& text)
{
    // Keys come from the parsed IniFile, but section names are found by scanning the raw lines.
    // The result is a std::map, so sections end up ordered by name, not by file position.
    const std::string utf8 = text.toStdString();
    const sift::IniFile ini = sift::IniFile::parse(utf8);
    SectionMap out;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        // Only a line that is bracketed after trimming counts as a header. Blank lines and
        // key=value lines are skipped.
        if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']')))
            continue;
        // Strips the brackets and keeps inner spaces, so "[scan options]" gives "scan options". A
        // header seen twice just assigns the same key set again.
        const std::string name = trimmed.mid(1, trimmed.size() - 2).toStdString();
        const std::vector<std::string> keys = ini.keys(name);
        out[name] = KeySet(keys.begin(), keys.end());
    }
    return out;
}

// Renders one line per section, for example "[scanner] Device". It is used only for the warning
// printed when the maps differ.
QString describe(const SectionMap& sections)
{
    QString out;
    for (const auto& [name, keys] : sections) {
        out += QStringLiteral("[%1]").arg(QString::fromStdString(name));
        for (const std::string& key : keys)
            out += QLatin1Char(' ') + QString::fromStdString(key);
        out += QLatin1Char('\n');
    }
    return out;
}

/// Creates a window, writes its section explicitly and destroys it (which may write it again).
template <typename Window, typename Owner> void writeSection(Owner& owner)
{
    // The explicit save writes the section even though the window is never shown. The owner is the
    // main window or the workspace, depending on what each window's constructor takes.
    Window window(owner);
    window.storage().save();
}

} // namespace

class SettingsKeysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyWindowWritesExactlyItsKnownKeys();
    void aKeyWrittenIsAKeyRead();
};

void SettingsKeysTest::everyWindowWritesExactlyItsKnownKeys()
{
    // The INI this test writes is read back through config after the inner block.
    TempConfig config;
    MessageLog messages; // the binarization window reports the empty source picture
    {
        // The main window and every window live in this block, so anything written on destruction
        // is in the file before it is read.
        auto main = startWithoutSplash(config);
        Workspace& ws = main->workspace();
        writeSection<BinarizationWindow>(*main);
        writeSection<FlourAnalysisWindow>(*main);
        writeSection<BinaryContoursWindow>(*main);
        writeSection<ColourContoursWindow>(*main);
        writeSection<GrainAnalysisWindow>(*main);
        writeSection<GroatsAnalysisWindow>(*main);
        writeSection<BatchFlourWindow>(*main);
        writeSection<BatchGrainWindow>(*main);
        writeSection<BatchGroatsWindow>(*main);
        writeSection<BranWindow>(*main);
        writeSection<AlbumWindow>(*main);
        writeSection<ExportWindow>(*main);
        writeSection<DisplayOptionsWindow>(ws);
        writeSection<JpegQualityWindow>(ws);
        // The scan options window is built with a null first argument and the main window as its
        // second. It is saved explicitly like the others.
        ScanOptionsWindow scanOptions(nullptr, main.get());
        scanOptions.storage().save();
        // Expected to give the [scanner] section with its single key Device.
        ScannerCommands::rememberDevice(QStringLiteral("test:0"));
        // The two lab values go straight through a settings store on the default path, which gives
        // the [lab] section with SieveApertures and Operator.
        const sift::SettingsStore store(sift::SettingsStore::defaultPath());
        sift::storeSieveApertures(store, sift::kDefaultSieveAperturesUm);
        sift::storeOperator(store, "Иванова");
        // Saved last, this writes the [main] section with its three keys and the placement keys.
        main->storage().save();
    }
    const SectionMap written = sectionsOf(config.readIni());
    const SectionMap expected = expectedSections();
    // QVERIFY alone would only report false. Printing both maps shows which section or key moved.
    if (written != expected)
        qWarning().noquote() << "written:\n" << describe(written) << "expected:\n" << describe(expected);
    QVERIFY(written == expected);
}

void SettingsKeysTest::aKeyWrittenIsAKeyRead()
{
    // Each stored property is read back from the key it was written to: a value put into the
    // file under the expected key reaches the control and comes back out unchanged.
    TempConfig config;
    MessageLog messages;
    // The main window is started before the file is written, so the values below are read only by
    // the windows created afterwards.
    auto main = startWithoutSplash(config);
    config.writeIni("[main]\nShowLogoScreen=False\n[flour]\nE2_Text=37\nTB2_Position=37\nUD2_Position=37\n"
                    "[kont24]\nE1_Text=51\nTB1_Position=51\nUD1_Position=51\n[jpg]\nE2_Text=33\nTB2_Position=33\n"
                    "UD2_Position=33\n[export]\nCBFormat_ItemIndex=2\n");
    {
        // The flour and colour-contour windows are saved without an explicit restore. The checks
        // still expect 37 and 51, so these saves must not replace the stored values with the
        // designed ones.
        FlourAnalysisWindow flour(*main);
        flour.storage().save();
        ColourContoursWindow contours(*main);
        contours.storage().save();
        JpegQualityWindow jpeg(main->workspace());
        jpeg.storage().restore();
        // 33 was written under TB2, UD2 and E2. The ratio shows that the restored triple holds it.
        QCOMPARE(jpeg.ratio(), 33);
        jpeg.storage().save();
        ExportWindow exporter(*main);
        exporter.storage().restore();
        exporter.storage().save();
    }
    // Parsed after the block, so the writes made when the windows were destroyed are included.
    const sift::IniFile ini = sift::IniFile::parse(config.readIni().toStdString());
    // value_or("") turns a missing key into an empty string, so the comparison fails with both
    // values shown instead of throwing.
    QCOMPARE(ini.value("flour", "E2_Text").value_or(""), std::string("37"));
    QCOMPARE(ini.value("flour", "TB2_Position").value_or(""), std::string("37"));
    QCOMPARE(ini.value("kont24", "E1_Text").value_or(""), std::string("51"));
    QCOMPARE(ini.value("kont24", "UD1_Position").value_or(""), std::string("51"));
    QCOMPARE(ini.value("jpg", "UD2_Position").value_or(""), std::string("33"));
    QCOMPARE(ini.value("export", "CBFormat_ItemIndex").value_or(""), std::string("2"));
}

QTEST_MAIN(SettingsKeysTest)
#include "settings_keys_test.moc"
