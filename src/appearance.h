#pragma once
// What the two windows share in looks.

#include <QIcon>

// The program's own 32 by 32, 16-colour picture.
QIcon QuizIcon();

// Where the windows' "MS Sans Serif" is missing, a sans-serif of the same
// narrow build stands in, so that the designed captions fit their controls.
void UseWindowFont();
