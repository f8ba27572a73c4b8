// The wait cursor's timing rule and the docking order.
#include "widgets/Docking.h"
#include "widgets/TFDGUIxWaitCursor.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

class WidgetsTest : public QObject {
    Q_OBJECT
private slots:
    void wait_cursor_stays_through_back_to_back_operations();
    void docking_fills_top_bottom_left_then_client();
};

void WidgetsTest::wait_cursor_stays_through_back_to_back_operations() {
    widgets::TFDGUIxWaitCursor cursor;
    QVERIFY(QApplication::overrideCursor() == nullptr);

    fd::WaitCursorObserver& observer = cursor;
    observer.operationStarted();
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    observer.operationEnded();
    // Another operation right after the first keeps the same hourglass.
    QVERIFY(cursor.showing());
    observer.operationStarted();
    observer.operationEnded();

    QElapsedTimer sinceEnd;
    sinceEnd.start();
    QVERIFY(cursor.showing());
    QTRY_VERIFY_WITH_TIMEOUT(!cursor.showing(), 1000);
    QVERIFY(sinceEnd.elapsed() >= 50);
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void WidgetsTest::docking_fills_top_bottom_left_then_client() {
    QWidget parent;
    parent.resize(300, 200);
    QWidget client(&parent), left(&parent), bottom(&parent), top(&parent), loose(&parent);
    top.resize(10, 20);
    bottom.resize(10, 30);
    left.resize(40, 10);
    loose.setGeometry(5, 6, 7, 8);
    widgets::Docking docking(&parent);
    docking.dock(&client, widgets::Dock::Client);
    docking.dock(&left, widgets::Dock::Left);
    docking.dock(&bottom, widgets::Dock::Bottom);
    docking.dock(&top, widgets::Dock::Top);
    QCOMPARE(top.geometry(), QRect(0, 0, 300, 20));
    QCOMPARE(bottom.geometry(), QRect(0, 170, 300, 30));
    QCOMPARE(left.geometry(), QRect(0, 20, 40, 150));
    QCOMPARE(client.geometry(), QRect(40, 20, 260, 150));
    parent.show();
    parent.resize(400, 300);
    QCOMPARE(client.geometry(), QRect(40, 20, 360, 250));
    QCOMPARE(bottom.geometry(), QRect(0, 270, 400, 30));
    QCOMPARE(loose.geometry(), QRect(5, 6, 7, 8));
}

QTEST_MAIN(WidgetsTest)
#include "main.moc"
