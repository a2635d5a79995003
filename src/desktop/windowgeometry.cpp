#include "desktop/windowgeometry.h"

#include "core/diagnosticlog.h"
#include "core/programdir.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

// A strip along the top of the window: the part a user grabs to move it.
constexpr int kGrabHeight = 24;
constexpr int kGrabWidth = 48;

} // namespace

WindowGeometry::WindowGeometry(DiagnosticLog& log, QString file)
    : m_log(log), m_file(std::move(file)) {}

QString WindowGeometry::defaultFile() {
    return ProgramFile(u"orvix-dazu.ini"_s);
}

bool WindowGeometry::OnSomeScreen(const QRect& frame) {
    const QRect grab(frame.topLeft(), QSize(qMin(frame.width(), 4 * kGrabWidth), kGrabHeight));
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect seen = screen->availableGeometry().intersected(grab);
        if (seen.width() >= kGrabWidth && seen.height() >= kGrabHeight / 2)
            return true;
    }
    return false;
}

void WindowGeometry::Restore(QWidget& window, const QString& key) const {
    QSettings settings(m_file, QSettings::IniFormat);
    settings.beginGroup(key);
    const QRect kept = settings.value(u"geometry"_s).toRect();
    const bool maximised = settings.value(u"maximised"_s, false).toBool();
    settings.endGroup();
    if (kept.isValid() && kept.width() > 0 && kept.height() > 0) {
        // No larger than the screen it comes back on: a window once stretched over several
        // monitors would otherwise ask the engine for a view no frame buffer can hold.
        const QScreen* screen = QGuiApplication::screenAt(kept.topLeft());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QSize size =
            screen ? kept.size().boundedTo(screen->availableGeometry().size()) : kept.size();
        if (OnSomeScreen(kept))
            window.setGeometry(QRect(kept.topLeft(), size));
        else
            window.resize(size); // the design position stays
    }
    if (maximised)
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

void WindowGeometry::Save(const QWidget& window, const QString& key) {
    QSettings settings(m_file, QSettings::IniFormat);
    const bool maximised = window.isMaximized();
    // A maximised window keeps the place it returns to; a window the system never showed in
    // its normal state has none, and the last one kept stays.
    const QRect normal = maximised ? window.normalGeometry() : window.geometry();
    settings.beginGroup(key);
    if (normal.isValid() && (!maximised || normal != window.geometry()))
        settings.setValue(u"geometry"_s, normal);
    settings.setValue(u"maximised"_s, maximised);
    settings.endGroup();
    settings.sync();
    if (settings.status() != QSettings::NoError)
        m_log.LogError(u"Оштбка I/O "_s + QDir::toNativeSeparators(m_file));
}

} // namespace orvix
