#pragma once
// The teacher's window: every record of the class's results folder, newest
// first, each opened for its missed list; and the combined CSV beside them.

#include "ui_Unit4.h"

#include "classresults.h"

#include <QMainWindow>
#include <QString>

#include <vector>

class TForm4 : public QMainWindow, public Ui_Form4 {
    Q_OBJECT

public:
    // Table's columns.
    enum Column { ColWhen, ColComputer, ColName, ColScore, ColPercent };

    explicit TForm4(const QString &folder, QWidget *parent = nullptr);

    // Reads the folder again, shows its records and writes the combined CSV.
    void LoadRecords();
    const std::vector<TClassEntry> &entries() const { return entries_; }
    QString combinedPath() const;

private:
    void fillTable();
    void openRecord(int row);
    void writeCombined(int unreadable);

    QString folder_;
    std::vector<TClassEntry> entries_; // newest first
};
