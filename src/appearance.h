#pragma once
// What the two windows share in looks.

#include <QIcon>

class QWidget;

// The program's own 32 by 32, 16-colour picture.
QIcon QuizIcon();

// Keeps the window's designed font size and gives its "MS Sans Serif" fallbacks
// of the same narrow build, so that the designed captions fit their controls.
void UseWindowFont(QWidget *window);
