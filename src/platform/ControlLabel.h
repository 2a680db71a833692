#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace platform {

// On this desktop a screen reader names a value control by the label it is labelled by: a combo
// box's own name is its current item, so its accessible name never reaches the reader. A label
// labels the control it is the buddy of, when both have the same parent widget.

// Ties `label` to `control`: its mnemonic moves there, and the control is named by the label's
// words (without the closing colon).
void labelControl(QLabel& label, QWidget& control);

// Names `control`, which shows no label beside it, through a label that is not shown. Call once
// the control has its parent.
void nameUnlabelledControl(QWidget& control, const QString& name);

}  // namespace platform
