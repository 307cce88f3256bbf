#pragma once

#include <string>

class QWidget;

// A modal warning box with a single "OK" button that Enter, Esc and the close
// box press alike. A carriage return in the text starts a new line. The box
// belongs to `owner`: a compositor that places windows itself keeps it above
// that window and gives it the keyboard; where a program places its windows,
// it is centred on the screen. Returns when the box is closed, `owner` active
// again if it can take the keyboard.
void MessageDlg(const std::string &text, QWidget *owner);
