#pragma once
// The question window: one question at a time, its options as check boxes,
// and the accept button.

#include "resultsettings.h"
#include "ui_Main.h"

#include <QMainWindow>
#include <QSize>

#include <array>
#include <cstdint>

class QCheckBox;

class TForm1 : public QMainWindow, public Ui_Form1 {
    Q_OBJECT

public:
    // The window's designed outer size, frame and title bar included.
    static constexpr QSize DesignedSize{501, 387};

    explicit TForm1(QWidget *parent = nullptr);

    void DrawQuestions(std::uint16_t N);
    void GetResolts();
    void FormResize();
    void FormActivate();
    void FormPaint();

    QCheckBox *box(int k) const { return boxes_.at(k - 1); }

    // The administrator's results folder, and the name the student gave.
    ResultSettings Results;
    QString StudentName;

public slots:
    void Button2Click();
    void N2Click(QObject *Sender = nullptr);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void scaleControls();
    void startQuiz();
    void showQuestion(std::uint16_t N, bool keepTicks);
    void placeBoxes(int rows);
    void adoptFrame();
    void tickByKey(int k);
    void nameQuestion(std::uint16_t N);
    void refocusQuestion();

    std::array<QCheckBox *, 5> boxes_{};
    std::uint16_t drawn_ = 0; // the question last drawn
    bool started_ = false; // by the first show or activation
    bool frameKnown_ = false;
    QSize frame_{0, 0};
};

extern TForm1 *Form1;
