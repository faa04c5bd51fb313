// Every QObject type of the launcher and the grid carries its own meta-object, so qobject_cast, the
// class name in diagnostics and signals declared later all work on it.

#include "ui/grid/grid_items.h"
#include "ui/grid/grid_view.h"
#include "ui/grid/tile_arranger.h"
#include "ui/launcher/backdrop_view.h"
#include "ui/launcher/launcher_controller.h"
#include "ui/launcher/launcher_window.h"
#include "ui/launcher/lumora_search_field.h"
#include "ui/launcher/pass_label.h"
#include "ui/launcher/root_view.h"
#include "ui/launcher/vignette_view.h"

#include <gtest/gtest.h>

#include <memory>

namespace veyra {
namespace {

// className() reads the name the meta-object compiler stored for the class that declares Q_OBJECT.
// Without that macro a class inherits staticMetaObject from its base, so its row would report the
// base's name and fail.
TEST(MetaObjects, EachQObjectTypeNamesItself)
{
    // Names are stored with their namespace, so moving a class to another one changes the string
    // expected here.
    const struct {
        const QMetaObject* meta;
        const char* name;
    } cases[] = {
        { &LauncherController::staticMetaObject, "veyra::LauncherController" },
        { &RootView::staticMetaObject, "veyra::RootView" },
        { &LauncherWindow::staticMetaObject, "veyra::LauncherWindow" },
        { &LumoraSearchField::staticMetaObject, "veyra::LumoraSearchField" },
        { &BackdropView::staticMetaObject, "veyra::BackdropView" },
        { &VignetteView::staticMetaObject, "veyra::VignetteView" },
        { &PassLabel::staticMetaObject, "veyra::PassLabel" },
        { &PlateItem::staticMetaObject, "veyra::PlateItem" },
        { &SpinnerItem::staticMetaObject, "veyra::SpinnerItem" },
        { &GridView::staticMetaObject, "veyra::GridView" },
        { &TileArranger::staticMetaObject, "veyra::TileArranger" },
    };
    // EXPECT lets the loop go on after a mismatch, so one run reports each wrong row.
    for (const auto& c : cases)
        EXPECT_STREQ(c.meta->className(), c.name);
}

// The objects are held through a plain QObject pointer, so the cast has to decide from the
// run-time meta-object. The null results show that sibling types stay apart.
TEST(MetaObjects, QObjectCastFindsTheLauncherViews)
{
    auto search = std::make_unique<LumoraSearchField>();
    QObject* object = search.get();
    EXPECT_EQ(qobject_cast<LumoraSearchField*>(object), search.get());
    EXPECT_EQ(qobject_cast<VignetteView*>(object), nullptr);

    // search stays alive to the end of the test; only the pointer moves on.
    auto plate = std::make_unique<PlateItem>();
    object = plate.get();
    EXPECT_EQ(qobject_cast<PlateItem*>(object), plate.get());
    EXPECT_EQ(qobject_cast<SpinnerItem*>(object), nullptr);
}

} // namespace
} // namespace veyra
