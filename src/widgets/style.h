#pragma once

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPushButton>
#include <QSize>
#include <QStringView>

// The look of the windows, in one place: the program's name in titles, the colours of the
// classic Windows scheme the panels were drawn in, their faces and the panels' "X" button.
namespace orvix::style {

// The title of every window the program opens, pages' windows and script boxes included.
inline constexpr QStringView kWindowTitle = u"Orvix - Dazu";

// Panels, tool bars, team lists and W2's address field.
inline constexpr QColor kFace{224, 224, 226};
// Text on panels and bars, and W2's buttons.
inline constexpr QColor kBarText{0, 83, 208};
// The classic scheme's desktop colour: panel borders and clickable labels at rest.
inline constexpr QColor kDesktop{58, 110, 165};
// Labels under the pointer, links, phrases and the address in W2.
inline constexpr QColor kNavy{0, 0, 128};
// The border of the tool bars' menu strip.
inline constexpr QColor kSkyBlue{166, 202, 240};
// A phrase under the pointer.
inline constexpr QColor kPhraseHover{128, 0, 255};
// The two teams' names in the battle chat.
inline constexpr QColor kTeam1Text{0, 64, 128};
inline constexpr QColor kTeam2Text{175, 103, 50};

// The menu bars and panels were laid out for an 8-point face of Arial's widths; a wider face
// runs the fixed-position labels into each other. `base` keeps everything but family and size.
QFont panelFont(QFont base);
// Times New Roman, or a face of its widths where it is missing, at this pixel size.
QFont serifFont(int pixelSize);

inline constexpr QSize kCloseButtonSize{17, 17};

// A panel's "X" button with its top left corner at `at`; screen readers hear what it does.
QPushButton* addCloseButton(QWidget* parent, const QString& name, QPoint at);

// The same, its click running `slot` of `receiver`.
template <typename Receiver, typename Slot>
QPushButton* addCloseButton(QWidget* parent, const QString& name, QPoint at,
                            const Receiver* receiver, Slot slot) {
    QPushButton* button = addCloseButton(parent, name, at);
    QObject::connect(button, &QPushButton::clicked, receiver, slot);
    return button;
}

} // namespace orvix::style
