// Tests of the client character sets: the table read both ways, and the
// converter's round trips, its refusals and the mappings where sets differ.
#include "ociapi/CharacterSets.h"
#include "ociapi/TextConverter.h"

#include <QTest>

using oci::ConversionError;
using oci::TextConverter;

namespace {
QByteArray bytes(const std::string& s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}
std::string text(const QByteArray& b) {
    return std::string(b.constData(), std::size_t(b.size()));
}
TextConverter converter(const char* name) {
    const oci::CharacterSet* set = oci::characterSetByName(name);
    if (!set)
        throw std::runtime_error(std::string("no set ") + name);
    return TextConverter(*set);
}
} // namespace

class OciApiTest : public QObject {
    Q_OBJECT
private slots:
    void names_and_ids_find_each_other_data();
    void names_and_ids_find_each_other();
    void unknown_names_and_ids_find_nothing();
    void text_round_trips_data();
    void text_round_trips();
    void invalid_input_is_an_error_at_its_offset_data();
    void invalid_input_is_an_error_at_its_offset();
    void a_converter_is_reused_after_an_error();
};

void OciApiTest::names_and_ids_find_each_other_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::newRow("AL32UTF8") << "AL32UTF8" << 873;
    QTest::newRow("UTF8") << "UTF8" << 871;
    QTest::newRow("JA16SJIS") << "JA16SJIS" << 832;
    QTest::newRow("JA16SJISTILDE") << "JA16SJISTILDE" << 838;
    QTest::newRow("JA16EUC") << "JA16EUC" << 830;
    QTest::newRow("WE8MSWIN1252") << "WE8MSWIN1252" << 178;
    QTest::newRow("WE8ISO8859P1") << "WE8ISO8859P1" << 31;
    QTest::newRow("US7ASCII") << "US7ASCII" << 1;
    QTest::newRow("lower case") << "ja16sjis" << 832;
}

void OciApiTest::names_and_ids_find_each_other() {
    QFETCH(QString, name);
    QFETCH(int, id);
    const oci::CharacterSet* byName = oci::characterSetByName(name.toStdString());
    QVERIFY(byName);
    QCOMPARE(int(byName->id), id);
    QCOMPARE(oci::characterSetById(ub2(id)), byName);
    // Every set named with iconv must open there.
    TextConverter opened(*byName);
}

void OciApiTest::unknown_names_and_ids_find_nothing() {
    QVERIFY(!oci::characterSetByName("NO_SUCH_SET"));
    QVERIFY(!oci::characterSetByName(" AL32UTF8"));
    QVERIFY(!oci::characterSetByName(""));
    QVERIFY(!oci::characterSetById(0));
    QVERIFY(!oci::characterSetById(9999));
    for (const oci::CharacterSet& set : oci::characterSets())
        TextConverter opened(set);
}

void OciApiTest::text_round_trips_data() {
    QTest::addColumn<QString>("set");
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<QByteArray>("client");
    QTest::newRow("ASCII is ASCII")
        << "US7ASCII" << QByteArray("SELECT 1") << QByteArray("SELECT 1");
    QTest::newRow("Latin-1") << "WE8ISO8859P1" << QByteArray("caf\xc3\xa9")
                             << QByteArray("caf\xe9");
    QTest::newRow("1252 euro") << "WE8MSWIN1252" << QByteArray("\xe2\x82\xac")
                               << QByteArray("\x80");
    QTest::newRow("Shift-JIS kana and backslash")
        << "JA16SJIS" << QByteArray("\xe7\x99\xbb\xe9\x8c\xb2\\")
        << QByteArray("\x93\x6f\x98\x5e\\");
    QTest::newRow("Shift-JIS 0x8160 is WAVE DASH")
        << "JA16SJIS" << QByteArray("\xe3\x80\x9c") << QByteArray("\x81\x60");
    QTest::newRow("Shift-JIS tilde 0x8160 is FULLWIDTH TILDE")
        << "JA16SJISTILDE" << QByteArray("\xef\xbd\x9e") << QByteArray("\x81\x60");
    QTest::newRow("EUC-JP") << "JA16EUC" << QByteArray("\xe7\x99\xbb\xe9\x8c\xb2")
                            << QByteArray("\xc5\xd0\xcf\xbf");
    QTest::newRow("AL32UTF8 keeps 4-byte forms")
        << "AL32UTF8" << QByteArray("\xf0\x9f\x98\x80") << QByteArray("\xf0\x9f\x98\x80");
    QTest::newRow("UTF8 writes a surrogate pair")
        << "UTF8" << QByteArray("a\xf0\x9f\x98\x80z") << QByteArray("a\xed\xa0\xbd\xed\xb8\x80z");
    QTest::newRow("UTF8 keeps the basic plane")
        << "UTF8" << QByteArray("\xe7\x99\xbb") << QByteArray("\xe7\x99\xbb");
    QTest::newRow("empty") << "JA16SJIS" << QByteArray() << QByteArray();
}

void OciApiTest::text_round_trips() {
    QFETCH(QString, set);
    QFETCH(QByteArray, utf8);
    QFETCH(QByteArray, client);
    TextConverter c = converter(set.toLatin1().constData());
    QCOMPARE(bytes(c.encode(text(utf8))), client);
    QCOMPARE(bytes(c.decode(text(client))), utf8);
}

void OciApiTest::invalid_input_is_an_error_at_its_offset_data() {
    QTest::addColumn<QString>("set");
    QTest::addColumn<bool>("encoding");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("offset");
    QTest::newRow("kana has no ASCII form")
        << "US7ASCII" << true << QByteArray("ab\xe3\x81\x82") << 2;
    QTest::newRow("a high byte is not ASCII") << "US7ASCII" << false << QByteArray("ab\xe9") << 2;
    QTest::newRow("kana has no Latin-1 form")
        << "WE8ISO8859P1" << true << QByteArray("x\xe3\x81\x82") << 1;
    QTest::newRow("1252 leaves 0x81 undefined")
        << "WE8MSWIN1252" << false << QByteArray("a\x81") << 1;
    QTest::newRow("cut Shift-JIS pair") << "JA16SJIS" << false << QByteArray("ab\x93") << 2;
    QTest::newRow("invalid UTF-8 to send") << "JA16SJIS" << true << QByteArray("a\xff") << 1;
    QTest::newRow("overlong UTF-8") << "AL32UTF8" << true << QByteArray("\xc0\xaf") << 0;
    QTest::newRow("UTF-8 above U+10FFFF")
        << "AL32UTF8" << false << QByteArray("\xf4\x90\x80\x80") << 0;
    QTest::newRow("UTF-8 surrogate half") << "AL32UTF8" << false << QByteArray("\xed\xa0\x80") << 0;
    QTest::newRow("CESU-8 has no 4-byte form")
        << "UTF8" << false << QByteArray("a\xf0\x9f\x98\x80") << 1;
    QTest::newRow("CESU-8 lone high half") << "UTF8" << false << QByteArray("\xed\xa0\xbdz") << 0;
    QTest::newRow("CESU-8 lone low half") << "UTF8" << false << QByteArray("z\xed\xb8\x80") << 1;
}

void OciApiTest::invalid_input_is_an_error_at_its_offset() {
    QFETCH(QString, set);
    QFETCH(bool, encoding);
    QFETCH(QByteArray, input);
    QFETCH(int, offset);
    TextConverter c = converter(set.toLatin1().constData());
    try {
        const std::string out = encoding ? c.encode(text(input)) : c.decode(text(input));
        QFAIL(qPrintable("converted to " + bytes(out).toHex()));
    } catch (const ConversionError& e) {
        QCOMPARE(int(e.offset()), offset);
        QVERIFY2(std::string(e.what()).find(set.toStdString()) != std::string::npos, e.what());
    }
}

void OciApiTest::a_converter_is_reused_after_an_error() {
    TextConverter c = converter("JA16SJIS");
    QVERIFY_THROWS_EXCEPTION(ConversionError, c.decode("\x93"));
    QCOMPARE(c.decode("\x93\x6f"), std::string("\xe7\x99\xbb"));
    TextConverter moved = std::move(c);
    QCOMPARE(moved.encode("\xe7\x99\xbb"), std::string("\x93\x6f"));
}

QTEST_GUILESS_MAIN(OciApiTest)
#include "main.moc"
