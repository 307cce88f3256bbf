#pragma once

class QWidget;

// Where Qt draws the title bars itself (Wayland with no title bars from the
// compositor, as GNOME's mutter), its bar has minimise and maximise buttons
// whatever the window's flags, and cuts the caption off before them. There a
// window of fixed size draws a bar of its own instead: its icon, its caption,
// shortened only where the width is too small, and a close button. Called
// before each showing of the window, once another window of the program is on
// the screen with Qt's bar; elsewhere it does nothing.
void UseCloseOnlyTitleBar(QWidget *window);
