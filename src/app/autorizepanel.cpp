/*
 * Builds the login panel: two line edits that start out holding their own captions, an Ok button
 * and a close button, and the panel starts hidden. Ok and Enter in either field run one lambda,
 * which emits confirmed with whatever the fields hold, so the panel itself checks nothing. Mouse
 * presses on both edits pass through this panel's event filter, which clears the pressed field and
 * with it the caption text.
 */
#include "app/autorizepanel.h"

#include "widgets/style.h"

#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace orvix {

using namespace Qt::StringLiterals;

AutorizePanel::AutorizePanel(QWidget* parent)
    : FloatingPanel(u"AutorizePanel"_s, QRect(304, 152, 185, 89), parent) {

    auto* box = new QGroupBox(u"Авторизация:"_s, this);
    box->setGeometry(4, 2, 177, 83);
    NewLogin = new QLineEdit(u"Логин"_s, box);
    NewLogin->setObjectName(u"NewLogin"_s);
    NewLogin->setAccessibleName(u"Логин"_s);
    NewLogin->setGeometry(8, 20, 161, 21);
    NewPass = new QLineEdit(u"Пароль"_s, box);
    NewPass->setObjectName(u"NewPass"_s);
    NewPass->setAccessibleName(u"Пароль"_s);
    NewPass->setEchoMode(QLineEdit::Password);
    NewPass->setStyleSheet(u"lineedit-password-character: 42;"_s); // "*" for every character
    NewPass->setGeometry(8, 46, 110, 21);
    XPButton1 = new QPushButton(u"Ok"_s, box);
    XPButton1->setObjectName(u"XPButton1"_s);
    XPButton1->setGeometry(122, 46, 30, 21);
    // The close button only hides the panel. The typed text stays in the fields until the next
    // click clears them.
    XPButton2 = style::addCloseButton(box, u"XPButton2"_s, {154, 46}, this, &QWidget::hide);
    XPButton2->resize(style::kCloseButtonSize.width(), 21); // as tall as the fields beside it

    const auto confirm = [this] { emit confirmed(NewLogin->text(), NewPass->text()); };
    connect(XPButton1, &QPushButton::clicked, this, confirm);
    connect(NewLogin, &QLineEdit::returnPressed, this, confirm);
    connect(NewPass, &QLineEdit::returnPressed, this, confirm);
    // Every click into a field empties it, typed text included.
    NewLogin->installEventFilter(this);
    NewPass->installEventFilter(this);
    hide();
}

bool AutorizePanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress)
        if (auto* edit = qobject_cast<QLineEdit*>(watched))
            edit->clear();
    // The clear is done before the edit sees the press, and the press is passed on, so it still
    // places the cursor.
    return QFrame::eventFilter(watched, event);
}

} // namespace orvix
