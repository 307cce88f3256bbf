#pragma once

#include <QIcon>

// The program's own 32 by 32, 16-colour picture.
QIcon QuizIcon();
