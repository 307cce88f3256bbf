#pragma once

#include <string>

// A modal warning box centred on the screen with a single "OK" button that
// Enter, Esc and the close box press alike. A carriage return in the text
// starts a new line. Returns when the box is closed, the window that was
// active before being active again.
void MessageDlg(const std::string &text);
