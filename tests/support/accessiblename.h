#pragma once

#include <QAccessible>
#include <QLabel>
#include <QTextDocument>

// What a screen reader hears as the control's name: asked through the accessibility layer, not
// through the widget's own property.
inline QString AccessibleName(QObject* control) {
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control);
    return face ? face->text(QAccessible::Name) : QStringLiteral("<no accessible interface>");
}

// The text a label puts on the screen: markup is rendered as a label would render it.
inline QString ShownText(const QString& text, Qt::TextFormat format) {
    if (format == Qt::PlainText || (format == Qt::AutoText && !Qt::mightBeRichText(text)))
        return text;
    QTextDocument document;
    document.setHtml(text);
    return document.toPlainText();
}

inline QString ShownText(const QLabel* label) {
    return ShownText(label->text(), label->textFormat());
}
