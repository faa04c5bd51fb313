/*
 * Draws a pill-shaped search field around a frameless QLineEdit, which holds the text and the
 * keyboard focus. Changes of text, whether typed, set by code or cleared by the button, arrive
 * through the edit's textChanged signal, which first shows or hides the button and then calls
 * `onTextChange`. Key presses meet the event filter before the edit, so `onCommand` can take
 * steering and undo keys away from it. The theme kept in `current` colours each paint.
 */
#include "ui/launcher/lumora_search_field.h"

#include "ui/launcher/theme_colors.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

namespace veyra {

namespace {
constexpr int loupeLeft = 14;
constexpr int loupeSize = 14;
constexpr int textLeft = 36;
constexpr int clearSize = 16;
constexpr int clearRight = 10;
constexpr int fontPixels = 15;

bool isSteeringKey(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// Ctrl+Z and Ctrl+Shift+Z: with no text to undo they undo and redo the arrangement instead.
bool isUndoKey(const QKeyEvent* key)
{
    // The modifiers are compared whole, so Ctrl+Alt+Z does not count; the keypad flag is dropped
    // first because it says nothing about the chord.
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return key->key() == Qt::Key_Z
        && (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier));
}

// A filled circle with an × punched out of it, in the given colour.
class ClearButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    QColor color;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // DestinationOut erases whatever its target holds, so the cross is cut in a separate
        // image; painted straight on the widget it would erase the pill beneath too. The image is
        // sized in device pixels: 32 × 32 for a 16-pixel button at a ratio of 2.
        QImage image(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(devicePixelRatioF());
        image.fill(Qt::transparent);
        {
            // The inner scope ends this painter before the image is drawn onto the widget.
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
            QColor c = color;
            if (underMouse())
                c.setAlphaF(std::min(1.0, c.alphaF() * 1.4));
            p.setPen(Qt::NoPen);
            p.setBrush(c);
            p.drawEllipse(r);
            p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
            p.setPen(QPen(Qt::black, 1.6, Qt::SolidLine, Qt::RoundCap));
            // For the 16-pixel button r is 14 wide, so each arm reaches about 3.1 pixels from the
            // centre both ways.
            const double k = r.width() * 0.22;
            const QPointF m = r.center();
            p.drawLine(m + QPointF(-k, -k), m + QPointF(k, k));
            p.drawLine(m + QPointF(-k, k), m + QPointF(k, -k));
        }
        QPainter(this).drawImage(0, 0, image);
    }
};
} // namespace

LumoraSearchField::LumoraSearchField(QWidget* parent)
    : QWidget(parent)
    , edit(new QLineEdit(this))
    , clear(new ClearButton(this))
{
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(edit);
    setCursor(Qt::IBeamCursor);

    edit->setFrame(false);
    edit->setPlaceholderText(QString::fromUtf8(placeholder));
    edit->setAttribute(Qt::WA_InputMethodEnabled);
    edit->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont font = edit->font();
    font.setPixelSize(fontPixels);
    edit->setFont(font);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& t) { textChanged(t); });

    clear->setAccessibleName(QString::fromUtf8(clearTitle));
    clear->setToolTip(QString::fromUtf8(clearTitle));
    clear->setFocusPolicy(Qt::NoFocus);
    clear->setCursor(Qt::ArrowCursor);
    clear->setAutoRaise(true);
    clear->hide();
    connect(clear, &QToolButton::clicked, this, [this] {
        // Clearing emits textChanged, which hides this button and tells the owner.
        edit->clear();
        edit->setFocus();
    });
    applyTheme(current);
}

QString LumoraSearchField::text() const
{
    return edit->text();
}

void LumoraSearchField::setText(const QString& text)
{
    edit->setText(text);
}

void LumoraSearchField::focus(const std::optional<QString>& inserting)
{
    edit->setFocus(Qt::OtherFocusReason);
    // insert() replaces a selection, so it is dropped first: with "ab" selected, inserting "c"
    // gives "abc", not "c".
    edit->deselect();
    edit->end(false);
    if (inserting && !inserting->isEmpty())
        edit->insert(*inserting);
}

void LumoraSearchField::applyTheme(const Theme& theme)
{
    current = theme;
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    palette.setColor(QPalette::Text, toQColor(theme.searchText()));
    palette.setColor(QPalette::PlaceholderText, toQColor(theme.secondaryLabel()));
    // A factor of 250 divides the colour's brightness by 2.5 on a dark theme; 100 leaves it
    // unchanged.
    palette.setColor(QPalette::Highlight, toQColor(theme.selectionBorder()).darker(theme.isDark ? 250 : 100));
    edit->setPalette(palette);
    // The cast holds because the constructor always creates a ClearButton here.
    static_cast<ClearButton*>(clear)->color = toQColor(theme.secondaryLabel());
    clear->update();
    update();
}

void LumoraSearchField::textChanged(const QString& text)
{
    clear->setVisible(!text.isEmpty());
    if (onTextChange)
        onTextChange(text);
}

void LumoraSearchField::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the one-pixel border, centred on the path, inside the widget.
    const QRectF pill = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = pill.height() / 2;
    p.setPen(QPen(toQColor(current.searchPillBorder()), 1));
    p.setBrush(toQColor(current.searchPillFill()));
    p.drawRoundedRect(pill, radius, radius);

    // The magnifying glass: a ring and a short handle towards the lower right.
    const QRectF box(loupeLeft, (height() - loupeSize) / 2.0, loupeSize, loupeSize);
    const double ring = loupeSize * 0.68;
    p.setPen(QPen(toQColor(current.secondaryLabel()), 1.7, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(box.left(), box.top(), ring, ring));
    // 0.7071 is the cosine of 45°, so the handle starts on the ring's lower right: with a ring of
    // 9.52, about 8.1 pixels into the box.
    const double c = ring / 2, d = c * 0.7071;
    p.drawLine(QPointF(box.left() + c + d, box.top() + c + d), box.bottomRight());
}

void LumoraSearchField::resizeEvent(QResizeEvent*)
{
    // At a width of 300 the button starts at 274 and the edit spans 36 to 268, leaving a gap of 6.
    const int right = width() - clearRight - clearSize;
    clear->setGeometry(right, (height() - clearSize) / 2, clearSize, clearSize);
    edit->setGeometry(textLeft, 0, right - 6 - textLeft, height());
}

void LumoraSearchField::mousePressEvent(QMouseEvent*)
{
    focus();
}

bool LumoraSearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == edit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // With text present, Ctrl+Z stays with the edit and undoes typing.
        const bool forwarded = isSteeringKey(key->key()) || (isUndoKey(key) && edit->text().isEmpty());
        if (forwarded && onCommand && onCommand(key))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace veyra
