/*
 * Draws the program's icon from an embedded SVG at several sizes. It also installs, once per
 * application, that icon as the window icon and an application-wide event filter that widens each
 * QMessageBox on its first show so the title fits. One dynamic property name marks both the
 * application (filter installed) and each box (already widened), so repeat calls and repeat shows
 * add nothing. The width is the bold title-bar font's advance for the title plus a fixed
 * allowance.
 */
#include "desktop/appicon.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

// Room a title bar takes beyond the title's text: the window icon, the buttons, the margins.
constexpr int kTitleBarExtras = 160;

// The dynamic property used as the "already done" mark on both the application and the boxes.
const char kWidened[] = "orvixTitleKept";

// Widens each message box once, before its own sizing runs on show.
class TitleKeeper final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Installed on the application, the filter sees events for every object, but acts only on
        // the Show of a box that is not yet marked.
        if (event->type() == QEvent::Show)
            if (auto* box = qobject_cast<QMessageBox*>(watched);
                box && !box->property(kWidened).toBool())
                widen(box);
        // The event is never consumed; the box still handles its own show.
        return QObject::eventFilter(watched, event);
    }

private:
    static void widen(QMessageBox* box) {
        box->setProperty(kWidened, true);
        // A box whose layout is not a grid is still marked, so it is not checked again, but it is
        // not widened.
        auto* grid = qobject_cast<QGridLayout*>(box->layout());
        if (!grid)
            return;
        // The box sizes itself from its layout's minimum width.
        grid->addItem(new QSpacerItem(MessageBoxWidthForTitle(box->windowTitle()), 0,
                                      QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
};

} // namespace

QIcon AppIcon() {
    // Built once, on the first call. If the resource fails to load, the empty icon is what every
    // later call returns.
    static const QIcon icon = [] {
        QIcon drawn;
        QSvgRenderer svg(u":/desktop/orvix-dazu.svg"_s);
        if (!svg.isValid())
            return drawn;
        for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) {
            QPixmap pixmap(side, side);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            svg.render(&painter);
            // Painting is ended before the pixmap is copied into the icon.
            painter.end();
            drawn.addPixmap(pixmap);
        }
        return drawn;
    }();
    return icon;
}

int MessageBoxWidthForTitle(const QString& title) {
    // For example, a title 200 px wide in this font gives 200 + 160 = 360.
    QFont titleFont = QApplication::font("QMdiSubWindowTitleBar");
    titleFont.setBold(true);
    return QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarExtras;
}

void InstallDesktopManners() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Does nothing without a QApplication, or when the application is already marked.
    if (!app || app->property(kWidened).toBool())
        return;
    app->setProperty(kWidened, true);
    QApplication::setWindowIcon(AppIcon());
    // The filter is parented to the application, so it lives as long as the application does.
    app->installEventFilter(new TitleKeeper(app));
}

} // namespace orvix
