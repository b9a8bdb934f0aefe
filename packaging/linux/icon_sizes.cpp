// Build tool: the theme icons at the usual sizes, from the program's own icon.
//   icon_sizes SOURCE OUTPUT_FOLDER NAME SIZE...
// writes OUTPUT_FOLDER/SIZExSIZE/apps/NAME.png for each size.
#include <QDir>
#include <QImage>
#include <QImageReader>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fputs("usage: icon_sizes SOURCE OUTPUT_FOLDER NAME SIZE...\n", stderr);
        return 2;
    }
    // The largest picture in the source (an .ico may hold several).
    QImageReader reader(QString::fromLocal8Bit(argv[1]));
    QImage largest;
    do {
        const QImage image = reader.read();
        if (!image.isNull() && image.width() > largest.width())
            largest = image;
    } while (reader.jumpToNextImage());
    if (largest.isNull()) {
        std::fprintf(stderr, "icon_sizes: cannot read %s: %s\n", argv[1], qPrintable(reader.errorString()));
        return 1;
    }

    const QDir output(QString::fromLocal8Bit(argv[2]));
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        const int side = QByteArray(argv[i]).toInt();
        if (side <= 0 || side > largest.width()) {
            std::fprintf(stderr, "icon_sizes: size %s is not between 1 and the source's %d\n", argv[i],
                         largest.width());
            return 1;
        }
        const QString folder = QStringLiteral("%1x%1/apps").arg(side);
        const QImage scaled = largest.convertToFormat(QImage::Format_ARGB32)
                                  .scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!output.mkpath(folder)
            || !scaled.save(output.filePath(folder + QLatin1Char('/') + name + QStringLiteral(".png")))) {
            std::fprintf(stderr, "icon_sizes: cannot write the %d pixel icon\n", side);
            return 1;
        }
    }
    return 0;
}
