#pragma once
// Writes the teacher's record of the finished run into the results folder:
// whole or not at all, under a new name, never replacing a file, needing
// nothing but the right to create a file there.

#include "record.h"

#include <QDateTime>
#include <QString>

// The machine and the operating system's user, as the record names them.
QString ComputerName();
QString UserName();

TStamp StampOf(const QDateTime &local);

// The run in the bank as a record of now; false if it is not there whole.
bool SaveRunRecord(const QString &folder, const QString &name);
// The record into the folder under its file name; false if it is not there whole.
bool SaveRecord(const QString &folder, const TRecord &record);
