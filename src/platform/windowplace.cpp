/*
 * Turns a window's place and its splitters' pane sizes into the text kept in roster.ini's
 * [Windows] section, and reads that text back. It also fits a kept place onto the current work
 * areas. kept() and keptSizes() treat a damaged text as nothing kept, and keep() and keepSizes()
 * send write failures to the log instead of the caller.
 */
#include "platform/windowplace.h"

#include "platform/errorboundary.h"
#include "platform/inifile.h"
#include "platform/paths.h"

#include <QStringList>

#include <algorithm>

namespace windowplace {

namespace {

const QString kSection = QStringLiteral("Windows");
// The frame's title bar stands above a window's place; a window moved in keeps it on the screen.
constexpr int kTitleRoom = 32;

// Area of the two rectangles' intersection, in 64 bits, because a width times a height such as
// 50000 × 50000 would overflow an int.
qint64 overlap(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

} // namespace

QString toText(const QRect& place)
{
    return QStringLiteral("%1,%2,%3,%4").arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
}

std::optional<QRect> fromText(const QString& text)
{
    const QStringList parts = text.split(u',');
    if (parts.size() != 4) {
        return std::nullopt;
    }
    int numbers[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) {
            return std::nullopt;
        }
    }
    // A place with zero or negative width or height counts as unreadable, so it is never restored.
    if (numbers[2] <= 0 || numbers[3] <= 0) {
        return std::nullopt;
    }
    return QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
}

QRect onScreen(const QRect& kept, const QList<QRect>& workAreas, bool resizable)
{
    if (workAreas.isEmpty()) {
        return kept;
    }
    for (const QRect& area : workAreas) {
        if (area.contains(kept)) {
            return kept;
        }
    }
    // max_element keeps the first of equal maxima, so when the place overlaps no work area the
    // first one is chosen.
    const QRect area = *std::max_element(workAreas.begin(), workAreas.end(), [&kept](const QRect& a, const QRect& b) {
        return overlap(a, kept) < overlap(b, kept);
    });
    QRect place = kept;
    if (resizable) {
        place.setWidth(std::min(place.width(), area.width()));
        place.setHeight(std::min(place.height(), area.height() - kTitleRoom));
    }
    // QRect::right() is left + width - 1, hence the + 1. Example: kept (1900,100,800,600) in area
    // (0,0,1920,1040) gives left max(0, min(1900, 1120)) = 1120 and top max(32, min(100, 440)) =
    // 100.
    const int left = std::max(area.left(), std::min(place.left(), area.right() + 1 - place.width()));
    const int top = std::max(area.top() + kTitleRoom, std::min(place.top(), area.bottom() + 1 - place.height()));
    place.moveTo(left, top);
    return place;
}

std::optional<QRect> kept(const QString& key)
{
    return fromText(ini::readString(paths::rosterini(), kSection, key, QString()));
}

void keep(const QString& key, const QRect& place)
{
    ignoreErrors("window place", [&] { ini::writeString(paths::rosterini(), kSection, key, toText(place)); });
}

QList<int> keptSizes(const QString& key)
{
    QList<int> sizes;
    const QString text = ini::readString(paths::rosterini(), kSection, key, QString());
    for (const QString& part : text.split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int size = part.trimmed().toInt(&ok);
        // One bad part voids the whole list rather than giving a shorter one.
        if (!ok || size < 0) {
            return {};
        }
        sizes << size;
    }
    return sizes;
}

void keepSizes(const QString& key, const QList<int>& sizes)
{
    QStringList parts;
    for (int size : sizes) {
        parts << QString::number(size);
    }
    ignoreErrors("pane sizes", [&] { ini::writeString(paths::rosterini(), kSection, key, parts.join(u',')); });
}

} // namespace windowplace
