// Writes the program's icon for the desktop's icon theme, from the same
// drawing the program uses for its windows (ui/AppIcon), so the icon's look
// has one home:
//
//   icon-export FOLDER
//
// writes FOLDER/<n>x<n>/apps/quenovars.png for n = 16, 32, 48, 64, 128 and
// 256, each drawn at its own size, and FOLDER/scalable/apps/quenovars.svg.
// The drawing is made of axis-aligned bars, so the SVG is the 64-pixel
// drawing's pixels traced as rectangles.
#include "ui/AppIcon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QTextStream>

#include <cstdio>
#include <vector>

namespace {
constexpr int traced = 64;

struct Run
{
    int x, y, width, height;
    QRgb colour;
};

// Runs of one colour along each row, each merged with the run of the same
// span and colour right below it.
std::vector<Run> rectangles(const QImage &image)
{
    std::vector<Run> done, open;
    for (int y = 0; y < image.height(); ++y) {
        std::vector<Run> row;
        for (int x = 0; x < image.width();) {
            const QRgb colour = image.pixel(x, y);
            int end = x + 1;
            while (end < image.width() && image.pixel(end, y) == colour)
                ++end;
            row.push_back({x, y, end - x, 1, colour});
            x = end;
        }
        std::vector<Run> next;
        for (Run run : row) {
            for (auto it = open.begin(); it != open.end(); ++it) {
                if (it->x == run.x && it->width == run.width && it->colour == run.colour) {
                    run = {it->x, it->y, it->width, it->height + 1, it->colour};
                    open.erase(it);
                    break;
                }
            }
            next.push_back(run);
        }
        done.insert(done.end(), open.begin(), open.end());
        open = std::move(next);
    }
    done.insert(done.end(), open.begin(), open.end());
    return done;
}

bool write(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray svg(const QImage &image)
{
    QByteArray out;
    QTextStream s(&out);
    s << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << traced << "\" height=\"" << traced
      << "\" viewBox=\"0 0 " << traced << ' ' << traced << "\" shape-rendering=\"crispEdges\">\n";
    for (const Run &r : rectangles(image)) {
        const QColor c = QColor::fromRgba(r.colour);
        if (c.alpha() == 0)
            continue;
        s << "  <rect x=\"" << r.x << "\" y=\"" << r.y << "\" width=\"" << r.width << "\" height=\""
          << r.height << "\" fill=\"" << c.name(QColor::HexRgb) << '"';
        if (c.alpha() != 255)
            s << " fill-opacity=\"" << QString::number(c.alphaF(), 'g', 3) << '"';
        s << "/>\n";
    }
    s << "</svg>\n";
    s.flush();
    return out;
}
} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fputs("usage: icon-export FOLDER\n", stderr);
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QIcon icon = AppIcon::make();
    const QImage base = icon.pixmap(QSize(traced, traced)).toImage();
    if (base.size() != QSize(traced, traced)) {
        std::fputs("icon-export: the icon has no 64-pixel drawing\n", stderr);
        return 1;
    }
    bool ok = true;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        const QString path = folder.filePath(QStringLiteral("%1x%1/apps/quenovars.png").arg(size));
        QDir().mkpath(QFileInfo(path).absolutePath());
        ok = image.size() == QSize(size, size) && image.save(path, "PNG") && ok;
    }
    ok = write(folder.filePath(QStringLiteral("scalable/apps/quenovars.svg")), svg(base)) && ok;
    if (!ok)
        std::fputs("icon-export: could not write every icon\n", stderr);
    return ok ? 0 : 1;
}
