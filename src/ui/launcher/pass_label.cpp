/*
 * Sets up a centred label that takes no mouse events, keyboard focus or text selection.
 */
#include "ui/launcher/pass_label.h"

namespace veyra {

PassLabel::PassLabel(QWidget* parent)
    : QLabel(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(false);
}

} // namespace veyra
