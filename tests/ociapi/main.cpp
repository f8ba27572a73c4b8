// Tests of the client character sets: the table read both ways, and the
// converter's round trips, its refusals and the mappings where sets differ;
// and of NUMBER in Oracle's format, against the bytes Oracle's DUMP shows.
#include "ociapi/CharacterSets.h"
#include "ociapi/OciNumber.h"
#include "ociapi/TextConverter.h"
#include "ociapi/UnicodeForms.h"

#include <QTest>

#include <cstring>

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
    void look_alikes_are_refused_not_sent_data();
    void look_alikes_are_refused_not_sent();
    void unicode_forms_take_exactly_the_well_formed_data();
    void unicode_forms_take_exactly_the_well_formed();
    void numbers_have_oracles_bytes_data();
    void numbers_have_oracles_bytes();
    void numbers_outside_the_format_are_refused_data();
    void numbers_outside_the_format_are_refused();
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
    QTest::newRow("UTF-8 5-byte form")
        << "AL32UTF8" << false << QByteArray("a\xf8\x88\x80\x80\x80") << 1;
    QTest::newRow("UTF-8 6-byte form")
        << "AL32UTF8" << true << QByteArray("\xfc\x84\x80\x80\x80\x80") << 0;
    QTest::newRow("UTF-8 F8 lead posing as 4 bytes")
        << "AL32UTF8" << false << QByteArray("\xf8\x90\x80\x80") << 0;
    QTest::newRow("5-byte form to CESU-8")
        << "UTF8" << true << QByteArray("ab\xf8\x88\x80\x80\x80") << 2;
    QTest::newRow("6-byte form to Shift-JIS")
        << "JA16SJIS" << true << QByteArray("\xfc\x84\x80\x80\x80\x80") << 0;
    QTest::newRow("surrogate half to CESU-8") << "UTF8" << true << QByteArray("\xed\xa0\xbd") << 0;
    QTest::newRow("NEC duplicate would come back as IBM's code")
        << "JA16SJISTILDE" << false << QByteArray("ab\xed\x40") << 2;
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

// Characters glibc would write as something else without an error: each is
// refused at its offset, and so are texts around it.
void OciApiTest::look_alikes_are_refused_not_sent_data() {
    QTest::addColumn<QString>("set");
    QTest::addColumn<QByteArray>("utf8");
    QTest::addColumn<int>("offset");
    QTest::newRow("e-acute in IBM943 becomes a control")
        << "JA16SJIS" << QByteArray("caf\xc3\xa9") << 3;
    QTest::newRow("YEN SIGN in IBM943 becomes backslash") << "JA16SJIS"
                                                          << QByteArray("\xc2\xa5"
                                                                        "100")
                                                          << 0;
    QTest::newRow("YEN SIGN in EUC-JP becomes backslash")
        << "JA16EUC" << QByteArray("x\xc2\xa5") << 1;
    QTest::newRow("U+525D in EUC-JP becomes U+5265")
        << "JA16EUC" << QByteArray("\xe7\x99\xbb\xe5\x89\x9d") << 3;
    QTest::newRow("tag character dropped from ASCII")
        << "US7ASCII" << QByteArray("ab\xf3\xa0\x81\x81") << 2;
    QTest::newRow("tag character dropped from Shift-JIS")
        << "JA16SJIS" << QByteArray("\xf3\xa0\x81\x81") << 0;
    QTest::newRow("WAVE DASH in the tilde set comes back as FULLWIDTH TILDE")
        << "JA16SJISTILDE" << QByteArray("a\xe3\x80\x9c") << 1;
    QTest::newRow("FULLWIDTH TILDE in JA16SJIS comes back as WAVE DASH")
        << "JA16SJIS" << QByteArray("a\xef\xbd\x9e") << 1;
    QTest::newRow("WAVE DASH in the EUC tilde set")
        << "JA16EUCTILDE" << QByteArray("\xe3\x80\x9c") << 0;
}

void OciApiTest::look_alikes_are_refused_not_sent() {
    QFETCH(QString, set);
    QFETCH(QByteArray, utf8);
    QFETCH(int, offset);
    TextConverter c = converter(set.toLatin1().constData());
    try {
        const std::string out = c.encode(text(utf8));
        QFAIL(qPrintable("sent as " + bytes(out).toHex()));
    } catch (const ConversionError& e) {
        QCOMPARE(int(e.offset()), offset);
    }
}

// Unicode's table of well-formed UTF-8 at each edge of its rows, and CESU-8.
void OciApiTest::unicode_forms_take_exactly_the_well_formed_data() {
    QTest::addColumn<bool>("cesu");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("codePoint"); // -1: ill formed
    const auto row = [](const char* name, bool cesu, const QByteArray& in, int cp) {
        QTest::newRow(name) << cesu << in << cp;
    };
    row("ASCII", false, "\x7f", 0x7F);
    row("C2 is the first 2-byte lead", false, "\xc2\x80", 0x80);
    row("C1 is overlong", false, "\xc1\xbf", -1);
    row("C0 is overlong", false, "\xc0\x80", -1);
    row("DF BF", false, "\xdf\xbf", 0x7FF);
    row("E0 A0 is the first 3-byte form", false, "\xe0\xa0\x80", 0x800);
    row("E0 9F is overlong", false, "\xe0\x9f\xbf", -1);
    row("ED 9F is the last before surrogates", false, "\xed\x9f\xbf", 0xD7FF);
    row("ED A0 is a surrogate", false, "\xed\xa0\x80", -1);
    row("EE 80 follows the surrogates", false, "\xee\x80\x80", 0xE000);
    row("EF BF BF", false, "\xef\xbf\xbf", 0xFFFF);
    row("F0 90 is the first 4-byte form", false, "\xf0\x90\x80\x80", 0x10000);
    row("F0 8F is overlong", false, "\xf0\x8f\xbf\xbf", -1);
    row("F4 8F is the last", false, "\xf4\x8f\xbf\xbf", 0x10FFFF);
    row("F4 90 is above U+10FFFF", false, "\xf4\x90\x80\x80", -1);
    row("F5 lead", false, "\xf5\x80\x80\x80", -1);
    row("F8 5-byte form", false, "\xf8\x88\x80\x80\x80", -1);
    row("FC 6-byte form", false, "\xfc\x84\x80\x80\x80\x80", -1);
    row("FE", false, "\xfe", -1);
    row("FF", false, "\xff", -1);
    row("lone continuation", false, "\x80", -1);
    row("cut 3-byte form", false, "\xe3\x81", -1);
    row("ASCII where a continuation belongs", false, "\xe3\x41\x81", -1);
    row("CESU-8 pair", true, "\xed\xa0\xbd\xed\xb8\x80", 0x1F600);
    row("CESU-8 highest pair", true, "\xed\xaf\xbf\xed\xbf\xbf", 0x10FFFF);
    row("CESU-8 basic plane", true, "\xef\xbf\xbf", 0xFFFF);
    row("CESU-8 has no 4-byte form", true, "\xf0\x9f\x98\x80", -1);
    row("CESU-8 high half then ASCII", true, "\xed\xa0\xbdz", -1);
    row("CESU-8 two high halves", true, "\xed\xa0\xbd\xed\xa0\xbd", -1);
    row("CESU-8 lone low half", true, "\xed\xb8\x80", -1);
    row("CESU-8 overlong", true, "\xe0\x80\x80", -1);
    row("CESU-8 5-byte form", true, "\xf8\x88\x80\x80\x80", -1);
}

void OciApiTest::unicode_forms_take_exactly_the_well_formed() {
    QFETCH(bool, cesu);
    QFETCH(QByteArray, input);
    QFETCH(int, codePoint);
    const std::string s = text(input);
    const auto form = cesu ? oci::UnicodeForm::Cesu8 : oci::UnicodeForm::Utf8;
    std::size_t pos = 0;
    const auto cp = oci::nextCodePoint(s, pos, form);
    if (codePoint < 0) {
        QVERIFY2(!cp, qPrintable(QString::number(int(*cp), 16)));
        QCOMPARE(pos, std::size_t(0));
        QCOMPARE(oci::firstIllFormed("ok" + s, form), std::optional<std::size_t>(2));
    } else {
        QVERIFY(cp);
        QCOMPARE(int(*cp), codePoint);
        QCOMPARE(pos, s.size());
        QVERIFY(!oci::firstIllFormed(s, form));
    }
}

void OciApiTest::numbers_have_oracles_bytes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // after the length byte, as DUMP shows them
    QTest::addColumn<QString>("written");  // numberToText of the bytes
    auto row = [](const char* name, const char* text, std::initializer_list<int> dump,
                  const char* written) {
        QByteArray b;
        for (int d : dump)
            b += char(d);
        QTest::newRow(name) << text << b << written;
    };
    row("zero", "0", {128}, "0");
    row("negative zero", "-0.000", {128}, "0");
    row("one", "1", {193, 2}, "1");
    row("minus one", "-1", {62, 100, 102}, "-1");
    row("hundred", "100", {194, 2}, "100");
    row("half", "0.5", {192, 51}, "0.5");
    row("leading point", ".5", {192, 51}, "0.5");
    row("fraction", "123.45", {194, 2, 24, 46}, "123.45");
    row("negative fraction", "-123.45", {61, 100, 78, 56, 102}, "-123.45");
    row("exponent", "1.5e10", {198, 2, 51}, "15000000000");
    row("small exponent", "25E-8", {189, 26}, "0.00000025");
    row("largest int64", "9223372036854775807", {202, 10, 23, 34, 73, 4, 69, 55, 78, 59, 8},
        "9223372036854775807");
    // 20 digit bytes: a negative number that long has no end byte
    row("forty digits negative", "-1234567890123456789012345678901234567890",
        {43, 89, 67, 45, 23, 11, 89, 67, 45, 23, 11, 89, 67, 45, 23, 11, 89, 67, 45, 23, 11},
        "-1234567890123456789012345678901234567890");
}

void OciApiTest::numbers_have_oracles_bytes() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, written);
    const auto n = oci::numberFromText(text.toStdString());
    QVERIFY(n);
    const QByteArray got(reinterpret_cast<const char*>(n->OCINumberPart + 1), n->OCINumberPart[0]);
    QCOMPARE(got.toHex(' '), bytes.toHex(' '));
    QCOMPARE(QString::fromStdString(oci::numberToText(*n).value_or("none")), written);
}

void OciApiTest::numbers_outside_the_format_are_refused_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes"); // with the length byte; empty: only the text
    QTest::newRow("empty") << "" << QByteArray();
    QTest::newRow("sign only") << "-" << QByteArray();
    QTest::newRow("two points") << "1.2.3" << QByteArray();
    QTest::newRow("letters") << "12ab" << QByteArray();
    QTest::newRow("41 digits") << "12345678901234567890123456789012345678901" << QByteArray();
    QTest::newRow("1e126") << "1e126" << QByteArray();
    QTest::newRow("1e-131") << "1e-131" << QByteArray();
    QTest::newRow("length 0") << "" << QByteArray("\x00", 1);
    QTest::newRow("negative infinity") << "" << QByteArray("\x01\x00", 2);
    QTest::newRow("positive infinity") << "" << QByteArray("\x02\xff\x65", 3);
    QTest::newRow("digit byte 0") << "" << QByteArray("\x02\xc1\x00", 3);
    QTest::newRow("leading zero digit") << "" << QByteArray("\x03\xc1\x01\x02", 4);
    QTest::newRow("length past the end") << "" << QByteArray("\x16", 1);
}

void OciApiTest::numbers_outside_the_format_are_refused() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    if (bytes.isEmpty()) {
        QVERIFY(!oci::numberFromText(text.toStdString()));
        return;
    }
    OCINumber n{};
    std::memcpy(n.OCINumberPart, bytes.constData(), std::size_t(bytes.size()));
    QVERIFY(!oci::numberToText(n));
}

QTEST_GUILESS_MAIN(OciApiTest)
#include "main.moc"
