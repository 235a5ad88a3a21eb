// The images built into the program: the About picture and the program's icon.

#include "gui/shell/ProgramIcon.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QtTest>

using namespace scatterwright;

namespace {

// A little-endian field of the bitmap's headers.
quint32 Field(const QByteArray& bytes, int offset, int size)
{
    quint32 value = 0;
    // Starts at the last byte, the most significant one: E0 01 00 00 gives 0x01E0, or 480. The
    // cast to quint8 keeps bytes above 0x7F from being sign-extended.
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | quint8(bytes.at(offset + i));
    return value;
}
quint32 Field32(const QByteArray& bytes, int offset) { return Field(bytes, offset, 4); }
quint16 Field16(const QByteArray& bytes, int offset) { return quint16(Field(bytes, offset, 2)); }

}  // namespace

class tst_ProgramImages final : public QObject {
    Q_OBJECT

private slots:
    void pictureIsAnUncompressed256ColourBitmap();
    void iconIs32By32In16Colours();
};

void tst_ProgramImages::pictureIsAnUncompressed256ColourBitmap()
{
    QFile file(QStringLiteral(":/scatterwright/about.bmp"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // 14 bytes of file header and 40 of information header. Every field read below lies within
    // them, so this check must come before the reads.
    QVERIFY(bytes.size() > 54);
    QCOMPARE(bytes.left(2), QByteArray("BM"));
    QCOMPARE(Field32(bytes, 2), quint32(bytes.size()));
    QCOMPARE(Field32(bytes, 14), 40u);  // the Windows information header
    const quint32 width = Field32(bytes, 18);
    // A bitmap stored top row first has a negative height, which would read here as a huge number
    // and fail.
    const quint32 height = Field32(bytes, 22);
    QCOMPARE(width, 480u);
    QCOMPARE(height, 360u);
    QCOMPARE(Field16(bytes, 28), quint16(8));
    QCOMPARE(Field32(bytes, 30), 0u);  // no compression
    // Zero colours used means the full palette for the bit depth, 256 at 8 bits.
    QVERIFY(Field32(bytes, 46) == 0 || Field32(bytes, 46) == 256);

    // The pixels follow the headers and the 256-entry palette, each row padded
    // to four bytes; writers may pad the file itself to four bytes too.
    const quint32 pixelsAt = Field32(bytes, 10);
    QCOMPARE(pixelsAt, 14u + 40u + 256u * 4u);
    // 480 pixels make 3840 bits; (3840 + 31) / 32 is 120 whole words, or 480 bytes, so these rows
    // need no padding.
    const quint32 rowBytes = (width * 8 + 31) / 32 * 4;
    const quint32 pixelBytes = rowBytes * height;
    const quint32 storedPixelBytes = Field32(bytes, 34);
    // An uncompressed bitmap may leave its image size as zero.
    QVERIFY2(storedPixelBytes == 0 || storedPixelBytes == pixelBytes, qPrintable(QString::number(storedPixelBytes)));
    QVERIFY(quint32(bytes.size()) >= pixelsAt + pixelBytes);
    // With 1078 bytes before the pixels and 172800 of pixels, the file may have 173878 to 173881
    // bytes.
    QVERIFY2(quint32(bytes.size()) < pixelsAt + pixelBytes + 4, qPrintable(QString::number(bytes.size())));

    // Decoding with Qt as well checks that the file loads as an indexed picture, beyond what its
    // header fields say.
    const QImage picture = QImage::fromData(bytes);
    QCOMPARE(picture.size(), QSize(480, 360));
    QCOMPARE(picture.format(), QImage::Format_Indexed8);
    QCOMPARE(picture.colorCount(), 256);
}

void tst_ProgramImages::iconIs32By32In16Colours()
{
    const QIcon icon = ProgramIcon();
    // With 32 by 32 as the only size, the pixmap below needs no scaling from another size, which
    // could blend in extra colours.
    QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(32, 32)}));
    const QImage image = icon.pixmap(32, 32).toImage();
    QCOMPARE(image.size(), QSize(32, 32));
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    // The lower bound rejects a blank or nearly blank icon. Transparent pixels count too, as
    // pixel() includes alpha.
    QVERIFY2(colours.size() > 4 && colours.size() <= 16, qPrintable(QString::number(colours.size())));
}

QTEST_MAIN(tst_ProgramImages)
#include "tst_ProgramImages.moc"
