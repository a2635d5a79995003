#pragma once

#include <QIcon>

namespace orvix {

// The program's icon, the desktop entry's picture, drawn at the sizes window systems ask for.
QIcon AppIcon();

// What every window of the program gets without asking: the icon on every window and message
// box, and message boxes wide enough to show their whole title. Safe to call more than once.
void InstallDesktopManners();

// The narrowest a message box may be so that its title bar shows the whole title beside the
// window system's icon and buttons.
int MessageBoxWidthForTitle(const QString& title);

} // namespace orvix
