#pragma once

class QLineEdit;
class QWidget;

namespace orvix {

// When `panel` opens, `field` takes the keyboard focus, so the player can type at once. With
// `selectAll` a typed text replaces what the field shows; otherwise the cursor goes to its end.
void FocusWhenShown(QWidget* panel, QLineEdit* field, bool selectAll);

} // namespace orvix
