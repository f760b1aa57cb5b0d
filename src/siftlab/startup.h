#pragma once

#include <QStringList>

#include <memory>

namespace siftlab {

class MainWindow;

/// The start-up of siftlab, in this order: the application title; the main window; the splash
/// window unless ShowLogoScreen in section "main" is False; ResultsWindow, NumberWindow,
/// LengthWindow and SourceWindow; section "main" restored; the document windows tiled (which
/// leaves SourceWindow active); the display options applied; the main window shown maximised.
/// Then the first of files, when given, is opened as by "Открыть...".
std::unique_ptr<MainWindow> startSiftlab(const QStringList& files = {});

void reportSettingsProblem();

/// Sets the decoders' pixel cap from key "MaxPixels" of section "main" (a whole number of pixels),
/// the default when the key is missing or not a positive number.
void applyPixelCap();

} // namespace siftlab
