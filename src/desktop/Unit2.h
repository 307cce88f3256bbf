#pragma once
// The results window: the questions whose right options were missed.

#include "ui_Unit2.h"

#include <QMainWindow>

#include <cstdint>

class QLabel;

class TForm2 : public QMainWindow, public Ui_Form2 {
    Q_OBJECT

public:
    explicit TForm2(QWidget *parent = nullptr);

    void FormShow();
    void DrawAns(std::uint16_t N);
    void FormClose();
    // Tells the student that the record for the teacher was not written.
    void ShowSaveFault();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void keepDesignedTextSize(QLabel *panel);
};

extern TForm2 *Form2;
