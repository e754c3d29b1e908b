// Images, bitmaps, pixmaps, icons, the pixmap cache, image and picture
// input/output, movies and the colour map through the loaded plug-in. Files
// live in a temporary directory.
#include <gtest/gtest.h>

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtGui/QBitmap>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QImageWriter>
#include <QtGui/QMovie>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <QtGui/QPixmap>
#include <QtGui/QPixmapCache>
#include <QtWidgets/QColormap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include <climits>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "../wrappers_widgets/widget_test_support.h"

using namespace members_test;
using widgets_test::Num;
using widgets_test::Out;

namespace {

// A 2 x 2 GIF of two frames, 100 ms each: red, then blue (Qt reads GIF but
// cannot write it).
const unsigned char kTwoFrameGif[] = {
    0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x02, 0x00, 0x80, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00,
    0xFF, 0x21, 0xFF, 0x0B, 0x4E, 0x45, 0x54, 0x53, 0x43, 0x41, 0x50, 0x45, 0x32, 0x2E, 0x30, 0x03, 0x01, 0x00,
    0x00, 0x00, 0x21, 0xF9, 0x04, 0x04, 0x0A, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x02,
    0x00, 0x00, 0x02, 0x03, 0x04, 0x08, 0x14, 0x00, 0x21, 0xF9, 0x04, 0x04, 0x0A, 0x00, 0x00, 0x00, 0x2C, 0x00,
    0x00, 0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x00, 0x02, 0x03, 0x4C, 0x98, 0x14, 0x00, 0x3B};

// A small picture with a few colours, made by the test.
QImage Sample()
{
    // The format has an alpha channel and the three colours differ in red, green, blue and alpha,
    // so a lost or swapped channel shows when an image is compared with this one.
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(qRgba(10, 20, 30, 255));
    image.setPixel(1, 1, qRgba(250, 0, 0, 255));
    // This pixel sits in the last column and row and is half transparent. The PNG tests must bring
    // its alpha back, while the pixmap test first converts to RGB32 to leave alpha out of the
    // comparison.
    image.setPixel(5, 3, qRgba(0, 250, 0, 128));
    return image;
}

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    // The buffer writes straight into bytes, so the encoded image is made in memory without a
    // file. PNG keeps pixels exactly, which lets EncodedData compare the decoded image with the
    // sample.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace

TEST(ImageMembers, PixelsRoundTripAndOutsideIsRefused)
{
    QImage image = Sample();
    CComPtr<IDispatch> d = Make(u"QImage", &image);
    // Row 3 is the last one, so the write also covers the lower edge of the valid range. The value
    // is read back both by two ints and by a QPoint.
    ASSERT_EQ(Call(d, "QImage_setPixel_2", {Int(2), Int(3), UInt(0xFF112233u)}).hr, S_OK);
    EXPECT_EQ(Call(d, "QImage_pixel_2", {Int(2), Int(3)}).value.uintVal, 0xFF112233u);
    QPoint at(2, 3);
    EXPECT_EQ(Call(d, "QImage_pixel", {Obj(Make(u"QPoint", &at))}).value.uintVal, 0xFF112233u);
    EXPECT_EQ(Num(Call(d, "QImage_valid_2", {Int(6), Int(0)})), 0);

    const QImage before = image;
    // With a size of 6 x 4, x = 6 and y = 4 are the first values past the image. Each pair is
    // tried on the setter and on the three getters, as every one of them takes its own
    // coordinates.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{-1, 0}, {6, 0}, {0, 4}, {0, -1}, {INT_MIN, INT_MAX}}) {
        QPoint outside(x, y);
        EXPECT_EQ(Call(d, "QImage_setPixel_2", {Int(x), Int(y), UInt(0)}).hr, E_INVALIDARG) << x << "," << y;
        EXPECT_EQ(Call(d, "QImage_pixel_2", {Int(x), Int(y)}).hr, E_INVALIDARG) << x << "," << y;
        EXPECT_EQ(Call(d, "QImage_pixel", {Obj(Make(u"QPoint", &outside))}).hr, E_INVALIDARG) << x << "," << y;
        EXPECT_EQ(Call(d, "QImage_pixelIndex_2", {Int(x), Int(y)}).hr, E_INVALIDARG) << x << "," << y;
    }
    for (int line : {-1, 4, INT_MAX})
        EXPECT_EQ(Call(d, "QImage_scanLine", {Int(line)}).hr, E_INVALIDARG) << line;
    // A refused setPixel_2 would have written 0, so equality with the earlier copy shows that none
    // of the calls above touched a pixel.
    EXPECT_EQ(image, before);
    Result line = Call(d, "QImage_scanLine_2", {Int(1)});
    ASSERT_EQ(line.hr, S_OK);
    // This compares addresses, not text: the result must point at the image's own row.
    // constScanLine is used because before still shares the pixels, and a reading that detaches
    // could move them to a new address.
    EXPECT_EQ(line.Bytes(), reinterpret_cast<const char*>(image.constScanLine(1)));
}

// A mask from a colour reads each pixel of an image not 32 bits deep, and Qt
// warns for each whose colour index is past the image's colour table (some
// microseconds each: a 4000 x 4000 one-bit image of one colour took half a
// minute). Those within 2^20 pass, images whose table lists them all too.
TEST(ImageMembers, AMaskReadsPixelsPastTheColourTableWithinTheBudget)
{
    // The table is given its length first and then filled with greys, so the caller can leave out
    // indexes the pixels use. fill takes a colour index for the indexed and one-bit formats but a
    // whole pixel value for the 32-bit one.
    auto image = [](int w, int h, QImage::Format format, int colors, uint fill) {
        QImage i(w, h, format);
        i.setColorCount(colors);
        for (int c = 0; c < colors; ++c) i.setColor(c, qRgb(c, c, c));
        i.fill(fill);
        return i;
    };
    // The budget is 2^20 = 1,048,576 pixels with an unlisted index. 1025 x 1024 = 1,049,600 is
    // just past it, while the 16,000,000 pixels of the all-0 image pass because index 0 is listed.
    // With no colours at all, index 0 is unlisted too. So the pixels' indexes count, not the
    // image's size alone.
    const struct {
        const char* what;
        QImage image;
        HRESULT hr;
    } cases[] = {
        {"8-bit, every index listed", image(2000, 1000, QImage::Format_Indexed8, 256, 5), S_OK},
        {"8-bit, two colours listed, index 1", image(2000, 1000, QImage::Format_Indexed8, 2, 1), S_OK},
        {"8-bit, two colours listed, index 5", image(2000, 1000, QImage::Format_Indexed8, 2, 5), E_INVALIDARG},
        {"one bit, one colour listed, all 0", image(4000, 4000, QImage::Format_Mono, 1, 0), S_OK},
        {"one bit, one colour listed, all 1", image(4000, 4000, QImage::Format_Mono, 1, 1), E_INVALIDARG},
        {"one bit (least first), 1025 x 1024 of index 1", image(1025, 1024, QImage::Format_MonoLSB, 1, 1), E_INVALIDARG},
        {"one bit, no colours", image(1024, 1025, QImage::Format_Mono, 0, 0), E_INVALIDARG},
        {"32 bits", image(2000, 1000, QImage::Format_RGB32, 0, 0xff000000u), S_OK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QImage copy = c.image;
        Result r = Call(Make(u"QImage", &copy), "QImage_createMaskFromColor", {UInt(qRgb(0, 0, 0)), I4(Qt::MaskInColor)});
        EXPECT_EQ(r.hr, c.hr);
        // Qt's own answer is asked for only in the accepted rows. In the others the comparison
        // itself would set off the long run of warnings that the refusal avoids.
        if (c.hr == S_OK) EXPECT_EQ(*Out<QImage>(r), c.image.createMaskFromColor(qRgb(0, 0, 0)));
    }
}

TEST(ImageMembers, FormatsConversionsAndScaling)
{
    QImage image = Sample();
    CComPtr<IDispatch> d = Make(u"QImage", &image);
    // Qt's flags type holds a single int, so a plain int can stand behind the dispatch object for
    // the flags argument.
    int autoColor = Qt::AutoColor;
    CComPtr<IDispatch> flags = Make(u"Qt::ImageConversionFlags", &autoColor);
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_RGB888, QImage::Format_Indexed8, QImage::Format_Mono,
                                  QImage::Format_Grayscale8, QImage::Format_ARGB4444_Premultiplied}) {
        Result converted = Call(d, "QImage_convertToFormat", {I4(format), Obj(flags)});
        ASSERT_NE(Out<QImage>(converted), nullptr) << format;
        EXPECT_EQ(Out<QImage>(converted)->format(), format);
        EXPECT_EQ(*Out<QImage>(converted), image.convertToFormat(format)) << format;
        // The result is used as an instance in turn, which shows that a handed-out image can be
        // called like one made by the test.
        EXPECT_EQ(Num(Call(converted.Dispatch(), "QImage_format")), format);
    }
    // Qt picks its converter from a table by the format.
    for (LONG format : {LONG(-1), LONG(QImage::NImageFormats), LONG(1000)})
        EXPECT_EQ(Call(d, "QImage_convertToFormat", {I4(format), Obj(flags)}).hr, E_INVALIDARG) << format;

    // The aspect ratio has to be ignored for a 6 x 4 image to become exactly 12 x 2. Both enum
    // values passed are the defaults that Qt's two-argument scaled uses for the expected image.
    Result scaled = Call(d, "QImage_scaled", {Int(12), Int(2), I4(Qt::IgnoreAspectRatio), I4(Qt::FastTransformation)});
    ASSERT_NE(Out<QImage>(scaled), nullptr);
    EXPECT_EQ(*Out<QImage>(scaled), image.scaled(12, 2));
    EXPECT_EQ(*Out<QImage>(Call(d, "QImage_mirrored", {I4(1), I4(0)})), image.mirrored(true, false));

    // The colour table of an indexed image, by index.
    QImage indexed = image.convertToFormat(QImage::Format_Indexed8);
    CComPtr<IDispatch> x = Make(u"QImage", &indexed);
    // The table's length is asked from Qt instead of being written down, since it depends on the
    // conversion. It serves as the loop's end here and as the first refused index in the loop
    // after it.
    for (int i = 0; i < indexed.colorCount(); ++i)
        EXPECT_EQ(Call(x, "QImage_color", {Int(i)}).value.uintVal, indexed.color(i));
    for (int i : {-1, indexed.colorCount(), INT_MAX})
        EXPECT_EQ(Call(x, "QImage_color", {Int(i)}).hr, E_INVALIDARG) << i;
}

// bits() detaches a shared image: bytes written through it leave the other copy alone.
TEST(ImageMembers, BitsDetach)
{
    QImage image = Sample();
    CComPtr<IDispatch> d = Make(u"QImage", &image);
    // Assigning the image to itself leaves it alone but hands out a copy that shares its pixels,
    // which is why isDetached answers 0 afterwards. Without that second holder bits_2 would have
    // nothing to detach from.
    Result copy = Call(d, "QImage_operator_ASSIGMENT", {Obj(d)});
    ASSERT_NE(Out<QImage>(copy), nullptr);
    EXPECT_EQ(Num(Call(d, "QImage_isDetached")), 0);
    Result bits = Call(d, "QImage_bits_2");
    ASSERT_EQ(bits.hr, S_OK);
    EXPECT_EQ(Num(Call(d, "QImage_isDetached")), 1);
    // The first byte belongs to the pixel at (0, 0), whose blue is 30, or 0x1E, so 0x55 is a real
    // change. The copy must still hold the old value and thus differ from image.
    const_cast<char*>(bits.Bytes())[0] = 0x55;
    EXPECT_NE(*Out<QImage>(copy), image);
}

TEST(ImageMembers, EncodedData)
{
    const QImage sample = Sample();
    QByteArray png = Png(sample);
    struct Row {
        const char* what;
        int length;
        bool nullData;
        HRESULT expected;
    };
    // Null data is refused only together with a length. With length 0 there is nothing to read and
    // the call succeeds, though no image comes of it.
    for (const Row& r : std::vector<Row>{{"all of it", png.size(), false, S_OK},
                                         {"a negative length", -1, false, E_INVALIDARG},
                                         {"no data with a length", 10, true, E_INVALIDARG},
                                         {"no data, no length", 0, true, S_OK}}) {
        QImage image;
        CComPtr<IDispatch> d = Make(u"QImage", &image);
        // Both ways in take the same data and length: loadFromData fills the instance, while
        // fromData hands out a new image. A length test in only one of them would show as a failed
        // row.
        Result loaded = Call(d, "QImage_loadFromData", {Text(r.nullData ? nullptr : png.constData()), Int(r.length), Text("PNG")});
        EXPECT_EQ(loaded.hr, r.expected) << r.what;
        Result made = Call(d, "QImage_fromData", {Text(r.nullData ? nullptr : png.constData()), Int(r.length), Text("PNG")});
        EXPECT_EQ(made.hr, r.expected) << r.what;
        // Only the row with real data has an image to compare; for null data with length 0 the
        // HRESULT is all that is checked.
        if (r.expected == S_OK && r.length) {
            EXPECT_EQ(loaded.value.lVal, 1);
            EXPECT_EQ(image, sample) << r.what;
            EXPECT_EQ(*Out<QImage>(made), sample);
        }
    }
    // The byte-array form loads the same image.
    QImage image;
    ASSERT_EQ(Call(Make(u"QImage", &image), "QImage_loadFromData_2", {Obj(Make(u"QByteArray", &png)), Text("PNG")}).value.lVal, 1);
    EXPECT_EQ(image, sample);
}

TEST(PixmapMembers, PixmapsBitmapsAndIcons)
{
    const QImage sample = Sample().convertToFormat(QImage::Format_RGB32);
    QImage source = sample;
    // fromImage is static in Qt, so this empty pixmap only gives the call an object to go through;
    // the result is a new pixmap.
    QPixmap any;
    CComPtr<IDispatch> x = Make(u"QPixmap", &any);
    int autoColor = Qt::AutoColor;
    CComPtr<IDispatch> flags = Make(u"Qt::ImageConversionFlags", &autoColor);
    Result pixmap = Call(x, "QPixmap_fromImage", {Obj(Make(u"QImage", &source)), Obj(flags)});
    ASSERT_NE(Out<QPixmap>(pixmap), nullptr);
    EXPECT_EQ(Num(Call(pixmap.Dispatch(), "QPixmap_width")), 6);
    Result back = Call(pixmap.Dispatch(), "QPixmap_toImage");
    ASSERT_NE(Out<QImage>(back), nullptr);
    // A pixmap may store its pixels in another format than the image it was made from. Converting
    // both sides to RGB32 limits the comparison to the colours.
    EXPECT_EQ(Out<QImage>(back)->convertToFormat(QImage::Format_RGB32), sample);

    // One byte of bits makes an 8 x 1 bitmap; Qt copies rows into a mono image only.
    QBitmap none;
    CComPtr<IDispatch> b = Make(u"QBitmap", &none);
    const unsigned char bits[2] = {0xA5, 0};  // a raw address is taken as a text up to its terminator
    QSize eight(8, 1);
    Result bitmap = Call(b, "QBitmap_fromData", {Obj(Make(u"QSize", &eight)), Text(reinterpret_cast<const char*>(bits)), I4(QImage::Format_MonoLSB)});
    ASSERT_NE(Out<QBitmap>(bitmap), nullptr);
    // QPixmap, and with it QBitmap, has no comparison operator, so the tests compare bitmaps and
    // pixmaps by the images made from them.
    EXPECT_EQ(Out<QBitmap>(bitmap)->toImage(), QBitmap::fromData(eight, bits, QImage::Format_MonoLSB).toImage());
    EXPECT_EQ(Num(Call(bitmap.Dispatch(), "QPixmap_width")), 8);
    // None of these is one of the two one-bit formats. ARGB32 is a valid format elsewhere but
    // would need 32 bytes for eight pixels where the caller has given one.
    for (LONG format : {LONG(QImage::Format_Invalid), LONG(QImage::Format_ARGB32), LONG(-5)})
        EXPECT_EQ(Call(b, "QBitmap_fromData", {Obj(Make(u"QSize", &eight)), Text(reinterpret_cast<const char*>(&bits)), I4(format)}).hr,
                  E_INVALIDARG) << format;
    QSize negative(-8, 1);
    EXPECT_EQ(Call(b, "QBitmap_fromData", {Obj(Make(u"QSize", &negative)), Text(reinterpret_cast<const char*>(&bits)), I4(QImage::Format_Mono)}).hr,
              E_INVALIDARG);
    // Null data is refused as soon as the size asks for a row; the empty size below needs no
    // bytes, so there the same null is accepted.
    EXPECT_EQ(Call(b, "QBitmap_fromData", {Obj(Make(u"QSize", &eight)), Text(nullptr), I4(QImage::Format_Mono)}).hr, E_INVALIDARG);
    // No width but the largest height: a null bitmap at once (Qt walks every row).
    QSize tall(0, INT_MAX);
    Result empty = Call(b, "QBitmap_fromData", {Obj(Make(u"QSize", &tall)), Text(nullptr), I4(QImage::Format_Mono)});
    ASSERT_NE(Out<QBitmap>(empty), nullptr);
    EXPECT_TRUE(Out<QBitmap>(empty)->isNull());

    // An icon's pixmaps per mode are Qt's.
    QIcon icon(QPixmap::fromImage(sample.scaled(32, 32)));
    CComPtr<IDispatch> i = Make(u"QIcon", &icon);
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        Result byExtent = Call(i, "QIcon_pixmap", {Int(16), I4(mode), I4(QIcon::Off)});
        ASSERT_NE(Out<QPixmap>(byExtent), nullptr) << mode;
        EXPECT_EQ(Out<QPixmap>(byExtent)->toImage(), icon.pixmap(16, mode, QIcon::Off).toImage()) << mode;
        QSize size(16, 16);
        Result bySize = Call(i, "QIcon_pixmap_2", {Obj(Make(u"QSize", &size)), I4(mode), I4(QIcon::Off)});
        // The pixels are compared for the form taking an extent; the other two forms are checked
        // by their size for the same request.
        EXPECT_EQ(Out<QPixmap>(bySize)->size(), Out<QPixmap>(byExtent)->size());
        Result byBoth = Call(i, "QIcon_pixmap_6", {Int(16), Int(16), I4(mode), I4(QIcon::Off)});
        EXPECT_EQ(Out<QPixmap>(byBoth)->size(), QSize(16, 16));
    }
    // Qt picks a state's pixmap from a pair (On, Off) by the state.
    for (LONG state : {LONG(-1), LONG(2), LONG(88)}) {
        QSize size(16, 16);
        EXPECT_EQ(Call(i, "QIcon_pixmap", {Int(16), I4(QIcon::Normal), I4(state)}).hr, E_INVALIDARG) << state;
        EXPECT_EQ(Call(i, "QIcon_pixmap_2", {Obj(Make(u"QSize", &size)), I4(QIcon::Normal), I4(state)}).hr, E_INVALIDARG) << state;
        EXPECT_EQ(Call(i, "QIcon_pixmap_6", {Int(16), Int(16), I4(QIcon::Normal), I4(state)}).hr, E_INVALIDARG) << state;
    }
    // A pixmap kept or asked for under a mode or state outside Qt's is never
    // found: Qt's lookup would call itself until the stack ends. The icon
    // keeps what it had.
    QPixmap added = QPixmap::fromImage(sample.scaled(24, 24));
    const QList<QSize> sizes = icon.availableSizes();
    // In most rows just one of the two values is outside Qt's range, so neither test can hide a
    // missing other one. Selected + 1 and Off + 1 are the first values past the last mode and
    // state.
    const struct { LONG mode, state; } outside[] = {{-1, QIcon::Off}, {QIcon::Selected + 1, QIcon::On}, {1000, QIcon::Off},
                                                    {QIcon::Active, -1}, {QIcon::Normal, QIcon::Off + 1}, {-720343091, 32}};
    QString file = QStringLiteral("icon.png");
    for (const auto& c : outside) {
        QSize size(16, 16);
        EXPECT_EQ(Call(i, "QIcon_addPixmap", {Obj(Make(u"QPixmap", &added)), I4(c.mode), I4(c.state)}).hr, E_INVALIDARG) << c.mode << " " << c.state;
        EXPECT_EQ(Call(i, "QIcon_addFile", {Obj(Make(u"QString", &file)), Obj(Make(u"QSize", &size)), I4(c.mode), I4(c.state)}).hr, E_INVALIDARG)
            << c.mode << " " << c.state;
        EXPECT_EQ(Call(i, "QIcon_pixmap_2", {Obj(Make(u"QSize", &size)), I4(c.mode), I4(c.state)}).hr, E_INVALIDARG) << c.mode << " " << c.state;
        EXPECT_EQ(Call(i, "QIcon_actualSize", {Obj(Make(u"QSize", &size)), I4(c.mode), I4(c.state)}).hr, E_INVALIDARG) << c.mode << " " << c.state;
    }
    EXPECT_EQ(icon.availableSizes(), sizes);
    // The same pixmap that was refused above is now accepted, which shows that mode and state were
    // the reason. Selected with On is the highest mode with the lowest state.
    EXPECT_EQ(Call(i, "QIcon_addPixmap", {Obj(Make(u"QPixmap", &added)), I4(QIcon::Selected), I4(QIcon::On)}).hr, S_OK);
    EXPECT_EQ(icon.pixmap(24, QIcon::Selected, QIcon::On).size(), QSize(24, 24));
    // Qt paints the icon through the painter without a test for null.
    int alignment = Qt::AlignCenter;
    EXPECT_EQ(Call(i, "QIcon_paint", {Obj(nullptr), Int(0), Int(0), Int(8), Int(8), Obj(Make(u"Qt::Alignment", &alignment)),
                                      I4(QIcon::Normal), I4(QIcon::Off)}).hr, E_POINTER);
}

TEST(PixmapMembers, PixmapCacheStatics)
{
    // The dispatch object has no instance behind it. The cache's members are static, so they must
    // work without one.
    CComPtr<IDispatch> c = Make(u"QPixmapCache", nullptr);
    ASSERT_TRUE(c);
    QPixmap pixmap(3, 3);
    pixmap.fill(Qt::red);
    QString key(QStringLiteral("fam-key")), missing(QStringLiteral("fam-missing"));
    CComPtr<IDispatch> k = Make(u"QString", &key), m = Make(u"QString", &missing);
    ASSERT_EQ(Num(Call(c, "QPixmapCache_insert", {Obj(k), Obj(Make(u"QPixmap", &pixmap))})), 1);
    QPixmap found;
    EXPECT_EQ(Num(Call(c, "QPixmapCache_find_2", {Obj(k), Obj(Make(u"QPixmap", &found))})), 1);
    EXPECT_EQ(found.toImage(), pixmap.toImage());
    // find hands out a pointer to the pixmap kept in the cache, not a copy, so asking twice has to
    // give the same address. find_2 above copies into the caller's pixmap instead.
    Result first = Call(c, "QPixmapCache_find", {Obj(k)}), second = Call(c, "QPixmapCache_find", {Obj(k)});
    ASSERT_EQ(first.hr, S_OK);
    EXPECT_NE(InstanceOf(first.Dispatch()), nullptr);
    EXPECT_EQ(InstanceOf(first.Dispatch()), InstanceOf(second.Dispatch()));
    // A missing key is no error: the call returns S_OK and a dispatch object, but with no instance
    // behind it. A caller has to test the instance and not the HRESULT.
    Result absent = Call(c, "QPixmapCache_find", {Obj(m)});
    EXPECT_EQ(absent.hr, S_OK);
    ASSERT_NE(absent.Dispatch(), nullptr);
    EXPECT_EQ(InstanceOf(absent.Dispatch()), nullptr);
    // The cache is shared by the whole process, so the entry is removed to keep it from reaching
    // later tests.
    Call(c, "QPixmapCache_remove", {Obj(k)});
}

// A PNG written by the writer and read back by the reader, in a temporary directory.
TEST(ImageIoMembers, WriterAndReaderRoundTrip)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage sample = Sample();
    QImage image = sample;
    QString file = dir.filePath(QStringLiteral("round.png"));
    QImageWriter writer;
    CComPtr<IDispatch> w = Make(u"QImageWriter", &writer);
    ASSERT_EQ(Call(w, "QImageWriter_setFileName", {Obj(Make(u"QString", &file))}).hr, S_OK);
    QByteArray png("png");
    ASSERT_EQ(Call(w, "QImageWriter_setFormat", {Obj(Make(u"QByteArray", &png))}).hr, S_OK);
    EXPECT_EQ(Num(Call(w, "QImageWriter_canWrite")), 1);
    EXPECT_EQ(Num(Call(w, "QImageWriter_write", {Obj(Make(u"QImage", &image))})), 1);
    // The writer opened the file itself from the name and holds it until its device is replaced.
    // Letting it go here means that the reader below opens a finished file.
    writer.setDevice(nullptr);

    QImageReader reader(file);
    CComPtr<IDispatch> r = Make(u"QImageReader", &reader);
    EXPECT_EQ(Num(Call(r, "QImageReader_canRead")), 1);
    // The size is asked for before the image is read, so it has to come from the file's header.
    EXPECT_EQ(*Out<QSize>(Call(r, "QImageReader_size")), sample.size());
    QImage into;
    EXPECT_EQ(Num(Call(r, "QImageReader_read", {Obj(Make(u"QImage", &into))})), 1);
    EXPECT_EQ(into, sample);
    // A PNG holds one image and the first reader has already read it, so the form that returns the
    // image gets a reader of its own.
    QImageReader again(file);
    Result read = Call(Make(u"QImageReader", &again), "QImageReader_read_2");
    ASSERT_NE(Out<QImage>(read), nullptr);
    EXPECT_EQ(*Out<QImage>(read), sample);

    // The statics answer alike through an exposer over null.
    CComPtr<IDispatch> nothing = Make(u"QImageReader", nullptr);
    Result formats = Call(nothing, "QImageReader_supportedImageFormats");
    ASSERT_NE(Out<QList<QByteArray>>(formats), nullptr);
    EXPECT_EQ(*Out<QList<QByteArray>>(formats), QImageReader::supportedImageFormats());
    EXPECT_EQ(*Out<QByteArray>(Call(nothing, "QImageReader_imageFormat", {Obj(Make(u"QString", &file))})), QByteArray("png"));
}

// A name past the longest path names no file; a reader would try it again
// with each format's suffix. Refused wherever a reader or an icon takes a
// name; the longest path's length still passes.
TEST(ImageIoMembers, NamesPastTheLongestPathRefused)
{
    QImageReader reader;
    QImage image;
    QMovie movie;
    QIcon icon;
    QSize size(16, 16);
    CComPtr<IDispatch> sized = Make(u"QSize", &size);
    // 4095 and 4096 stand on either side of the limit, and 1 << 24 is a name so long that work
    // repeated for it would be felt. The objects are shared by all three lengths, so the accepted
    // name comes first and the refused ones must leave it in place.
    for (const int length : {4095, 4096, 1 << 24}) {
        QString name(length, QLatin1Char('n'));
        CComPtr<IDispatch> named = Make(u"QString", &name);
        // S_OK says only that the name was taken. No such file exists, so loading the image still
        // fails, but Qt reports that through the member's own result.
        const HRESULT expected = length < 4096 ? S_OK : E_INVALIDARG;
        const struct {
            CComPtr<IDispatch> on;
            const char* member;
            std::vector<VARIANT> args;
        } rows[] = {
            {Make(u"QImageReader", &reader), "QImageReader_setFileName", {Obj(named)}},
            {Make(u"QImageReader", nullptr), "QImageReader_imageFormat", {Obj(named)}},
            {Make(u"QImage", &image), "QImage_load", {Obj(named), Text(nullptr)}},
            {Make(u"QMovie", &movie), "QMovie_setFileName", {Obj(named)}},
            {Make(u"QIcon", &icon), "QIcon_addFile", {Obj(named), Obj(sized), I4(QIcon::Normal), I4(QIcon::Off)}},
        };
        for (const auto& r : rows) EXPECT_EQ(Call(r.on, r.member, r.args).hr, expected) << r.member << " " << length;
    }
    // The last accepted name has 4095 characters. Had one of the longer ones been stored, the
    // length here would show it.
    EXPECT_TRUE(reader.fileName().size() < 4096);
    EXPECT_TRUE(movie.fileName().size() < 4096);
}

TEST(MovieMembers, FramesOfTheGifFixture)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("two.gif"));
    {
        // The inner block closes the file before QMovie opens it, so all its bytes are written by
        // then.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(reinterpret_cast<const char*>(kTwoFrameGif), sizeof kTwoFrameGif);
    }
    QMovie movie(file);
    CComPtr<IDispatch> m = Make(u"QMovie", &movie);
    EXPECT_EQ(Num(Call(m, "QMovie_isValid")), 1);
    EXPECT_EQ(Num(Call(m, "QMovie_frameCount")), 2);
    // The two members reach the same setting by different overloads, so they must agree whatever
    // the default is.
    EXPECT_EQ(Num(Call(m, "QMovie_cacheMode")), Num(Call(m, "QMovie_cacheMode_2")));
    // A GIF is read frame by frame: red, then blue; frame 0 again rewinds.
    struct Step {
        const char* member;
        int frame;
        QRgb colour;
    };
    // The order of the steps matters: a new movie stands before its first frame, so the first step
    // leads to frame 0 and the second to frame 1. Only after that does jumping to frame 0 mean
    // going back.
    for (const Step& s : std::vector<Step>{{"QMovie_jumpToNextFrame", 0, qRgb(255, 0, 0)},
                                           {"QMovie_jumpToNextFrame", 1, qRgb(0, 0, 255)},
                                           {"QMovie_jumpToFrame", 0, qRgb(255, 0, 0)}}) {
        // jumpToFrame takes the frame number and jumpToNextFrame takes nothing. The name is
        // compared as a std::string because comparing the two pointers would not compare the text.
        Result moved = std::string(s.member) == "QMovie_jumpToFrame" ? Call(m, s.member, {Int(0)}) : Call(m, s.member);
        EXPECT_EQ(Num(moved), 1) << s.member;
        EXPECT_EQ(Num(Call(m, "QMovie_currentFrameNumber")), s.frame) << s.member;
        Result frame = Call(m, "QMovie_currentImage");
        ASSERT_NE(Out<QImage>(frame), nullptr);
        EXPECT_EQ(Out<QImage>(frame)->pixel(1, 1), s.colour) << s.member << " " << s.frame;
    }
    EXPECT_EQ(*Out<QByteArray>(Call(m, "QMovie_format")), QByteArray("gif"));
    Result formats = Call(Make(u"QMovie", nullptr), "QMovie_supportedFormats");
    ASSERT_NE(Out<QList<QByteArray>>(formats), nullptr);
    EXPECT_TRUE(Out<QList<QByteArray>>(formats)->contains("gif"));
}

// A movie decodes each frame at its file's declared size or at its scaled
// size, keeps them all when it caches all, and a label showing it sizes
// itself to a frame: past the memory budget, or past a window's side for its
// labels, each door is refused and the movie is as it was.
TEST(MovieMembers, FramesWithinTheBudget)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = gui_test::WriteFile(dir, "two.gif", QByteArray(reinterpret_cast<const char*>(kTwoFrameGif), sizeof kTwoFrameGif));
    // The file is just a header declaring 20000 x 20000 one-bit pixels, with no pixel data after
    // it. A refusal must therefore rest on the declared size, before anything is decoded.
    const QString huge = gui_test::WriteFile(dir, "huge.pbm", "P4\n20000 20000\n");
    QMovie movie(file), loose(file);
    QWidget window;
    // movie is shown by a label inside a window's layout, so its frame size also affects a window;
    // loose has no label until the last row. The same size can thus be judged differently for the
    // two movies.
    auto* label = new QLabel;
    (new QVBoxLayout(&window))->addWidget(label);
    label->setMovie(&movie);
    QLabel other;
    CComPtr<IDispatch> m = Make(u"QMovie", &movie), l = Make(u"QMovie", &loose), o = Make(u"QLabel", &other);
    // wide has only 90,000 pixels and can fail only by its side. The cached sizes count twice for
    // the two frames: 2 x 4000 x 4000 = 32,000,000 pixels pass, while 2 x 6000 x 6000 = 72,000,000
    // are refused. past has 144,000,000 in a single frame.
    QSize past(12000, 12000), wide(9000, 10), cachedPast(6000, 6000), cached(4000, 4000), small(32, 32);
    QString hugeName = huge;
    CComPtr<IDispatch> pastSize = Make(u"QSize", &past), wideSize = Make(u"QSize", &wide),
                       cachedPastSize = Make(u"QSize", &cachedPast), smallSize = Make(u"QSize", &small),
                       hugeFile = Make(u"QString", &hugeName);
    struct Row {
        const char* what;
        std::function<void()> before;
        IDispatch* on;
        const char* member;
        std::vector<VARIANT> args;
        HRESULT hr;
    };
    // The rows build on each other and must keep their order. The before steps set loose through
    // Qt directly, past the plug-in's tests. The accepted setCacheMode leaves loose at 4000 x 4000
    // with all frames cached, which the next row needs to be refused and the last one hands to the
    // label. That label must have no movie until then.
    const Row rows[] = {
        {"frames past the budget", {}, m, "QMovie_setScaledSize", {Obj(pastSize)}, E_INVALIDARG},
        {"a file declaring them", {}, m, "QMovie_setFileName", {Obj(hugeFile)}, E_INVALIDARG},
        {"a label's window past its side", {}, m, "QMovie_setScaledSize", {Obj(wideSize)}, E_INVALIDARG},
        {"a label given such a movie", [&] { loose.setScaledSize(wide); }, o, "QLabel_setMovie", {Obj(l)}, E_INVALIDARG},
        {"every frame cached past the budget", [&] { loose.setScaledSize(cachedPast); }, l, "QMovie_setCacheMode", {I4(QMovie::CacheAll)}, E_INVALIDARG},
        {"every frame cached within it", [&] { loose.setScaledSize(cached); }, l, "QMovie_setCacheMode", {I4(QMovie::CacheAll)}, S_OK},
        {"twice the frames then", {}, l, "QMovie_setScaledSize", {Obj(cachedPastSize)}, E_INVALIDARG},
        {"a small frame", {}, m, "QMovie_setScaledSize", {Obj(smallSize)}, S_OK},
        {"a label given the cached movie", {}, o, "QLabel_setMovie", {Obj(l)}, S_OK},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.before) r.before();
        // The sizes are noted after the row's own preparation, so the checks below see only what
        // the member changed.
        const QSize scaled = movie.scaledSize(), looseScaled = loose.scaledSize();
        EXPECT_EQ(Call(r.on, r.member, r.args).hr, r.hr);
        if (r.hr == S_OK) continue;
        EXPECT_EQ(movie.scaledSize(), scaled);
        EXPECT_EQ(loose.scaledSize(), looseScaled);
        EXPECT_EQ(movie.fileName(), file);
        EXPECT_EQ(other.movie(), nullptr);
    }
    EXPECT_EQ(movie.scaledSize(), small);
    EXPECT_EQ(loose.cacheMode(), QMovie::CacheAll);
    // The last row succeeded, so the label now holds loose itself. These three lines check the
    // effect of the accepted calls, which the loop skips.
    EXPECT_EQ(other.movie(), &loose);
}

TEST(PictureMembers, RecordPlayAndData)
{
    QPicture picture;
    {
        // The recorder lives in its own block because the picture is complete only once the
        // painter has ended, which its destructor does.
        QPainter recorder(&picture);
        recorder.fillRect(2, 2, 5, 5, Qt::magenta);
    }
    CComPtr<IDispatch> p = Make(u"QPicture", &picture);
    // New images hold undefined pixels, so both are filled with white before drawing; otherwise
    // the areas left unpainted could differ by chance.
    QImage played(10, 10, QImage::Format_RGB32), expected = played;
    played.fill(Qt::white);
    expected.fill(Qt::white);
    {
        QPainter painter(&played);
        EXPECT_EQ(Num(Call(p, "QPicture_play", {Obj(Make(u"QPainter", &painter))})), 1);
    }
    {
        QPainter painter(&expected);
        picture.play(&painter);
    }
    EXPECT_EQ(played, expected);
    // The rectangle covers 2 to 6 in both directions, so (4, 4) lies inside it. Without this check
    // two blank images would also count as equal.
    EXPECT_EQ(played.pixel(4, 4), QColor(Qt::magenta).rgb());
    // Qt plays a picture into the painter without a test for null.
    EXPECT_EQ(Call(p, "QPicture_play", {Obj(nullptr)}).hr, E_POINTER);

    // data() and size() describe one buffer, which setData takes back.
    Result data = Call(p, "QPicture_data");
    ASSERT_EQ(data.hr, S_OK);
    const int size = int(Num(Call(p, "QPicture_size")));
    // The addresses are compared, not the contents: the member must hand out the picture's own
    // buffer, whose length only size() tells, as the commands can contain zero bytes.
    EXPECT_EQ(data.Bytes(), picture.data());
    EXPECT_EQ(size, int(picture.size()));
    QByteArray commands(data.Bytes(), size);
    QPicture copy;
    CComPtr<IDispatch> c = Make(u"QPicture", &copy);
    EXPECT_EQ(Call(c, "QPicture_setData", {Text(commands.constData()), UInt(unsigned(size))}).hr, S_OK);
    EXPECT_EQ(copy.size(), picture.size());
    EXPECT_EQ(Call(c, "QPicture_setData", {Text(nullptr), UInt(4)}).hr, E_INVALIDARG);
    // 0x80000000 is 2,147,483,648, one more than an int can hold, so the length is refused before
    // it can turn negative. The final size check shows that copy kept its earlier commands through
    // both refusals.
    EXPECT_EQ(Call(c, "QPicture_setData", {Text(commands.constData()), UInt(0x80000000u)}).hr, E_INVALIDARG);
    EXPECT_EQ(copy.size(), picture.size());
}

// Qt 5's colour map is a stub whose cleanup() would leave every later instance() reading freed memory.
TEST(ColormapMembers, InstanceThroughAnyExposer)
{
    CComPtr<IDispatch> none = Make(u"QColormap", nullptr);
    ASSERT_TRUE(none);
    Result map = Call(none, "QColormap_instance", {Int(-1)});
    ASSERT_NE(Out<QColormap>(map), nullptr);
    // The expected depth and mode come from Qt's own colour map in the same process, so the test
    // does not depend on the screen it runs on.
    const QColormap qts = QColormap::instance();
    EXPECT_EQ(Num(Call(map.Dispatch(), "QColormap_depth")), qts.depth());
    EXPECT_EQ(Num(Call(map.Dispatch(), "QColormap_mode")), qts.mode());
    // The call must succeed and still leave the map usable: instance() is asked again right after
    // it, and the depth and the pixel for red must match the values Qt gave before.
    EXPECT_EQ(Call(none, "QColormap_cleanup").hr, S_OK);
    Result again = Call(none, "QColormap_instance", {Int(0)});
    ASSERT_NE(Out<QColormap>(again), nullptr);
    EXPECT_EQ(Num(Call(again.Dispatch(), "QColormap_depth")), qts.depth());
    QColor red(Qt::red);
    EXPECT_EQ(Num(Call(again.Dispatch(), "QColormap_pixel", {Obj(Make(u"QColor", &red))})), qts.pixel(red));
}
