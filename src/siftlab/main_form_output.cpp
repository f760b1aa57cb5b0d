// The result output commands of the main window: units, saving the results file, the hand-off
// to the histogram program and export.

#include "main_form.h"

void TMainForm::NUnityClick()
{
    // The units window is not part of the program yet.
}

void TMainForm::saveResults()
{
    // Saving the results table as a results file is not part of the program yet.
}

void TMainForm::NHistClick()
{
    // The hand-off to the histogram program is not part of the program yet.
}

void TMainForm::NExportClick()
{
    // The export window is not part of the program yet.
}
