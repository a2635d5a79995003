/*
 * A progress line placed by follow() along the strip's bottom edge, with the strip's width and
 * kHeight in height, in the parent's coordinates. It is placed again on every resize or move of
 * the strip through the event filter. Started resets the value to 0, shows the line and raises it
 * above its siblings. Progress clamps the value to 0–100, and Finished hides the line and resets
 * it. Mouse events pass through to the page underneath.
 */
#include "desktop/loadprogress.h"

#include <QEvent>

namespace orvix {

using namespace Qt::StringLiterals;

LoadProgressLine::LoadProgressLine(QWidget* strip, QWidget* parent)
    : QProgressBar(parent), m_strip(strip) {
    setObjectName(u"LoadProgress"_s);
    setAccessibleName(u"Загрузка страницы"_s);
    setRange(0, 100);
    setTextVisible(false);
    // The track shows as well: a load that has not yet got an answer is at 0 %.
    setStyleSheet(u"QProgressBar { border: none; background: rgb(166, 202, 240); }"
                  "QProgressBar::chunk { background: rgb(0, 83, 208); }"_s);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    if (m_strip)
        m_strip->installEventFilter(this);
    follow();
    hide();
}

void LoadProgressLine::Started() {
    setValue(0);
    follow();
    show();
    raise();
}

void LoadProgressLine::Progress(int percent) {
    setValue(qBound(0, percent, 100));
    // A hidden line comes back for any percent below 100, through Started.
    if (isHidden() && percent < 100)
        Started();
}

void LoadProgressLine::Finished() {
    hide();
    setValue(0);
}

bool LoadProgressLine::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_strip && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        follow();
    return QProgressBar::eventFilter(watched, event);
}

void LoadProgressLine::follow() {
    // If the strip is gone (the QPointer is cleared) or there is no parent, the line keeps its
    // last geometry.
    if (!m_strip || !parentWidget())
        return;
    const QPoint bottomLeft = m_strip->mapTo(parentWidget(), QPoint(0, m_strip->height()));
    setGeometry(bottomLeft.x(), bottomLeft.y(), m_strip->width(), kHeight);
}

} // namespace orvix
