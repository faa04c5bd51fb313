#pragma once
// The grid's scene and the items around its tiles, back to front: the open folder's panel, the
// recents band (its host and caption), the strip that carries every page's tiles side by side, the
// page dots, the empty-state line, the folder's title, the eject bar and the loading card. Tiles are
// the placer's; this keeps what holds and frames them.
//
// Main thread. Ownership: the scene is a child of the QObject handed in; the chrome objects are owned
// here and must go before the scene, which the destructor sees to.

#include "core/geometry/rect.h"
#include "core/launcher/theme.h"

#include <QtCore/QString>

#include <memory>

class QGraphicsScene;
class QGraphicsView;
class QObject;

namespace veyra {

class ContainerItem;
class FolderChrome;
class LoadingOverlay;
class PageDots;
class TextItem;

class GridScene {
public:
    static constexpr double emptyPixelSize = 18;
    static constexpr double captionPixelSize = 12;

    explicit GridScene(QObject& owner);
    ~GridScene();
    GridScene(const GridScene&) = delete;
    GridScene& operator=(const GridScene&) = delete;

    QGraphicsScene& scene() const { return *graphics; }
    // Makes `view` show the scene as the grid does: top-left aligned with nothing anchored, no frame
    // or scroll bars, antialiased over a see-through background, `size` large until the first pass.
    void attach(QGraphicsView& view, Size size) const;
    // The strip holds the main grid's tiles; it moves left by the scroll offset.
    ContainerItem& strip() const { return *pageStrip; }
    // The recents band's tiles and caption.
    ContainerItem& band() const { return *bandHost; }
    PageDots& dots() const { return *pageDots; }
    FolderChrome& folder() const { return *folderChrome; }
    LoadingOverlay& loading() const { return *loadingCard; }
    const TextItem& emptyLine() const { return *empty; }

    void applyTheme(const Theme& theme);
    void setScale(double scale);
    // Frames the chrome for a view of `view` size; `panel` is the open folder's (empty: none).
    void layout(Size view, const Rect& panel, const QString& folderTitle, bool loading);
    // What shows: while `loading` only the loading card; else the strip and the dots, the band when
    // `band`, the empty-state line when `nothing` (its text only when `queried`).
    void show(bool loading, bool band, bool nothing, bool queried);

private:
    QGraphicsScene* graphics;
    ContainerItem* bandHost;
    TextItem* caption;
    ContainerItem* pageStrip;
    TextItem* empty;
    std::unique_ptr<PageDots> pageDots;
    std::unique_ptr<FolderChrome> folderChrome;
    std::unique_ptr<LoadingOverlay> loadingCard;
};

} // namespace veyra
