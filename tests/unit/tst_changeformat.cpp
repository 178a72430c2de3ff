#include <QtTest>
#include "protocol/untChangeFormat.h"
class TestChangeFormat : public QObject { Q_OBJECT
private slots:
    void placeholder() { QCOMPARE(MACToStr(TBuf6{0xD8,0xB0,0x4C,1,2,0x0A}), QStringLiteral("D8 B0 4C 01 02 0A ")); }
};
QTEST_GUILESS_MAIN(TestChangeFormat)
#include "tst_changeformat.moc"
