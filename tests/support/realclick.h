#pragma once

#include <QTest>
#include <QWidget>
#include <QWindow>

// A click that travels the way a real one does: through the window, which picks the widget
// under the point and, for the right button, follows the press with a context menu request.
// (QTest's widget overload hands the events to the widget and sends no context menu request.)
inline void RealClick(QWidget* widget, Qt::MouseButton button, QPoint at,
                      Qt::KeyboardModifiers keys = {}) {
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), button, keys, widget->mapTo(top, at));
}
