#include "platform/ControlLabel.h"

#include <QLabel>

namespace platform {

namespace {

// The words of a label as read: no mnemonic marks ("&&" is an ampersand), no closing colon.
QString words(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && ++i >= text.size())
            break;
        out += text[i];
    }
    out = out.trimmed();
    if (out.endsWith(QLatin1Char(':')))
        out.chop(1);
    return out;
}

}  // namespace

void labelControl(QLabel& label, QWidget& control)
{
    label.setBuddy(&control);
    control.setAccessibleName(words(label.text()));
}

void nameUnlabelledControl(QWidget& control, const QString& name)
{
    auto* label = new QLabel(name, control.parentWidget());
    label->hide();
    labelControl(*label, control);
}

}  // namespace platform
