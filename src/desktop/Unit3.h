#pragma once
// The name window: before question 1, where the administrator asks for it,
// the student's surname and first name for the teacher's record.

#include "ui_Unit3.h"

#include <QDialog>

class TForm3 : public QDialog, public Ui_Form3 {
    Q_OBJECT

public:
    // Long enough for any surname with first and middle names, short enough
    // to fit the teacher's table.
    static constexpr int MaxNameLength = 80;

    explicit TForm3(QWidget *parent = nullptr);

    // The name given, trimmed; empty if the window was closed without one.
    static QString Ask();
    QString Name() const { return Edit1->text().trimmed(); }

public slots:
    void Button1Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
