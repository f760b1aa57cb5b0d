#pragma once

#include <QStringList>

#include <memory>

class MainWindow;

/// The start-up of siftlab, in this order: the application title; the main window; the splash
/// window unless ShowLogoScreen in section "main" is False; ResultsWindow, NumberWindow,
/// LengthWindow and SourceWindow; section "main" restored; the document windows tiled (which
/// leaves SourceWindow active); the display options applied; the main window shown maximised.
/// Then the first of files, when given, is opened as by "Открыть...".
std::unique_ptr<MainWindow> startSiftlab(const QStringList& files = {});

/// Shows, in an error box, why the settings will not be saved (a settings file that cannot be
/// read, or a read-only one); nothing when they will. Called at start and at exit.
void reportSettingsProblem();
