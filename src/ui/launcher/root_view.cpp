#include "ui/launcher/root_view.h"

#include "core/launcher/root_geometry.h"
#include "ui/launcher/backdrop_view.h"
#include "ui/launcher/lumora_search_field.h"
#include "ui/launcher/pass_label.h"
#include "ui/launcher/theme_colors.h"
#include "ui/launcher/vignette_view.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QScopedValueRollback>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QAbstractScrollArea>

namespace veyra {

namespace {
// A plain layer that fills itself with one colour and lets every click through.
class FillView : public QWidget, public BackdropOverlay {
public:
    explicit FillView(QWidget* parent, const QColor* color)
        : QWidget(parent)
        , color(color)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    void paintOverlay(QPainter& painter) const override { painter.fillRect(rect(), *color); }
    // Its colour changed.
    void recolour()
    {
        update();
        overlayChanged();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (isComposed())
            return;
        QPainter painter(this);
        paintOverlay(painter);
    }

private:
    const QColor* color;
};

QRect toQRect(const Rect& r)
{
    return QRectF(r.x, r.y, r.width, r.height).toAlignedRect();
}

bool isInside(const QWidget* widget, const QWidget* container)
{
    return widget && (widget == container || container->isAncestorOf(widget));
}
} // namespace

RootView::RootView(QWidget* grid, std::function<void(const Theme&)> applyGridTheme, QWidget* parent)
    : QWidget(parent)
    , backdropView(new BackdropView(this))
    , dimView(new FillView(this, &dimColor))
    , vignetteView(new VignetteView(this))
    , gridView(grid)
    , searchField(new LumoraSearchField(this))
    , hintLabel(new PassLabel(this))
    , applyGridTheme(std::move(applyGridTheme))
{
    setAttribute(Qt::WA_NoSystemBackground);
    // Children were created in back-to-front order; the grid joins between vignette and search field.
    gridView->setParent(this);
    gridView->stackUnder(searchField);
    gridView->show();

    QFont font = hintLabel->font();
    font.setPixelSize(hintPixelSize);
    font.setWeight(QFont::Normal);
    hintLabel->setFont(font);
    QPalette palette = hintLabel->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.35));
    hintLabel->setPalette(palette);
    hintLabel->hide();
    // The dim and the vignette change only with the theme and the size: the backdrop keeps them in its
    // picture, so a frame copies one picture beneath the grid instead of blending three layers.
    backdropView->setOverlays({ dimView, vignetteView });

    layoutChildren();
}

void RootView::setAppearanceMode(AppearanceMode value)
{
    mode = value;
    ++appearanceSet;
    applyChrome();
}

void RootView::setDesktopDark(bool dark)
{
    desktopDark = dark;
    applyChrome();
}

Theme RootView::theme() const
{
    return Theme::resolve(mode, desktopDark);
}

void RootView::applyChrome()
{
    const Theme t = theme();
    // Settings saved without a change of look (the screen the launcher last opened on, at every start)
    // would otherwise lay out every tile again.
    if (appliedTheme == t)
        return;
    appliedTheme = t;
    dimColor = toQColor(t.dimFill());
    static_cast<FillView*>(dimView)->recolour();
    QPalette palette = hintLabel->palette();
    palette.setColor(QPalette::WindowText, toQColor(t.tertiaryLabel()));
    hintLabel->setPalette(palette);
    vignetteView->applyTheme(t);
    searchField->applyTheme(t);
    if (applyGridTheme)
        applyGridTheme(t);
    // The backdrop's own fill follows along, so the translucent stand-in matches the chrome.
    backdropView->applyTheme(t);
}

void RootView::setHint(const QString& text)
{
    hintLabel->setText(text);
    updateHintVisibility();
}

void RootView::updateHintVisibility()
{
    hintLabel->setVisible(!panel && !hintLabel->text().isEmpty());
}

void RootView::setIconLoadPanel(bool value)
{
    panel = value;
    vignetteView->setVisible(!panel);
    dimView->setVisible(!panel);
    searchField->setVisible(!panel);
    updateHintVisibility();
    backdropView->setPanelMaterial(panel, RootGeometry::panelCornerRadius);
    layoutChildren();
}

void RootView::bringChromeForward()
{
    searchField->raise();
    if (!panel)
        searchField->show();
}

QWidget* RootView::hitTarget(const QPoint& point) const
{
    QWidget* deepest = childAt(point);
    if (isInside(deepest, searchField) || isInside(deepest, gridView))
        return deepest;
    return const_cast<RootView*>(this);
}

void RootView::layoutChildren()
{
    const QRect all = rect();
    backdropView->setGeometry(all);
    dimView->setGeometry(all);
    vignetteView->setGeometry(all);
    if (panel) {
        gridView->setGeometry(all);
        updatePanelMask();
        return;
    }
    const auto frames = RootGeometry::layout({ double(width()), double(height()) });
    searchField->setGeometry(toQRect(frames.search));
    gridView->setGeometry(toQRect(frames.grid));
    hintLabel->setGeometry(toQRect(frames.hint));
    updatePanelMask();
}

void RootView::updatePanelMask()
{
    if (!panel) {
        clearMask();
        return;
    }
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), RootGeometry::panelCornerRadius, RootGeometry::panelCornerRadius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void RootView::resizeEvent(QResizeEvent*)
{
    layoutChildren();
}

void RootView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) {
        // A new palette or style may have reset what the chrome set: drawn again in full.
        appliedTheme.reset();
        applyChrome();
    }
}

QWidget* RootView::gridEventTarget() const
{
    // A scroll area takes its pointer events through its viewport, never on itself.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(gridView))
        return area->viewport();
    return gridView;
}

void RootView::forwardMouse(QMouseEvent* event)
{
    // A press that started here keeps going to the grid until its release, wherever it moves. Anything
    // else that reaches this view over the grid or the search field was left unaccepted there and
    // travelled back up: it must not go round again.
    const bool ownPress
        = event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick;
    const bool dragging = pressForwarded && !ownPress;
    if (forwarding || (!dragging && hitTarget(event->position().toPoint()) != this)) {
        event->ignore();
        return;
    }
    if (ownPress)
        pressForwarded = true;
    else if (event->type() == QEvent::MouseButtonRelease && event->buttons() == Qt::NoButton)
        pressForwarded = false;
    const QScopedValueRollback guard(forwarding, true);
    QWidget* target = gridEventTarget();
    const QPointF local = target->mapFrom(this, event->position());
    QMouseEvent forwarded(event->type(), local, event->scenePosition(), event->globalPosition(),
        event->button(), event->buttons(), event->modifiers(), event->pointingDevice());
    QCoreApplication::sendEvent(target, &forwarded);
    event->setAccepted(forwarded.isAccepted());
}

void RootView::mousePressEvent(QMouseEvent* event)
{
    forwardMouse(event);
}
void RootView::mouseMoveEvent(QMouseEvent* event)
{
    forwardMouse(event);
}
void RootView::mouseReleaseEvent(QMouseEvent* event)
{
    forwardMouse(event);
}
void RootView::mouseDoubleClickEvent(QMouseEvent* event)
{
    forwardMouse(event);
}

void RootView::wheelEvent(QWheelEvent* event)
{
    if (forwarding || hitTarget(event->position().toPoint()) != this) {
        event->ignore();
        return;
    }
    const QScopedValueRollback guard(forwarding, true);
    QWidget* target = gridEventTarget();
    const QPointF local = target->mapFrom(this, event->position());
    QWheelEvent forwarded(local, event->globalPosition(), event->pixelDelta(), event->angleDelta(),
        event->buttons(), event->modifiers(), event->phase(), event->inverted(), event->source(),
        event->pointingDevice());
    QCoreApplication::sendEvent(target, &forwarded);
    event->setAccepted(forwarded.isAccepted());
}

bool RootView::event(QEvent* event)
{
    // Touchpad gestures (swipes between pages) reach the grid from anywhere, like clicks.
    if (event->type() == QEvent::NativeGesture) {
        if (forwarding)
            return false;
        const QScopedValueRollback guard(forwarding, true);
        return QCoreApplication::sendEvent(gridEventTarget(), event);
    }
    return QWidget::event(event);
}

} // namespace veyra
