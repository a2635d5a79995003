/*
 * Makes the panels' fonts and their close button; each font names fallback families, tried in
 * order where the first face is missing, and is sized in pixels.
 */
#include "widgets/style.h"

namespace orvix::style {

using namespace Qt::StringLiterals;

QFont panelFont(QFont base) {
    base.setFamilies({u"Arial"_s, u"Liberation Sans"_s, u"Nimbus Sans"_s, u"DejaVu Sans"_s});
    // 11 pixels is 8 points at 96 dots per inch (8 × 96 / 72 ≈ 10.7), rounded up.
    base.setPixelSize(11);
    return base;
}

QFont serifFont(int pixelSize) {
    QFont face(u"Times New Roman"_s);
    face.setFamilies({u"Times New Roman"_s, u"Liberation Serif"_s, u"DejaVu Serif"_s});
    face.setPixelSize(pixelSize);
    return face;
}

QPushButton* addCloseButton(QWidget* parent, const QString& name, QPoint at) {
    auto* button = new QPushButton(u"X"_s, parent);
    button->setObjectName(name);
    button->setAccessibleName(u"Закрыть"_s);
    button->setGeometry(QRect(at, kCloseButtonSize));
    return button;
}

} // namespace orvix::style
