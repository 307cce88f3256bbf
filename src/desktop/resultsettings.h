#pragma once
// The administrator's results folder: where a finished run leaves its record
// for the teacher, and whether the student's name is asked first. Set only
// where a student cannot write; a student's own settings never count. None
// set: the program writes nothing and asks nothing.

#include <QString>

class QSettings;

struct ResultSettings {
    QString folder; // empty: no record
    bool askName = false;
};

// From the platform's fixed place for the administrator.
ResultSettings AdministratorResultSettings();
// From the given settings, in the platform's own keys.
ResultSettings ReadResultSettings(const QSettings &settings);
