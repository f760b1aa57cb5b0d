#pragma once

namespace siftlab {

class Workspace;

/// The commands of the image windows' menu that change the source picture in place without a
/// dialog: quick whole-picture operations on the user-interface thread with the busy cursor, no
/// progress bar and no stop. They always act on SourceWindow's picture.
namespace PictureCommands {

/// "&Инвертировать" (menu item NInv): inverts the picture (4 and 8 bits become 24), then flips the
/// stored background choice, refreshes the hints and the memory indicator. Pictures of 15, 16 or
/// 32 bits are left alone and the background choice is not flipped.
void invert(Workspace& ws);
/// "&Автоконтраст" (NACon): refuses pictures that are not 4, 8 or 24 bits with
/// "Изображение должно быть цветное." (caption "Автоконтраст"). A picture of one brightness is left
/// as it is (the stretch would divide by zero).
void autocontrast(Workspace& ws);
/// "Эквализация" (NEqual): as autocontrast, each channel stretched over its own range; a
/// picture with a channel of one value is left as it is.
void equalize(Workspace& ws);
/// "Фон" (N3, Ctrl+M): pixels darker than the median brightness of a 24-bit picture get that
/// brightness; other pictures are left alone. The picture is repainted.
void levelBackground(Workspace& ws);

} // namespace PictureCommands

} // namespace siftlab
