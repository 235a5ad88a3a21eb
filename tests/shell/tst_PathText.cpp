// File names that need not be UTF-8, carried in texts and back to bytes.

#include "gui/shell/PathText.h"

#include <QtTest>

#include <string>

using namespace scatterwright;

class tst_PathText final : public QObject {
    Q_OBJECT

private slots:
    void bytesComeBackExactly_data();
    void bytesComeBackExactly();
};

void tst_PathText::bytesComeBackExactly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QByteArray("/tmp/scene.pov") << QStringLiteral("/tmp/scene.pov");
    // Well-formed sequences must decode to their character: two bytes here give one.
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9") << QStringLiteral("caf\u00e9");
    QTest::newRow("four bytes") << QByteArray("\xf0\x9f\x8c\xb2.pov") << QStringLiteral("\U0001F332.pov");
    // 0xE9 announces a three-byte sequence, but a slash follows, so that byte alone becomes one
    // replacement character and the slash survives.
    QTest::newRow("Latin-1") << QByteArray("/tmp/caf\xe9/sc\xe8ne.pov")
                             << QStringLiteral("/tmp/caf\uFFFD/sc\uFFFDne.pov");
    QTest::newRow("cut short") << QByteArray("a\xc3") << QStringLiteral("a\uFFFD");
    // Decoded loosely, C0 AF would give 0x2F, a slash. 0xC0 can never begin a sequence and 0xAF
    // cannot stand alone, hence two marks.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf") << QStringLiteral("\uFFFD\uFFFD");
    // These bytes would spell U+D800, half of a surrogate pair, which UTF-8 forbids; each byte
    // gets its own mark.
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xa0\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD");
    // Would be U+110000, one past the last code point.
    QTest::newRow("beyond Unicode") << QByteArray("\xf4\x90\x80\x80") << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD");
}

void tst_PathText::bytesComeBackExactly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString text = PathToText(bytes.toStdString());
    // The round trip is compared as bytes, since two different malformed names can look the same
    // when shown.
    QCOMPARE(QByteArray::fromStdString(TextToPath(text)), bytes);
    QCOMPARE(ShownPath(text), shown);
    // Text that holds no such bytes is UTF-8 both ways.
    if (!shown.contains(QChar::ReplacementCharacter))
        QCOMPARE(text, shown);
}

QTEST_APPLESS_MAIN(tst_PathText)
#include "tst_PathText.moc"
