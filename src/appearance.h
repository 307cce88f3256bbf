#pragma once
// What the two windows share in looks.

#include <QIcon>

class QWidget;

// The program's own 32 by 32, 16-colour picture.
QIcon QuizIcon();

// Keeps the window's designed font size; where its "MS Sans Serif" is missing,
// uses a sans-serif of the same narrow build, so that the captions fit.
void UseWindowFont(QWidget *window);
