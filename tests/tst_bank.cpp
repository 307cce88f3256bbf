#include <QtTest>
#include "quiz.h"
class TstBank : public QObject { Q_OBJECT
private slots:
  void loads() { LoadBank(); QCOMPARE(CurQuestion, 1); }
};
QTEST_APPLESS_MAIN(TstBank)
#include "tst_bank.moc"
