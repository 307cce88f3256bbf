#pragma once
// What the two windows share in looks.

#include <QIcon>

class QWidget;

// The program's own 32 by 32, 16-colour picture.
QIcon QuizIcon();

// Where the windows' "MS Sans Serif" is missing, a sans-serif of the same
// narrow build stands in, so that the designed captions fit their controls.
// Called by each window before its controls are built.
void UseWindowFont(QWidget *window);

// How much larger than designed, at 96 dots per inch, the screen draws text in
// the widget's own pixels: 1 where Qt scales whole windows for a dense screen,
// more where it scales the fonts only.
qreal TextScale(const QWidget *widget);
