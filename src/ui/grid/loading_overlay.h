#pragma once
// The card the grid shows while the first icons are prepared: the program's icon, "Veyra", and a
// spinner beside "正在加载", centred in the view, in the theme's label colours.
//
// Main thread. Ownership: the items live in the scene handed in, which must outlive this object.

#include "core/geometry/rect.h"
#include "core/launcher/theme.h"

class QGraphicsScene;

namespace veyra {

class ContainerItem;
class ImageItem;
class SpinnerItem;
class TextItem;

class LoadingOverlay {
public:
    static constexpr double imageSize = 88;
    static constexpr double titlePixelSize = 20;
    static constexpr double detailPixelSize = 13;
    static constexpr double spinnerSize = 16;
    static constexpr const char* titleText = "Veyra";
    static constexpr const char* detailText = "正在加载";

    LoadingOverlay(QGraphicsScene& scene, double z);

    // Centres the card in a view of this size.
    void layout(Size view);
    // Shows the card with its spinner turning, or hides it.
    void setShown(bool shown);
    bool isShown() const;
    void applyTheme(const Theme& theme);
    void setScale(double scale);

private:
    ContainerItem* root;
    ImageItem* image;
    TextItem* title;
    SpinnerItem* spinner;
    TextItem* detail;
};

} // namespace veyra
