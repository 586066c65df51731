/*
 * Remembers a window's geometry and its splitters' sizes under a key, and restores them. keepPlace
 * stores the key as a property and attaches a PlaceKeeper child, which saves through windowplace
 * each time the window is hidden, and at quit if it is still shown. restorePlace reads that
 * property back, so it finds nothing for a window keepPlace never saw. The kept rectangle is
 * fitted to the current screens.
 */
#include "platform/windowmemory.h"

#include "platform/windowplace.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QVariant>
#include <QWidget>

namespace windowmemory {

namespace {

const char* const kKeyProperty = "rosterPlaceKey";

QString splitterKey(const QString& key, const QSplitter& splitter)
{
    // Each splitter is stored under the window key plus its objectName, so "main" and a splitter
    // "left" give "main.left"; splitters that share a name share an entry.
    return key + u'.' + splitter.objectName();
}

/// Writes the window's place down as it is hidden or the program ends.
class PlaceKeeper : public QObject
{
public:
    // Parented to the window, so it is deleted with the window.
    PlaceKeeper(QWidget& window, const QString& key) : QObject(&window), m_window(window), m_key(key)
    {
        window.installEventFilter(this);
        // A window still shown at quit is saved here; one already hidden was saved by its Hide
        // event.
        connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
            if (m_window.isVisible()) {
                keep();
            }
        });
    }

protected:
    bool eventFilter(QObject* object, QEvent* event) override
    {
        if (object == &m_window && event->type() == QEvent::Hide) {
            keep();
        }
        // Returns false, so the Hide event still reaches the window.
        return false;
    }

private:
    void keep() const
    {
        windowplace::keep(m_key, m_window.geometry());
        for (const QSplitter* splitter : m_window.findChildren<QSplitter*>()) {
            windowplace::keepSizes(splitterKey(m_key, *splitter), splitter->sizes());
        }
    }

    QWidget& m_window;
    QString m_key;
};

QList<QRect> workAreas()
{
    QList<QRect> areas;
    // The primary screen first: a window that stood on no screen of this desktop goes there.
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        areas << primary->availableGeometry();
    }
    for (QScreen* screen : QGuiApplication::screens()) {
        if (screen != QGuiApplication::primaryScreen()) {
            areas << screen->availableGeometry();
        }
    }
    return areas;
}

} // namespace

void keepPlace(QWidget& window, const QString& key)
{
    window.setProperty(kKeyProperty, key);
    new PlaceKeeper(window, key);
}

bool restorePlace(QWidget& window)
{
    const QString key = window.property(kKeyProperty).toString();
    const std::optional<QRect> kept = key.isEmpty() ? std::nullopt : windowplace::kept(key);
    if (!kept) {
        return false;
    }
    // Equal minimum and maximum sizes mean a fixed-size window: only the kept position is used,
    // with the current size.
    const bool resizable = window.minimumSize() != window.maximumSize();
    QRect place = *kept;
    if (!resizable) {
        place.setSize(window.size());
    }
    // windowplace::onScreen gets the place, the work areas with the primary screen first, and
    // whether the window may be resized.
    window.setGeometry(windowplace::onScreen(place, workAreas(), resizable));
    for (QSplitter* splitter : window.findChildren<QSplitter*>()) {
        const QList<int> sizes = windowplace::keptSizes(splitterKey(key, *splitter));
        // Sizes are applied only when their count equals the splitter's panes, so a splitter that
        // gained or lost a pane keeps its own sizes.
        if (sizes.size() == splitter->count()) {
            splitter->setSizes(sizes);
        }
    }
    // True whenever a place was kept, even when no splitter sizes were.
    return true;
}

} // namespace windowmemory
