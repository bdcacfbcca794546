/*
 * Checks that an icon built by PictureIcon behaves like any QIcon: it reports the sizes it was
 * given, picks and scales a picture for the asked size, takes each look from its own folder and
 * reads its files only when drawn. The icon can come from folders of square PNG pictures or from a
 * folder of raw ARGB files. Each test writes its pictures into a QTemporaryDir, builds the icon,
 * then checks pixmap sizes and the colour at the centre; init fixes the default locale before
 * every test.
 */
#include "platform/Application.h"
#include "platform/PictureIcon.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Writes <folder>/<side>x<side>.png filled with one colour.
bool writePicture(const QString& folder, int side, QColor color)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    // The file name repeats the side, so side 16 gives 16x16.png; the folder is created first, and
    // false comes back if either making the folder or saving fails.
    return QDir().mkpath(folder) &&
           image.save(QStringLiteral("%1/%2x%2.png").arg(folder).arg(side));
}

QColor colorOf(const QPixmap& pixmap)
{
    // The centre pixel stands for the whole picture because writePicture fills every pixel with
    // one colour; a 24-pixel pixmap is read at (12, 12).
    return pixmap.toImage().pixelColor(pixmap.width() / 2, pixmap.height() / 2);
}

} // namespace

class tst_PictureIcon : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test function, so each one starts with the same default locale whatever
    // the machine's settings are.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void sizeIsDrawnFromItsPicture_data();
    void sizeIsDrawnFromItsPicture();
    void looksComeFromTheirFolders();
    void picturesAreReadWhenDrawn();
    void paintsIntoTheRectangle();
    void withoutPicturesTheIconIsNull();
    void rawPicturesAreTheirPixels();
};

void tst_PictureIcon::sizeIsDrawnFromItsPicture_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QColor>("color");

    // Pictures of 16 (red) and 32 (blue).
    QTest::newRow("its own size") << 16 << QSize(16, 16) << QColor(Qt::red);
    QTest::newRow("the larger one") << 32 << QSize(32, 32) << QColor(Qt::blue);
    // 24 lies between the two pictures and the expected colour is blue, so the 32 picture is
    // scaled down rather than the 16 one scaled up.
    QTest::newRow("between: from the next larger") << 24 << QSize(24, 24) << QColor(Qt::blue);
    QTest::newRow("below the smallest: scaled down") << 12 << QSize(12, 12) << QColor(Qt::red);
    // 48 is above the largest picture, and the pixmap and actualSize are both expected to stay at
    // 32x32 instead of being enlarged.
    QTest::newRow("beyond the largest: not blown up") << 48 << QSize(32, 32) << QColor(Qt::blue);
}

void tst_PictureIcon::sizeIsDrawnFromItsPicture()
{
    QFETCH(int, asked);
    QTemporaryDir dir;
    const QString normal = dir.filePath(QStringLiteral("normal"));
    QVERIFY(writePicture(normal, 16, Qt::red));
    QVERIFY(writePicture(normal, 32, Qt::blue));
    // The sizes are given largest first, yet availableSizes is expected smallest first, so the
    // icon sorts its sizes whatever order they arrive in.
    const QIcon icon = PictureIcon::fromFolders({32, 16}, normal);

    QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(16, 16), QSize(32, 32)}));
    // A scale of 1.0 makes the asked size count in device pixels, so the result does not depend on
    // the screen's pixel ratio.
    const QPixmap pixmap = icon.pixmap(QSize(asked, asked), 1.0);
    QTEST(pixmap.size(), "size");
    QTEST(colorOf(pixmap), "color");
    QTEST(icon.actualSize(QSize(asked, asked)), "size");
}

void tst_PictureIcon::looksComeFromTheirFolders()
{
    QTemporaryDir dir;
    const QString normal = dir.filePath(QStringLiteral("normal"));
    const QString hover = dir.filePath(QStringLiteral("hover"));
    QVERIFY(writePicture(normal, 16, Qt::red));
    QVERIFY(writePicture(hover, 16, Qt::green));
    // The third folder is left empty, so the disabled look has no pictures of its own; the fourth
    // folder gives the pictures that QIcon::Active draws.
    const QIcon icon = PictureIcon::fromFolders({16}, normal, QString(), hover);

    QCOMPARE(colorOf(icon.pixmap(16, QIcon::Normal)), QColor(Qt::red));
    QCOMPARE(colorOf(icon.pixmap(16, QIcon::Active)), QColor(Qt::green));
    // No disabled pictures: the style works the look out from the normal one, as for any icon.
    const QPixmap normalPixmap = icon.pixmap(16, QIcon::Normal);
    // The option carries the application palette for the style to derive the disabled pixmap from;
    // the last check makes sure that pixmap differs from the normal one, so the equality above
    // cannot hold by accident.
    QStyleOption option;
    option.palette = QApplication::palette();
    const QPixmap expected =
        QApplication::style()->generatedIconPixmap(QIcon::Disabled, normalPixmap, &option);
    QCOMPARE(icon.pixmap(16, QIcon::Disabled).toImage(), expected.toImage());
    QVERIFY(icon.pixmap(16, QIcon::Disabled).toImage() != normalPixmap.toImage());
}

void tst_PictureIcon::picturesAreReadWhenDrawn()
{
    // The icon is made before its pictures exist: nothing is read until it is drawn.
    QTemporaryDir dir;
    const QString normal = dir.filePath(QStringLiteral("normal"));
    // The folder does not exist yet, and the icon must still not be null, because it has sizes and
    // a folder to read from later.
    const QIcon icon = PictureIcon::fromFolders({16, 32}, normal);
    QVERIFY(!icon.isNull());
    QVERIFY(writePicture(normal, 16, Qt::red));
    QVERIFY(writePicture(normal, 32, Qt::blue));
    QCOMPARE(colorOf(icon.pixmap(16)), QColor(Qt::red));
    QCOMPARE(colorOf(icon.pixmap(32)), QColor(Qt::blue));
}

void tst_PictureIcon::paintsIntoTheRectangle()
{
    QTemporaryDir dir;
    const QString normal = dir.filePath(QStringLiteral("normal"));
    QVERIFY(writePicture(normal, 16, Qt::red));
    QVERIFY(writePicture(normal, 32, Qt::blue));
    const QIcon icon = PictureIcon::fromFolders({16, 32}, normal);

    // A painting device of twice the density draws from the 32-pixel picture.
    QImage canvas(40, 40, QImage::Format_ARGB32);
    // With ratio 2 the 16x16 logical rectangle at (2, 2) covers device pixels 4 to 35 and needs 32
    // device pixels across, so the 32 picture is drawn; (38, 38) lies beyond it.
    canvas.setDevicePixelRatio(2);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    icon.paint(&painter, QRect(2, 2, 16, 16));
    painter.end();
    QCOMPARE(canvas.pixelColor(4, 4), QColor(Qt::blue));    // inside, in device pixels
    QCOMPARE(canvas.pixelColor(38, 38), QColor(Qt::white)); // outside
}

void tst_PictureIcon::withoutPicturesTheIconIsNull()
{
    // Both an empty folder and an empty list of sizes give a null icon, even when the other
    // argument is set.
    QVERIFY(PictureIcon::fromFolders({16}, QString()).isNull());
    QVERIFY(PictureIcon::fromFolders({}, QStringLiteral("/nowhere")).isNull());
}

void tst_PictureIcon::rawPicturesAreTheirPixels()
{
    // Half-transparent pixels of many colours: the picture comes back pixel for pixel.
    QImage image(8, 8, QImage::Format_ARGB32);
    // Every pixel has its own value: red x*32, green y*32, blue (x+y)*16 and alpha 64+x*16+y, so
    // alpha runs from 64 to 183; (7, 7) is 224, 224, 224 with alpha 183.
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, qRgba(x * 32, y * 32, (x + y) * 16, 64 + x * 16 + y));
    }
    QTemporaryDir dir;
    QFile whole(dir.filePath(QStringLiteral("8x8.argb")));
    QVERIFY(whole.open(QIODevice::WriteOnly));
    // The raw file holds the rows back to back, 32 bytes each for 8 pixels, in the image's own
    // in-memory order and with no header.
    for (int y = 0; y < 8; ++y)
        whole.write(reinterpret_cast<const char*>(image.constScanLine(y)), 8 * 4);
    whole.close();
    // A file cut short is no picture rather than pixels read beyond its end.
    QFile cut(dir.filePath(QStringLiteral("16x16.argb")));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // 16 * 16 * 4 - 1 is 1023 bytes, one short of the 1024 that a full 16x16 picture needs.
    cut.write(QByteArray(16 * 16 * 4 - 1, '\x7f'));
    cut.close();

    const QIcon icon = PictureIcon::fromRawFolder({8, 16}, dir.path());
    // The cut-short 16 size is still listed, because sizes come from the list given and not from
    // the files; only drawing it fails.
    QCOMPARE(icon.availableSizes(), (QList<QSize>{QSize(8, 8), QSize(16, 16)}));
    // As a pixmap of the same picture is: pixmaps hold premultiplied pixels.
    QCOMPARE(icon.pixmap(QSize(8, 8), 1.0).toImage(), QPixmap::fromImage(image).toImage());
    QVERIFY(icon.pixmap(QSize(16, 16), 1.0).isNull());
}

int main(int argc, char* argv[])
{
    // The application object has to exist before any test runs, because the tests draw pixmaps and
    // ask QApplication for its style and palette.
    Application app(argc, argv);
    app.setTitle(QStringLiteral("Kestrava, 1.2.00"));
    tst_PictureIcon test;
    // Passing argc and argv lets QtTest options and test function names on the command line choose
    // what runs.
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PictureIcon.moc"
