// The shared Qt-free pieces: ASCII case folding leaves every byte but 'a'..'z'
// alone (UTF-8 names stay intact in any locale), and a direct transfer takes
// only whole blocks from aligned places.
#include "base/Ascii.h"
#include "base/DirectIo.h"

#include <QTest>

#include <clocale>

class BaseTest : public QObject {
    Q_OBJECT
private slots:
    void folding_changes_only_ascii_letters_data();
    void folding_changes_only_ascii_letters();
    void direct_transfers_take_whole_aligned_blocks_data();
    void direct_transfers_take_whole_aligned_blocks();
};

void BaseTest::folding_changes_only_ascii_letters_data() {
    QTest::addColumn<QByteArray>("a");
    QTest::addColumn<QByteArray>("b");
    QTest::addColumn<QByteArray>("upperA");
    QTest::addColumn<bool>("equal");
    QTest::newRow("letters") << QByteArray("Test_Tbl") << QByteArray("TEST_TBL")
                             << QByteArray("TEST_TBL") << true;
    QTest::newRow("digits and signs")
        << QByteArray("ts_no$#1") << QByteArray("TS_NO$#1") << QByteArray("TS_NO$#1") << true;
    // U+00E9 and U+00C9: bytes C3 A9 and C3 89. A byte-wise toupper in a Latin-1
    // locale would turn A9 into something else; here nothing changes.
    QTest::newRow("UTF-8 letters stay")
        << QByteArray("t\xC3\xA9") << QByteArray("T\xC3\x89") << QByteArray("T\xC3\xA9") << false;
    QTest::newRow("different sizes")
        << QByteArray("ab") << QByteArray("ABC") << QByteArray("AB") << false;
    QTest::newRow("empty") << QByteArray() << QByteArray() << QByteArray() << true;
}

void BaseTest::folding_changes_only_ascii_letters() {
    QFETCH(QByteArray, a);
    QFETCH(QByteArray, b);
    QFETCH(QByteArray, upperA);
    QFETCH(bool, equal);
    // The program runs under the user's locale (Qt sets it); folding must not follow it.
    std::setlocale(LC_ALL, "");
    const std::string_view av(a.constData(), std::size_t(a.size()));
    const std::string_view bv(b.constData(), std::size_t(b.size()));
    QCOMPARE(QByteArray::fromStdString(base::upperAscii(av)), upperA);
    QCOMPARE(base::equalsIgnoringCase(av, bv), equal);
    QCOMPARE(base::equalsIgnoringCase(bv, av), equal);
}

void BaseTest::direct_transfers_take_whole_aligned_blocks_data() {
    QTest::addColumn<quintptr>("address");
    QTest::addColumn<quint64>("offset");
    QTest::addColumn<quint64>("size");
    QTest::addColumn<quint64>("direct");
    const quint64 block = base::DirectBlock;
    QTest::newRow("aligned, whole blocks")
        << quintptr(block) << quint64(0) << 3 * block << 3 * block;
    QTest::newRow("aligned, a tail") << quintptr(block) << block << 3 * block + 5 << 3 * block;
    QTest::newRow("less than a block") << quintptr(block) << quint64(0) << block - 1 << quint64(0);
    QTest::newRow("buffer not aligned")
        << quintptr(block + 8) << quint64(0) << 3 * block << quint64(0);
    QTest::newRow("offset not aligned")
        << quintptr(block) << quint64(512) << 3 * block << quint64(0);
}

void BaseTest::direct_transfers_take_whole_aligned_blocks() {
    QFETCH(quintptr, address);
    QFETCH(quint64, offset);
    QFETCH(quint64, size);
    QFETCH(quint64, direct);
    QCOMPARE(base::wholeDirectBlocks(reinterpret_cast<const void*>(address), offset, size), direct);
}

QTEST_APPLESS_MAIN(BaseTest)
#include "main.moc"
